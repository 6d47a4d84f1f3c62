/*
 * Drives production entry against an open production order, and its reversal. QueryOP holds the
 * order, QueryOPI its items with cached edits and computed fields, and QOPILote the batches,
 * filtered to the current item through m_itemLotes. Mostra only shows an order and Escolhe opens
 * it for entry; DefineProduzida and LancaLote then record the runs and batches typed. Grava
 * gathers them with itensDigitados, checks them with confereItens and hands them to grava, which
 * rereads and writes everything in one transaction. EstornaEntradaProducao undoes an order's
 * entries, and OnMostra tells the screen whenever what it shows changed.
 */
#include "stock/EntradaProducao.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"
#include "registers/RotinasCadastros.h"
#include "stock/ComandosEstoque.h"
#include "core/TDMOP.h"

#include <QDateTime>
#include <QHash>
#include <QVariantList>

#include <vector>

namespace kv {

// The title written on every movement of an entry or a reversal.
const char *const TituloEntradaProducao = "ENTRADA DE PRODUÇÃO [v25.03.20.01]";
// The report name Imprime hands to the print manager.
const char *const RelatorioEntradaProducao = "ENTRADA_PRODUCAO";
// Raised when the order no longer meets CondicaoOPEstornavel.
const char *const OrdemJaEstornada = "Ordem de Produção já estornada";
// Raised when the order is not open at choice or save, or when its items changed before the save.
const char *const OrdemIndisponivelEntrada = "Esta Ordem de Produção já não está mais disponível para entrada de produção.";

namespace {

// The message box's answer "&Sim".
constexpr int kSimEntrada = 6;

// The origin text passed as the last argument of f_insert_estmv.
const char *const kOrigem = "ENTRADA PRODUCAO";

QString textoFixo(const char *s)
{
    // The fixed texts are UTF-8 literals, so they are decoded as UTF-8.
    return QString::fromUtf8(s);
}

QString numeroEntrada(const Decimal &d)
{
    // Thousands separators and two decimals, for the check messages.
    return d.format(u"#,##0.00");
}

// A quantity of stock: four decimals, halves to even.
Decimal quantidadeEstoque(const Decimal &a, const Decimal &b)
{
    // For example, 3 runs of 2.5 finished units give 7.5, and a product of 1.23445 becomes 1.2344.
    return a.multiply(b, 4, Rounding::HalfEven);
}

// The stock rows of every product of the order (its items and their raw
// materials), locked in product order before the first movement, as every
// writer of several products takes them.
void travaProdutosOrdem(int ordem, int empresa)
{
    // The union merges the items' and raw materials' codes, so each product is in the array once.
    ExecutaSQL(QStringLiteral("select f_trava_estoque_produtos(:0, array(select opiprocod from opi where opiopcod = :1 "
                              "union select opimpprocod from opimp where opimpopiopcod = :2))"),
               QVariantList{empresa, ordem, ordem});
}

struct Embalagem {
    int codigo = 0;
    QString descricao, unidade;
};

// One stock movement of the entry. The quantities are units, so the
// multiplier passed is 1: the function applies quantity x multiplier.
void movimenta(int empresa, int produto, const Embalagem &emb, const char *natureza, const Decimal &qtde, int ordem,
               const QString &historico)
{
    // Same argument layout as a conversion movement, but with the "G" code and the session's user.
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
                              "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                              "text),:11,:12,:13,:14,cast(:15 as text));"),
               QVariantList{empresa, produto, emb.codigo, emb.descricao, emb.unidade, 1, QLatin1String(natureza),
                            QStringLiteral("G"), qtde.toVariant(), textoFixo(TituloEntradaProducao), historico, ordem,
                            CodigoUsuario, empresa, 0, textoFixo(kOrigem)});
}

// The batch counterpart of movimenta, called once per batch quantity on entry and on reversal.
void movimentaLote(int empresa, int produto, const Embalagem &emb, int lote, const char *natureza, const Decimal &qtde,
                   int ordem, const QString &historico)
{
    // A batch entering this company for the first time gets its stock row
    // here with this movement (f_estlote_movimenta).
    ExecutaSQL(QStringLiteral("select f_insert_estlotemv(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as "
                              "numeric),:6, cast(:7 as text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), "
                              "cast(:11 as text), :12, :13)"),
               QVariantList{empresa, produto, emb.codigo, emb.descricao, emb.unidade, 1, lote,
                            QLatin1String(natureza), QStringLiteral("G"), qtde.toVariant(),
                            textoFixo(TituloEntradaProducao), historico, ordem, CodigoUsuario});
}

// The movements of this save are marked as not blocked. Only this save's:
// they carry its start time, and the index on company, product and time
// finds them without reading the product's older movements.
void desbloqueiaMovimentos(int produto, int empresa)
{
    // Rows already marked 'N' are skipped, so they are not rewritten.
    ExecutaSQL(QStringLiteral("update estmv set estmvbloqest = 'N' where estmvprocod = :0 and estmvempparcod = :1 and "
                              "estmvcadhorario >= localtimestamp and estmvbloqest is distinct from 'N'"),
               QVariantList{produto, empresa});
}

// porExecucao is the raw material quantity that one run of the item consumes.
struct MateriaPrima {
    int produto;
    Decimal porExecucao;
    Embalagem embalagem;
};

