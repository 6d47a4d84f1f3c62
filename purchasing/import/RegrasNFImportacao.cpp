/*
 * Holds the import invoice's header rules that need the database or a decision, and the SQL texts
 * of the screen's lookups. The functions are independent of each other. kCondicaoPendente makes
 * the search for a pending invoice and its discard agree on what pending means, and
 * kDescricaoOperacao makes the operation lookups and the header show the same text. The Sql
 * builders return two forms: with tipo 1 they fetch one row by the code in :0, and otherwise they
 * run a LIKE search on :0.
 */
#include "purchasing/import/RegrasNFImportacao.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"

#include <QVariantList>

#include <algorithm>

namespace kv {

namespace {

// An import invoice left without a number: its items carry the import
// declaration, which every item of this screen must have; an own-issue entry
// of another screen waiting for its number is not one.
const char *const kCondicaoPendente =
    "nfnum = 0 and nftipoemissao = 'P' and nfsta <> 'EX' and exists (select 1 from nfi where nfinfcod = nfcod and "
    "coalesce(trim(nfiimpdecimportnum), '') <> '')";

} // namespace

int NotaImportacaoPendente(int empresa)
{
    // When several invoices are pending, the most recently created one is returned.
    return RetornaValor(QStringLiteral("select nfcod from nf join opnf on opnfcod=nfopnfcod and opnfnat='E' where ")
                            + QLatin1String(kCondicaoPendente)
                            + QStringLiteral(" and nfempparcod = :0 order by nfcadhorario desc limit 1"),
                        empresa)
        .toInt();
}

void DescartaNotaImportacaoPendente(int nfcod)
{
    // The address of this local identifies this call to the transaction control; start, confirm
    // and undo must all pass the same address.
    const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // Still pending under its row lock: one another workstation numbered
        // or discarded meanwhile stays as it is.
        if (RetornaValor(QStringLiteral("select nfcod from nf where nfcod = :0 and ") + QLatin1String(kCondicaoPendente)
                             + QStringLiteral(" for update"),
                         nfcod)
                .toInt()
            == nfcod) {
            // The items are deleted before the header they point to, and inside the same
            // transaction, so both are deleted or neither is.
            ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = :0"), nfcod);
            ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), nfcod);
        }
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

void ConfereNotaImportacaoDuplicada(int empresa, int fornecedor, int numero, const QString &serie)
{
    // The same company, supplier, number and series on a non-excluded entry invoice count as a
    // duplicate, whatever the operation.
    if (ExisteRegistro(QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod from nf join opnf on nfempparcod = "
                                      ":0 and nfparcod = :1 and nfnum = :2 and nfserie = :3 and opnfnat = 'E' and "
                                      "opnfcod = nfopnfcod and nfsta <> 'EX' "),
                       QVariantList{empresa, fornecedor, numero, serie}))
        throw Exception(QStringLiteral("Nota Fiscal já cadastrada."));
}

PerguntaDataSaida PerguntaSaida(const QDateTime &emissao, const QDateTime &saida)
{
    // Without both dates there is no question to ask.
    if (!emissao.isValid() || !saida.isValid())
        return PerguntaDataSaida::Nenhuma;
    // Whole and part days, as two moments subtract.
    const qint64 segundos = emissao.secsTo(saida);
    constexpr qint64 dia = 86400;
    if (segundos >= 11 * dia)
        return PerguntaDataSaida::ExcedeDezDias;
    if (segundos > 7 * dia)
        return PerguntaDataSaida::SuperaSeteDias;
    return PerguntaDataSaida::Nenhuma;
}

QString TextoPerguntaSaida(PerguntaDataSaida pergunta)
{
    // Nenhuma returns empty text, which the caller takes to mean no question.
    switch (pergunta) {
    case PerguntaDataSaida::SuperaSeteDias:
        return QStringLiteral("A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. "
                              "Deseja continuar?");
    case PerguntaDataSaida::ExcedeDezDias:
        return QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar "
                              "mesmo assim?");
    case PerguntaDataSaida::Nenhuma:
        break;
    }
    return QString();
}

