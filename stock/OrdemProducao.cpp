/*
 * Keeps the editing of one production order per company: the header in QueryOP, its items in
 * QueryOPI, each item's raw materials in QOpiMp (filtered to one item at a time), and the
 * composition of the product being typed in QueryProMP. Every change stays in cached updates until
 * Grava applies the header, items, raw materials and cost rows in one transaction, after taking
 * the company's stock lock and checking the order is still open. While an order is edited,
 * m_retrato, m_reservadoOrdem and m_consumo let each raw material's availability count the order's
 * own reservation and the other items' use. The usual flow is Mostra or Novo or Altera, then
 * CarregaProduto, DefineExecucoes and IncluiItem for each item, then Grava or Cancela. Deletion
 * and printing work on the stored order through ExcluiOrdemProducao and direct updates.
 */
#include "stock/OrdemProducao.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "shell/MensagensInternas.h"
#include "stock/ComandosEstoque.h"
#include "core/TDMOP.h"
#include "stock/TPoliticaProducao.h"

#include <QSet>
#include <QVariantList>

#include <algorithm>

namespace kv {

// User messages, kept as UTF-8 literals and turned into QString through texto; the deletion ones
// are chosen by RecusaExclusaoOrdem.
const char *const OrdemIndisponivelAlteracao = "Esta Ordem de Produção já não está mais diponivel para alteração.";
const char *const OrdemJaProduzida = "Esta Ordem de Produção não pode mais ser excluída pois já foi produzida.";
const char *const OrdemJaExcluida = "Esta Ordem de Produção não pode mais ser excluída pois já está excluída.";
const char *const OrdemComEntrada = "Esta Ordem de Produção não pode ser excluída pois já tem entrada de produção.\r\n"
                                    "Estorne a entrada na tela de Entrada de Produção antes de excluí-la.";
// Asked by Imprime only when the stored status is StatusOPImpressa.
const char *const PerguntaReimpressao = "Essa ordem de produção já foi impressa.\r\nDeseja imprimir novamente?";
// Report name handed to GerenciadorImpressao by Imprime.
const char *const RelatorioOrdemProducao = "ORDEM_PRODUCAO";

namespace {

// The message box's answer "&Sim".
constexpr int kSim = 6;

QString texto(const char *s)
{
    // fromUtf8 keeps the accented Portuguese letters of the message constants.
    return QString::fromUtf8(s);
}

// A figure as the refusal quotes it: plain, with the decimal comma.
QString simples(const Decimal &d)
{
    // For example, a Decimal whose toString gives "12.500" is quoted as "12,500".
    return d.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// The constructor adds these fields before any open; their values are filled by the datasets'
// OnCalcFields handlers.
TField *calculado(TQuery &q, const char *nome, const char *formato)
{
    TField *f = q.AddField(QLatin1String(nome), ftFloat, fkCalculated);
    f->SetDisplayFormat(QLatin1String(formato));
    return f;
}

} // namespace

// An empty result means the deletion may go on. The checks run in this order, so a produced order
// that also has an entry gets the "already produced" text, not the entry one.
QString RecusaExclusaoOrdem(const QString &status, bool comEntrada)
{
    if (status == QLatin1String(StatusOPProduzida))
        return texto(OrdemJaProduzida);
    if (status == QLatin1String(StatusOPExcluida))
        return texto(OrdemJaExcluida);
    if (comEntrada)
        return texto(OrdemComEntrada);
    return QString();
}

// Used by Exclui once the user has confirmed; the refusal is decided again here, inside the
// transaction, from the row as it is then.
void ExcluiOrdemProducao(int ordem, int empresa)
{
    // The parameter's address is only an owner token: the same pointer must reach
    // IniciarTransacao, ConfirmarTransacao and DesfazerTransacao.
    const void *dono = &ordem;
    TControleTransacao::IniciarTransacao(dono);
    // Any exception, the refusal thrown below included, rolls the transaction back and is passed
    // on.
    try {
        // The company's stock lock before the order's row, as the production
        // entry takes them.
        TravaEstoqueEmpresa(empresa);
        // One statement decides: still open and without any run entered
        // or lost.
        if (kv::ExecutaComValores(QStringLiteral("update op set opsta='EX',opacao = :0 where opcod=:1 and opempparcod=:2 "
                                                 "and opsta in ('AA','SP') and not ")
                                      + QString::fromLatin1(CondicaoOPComEntrada),
                                  {texto(AcaoOPExclusao), ordem, empresa})
            == 0) {
            // No row was updated, so the reason is looked up afterwards; when none of the three
            // refusals fits, for instance for a missing order, the "not found" text is thrown.
            const QString recusa =
                RecusaExclusaoOrdem(StatusOrdemProducao(ordem, empresa), OrdemProducaoComEntrada(ordem));
            throw Exception(recusa.isEmpty() ? QStringLiteral("Ordem de Produção não encontrada.") : recusa);
        }
        // Runs inside the same transaction after the status change, so a failure here also undoes
        // the deletion.
        TrataReserva(empresa);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

// Sets up the four datasets and their handlers; QueryOP's events route the edit session through
// QueryOPNewRecord, QueryOPBeforeEdit, QueryOPBeforePost, QueryOPAfterScroll and
// QueryOPAfterCancel.
OrdemProducao::OrdemProducao()
{
    PreparaConsultaCache(QueryOP, UsOP, DsOP, "QueryOP",
                         QStringLiteral("select * from op where opcod=:0 and opempparcod=:1"));
    QueryOP.Params[1].SetAsInteger(0);
    CampoCadastro(QueryOP, QStringLiteral("opcod"), ftInteger, 0, QStringLiteral("Código"), false);
    CampoCadastro(QueryOP, QStringLiteral("opempparcod"), ftInteger, 0, QStringLiteral("Empresa"), false);

    PreparaConsultaCache(QueryOPI, UsOPI, DsOPI, "QueryOPI",
                         QStringLiteral("select opi.*,prodes,proref,uvedes from opi join pro on procod = opiprocod join "
                                        "uve on uveprocod = procod and uvetipo = 'P' where opiopcod=:0 order by prodes"));
    // Items are keyed by order and product, so an order holds one row per product; IncluiItem
    // edits that row instead of adding a second one.
    DefineAtualizacao(UsOPI, QStringLiteral("opi"),
                      {QStringLiteral("opiopcod"), QStringLiteral("opiprocod"), QStringLiteral("opiqtde"),
                       QStringLiteral("opiqtdeate"), QStringLiteral("opiproacabqtde"), QStringLiteral("opicustocompra"),
                       QStringLiteral("opicustoreal"), QStringLiteral("opicustomediocompra"),
                       QStringLiteral("opicustomedioreal")},
                      {QStringLiteral("opiopcod"), QStringLiteral("opiprocod")});

    // Built by hand rather than through PreparaConsultaCache; cached updates let
    // AdicionaReprocesso and DefineExecucoes edit and post its rows locally.
    QueryProMP.SetName(QStringLiteral("QueryProMP"));
    QueryProMP.SetDatabase(vuzov);
    // estdisp is the stock less reserved, blocked, pending and divergent quantities. Every row
    // read here has fazParteDaComposicao 'S'; the one-character varchar column lets
    // AdicionaReprocesso store 'N' for reprocessing rows.
    QueryProMP.SQL.SetText(QStringLiteral(
        "select prompmpcod ,((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)) as estdisp ,prodes,"
        "uvedes ,prompmpqtde,proref ,cast('S' as varchar(1)) as fazParteDaComposicao ,estcustocompra ,estcustoreal "
        "from promp join pro on procod = prompmpcod join uve on uveprocod = procod and uvetipo = 'P' join marcas on "
        "promarcascod=marcascod join est on estprocod = prompmpcod where prompprocod =:0 and estempparcod =:1 order "
        "by prompmpcod"));
    QueryProMP.SetCachedUpdates(true);
    DsProMP.SetDataSet(&QueryProMP);
    calculado(QueryProMP, "qtdeFin", "#,##0.000");
    calculado(QueryProMP, "qtdedisp", "#,##0.000");

    PreparaConsultaCache(
        QOpiMp, UsOpiMp, DsOpiMp, "QOpiMp",
        QStringLiteral("select opimp.* ,((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)) as estdisp "
                       ",prodes,uvedes,proref from opimp join pro on procod = opimpprocod join uve on uveprocod = procod "
                       "and uvetipo = 'P' join marcas on promarcascod=marcascod join est on estprocod = opimpprocod "
                       "where opimpopiopcod = :0 and estempparcod = :1 order by opimpopiprocod, opimpprocod"));
    QOpiMp.Params[1].SetAsInteger(0);
    // The raw materials' costs per run are written with them, so that an
    // item left as it was adds up the same costs at the next save.
    DefineAtualizacao(UsOpiMp, QStringLiteral("opimp"),
                      {QStringLiteral("opimpopiopcod"), QStringLiteral("opimpopiprocod"), QStringLiteral("opimpprocod"),
                       QStringLiteral("opimpqtde"), QStringLiteral("opimpvl"), QStringLiteral("opimppercdesc"),
                       QStringLiteral("opimpvlven"), QStringLiteral("opimpreprocesso"),
                       QStringLiteral("opimpcustocompra"), QStringLiteral("opimpcustoreal"),
                       QStringLiteral("opimpcustomediocompra"), QStringLiteral("opimpcustomedioreal")},
                      {QStringLiteral("opimpopiopcod"), QStringLiteral("opimpopiprocod"), QStringLiteral("opimpprocod")});
    calculado(QOpiMp, "qtdeFin", "#,##0.000");
    calculado(QOpiMp, "qtdedisp", "#,##0.000");
    // Applies only while Filtered is on: a row passes when its item product equals m_itemFiltro,
    // which FiltraItem sets.
    QOpiMp.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = d->FieldByName(QStringLiteral("opimpopiprocod"))->AsInteger() == m_itemFiltro;
    };

    QueryOP.OnNewRecord = [this](TDataSet *d) { QueryOPNewRecord(d); };
    QueryOP.BeforeEdit = [this](TDataSet *d) { QueryOPBeforeEdit(d); };
    QueryOP.BeforePost = [this](TDataSet *d) { QueryOPBeforePost(d); };
    QueryOP.AfterScroll = [this](TDataSet *d) { QueryOPAfterScroll(d); };
    QueryOP.AfterCancel = [this](TDataSet *d) { QueryOPAfterCancel(d); };
    // A new item takes the current order number, which is 0 for an order not yet numbered;
    // numeraLinhas fills those in before the save.
    QueryOPI.OnNewRecord = [this](TDataSet *d) {
        d->FieldByName(QStringLiteral("opiopcod"))->SetAsInteger(Ordem());
        d->FieldByName(QStringLiteral("opiqtdeate"))->SetAsInteger(0);
    };
    // Every Delete on QueryOPI, not only ExcluiItem's, goes through this check, and its exception
    // stops the delete.
    QueryOPI.BeforeDelete = [this](TDataSet *) { ConfereExclusaoItem(); };
    QueryProMP.OnCalcFields = [this](TDataSet *d) { QueryProMPCalcFields(d); };
    QOpiMp.OnCalcFields = [this](TDataSet *d) { QOpiMpCalcFields(d); };
}

OrdemProducao::~OrdemProducao() = default;

// 0 stands for "no order shown" and is what Altera, Exclui and Imprime test.
int OrdemProducao::Ordem() const
{
    if (!QueryOP.Active() || QueryOP.IsEmpty())
        return 0;
    return QueryOP.FieldByName(QStringLiteral("opcod"))->AsInteger();
}

bool OrdemProducao::Editando() const
{
    return QueryOP.State() == dsInsert || QueryOP.State() == dsEdit;
}

int OrdemProducao::QuantidadeItens() const
{
    return QueryOPI.Active() ? LinhasVisiveis(&QueryOPI) : 0;
}

// m_nova is read in QueryOPBeforePost to decide between numbering the order as inserted and
// marking it as altered.
void OrdemProducao::Novo()
{
    // Insert needs an open dataset, so an empty one is opened for order 0 first.
    if (!QueryOP.Active())
        Mostra(0);
    m_nova = true;
    QueryOP.Insert();
}

// Opens the order of the current company (CodigoEmpresa).
void OrdemProducao::Mostra(int ordem)
{
    AbreComValores(QueryOP, QueryOP.SQL.Text(), {ordem, CodigoEmpresa});
    // For an empty result the scroll handler is called directly, so the observation, user name and
    // item lists are reset for order 0.
    if (QueryOP.IsEmpty())
        QueryOPAfterScroll(&QueryOP);
}

void OrdemProducao::QueryOPNewRecord(TDataSet *DataSet)
{
    IniciaOrdemProducao(DataSet);
}

// Reloads everything that hangs on the current header: the observation, the creating user's name,
// the raw materials and the items.
void OrdemProducao::QueryOPAfterScroll(TDataSet *DataSet)
{
    const int ordem = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("opcod"))->AsInteger();
    Observacao = ordem == 0 ? QString()
                            : RetornaValor(QStringLiteral("select opobs from op where opcod = :0 and opempparcod = :1"),
                                           QVariantList{ordem, CodigoEmpresa})
                                  .toString();
    NomeFuncionario =
        DataSet->IsEmpty()
            ? QString()
            : RetornaValor(QStringLiteral("select pardes from par where parcod =:0"),
                           DataSet->FieldByName(QStringLiteral("opcadusuparcod"))->AsInteger())
                  .toString();
    // The filter is switched off while the raw materials are reopened; FiltraItem turns it back on
    // below.
    QOpiMp.SetFiltered(false);
    AbreComValores(QOpiMp, QOpiMp.SQL.Text(), {ordem, CodigoEmpresa});
    AbreComValores(QueryOPI, QueryOPI.SQL.Text(), {ordem});
    // The first item's raw materials are shown; with no item, product 0 is filtered, which no item
    // has since IncluiItem refuses products below 1.
    FiltraItem(QueryOPI.IsEmpty() ? 0 : QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger());
    if (OnMostra)
        OnMostra();
}

void OrdemProducao::FiltraItem(int produto)
{
    // The value is stored even when QOpiMp is closed; CarregaProduto and Grava rely on it to
    // restore the filter they change.
    m_itemFiltro = produto;
    if (!QOpiMp.Active())
        return;
    QOpiMp.SetFiltered(true);
    QOpiMp.ApplyFilter();
}

// Runs on every Edit of QueryOP; while Grava is recovering (m_retomando) both the status check and
// the rebuild of the lists are skipped, so the edit goes on from its unsaved state.
void OrdemProducao::QueryOPBeforeEdit(TDataSet *)
{
    if (m_retomando)
        return;
    // The status is read from the database, so an order that was printed into production, produced
    // or deleted elsewhere is refused here.
    if (!OrdemProducaoAberta(StatusOrdemProducao(Ordem(), CodigoEmpresa)))
        throw Exception(texto(OrdemIndisponivelAlteracao));
    limpaListas();
    // The items the order has now, to tell at the save which ones are new.
    // What each still reserves is in the free stock the lists read: it is
    // the order's own, given back to its availability and taken again by
    // the items as they stand (f_reserva_linhas counts it so).
    const auto mps = AbreConsulta(QStringLiteral("select opiprocod,opiqtde,opimpprocod,opimpqtde,greatest(coalesce(opiqtde, "
                                                 "0) - coalesce(opiqtdeate, 0) - coalesce(opiqtdeperda, 0), 0) from opi "
                                                 "join opimp on opimpopiopcod = opiopcod and opimpopiprocod = opiprocod "
                                                 "where opiopcod = :0 order by opiprocod, opimpprocod"),
                                  Ordem());
    // Each row is one item and raw material pair. For example, 10 runs with 3 entered and 1 lost
    // leave 6 runs; with an equivalent of 2.5, 15.0000 is added to that raw material's
    // reservation.
    for (; !mps->Eof(); mps->Next()) {
        const int produto = mps->Fields()[0]->AsInteger();
        const int materiaPrima = mps->Fields()[2]->AsInteger();
        const Decimal equivalente = DecimalOuZero(mps->Fields()[3]);
        const Decimal restantes = DecimalOuZero(mps->Fields()[4]);
        m_retrato.push_back({produto, DecimalOuZero(mps->Fields()[1]), materiaPrima, equivalente});
        // The += adds up the reservation of every item that uses the same raw material.
        m_reservadoOrdem[materiaPrima] += restantes.multiply(equivalente, 4, Rounding::HalfEven);
        registraConsumo(produto, materiaPrima, restantes, equivalente);
    }
}

void OrdemProducao::Altera()
{
    // Nothing happens when no order is shown; Edit below may throw from QueryOPBeforeEdit.
    if (Ordem() == 0)
        return;
    m_nova = false;
    QueryOP.Edit();
}

void OrdemProducao::Cancela()
{
    if (Editando())
        QueryOP.Cancel();
}

// Runs after QueryOP.Cancel, whether from Cancela or from any other cancel of the header.
void OrdemProducao::QueryOPAfterCancel(TDataSet *DataSet)
{
    // Every change of the items and raw materials goes with the order's;
    // the order gone back to is shown as stored.
    for (TQuery *q : {&QueryOP, &QueryOPI, &QOpiMp})
        if (q->Active() && q->UpdatesPending())
            q->CancelUpdates();
    // The snapshot and the reservations belong to the abandoned edit, and the typed product is
    // dropped with FechaProduto.
    limpaListas();
    FechaProduto();
    m_nova = false;
    QueryOPAfterScroll(DataSet);
}

void OrdemProducao::limpaListas()
{
    m_consumo.clear();
    m_retrato.clear();
    m_reservadoOrdem.clear();
}

// Keeps at most one entry per product and raw material: including an item again replaces its runs
// and equivalent instead of adding to them.
void OrdemProducao::registraConsumo(int produto, int materiaPrima, const Decimal &execucoes,
                                    const Decimal &equivalente)
{
    for (Consumo &c : m_consumo)
        if (c.produto == produto && c.materiaPrima == materiaPrima) {
            c.execucoes = execucoes;
            c.equivalente = equivalente;
            return;
        }
    m_consumo.push_back({produto, materiaPrima, execucoes, equivalente});
}

// Entries are zeroed rather than removed, so Disponivel subtracts nothing for an item being
// deleted.
void OrdemProducao::zeraConsumo(int produto)
{
    for (Consumo &c : m_consumo)
        if (c.produto == produto) {
            c.execucoes = Decimal();
            c.equivalente = Decimal();
        }
}

// The product's own consumption is skipped, since it is the figure being worked out. For example,
// free stock 100 plus a reservation of 15 gives 115; another item using 4 runs of 2 takes 8,
// leaving 107.
Decimal OrdemProducao::Disponivel(int produto, int materiaPrima, const Decimal &estoqueDisponivel,
                                  bool composicao) const
{
    // Reprocessing stock is not reserved: only the free stock holds the
    // order's own reservation.
    Decimal d = estoqueDisponivel + (composicao ? m_reservadoOrdem.value(materiaPrima) : Decimal());
    for (const Consumo &c : m_consumo) {
        if (c.materiaPrima != materiaPrima)
            continue;
        if (c.produto != produto)
            d -= c.execucoes.multiply(c.equivalente, 4, Rounding::HalfEven);
    }
    return d;
}

// qtdeFin comes from TPoliticaProducao with the finished quantity, runs and equivalent set by
// CarregaProduto, IncluiItem and DefineExecucoes; rows marked 'N' get no reservation added to
// their availability.
void OrdemProducao::QueryProMPCalcFields(TDataSet *DataSet)
{
    const Decimal equivalente = DecimalOuZero(DataSet->FieldByName(QStringLiteral("prompmpqtde")));
    DataSet->FieldByName(QStringLiteral("qtdeFin"))
        ->SetAsDecimal(TPoliticaProducao(m_acabado, m_execucoes, equivalente).QuantidadeNecessaria());
    DataSet->FieldByName(QStringLiteral("qtdedisp"))
        ->SetAsDecimal(Disponivel(m_produto, DataSet->FieldByName(QStringLiteral("prompmpcod"))->AsInteger(),
                                  DecimalOuZero(DataSet->FieldByName(QStringLiteral("estdisp"))),
                                  DataSet->FieldByName(QStringLiteral("fazParteDaComposicao"))->AsString()
                                      != QLatin1String("N")));
}

// Same figures for a stored raw material, with the runs taken from its item's row in QueryOPI and
// a default finished quantity.
void OrdemProducao::QOpiMpCalcFields(TDataSet *DataSet)
{
    const int item = DataSet->FieldByName(QStringLiteral("opimpopiprocod"))->AsInteger();
    Decimal execucoes;
    // When QueryOPI is closed the runs stay at Decimal's default.
    if (QueryOPI.Active())
        Decimal::fromVariant(QueryOPI.Lookup(QStringLiteral("opiprocod"), item, QStringLiteral("opiqtde")), &execucoes);
    const Decimal equivalente = DecimalOuZero(DataSet->FieldByName(QStringLiteral("opimpqtde")));
    DataSet->FieldByName(QStringLiteral("qtdeFin"))
        ->SetAsDecimal(TPoliticaProducao(Decimal(), execucoes, equivalente).QuantidadeNecessaria());
    DataSet->FieldByName(QStringLiteral("qtdedisp"))
        ->SetAsDecimal(Disponivel(item, DataSet->FieldByName(QStringLiteral("opimpprocod"))->AsInteger(),
                                  DecimalOuZero(DataSet->FieldByName(QStringLiteral("estdisp"))),
                                  DataSet->FieldByName(QStringLiteral("opimpreprocesso"))->AsString().trimmed()
                                      != QLatin1String("N")));
}

// Reads the product's stock in the chosen packaging, makes it the product being typed (m_produto,
// m_acabado) and opens its composition, to which the item's stored reprocessing raw materials are
// added.
FigurasProduto OrdemProducao::CarregaProduto(int produto, int embalagem)
{
    FigurasProduto f;
    const auto est = AbreConsulta(
        QStringLiteral("Select estqtde,estqtderes,estqtdebloq, ((estqtde - estqtderes - estqtdebloq - estqtdepend - "
                       "estqtdediverg)) ,uvemult,uveun ,proacabqtde as Qtde_Produto_Acabado from uve join est on "
                       "uveprocod = :0 and uvecod = :1 and estprocod = uveprocod and estempparcod =:2 left join "
                       "proacabado on proacabprocod = estprocod"),
        QVariantList{produto, embalagem, CodigoEmpresa});
    // Unit quantities are divided by the packaging multiple: 120 units with a multiple of 12 give
    // 10.0000; a zero multiple leaves the units as they are.
    const Decimal mult = DecimalOuZero(est->Fields()[4]);
    auto naEmbalagem = [&mult](const TField *campo) {
        const Decimal unidades = DecimalOuZero(campo);
        return mult.isZero() ? unidades : unidades.divide(mult, 4, Rounding::HalfEven);
    };
    f.estoque = naEmbalagem(est->Fields()[0]);
    f.reservada = naEmbalagem(est->Fields()[1]);
    f.bloqueada = naEmbalagem(est->Fields()[2]);
    f.disponivel = naEmbalagem(est->Fields()[3]);
    const Decimal acabado = DecimalOuZero(est->Fields()[6]);
    // A missing or non-positive finished quantity, as from an unmatched left join, becomes 1.
    f.acabado = acabado > Decimal() ? acabado : Decimal(1);

    m_produto = produto;
    m_acabado = f.acabado;
    AbreComValores(QueryProMP, QueryProMP.SQL.Text(), {produto, CodigoEmpresa});
    // The item's reprocessing raw materials already in the order join the list.
    const int filtro = m_itemFiltro;
    FiltraItem(produto);
    std::vector<MateriaPrimaReprocesso> reprocesso;
    for (QOpiMp.First(); !QOpiMp.Eof(); QOpiMp.Next()) {
        const int codigo = QOpiMp.FieldByName(QStringLiteral("opimpprocod"))->AsInteger();
        // A raw material already in the composition is skipped; the others are the reprocessing
        // ones, which are kept aside for the list.
        if (QueryProMP.Lookup(QStringLiteral("prompmpcod"), codigo, QStringLiteral("prompmpcod")).isValid())
            continue;
        MateriaPrimaReprocesso mp;
        mp.codigo = codigo;
        mp.descricao = QOpiMp.FieldByName(QStringLiteral("prodes"))->AsString();
        mp.referencia = QOpiMp.FieldByName(QStringLiteral("proref"))->AsString();
        mp.embalagem = QOpiMp.FieldByName(QStringLiteral("uvedes"))->AsString();
        mp.disponivel = DecimalOuZero(QOpiMp.FieldByName(QStringLiteral("estdisp")));
        mp.equivalente = DecimalOuZero(QOpiMp.FieldByName(QStringLiteral("opimpqtde")));
        // The row keeps the cost of a run; the list holds the unit cost.
        const std::optional<Decimal> custo = DecimalOuNada(QOpiMp.FieldByName(QStringLiteral("opimpcustocompra")));
        if (custo)
            mp.custoCompra = mp.equivalente.isZero() ? *custo
                                                     : custo->divide(mp.equivalente, 4, Rounding::HalfEven);
        reprocesso.push_back(mp);
    }
    FiltraItem(filtro);
    for (const MateriaPrimaReprocesso &mp : reprocesso)
        AdicionaReprocesso(mp);
    // Leaves the composition on its first row after the Appends and Edits.
    QueryProMP.First();
    return f;
}

// After this, IncluiItem refuses until CarregaProduto loads a product again, because m_produto is
// 0 and QueryProMP is closed.
void OrdemProducao::FechaProduto()
{
    QueryProMP.Close();
    m_produto = 0;
    m_execucoes = Decimal();
    m_acabado = Decimal();
}

void OrdemProducao::DefineExecucoes(const Decimal &execucoes)
{
    // Set before the loop, since QueryProMPCalcFields reads m_execucoes when each row is posted.
    m_execucoes = execucoes;
    if (!QueryProMP.Active())
        return;
    // Each row posted again, so that its figures are computed anew.
    for (QueryProMP.First(); !QueryProMP.Eof(); QueryProMP.Next()) {
        QueryProMP.Edit();
        QueryProMP.Post();
    }
    QueryProMP.First();
}

// Locate also moves QueryOPI to that item, which IncluiItem's Edit and ExcluiItem's Delete rely
// on.
bool OrdemProducao::ExisteItem(int produto)
{
    return QueryOPI.Active() && QueryOPI.Locate(QStringLiteral("opiprocod"), produto);
}

// Only rows marked 'S' count; reprocessing rows added by AdicionaReprocesso do not.
bool OrdemProducao::NaComposicao(int materiaPrima)
{
    return QueryProMP.Active()
           && QueryProMP.Lookup(QStringLiteral("prompmpcod;fazParteDaComposicao"),
                                QVariantList{materiaPrima, QStringLiteral("S")}, QStringLiteral("prompmpcod"))
                  .isValid();
}

// Checks the typed item against the loaded composition and, only while the order is being edited,
// writes it and replaces its raw materials; each refusal carries one of the tags Produto,
// Quantidade or Nenhum.
bool OrdemProducao::IncluiItem(const ItemDigitado &item)
{
    if (item.produto <= 0)
        throw RecusaItemOrdem(QStringLiteral("Informe o produto."), RecusaItemOrdem::Produto);
    if (!item.acabado || *item.acabado <= Decimal())
        throw RecusaItemOrdem(QStringLiteral("A quantidade de produto acabado deve ser maior que zero"),
                              RecusaItemOrdem::Nenhum);
    // Checked before the positivity test: a quantity of 5 with 8 already entered gets this
    // message, not the one below.
    if (item.quantidade < item.atendida)
        throw RecusaItemOrdem(QStringLiteral("A quantidade informada deve ser maior/igual à quantidade já atendida na "
                                             "entrada de produção!"),
                              RecusaItemOrdem::Quantidade);
    if (item.quantidade <= Decimal())
        throw RecusaItemOrdem(QStringLiteral("A quantidade deve ser maior que zero!"), RecusaItemOrdem::Quantidade);
    // The item must be the product loaded by CarregaProduto, with its composition still open.
    if (m_produto != item.produto || !QueryProMP.Active())
        throw RecusaItemOrdem(QStringLiteral("Informe o produto."), RecusaItemOrdem::Produto);
    // The typed finished quantity and runs are set first, so the qtdeFin and qtdedisp read below
    // match what was typed.
    m_acabado = *item.acabado;
    DefineExecucoes(item.quantidade);
    for (QueryProMP.First(); !QueryProMP.Eof(); QueryProMP.Next()) {
        const Decimal final = QueryProMP.FieldByName(QStringLiteral("qtdeFin"))->AsDecimal();
        const Decimal disp = QueryProMP.FieldByName(QStringLiteral("qtdedisp"))->AsDecimal();
        // For example, a need of 12 against 10 available refuses the item, quoting both figures
        // with a decimal comma.
        if (final > disp)
            throw RecusaItemOrdem(
                QStringLiteral("Não existe Matéria-Prima sufuciente para produzir essa quantidade de produto\r\n"
                               "Matéria-Prima: ")
                    + QueryProMP.FieldByName(QStringLiteral("prodes"))->AsString() + QStringLiteral("\r\n")
                    + QStringLiteral(" Qtde Disp: ") + simples(disp) + QStringLiteral("\r\n")
                    + QStringLiteral(" Qtde Final:") + simples(final),
                RecusaItemOrdem::Quantidade);
    }
    // Without an open edit, the figures are checked but no item is written.
    if (!Editando())
        return false;

    if (ExisteItem(item.produto))
        QueryOPI.Edit();
    else
        QueryOPI.Append();
    QueryOPI.FieldByName(QStringLiteral("opiprocod"))->SetAsInteger(item.produto);
    QueryOPI.FieldByName(QStringLiteral("prodes"))->SetAsString(item.descricao);
    QueryOPI.FieldByName(QStringLiteral("uvedes"))->SetAsString(item.embalagem);
    QueryOPI.FieldByName(QStringLiteral("proref"))->SetAsString(item.referencia);
    QueryOPI.FieldByName(QStringLiteral("opiproacabqtde"))->SetAsDecimal(*item.acabado);
    QueryOPI.FieldByName(QStringLiteral("opiqtde"))->SetAsDecimal(item.quantidade);
    QueryOPI.Post();

    // The item's old raw materials are deleted and rewritten from QueryProMP, so reprocessing ones
    // still listed there are written again.
    apagaMateriasPrimasItem(item.produto);
    FiltraItem(item.produto);
    for (QueryProMP.First(); !QueryProMP.Eof(); QueryProMP.Next()) {
        const Decimal equivalente = DecimalOuZero(QueryProMP.FieldByName(QStringLiteral("prompmpqtde")));
        const int mp = QueryProMP.FieldByName(QStringLiteral("prompmpcod"))->AsInteger();
        // Each raw material, reprocessing ones included, now counts as used by this item in other
        // items' availability.
        registraConsumo(item.produto, mp, item.quantidade, equivalente);
        // The stored cost is that of one run: an equivalent of 2.5 at a unit cost of 12 gives
        // 30.0000; a null unit cost stays null.
        auto custo = [&](const char *campo) {
            const std::optional<Decimal> unitario = DecimalOuNada(QueryProMP.FieldByName(QLatin1String(campo)));
            return unitario ? std::optional<Decimal>(equivalente.multiply(*unitario, 4, Rounding::HalfEven))
                            : std::nullopt;
        };
        const std::optional<Decimal> compra = custo("estcustocompra");
        const std::optional<Decimal> real = custo("estcustoreal");
        QOpiMp.Append();
        QOpiMp.FieldByName(QStringLiteral("opimpopiopcod"))->SetAsInteger(Ordem());
        QOpiMp.FieldByName(QStringLiteral("opimpopiprocod"))->SetAsInteger(item.produto);
        QOpiMp.FieldByName(QStringLiteral("opimpprocod"))->SetAsInteger(mp);
        QOpiMp.FieldByName(QStringLiteral("opimpqtde"))->SetAsDecimal(equivalente);
        QOpiMp.FieldByName(QStringLiteral("estdisp"))
            ->SetValue(QueryProMP.FieldByName(QStringLiteral("estdisp"))->Value());
        QOpiMp.FieldByName(QStringLiteral("prodes"))
            ->SetAsString(QueryProMP.FieldByName(QStringLiteral("prodes"))->AsString());
        QOpiMp.FieldByName(QStringLiteral("uvedes"))
            ->SetAsString(QueryProMP.FieldByName(QStringLiteral("uvedes"))->AsString());
        QOpiMp.FieldByName(QStringLiteral("proref"))
            ->SetAsString(QueryProMP.FieldByName(QStringLiteral("proref"))->AsString());
        // The average costs start equal to the current ones.
        QOpiMp.FieldByName(QStringLiteral("opimpcustocompra"))->SetValue(VarianteOuNulo(compra));
        QOpiMp.FieldByName(QStringLiteral("opimpcustomediocompra"))->SetValue(VarianteOuNulo(compra));
        QOpiMp.FieldByName(QStringLiteral("opimpcustoreal"))->SetValue(VarianteOuNulo(real));
        QOpiMp.FieldByName(QStringLiteral("opimpcustomedioreal"))->SetValue(VarianteOuNulo(real));
        // A composition flag of 'N' is stored as 'N'; any other value is stored as 'S'.
        QOpiMp.FieldByName(QStringLiteral("opimpreprocesso"))
            ->SetAsString(QueryProMP.FieldByName(QStringLiteral("fazParteDaComposicao"))->AsString().trimmed()
                                  == QLatin1String("N")
                              ? QStringLiteral("N")
                              : QStringLiteral("S"));
        QOpiMp.Post();
    }
    // Closes the composition and puts QueryOPI back on the included item.
    FechaProduto();
    QueryOPI.Locate(QStringLiteral("opiprocod"), item.produto);
    return true;
}

// With the filter on the product, the loop deletes until none of that item's raw material rows is
// left in view.
void OrdemProducao::apagaMateriasPrimasItem(int produto)
{
    FiltraItem(produto);
    QOpiMp.First();
    while (!QOpiMp.IsEmpty())
        QOpiMp.Delete();
}

// Checks the current row of QueryOPI; the refusal quotes the entered quantity with two decimals.
void OrdemProducao::ConfereExclusaoItem() const
{
    const TField *atendida = QueryOPI.FieldByName(QStringLiteral("opiqtdeate"));
    if (DecimalOuZero(atendida) > Decimal())
        throw Exception(QStringLiteral("Não é possível excluir esse item pois já teve quantidade produzida.\r\n"
                                       "Qtde. Atendida: ")
                        + DecimalOuZero(atendida).format(u"#,##0.00"));
}

// The check runs before the consumption is zeroed, so a refusal leaves the lists untouched; it
// runs again from BeforeDelete when the row is deleted.
void OrdemProducao::ExcluiItem(int produto)
{
    if (!ExisteItem(produto))
        return;
    ConfereExclusaoItem();
    // With this item's consumption zeroed, its raw materials go back into the other items'
    // availability.
    zeraConsumo(produto);
    apagaMateriasPrimasItem(produto);
    QueryOPI.Delete();
    // The raw materials shown follow the item that becomes current after the delete.
    FiltraItem(QueryOPI.IsEmpty() ? 0 : QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger());
}

// A code already listed, even as a composition row, is overwritten in place and marked 'N';
// otherwise a row is appended.
void OrdemProducao::AdicionaReprocesso(const MateriaPrimaReprocesso &mp)
{
    if (!QueryProMP.Active())
        throw RecusaItemOrdem(QStringLiteral("Informe o produto."), RecusaItemOrdem::Produto);
    if (QueryProMP.Locate(QStringLiteral("prompmpcod"), mp.codigo))
        QueryProMP.Edit();
    else
        QueryProMP.Append();
    QueryProMP.FieldByName(QStringLiteral("prompmpcod"))->SetAsInteger(mp.codigo);
    QueryProMP.FieldByName(QStringLiteral("prodes"))->SetAsString(mp.descricao);
    QueryProMP.FieldByName(QStringLiteral("proref"))->SetAsString(mp.referencia);
    QueryProMP.FieldByName(QStringLiteral("uvedes"))->SetAsString(mp.embalagem);
    QueryProMP.FieldByName(QStringLiteral("estdisp"))->SetAsDecimal(mp.disponivel);
    QueryProMP.FieldByName(QStringLiteral("prompmpqtde"))->SetAsDecimal(mp.equivalente);
    QueryProMP.FieldByName(QStringLiteral("estcustocompra"))->SetValue(VarianteOuNulo(mp.custoCompra));
    QueryProMP.FieldByName(QStringLiteral("fazParteDaComposicao"))->SetAsString(QStringLiteral("N"));
    QueryProMP.Post();
}

// Only rows marked 'N' are removed; composition rows stay.
void OrdemProducao::ExcluiReprocesso(int materiaPrima)
{
    if (QueryProMP.Active()
        && QueryProMP.Locate(QStringLiteral("prompmpcod;fazParteDaComposicao"),
                             QVariantList{materiaPrima, QStringLiteral("N")}))
        QueryProMP.Delete();
}

void OrdemProducao::QueryOPBeforePost(TDataSet *DataSet)
{
    // An order with no items is refused with a message, and Abort stops the post.
    if (!QueryOPI.Active() || QueryOPI.IsEmpty()) {
        Mensagem(texto(OrdemProducaoSemItens), 8);
        Abort();
    }
    if (m_nova) {
        // A new order saved again after a failure keeps the number it drew.
        NumeraOrdemProducao(DataSet, &QueryOPI);
        DataSet->FieldByName(QStringLiteral("opacao"))->SetAsString(texto(AcaoOPInsercao));
    } else {
        DataSet->FieldByName(QStringLiteral("opacao"))->SetAsString(texto(AcaoOPAlteracao));
        DataSet->FieldByName(QStringLiteral("opaltusuparcod"))->SetAsInteger(CodigoUsuario);
        DataSet->FieldByName(QStringLiteral("opalthorario"))->SetAsDateTime(DataHoraServidor());
    }
    // The header is checked and its statement prepared, keyed by order and company.
    ValidaEGeraSQL(&DsOP, QStringLiteral("op"), QStringList{QStringLiteral("opcod"), QStringLiteral("opempparcod")});
}

// Rows added before a new order had a number carry 0 or less; they receive the number drawn in
// QueryOPBeforePost.
void OrdemProducao::numeraLinhas(int ordem)
{
    for (QueryOPI.First(); !QueryOPI.Eof(); QueryOPI.Next()) {
        TField *f = QueryOPI.FieldByName(QStringLiteral("opiopcod"));
        if (f->AsInteger() <= 0) {
            QueryOPI.Edit();
            f->SetAsInteger(ordem);
            QueryOPI.Post();
        }
    }
    // The filter is switched off so every item's raw materials are reached; Grava puts it back.
    QOpiMp.SetFiltered(false);
    for (QOpiMp.First(); !QOpiMp.Eof(); QOpiMp.Next()) {
        TField *f = QOpiMp.FieldByName(QStringLiteral("opimpopiopcod"));
        if (f->AsInteger() < 1) {
            QOpiMp.Edit();
            f->SetAsInteger(ordem);
            QOpiMp.Post();
        }
    }
}

// For each item, adds up its raw materials' four cost columns and then adds each of the product's
// proicpv values, rounded to four places, to all four sums. For example, raw material costs 30 and
// 12 and one value of 1.23456 give 43.2346.
void OrdemProducao::calculaCustos()
{
    static const char *const custos[] = {"custocompra", "customediocompra", "custoreal", "customedioreal"};
    // Every item's raw materials must be visible for the inner loop.
    QOpiMp.SetFiltered(false);
    for (QueryOPI.First(); !QueryOPI.Eof(); QueryOPI.Next()) {
        const int item = QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
        Decimal soma[4];
        for (QOpiMp.First(); !QOpiMp.Eof(); QOpiMp.Next()) {
            if (QOpiMp.FieldByName(QStringLiteral("opimpopiprocod"))->AsInteger() != item)
                continue;
            for (int i = 0; i < 4; ++i)
                soma[i] += DecimalOuZero(QOpiMp.FieldByName(QStringLiteral("opimp") + QLatin1String(custos[i])));
        }
        const auto itens = AbreConsulta(QStringLiteral("select proicpv from proicp where proicpprocod = :0"), item);
        for (; !itens->Eof(); itens->Next())
            for (Decimal &s : soma)
                s += DecimalOuZero(itens->Fields()[0]).round(4, Rounding::HalfEven);
        QueryOPI.Edit();
        for (int i = 0; i < 4; ++i)
            QueryOPI.FieldByName(QStringLiteral("opi") + QLatin1String(custos[i]))->SetAsDecimal(soma[i]);
        QueryOPI.Post();
    }
}

// Writes the opiicp rows from the products' proicp: for a new order every item gets them;
// otherwise only items not in the snapshot get them, and snapshot items no longer present lose
// theirs.
void OrdemProducao::gravaItensCusto(int ordem, bool nova)
{
    auto insere = [ordem](int item) {
        ExecutaSQL(QStringLiteral("insert into opiicp (opiicpopiopcod,opiicpopiprocod,opiicpicpcod,opiicpicpv) select "
                                  ":0,:1,proicpicpcod,proicpv from proicp where proicpprocod = :2"),
                   QVariantList{ordem, item, item});
    };
    QSet<int> antes;
    for (const Retrato &r : m_retrato)
        antes.insert(r.produto);
    QSet<int> agora;
    for (QueryOPI.First(); !QueryOPI.Eof(); QueryOPI.Next()) {
        const int item = QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
        agora.insert(item);
        // Items present both before and now keep their existing rows.
        if (nova || !antes.contains(item))
            insere(item);
    }
    if (nova)
        return;
    QList<int> removidos(antes.begin(), antes.end());
    // Sorted so the deletions always run in the same order.
    std::sort(removidos.begin(), removidos.end());
    for (const int item : removidos)
        if (!agora.contains(item))
            ExecutaSQL(QStringLiteral("delete from opiicp where opiicpopiopcod = :0 and opiicpopiprocod = :1"),
                       QVariantList{ordem, item});
}

// Saves the order being edited. Post runs QueryOPBeforePost first, which may refuse or number a
// new order; the rest runs in one transaction owned by this object.
void OrdemProducao::Grava(const QString &observacao)
{
    // Read before anything runs, since m_nova is only cleared after a successful save.
    const bool nova = m_nova;
    QueryOP.Post();
    const int ordem = Ordem();
    const int empresa = QueryOP.FieldByName(QStringLiteral("opempparcod"))->AsInteger();
    TControleTransacao::IniciarTransacao(this);
    try {
        // Numbers and costs are set in the cache before anything is applied.
        numeraLinhas(ordem);
        calculaCustos();
        // The company's stock lock, then the order's row: the order that
        // the production entry and the deletion keep.
        TravaEstoqueEmpresa(empresa);
        // An order that is no longer open is refused before anything is written.
        if (!nova && !OrdemProducaoAberta(StatusOrdemProducao(ordem, empresa, true)))
            throw Exception(texto(OrdemIndisponivelAlteracao));
        // The header is applied first, then the cost rows, items and raw materials.
        QueryOP.ApplyUpdates();
        gravaItensCusto(ordem, nova);
        if (QueryOPI.UpdatesPending())
            QueryOPI.ApplyUpdates();
        if (QOpiMp.UpdatesPending())
            QOpiMp.ApplyUpdates();
        // The observation is written by its own statement, with the action already set by
        // QueryOPBeforePost.
        ExecutaSQL(QStringLiteral("update op set opobs = :0,opacao = :1 where opcod = :2 and opempparcod = :3"),
                   QVariantList{observacao, QueryOP.FieldByName(QStringLiteral("opacao"))->AsString(), ordem, empresa});
        TrataReserva(empresa);
        // Only new orders are announced, inside the same transaction.
        if (nova)
            AvisaNovaOrdemProducao(ordem, observacao);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        // Back to editing, every change kept, for the user to save again.
        m_retomando = true;
        try {
            QueryOP.Edit();
        } catch (...) {
            m_retomando = false;
            throw;
        }
        m_retomando = false;
        // numeraLinhas and calculaCustos switched the filter off; it is put back on the item shown
        // before.
        FiltraItem(m_itemFiltro);
        throw;
    }
    // The caches are committed only after the transaction is confirmed, so a rollback keeps every
    // change for another attempt.
    for (TQuery *q : {&QueryOP, &QueryOPI, &QOpiMp})
        if (q->UpdatesPending())
            q->CommitUpdates();
    Observacao = observacao;
    m_nova = false;
    limpaListas();
    Mostra(ordem);
}

// Checks and asks before deleting; ExcluiOrdemProducao decides again inside its transaction, so a
// change made meanwhile still refuses.
bool OrdemProducao::Exclui()
{
    const int ordem = Ordem();
    if (ordem == 0)
        return false;
    const QString recusa = RecusaExclusaoOrdem(StatusOrdemProducao(ordem, CodigoEmpresa), OrdemProducaoComEntrada(ordem));
    if (!recusa.isEmpty())
        throw Exception(recusa);
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), 1) != kSim)
        return false;
    ExcluiOrdemProducao(ordem, CodigoEmpresa);
    Mensagem(QStringLiteral("Ordem de produção excluída com sucesso!"), 4);
    // Shows the order again as now stored.
    Mostra(ordem);
    return true;
}

bool OrdemProducao::Imprime()
{
    const int ordem = Ordem();
    if (ordem == 0)
        return false;
    // The question is asked only for an order already printed; any answer other than kSim cancels.
    if (StatusOrdemProducao(ordem, CodigoEmpresa) == QLatin1String(StatusOPImpressa)
        && Mensagem(texto(PerguntaReimpressao), 16) != kSim)
        return false;
    GerenciadorImpressao(texto(RelatorioOrdemProducao),
                         ParametroURL(QStringLiteral("P_OPCOD"), QString::number(ordem))
                             + ParametroURL(QStringLiteral("P_EMP"), QString::number(CodigoEmpresa)));
    // Printed: an open order is now waiting for its separation; one produced
    // or deleted meanwhile keeps its status.
    ExecutaSQL(QStringLiteral("update op set opsta ='SP' where opcod =:0 and opempparcod =:1 and opsta = 'AA'"),
               QVariantList{ordem, CodigoEmpresa});
    // Mostra reopens QueryOP, so it is skipped while an edit is open.
    if (!Editando())
        Mostra(ordem);
    return true;
}

} // namespace kv
