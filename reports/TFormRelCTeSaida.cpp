/*
 * Builds the outgoing CT-e listing filter and turns its controls into the parameters of
 * th_cte_saida, sending the situation as the text of the chosen item.
 */
#include "reports/TFormRelCTeSaida.h"

#include "platform/ui/ExtCtrls.h"

// This starts null, and nothing in this file sets it.
TFormRelCTeSaida *FormRelCTeSaida = nullptr;

namespace {

const QStringList situacoesCTe{QStringLiteral("Todos"), QStringLiteral("AUTORIZADO"), QStringLiteral("CANCELADO"),
                               QStringLiteral("INUTILIZADO"), QStringLiteral("DENEGADO")};

} // namespace

TFormRelCTeSaida::TFormRelCTeSaida(QWidget *parent)
    : TFormRelFiltro(QStringLiteral("FormRelCTeSaida"), QStringLiteral("Relatório - Listagem de CTe de Saída"),
                     QStringLiteral("RELATÓRIO LISTAGEM DE CTE DE SAÍDA [v16.6.30.1]"), parent)
{
    Lookup(QStringLiteral("Emp"), QStringLiteral("Empresa"), LookupEmpresa());
    // An empty suffix gives the controls cbQualquerdata, Dti and Dtf that Parametros reads.
    Periodo(QString(), QStringLiteral("De / Até"), true);
    Lookup(QStringLiteral("Cli"), QStringLiteral("Cliente"), LookupCliente());
    Radio(QStringLiteral("rgTipoData"), QStringLiteral("Tipo de Data"),
          {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento")}, 0, 2);
    Radio(QStringLiteral("rgSituacao"), QStringLiteral("Situação"), situacoesCTe, 0, 5);
    Radio(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por"), {QStringLiteral("Nº CTE"), QStringLiteral("Dt.Emissão")},
          0, 2);
}

QString TFormRelCTeSaida::Relatorio() const
{
    return QStringLiteral("th_cte_saida");
}

void TFormRelCTeSaida::Parametros(ParametrosRelatorio &p)
{
    p.Flag(QStringLiteral("P_DTQD"), QStringLiteral("cbQualquerdata"))
        .Indice(QStringLiteral("P_TPDT"), QStringLiteral("rgTipoData"), 1)
        .Data(QStringLiteral("P_DTDE"), QStringLiteral("Dti"))
        .Data(QStringLiteral("P_DTATE"), QStringLiteral("Dtf"))
        .Texto(QStringLiteral("P_EMP"), QStringLiteral("EditEmp"), true)
        .Texto(QStringLiteral("P_CLI"), QStringLiteral("EditCli"), true)
        .Indice(QStringLiteral("P_ORDEM"), QStringLiteral("rgOrdem"), 1);
    // "Todos" sends no situation at all.
    const int situacao = Controle<TRadioGroup>(QStringLiteral("rgSituacao"))->ItemIndex();
    // An index of 0 or -1 sends no P_STA; index 2, for example, sends CANCELADO. The upper bound
    // keeps the read inside situacoesCTe.
    if (situacao > 0 && situacao < situacoesCTe.size())
        p.Valor(QStringLiteral("P_STA"), situacoesCTe[situacao]);
}