std::vector<MateriaPrima> materiasPrimas(int ordem, int item)
{
    std::vector<MateriaPrima> lista;
    // Only raw materials that have main packaging ('P') are returned, in product order.
    const auto q = AbreConsulta(QStringLiteral("select opimpprocod, opimpqtde, uvecod, uvedes, uveun from opimp join "
                                               "uve on opimpprocod = uveprocod and uvetipo = 'P' where opimpopiopcod = "
                                               ":0 and opimpopiprocod = :1 order by opimpprocod"),
                                QVariantList{ordem, item});
    for (; !q->Eof(); q->Next())
        lista.push_back({q->Fields()[0]->AsInteger(), DecimalOuZero(q->Fields()[1]),
                         {q->Fields()[2]->AsInteger(), q->Fields()[3]->AsString(), q->Fields()[4]->AsString()}});
    return lista;
}

// The raw materials of `execucoes` runs of the item out of stock and out of
// the reservation.
void baixaMateriasPrimas(const std::vector<MateriaPrima> &lista, const Decimal &execucoes, int ordem, int empresa)
{
    // Zero or negative runs do nothing, so a loss that did not grow consumes nothing.
    if (execucoes <= Decimal())
        return;
    for (const MateriaPrima &mp : lista) {
        // For example, 4 runs of 0.5 give 2 units, which leave both the reservation and the stock.
        const Decimal qtde = quantidadeEstoque(execucoes, mp.porExecucao);
        ExecutaSQL(QStringLiteral("update est set estqtderes = estqtderes - cast(:0 as numeric) where estprocod = :1 "
                                  "and estempparcod = :2"),
                   QVariantList{qtde.toVariant(), mp.produto, empresa});
        movimenta(empresa, mp.produto, mp.embalagem, "S", qtde, ordem,
                  QStringLiteral("LANCAMENTO ENTRADA DE PRODUCAO DE CESTA BASICA - Saida de Item de Cesta Basica"));
        // Each raw material's movements are unblocked right after its out movement.
        desbloqueiaMovimentos(mp.produto, empresa);
    }
}

} // namespace

// One order item, as typed on the screen and as checked again at the save.
struct EntradaProducao::Item {
    struct Lote {
        int lote;
        Decimal qtde;
    };
    int produto = 0;
    QString descricao, embalagemDes;
    Embalagem embalagem;
    // qtde is this entry's runs, perda the total runs lost as typed, acabado the finished units
    // per run; custo, custoCompra and custoReal come from the item row.
    Decimal qtde, perda, custo, acabado, custoCompra, custoReal;
    // The figures the checks compare with: as read with the order, and
    // under the order's lock at the save.
    Decimal planejada, atendida, perdaAnterior;
    bool controlaLote = false;
    std::vector<Lote> lotes;

    // For example, planned 10, attended 4 and lost 1 leave 5 runs; typing 5 makes completa true,
    // since 10 = 4 + 5 + 1.
    Decimal restante() const { return planejada - atendida - perda; }
    bool completa() const { return planejada == atendida + qtde + perda; }
};

EntradaProducao::EntradaProducao()
{
    QueryOP.SetName(QStringLiteral("QueryOP"));
    QueryOP.SetDatabase(vuzov);
    // The order is read by code and company; DsOP does not start editing on its own.
    QueryOP.SQL.SetText(QStringLiteral("select * from op where opcod=:0 and opempparcod=:1"));
    DsOP.SetDataSet(&QueryOP);
    DsOP.AutoEdit = false;

    QueryOPI.SetName(QStringLiteral("QueryOPI"));
    QueryOPI.SetDatabase(vuzov);
    // The unit cost is given two decimals with the one rounding rule; an
    // item without finished units per run has no cost instead of failing
    // the whole list.
    QueryOPI.SQL.SetText(QStringLiteral(
        "select opi.*,prodes,uvedes,uveun,uvecod,proref ,opiqtdeperda as opiqtdeperdaanterior ,opiqtdeate as "
        "opiqtdeateanterior ,0.0000 as qtde ,estpro.estusacontrolelote as usacontrolelote,uvemult ,f_arredonda(( select "
        "cast(sum(custo) as numeric(14,4)) from( select distinct opiicpicpcod as cod,opiicpicpv/nullif(opiproacabqtde,0) "
        "as custo from opiicp where opiicpopiopcod = opiopcod and opiicpopiprocod = opiprocod union select distinct "
        "opimpprocod as cod,(estcustoreal*opimpqtde)/nullif(opiproacabqtde,0) as custo from opimp join est estmp on "
        "estmp.estprocod = opimpprocod where opimpopiopcod = opiopcod and opimpopiprocod = opiprocod and "
        "estmp.estempparcod = estpro.estempparcod ) as tab ),2) as custo from opi left join pro on opiprocod = procod "
        "left join uve on uveprocod = procod and uvetipo = 'P' left join est estpro on estpro.estprocod = procod where "
        "opiopcod = :0 and estpro.estempparcod = :1 order by prodes, opiprocod"));
    // Cached updates keep the typed quantities in memory; grava writes the stored figures with its
    // own statements.
    QueryOPI.SetCachedUpdates(true);
    DsOPI.SetDataSet(&QueryOPI);
    // Two calculated fields, filled by QueryOPICalcFields for each record.
    QueryOPI.AddField(QStringLiteral("qtdeRestante"), ftFloat, fkCalculated)->SetDisplayFormat(QStringLiteral("#,##0.####"));
    QueryOPI.AddField(QStringLiteral("QtdeCompleta"), ftString, fkCalculated, 1);
    QueryOPI.OnCalcFields = [this](TDataSet *d) { QueryOPICalcFields(d); };
    // Abort in BeforeInsert stops any row from being added to the item list.
    QueryOPI.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryOPI.AfterOpen = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("custo"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *campo : {"opiqtde", "opiqtdeate", "qtde", "opiqtdeperda"})
            d->FieldByName(QLatin1String(campo))->SetDisplayFormat(QStringLiteral("#,##0.####"));
    };
    // Each move to another item refilters the batches to that item.
    QueryOPI.AfterScroll = [this](TDataSet *) { FiltraLotes(); };

    QOPILote.SetName(QStringLiteral("QOPILote"));
    QOPILote.SetDatabase(vuzov);
    QOPILote.SQL.SetText(QStringLiteral("select opilote.* ,opiloteqtde as qtdeanterior ,0.0000 as qtde ,lotedes "
                                        ",lotepartida from opilote left join lote on lotecod = opilotelotecod where "
                                        "opiloteopcod = :0 order by opilotelotecod"));
    QOPILote.SetCachedUpdates(true);
    DSOPILote.SetDataSet(&QOPILote);
    QOPILote.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // A batch row passes only while its product is the current item's, held in m_itemLotes.
        aceita = d->FieldByName(QStringLiteral("opiloteprocod"))->AsInteger() == m_itemLotes;
    };
    QOPILote.AfterOpen = [](TDataSet *d) {
        for (const char *campo : {"opiloteqtde", "qtde"})
            d->FieldByName(QLatin1String(campo))->SetDisplayFormat(QStringLiteral("#,##0.####"));
    };

    // This handler reopens the items and batches each time the order row changes.
    QueryOP.AfterScroll = [this](TDataSet *d) { QueryOPAfterScroll(d); };
}

