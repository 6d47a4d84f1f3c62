/*
 * Data module of the invoicing run. It holds three cached-update queries on nf, nfi and nfilote,
 * all opened on one invoice key, and the handlers that fill defaults and, once the header posts,
 * write everything that follows. QueryNFBeforePost adds fees, freight and insurance to the header
 * from the current ContextoFaturamento. QueryNFAfterPost applies the header, spreads expenses,
 * freight and insurance over the pending items, lowers stock, writes the receivable, commits the
 * caches, marks the order invoiced and may copy a companion invoice on the server. The one
 * instance is published in DMFaturamento.
 */
#include "invoicing/run/TDMFaturamento.h"

#include "core/GanchosImpressao.h"
#include "core/NumeracaoNotaFiscal.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "invoicing/run/CamposFaturamento.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/run/ReceberNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "sales/orders/MudancaStatusPedido.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <vector>

// The constructor sets this, and the destructor clears it only while it still points at that
// instance.
TDMFaturamento *DMFaturamento = nullptr;

// Throws when no module has been built, so callers never receive a null reference.
TDMFaturamento &ModuloFaturamento()
{
    if (!DMFaturamento)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("TDMFaturamento")));
    return *DMFaturamento;
}

namespace tdmfaturamento {

using kv::Decimal;

// The header columns the update object writes; the key is the four columns given in the
// constructor.
const QStringList colunasNF{
    "nfempparcod",   "nfparcod",      "nfnum",          "nfserie",          "nfsta",          "nfdemi",
    "nfdsai",        "nfdlan",        "nfhlan",         "nfopnfcod",        "nfvc",           "nfbcicms",
    "nfvicms",       "nfbcicmssub",   "nfvicmssub",     "nfvp",             "nfvf",           "nfvs",
    "nfvodesp",      "nfvipi",        "nfvisento",      "nfvoutros",        "nftf",           "nfpesob",
    "nfpesol",       "nfvol",         "nffunparcod",    "nfqtdediasp",      "nfvodesc",       "nfopnfesp",
    "nfpvcarcod",    "nfrcaparcod",   "nftranspcod",    "nf_tipo_venda",    "nf_qtde_cestas", "nfppcod",
    "nfveicod",      "nfmotcod",      "nf_p_form",      "nfsupparcod",      "nf_av_codigo",   "nf_cg_codigo",
    "nfhsai",        "nfrcaaltparcod", "nf_freteret_valor", "nf_freteret_icms", "nf_freteret_cod",
    "nfpvcarcodorig", "nf_vvinculado", "nf_cnpjcpf_ecf", "nf_apelido",       "nfmodelo",       "nftccod",
    "nf_numserieecf"};

// The item columns written back; the item key adds product and packaging to the invoice's four key
// columns.
const QStringList colunasNFI{
    "nfinfempparcod",       "nfinfparcod",         "nfinfnum",           "nfinfserie",
    "nfippcod",             "nfipprocod",          "nfiqtde",            "nfivt",
    "nfivbcicms",           "nfialiqicms",         "nfivbcicmsret",      "nfivret",
    "nfivisento",           "nfivoutros",          "nfivipi",            "nfigtcst",
    "nfigtcfopcod",         "nfivdesprat",         "nfipuvessegcod",     "nfipuveun",
    "nfipuvemult",          "nficre",              "nfipvcme",           "nfipvcmf",
    "nfipvccb",             "nfipvcfi",            "nfivv",              "nfipcrceperccom",
    "nfipcrcepercdesc",     "nfipcrcepercded",     "nfivdesc",           "nfiitem",
    "nfialiqtare",          "nfigtmens",           "nfigtcod",           "nfivtab",
    "nfi_qtde_bon",         "nfi_val_vendido",     "nfi_cesta_id",       "nfi_frete",
    "nfi_seguro",           "nfipcrtcperccom",     "nfipcrtcpercdesc",   "nfipcrtcpercded",
    "nfipis",               "nficofins",           "nfigtpauta",         "nfigtpercrbcicms",
    "nfigtpautaret",        "nfigtaliqiva",        "nfigtpercrbcicmsret", "nfigtaliqicmsret",
    "nficecod",             "nfipcrcecrcod",       "nfipcrcepercinter",  "nfipcrcepercmin",
    "nfipcrcecarencia",     "nfipaltcrcecrcod",    "nfipaltcrceperccom", "nfipaltcrcepercdesc",
    "nfipaltcrcepercded",   "nfipaltcrcepercinter", "nfipaltcrcepercmin", "nfipaltcrcecarencia",
    "nfimodbcicms",         "nfimodbcicmsret",     "nfipis_cst",         "nfipis_aliqvalor",
    "nfipis_percred",       "nficofins_cst",       "nficofins_aliqvalor", "nficofins_percred",
    "nfipercredpiscofins",  "nfi_orig_uvessegcod", "nfi_orig_uveun",     "nfi_orig_uvemult",
    "nfi_orig_qtde",        "nfi_orig_qtdeate",    "nfi_orig_qtdeatecar", "nfi_orig_vv",
    "nfi_orig_vvate",       "nfi_tp_perc_cred_extra", "nfi_vvinculado",   "nfiforparcod",
    "nfigtcsosncod",        "nfiipi_cst",          "nfipercipi",         "nficcsa",
    "nfipcredsn",           "nfivcredicmssn",      "nfi_lpclp_perc_com"};

// The batch columns; the key also has nfiltid, so one item (product and packaging) can hold
// several batch rows.
const QStringList colunasNFILote{"nfiltnfnum",  "nfiltnfserie", "nfiltnfparcod", "nfiltnfempparcod",
                                 "nfiltprocod", "nfiltuvessegcod", "nfiltuvemult", "nfiltid",
                                 "nfiltnumero", "nfiltqtde",       "nfiltclassificacao", "nfiltvalidade"};

// The companion's header, copied from the invoice it accompanies; the
// columns named in the map take the expression given.
const QStringList colunasAcompanhamentoNF{
    "nfempparcod", "nfparcod",      "nfnum",       "nfserie",        "nfsta",          "nfdemi",       "nfdsai",
    "nfdlan",      "nfhlan",        "nfopnfcod",   "nfvc",           "nfbcicms",       "nfvicms",      "nfbcicmssub",
    "nfvicmssub",  "nfvp",          "nfvf",        "nfvs",           "nfvodesp",       "nfvipi",       "nfvisento",
    "nfvoutros",   "nftf",          "nfpesob",     "nfpesol",        "nfvol",          "nffunparcod",  "nfvodesc",
    "nfopnfesp",   "nfpvcarcod",    "nfobs",       "nfrcaparcod",    "nfrcaaltparcod", "nftranspcod",  "nf_tipo_venda",
    "nfconhecimento", "nf_qtde_cestas", "nfppcod", "nfveicod",       "nfmotcod",       "nf_p_form",    "nfsupparcod",
    "nf_av_codigo", "nf_cg_codigo", "nfhsai",      "nf_numcontrato", "nf_trocacar"};

// The companion's item columns, copied from the source items in the same way; the items' map
// replaces the tax and numbering columns.
const QStringList colunasAcompanhamentoNFI{
    "nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie", "nfippcod", "nfipprocod", "nfiqtde", "nfivt",
    "nfivbcicms", "nfialiqicms", "nfivbcicmsret", "nfivret", "nfivisento", "nfivoutros", "nfivipi", "nfigtcst",
    "nfigtcfopcod", "nfigtpauta", "nfigtpercrbcicms", "nfigtpautaret", "nfigtaliqiva", "nfigtpercrbcicmsret",
    "nfigtaliqicmsret", "nfigtmodbcicmsret", "nfimodbcicms", "nfipis", "nfipis_cst", "nfipis_aliqvalor",
    "nfipis_percred", "nficofins", "nficofins_cst", "nficofins_aliqvalor", "nficofins_percred", "nfivdesprat",
    "nfivdespnrat", "nfipercbonpr", "nfipercbonfi", "nfivvsug", "nfivdescrat", "nfivdescnrat", "nfipuvessegcod",
    "nfipuveun", "nfipuvemult", "nficre", "nfipvcme", "nfipvcmf", "nfipvccb", "nfipvcfi", "nfivv", "nficecod",
    "nfipcrcecrcod", "nfipcrceperccom", "nfipcrcepercdesc", "nfipcrcepercded", "nfipcrcepercinter",
    "nfipcrcepercmin", "nfipcrcecarencia", "nfipaltcrcecrcod", "nfipaltcrceperccom", "nfipaltcrcepercdesc",
    "nfipaltcrcepercded", "nfipaltcrcepercinter", "nfipaltcrcepercmin", "nfipaltcrcecarencia", "nfivdesc",
    "nfiitem", "nfialiqtare", "nfigtmens", "nfigtcod", "nfivodesp", "nfivendor", "nfivtab", "nfi_qtde_bon",
    "nfi_val_vendido", "nfi_cesta_id", "nfi_lote", "nfi_frete", "nfi_seguro", "nfipcrtcperccom",
    "nfipcrtcpercdesc", "nfipcrtcpercded"};

// Every field helper below looks the field up by its Latin-1 name; texto also trims the string.
TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

Decimal dec(const TDataSet *ds, const char *nome)
{
    return campo(ds, nome)->AsDecimal();
}

// An amount spread by the server's one rule over weights given as an
// array literal, one share a weight, in their order.
std::vector<Decimal> rateia(const Decimal &valor, const QString &pesos)
{
    std::vector<Decimal> partes;
    // With "with ordinality ... order by k" the shares come back in the weights' order, so share i
    // belongs to the item at position i.
    for (auto q = AbreConsulta(QStringLiteral("select p from unnest(f_rateia(cast(:0 as numeric), cast(:1 as "
                                              "numeric[]))) with ordinality as t(p, k) order by k"),
                               QVariantList{valor.toVariant(), pesos});
         !q->Eof(); q->Next())
        partes.push_back(q->Fields()[0]->AsDecimal());
    return partes;
}

// The order's freight or insurance over invoice items of that order, each
// taking what its lines take of the order's spread (f_fat_rateio_linhas).
std::vector<Decimal> rateiaLinhas(const Decimal &valor, int empresa, int pedido, const QString &produtos,
                                  const QString &embalagens)
{
    std::vector<Decimal> partes;
    // The product and packaging arrays give one entry per invoice item, in the items' order, and
    // the shares come back in that same order.
    for (auto q = AbreConsulta(QStringLiteral("select p from unnest(f_fat_rateio_linhas(cast(:0 as numeric), :1, :2, "
                                              "cast(:3 as integer[]), cast(:4 as integer[]))) with ordinality as "
                                              "t(p, k) order by k"),
                               QVariantList{valor.toVariant(), empresa, pedido, produtos, embalagens});
         !q->Eof(); q->Next())
        partes.push_back(q->Fields()[0]->AsDecimal());
    return partes;
}

int inteiro(const TDataSet *ds, const char *nome)
{
    return campo(ds, nome)->AsInteger();
}

QString texto(const TDataSet *ds, const char *nome)
{
    return campo(ds, nome)->AsString().trimmed();
}

void poe(TDataSet *ds, const char *nome, const QVariant &valor)
{
    campo(ds, nome)->SetValue(valor);
}

void poeD(TDataSet *ds, const char *nome, const Decimal &valor)
{
    campo(ds, nome)->SetAsDecimal(valor);
}

// Adds to what the field already holds; the header's fees, freight and insurance pile onto nfvc
// this way.
void soma(TDataSet *ds, const char *nome, const Decimal &valor)
{
    poeD(ds, nome, dec(ds, nome) + valor);
}

// The query keeps its changes locally (cached updates) until ApplyUpdates, and DefineAtualizacao
// builds the table's write statements from the columns and key. The data source is bound so
// screens can follow the query.
void prepara(TQuery &q, TUpdateSQL &us, TDataSource &ds, const char *nome, const QString &sql, const char *tabela,
             const QStringList &colunas, const QStringList &chaves)
{
    q.SetName(QString::fromLatin1(nome));
    q.SQL.SetText(sql);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    ds.SetDataSet(&q);
    kv::DefineAtualizacao(us, QString::fromLatin1(tabela), colunas, chaves);
}

// Closes the dataset on the invoice's key (number, series, partner,
// company); the batches' product and packaging are 0.
void defineChave(TQuery &q, const QVariantList &chaveNota)
{
    // The database is set again each time. Parameters are filled by position, so the key list must
    // be number, series, partner, company, the order of :0 to :3 in every query here.
    q.Close();
    q.SetDatabase(vuzov);
    for (int i = 0; i < q.ParamCount(); ++i)
        q.Params[i].SetValue(i < chaveNota.size() ? chaveNota[i] : QVariant(0));
}

kv::ChaveNF chave(const TDataSet *nf)
{
    // ChaveNF's order is company, partner, number, series, which is not the queries' parameter
    // order; parametrosChave keeps the ChaveNF order for codigoNota's statement.
    return {inteiro(nf, "nfempparcod"), inteiro(nf, "nfparcod"), inteiro(nf, "nfnum"), texto(nf, "nfserie")};
}

QVariantList parametrosChave(const kv::ChaveNF &c)
{
    return {c.empresa, c.parceiro, c.numero, c.serie};
}

// The live invoice of the key.
int codigoNota(const kv::ChaveNF &c)
{
    // "is distinct from 'EX'" also keeps rows whose status is null. With several live rows the
    // highest nfcod wins, and no row gives 0.
    return RetornaValor(QStringLiteral("select nfcod from nf where nfempparcod = :0 and nfparcod = :1 and nfnum = :2 "
                                       "and nfserie = :3 and nfsta is distinct from 'EX' order by nfcod desc limit 1"),
                        parametrosChave(c))
        .toInt();
}

// The plan's instalment rule: the customer's own plan row when there is
// one, else the plan's.
void regraPlano(kv::ContextoFaturamento &c, int cliente)
{
    const QVariantList clientePlano{cliente, c.plano};
    QVariantList regra;
    // The customer's row for this plan wins whenever it exists; the plan's own row is read only
    // when there is none.
    if (ExisteRegistro(QStringLiteral("select clippppcod from clipp where clippcliparcod=:0 and clippppcod=:1"),
                       clientePlano))
        regra = RetornaValor(QStringLiteral("select clipptipo,clippparc from clipp where clippcliparcod = :0 and "
                                            "clippppcod=:1"),
                             clientePlano)
                    .toList();
    else
        regra = RetornaValor(QStringLiteral("select pptipo,ppparc from pp where ppcod = :0"), c.plano).toList();
    // A missing row yields an empty list, and value() on it gives an empty QVariant, so the result
    // is type 0 and empty days.
    c.tipoPlano = regra.value(0).toInt();
    c.diasPlano = regra.value(1).toString().trimmed();
}

// The collection type the open invoicing screen's bank-slip type may
// replace: only a 'BO' type that allows it, with a number typed.
int cobrancaDaTela(int cobranca)
{
    const kv::TelaFaturamento *tela = kv::TelaFaturamentoAberta();
    // With no screen open, or with a slip type on the screen that is not positive, the collection
    // stays as it is. Otherwise tc_per_alt_fat of the current collection must be exactly 'S'.
    if (!tela || tela->CobrancaBoleto() <= 0)
        return cobranca;
    const QString permite =
        RetornaValor(QStringLiteral("select tc_per_alt_fat from tc where tccod=:0"), cobranca).toString().trimmed();
    return permite == QLatin1String("S") ? tela->CobrancaBoleto() : cobranca;
}

// Lowers the stock of one posted item by the operation's stock kind: the
// stock and the accounting stock through the stock function (which records
// the movement), and the part served but not invoiced counted as
// divergence. The item's reservation goes with its order's status (the
// order leaving the statuses that reserve).
void baixaEstoqueItem(const TDataSet *nf, const TDataSet *nfi, const DadosOperacao &operacao)
{
    const QString modo = operacao.status.trimmed().toUpper();
    // Only the statuses C, G and GC move stock; any other status leaves the item untouched.
    if (modo != QLatin1String("C") && modo != QLatin1String("G") && modo != QLatin1String("GC"))
        return;
    const int empresa = inteiro(nfi, "nfinfempparcod");
    const int produto = inteiro(nfi, "nfipprocod");
    const int embalagem = inteiro(nfi, "nfipuvessegcod");
    const int pedido = inteiro(nfi, "nfippcod");
    const Decimal multiplicador = dec(nfi, "nfipuvemult");
    const Decimal quantidade = dec(nfi, "nfiqtde");
    // An item may merge several lines of its order (one product and
    // packaging): what they served together.
    const QVariantList item = RetornaValor(QStringLiteral("Select sum(pviqtdeate), (array_agg(pviuvedes order by pviseq))[1] "
                                                          "from pvi where pvipvempparcod = :0 and pvipvcod = :1 and "
                                                          "pviprocod = :2 and pviuvessegcod = :3"),
                                           QVariantList{empresa, pedido, produto, embalagem})
                                  .toList();
    Decimal atendida;
    Decimal::fromVariant(item.value(0), &atendida);
    // The movement names the invoice and the order, as in "Nota Fiscal 1234/1 - Pedido 55". It
    // carries the live invoice's nfcod from codigoNota, which finds it only because the header was
    // applied before this runs.
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13,:14,:15,:16)"),
               QVariantList{empresa, produto, embalagem, item.value(1).toString(), texto(nfi, "nfipuveun"),
                            multiplicador.toVariant(), QStringLiteral("S"), modo, quantidade.toVariant(),
                            QStringLiteral("Faturamento"),
                            QStringLiteral("Nota Fiscal %1/%2 - Pedido %3")
                                .arg(inteiro(nf, "nfnum"))
                                .arg(texto(nf, "nfserie"))
                                .arg(pedido),
                            inteiro(nf, "nfnum"), CodigoUsuario, inteiro(nf, "nfparcod"), operacao.codigo,
                            QVariant(QMetaType::fromType<QString>()), codigoNota(chave(nf))});
    // Status 'C' stops here, so divergence is counted only for G and GC.
    if (modo == QLatin1String("C"))
        return;
    // Example: the order's lines served 10 and the invoice item has 8, with a multiplier of 12.
    // Then (10 - 8) * 12 = 24 is added to estqtdediverg; a negative result lowers it, and zero
    // skips the update.
    const Decimal divergencia = (atendida - quantidade).multiply(multiplicador);
    if (!divergencia.isZero())
        ExecutaSQL(QStringLiteral("update est set estqtdediverg = coalesce(estqtdediverg,0) + cast(:0 as numeric) where "
                                  "estprocod = :1 and estempparcod = :2"),
                   QVariantList{divergencia.toVariant(), produto, empresa});
}

