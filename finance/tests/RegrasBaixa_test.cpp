// The recalculation of a write-off row: what the edited column gives the
// discount, the interest and the amount paid.

#include "finance/receivables/RegrasBaixa.h"

#include <gtest/gtest.h>

namespace {

using kv::ColunaBaixa;
using kv::Decimal;

Decimal D(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

// Each row gives the edited column plus the row's discount, interest, fine and paid, with face
// value fixed at 100 in the call. Worked: "paid below face" pays 90, so the discount becomes 100 −
// 90 = 10 and the fine of 1 stays. "paid above face" pays 107.5, so the interest becomes 7.5.
// "discount with interest and fine" gives 100 − 5 + 3 + 2 = 100 paid.
TEST(RecalculoLinhaBaixa, TheEditedColumnGivesDiscountInterestAndAmountPaid)
{
    const struct {
        const char *caso;
        ColunaBaixa coluna;
        const char *desconto, *juros, *multa, *pago;
        bool provisionado;
        const char *esperado; // discount interest fine paid
    } casos[] = {
        {"paid below face", ColunaBaixa::Pago, "0", "4", "1", "90", false, "10 0 1 90"},
        {"paid below face, provisioned", ColunaBaixa::Pago, "3", "4", "1", "90", true, "0 0 1 90"},
        {"paid at face", ColunaBaixa::Pago, "3", "4", "0", "100", false, "0 0 0 100"},
        {"paid above face", ColunaBaixa::Pago, "3", "0", "2", "107.5", false, "0 7.5 2 107.5"},
        {"discount with interest and fine", ColunaBaixa::Desconto, "5", "3", "2", "0", false, "5 3 2 100"},
        {"interest typed", ColunaBaixa::Juros, "0", "1.25", "0", "0", true, "0 1.25 0 101.25"},
        {"fine typed", ColunaBaixa::Multa, "0.5", "0", "2", "0", false, "0.5 0 2 101.5"},
    };
    for (const auto &c : casos) {
        // All rows share one EXPECT, so the trace names the row that failed.
        SCOPED_TRACE(c.caso);
        const kv::LinhaBaixa r =
            kv::RecalculaLinhaBaixa({D("100"), D(c.desconto), D(c.juros), D(c.multa), D(c.pago), c.provisionado}, c.coluna);
        // The four results are joined into one text so a mismatch shows the whole row. The text is
        // whatever Decimal::toString gives, e.g. "7.5" rather than "7.50".
        EXPECT_EQ(r.desconto.toString() + u' ' + r.juros.toString() + u' ' + r.multa.toString() + u' '
                      + r.pago.toString(),
                  QString::fromLatin1(c.esperado));
    }
}

} // namespace