EntradaProducao::~EntradaProducao() = default;

int EntradaProducao::Ordem() const
{
    // 0 when no order is open or none was found.
    if (!QueryOP.Active() || QueryOP.IsEmpty())
        return 0;
    return QueryOP.FieldByName(QStringLiteral("opcod"))->AsInteger();
}

void EntradaProducao::Mostra(int ordem)
{
    // m_entrando is cleared first, so the order is shown read-only.
    m_entrando = false;
    AbreComValores(QueryOP, QueryOP.SQL.Text(), {ordem, CodigoEmpresa});
    // On an empty result the scroll handler is called directly, so the lists, names and screen
    // reset to order 0.
    if (QueryOP.IsEmpty())
        QueryOPAfterScroll(&QueryOP);
}

void EntradaProducao::QueryOPAfterScroll(TDataSet *DataSet)
{
    const int ordem = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("opcod"))->AsInteger();
    // The employee name comes from the order's creator, and the note from the order; both are
    // empty when there is no order.
    NomeFuncionario = ordem == 0 ? QString()
                                 : RetornaValor(QStringLiteral("select pardes from par where parcod =:0"),
                                                DataSet->FieldByName(QStringLiteral("opcadusuparcod"))->AsInteger())
                                       .toString();
    Observacao = ordem > 0 ? RetornaValor(QStringLiteral("select opobsentrada from op where opcod = :0 "), ordem).toString()
                           : QString();
    // Batches open unfiltered before the items, so the items' scroll finds an active batch list;
    // FiltraLotes then filters it for the first item.
    QOPILote.SetFiltered(false);
    AbreComValores(QOPILote, QOPILote.SQL.Text(), {ordem});
    AbreComValores(QueryOPI, QueryOPI.SQL.Text(), {ordem, CodigoEmpresa});
    FiltraLotes();
    if (OnMostra)
        OnMostra();
}

void EntradaProducao::Escolhe(int ordem)
{
    // The status is checked before anything changes, so an order that is not open raises and
    // leaves the screen as it was.
    if (!OrdemProducaoAberta(StatusOrdemProducao(ordem, CodigoEmpresa)))
        throw Exception(textoFixo(OrdemIndisponivelEntrada));
    m_entrando = true;
    AbreComValores(QueryOP, QueryOP.SQL.Text(), {ordem, CodigoEmpresa});
    // The open shows the order; told again now that the entry is open.
    if (OnMostra)
        OnMostra();
}

void EntradaProducao::Desiste()
{
    m_entrando = false;
    // The items and batches close before the order that drives them.
    for (TQuery *q : {&QueryOPI, &QOPILote, &QueryOP})
        q->Close();
    Observacao.clear();
    NomeFuncionario.clear();
    m_itemLotes = 0;
    if (OnMostra)
        OnMostra();
}

void EntradaProducao::QueryOPICalcFields(TDataSet *DataSet)
{
    // For example, planned 10, attended 4 and lost 1 show 5 remaining; typing 5 marks the item
    // 'S', and any other value marks it 'N'.
    const Decimal planejada = DecimalOuZero(DataSet->FieldByName(QStringLiteral("opiqtde")));
    const Decimal atendida = DecimalOuZero(DataSet->FieldByName(QStringLiteral("opiqtdeate")));
    const Decimal perda = DecimalOuZero(DataSet->FieldByName(QStringLiteral("opiqtdeperda")));
    const Decimal agora = DecimalOuZero(DataSet->FieldByName(QStringLiteral("qtde")));
    DataSet->FieldByName(QStringLiteral("qtdeRestante"))->SetAsDecimal(planejada - atendida - perda);
    DataSet->FieldByName(QStringLiteral("QtdeCompleta"))
        ->SetAsString(planejada == atendida + agora + perda ? QStringLiteral("S") : QStringLiteral("N"));
}

