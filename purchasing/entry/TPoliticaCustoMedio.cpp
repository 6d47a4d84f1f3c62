/*
 * Computes and posts weighted average unit costs, and reverses those postings. TPoliticaCustoMedio
 * holds the stock before an entry and its cost, and weighs an entry against them. LancaCustoMedio
 * locks the product's stock row and weighs both the purchase and the real cost. It writes the new
 * averages and records the posting in estcustomediomv, keeping the quantity and averages found.
 * EstornaCustoMedio reads those postings back in product order, newest first. It either restores
 * the averages they found or takes their units back out of today's average, then marks them
 * reversed so a second run skips them.
 */
#include "purchasing/entry/TPoliticaCustoMedio.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <vector>

TPoliticaCustoMedio::TPoliticaCustoMedio(const kv::Decimal &QtdeEstoque, const kv::Decimal &CustoAtual)
    : QtdeEstoque(QtdeEstoque), CustoAtual(CustoAtual)
{
}

kv::Decimal TPoliticaCustoMedio::CustoMedio(const kv::Decimal &QtdeEntrada, const kv::Decimal &CustoEntrada) const
{
    // No stock before the entry, or less than none (sold ahead of it): what
    // stock there is now came in at the entry's cost. Weighed by a negative
    // quantity the average fell below both costs, or below zero.
    if (QtdeEstoque.sign() < 0 && QtdeEntrada.sign() > 0)
        return CustoEntrada.round(4, kv::Rounding::HalfEven);
    // Example: 10 in stock at 5.00 and 30 entering at 7.00 give (50 + 210) / 40 = 6.5000. Stock 10
    // with an entry of -10 gives a zero divisor, so the sum of values is returned undivided.
    kv::Decimal divisor = QtdeEstoque + QtdeEntrada;
    if (divisor.isZero())
        divisor = 1;
    // One rounding, of the exact quotient: rounding it to ten decimals first
    // could turn a value just below a half into a half.
    return (QtdeEstoque * CustoAtual + QtdeEntrada * CustoEntrada).divide(divisor, 4, kv::Rounding::HalfEven);
}

namespace {

using kv::Decimal;

// Reads a field through Decimal::fromVariant into a default-constructed Decimal. It is used for
// both quantity and cost columns.
Decimal valor(const TQuery &q, const char *campo)
{
    Decimal d;
    Decimal::fromVariant(q.FieldByName(QString::fromLatin1(campo))->Value(), &d);
    return d;
}

// The averages of one product's row (and of every company's when `todas`).
void gravaMedias(int produto, int empresa, bool todas, const QVariant &compra, const QVariant &real)
{
    // When todas is set, ':3 = 'S'' makes the company filter true for every row, so every
    // company's row of the product gets the same averages.
    ExecutaSQL(QStringLiteral("update est set estcustocompramedio = :0, estcustorealmedio = :1 where estprocod = :2 "
                              "and (:3 = 'S' or estempparcod = :4)"),
               QVariantList{compra, real, produto, todas ? QStringLiteral("S") : QStringLiteral("N"), empresa});
}

} // namespace