// The batch's stock falls by what the invoice took of it; where the stock
// subsystem keeps the batch per company too, its movement is recorded there.
void baixaLote(const TDataSet *nf, const TDataSet *lote, const QString &modo)
{
    const int id = inteiro(lote, "nfiltid");
    const Decimal quantidade = dec(lote, "nfiltqtde");
    // The batch's ltestoque always falls; the per-company batch movement below is written only
    // when estlote has a row for company, product and batch.
    ExecutaSQL(QStringLiteral("update lote set ltestoque = ltestoque - :0  where ltid = :1 "),
               QVariantList{quantidade.toVariant(), id});
    const int empresa = inteiro(lote, "nfiltnfempparcod");
    const int produto = inteiro(lote, "nfiltprocod");
    if (!ExisteRegistro(QStringLiteral("select 1 from estlote where estloteempparcod = :0 and estloteprocod = :1 and "
                                       "estlotelotecod = :2"),
                        QVariantList{empresa, produto, id}))
        return;
    // The mode is whatever the caller passes; QueryNFAfterPost passes the operation's status
    // trimmed and uppercased.
    ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13)"),
               QVariantList{empresa, produto, inteiro(lote, "nfiltuvessegcod"), QString(), QString(),
                            dec(lote, "nfiltuvemult").toVariant(), id, QStringLiteral("S"), modo,
                            quantidade.toVariant(), QStringLiteral("Faturamento"),
                            QStringLiteral("Nota Fiscal %1/%2").arg(inteiro(nf, "nfnum")).arg(texto(nf, "nfserie")),
                            inteiro(nf, "nfnum"), CodigoUsuario});
}