void EntradaProducao::FiltraLotes()
{
    // 0 when there is no current item, so no batch passes the filter.
    m_itemLotes = QueryOPI.Active() && !QueryOPI.IsEmpty()
                      ? QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger()
                      : 0;
    if (!QOPILote.Active())
        return;
    QOPILote.SetFiltered(true);
    QOPILote.ApplyFilter();
}

QString EntradaProducao::DescricaoLote(int lote) const
{
    // An empty result also means the batch was not found for the current item, which LancaLote
    // treats as an error.
    if (lote <= 0 || m_itemLotes <= 0)
        return QString();
    return RetornaValor(QStringLiteral("select lotedes from lote where lotecod = :0 and loteprocod = :1"),
                        QVariantList{lote, m_itemLotes})
        .toString();
}

bool EntradaProducao::ExisteLote(int lote)
{
    // Locate moves the batch cursor onto the row it finds, which LancaLote then edits or
    // ExcluiLote deletes.
    return QOPILote.Active() && QOPILote.Locate(QStringLiteral("opilotelotecod"), lote);
}

void EntradaProducao::LancaLote(int lote, const Decimal &qtde)
{
    // The batch and quantity checks run even outside an entry; outside an entry, or with no
    // current item, the call then does nothing.
    if (lote <= 0)
        throw Exception(QStringLiteral("Informe o Lote."));
    if (qtde <= Decimal())
        throw Exception(QStringLiteral("Informe a Quantidade."));
    if (!m_entrando || m_itemLotes <= 0)
        return;
    const QString descricao = DescricaoLote(lote);
    if (descricao.isEmpty())
        throw Exception(QStringLiteral("Lote não encontrado para o produto."));
    // A batch already on the list has its typed quantity replaced, not added to.
    if (ExisteLote(lote)) {
        QOPILote.Edit();
    } else {
        // A new batch row copies the current item's packaging and starts from a stored quantity of
        // 0.
        QOPILote.Append();
        const QVariantList partida =
            RetornaValor(QStringLiteral("select lotedes,lotepartida from lote where lotecod = :0"), lote).toList();
        QOPILote.FieldByName(QStringLiteral("opilotecadusuparcod"))->SetAsInteger(CodigoUsuario);
        QOPILote.FieldByName(QStringLiteral("opilotecadhorario"))->SetAsDateTime(DataHoraServidor());
        QOPILote.FieldByName(QStringLiteral("opiloteopempparcod"))->SetAsInteger(CodigoEmpresa);
        QOPILote.FieldByName(QStringLiteral("opiloteopcod"))->SetAsInteger(Ordem());
        QOPILote.FieldByName(QStringLiteral("opiloteprocod"))->SetAsInteger(m_itemLotes);
        QOPILote.FieldByName(QStringLiteral("opiloteuvecod"))
            ->SetAsInteger(QueryOPI.FieldByName(QStringLiteral("uvecod"))->AsInteger());
        QOPILote.FieldByName(QStringLiteral("opiloteuvedes"))
            ->SetAsString(QueryOPI.FieldByName(QStringLiteral("uvedes"))->AsString());
        QOPILote.FieldByName(QStringLiteral("opiloteuveun"))
            ->SetAsString(QueryOPI.FieldByName(QStringLiteral("uveun"))->AsString());
        QOPILote.FieldByName(QStringLiteral("opiloteuvemult"))
            ->SetValue(QueryOPI.FieldByName(QStringLiteral("uvemult"))->Value());
        QOPILote.FieldByName(QStringLiteral("opilotelotecod"))->SetAsInteger(lote);
        QOPILote.FieldByName(QStringLiteral("qtdeanterior"))->SetAsDecimal(Decimal());
        QOPILote.FieldByName(QStringLiteral("lotedes"))->SetValue(partida.value(0));
        QOPILote.FieldByName(QStringLiteral("lotepartida"))->SetValue(partida.value(1));
    }
    QOPILote.FieldByName(QStringLiteral("qtde"))->SetAsDecimal(qtde);
    // The batch total is the stored quantity plus this entry's: 5 stored and 3 typed make 8.
    QOPILote.FieldByName(QStringLiteral("opiloteqtde"))
        ->SetAsDecimal(qtde + DecimalOuZero(QOPILote.FieldByName(QStringLiteral("qtdeanterior"))));
    QOPILote.Post();
}

void EntradaProducao::ExcluiLote(int lote)
{
    // Only the cached list changes, and a batch that is not found is ignored.
    if (ExisteLote(lote))
        QOPILote.Delete();
}

void EntradaProducao::DefineProduzida(const Decimal &qtde)
{
    if (!QueryOPI.Active() || QueryOPI.IsEmpty())
        return;
    // Sets this entry's runs on the current item; with no item there is nothing to set.
    QueryOPI.Edit();
    QueryOPI.FieldByName(QStringLiteral("qtde"))->SetAsDecimal(qtde);
    QueryOPI.Post();
}