Decimal ValorNotaImportacao(const Decimal &baseICMS, const Decimal &produtos, const Decimal &outrasDespesas,
                            const Decimal &ipi, const Decimal &icms)
{
    // A positive ICMS base already holds the value plus taxes and fees, so it is the total.
    // Otherwise the parts are added: 1000 + 50 + 100 + 180 = 1330.
    return baseICMS.sign() > 0 ? baseICMS : produtos + outrasDespesas + ipi + icms;
}

QString OrigemCFOPImportacao(int fornecedor, int empresa)
{
    return QString(OrigemCFOPEntrada(fornecedor, empresa));
}

std::optional<ContaCentroCusto> ContaCentroCustoDaNota(int nfcod)
{
    // Instalments that share an account and cost centre collapse into one row by distinct. With
    // several different pairs, the first row read is used.
    const auto q = AbreConsulta(QStringLiteral("select distinct cpr_conta_id,conta_descricao, cpr_cc_id,cc_descricao "
                                               "from nf join cpr on cprnfcod = nfcod join conta on conta_id = "
                                               "cpr_conta_id join centro_custo on cc_id = cpr_cc_id where nfcod = :0"),
                                nfcod);
    // There is no result when the invoice has no payable, or when the account is not positive.
    if (q->IsEmpty() || InteiroCampo(*q, "cpr_conta_id") <= 0)
        return std::nullopt;
    return ContaCentroCusto{InteiroCampo(*q, "cpr_conta_id"), TextoCampo(*q, "conta_descricao"),
                            InteiroCampo(*q, "cpr_cc_id"), TextoCampo(*q, "cc_descricao")};
}

ContaCentroCusto ContaCentroCustoDaOperacao(int operacao)
{
    // The cost centre and the account are looked up separately, and one that is missing leaves its
    // fields at the defaults.
    ContaCentroCusto c;
    const auto centro = AbreConsulta(QStringLiteral("select distinct cc_id,cc_descricao from opnf join centro_custo "
                                                    "on opnf_cc_id = cc_id where opnfcod = :0"),
                                     operacao);
    if (!centro->IsEmpty()) {
        c.centroCusto = InteiroCampo(*centro, "cc_id");
        c.centroCustoDescricao = TextoCampo(*centro, "cc_descricao");
    }
    const auto conta = AbreConsulta(QStringLiteral("select distinct conta_id,conta_descricao from opnf join conta on "
                                                   "opnf_conta_id = conta_id where opnfcod = :0"),
                                    operacao);
    if (!conta->IsEmpty()) {
        c.conta = InteiroCampo(*conta, "conta_id");
        c.contaDescricao = TextoCampo(*conta, "conta_descricao");
    }
    return c;
}

QString PerguntaPrazoPedido(const DadosOperacao &operacao, int pedido, int parcela, int parcelasListadas,
                            const QDate &emissao, const QDate &vencimento, const QDateTime &agora)
{
    const QString status = operacao.status.trimmed();
    // Only operations with status G or GC that carry the order flag compare dates; all others ask
    // nothing.
    if ((status != QLatin1String("G") && status != QLatin1String("GC")) || !operacao.cped)
        return QString();
    if (pedido <= 0)
        throw Exception(QStringLiteral("Informe o pedido da nota."));
    const auto prazo = AbreConsulta(QStringLiteral("Select pcpgpz from pcpg where pcpgpccod = :0 and pcpgcod = :1"),
                                    QVariantList{pedido, std::min(parcela, parcelasListadas + 1)});
    const int dias = prazo->IsEmpty() ? 0 : InteiroCampo(*prazo, "pcpgpz");
    const QDate previsto = prazo->IsEmpty() ? agora.date() : emissao.addDays(dias);
    // When the dates agree no question is asked; otherwise the text shows the order's days and
    // both dates.
    if (vencimento == previsto && !prazo->IsEmpty())
        return QString();
    // Without a term of the order the date never agrees: the question is
    // always asked, as the order says nothing of this instalment.
    return QStringLiteral("Prazo informado no pedido: %1 dia(s).\r\nVencimento previsto de acordo com a data de "
                          "emissão da NF: %2\r\nVencimento informado nas condições de pagamento da NF: %3\r\nData "
                          "de vencimento não confere com a negociação do pedido.\r\nDeseja continuar com a entrada "
                          "mesmo assim?")
        .arg(dias)
        .arg(previsto.toString(QStringLiteral("dd/MM/yyyy")), vencimento.toString(QStringLiteral("dd/MM/yyyy")));
}