// The order leaves the statuses of an order being invoiced for 'FT', its
// reservation moving with it, and its history says so; an order already
// 'FT' (the second invoice of a long order) is left as it is.
void marcaPedidoFaturado(int empresa, int pedido)
{
    // The order's code comes first, matching pvcod = :0 and pvempparcod = :1 in both reads below.
    const QVariantList chavePedido{pedido, empresa};
    const QString anterior =
        RetornaValor(QStringLiteral("select pvsta from pv where pvcod=:0 and pvempparcod=:1"), chavePedido)
            .toString()
            .trimmed();
    if (anterior == QLatin1String("FT"))
        return;
    kv::MudancaStatusPedido m;
    m.empresa = empresa;
    m.pedido = pedido;
    m.statusCarregado = anterior;
    m.status = QStringLiteral("FT");
    m.rotina = kv::RotinaStatusPedido::Faturamento;
    // When MudaStatusPedido reports no change, no history is written.
    if (!kv::MudaStatusPedido(m).mudou)
        return;
    // The previous status's open history row (pvsdhf null) is closed before the 'FT' row is
    // inserted, so the order keeps one open history row.
    ExecutaSQL(QStringLiteral("update pvs set pvsdhf = now() Where pvspvcod = :0 and pvspvsta = :1 and pvsdhf is null "
                              "and pvspvempparcod = :2"),
               QVariantList{pedido, anterior, empresa});
    const QVariantList pv =
        RetornaValor(QStringLiteral("select pvtccod,pvppcod from pv where pvcod = :0 and pvempparcod = :1"), chavePedido)
            .toList();
    // The new 'FT' row copies the order's collection type and plan as they are at this moment.
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsobs,pvspvtccod,"
                              "pvspvppcod) Values (:0,:1,:2,'FT',now(),'Pedido Faturado pelo sistema.',:3,:4) "),
               QVariantList{empresa, pedido, CodigoUsuario, pv.value(0), pv.value(1)});
}