std::vector<EntradaProducao::Item> EntradaProducao::itensDigitados()
{
    // Pending edits are posted first, so the values read are the typed ones.
    QueryOPI.CheckBrowseMode();
    QOPILote.CheckBrowseMode();
    std::vector<Item> itens;
    // The position is restored after the walk, and controls are disabled during it so the grid
    // does not follow the cursor.
    const int atual = QueryOPI.RecNo();
    QueryOPI.DisableControls();
    auto campo = [this](const char *nome) { return DecimalOuZero(QueryOPI.FieldByName(QLatin1String(nome))); };
    for (QueryOPI.First(); !QueryOPI.Eof(); QueryOPI.Next()) {
        Item i;
        i.produto = QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
        i.descricao = QueryOPI.FieldByName(QStringLiteral("prodes"))->AsString();
        i.embalagemDes = QueryOPI.FieldByName(QStringLiteral("uvedes"))->AsString();
        i.embalagem = {QueryOPI.FieldByName(QStringLiteral("uvecod"))->AsInteger(), i.embalagemDes,
                       QueryOPI.FieldByName(QStringLiteral("uveun"))->AsString()};
        i.qtde = campo("qtde");
        i.perda = campo("opiqtdeperda");
        i.custo = campo("custo");
        i.acabado = campo("opiproacabqtde");
        i.custoCompra = campo("opicustocompra");
        i.custoReal = campo("opicustoreal");
        i.planejada = campo("opiqtde");
        // Attended and lost as read with the list; grava refreshes them later under its locks.
        i.atendida = campo("opiqtdeateanterior");
        i.perdaAnterior = campo("opiqtdeperdaanterior");
        i.controlaLote = QueryOPI.FieldByName(QStringLiteral("usacontrolelote"))->AsString().trimmed()
                         == QLatin1String("S");
        itens.push_back(i);
    }
    if (atual > 0)
        QueryOPI.SetRecNo(atual);
    QueryOPI.EnableControls();

    // The batch walk drops the filter to see every item's batches. Each row goes to its item by
    // product, including batches typed 0, and FiltraLotes restores the filter.
    QOPILote.SetFiltered(false);
    for (QOPILote.First(); !QOPILote.Eof(); QOPILote.Next()) {
        const int produto = QOPILote.FieldByName(QStringLiteral("opiloteprocod"))->AsInteger();
        for (Item &i : itens)
            if (i.produto == produto)
                i.lotes.push_back({QOPILote.FieldByName(QStringLiteral("opilotelotecod"))->AsInteger(),
                                   DecimalOuZero(QOPILote.FieldByName(QStringLiteral("qtde")))});
    }
    FiltraLotes();
    return itens;
}

namespace {

// The checks of an entry, in their order, each over every item.
template <class Itens>
void confereItens(const Itens &itens)
{
    // Negative runs and runs beyond the remaining quantity fail first; for example, 5 remaining
    // with 6 typed raises.
    for (const auto &i : itens) {
        if (i.qtde < Decimal())
            throw Exception(QStringLiteral("A Quantidade Produzida não pode ser negativa: ") + i.descricao
                            + QStringLiteral(" - ") + i.embalagemDes + QStringLiteral("!"));
        if (i.qtde > i.restante())
            throw Exception(QStringLiteral("A Quantidade Produzida deve ser menor ou igual a Quantidade Disponível: ")
                            + i.descricao + QStringLiteral(" - ") + i.embalagemDes + QStringLiteral("!"));
    }
    // This entry's runs are spread over the batches: an earlier entry's
    // runs are already in its own batch quantities.
    for (const auto &i : itens) {
        if (!i.controlaLote)
            continue;
        Decimal soma;
        for (const auto &l : i.lotes)
            soma += l.qtde;
        // For example, 10 runs spread as 4 and 6 pass, while 4 and 5 raise.
        if (soma != i.qtde)
            throw Exception(QStringLiteral("A quantidade atendida informada no produto \r\né diferente da quantidade "
                                           "atendida informada nos lotes.\r\nProduto     : ")
                            + i.descricao + QStringLiteral("\r\n") + QStringLiteral("Qtde Produto: ") + numeroEntrada(i.qtde)
                            + QStringLiteral("\r\n") + QStringLiteral("Qtde Lote   : ") + numeroEntrada(soma));
    }
    // A loss may grow or stay the same but never drop below the stored value.
    for (const auto &i : itens)
        if (i.perda < i.perdaAnterior)
            throw Exception(QStringLiteral("Não é permitido diminuir a quantidade perda.\r\nProduto: ") + i.descricao
                            + QStringLiteral("\r\n") + QStringLiteral("Qtde. Perda Anterior : ")
                            + numeroEntrada(i.perdaAnterior) + QStringLiteral("\r\n")
                            + QStringLiteral("Qtde. Perda Informada: ") + numeroEntrada(i.perda) + QStringLiteral("\r\n"));
}

} // namespace

void EntradaProducao::Confere()
{
    // Runs the save's checks against the figures as read, writing nothing.
    confereItens(itensDigitados());
}