QString ConfereExclusaoImportacao(int nfcod, const QString &status, const DadosOperacao &operacao, int empresa,
                                  int usuario, int conhecimento)
{
    // The checks run in order and the first message found is returned; empty text allows the
    // deletion. An invoice in NA skips the permission, stock and transport document checks.
    if (status == QLatin1String("EX"))
        return QString::fromUtf8(MensagemEntradaJaExcluida);
    if (status == QLatin1String("NA"))
        return QString();
    if (!PodeExcluirEntradaAtualizada(usuario))
        return QString::fromUtf8(MensagemEntradaJaAtualizada);
    // An accounting-only entry never moved the saleable stock.
    const QString estoque = ConfereEstoqueExclusao(nfcod, operacao, empresa);
    if (!estoque.isEmpty())
        return estoque;
    return ConfereConhecimentoExclusao(conhecimento, empresa);
}

namespace {

// The operation as the lookups and the header show it.
const char *const kDescricaoOperacao =
    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))";

} // namespace

QString SqlOperacaoImportacao(quint8 tipo)
{
    // Only active entry operations of type IM are listed.
    const QString d = QString::fromLatin1(kDescricaoOperacao);
    if (tipo == 1)
        return QStringLiteral("select ") + d
               + QStringLiteral(" as Descrição from opnf where opnfsit = 'A' and (opnfcod = :0) and (opnfnat = 'E') "
                                "and (opnftopnfcod in ('IM')) ");
    return QStringLiteral("select opnfcod as Codigo,") + d
           + QStringLiteral(" as Descrição from opnf where opnfsit = 'A' and (opnfnat = 'E') and (opnftopnfcod in "
                            "('IM')) and (")
           + d + QStringLiteral(") like :0 order by Descrição");
}

QString SqlFornecedorImportacao(quint8 tipo)
{
    // The single-row form returns the name and trade name of supplier :0; the search matches :0
    // against the name.
    if (tipo == 1)
        return QStringLiteral("select pardes, parfan from forn join par on forparcod= :0 and forparcod=parcod");
    return QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ,parfan as Fantasia "
                          "from forn join par on cast(pardes as varchar(254)) like :0 and forparcod = parcod order by "
                          "pardes");
}

QString SqlTransportadoraImportacao(quint8 tipo)
{
    // Carriers are suppliers with type TR.
    if (tipo == 1)
        return QStringLiteral("select pardes from par join forn on forparcod = parcod and fortforcod = 'TR' where "
                              "parcod = :0 ");
    return QStringLiteral("select parcod as Codigo,pardes as Descricao from par join forn on forparcod = parcod and "
                          "fortforcod = 'TR' where cast(pardes as varchar(254)) like :0 order by pardes ");
}

QString SqlBuscaNotaImportacao(int empresa)
{
    // The company is written into the text as a number; :0 is matched against the invoice number
    // as text. Only own-issue, non-excluded IM entries are listed.
    return QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao,nfcadhorario,nfvl,nfcadusuparcod "
                          "from nf join par on cast(nfnum as varchar(254)) like :0 and nftipoemissao = 'P' and "
                          "nfempparcod = ")
           + QString::number(empresa)
           + QStringLiteral(" and parcod = nfparcod join opnf on opnfcod=nfopnfcod and opnfnat='E' and nfsta <> 'EX' "
                            "and opnftopnfcod = 'IM' order by nfnum");
}

DescricoesNotaImportacao DescricoesDaNotaImportacao(int nfcod)
{
    // Subselects give null for a missing supplier, carrier or operation instead of dropping the
    // invoice row. With no invoice, every description is empty.
    const auto dados = AbreConsulta(
        QStringLiteral("select (select pardes from par where parcod=nfparcod) as pardes, (select parfan from par "
                       "where parcod=nfparcod) as parfan, (select pardes from par where parcod = nftranspcod) as "
                       "transpdes, (select ")
            + QString::fromLatin1(kDescricaoOperacao)
            + QStringLiteral(" from opnf where opnfcod=nfopnfcod) as opnfdes, nfnum,nfserie from nf where nfcod = :0"),
        nfcod);
    DescricoesNotaImportacao d;
    if (dados->IsEmpty())
        return d;
    const auto t = [&dados](const char *c) { return dados->FieldByName(QString::fromLatin1(c))->AsString().trimmed(); };
    d.fornecedor = t("pardes");
    d.fantasia = t("parfan");
    d.transportadora = t("transpdes");
    d.operacao = t("opnfdes");
    d.numero = t("nfnum");
    d.serie = t("nfserie");
    return d;
}

