/*
 * The UTC offset of a moment, chosen by mode: by the state's zone, by the system zone, or by an
 * offset given by hand; also the formatting of an offset in seconds as ±HH:MM and the zone name of
 * a state.
 */
#include "platform/util/FusoHorario.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::ModoFusoHorario;

TEST(FusoHorario, OffsetOfAStateAtAMoment)
{
    const QDateTime marco2024(QDate(2024, 3, 15), QTime(10, 0));
    struct Caso
    {
        const char *uf;
        QDateTime momento;
        const char *offset;
    };
    const Caso casos[] = {
        {"SP", marco2024, "-03:00"},
        {"am", marco2024, "-04:00"},
        {"AC", marco2024, "-05:00"},
        {"MS", marco2024, "-04:00"},
        {"BA", marco2024, "-03:00"},
        // Summer time, while it still existed.
        {"SP", QDateTime(QDate(2018, 1, 15), QTime(10, 0)), "-02:00"},
        {"PE", QDateTime(QDate(2018, 1, 15), QTime(10, 0)), "-03:00"},
    };
    // The state code is matched without case ("am"), and the offset depends on the moment, so the
    // 2018 summer-time case differs from March 2024 for SP.
    for (const Caso &c : casos)
        EXPECT_EQ(kv::offsetUTC(c.momento, ModoFusoHorario::UF, QString::fromLatin1(c.uf)),
                  QString::fromLatin1(c.offset))
            << c.uf;
}

TEST(FusoHorario, SystemAndManualModes)
{
    // The tests run with TZ=America/Sao_Paulo.
    const QDateTime momento(QDate(2024, 3, 15), QTime(10, 0));
    // In system mode the state is ignored: AC would give -05:00, but the system zone gives -03:00.
    EXPECT_EQ(kv::offsetUTC(momento, ModoFusoHorario::Sistema, QStringLiteral("AC")), QStringLiteral("-03:00"));
    // An unknown state falls back to the system zone.
    EXPECT_EQ(kv::offsetUTC(momento, ModoFusoHorario::UF, QStringLiteral("XX")), QStringLiteral("-03:00"));
    EXPECT_EQ(kv::offsetUTC(momento, ModoFusoHorario::Manual, QStringLiteral("SP"), QStringLiteral("-02:00")),
              QStringLiteral("-02:00"));
    // -12600 seconds is 3.5 hours, written "-03:30"; zero carries a plus sign.
    EXPECT_EQ(kv::formatarOffsetUTC(-12600), QStringLiteral("-03:30"));
    EXPECT_EQ(kv::formatarOffsetUTC(0), QStringLiteral("+00:00"));
    EXPECT_EQ(kv::zonaDaUF(QStringLiteral("RR")), QStringLiteral("America/Boa_Vista"));
}

} // namespace