// A column of a copied row taken from an expression of the source row, or
// from a value bound in its place.
struct Troca {
    // When not empty, the expression wins and is placed in the select as written.
    QString expressao;
    // Bound as a parameter only when the expression is empty.
    QVariant valor;
};

// Inserts into the table a copy of the source rows (`chave` = `origem`), the
// columns named in `trocas` replaced; the values are bound in the order they
// appear in the statement.
void copiaNota(const QString &tabela, const QStringList &colunas, const std::map<QString, Troca> &trocas,
               const QString &chave, int origem)
{
    QStringList expressoes;
    QVariantList valores;
    // Columns are walked in the list's order, so the bound values pile up in the order their
    // placeholders appear in the select.
    for (const QString &c : colunas) {
        const auto it = trocas.find(c);
        if (it == trocas.end())
            expressoes << c;
        else if (it->second.expressao.isEmpty())
            expressoes << kv::ParametroSQL(valores, it->second.valor);
        else
            expressoes << it->second.expressao;
    }
    // The origin is bound after every replaced value, which matches its place at the end of the
    // statement.
    const QString onde = kv::ParametroSQL(valores, origem);
    // The table is both target and source, for example "insert into nf (cols) select exprs from nf
    // where nfcod = <origin>".
    ExecutaSQL(QStringLiteral("insert into %1 (%2) select %3 from %1 where %4 = %5")
                   .arg(tabela, colunas.join(QLatin1Char(',')), expressoes.join(QLatin1Char(',')), chave, onde),
               valores);
}