std::vector<EmbalagemImportacao> EmbalagensParaImportacao(ChaveProdutoImportacao chave, const QString &texto,
                                                         int empresa, int fornecedor)
{
    // By default the product code is compared as text, so "007" does not find product 7.
    const QString condicao = chave == ChaveProdutoImportacao::Referencia     ? QStringLiteral("proref = p.txt")
                             : chave == ChaveProdutoImportacao::CodigoBarras ? QStringLiteral("uvecodbar = p.txt")
                                                                             : QStringLiteral("procod::text = p.txt");
    // Only packagings available for entry, of products with a stock record in the company and a
    // link to the supplier, are found. The supplier's multiplier wins unless it is 0: fpemult 0
    // with uvemult 12 gives 12.
    const auto achados = AbreConsulta(
        QStringLiteral("with p as (select cast(:0 as text) as txt, cast(:1 as integer) as emp, cast(:2 as integer) "
                       "as forn) select procod, prodes, proref, uvecod, uvedes, uveun, coalesce(nullif(fpemult, 0), "
                       "uvemult) as mult from p join pro on true join uve on uveprocod = procod and uvedispentr = 'S' "
                       "join est on estprocod = procod and estempparcod = p.emp join fpe on fpeprocod = procod and "
                       "fpeempparcod = p.emp and fpeforparcod = p.forn where ")
            + condicao + QStringLiteral(" order by uvecod"),
        QVariantList{texto, empresa, fornecedor});
    std::vector<EmbalagemImportacao> lista;
    const auto t = [&achados](const char *c) {
        return achados->FieldByName(QString::fromLatin1(c))->AsString().trimmed();
    };
    // One entry per matching packaging in uvecod order; the list is empty when nothing matches.
    for (achados->First(); !achados->Eof(); achados->Next()) {
        EmbalagemImportacao e;
        e.produto = achados->FieldByName(QStringLiteral("procod"))->AsInteger();
        e.embalagem = achados->FieldByName(QStringLiteral("uvecod"))->AsInteger();
        e.descricao = t("prodes");
        e.referencia = t("proref");
        e.embalagemDes = t("uvedes");
        e.unidade = t("uveun");
        e.multiplicador = achados->FieldByName(QStringLiteral("mult"))->AsDecimal();
        lista.push_back(e);
    }
    return lista;
}

QString SqlBuscaProdutoImportacao()
{
    // The parameters are :0 for the description-and-packaging pattern, :1 for the company and :2
    // for the supplier.
    return QStringLiteral("select procod as Código, uvecod as Embalagem, cast(prodes||' '||uvedes as varchar(254)) "
                          "as Descrição, proref as Ref, uveun as UN, uvemult as Mult, proncm as NCM, fpecodproforn "
                          "as Cod_Fornecedor, uvecodbar as Cod_Barras from pro join uve on uveprocod = procod and "
                          "uvedispentr = 'S' join est on estprocod = procod and estempparcod = :1 join fpe on "
                          "fpeprocod = procod and fpeempparcod = estempparcod and fpeforparcod = :2 where "
                          "cast(prodes||' '||uvedes as varchar(254)) like :0 order by Descrição");
}

QString SqlBuscaEmbalagemImportacao()
{
    // Lists the packagings available for entry of product :1, filtered by the product's
    // description pattern in :0.
    return QStringLiteral("select uvecod as Embalagem, uvedes as EmbDes, uveun as UN, uvemult as Mult, "
                          "uvecodbar as Código_Barras from uve join pro on procod = uveprocod where "
                          "cast(prodes as varchar(254)) like :0 and uveprocod = :1 and uvedispentr = 'S' "
                          "order by uvecod");
}

} // namespace kv
