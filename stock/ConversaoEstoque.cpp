/*
 * Turns typed quantities of origin products into units of one final product. OrigensConversao and
 * ProdutoFinalConversao load what the screen shows. ConverteEstoque then works in one transaction:
 * it locks stock, checks each origin's free quantity, records a produced order with its items and
 * raw materials, posts the final product's average costs, moves the origins out and the final
 * product in, copies the last origin's unit costs and recomputes reservations.
 * LinhasResultadoConversao turns the result it returns into display lines.
 */
#include "stock/ConversaoEstoque.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "stock/ComandosEstoque.h"
#include "core/TDMOP.h"
#include "purchasing/entry/TPoliticaCustoMedio.h"

#include <QVariantList>

namespace kv {

// The title written on every conversion movement.
const char *const TituloConversaoEstoque = "CONVERSÃO DE ESTOQUE[v21.06.12.01]";
// The message raised when no origin has a positive quantity.
const char *const ConversaoSemQuantidade = "Informe a quantidade em pelo menos um dos itens";

namespace {

// Reads the current row by column name, so any query passed here must select procod, prodes,
// uvecod, uvedes and uveun.
ProdutoConvertido produtoConvertidoDe(TQuery &q)
{
    ProdutoConvertido p;
    p.produto = q.FieldByName("procod")->AsInteger();
    p.descricao = q.FieldByName("prodes")->AsString();
    p.embalagem = q.FieldByName("uvecod")->AsInteger();
    p.embalagemDes = q.FieldByName("uvedes")->AsString();
    p.unidade = q.FieldByName("uveun")->AsString();
    return p;
}

// One movement of the conversion; the quantities are units, so the
// multiplier is 1.
void movimentaConversao(int empresa, const ProdutoConvertido &p, const char *natureza, const Decimal &qtde, int ordem,
               int usuario, const QString &historico)
{
    // The natureza is "S" for an origin leaving and "E" for the final product entering. The order
    // number and user tie each movement to the conversion's production order.
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
                              "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                              "text),:11,:12,:13,:14,cast(:15 as text));"),
               QVariantList{empresa, p.produto, p.embalagem, p.embalagemDes, p.unidade, 1, QLatin1String(natureza),
                            QStringLiteral("GC"), qtde.toVariant(), QString::fromUtf8(TituloConversaoEstoque),
                            historico, ordem, usuario, empresa, 0, QStringLiteral("CONVERSÃO DE ESTOQUE")});
}

QString descricaoLinhaConversao(const ProdutoConvertido &p)
{
    // Code, description and packaging, joined by spaces; this is the prefix of each result line.
    return QString::number(p.produto) + QLatin1Char(' ') + p.descricao + QLatin1Char(' ') + p.embalagemDes;
}

} // namespace

QList<OrigemConversao> OrigensConversao(int produtoFinal, int empresa)
{
    // The joins are inner, so an origin with no stock row in the company or no main packaging
    // ('P') is not listed. The list is ordered by product code.
    const auto q = AbreConsulta(
        QStringLiteral("select procod,proref,prodes,uvedes ,uvecod,uveun,uvemult ,estqtde,proconvertmult, 0.0000 as "
                       "qtde, estcustocompra,estcustoreal,estvlnfultentr from pro join est on estprocod = procod and "
                       "estempparcod = :0 join proconvert on proconvertmpprocod = procod join uve on procod = "
                       "uveprocod and uvetipo='P' where proconvertprocod = :1 order by procod"),
        QVariantList{empresa, produtoFinal});
    QList<OrigemConversao> origens;
    for (; !q->Eof(); q->Next()) {
        OrigemConversao o;
        o.produto = produtoConvertidoDe(*q);
        // qtde keeps its default; the query's constant quantity column is not read.
        o.mult = q->FieldByName("proconvertmult")->AsInteger();
        origens << o;
    }
    return origens;
}

ProdutoConvertido ProdutoFinalConversao(int produtoFinal, int empresa)
{
    const auto q = AbreConsulta(QStringLiteral("select procod,prodes,uvedes ,uvecod,uveun,uvemult,estcustocompra,"
                                               "estcustoreal from pro join uve on uveprocod = procod and uvetipo = "
                                               "'P' join est on estprocod = procod left join marcas on marcascod = "
                                               "promarcascod where procod =:0 and estempparcod = :1"),
                                QVariantList{produtoFinal, empresa});
    // Raised when the product does not exist, has no main packaging or has no stock row in the
    // company.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Produto %1 sem embalagem principal ou sem estoque na empresa.").arg(produtoFinal));
    return produtoConvertidoDe(*q);
}

