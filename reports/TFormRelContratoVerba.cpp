/*
 * One screen collects a period, a supplier, a status and an order, and Parametros passes them to
 * the allowance contract report. It differs from its siblings in formatting the dates itself
 * instead of using the date helper.
 */
#include "reports/TFormRelContratoVerba.h"

#include "platform/ui/ComCtrls.h"

TFormRelContratoVerba *FormRelContratoVerba = nullptr;

TFormRelContratoVerba::TFormRelContratoVerba(QWidget *parent)
    : TFormRelFiltro(QStringLiteral("FormRelContratoVerba"), QString(),
                     QStringLiteral("RELAÇÃO DE CONTRATO VERBA [v26.04.10.1]"), parent)
{
    Periodo(QString(), QStringLiteral("Período"));
    // The search is inner-joined to the municipality table, so a supplier whose municipality code
    // matches no row there is not listed.
    Lookup(QStringLiteral("Forn"), QStringLiteral("Fornecedor"),
           {QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = forparcod Order By pardes"),
            QStringLiteral("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ, parierg as IE, "
                           "mundes as Município, munufsigla as UF from par join forn on pardes like :0 and parcod = "
                           "forparcod join mun on parmuncod=muncod Order By pardes")});
    Radio(QStringLiteral("rgStatus"), QStringLiteral("Status"),
          {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")}, 0, 3);
    // Sent as P_ORDEM with one added: Data is 1, Tipo 2 and Fornecedor 3.
    Radio(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por"),
          {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Fornecedor")}, 0, 3);
}

QString TFormRelContratoVerba::Relatorio() const
{
    return QStringLiteral("th_contrato_verba");
}

void TFormRelContratoVerba::Parametros(ParametrosRelatorio &p)
{
    // The dates go as day/month/year text; a supplier that is no number
    // means every supplier.
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The day and month are zero-padded, so day 5 of month 3 goes as "05/03/" followed by the
    // four-digit year.
    p.Valor(QStringLiteral("P_DTDE"), Controle<TDateTimePicker>(QStringLiteral("Dti"))->Date().toString(formato))
        .Valor(QStringLiteral("P_DTATE"), Controle<TDateTimePicker>(QStringLiteral("Dtf"))->Date().toString(formato))
        .Numero(QStringLiteral("P_FORN"), QStringLiteral("EditForn"))
        .Indice(QStringLiteral("P_STA"), QStringLiteral("rgStatus"))
        .Indice(QStringLiteral("P_ORDEM"), QStringLiteral("rgOrdem"), 1);
}
