/*
 * One screen collects a period, a company, a driver and an order, and Parametros passes them to
 * the drivers' trip commission report. The dates are read back from the Dti and Dtf controls, and
 * the codes from EditEmp and EditMot.
 */
#include "reports/TFormRelComissaoViag.h"

TFormRelComissaoViag *FormRelComissaoViag = nullptr;

TFormRelComissaoViag::TFormRelComissaoViag(QWidget *parent)
    : TFormRelFiltro(QStringLiteral("FormRelComissaoViag"), QStringLiteral("Relatório Comissão Por Viagem"),
                     QStringLiteral("RELATÓRIO COMISSÃO POR VIAGEM [v17.04.11.1]"), parent)
{
    // The empty name still gives the dates the Dti and Dtf names that Parametros reads.
    Periodo(QString(), QStringLiteral("Período"));
    Lookup(QStringLiteral("Emp"), QStringLiteral("Empresa"), LookupEmpresa());
    // The search casts the name to varchar(254) for the like match and sorts by name. Only parties
    // joined to a driver row appear.
    Lookup(QStringLiteral("Mot"), QStringLiteral("Motorista"),
           {QStringLiteral("select pardes as Descrição from mot join par on parcod = motparcod where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from mot join par on parcod = motparcod "
                           "where cast(pardes as varchar(254)) like :0 order by pardes")});
    // Sent as P_CLASSIF with one added to the index: Motorista is 1 and Carregamento is 6.
    Combo(QStringLiteral("cbOrdem"), QStringLiteral("Ordenar por:"),
          {QStringLiteral("Motorista"), QStringLiteral("Cliente"), QStringLiteral("Filial"), QStringLiteral("Dt.Emissão"),
           QStringLiteral("Nota Fiscal"), QStringLiteral("Carregamento")});
}

QString TFormRelComissaoViag::Relatorio() const
{
    return QStringLiteral("th_comissao_motorista");
}

void TFormRelComissaoViag::Parametros(ParametrosRelatorio &p)
{
    // The codes as typed (their lookups let only digits in); empty is "0".
    p.Data(QStringLiteral("P_DTDE"), QStringLiteral("Dti"))
        .Data(QStringLiteral("P_DTATE"), QStringLiteral("Dtf"))
        .Texto(QStringLiteral("P_EMP"), QStringLiteral("EditEmp"), true)
        .Texto(QStringLiteral("P_MOT"), QStringLiteral("EditMot"), true)
        .Indice(QStringLiteral("P_CLASSIF"), QStringLiteral("cbOrdem"), 1);
}