// The companion invoice of simple remittance: the same items without ICMS,
// numbered from the companion operation's sequence, copied on the server
// from the invoice just written.
void emiteAcompanhamento(const TDataSet *nf)
{
    const kv::ChaveNF origem = chave(nf);
    // codigoNota reads the database, so the source header must already be applied;
    // QueryNFAfterPost calls this last.
    const int codigoOrigem = codigoNota(origem);
    const int operacao = kv::OperacaoAcompanhamento(inteiro(nf, "nfopnfcod"));
    DadosOperacao acompanhamento;
    CarregaOperacao(operacao, acompanhamento);

    // The companion's own number and series come from the numbering of the companion operation,
    // not from the source invoice.
    const kv::NumeroSerieNF numero = kv::NumeraNotaFiscal(origem.empresa, operacao);
    const QString ufCliente =
        RetornaValor(QStringLiteral("select munufsigla from cli join mun on cliparcod=:0 and climuncodent=muncod"),
                     origem.parceiro)
            .toString()
            .trimmed();
    const QString ufEmpresa =
        RetornaValor(QStringLiteral("Select munufsigla from par join mun on parcod = :0 and parmuncod=muncod"),
                     origem.empresa)
            .toString()
            .trimmed();
    int grupo;
    int cfop;
    if (ufCliente == ufEmpresa) {
        grupo = acompanhamento.gtCodE;
        cfop = acompanhamento.cfopCodE;
    } else {
        grupo = acompanhamento.gtCodI;
        const bool contribuinte =
            RetornaValor(QStringLiteral("select clicontricms from cli where cliparcod=:0"), origem.parceiro)
                .toString()
                .trimmed()
            == QLatin1String("S");
        cfop = contribuinte ? acompanhamento.cfopCodI : acompanhamento.cfopCodINaoContribuinte;
    }
    // A group code without a row gives an empty list, so the items get an empty CST and group code
    // 0.
    const QVariantList gt =
        RetornaValor(QStringLiteral("select gtcod,gtcst,gtcfopcod from gt where gtcod=:0"), grupo).toList();
    const QString observacao = kv::ObservacaoAcompanhamento(origem.numero, campo(nf, "nfdemi")->AsDate());

    // The companion's total and its "others" both become products + freight + insurance -
    // discount, while its ICMS base and amount are zeroed.
    const QString totalProdutos =
        QStringLiteral("coalesce(nfvp,0) + coalesce(nfvf,0) + coalesce(nfvs,0) - coalesce(nfvodesc,0)");
    // nfhlan casts the issue date to a timestamp and then to a time, which gives 00:00:00. The
    // departure and posting dates both take the issue date.
    const std::map<QString, Troca> cabecalho{{"nfnum", {{}, numero.numero}},
                                             {"nfserie", {{}, numero.serie}},
                                             {"nfsta", {"'FT'", {}}},
                                             {"nfdsai", {"nfdemi", {}}},
                                             {"nfdlan", {"nfdemi", {}}},
                                             {"nfhlan", {"cast(cast(nfdemi as timestamp) as time)", {}}},
                                             {"nfopnfcod", {{}, operacao}},
                                             {"nfvc", {totalProdutos, {}}},
                                             {"nfvoutros", {totalProdutos, {}}},
                                             {"nfbcicms", {"0", {}}},
                                             {"nfvicms", {"0", {}}},
                                             {"nffunparcod", {{}, CodigoUsuario}},
                                             {"nfopnfesp", {"'NF'", {}}},
                                             {"nfobs", {{}, observacao}},
                                             {"nf_p_form", {"'S'", {}}}};
    copiaNota(QStringLiteral("nf"), colunasAcompanhamentoNF, cabecalho, QStringLiteral("nfcod"), codigoOrigem);
    // On each item the whole value moves to nfivoutros, and the ICMS base, rate and exempt amount
    // become 0.
    const std::map<QString, Troca> itens{{"nfinfnum", {{}, numero.numero}},
                                         {"nfinfserie", {{}, numero.serie}},
                                         {"nfivbcicms", {"0", {}}},
                                         {"nfialiqicms", {"0", {}}},
                                         {"nfivisento", {"0", {}}},
                                         {"nfivoutros", {"nfivt", {}}},
                                         {"nfigtcst", {{}, gt.value(1).toString()}},
                                         {"nfigtcod", {{}, gt.value(0).toInt()}},
                                         {"nfigtcfopcod", {{}, cfop}},
                                         {"nfigtmens", {{}, observacao}}};
    copiaNota(QStringLiteral("nfi"), colunasAcompanhamentoNFI, itens, QStringLiteral("nfinfcod"), codigoOrigem);
    // The history is recorded for the companion's own key, with status 'FT' at the server's time.
    kv::RegistraHistoricoNF({origem.empresa, origem.parceiro, numero.numero, numero.serie}, QStringLiteral("FT"),
                            QString(), DataHoraServidor());
}

}  // namespace tdmfaturamento