ResultadoConversao ConverteEstoque(const ProdutoConvertido &final, const QList<OrigemConversao> &origens, int empresa,
                                   int usuario)
{
    ResultadoConversao r;
    // Only origins with a positive quantity count. The total adds each one's final units: for
    // example, 2 origin units at mult 12 give 24.
    for (const OrigemConversao &o : origens)
        if (o.qtde > Decimal()) {
            r.convertidas << o;
            r.total += o.calculado();
        }
    if (r.convertidas.isEmpty())
        throw Exception(QString::fromUtf8(ConversaoSemQuantidade));

    // The result's address identifies this transaction to TControleTransacao for the start, the
    // confirm and the undo.
    const void *dono = &r;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The reservation recomputation at the end takes this lock too;
        // taken first, two conversions (or a conversion and another stock
        // writer) run one after the other instead of crossing.
        TravaEstoqueEmpresa(empresa);
        // Then every stock row the conversion writes, in product order,
        // before the first movement: a writer that takes its rows in the
        // same order (an adjustment) waits or is waited for, never both.
        QList<int> produtos{final.produto};
        for (const OrigemConversao &o : r.convertidas)
            produtos << o.produto.produto;
        TravaEstoqueProdutos(empresa, produtos);
        // An origin gives only what its free stock holds, read under its
        // row's lock: converting goods the company does not have would make
        // them up in the final product and take the reserved ones.
        for (const OrigemConversao &o : r.convertidas) {
            Decimal livre;
            // Free stock is stock minus reserved, blocked, pending and divergent quantities, with
            // nulls taken as 0. For example, 10 in stock with 3 reserved leaves 7, and typing 8
            // raises.
            Decimal::fromVariant(RetornaValor(QStringLiteral("select coalesce(estqtde,0) - coalesce(estqtderes,0) - "
                                                             "coalesce(estqtdebloq,0) - coalesce(estqtdepend,0) - "
                                                             "coalesce(estqtdediverg,0) from est where estprocod = :0 "
                                                             "and estempparcod = :1"),
                                              QVariantList{o.produto.produto, empresa}),
                                 &livre);
            if (o.qtde > livre)
                throw Exception(QStringLiteral("Estoque disponível insuficiente para converter o produto %1 - %2.\r\n"
                                               "Disponível: %3\r\nInformado: %4")
                                    .arg(o.produto.produto)
                                    .arg(o.produto.descricao, livre.format(u"#0.####"), o.qtde.format(u"#0.####")));
        }
        // Both parameters are set (0 and the company) before the open. A new order row is then
        // inserted with the produced status.
        TDMOP dm;
        dm.DataModuleCreate();
        dm.QOP.Params[0].SetAsInteger(0);
        dm.QOP.Params[1].SetAsInteger(empresa);
        dm.QOP.Open();
        dm.QOP.Insert();
        dm.QOP.FieldByName("opsta")->SetAsString(QString::fromLatin1(StatusOPProduzida));
        for (const OrigemConversao &o : r.convertidas) {
            // There is one order item per converted origin, all on the final product. Planned and
            // attended are both the origin's final units, so every item is complete.
            dm.QOPI.Insert();
            dm.QOPI.FieldByName("opiprocod")->SetAsInteger(final.produto);
            dm.QOPI.FieldByName("opiqtde")->SetAsDecimal(o.calculado());
            dm.QOPI.FieldByName("opiqtdeate")->SetAsDecimal(o.calculado());
            dm.QOPI.Post();
        }
        dm.QOP.Post();
        // The order's code is read back after the header is posted and is stamped on each item
        // below.
        r.ordem = dm.QOP.FieldByName("opcod")->AsInteger();
        int i = 0;
        // i counts the rows walked, so the i-th item row is paired with the i-th converted origin
        // for its raw-material row (opimp). That row's quantity is the origin units typed.
        for (dm.QOPI.First(); !dm.QOPI.Eof(); dm.QOPI.Next(), ++i) {
            dm.QOPI.Edit();
            dm.QOPI.FieldByName("opiopcod")->SetAsInteger(r.ordem);
            dm.QOPI.Post();
            ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod,opimpopiprocod,opimpprocod,opimpqtde) values "
                                      "(:0,:1,:2,:3) "),
                       QVariantList{r.ordem, final.produto, r.convertidas[i].produto.produto,
                                    r.convertidas[i].qtde.toVariant()});
        }
        // The header's updates are applied before the items'.
        dm.QOP.ApplyUpdates();
        dm.QOPI.ApplyUpdates();
        // This action marks the order as a conversion; CondicaoOPEstornavel keeps such orders out
        // of production reversal.
        ExecutaSQL(QStringLiteral("update op set opacao = :0 where opcod = :1 and opempparcod = :2"),
                   QVariantList{QString::fromUtf8(AcaoOPConversao), r.ordem, empresa});

        // The converted units enter the final product's average costs as
        // every entry's do, at what their origins cost (read before they
        // leave), spread over the units they give; the stock before them
        // is the final product's before its movement below.
        kv::LancamentoCustoMedio custo;
        custo.Origem = QString::fromLatin1(kv::OrigemCustoMedioProducao);
        custo.Documento = r.ordem;
        custo.Empresa = empresa;
        custo.Produto = final.produto;
        custo.Unidades = r.total;
        for (const OrigemConversao &o : r.convertidas) {
            // Each origin's costs are read here, before the origin movements below change its
            // stock.
            const QVariantList c = RetornaValor(QStringLiteral("select estcustocompra, estcustoreal from est where "
                                                               "estprocod = :0 and estempparcod = :1"),
                                                QVariantList{o.produto.produto, empresa})
                                       .toList();
            Decimal compra, real;
            Decimal::fromVariant(c.value(0), &compra);
            Decimal::fromVariant(c.value(1), &real);
            // Accumulates total cost. For example, 2 origin units at a purchase cost of 24 add 48;
            // over 24 final units that gives 2 per unit.
            custo.CustoCompra += o.qtde * compra;
            custo.CustoReal += o.qtde * real;
        }
        // Origins registered with no multiplier give no units, and no cost.
        if (r.total > Decimal()) {
            custo.CustoCompra = custo.CustoCompra.divide(r.total);
            custo.CustoReal = custo.CustoReal.divide(r.total);
            kv::LancaCustoMedio(custo);
        }

        // The movements come after the cost posting: the origins leave in origin units, then the
        // final product enters by r.total.
        for (const OrigemConversao &o : r.convertidas)
            movimentaConversao(empresa, o.produto, "S", o.qtde, r.ordem, usuario,
                      QStringLiteral("LANCAMENTO CONVERSÃO DE ESTOQUE  - Saida de Item de Conversão"));
        movimentaConversao(empresa, final, "E", r.total, r.ordem, usuario,
                  QStringLiteral("LANCAMENTO CONVERSÃO DE ESTOQUE  - Entrada de Item convertido"));
        // The last origin's costs, per final unit: one origin unit gives
        // `mult` final units, so each costs the origin's unit figure divided
        // by it (copied whole, a package's cost became each unit's).
        const OrigemConversao &ultima = r.convertidas.last();
        // A multiplier of 0 or below is taken as 1, so the division never divides by zero. For
        // example, a cost of 24 over mult 12 becomes 2.
        const int mult = ultima.mult > 0 ? ultima.mult : 1;
        // Each cost is rounded to 10 decimals with trailing zeros trimmed. Only the final
        // product's row in this company is updated.
        ExecutaSQL(QStringLiteral("update est set estcustocompra = trim_scale(round(o.estcustocompra / :0, 10)), "
                                  "estcustoreal = trim_scale(round(o.estcustoreal / :1, 10)), "
                                  "estvlnfultentr = trim_scale(round(o.estvlnfultentr / :2, 10)) from est o where "
                                  "o.estprocod = :3 and o.estempparcod = :4 and est.estprocod = :5 and "
                                  "est.estempparcod = :6"),
                   QVariantList{mult, mult, mult, ultima.produto.produto, empresa, final.produto, empresa});
        // Reservations are recomputed after every movement and before the commit.
        TrataReserva(empresa);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // Any failure undoes the whole conversion, and the exception reaches the caller.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    return r;
}

QList<LinhaResultado> LinhasResultadoConversao(const ProdutoConvertido &final, const ResultadoConversao &r)
{
    QList<LinhaResultado> linhas;
    // The total is shown with no decimals; origin quantities are shown with up to four.
    linhas << LinhaResultado{descricaoLinhaConversao(final) + QStringLiteral(" Recebeu:") + r.total.format(u"#0"), true};
    // A blank separator line, flagged like the received line.
    linhas << LinhaResultado{QString(), true};
    for (const OrigemConversao &o : r.convertidas)
        linhas << LinhaResultado{descricaoLinhaConversao(o.produto) + QStringLiteral(" Perdeu:") + o.qtde.format(u"#0.####"),
                                 false};
    return linhas;
}

} // namespace kv
