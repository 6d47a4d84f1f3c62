/*
 * Date reading of the utility layer: the fiscal-document reader over its accepted spellings, the
 * reader driven by a day/month/year pattern, and the test for the zero date.
 */
#include "platform/util/Datas.h"

#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QDateTime dh(int a, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, n, s));
}

// The expected values keep the clock time as written and drop any offset or 'Z'. A month alone
// gives day 1, and "0000-00-00" or a blank text gives a null QDateTime instead of an error.
TEST(Datas, FiscalDateReader)
{
    struct Caso
    {
        const char *texto;
        QDateTime esperado;
    };
    const Caso casos[] = {
        {"2024-03-15", dh(2024, 3, 15)},
        {"2024-03-15T10:20:30", dh(2024, 3, 15, 10, 20, 30)},
        {"2024-03-15T10:20:30-03:00", dh(2024, 3, 15, 10, 20, 30)},
        {"2024-03-15T22:20:30+09:00", dh(2024, 3, 15, 22, 20, 30)},
        {"2024-03-15t10:20:30z", dh(2024, 3, 15, 10, 20, 30)},
        {"2024-03-15 10:20", dh(2024, 3, 15, 10, 20)},
        {"20240315", dh(2024, 3, 15)},
        {"202403", dh(2024, 3, 1)},
        {"03/2024", dh(2024, 3, 1)},
        {"2024-3-15", dh(2024, 3, 15)},
        {"0000-00-00", QDateTime()},
        {"   ", QDateTime()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::lerDataHoraDFe(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
    // A day-first date, a day past the month's end, hour 25 and plain words each raise
    // kv::EConvertError.
    for (const char *ruim : {"15/03/2024", "2024-02-30", "2024-03-15T25:00:00", "abc"})
        EXPECT_THROW(kv::lerDataHoraDFe(QString::fromLatin1(ruim)), kv::EConvertError) << ruim;
}

TEST(Datas, DateFormats)
{
    EXPECT_EQ(kv::lerDataHoraFormato(QStringLiteral("15/03/2024"), QStringLiteral("DD/MM/YYYY")), dh(2024, 3, 15));
    EXPECT_EQ(kv::lerDataHoraFormato(QStringLiteral("03/15/2024 08:09:10.5"), QStringLiteral("MM/DD/YYYY")),
              QDateTime(QDate(2024, 3, 15), QTime(8, 9, 10, 500)));
    // Day and month may have one digit, and a two-digit year is read as 2024 for "24" and 1999 for
    // "99".
    EXPECT_EQ(kv::lerDataHoraFormato(QStringLiteral("1/2/24"), QStringLiteral("DD/MM/YYYY")), dh(2024, 2, 1));
    EXPECT_EQ(kv::lerDataHoraFormato(QStringLiteral("1/2/99"), QStringLiteral("DD/MM/YYYY")), dh(1999, 2, 1));
    try {
        kv::lerDataHoraFormato(QStringLiteral("31/02/2024"), QStringLiteral("DD/MM/YYYY"));
        FAIL();
    } catch (const kv::EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/2024' is not a valid date"));
    }
    // A time that does not follow the date pattern raises an error instead of being ignored.
    EXPECT_THROW(kv::lerDataHoraFormato(QStringLiteral("15/03/2024 8h"), QStringLiteral("DD/MM/YYYY")),
                 kv::EConvertError);
}

TEST(Datas, ZeroDate)
{
    EXPECT_TRUE(kv::ehDataZero(QDateTime()));
    // Only the date part counts: 30 Dec 1899 is zero at any hour, while the day after it is not.
    EXPECT_TRUE(kv::ehDataZero(dh(1899, 12, 30, 10)));
    EXPECT_TRUE(kv::ehDataZero(QDate()));
    EXPECT_FALSE(kv::ehDataZero(QDate(1899, 12, 31)));
}

} // namespace