namespace kv {

int OperacaoAcompanhamento(int operacao)
{
    // Operation 214 maps to 216; every other operation maps to 270.
    return operacao == 214 ? 216 : 270;
}

QString ObservacaoAcompanhamento(int numero, const QDate &emissao)
{
    // The text breaks the line with CR LF before "No.:" and writes the issue date as dd/MM/yyyy.
    return QStringLiteral("Nota Fiscal de Simples Remessa Referente a Nota Fiscal Tributada de Venda \r\nNo.: ")
           + QString::number(numero) + QStringLiteral(" Data: ") + emissao.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace kv

TDMFaturamento::TDMFaturamento(QObject *dono) : QObject(dono)
{
    using namespace tdmfaturamento;
    // The header query's parameters are number, series, partner, company, the order AbreNota and
    // defineChave supply.
    prepara(QueryNF, UsNF, DsNF, "QueryNF",
            QStringLiteral("select * from nf where nfnum = :0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3"),
            "nf", colunasNF, {"nfempparcod", "nfparcod", "nfnum", "nfserie"});
    prepara(QueryNFI, UsNFI, DsNFI, "QueryNFI",
            QStringLiteral("select * from nfi where (nfinfnum=:0) and (nfinfserie=:1) and (nfinfparcod=:2) and "
                           "(nfinfempparcod=:3)"),
            "nfi", colunasNFI,
            {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie", "nfipprocod", "nfipuvessegcod"});
    prepara(QueryNFILote, UsNFILote, DsNFILote, "QueryNFILote",
            QStringLiteral("select * from nfilote where nfiltnfnum =:0 and nfiltnfserie =:1 and nfiltnfparcod =:2 and "
                           "nfiltnfempparcod =:3 and nfiltprocod=:4 and nfiltuvessegcod=:5"),
            "nfilote", colunasNFILote,
            {"nfiltnfnum", "nfiltnfserie", "nfiltnfparcod", "nfiltnfempparcod", "nfiltprocod", "nfiltuvessegcod",
             "nfiltid"});
    // ProDes is a calculated field of 40 characters; QueryNFICalcFields fills it and cuts longer
    // descriptions.
    QueryNFI.AddField(QStringLiteral("ProDes"), ftString, fkCalculated, 40);

    QueryNF.OnNewRecord = [this](TDataSet *ds) { QueryNFNewRecord(ds); };
    QueryNF.BeforePost = [this](TDataSet *ds) { QueryNFBeforePost(ds); };
    QueryNF.AfterPost = [this](TDataSet *ds) { QueryNFAfterPost(ds); };
    QueryNF.AfterScroll = [this](TDataSet *ds) { QueryNFAfterScroll(ds); };
    DsNF.OnStateChange = [this](TDataSource *fonte) { DsNFStateChange(fonte); };
    QueryNFI.OnNewRecord = [this](TDataSet *ds) { QueryNFINewRecord(ds); };
    QueryNFI.OnCalcFields = [this](TDataSet *ds) { QueryNFICalcFields(ds); };
    // The batch rows take the invoice's company and partner from the sales
    // data module's handler, which reads this header through its hook.
    QueryNFILote.OnNewRecord = [](TDataSet *ds) { ModuloVendas().QueryNFILoteNewRecord(ds); };
    // The module is published only after every query and handler is set, so ModuloFaturamento
    // never returns a half-built module.
    DMFaturamento = this;
}

TDMFaturamento::~TDMFaturamento()
{
    // The pointer is cleared only when it is still this instance, so a newer module stays
    // published.
    if (DMFaturamento == this)
        DMFaturamento = nullptr;
}

void TDMFaturamento::AbreNota(int numero, const QString &serie, int parceiro, int empresa)
{
    using namespace tdmfaturamento;
    const QVariantList chaveNota{numero, serie, parceiro, empresa};
    // All three queries are closed and keyed before any opens, so a scroll handler never opens
    // items on a stale key.
    for (TQuery *q : {&QueryNF, &QueryNFI, &QueryNFILote})
        defineChave(*q, chaveNota);
    // The header first: its scroll reopens the others when a screen follows
    // it.
    QueryNF.Open();
    // The Active checks are needed because the header's AfterScroll may already have opened the
    // items and batches.
    if (!QueryNFI.Active())
        QueryNFI.Open();
    if (!QueryNFILote.Active())
        QueryNFILote.Open();
}

void TDMFaturamento::DescartaPendentes()
{
    // The order is batches, items, header. An edit in progress is cancelled before the cached
    // changes are dropped, then the query is closed.
    for (TQuery *q : {&QueryNFILote, &QueryNFI, &QueryNF}) {
        if (!q->Active())
            continue;
        if (q->State() == dsEdit || q->State() == dsInsert)
            q->Cancel();
        q->CancelUpdates();
        q->Close();
    }
}

void TDMFaturamento::Fecha()
{
    QueryNFILote.Close();
    QueryNFI.Close();
    QueryNF.Close();
}

void TDMFaturamento::QueryNFNewRecord(TDataSet *DataSet)
{
    using namespace tdmfaturamento;
    // The header's sums start at zero so the soma calls in BeforePost add to a number, not to
    // null; the model is set to "55".
    for (const char *c : {"nfvc", "nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp", "nfvf", "nfvs", "nfvodesp",
                          "nfvodesc", "nfvipi", "nfvisento", "nfvoutros", "nfpesob", "nfpesol", "nfvol"})
        poeD(DataSet, c, Decimal());
    poe(DataSet, "nfmodelo", QStringLiteral("55"));
}

void TDMFaturamento::QueryNFBeforePost(TDataSet *DataSet)
{
    using namespace tdmfaturamento;
    kv::ContextoFaturamento &c = kv::ContextoFaturamentoAtual();
    // A null discount becomes 0 before the header is written.
    if (campo(DataSet, "nfvodesc")->IsNull())
        poeD(DataSet, "nfvodesc", Decimal());
    kv::CarregaOperacaoFaturamento(inteiro(DataSet, "nfopnfcod"));
    if (c.operacao.geraCPR) {
        const int cliente = inteiro(DataSet, "nfparcod");
        regraPlano(c, cliente);
        // ContaItens of the plan's days gives the count by which the per-instalment fees below are
        // multiplied.
        const Decimal parcelas(ContaItens(c.diasPlano));
        const QVariantList despesas =
            RetornaValor(QStringLiteral("select clidespbol,cliodesp from cli where cliparcod=:0"), cliente).toList();
        Decimal taxaBoleto, outraDespesa;
        Decimal::fromVariant(despesas.value(0), &taxaBoleto);
        Decimal::fromVariant(despesas.value(1), &outraDespesa);
        const QString tipoDocumento =
            RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), c.cobranca).toString().trimmed();
        // The type is read for the collection before cobrancaDaTela may replace it. Only a 'BO'
        // collection charges the slip fee.
        if (tipoDocumento == QLatin1String("BO")) {
            c.cobranca = cobrancaDaTela(c.cobranca);
            // Example: a slip fee of 3.50 over 3 instalments adds 10.50 (rounded half-even to
            // cents) to both nfvc and nfvodesp. A zero or negative result adds nothing.
            const Decimal tarifa = taxaBoleto.multiply(parcelas, 2, kv::Rounding::HalfEven);
            if (tarifa > Decimal()) {
                soma(DataSet, "nfvc", tarifa);
                soma(DataSet, "nfvodesp", tarifa);
            }
        }
        // The customer's other expense applies to any collection type, again once per instalment.
        const Decimal outras = outraDespesa.multiply(parcelas, 2, kv::Rounding::HalfEven);
        if (outras > Decimal()) {
            soma(DataSet, "nfvc", outras);
            soma(DataSet, "nfvodesp", outras);
        }
    }
    // Freight and insurance are added to the total, but nfvf and nfvs are set, not summed, so any
    // earlier value there is replaced.
    if (c.frete > Decimal()) {
        soma(DataSet, "nfvc", c.frete);
        poeD(DataSet, "nfvf", c.frete);
    }
    if (c.seguro > Decimal()) {
        soma(DataSet, "nfvc", c.seguro);
        poeD(DataSet, "nfvs", c.seguro);
    }
    // The plan and the possibly replaced collection go onto the header, and GeraReceberNota later
    // reads the same context values.
    poe(DataSet, "nfppcod", c.plano);
    poe(DataSet, "nftccod", c.cobranca);
}

void TDMFaturamento::QueryNFAfterPost(TDataSet *DataSet)
{
    using namespace tdmfaturamento;
    const kv::ContextoFaturamento &c = kv::ContextoFaturamentoAtual();
    // The key is read before ApplyUpdates and reused for the history, the items, the receivable
    // and the order.
    const kv::ChaveNF nota = chave(DataSet);
    // The header is applied first so that codigoNota, in the stock movements and the companion,
    // can find it.
    QueryNF.ApplyUpdates();
    kv::RegistraHistoricoNF(nota, QStringLiteral("FT"), QString(), campo(DataSet, "nfdlan")->AsDateTime());

    // Items are processed only while they hold cached changes; otherwise the run goes straight to
    // the receivable.
    const bool itensPendentes = QueryNFI.Active() && QueryNFI.UpdatesPending();
    if (itensPendentes) {
        // Expenses split over the items in equal parts, the first taking
        // what is left over; freight and insurance by each item's share of
        // the products, the first again taking what rounding leaves, so
        // that the items add up to the header.
        const std::vector<Decimal> despesas = DivideParcelas(dec(DataSet, "nfvodesp"), QuantidadeItens);
        const Decimal frete = dec(DataSet, "nfvf");
        const Decimal seguro = dec(DataSet, "nfvs");
        // The server's one spread (the order's freight is spread by it too),
        // so that the order's lines and the invoice's items agree: the
        // items of one order take what their lines take of it
        // (f_fat_rateio_linhas, as the server's invoicing does).
        QStringList valores, produtos, embalagens;
        QSet<int> pedidos;
        // The first pass collects values, products, packagings and orders in dataset order. The
        // second pass walks the same order, so share i lines up with item i.
        for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next()) {
            valores << dec(&QueryNFI, "nfivt").toString();
            produtos << QString::number(inteiro(&QueryNFI, "nfipprocod"));
            embalagens << QString::number(inteiro(&QueryNFI, "nfipuvessegcod"));
            pedidos.insert(inteiro(&QueryNFI, "nfippcod"));
        }
        const auto arranjo = [](const QStringList &l) {
            return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
        };
        // Example: items all from order 55 are spread by that order's lines through rateiaLinhas.
        // Items from orders 55 and 56 give 0 and are spread by their values through rateia.
        const int pedido = pedidos.size() == 1 ? *pedidos.begin() : 0;
        const auto reparte = [&](const Decimal &valor) {
            if (pedido <= 0)
                return rateia(valor, arranjo(valores));
            return rateiaLinhas(valor, nota.empresa, pedido, arranjo(produtos), arranjo(embalagens));
        };
        const std::vector<Decimal> fretes = reparte(frete);
        const std::vector<Decimal> seguros = reparte(seguro);
        // A 'TF' operation lowers stock for items of any company; other operations lower it only
        // for items of the session's company.
        const bool baixaOutrasEmpresas = c.operacao.tipoOperacao.trimmed().toUpper() == QLatin1String("TF");
        size_t i = 0;
        for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next(), ++i) {
            QueryNFI.Edit();
            poe(&QueryNFI, "nfinfnum", nota.numero);
            poe(&QueryNFI, "nfinfserie", nota.serie);
            // Items beyond the count DivideParcelas returned keep their expense share unchanged.
            if (i < despesas.size())
                soma(&QueryNFI, "nfivdesprat", despesas[i]);
            poeD(&QueryNFI, "nfi_frete", fretes[i]);
            poeD(&QueryNFI, "nfi_seguro", seguros[i]);
            QueryNFI.Post();
        }
        // Items are applied with their number, series and shares before any stock moves, then
        // walked again for the stock.
        QueryNFI.ApplyUpdates();
        for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next())
            if (baixaOutrasEmpresas || inteiro(&QueryNFI, "nfinfempparcod") == CodigoEmpresa)
                baixaEstoqueItem(DataSet, &QueryNFI, c.operacao);