bool EntradaProducao::Grava(const QString &observacao)
{
    // Nothing happens outside an entry or without an order.
    if (!m_entrando || Ordem() == 0)
        return false;
    std::vector<Item> itens = itensDigitados();
    confereItens(itens);
    // Declining the confirmation returns false with nothing written.
    if (Mensagem(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), 16) != kSimEntrada)
        return false;
    grava(itens, observacao);
    Observacao = observacao;
    // Reopens the order read-only, with the saved figures.
    Mostra(Ordem());
    return true;
}

void EntradaProducao::grava(std::vector<Item> &itens, const QString &observacao)
{
    const int ordem = Ordem();
    const int empresa = QueryOP.FieldByName(QStringLiteral("opempparcod"))->AsInteger();
    // The object's address is the transaction owner.
    TControleTransacao::IniciarTransacao(this);
    try {
        // One server timestamp serves every history and batch row of the save.
        const QDateTime agora = DataHoraServidor();
        // The company's stock lock, then the order's row: the order that
        // the order's alteration and deletion keep.
        TravaEstoqueEmpresa(empresa);
        if (!OrdemProducaoAberta(StatusOrdemProducao(ordem, empresa, true)))
            throw Exception(textoFixo(OrdemIndisponivelEntrada));
        // The runs as they stand now: another workstation may have entered
        // this order since it was read.
        QHash<int, Item *> porProduto;
        // Items are indexed by product, so each stored row refreshes its own item's planned,
        // attended and lost figures.
        for (Item &i : itens)
            porProduto.insert(i.produto, &i);
        const auto gravados = AbreConsulta(
            QStringLiteral("select opiprocod, opiqtde, opiqtdeate, opiqtdeperda from opi where opiopcod = :0"), ordem);
        int achados = 0;
        for (; !gravados->Eof(); gravados->Next()) {
            Item *i = porProduto.value(gravados->Fields()[0]->AsInteger());
            if (!i)
                continue;
            ++achados;
            i->planejada = DecimalOuZero(gravados->Fields()[1]);
            i->atendida = DecimalOuZero(gravados->Fields()[2]);
            i->perdaAnterior = DecimalOuZero(gravados->Fields()[3]);
        }
        // A stored item that is not on the list is skipped, but a listed item missing from the
        // stored order raises.
        if (achados != int(itens.size()))
            throw Exception(textoFixo(OrdemIndisponivelEntrada));
        // The checks run again on the refreshed figures, so entries made meanwhile count against
        // the remaining quantity.
        confereItens(itens);
        // Products are locked after the company lock and the order check.
        travaProdutosOrdem(ordem, empresa);

        // The note is written only when it differs from the one read.
        if (observacao != Observacao)
            ExecutaSQL(QStringLiteral("update op set opobsentrada = :0 where opcod = :1 "), QVariantList{observacao, ordem});

        for (const Item &i : itens) {
            // Only the growth of the loss is consumed again below.
            const Decimal aumentoPerda = i.perda - i.perdaAnterior;
            // An item completed by an earlier entry and left untouched
            // keeps the costs that entry gave it; one whose runs were all
            // lost put nothing into stock and keeps its costs too (a cost
            // of 0 would be written otherwise).
            const Decimal produzidas = i.atendida + i.qtde;
            if (i.completa() && (i.qtde > Decimal() || aumentoPerda > Decimal()) && produzidas > Decimal()) {
                auto porProduzida = [&](const Decimal &valor) {
                    // For example, a cost of 2.00, 10 planned and 8 produced (2 lost) give 2 × 10
                    // / 8 = 2.5, so the lost runs' cost falls on those produced.
                    return valor.multiply(i.planejada).divide(produzidas, 4, Rounding::HalfEven);
                };
                const Decimal X = porProduzida(i.custo);
                const Decimal Y = porProduzida(i.custoCompra);
                const Decimal Z = porProduzida(i.custoReal);
                // The averages weigh the order's finished units, earlier
                // runs and these together, against the stock before any of
                // them: the earlier runs are in stock already, these are
                // posted below.
                kv::LancamentoCustoMedio l;
                l.Origem = QString::fromLatin1(kv::OrigemCustoMedioProducao);
                l.Documento = ordem;
                l.Empresa = empresa;
                l.Produto = i.produto;
                // For example, 8 runs produced, 6 of them already attended, at 2.5 finished units
                // per run give 20 units, 15 of them already in stock.
                l.Unidades = quantidadeEstoque(produzidas, i.acabado);
                l.JaNoEstoque = quantidadeEstoque(i.atendida, i.acabado);
                l.CustoCompra = X;
                l.CustoReal = X;
                kv::LancaCustoMedio(l);
                // The stock row also records this entry as its last entry: the runs typed, the
                // order as document, series 'OP' and the company in the supplier field.
                ExecutaSQL(QStringLiteral("update est set estcustocompra = :0 ,estcustoreal = :1 ,ESTDTULTENTR = now() "
                                          ",ESTQTDEULTENTR = :2 ,ESTNFULTENTR = :3 ,ESTSERIEULTENTR = 'OP' "
                                          ",ESTVLNFULTENTR = :4 ,ESTFORPARCODULTENTR = :5 ,estvlfreteultentr = 0 "
                                          ",estvlipiultentr = 0 ,estvloutrosultentr = 0 ,estvlstultentr = 0 "
                                          ",estvlcredicmsultentr = 0 ,estperccredicmsultentr = 0 where estprocod = :6 "
                                          "and estempparcod=:7"),
                           QVariantList{Y.toVariant(), Z.toVariant(), i.qtde.toVariant(), ordem, X.toVariant(), empresa,
                                        i.produto, empresa});
            }
            // The item enters in finished units, runs × units per run.
            if (i.qtde > Decimal())
                movimenta(empresa, i.produto, i.embalagem, "E", quantidadeEstoque(i.qtde, i.acabado), ordem,
                          QStringLiteral("LANCAMENTO DE ENTRADA DE PRODUCAO"));
            const std::vector<MateriaPrima> mps = materiasPrimas(ordem, i.produto);
            // Raw materials go out for the runs produced now, then again for the runs newly lost;
            // 3 runs and a loss grown by 1 consume 4 runs' worth.
            baixaMateriasPrimas(mps, i.qtde, ordem, empresa);
            baixaMateriasPrimas(mps, aumentoPerda, ordem, empresa);
            // The stored attended becomes the refreshed value plus this entry, and the loss is
            // stored as typed.
            ExecutaSQL(QStringLiteral("update opi set opiqtdeate = :0, opiqtdeperda = :1 where opiopcod = :2 and "
                                      "opiprocod = :3"),
                       QVariantList{(i.atendida + i.qtde).toVariant(), i.perda.toVariant(), ordem, i.produto});
            // One history row per item with runs or any loss; the loss recorded is the total
            // typed.
            if (i.qtde > Decimal() || i.perda > Decimal())
                ExecutaSQL(QStringLiteral("insert into opmv (opmvcadusuparcod,opmvcadhorario,opmvopcod,opmvprocod,"
                                          "opmvqtde,opmvqtdeperda) values (:0,:1,:2,:3,:4,:5)"),
                           QVariantList{CodigoUsuario, agora.toString(Qt::ISODateWithMs), ordem, i.produto,
                                        i.qtde.toVariant(), i.perda.toVariant()});
            for (const Item::Lote &l : i.lotes) {
                // Batches typed 0 or below write nothing.
                if (l.qtde <= Decimal())
                    continue;
                movimentaLote(empresa, i.produto, i.embalagem, l.lote, "E", quantidadeEstoque(l.qtde, i.acabado), ordem,
                              QStringLiteral("ALIMENTANDO LOTE - ENTRADA DE PRODUÇÃO"));
                // The batch's runs grow by this entry's, whatever another
                // entry wrote since the list was read.
                ExecutaSQL(QStringLiteral(
                               "insert into opilote (opiloteopcod, opiloteprocod, opiloteuvecod, opilotelotecod, "
                               "opiloteopempparcod, opiloteuvedes, opiloteuveun, opiloteuvemult, opiloteqtde, "
                               "opilotecadusuparcod, opilotecadhorario) select :0, :1, uvecod, :2, :3, uvedes, uveun, "
                               "uvemult, :4, :5, :6 from uve where uvecod = :7 on conflict (opiloteopcod, "
                               "opiloteprocod, opiloteuvecod, opilotelotecod) do update set opiloteqtde = "
                               "coalesce(opilote.opiloteqtde, 0) + excluded.opiloteqtde, opilotealtusuparcod = "
                               "excluded.opilotecadusuparcod, opilotealthorario = excluded.opilotecadhorario"),
                           QVariantList{ordem, i.produto, l.lote, empresa, l.qtde.toVariant(), CodigoUsuario,
                                        agora.toString(Qt::ISODateWithMs), i.embalagem.codigo});
            }
        }
        // Produced once every item of the order is complete, as stored now.
        ExecutaSQL(QStringLiteral("update op set opsta='PD',opacao = :0 where opcod =:1 and opempparcod = :2 and not "
                                  "exists (select 1 from opi where opiopcod = :3 and coalesce(opiqtde, 0) <> "
                                  "coalesce(opiqtdeate, 0) + coalesce(opiqtdeperda, 0))"),
                   QVariantList{textoFixo(AcaoOPEntradaProducao), ordem, empresa, ordem});
        TrataReserva(empresa);
        // Runs only when the list has at least one item.
        if (!itens.empty())
            desbloqueiaMovimentos(itens.back().produto, empresa);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // Any failure undoes the save, and the exception reaches the caller.
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

// The same fragment serves the reversal check and the reversal update, so both agree on which
// orders qualify.
QString CondicaoOPEstornavel()
{
    // A conversion's order was never entered here.
    return QStringLiteral("(opsta = 'PD' or (opsta in ('AA', 'SP') and ") + QString::fromLatin1(CondicaoOPComEntrada)
           + QStringLiteral(")) and op.opacao is distinct from '") + QString::fromUtf8(AcaoOPConversao)
           + QLatin1Char('\'');
}

bool OrdemProducaoEstornavel(int ordem, int empresa)
{
    // True when this company's order meets the reversal condition.
    return ExisteRegistro(QStringLiteral("select 1 from op where opcod = :0 and opempparcod = :1 and ")
                              + CondicaoOPEstornavel(),
                          QVariantList{ordem, empresa});
}

bool EntradaProducao::Estorna()
{
    const int ordem = Ordem();
    // Returns false without an order or when the user declines; an order that cannot be reversed
    // raises.
    if (ordem == 0)
        return false;
    if (!OrdemProducaoEstornavel(ordem, CodigoEmpresa))
        throw Exception(textoFixo(OrdemJaEstornada));
    if (Mensagem(QStringLiteral("Deseja realmente Estornar essa entrada de produção?"), 16) != kSimEntrada)
        return false;
    EstornaEntradaProducao(ordem, CodigoEmpresa);
    Mensagem(QStringLiteral("Ordem de Produção estornada com sucesso."), 8);
    // After the reversal the order is shown again, read-only.
    Mostra(ordem);
    return true;
}

void EntradaProducao::Imprime()
{
    const int ordem = Ordem();
    if (ordem == 0)
        return;
    // The order code reaches the report as P_OPCOD.
    GerenciadorImpressao(textoFixo(RelatorioEntradaProducao), QStringLiteral("P_OPCOD=") + QString::number(ordem));
}

void EstornaEntradaProducao(int ordem, int empresa)
{
    // The parameter's address is the transaction owner.
    const void *dono = &ordem;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The company lock comes first, as in grava. The status update that follows changes no row
        // when the order cannot be reversed, and that raises and undoes the transaction.
        TravaEstoqueEmpresa(empresa);
        // A produced order goes back to 'AA'; an open one with runs
        // entered keeps its status. One statement decides.
        if (kv::ExecutaComValores(QStringLiteral("Update op set opsta = case when opsta = 'PD' then 'AA' else opsta "
                                                 "end,opacao = :0 where opempparcod=:1 and opcod=:2 and ")
                                      + CondicaoOPEstornavel(),
                                  {textoFixo(AcaoOPEstorno), empresa, ordem})
            == 0)
            throw Exception(textoFixo(OrdemJaEstornada));
        // Products are locked after the order row is updated, the same order grava keeps.
        travaProdutosOrdem(ordem, empresa);
        // The averages the order's entry wrote, while its units are in stock.
        kv::EstornaCustoMedio(QString::fromLatin1(kv::OrigemCustoMedioProducao), ordem);
        // The main packaging is joined left, so an item without one is still reversed.
        const auto itens = AbreConsulta(QStringLiteral("select opiprocod, opiqtdeate, opiqtdeperda, opiproacabqtde, "
                                                       "uvecod, uvedes, uveun from opi left join uve on uveprocod = "
                                                       "opiprocod and uvetipo = 'P' where opiopcod = :0 order by "
                                                       "opiprocod"),
                                        ordem);
        // Finished units per run by product, used for the batch movements below.
        QHash<int, Decimal> acabados;
        for (; !itens->Eof(); itens->Next()) {
            const int produto = itens->Fields()[0]->AsInteger();
            const Decimal produzidas = DecimalOuZero(itens->Fields()[1]);
            // Raw materials come back for both produced and lost runs: 6 attended and 1 lost
            // return 7 runs' worth.
            const Decimal consumidas = produzidas + DecimalOuZero(itens->Fields()[2]);
            const Decimal acabado = DecimalOuZero(itens->Fields()[3]);
            acabados.insert(produto, acabado);
            // The item leaves in finished units; for example, 6 runs of 2.5 are 15.
            if (produzidas > Decimal())
                movimenta(empresa, produto,
                          {itens->Fields()[4]->AsInteger(), itens->Fields()[5]->AsString(),
                           itens->Fields()[6]->AsString()},
                          "S", quantidadeEstoque(produzidas, acabado), ordem,
                          QStringLiteral("ESTORNO DE ENTRADA DE PRODUCAO"));
            if (consumidas > Decimal())
                for (const MateriaPrima &mp : materiasPrimas(ordem, produto))
                    movimenta(empresa, mp.produto, mp.embalagem, "E", quantidadeEstoque(consumidas, mp.porExecucao), ordem,
                              QStringLiteral("ESTORNO DE ENTRADA DE PRODUCAO - Retorno de Item de Cesta Basica"));
        }
        const auto lotes = AbreConsulta(QStringLiteral("select opiloteprocod, opiloteuvecod, opiloteuvedes, "
                                                       "opiloteuveun, opilotelotecod, opiloteqtde from opilote where "
                                                       "opiloteopcod = :0 and opiloteqtde > 0 order by opiloteprocod, "
                                                       "opilotelotecod"),
                                        ordem);
        // Each batch with a stored quantity leaves in finished units; a product missing from the
        // items gets 0 per run.
        for (; !lotes->Eof(); lotes->Next()) {
            const int produto = lotes->Fields()[0]->AsInteger();
            movimentaLote(empresa, produto,
                          {lotes->Fields()[1]->AsInteger(), lotes->Fields()[2]->AsString(),
                           lotes->Fields()[3]->AsString()},
                          lotes->Fields()[4]->AsInteger(), "S",
                          quantidadeEstoque(DecimalOuZero(lotes->Fields()[5]), acabados.value(produto)), ordem,
                          QStringLiteral("ESTORNANDO LOTE - ENTRADA DE PRODUÇÃO"));
        }
        // Batches and then items are zeroed, so a second reversal finds nothing to move.
        ExecutaSQL(QStringLiteral("update opilote set opiloteqtde = 0, opilotealtusuparcod = :0, opilotealthorario = "
                                  "localtimestamp where opiloteopcod = :1 and opiloteqtde <> 0"),
                   QVariantList{CodigoUsuario, ordem});
        ExecutaSQL(QStringLiteral("Update opi set opiqtdeate = 0,opiqtdeperda = 0 where opiopcod=:0"), ordem);
        // Reservations are recomputed before the commit.
        TrataReserva(empresa);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