namespace kv {

std::pair<Decimal, Decimal> LancaCustoMedio(const LancamentoCustoMedio &l)
{
    // 'for update' locks the company's stock row until the caller's transaction ends, so two
    // entries of the same product cannot both weigh the same old average.
    const auto est = AbreConsulta(QStringLiteral("select coalesce(estqtde, 0) as qtde, estcustocompramedio, "
                                                 "estcustorealmedio from est where estprocod = :0 and estempparcod = "
                                                 ":1 for update"),
                                  QVariantList{l.Produto, l.Empresa});
    // A product the company does not keep has no average to weigh.
    if (est->IsEmpty())
        return {};
    // The stock before the entry: estqtde less the units of this entry (and others) it already
    // counts. Example: estqtde 40 with JaNoEstoque 30 leaves 10 to weigh against the entry.
    const Decimal antes = valor(*est, "qtde") - l.JaNoEstoque;
    const Decimal compraAntes = valor(*est, "estcustocompramedio");
    const Decimal realAntes = valor(*est, "estcustorealmedio");
    const Decimal compra = TPoliticaCustoMedio(antes, compraAntes).CustoMedio(l.Unidades, l.CustoCompra);
    const Decimal real = TPoliticaCustoMedio(antes, realAntes).CustoMedio(l.Unidades, l.CustoReal);
    gravaMedias(l.Produto, l.Empresa, l.TodasEmpresas, compra.toVariant(), real.toVariant());
    const auto texto = [](bool s) { return s ? QStringLiteral("S") : QStringLiteral("N"); };
    // The averages before the posting are stored as the raw field values, not the parsed Decimals,
    // so the reversal can write them back exactly as they were.
    ExecutaSQL(QStringLiteral("insert into estcustomediomv (ecmempparcod, ecmprocod, ecmorigem, ecmdoccod, ecmqtdeant, "
                              "ecmcompraant, ecmrealant, ecmqtde, ecmcustocompra, ecmcustoreal, ecmcompra, ecmreal, "
                              "ecmnoestoque, ecmtodas) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, "
                              ":13)"),
               QVariantList{l.Empresa, l.Produto, l.Origem, l.Documento, antes.toVariant(),
                            est->FieldByName(QStringLiteral("estcustocompramedio"))->Value(),
                            est->FieldByName(QStringLiteral("estcustorealmedio"))->Value(), l.Unidades.toVariant(),
                            l.CustoCompra.toVariant(), l.CustoReal.toVariant(), compra.toVariant(), real.toVariant(),
                            texto(l.NoEstoque), texto(l.TodasEmpresas)});
    // Returns the unrounded-beyond-four-decimals values exactly as written. A product with no
    // stock row returns a pair of default Decimals and records nothing.
    return {compra, real};
}

void EstornaCustoMedio(const QString &origem, int documento)
{
    struct Lancamento {
        int codigo, empresa, produto;
        bool noEstoque, todas;
    };
    // The postings are collected first, so the later queries and updates in the loop do not run
    // while this result set is being read.
    std::vector<Lancamento> lancamentos;
    // Product order, then newest first: the stock rows are locked in the
    // order every save takes them.
    for (const auto q = AbreConsulta(QStringLiteral("select ecmcod, ecmempparcod, ecmprocod, ecmnoestoque, ecmtodas "
                                                    "from estcustomediomv where ecmorigem = :0 and ecmdoccod = :1 "
                                                    "and ecmestornado = 'N' order by ecmprocod, ecmcod desc for "
                                                    "update"),
                                     QVariantList{origem, documento});
         !q->Eof(); q->Next())
        lancamentos.push_back({q->FieldByName(QStringLiteral("ecmcod"))->AsInteger(),
                               q->FieldByName(QStringLiteral("ecmempparcod"))->AsInteger(),
                               q->FieldByName(QStringLiteral("ecmprocod"))->AsInteger(),
                               q->FieldByName(QStringLiteral("ecmnoestoque"))->AsString() == QLatin1String("S"),
                               q->FieldByName(QStringLiteral("ecmtodas"))->AsString() == QLatin1String("S")});
    // Each posting locks its stock row again and reads its own full estcustomediomv row for the
    // quantities and costs it recorded.
    for (const Lancamento &l : lancamentos) {
        const auto est = AbreConsulta(QStringLiteral("select coalesce(estqtde, 0) as qtde, estcustocompramedio, "
                                                     "estcustorealmedio from est where estprocod = :0 and "
                                                     "estempparcod = :1 for update"),
                                      QVariantList{l.produto, l.empresa});
        const auto p = AbreConsulta(QStringLiteral("select * from estcustomediomv where ecmcod = :0"), l.codigo);
        if (!est->IsEmpty()) {
            // The posting is the last live one for its product and company when no unreversed
            // posting with a higher code exists.
            const bool ultimo = !ExisteRegistro(QStringLiteral("select 1 from estcustomediomv where ecmprocod = :0 and "
                                                               "ecmempparcod = :1 and ecmcod > :2 and ecmestornado = "
                                                               "'N'"),
                                                QVariantList{l.produto, l.empresa, l.codigo});
            const Decimal compraHoje = valor(*est, "estcustocompramedio");
            const Decimal realHoje = valor(*est, "estcustorealmedio");
            const Decimal unidades = valor(*p, "ecmqtde");
            // The stock with the entry's units in it, as the averages hold them.
            const Decimal comEntrada = valor(*est, "qtde") + (l.noEstoque ? Decimal() : unidades);
            // Example: 40 units with the entry, 30 of them from the entry, leaves 10 afterwards.
            const Decimal restante = comEntrada - unidades;
            QVariant compra = p->FieldByName(QStringLiteral("ecmcompraant"))->Value();
            QVariant real = p->FieldByName(QStringLiteral("ecmrealant"))->Value();
            // Only a posting that is still the last one, with both averages unchanged since it
            // wrote them, counts as untouched and gets back exactly the averages it found.
            const bool intacto = ultimo && compraHoje == valor(*p, "ecmcompra") && realHoje == valor(*p, "ecmreal");
            // Example: comEntrada 40 at today's 6.5, removing 30 at 7, gives (260 - 210) / 10 =
            // 5.0000. With nothing left (restante <= 0) the recorded earlier averages are written
            // instead, avoiding a division by zero or a negative stock.
            if (!intacto && restante.sign() > 0) {
                compra = TPoliticaCustoMedio(comEntrada, compraHoje)
                             .CustoMedio(-unidades, valor(*p, "ecmcustocompra"))
                             .toVariant();
                real = TPoliticaCustoMedio(comEntrada, realHoje).CustoMedio(-unidades, valor(*p, "ecmcustoreal")).toVariant();
            }
            gravaMedias(l.produto, l.empresa, l.todas, compra, real);
        }
        // Marked reversed even when the product has no stock row, so the query at the top never
        // returns it again.
        ExecutaSQL(QStringLiteral("update estcustomediomv set ecmestornado = 'S' where ecmcod = :0"), l.codigo);
    }
}

} // namespace kv
