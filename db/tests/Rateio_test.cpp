// The server's one spread of an amount over lines by weight (an order's
// freight over its lines, an invoice's freight and insurance over its
// items): shares to cents, the cents left over to the largest fractions in
// line order, none below zero and all adding up to the amount.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using kv::test::TestDatabase;

// `vezes` shares of `valor` written one after the other, as array_to_string
// gives them.
QString repete(const char *valor, int vezes)
{
    QStringList l;
    for (int i = 0; i < vezes; ++i)
        l << QString::fromLatin1(valor);
    return l.join(u' ');
}

TEST(Rateio, SharesAreCutToCentsAndTheCentsLeftGoToTheLargestFractionsInLineOrder)
{
    TestDatabase db;
    const struct {
        const char *caso, *valor, *pesos;
        QString partes;
    } casos[] = {
        // 1.5 cents each: the first three lines take the three cents the
        // cuts leave (rounding each half to even gave 0.02 six times and
        // -0.01 to the first line).
        {"six equal lines", "0.09", "array_fill(1, array[6])", "0.02 0.02 0.02 0.01 0.01 0.01"},
        // 1.6667 cents each: 60 cut cents and 40 left, one each to the
        // first 40 lines (the first line took -0.18).
        {"sixty equal lines", "1.00", "array_fill(1, array[60])", repete("0.02", 40) + u' ' + repete("0.01", 20)},
        // 2.7778 cents each: 180 cut cents and 140 left (the first took -0.37).
        {"180 equal lines", "5.00", "array_fill(1, array[180])", repete("0.03", 140) + u' ' + repete("0.02", 40)},
        {"a third each", "10", "array[1, 1, 1]", "3.34 3.33 3.33"},
        // 1.25, 1.25 and 2.5 cents: the half is the largest fraction.
        {"unequal lines", "0.05", "array[1, 1, 2]", "0.01 0.01 0.03"},
        // 0.2 and 1.6 cents: the lines rounding up three times left the
        // first line -0.01; the two leftover cents go to the first of the
        // tied fractions.
        {"a light first line", "0.05", "array[1, 8, 8, 8]", "0.00 0.02 0.02 0.01"},
        {"exact shares", "10", "array[30, 10]", "7.50 2.50"},
        {"one line", "4.99", "array[3]", "4.99"},
        {"nothing to spread", "0", "array[5, 5]", "0.00 0.00"},
        // A fraction of a cent stays with the first line.
        {"less than a cent", "0.005", "array[1, 1]", "0.005 0.00"},
        // Lines worth nothing share nothing by proportion.
        {"weightless lines", "7", "array[0, 0]", "7 0"},
        {"no lines", "7", "'{}'::numeric[]", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(db.scalar(QStringLiteral("select array_to_string(f_rateia(%1, cast(%2 as numeric[])), ' ')")
                                .arg(QLatin1String(c.valor), QLatin1String(c.pesos))),
                  c.partes);
    }
}

// Amounts from 0.01 to 5.00 (every 0.37, with 0.09 and 5.00), over every
// count of lines from 1 to 200, of equal and of unequal weights: each share
// lies between zero and the amount, within a cent of its exact share, and
// the shares add up to the amount. The statement names every spread that
// fails.
TEST(Rateio, OverOneToTwoHundredLinesNoShareIsNegativeAndTheSumIsExact)
{
    TestDatabase db;
    EXPECT_EQ(db.scalar(R"(
with casos as (
  select v.valor, n.linhas, p.tipo, c.pesos, (select sum(x) from unnest(c.pesos) x) as soma
    from (select cast(g / 100.0 as numeric(5, 2)) as valor from generate_series(1, 500, 37) g
          union values (0.09), (5.00)) v,
         generate_series(1, 200) n(linhas), (values ('iguais'), ('desiguais')) p(tipo),
         lateral (select array(select case p.tipo when 'iguais' then 1 else (k * 7919) % 97 + 1 end
                                 from generate_series(1, n.linhas) k) as pesos) c),
rateios as (
  select c.*, f_rateia(c.valor, c.pesos) as partes from casos c),
linhas as (
  select r.valor, r.linhas, r.tipo, r.partes[k] as parte, r.valor * r.pesos[k] / r.soma as exata
    from rateios r, generate_series(1, r.linhas) k)
select coalesce(string_agg(distinct tipo || ' ' || linhas || ' x ' || valor, '; '), 'ok')
  from (select valor, linhas, tipo from linhas
         where parte < 0 or parte > valor or abs(parte - exata) >= 0.01
        union
        select valor, linhas, tipo from linhas group by valor, linhas, tipo having sum(parte) <> valor
        union
        select r.valor, r.linhas, r.tipo from rateios r where cardinality(r.partes) <> r.linhas) falhas
)"),
              "ok");
}

} // namespace
