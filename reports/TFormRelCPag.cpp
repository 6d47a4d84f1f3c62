/*
 * Builds the two accounts-payable report filters, open and settled, on TFormRelFiltro. The same
 * pattern holds: the constructor lays out named controls and Parametros reads them back through a
 * ParametrosRelatorio chain, so the names must stay in step. The settled screen has two periods
 * with suffixes 1 and 2, read as Dti1/Dtf1/cbQualquerdata1 and Dti2/Dtf2/cbQualquerdata2. Both use
 * the same local cost-centre lookup.
 */
#include "reports/TFormRelCPag.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Both global pointers start null.
TFormRelCPagAberto *FormRelCPagAberto = nullptr;
TFormRelCPagQuitado *FormRelCPagQuitado = nullptr;

#define S QStringLiteral

namespace {

// Only active cost centres at levels 2 and 3 appear. The description is cast to varchar(254)
// before the like.
SQLLookup LookupCentroCustoAtivo()
{
    return {S("select cc_descricao as Descrição from centro_custo where cc_id=:0 and cc_nivel in (2,3) and "
              "cc_ativo = 'S'"),
            S("select cc_id as Código, cc_descricao as Descrição from centro_custo where cast(cc_descricao as "
              "varchar(254)) like :0 and cc_nivel in (2,3) and cc_ativo = 'S' order by cc_descricao")};
}

// Used by the open screen and by the first period of the settled screen. Each list's position is
// what gets sent.
const QStringList kTiposData{S("Dt.Emissão"), S("Dt.Vencimento"), S("Dt.Lançamento")};
const QStringList kTiposDataBaixa{S("Dt.Pagamento"), S("Dt.Baixa")};

} // namespace

// --- open payables --------------------------------------------------------

TFormRelCPagAberto::TFormRelCPagAberto(QWidget *parent)
    : TFormRelFiltro(S("FormRelCPagAberto"), S("Relatório de Contas a Pagar em Aberto"),
                     S("RELATÓRIO DE CONTAS A PAGAR EM ABERTO [v26.07.21.1]"), parent)
{
    // The true third argument comes with cbQualquerdata, read first in the chain as P_DTQD.
    Periodo(QString(), S("Período"), true);
    Combo(S("cbTipoData"), S("Tipo de Data"), kTiposData);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Par"), S("Parceiro"), LookupParceiroAtivo(), Multi);
    Lookup(S("UsuFun"), S("Usuário de Lançamento"),
           {S("select pardes as Descrição from usu join par on usufunparcod=parcod where parcod =:0 "),
            S("select parcod as Código, pardes as Descrição from usu join par on usufunparcod=parcod where "
              "cast(pardes as varchar(254)) like :0 order by pardes")});
    Radio(S("rgSituacao"), S("Situação"), {S("Todas"), S("Vencidas"), S("A Vencer")}, 0, 3);
    Lookup(S("Conta"), S("Conta Gerencial"), LookupContaGerencial(), Multi);
    Lookup(S("Cob"), S("Cobrança"), LookupTipoCobranca());
    Texto(S("EditNF"), S("Nota Fiscal"));
    Texto(S("EditDocCheque"), S("Doc/Cheque"));
    // The value and the observation are read with Padrao, not Texto.
    TextoValor(S("EditValor"), S("Valor"));
    Texto(S("EditObs"), S("Observação"), 300);
    Combo(S("cbAgrup"), S("Agrupamento"), {S("Geral"), S("Dt.Vencimento"), S("Fornecedor")});
    Combo(S("cbOrdem"), S("Ordenar por"), {S("N.Fiscal"), S("Dt.Emi"), S("Dt.Venc"), S("Fornecedor")});
    Check(S("chkCrescente"), S("Crescente"), false);
    Combo(S("cbSitConta"), S("Contas a Pagar"), {S("Todas"), S("Aprovadas"), S("Pendentes")});
    Lookup(S("CC"), S("Centro de Custo"), LookupCentroCustoAtivo());
    Lookup(S("GrupoCli"), S("Grupo de Clientes"), LookupGrupoCliente());
    Combo(S("cbTipoCobranca"), S("Tipo de Cobrança"), QStringList{S("Todos")} + CodigosTipoCobranca());
}

QString TFormRelCPagAberto::Relatorio() const
{
    return S("th_conta_pag_aberto");
}

