/*
 * Builds the filter screen of the collection report on open receivables and hands its controls to
 * the report as named parameters. The constructor declares every control through the
 * TFormRelFiltro helpers. Relatorio and TipoSaida both follow the rgFormato group, and Parametros
 * calls Relatorio to decide whether the situation is sent. The parameters a run gets therefore
 * depend on the format chosen at the moment Parametros runs.
 */
#include "reports/TFormRelCRecebAbertoCob.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// This starts null, and nothing in this file sets it.
TFormRelCRecebAbertoCob *FormRelCRecebAbertoCob = nullptr;

TFormRelCRecebAbertoCob::TFormRelCRecebAbertoCob(QWidget *parent)
    : TFormRelFiltro(QStringLiteral("FormRelCRecebAbertoCob"),
                     QStringLiteral("Relatório de Contas a Receber em Aberto - Cobrança"),
                     QStringLiteral("RELATÓRIO DE CONTAS A RECEBER EM ABERTO - COBRANÇA  [v26.07.08.1]"), parent)
{
    // The lookups in the order they are created.
    Lookup(QStringLiteral("Emp"), QStringLiteral("Empresa"), LookupEmpresa(), Multi);
    Lookup(QStringLiteral("GrupoCli"), QStringLiteral("Grupo de Cliente"), LookupGrupoCliente());
    Lookup(QStringLiteral("Cli"), QStringLiteral("Cliente"), LookupCliente());
    // Both vendor queries join par with parsit = 'A', so only partners in that situation are
    // found, by code or by search.
    Lookup(QStringLiteral("RCA"), QStringLiteral("Vendedor"),
           {QStringLiteral("select pardes as Descrição from rca join par on parcod = rcaparcod and parsit = 'A' "
                           "where parcod =:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from rca join par on parcod = rcaparcod "
                           "and parsit = 'A' where cast(pardes as varchar(254)) like :0 order by pardes")});
    Lookup(QStringLiteral("Loc"), QStringLiteral("Localidade"), LookupLocalidade());
    Lookup(QStringLiteral("Cob"), QStringLiteral("Cobrança"), LookupTipoCobranca(), Multi);
    Lookup(QStringLiteral("Cart"), QStringLiteral("Carteira Financeira"), LookupCarteira(), Multi);
    Lookup(QStringLiteral("CartCli"), QStringLiteral("Carteira de Clientes"), LookupCarteiraClientes(), Multi);
    // Searches supervisors by name, casting pardes to varchar(254) before the like.
    Lookup(QStringLiteral("Sup"), QStringLiteral("Supervisor"),
           {QStringLiteral("select pardes as Descrição from supervisor join par on parcod = supparcod where parcod "
                           "=:0 "),
            QStringLiteral("select parcod as Código, pardes as Descrição from supervisor join par on parcod = "
                           "supparcod where cast(pardes as varchar(254)) like :0 order by pardes ")});
    Texto(QStringLiteral("EditNF"), QStringLiteral("Nota Fiscal"));
    Texto(QStringLiteral("EditDocCheque"), QStringLiteral("Doc/Cheque"));
    Texto(QStringLiteral("EditNNum"), QStringLiteral("Nosso Número"));
    // Sent through Texto, so the report receives the chosen tctdoc text itself rather than its
    // position.
    ComboConsulta(QStringLiteral("cbTipoCobranca"), QStringLiteral("Tipo de Cobrança"), {QStringLiteral("Todos")},
                  QStringLiteral("select distinct tctdoc from tc order by tctdoc"), QStringLiteral("tctdoc"));
    Periodo(QStringLiteral("1"), QStringLiteral("Dt.Emissão"), true);
    Periodo(QStringLiteral("2"), QStringLiteral("Dt.Vencimento"), true);
    Check(QStringLiteral("chkCRFORN"), QStringLiteral("Fornecedor"), true);
    Check(QStringLiteral("chkCRVALE"), QStringLiteral("Vales"), true);
    Check(QStringLiteral("chkCRCLI"), QStringLiteral("Cliente"), true);
    // Sent as P_STA through CodigoDoItem with CodigosStatusDocumento, which must match these items
    // by position.
    Combo(QStringLiteral("cbStatus"), QStringLiteral("Status"), ItensStatusDocumento());
    Combo(QStringLiteral("cbStaCli"), QStringLiteral("Status Cliente"),
          {QStringLiteral("Todos"), QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    Combo(QStringLiteral("cbAgrup"), QStringLiteral("Agrupamento"),
          {QStringLiteral("Geral"), QStringLiteral("Dt.Vencimento"), QStringLiteral("Cliente"),
           QStringLiteral("Grupo de Cliente"), QStringLiteral("Vendedor"), QStringLiteral("Cobrança")});
    Combo(QStringLiteral("cbOrdem"), QStringLiteral("Ordenação"),
          {QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Emissão"), QStringLiteral("Nº Documento"),
           QStringLiteral("Cliente"), QStringLiteral("Filial")});
    // Sent as P_SIT only to the report that is not the Excel one.
    Radio(QStringLiteral("rgTipoconta"), QStringLiteral("Situação"),
          {QStringLiteral("Todas"), QStringLiteral("Vencidas"), QStringLiteral("A Vencer")}, 0, 3);
}

QString TFormRelCRecebAbertoCob::Relatorio() const
{
    // Position 2 of rgFormato selects the Excel variant of the report; any other position,
    // including none, runs kv_creceb_aberto_cob.
    return rgFormato->ItemIndex() == 2 ? QStringLiteral("kv_creceb_aberto_cob_excel")
                                       : QStringLiteral("kv_creceb_aberto_cob");
}

int TFormRelCRecebAbertoCob::TipoSaida() const
{
    const int indice = rgFormato->ItemIndex();
    // Maps 0 to 0 and 1 to 1; every other index, such as 2, 3 or -1 with nothing picked, gives 2.
    return indice == 0 ? 0 : indice == 1 ? 1 : 2;
}

void TFormRelCRecebAbertoCob::Parametros(ParametrosRelatorio &p)
{
    p.Flag(QStringLiteral("P_DTQD1"), QStringLiteral("cbQualquerdata1"))
        .Data(QStringLiteral("P_DTDE1"), QStringLiteral("Dti1"))
        .Data(QStringLiteral("P_DTATE1"), QStringLiteral("Dtf1"))
        .Flag(QStringLiteral("P_DTQD2"), QStringLiteral("cbQualquerdata2"))
        .Data(QStringLiteral("P_DTDE2"), QStringLiteral("Dti2"))
        .Data(QStringLiteral("P_DTATE2"), QStringLiteral("Dtf2"))
        .Multi(QStringLiteral("P_EMP"), QStringLiteral("EditEmp"))
        .Texto(QStringLiteral("P_CLI"), QStringLiteral("EditCli"))
        .Texto(QStringLiteral("P_GRUPOCLI"), QStringLiteral("EditGrupoCli"))
        .Texto(QStringLiteral("P_RCA"), QStringLiteral("EditRCA"))
        .Texto(QStringLiteral("P_LOC"), QStringLiteral("EditLoc"))
        .Texto(QStringLiteral("P_NF"), QStringLiteral("EditNF"))
        .Texto(QStringLiteral("P_DOCNUM"), QStringLiteral("EditDocCheque"))
        .Texto(QStringLiteral("P_NNUM"), QStringLiteral("EditNNum"))
        .Multi(QStringLiteral("P_CARTCLI"), QStringLiteral("EditCartCli"))
        .Sigla(QStringLiteral("P_CRFORN"), QStringLiteral("chkCRFORN"), QStringLiteral("CRO"))
        .Sigla(QStringLiteral("P_CRVALE"), QStringLiteral("chkCRVALE"), QStringLiteral("CRV"))
        .Sigla(QStringLiteral("P_CRCLI"), QStringLiteral("chkCRCLI"), QStringLiteral("CRC"))
        .Texto(QStringLiteral("P_SUP"), QStringLiteral("EditSup"))
        .Texto(QStringLiteral("P_TCTDOC"), QStringLiteral("cbTipoCobranca"));
    // Compares against the name that Relatorio returns, so P_SIT goes only when rgFormato is not
    // at 2. Renaming the report in Relatorio without changing this string would stop P_SIT for
    // every format.
    if (Relatorio() == QLatin1String("kv_creceb_aberto_cob"))
        p.Indice(QStringLiteral("P_SIT"), QStringLiteral("rgTipoconta"));
    // The chain resumes after the conditional step, so both reports receive the parameters in the
    // same order apart from P_SIT.
    p.Multi(QStringLiteral("P_COB"), QStringLiteral("EditCob"))
        .Multi(QStringLiteral("P_CART"), QStringLiteral("EditCart"))
        .CodigoDoItem(QStringLiteral("P_STA"), QStringLiteral("cbStatus"), CodigosStatusDocumento())
        .Indice(QStringLiteral("P_STACLI"), QStringLiteral("cbStaCli"))
        .Indice(QStringLiteral("P_AGRUP"), QStringLiteral("cbAgrup"))
        .Indice(QStringLiteral("P_CLASSIF"), QStringLiteral("cbOrdem"));
}