        // The batch rows take the invoice's number and series and are applied, and then every
        // batch's stock is lowered.
        if (QueryNFILote.Active()) {
            for (QueryNFILote.First(); !QueryNFILote.Eof(); QueryNFILote.Next()) {
                QueryNFILote.Edit();
                poe(&QueryNFILote, "nfiltnfnum", nota.numero);
                poe(&QueryNFILote, "nfiltnfserie", nota.serie);
                QueryNFILote.Post();
            }
            QueryNFILote.ApplyUpdates();
            for (QueryNFILote.First(); !QueryNFILote.Eof(); QueryNFILote.Next())
                baixaLote(DataSet, &QueryNFILote, c.operacao.status.trimmed().toUpper());
        }
    }

    // The receivable is written after the items and reads nfvc as the header now holds it, fees,
    // freight and insurance included.
    if (c.operacao.geraCPR) {
        kv::NotaReceber receber;
        receber.empresa = nota.empresa;
        receber.parceiro = nota.parceiro;
        receber.numero = nota.numero;
        receber.serie = nota.serie;
        receber.emissao = campo(DataSet, "nfdemi")->AsDate();
        receber.saida = campo(DataSet, "nfdsai")->AsDate();
        receber.total = dec(DataSet, "nfvc");
        receber.funcionario = inteiro(DataSet, "nffunparcod");
        kv::GeraReceberNota(receber, c);
    }

    // The caches are committed only after every write of the run has gone through.
    QueryNF.CommitUpdates();
    QueryNFI.CommitUpdates();
    if (QueryNFILote.Active())
        QueryNFILote.CommitUpdates();

    // With no pending items, or no items at all, no order is marked and no companion is issued.
    if (!itensPendentes || QueryNFI.IsEmpty())
        return;
    // The order marked invoiced is the last item's, and the company used is that item's company.
    QueryNFI.Last();
    const int empresaItem = inteiro(&QueryNFI, "nfinfempparcod");
    const int pedido = inteiro(&QueryNFI, "nfippcod");
    marcaPedidoFaturado(empresaItem, pedido);
    // The first item's order, under the header's company, decides whether a companion invoice
    // follows.
    QueryNFI.First();
    const QString acompanha = RetornaValor(QStringLiteral("select pvacompanhamento from pv where pvcod=:0 and "
                                                          "pvempparcod=:1"),
                                           QVariantList{inteiro(&QueryNFI, "nfippcod"), nota.empresa})
                                  .toString()
                                  .trimmed();
    if (acompanha == QLatin1String("S"))
        emiteAcompanhamento(DataSet);
}