void TFormRelCPagAberto::Parametros(ParametrosRelatorio &p)
{
    // The date type is sent as a plain position. NF and Doc/Cheque carry the prefix "X". The order
    // direction is sent as "A" or "D" from chkCrescente.
    p.Flag(S("P_DTQD"), S("cbQualquerdata"))
        .Indice(S("P_TPDT"), S("cbTipoData"))
        .Data(S("P_DTDE"), S("Dti"))
        .Data(S("P_DTATE"), S("Dtf"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Multi(S("P_PAR"), S("EditPar"))
        .Texto(S("P_USUFUN"), S("EditUsuFun"))
        .Indice(S("P_SIT"), S("rgSituacao"))
        .Multi(S("P_CONTA"), S("EditConta"))
        .Texto(S("P_COB"), S("EditCob"))
        .Prefixado(S("P_NF"), S("X"), S("EditNF"))
        .Prefixado(S("P_DOCNUM"), S("X"), S("EditDocCheque"))
        .Padrao(S("P_VL"), S("EditValor"))
        .Padrao(S("P_OBS"), S("EditObs"))
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"))
        .Sigla(S("P_CLASSIFORDEM"), S("chkCrescente"), S("A"), S("D"))
        .Indice(S("P_SITCONTA"), S("cbSitConta"))
        .Texto(S("P_CC"), S("EditCC"))
        .Texto(S("P_GRUPOCLI"), S("EditGrupoCli"))
        .CodigoDoItem(S("P_TCTDOC"), S("cbTipoCobranca"), QStringList{S("0")} + CodigosTipoCobranca());
}

// --- settled payables -----------------------------------------------------

TFormRelCPagQuitado::TFormRelCPagQuitado(QWidget *parent)
    : TFormRelFiltro(S("FormRelCPagQuitado"), S("Relatório de Contas a Pagar Quitado"),
                     S("RELATÓRIO DE CONTAS A PAGAR QUITADO [v25.09.01.1]"), parent)
{
    // Two independent periods, each with its own date type and any-date flag.
    Periodo(S("1"), S("Período"), true);
    Combo(S("cbTipoData1"), S("Tipo de Data"), kTiposData);
    Periodo(S("2"), S("Período"), true);
    // Only this second date type passes 1 to Indice.
    Combo(S("cbTipoData2"), S("Tipo de Data"), kTiposDataBaixa);
    Lookup(S("Emp"), S("Empresa"), LookupEmpresa(), Multi);
    Lookup(S("Par"), S("Parceiro"), LookupParceiroAtivo(), Multi);
    Lookup(S("Cob"), S("Cobrança"), LookupTipoCobranca());
    Lookup(S("FunBai"), S("Funcionário da Baixa"), LookupFuncionarioBaixa());
    Lookup(S("Caixa"), S("Caixa da Baixa"),
           {S("select cxdes from cx where cxcod=:0"),
            S("select cxcod as Código, cxdes as Descrição from cx where cast(cxdes as varchar(254)) like :0 order "
              "by cxdes")},
           Multi);
    Combo(S("cbAgrup"), S("Agrupamento"),
          {S("Geral"), S("Dt.Pagamento"), S("Dt.Vencimento"), S("Dt.Emissão"), S("Cobrança"), S("Fornecedor"),
           S("Conta Gerencial"), S("Grupo Conta"), S("Centro de Custo")});
    Lookup(S("Conta"), S("Conta Gerencial"), LookupContaGerencial(), Multi);
    Texto(S("EditNF"), S("Nota Fiscal"));
    Texto(S("EditDocCheque"), S("Doc/Cheque"));
    TextoValor(S("EditValor"), S("Valor"));
    Texto(S("EditObs"), S("Observação"), 300);
    Combo(S("cbOrdem"), S("Ordenar por"),
          {S("N.Fiscal"), S("Dt.Emi"), S("Dt.Venc"), S("Dt.Pag"), S("Dt.Bai"), S("Cliente")});
    Check(S("chkCrescente"), S("Crescente"), false);
    Lookup(S("CC"), S("Centro de Custo"), LookupCentroCustoAtivo());
    // The two note fields bound a range and are sent separately as P_NOTAINI and P_NOTAFIM.
    Texto(S("EditNotaIni"), S("Notas Entre:"));
    Texto(S("EditNotaFim"), S("e"));
    Lookup(S("GrupoCli"), S("Grupo de Clientes"), LookupGrupoCliente());
    // Account groups accept several codes and are read with Multi as P_GRUPOCONTA.
    Lookup(S("GrupoConta"), S("Grupo de Conta"),
           {S("select gc_descricao as Descricao from grupo_conta where gc_id =:0"),
            S("select gc_id as Codigo,gc_descricao as Descricao from grupo_conta where gc_descricao like :0 order "
              "by gc_descricao")},
           Multi);
}

QString TFormRelCPagQuitado::Relatorio() const
{
    return S("th_conta_pag_quitada");
}

void TFormRelCPagQuitado::Parametros(ParametrosRelatorio &p)
{
    // Unlike the open screen, NF and Doc/Cheque are sent here with Texto, without a prefix.
    p.Flag(S("P_DTQD1"), S("cbQualquerdata1"))
        .Indice(S("P_TPDT1"), S("cbTipoData1"))
        .Data(S("P_DTDE1"), S("Dti1"))
        .Data(S("P_DTATE1"), S("Dtf1"))
        .Flag(S("P_DTQD2"), S("cbQualquerdata2"))
        .Indice(S("P_TPDT2"), S("cbTipoData2"), 1)
        .Data(S("P_DTDE2"), S("Dti2"))
        .Data(S("P_DTATE2"), S("Dtf2"))
        .Multi(S("P_EMP"), S("EditEmp"))
        .Multi(S("P_PAR"), S("EditPar"))
        .Texto(S("P_TC"), S("EditCob"))
        .Texto(S("P_FUNCBAI"), S("EditFunBai"))
        .Multi(S("P_CXB"), S("EditCaixa"))
        .Indice(S("P_AGRUP"), S("cbAgrup"))
        .Multi(S("P_CONTA"), S("EditConta"))
        .Texto(S("P_NF"), S("EditNF"))
        .Texto(S("P_DOCNUM"), S("EditDocCheque"))
        .Padrao(S("P_VL"), S("EditValor"))
        .Padrao(S("P_OBS"), S("EditObs"))
        .Indice(S("P_CLASSIF"), S("cbOrdem"))
        .Sigla(S("P_CLASSIFORDEM"), S("chkCrescente"), S("A"), S("D"))
        .Texto(S("P_CC"), S("EditCC"))
        .Texto(S("P_NOTAINI"), S("EditNotaIni"))
        .Texto(S("P_NOTAFIM"), S("EditNotaFim"))
        .Texto(S("P_GRUPOCLI"), S("EditGrupoCli"))
        .Multi(S("P_GRUPOCONTA"), S("EditGrupoConta"));
}

#undef S
