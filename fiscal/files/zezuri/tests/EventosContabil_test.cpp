/*
 * Checks the comma-separated CFOP code lists from EventosContabil. Each group's text must have no
 * blanks and hold the expected number of distinct codes, in strictly ascending numeric order,
 * between a known first and last code. Sampled codes must be in the group and sampled neighbours
 * must be out. Composite lists must equal the plain join of their parts. The general list must
 * wrap entries, ST and exits in parentheses, with one blank on each side.
 */
#include "fiscal/files/zezuri/EventosContabil.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using namespace kv::fiscal::EventosContabil;

namespace {

// The split is on commas alone, so a blank beside a comma would stay inside a code. Each group's
// text is therefore checked for blanks first. An empty text splits into one empty string, not an
// empty list.
QStringList Codigos(const QString &lista)
{
    return lista.split(QLatin1Char(','));
}

// One table row: the list function to call, its expected code count, its end codes and its spot
// checks.
struct Grupo {
    const char *nome;
    QString (*lista)();
    int quantidade;
    const char *primeiro, *ultimo;
    // Codes inside a range or at its ends, and neighbours the group leaves out.
    QStringList dentro, fora;
};

TEST(EventosContabilGrupos, EachGroupHoldsItsCodesInOrderWithoutBlanks)
{
    // Each ST group holds one code, so its first and last codes are the same and it needs no spot
    // checks.
    const Grupo grupos[] = {
        {"ListaCFOPEntradaEstadual", ListaCFOPEntradaEstadual, 114, "1000", "1949",
         {"1150", "1154", "1205", "1257", "1306", "1356", "1408", "1557", "1603", "1656", "1926", "1933"},
         {"1103", "1155", "1210", "1402", "1405", "1412", "1502", "1604", "1651", "1927", "1950"}},
        {"ListaCFOPEntradaInterestadual", ListaCFOPEntradaInterestadual, 106, "2100", "2949",
         {"2154", "2209", "2250", "2306", "2356", "2411", "2557", "2603", "2925", "2933"},
         {"2000", "2601", "2602", "2656", "2926", "2404"}},
        {"ListaCFOPEntradaExterior", ListaCFOPEntradaExterior, 31, "3100", "3949",
         {"3127", "3211", "3350", "3356", "3556", "3930"}, {"3103", "3357", "3501", "3552", "3950"}},
        {"ListaCFOPSaidaEstadual", ListaCFOPSaidaEstadual, 117, "5000", "5949",
         {"5106", "5109", "5120", "5125", "5258", "5307", "5357", "5405", "5411", "5413", "5661", "5929", "5932"},
         {"5107", "5121", "5154", "5203", "5401", "5402", "5403", "5404", "5412", "5930", "5933"}},
        {"ListaCFOPSaidaInterestadual", ListaCFOPSaidaInterestadual, 97, "6000", "6949",
         {"6120", "6125", "6258", "6404", "6411", "6557", "6661", "6925", "6927"},
         {"6121", "6300", "6401", "6402", "6403", "6601", "6926", "6928"}},
        {"ListaCFOPSTEstadual", ListaCFOPSTEstadual, 1, "5403", "5403", {}, {}},
        {"ListaCFOPSTInterestadual", ListaCFOPSTInterestadual, 1, "6403", "6403", {}, {}},
    };
    for (const Grupo &g : grupos) {
        SCOPED_TRACE(g.nome);
        const QString texto = g.lista();
        EXPECT_FALSE(texto.contains(QLatin1Char(' ')));
        const QStringList c = Codigos(texto);
        EXPECT_EQ(c.size(), g.quantidade);
        // A set drops repeats, so a set smaller than the list means some code appears twice.
        EXPECT_EQ(QSet<QString>(c.begin(), c.end()).size(), c.size()) << "no code twice";
        EXPECT_EQ(c.first(), QLatin1String(g.primeiro));
        EXPECT_EQ(c.last(), QLatin1String(g.ultimo));
        // The codes are compared as integers, so strict ascent also rules out equal neighbours. A
        // code that is not numeric would read as 0 and break the order.
        for (int i = 1; i < c.size(); ++i)
            EXPECT_LT(c[i - 1].toInt(), c[i].toInt()) << "ascending at " << qPrintable(c[i]);
        for (const QString &d : g.dentro)
            EXPECT_TRUE(c.contains(d)) << qPrintable(d);
        for (const QString &f : g.fora)
            EXPECT_FALSE(c.contains(f)) << qPrintable(f);
    }
}

TEST(EventosContabilGrupos, ComposedGroupsJoinTheirPartsInTheirOrder)
{
    // The ST list puts the interstate code first, the reverse of the order the exit lists use.
    const QPair<QString, QString> compostos[] = {
        {ListaCFOPEntradas(), ListaCFOPEntradaEstadual() + "," + ListaCFOPEntradaInterestadual() + ","
                                  + ListaCFOPEntradaExterior()},
        {ListaCFOPSaidas(), ListaCFOPSaidaEstadual() + "," + ListaCFOPSaidaInterestadual()},
        {ListaCFOPST(), QStringLiteral("6403,5403")},
    };
    for (const auto &c : compostos)
        EXPECT_EQ(c.first, c.second);
    // 251 is 114 + 106 + 31 and 214 is 117 + 97, the per-group counts asserted above.
    EXPECT_EQ(Codigos(ListaCFOPEntradas()).size(), 251);
    EXPECT_EQ(Codigos(ListaCFOPSaidas()).size(), 214);
}

// The general list follows "in" or "not in" with no further spacing, and
// holds every group: entries, then ST, then exits.
TEST(EventosContabilGrupos, TheGeneralListIsParenthesisedWithItsBlanks)
{
    const QString geral = ListaCFOPGeral();
    EXPECT_TRUE(geral.startsWith(QStringLiteral(" (1000,1100,")));
    EXPECT_TRUE(geral.endsWith(QStringLiteral(",6949) ")));
    EXPECT_EQ(geral, " (" + ListaCFOPEntradas() + "," + ListaCFOPST() + "," + ListaCFOPSaidas() + ") ");
    // mid(2, size - 4) strips the leading blank and parenthesis and the closing parenthesis and
    // blank, leaving only the joined codes.
    const QStringList c = Codigos(geral.mid(2, geral.size() - 4));
    // 251 entries, plus 5403 and 6403, plus 214 exits gives 467 codes. Both ST codes are among the
    // exit groups' excluded neighbours, so they are not counted twice.
    EXPECT_EQ(c.size(), 251 + 2 + 214);
    EXPECT_EQ(QSet<QString>(c.begin(), c.end()).size(), c.size()) << "the groups do not overlap";
    // Codes of no group: the other ST exits and everything beginning with 7.
    for (const char *fora : {"5401", "5402", "6401", "6402", "7101", "7949"})
        EXPECT_FALSE(c.contains(QLatin1String(fora))) << fora;
}

} // namespace
