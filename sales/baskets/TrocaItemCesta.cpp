/*
 * Does the exchange of one component of a basket production order, first in memory and then in the
 * database. The screen loads the components, checks each replacement line and the lines' total
 * against the replaced one, and applies the lines to its list. It then saves that list together
 * with the list it loaded. The save runs in one transaction: it compares what is stored with what
 * was loaded, locks stock, deletes and upserts components, recounts reservations and refuses stock
 * shortfalls. Any refusal rolls back everything.
 */
#include "sales/baskets/TrocaItemCesta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TDMOP.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/PropostaCesta.h"
#include "sales/baskets/TransacaoCesta.h"

#include <QSet>

#include <algorithm>

namespace kv {

namespace {

// Only its address matters: it identifies this module as the transaction's owner.
const int donoTroca = 0;

// Matches rows by (basket, product) in any order and compares all stored values. The `original`
// flag is ignored, since it is not a column.
bool mesmosComponentes(const QList<ComponenteTroca> &a, const QList<ComponenteTroca> &b)
{
    return MesmasLinhasCesta(
        a, b,
        [](const ComponenteTroca &x, const ComponenteTroca &y) {
            return std::pair(x.cesta, x.produto) < std::pair(y.cesta, y.produto);
        },
        [](const ComponenteTroca &x, const ComponenteTroca &y) {
            return x.cesta == y.cesta && x.produto == y.produto && x.qtde == y.qtde && x.vl == y.vl
                   && x.percdesc == y.percdesc && x.vlven == y.vlven;
        });
}

} // namespace

QString TrocaAlteradaPorOutro()
{
    return QStringLiteral("Os itens desta ordem de produção foram alterados por outro usuário desde que foram "
                          "carregados: nada foi gravado. Busque a ordem novamente.");
}

Decimal LinhaTroca::total() const
{
    return ArredondaCesta(valorven * qtde, 2);
}

// Every row read is marked original.
QList<ComponenteTroca> ComponentesTroca(int opcod)
{
    QList<ComponenteTroca> lista;
    auto q = AbreConsulta(QStringLiteral("select * from opimp where opimpopiopcod = :0 order by opimpopiprocod, "
                                         "opimpprocod"),
                          opcod);
    for (q->First(); !q->Eof(); q->Next())
        lista << ComponenteTroca{q->FieldByName(QStringLiteral("opimpopiprocod"))->AsInteger(),
                                 q->FieldByName(QStringLiteral("opimpprocod"))->AsInteger(),
                                 q->FieldByName(QStringLiteral("opimpqtde"))->AsDecimal(),
                                 q->FieldByName(QStringLiteral("opimpvl"))->AsDecimal(),
                                 q->FieldByName(QStringLiteral("opimppercdesc"))->AsDecimal(),
                                 q->FieldByName(QStringLiteral("opimpvlven"))->AsDecimal(),
                                 true};
    return lista;
}

Decimal TotalComponenteTroca(const ComponenteTroca &c)
{
    return ArredondaCesta(c.qtde * c.vlven, 2);
}

// Each line is rounded before it is added. For example, with an original of 10.00, lines of 3 ×
// 2.00 and 2 × 2.00 make 10.00 and are accepted. A sum of 0 or less is refused before the
// comparison, even when the original is 0.
QString RecusaTroca(const Decimal &totalOriginal, const QList<LinhaTroca> &linhas)
{
    Decimal valor;
    for (const LinhaTroca &l : linhas)
        valor += l.total();
    if (valor <= Decimal(0))
        return QStringLiteral("O valor total tem que ser maior que zero.");
    if (ArredondaCesta(valor, 2) != ArredondaCesta(totalOriginal, 2))
        return QStringLiteral("O valor total lançado é diferente do valor total do item original.");
    return QString();
}

// The checks run in order, so a line with neither product nor quantity reports only the product.
QString RecusaLinhaTroca(const LinhaTroca &l)
{
    if (l.codigo <= 0)
        return QStringLiteral("Informe o produto");
    if (l.qtde.isZero())
        return QStringLiteral("Informe a Qtde que compoe o produto");
    if (l.valorven.isZero())
        return QStringLiteral("Informe o Valor que compoe o produto");
    if (l.qtde < Decimal(0) || l.valorven < Decimal(0))
        return QStringLiteral("Informe a Qtde que compoe o produto");
    return QString();
}

// The replaced component is removed first. So a line of that same product is appended as new, with
// original false.
void AplicaTroca(QList<ComponenteTroca> &componentes, int cesta, int trocado, const QList<LinhaTroca> &linhas)
{
    componentes.erase(std::remove_if(componentes.begin(), componentes.end(),
                                     [&](const ComponenteTroca &c) { return c.cesta == cesta && c.produto == trocado; }),
                      componentes.end());
    // Discount worked example: table 10 and selling 8 give (2/10) × 100 = 20. Two lines of one
    // product end with the later one, because the second find hits the row the first added.
    for (const LinhaTroca &l : linhas) {
        // A product without a table value has no discount to show.
        const Decimal perc = l.valortab.isZero()
                                 ? Decimal(0)
                                 : (l.valortab - l.valorven).divide(l.valortab, 10) * Decimal(100);
        ComponenteTroca novo{cesta, l.codigo, l.qtde, l.valortab, perc, l.valorven, false};
        auto it = std::find_if(componentes.begin(), componentes.end(),
                               [&](const ComponenteTroca &c) { return c.cesta == cesta && c.produto == l.codigo; });
        if (it != componentes.end()) {
            // A product already in the order keeps its flag, so a component read from the database
            // stays original.
            novo.original = it->original;
            *it = novo;
        } else {
            componentes << novo;
        }
    }
}

void GravaTrocaItens(int opcod, const QList<ComponenteTroca> &lidos, const QList<ComponenteTroca> &componentes)
{
    // Checked before the transaction opens, so invalid input starts no database work.
    for (const ComponenteTroca &c : componentes)
        if (c.produto <= 0 || c.qtde <= Decimal(0) || c.vlven < Decimal(0))
            throw Exception(QStringLiteral("Informe a Qtde que compoe o produto"));
    TransacaoCesta(&donoTroca, [&] {
        if (!OrdemProducaoAberta(StatusOrdemProducao(opcod, CodigoEmpresa, true)))
            throw Exception(OPNaoAltera());
        // The products whose raw materials leave or enter, read as stored
        // now, under the order's lock.
        const QList<ComponenteTroca> guardados = ComponentesTroca(opcod);
        // The list is written whole: over components another workstation
        // changed since the load it would undo that exchange.
        if (!mesmosComponentes(guardados, lidos))
            throw Exception(TrocaAlteradaPorOutro());
        // The consumption before the writes; it is compared with the consumption after them at the
        // end.
        const QList<ConsumoOPCesta> antes = ConsumoOrdemProducaoCesta(opcod);
        QList<int> produtos;
        // Both the stored and the new products, so those that leave and those that enter are all
        // locked and recounted.
        for (const ComponenteTroca &c : guardados + componentes)
            produtos << c.produto;
        TravaEstoqueCesta(produtos);
        // The components by key: what left goes, the rest is written as now.
        QSet<QPair<int, int>> ficam;
        for (const ComponenteTroca &c : componentes)
            ficam.insert(qMakePair(c.cesta, c.produto));
        // Only keys that are stored and absent from the new list are deleted. The rest are
        // upserted below.
        for (const ComponenteTroca &c : guardados)
            if (!ficam.contains(qMakePair(c.cesta, c.produto)))
                ExecutaSQL(QStringLiteral("delete from opimp where opimpopiopcod = :0 and opimpopiprocod = :1 and "
                                          "opimpprocod = :2"),
                           QVariantList{opcod, c.cesta, c.produto});
        for (const ComponenteTroca &c : componentes)
            ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, "
                                      "opimpvl, opimppercdesc, opimpvlven) values (:0, :1, :2, :3, :4, :5, :6) on "
                                      "conflict (opimpopiopcod, opimpopiprocod, opimpprocod) do update set opimpqtde = "
                                      "excluded.opimpqtde, opimpvl = excluded.opimpvl, opimppercdesc = "
                                      "excluded.opimppercdesc, opimpvlven = excluded.opimpvlven"),
                       QVariantList{opcod, c.cesta, c.produto, c.qtde.toVariant(), c.vl.toVariant(),
                                    c.percdesc.toVariant(), c.vlven.toVariant()});
        // Recounts after all writes, so the shortfall check sees the final consumption.
        RecontaReservaCesta(produtos);
        // As the order's own save: a replacement its stock does not cover is
        // refused, never reserved to go negative at the entry.
        RecusaEstoqueCurtoCesta(antes, ConsumoOrdemProducaoCesta(opcod));
    });
}

} // namespace kv