void TDMFaturamento::QueryNFAfterScroll(TDataSet *DataSet)
{
    using namespace tdmfaturamento;
    // While the run builds an invoice its items are still pending here.
    if (Faturando || !TelaSegueNota || !TelaSegueNota())
        return;
    // The key is built in the parameters' order: number, series, partner, company.
    const QVariantList chaveNota{inteiro(DataSet, "nfnum"), texto(DataSet, "nfserie"), inteiro(DataSet, "nfparcod"),
                                 inteiro(DataSet, "nfempparcod")};
    for (TQuery *q : {&QueryNFI, &QueryNFILote}) {
        defineChave(*q, chaveNota);
        q->Open();
    }
}

void TDMFaturamento::DsNFStateChange(TDataSource *)
{
    // The hook, when set, is told whether the header is open and has a row.
    if (HabilitaDescricaoPedido)
        HabilitaDescricaoPedido(QueryNF.Active() && !QueryNF.IsEmpty());
}

void TDMFaturamento::QueryNFINewRecord(TDataSet *DataSet)
{
    using namespace tdmfaturamento;
    // A new item takes its company and partner from the header's current row; its number and
    // series are set in QueryNFAfterPost.
    poe(DataSet, "nfinfempparcod", campo(&QueryNF, "nfempparcod")->Value());
    poe(DataSet, "nfinfparcod", campo(&QueryNF, "nfparcod")->Value());
    // These amounts start at zero so that soma and the header's sums never meet null.
    for (const char *c : {"nfivbcicms", "nfialiqicms", "nfivbcicmsret", "nfivret", "nfivisento", "nfivoutros",
                          "nfivdesc", "nfi_frete", "nfi_seguro"})
        poeD(DataSet, c, Decimal());
}

void TDMFaturamento::QueryNFICalcFields(TDataSet *DataSet)
{
    using namespace tdmfaturamento;
    // A row the run has not written yet has no description to read; nor
    // does a row without a product. The loading invoicing screen shows none.
    if (Faturando || campo(DataSet, "nfipprocod")->IsNull()
        || kv::TelaFaturamentoRegistrada(kv::TelaDeFaturamento::Carregamento))
        return;
    // The item row is joined to its product's segment, brand and sub-segment descriptions, joined
    // by spaces. No row gives an empty text.
    const QString descricao =
        RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes from "
                                    "nfi join pro on nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and nfipprocod "
                                    "=:3 and nfipuvessegcod =:4 and nfippcod =:5 and nfinfempparcod =:6 and nfipprocod "
                                    "= procod join seg on segcod=prosegcod join marcas on marcascod=promarcascod join "
                                    "sseg on ssegcod=nfipuvessegcod"),
                     QVariantList{inteiro(DataSet, "nfinfnum"), texto(DataSet, "nfinfserie"),
                                  inteiro(DataSet, "nfinfparcod"), inteiro(DataSet, "nfipprocod"),
                                  inteiro(DataSet, "nfipuvessegcod"), inteiro(DataSet, "nfippcod"),
                                  inteiro(DataSet, "nfinfempparcod")})
            .toString();
    // The description is cut to 40 characters, the size of ProDes.
    campo(DataSet, "ProDes")->SetAsString(descricao.left(40));
}
