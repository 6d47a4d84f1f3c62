// The instalments of a value: the split in cents with the remainder on the
// first, and the due dates by month (same day, across year ends, refusing a
// day the month lacks) or by a number of days.

#include "core/ParcelasInfo.h"

#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {

// Builds a Decimal from a literal such as "33.34".
Decimal D(const char *texto) { return Decimal::fromString(QString::fromLatin1(texto)); }

// Parses day/month/year text, the form in which every case and expected date is written.
QDate Dia(const char *texto) { return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy")); }

TEST(ParcelasInfo, DivideValorParcelasTable)
{
    struct Caso {
        int n;
        const char *valor;
        std::vector<const char *> partes;
    };
    const Caso casos[] = {
        {3, "100.00", {"33.34", "33.33", "33.33"}},
        {3, "10.00", {"3.34", "3.33", "3.33"}},
        {3, "0.01", {"0.01", "0.00", "0.00"}},           // less than a cent per part
        {4, "0.02", {"0.02", "0.00", "0.00", "0.00"}},
        {7, "1234.57", {"176.41", "176.36", "176.36", "176.36", "176.36", "176.36", "176.36"}},
        {1, "987.65", {"987.65"}},
        {0, "100.00", {}},
        {-2, "100.00", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " in " + std::to_string(c.n));
        // The split works in cents. 100.00 in 3 gives 33.33 each, 99.99 in all, and the 0.01 left
        // over goes to the first part, making it 33.34. 1234.57 in 7 leaves 0.05 over 176.36 each,
        // so the first part is 176.41.
        const std::vector<Decimal> partes = DivideValorParcelas(c.n, D(c.valor));
        ASSERT_EQ(partes.size(), c.partes.size());
        Decimal soma;
        for (size_t i = 0; i < partes.size(); ++i) {
            EXPECT_EQ(partes[i], D(c.partes[i])) << i;
            soma += partes[i];
        }
        // A count of zero or below gives no parts, so there is no sum to compare.
        if (!partes.empty())
            EXPECT_EQ(soma, D(c.valor));
    }
}

TEST(ParcelasInfo, GeraVencimentosTable)
{
    struct Caso {
        const char *nome;
        int n;
        bool mensal;
        int intervalo;
        const char *primeiro;
        std::vector<const char *> datas;
    };
    const Caso casos[] = {
        {"monthly over a year end", 3, true, 0, "15/11/2024", {"15/11/2024", "15/12/2024", "15/01/2025"}},
        {"monthly on the 29th into February of a leap year", 2, true, 0, "29/01/2024", {"29/01/2024", "29/02/2024"}},
        {"monthly 13 months", 13, true, 0, "05/01/2025",
         {"05/01/2025", "05/02/2025", "05/03/2025", "05/04/2025", "05/05/2025", "05/06/2025", "05/07/2025",
          "05/08/2025", "05/09/2025", "05/10/2025", "05/11/2025", "05/12/2025", "05/01/2026"}},
        {"interval over month ends", 3, false, 30, "10/01/2025", {"10/01/2025", "09/02/2025", "11/03/2025"}},
        {"interval over a leap day", 2, false, 1, "28/02/2024", {"28/02/2024", "29/02/2024"}},
        {"one", 1, true, 0, "31/01/2025", {"31/01/2025"}},
        {"none", 0, true, 0, "31/01/2025", {}},
        {"negative", -1, false, 30, "10/01/2025", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // By interval, each date adds the days to the previous one: 10/01/2025 plus 30 is
        // 09/02/2025, and plus 30 again is 11/03/2025. Monthly dates keep the first date's day.
        const std::vector<QDate> datas = GeraVencimentos(c.n, c.mensal, c.intervalo, Dia(c.primeiro));
        ASSERT_EQ(datas.size(), c.datas.size());
        for (size_t i = 0; i < datas.size(); ++i)
            EXPECT_EQ(datas[i], Dia(c.datas[i])) << i;
    }
}

TEST(ParcelasInfo, AMonthlyDayTheMonthLacksFailsWithoutAList)
{
    try {
        // Starting on 31/01/2025, the monthly run needs 31/02/2025, which does not exist, so the
        // call throws instead of moving the day.
        GeraVencimentos(3, true, 0, Dia("31/01/2025"));
        FAIL() << "no error";
    } catch (const kv::EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/2025' is not a valid date"));
    }
    // A list filled beforehand shows that a throwing GeraParcelasInfo leaves the target as it was.
    std::vector<TParcelaInfo> lista{{9, D("1"), Dia("01/01/2025")}};
    EXPECT_THROW(lista = GeraParcelasInfo(3, true, 0, D("300"), Dia("31/01/2025")), kv::EConvertError);
    EXPECT_EQ(lista.size(), 1u);  // untouched: no partial list came back
}

TEST(ParcelasInfo, GeraParcelasInfoNumbersValuesAndDates)
{
    // Combines the split and the dates: numbering starts at 1, the leftover cent lands on
    // instalment 1, and the third instalment falls in the next year.
    const std::vector<TParcelaInfo> p = GeraParcelasInfo(3, true, 0, D("100"), Dia("15/11/2024"));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].Numero, 1);
    EXPECT_EQ(p[0].Valor, D("33.34"));
    EXPECT_EQ(p[0].Vencimento, Dia("15/11/2024"));
    EXPECT_EQ(p[2].Numero, 3);
    EXPECT_EQ(p[2].Valor, D("33.33"));
    EXPECT_EQ(p[2].Vencimento, Dia("15/01/2025"));
    EXPECT_TRUE(GeraParcelasInfo(0, false, 30, D("100"), Dia("15/11/2024")).empty());
}

} // namespace
