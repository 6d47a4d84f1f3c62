/*
 * Builds the fixed CFOP lists as comma-separated text, ready for SQL "in" clauses. Each basic list
 * is expanded once from single codes and inclusive ranges, then cached in a function-local static.
 * The combined lists join the basic ones with a comma. ListaCFOPGeral puts every code between
 * parentheses and blanks.
 */
#include "fiscal/files/zezuri/EventosContabil.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace kv::fiscal::EventosContabil {

namespace {

// Each pair is a range of codes, both ends included; a single code is a
// range of one.
using Faixa = std::pair<int, int>;

// Expands each range in turn into decimal codes, so {1150, 1154} gives 1150,1151,1152,1153,1154. A
// range whose first end is above the second adds nothing, and a code given twice would appear
// twice.
QString Lista(std::initializer_list<Faixa> faixas)
{
    QStringList codigos;
    for (const Faixa &f : faixas)
        for (int c = f.first; c <= f.second; ++c)
            codigos << QString::number(c);
    return codigos.join(QLatin1Char(','));
}

Faixa U(int c)
{
    return {c, c};
}

// Every list passed here is non-empty, so the comma never ends up at either end of the result.
QString Junta(const QString &a, const QString &b)
{
    return a + QLatin1Char(',') + b;
}

} // namespace

QString ListaCFOPEntradaEstadual()
{
    // The static is built on the first call only; later calls return the same text.
    static const QString l = Lista(
        {U(1000), U(1100), U(1101), U(1102), U(1111), U(1113), U(1116), U(1117), U(1118), U(1120), U(1121), U(1122),
         U(1124), U(1125), U(1126), {1150, 1154}, {1200, 1209}, {1250, 1257}, {1300, 1306}, {1350, 1356}, U(1400),
         U(1401), U(1403), {1406, 1411}, U(1414), U(1415), U(1450), U(1451), U(1452), U(1500), U(1501), U(1503),
         U(1504), {1550, 1557}, {1600, 1603}, U(1652), U(1653), U(1656), {1900, 1926}, U(1933), U(1949)});
    return l;
}

QString ListaCFOPEntradaInterestadual()
{
    static const QString l = Lista(
        {U(2100), U(2101), U(2102), U(2111), U(2113), U(2116), U(2117), U(2118), U(2120), U(2121), U(2122), U(2124),
         U(2125), U(2126), {2150, 2154}, {2200, 2209}, {2250, 2257}, {2300, 2306}, {2350, 2356}, U(2400), U(2401),
         U(2403), {2406, 2411}, U(2414), U(2415), U(2500), U(2501), U(2503), U(2504), {2550, 2557}, U(2600), U(2603),
         U(2652), U(2653), {2900, 2925}, U(2933), U(2949)});
    return l;
}

QString ListaCFOPEntradaExterior()
{
    static const QString l =
        Lista({U(3100), U(3101), U(3102), U(3126), U(3127), U(3200), U(3201), U(3202), U(3205), U(3206), U(3211),
               U(3250), U(3251), U(3300), U(3301), {3350, 3356}, U(3500), U(3503), U(3550), U(3551), U(3553), U(3556),
               U(3900), U(3930), U(3949)});
    return l;
}

QString ListaCFOPSaidaEstadual()
{
    static const QString l = Lista(
        {U(5000), {5100, 5106}, {5109, 5120}, {5122, 5125}, {5150, 5153}, U(5155), U(5156), U(5200), U(5201), U(5202),
         {5205, 5210}, {5250, 5258}, {5300, 5307}, {5350, 5357}, U(5405), U(5411), U(5413), {5500, 5503},
         {5550, 5557}, {5600, 5603}, U(5661), {5900, 5929}, U(5931), U(5932), U(5949)});
    return l;
}

QString ListaCFOPSaidaInterestadual()
{
    static const QString l =
        Lista({U(6000), {6100, 6120}, {6122, 6125}, {6150, 6153}, U(6155), U(6156), U(6200), U(6201), U(6202),
               {6205, 6210}, {6250, 6258}, U(6404), U(6411), {6500, 6503}, {6550, 6557}, U(6600), U(6603), U(6661),
               {6900, 6925}, U(6927), U(6931), U(6932), U(6949)});
    return l;
}

// Each substitution list holds one code and needs no expansion.
QString ListaCFOPSTEstadual()
{
    return QStringLiteral("5403");
}

QString ListaCFOPSTInterestadual()
{
    return QStringLiteral("6403");
}

QString ListaCFOPEntradas()
{
    // Entries are state, then interstate, then foreign, each list as built above.
    return Junta(Junta(ListaCFOPEntradaEstadual(), ListaCFOPEntradaInterestadual()), ListaCFOPEntradaExterior());
}

QString ListaCFOPSaidas()
{
    return Junta(ListaCFOPSaidaEstadual(), ListaCFOPSaidaInterestadual());
}

QString ListaCFOPST()
{
    // The interstate code comes first, so the text reads 6403,5403.
    return Junta(ListaCFOPSTInterestadual(), ListaCFOPSTEstadual());
}

QString ListaCFOPGeral()
{
    // Entries come first, then the two substitution codes, then exits. The blanks outside the
    // parentheses let the text sit directly between "in" and a following clause.
    return QStringLiteral(" (") + Junta(Junta(ListaCFOPEntradas(), ListaCFOPST()), ListaCFOPSaidas())
        + QStringLiteral(") ");
}

} // namespace kv::fiscal::EventosContabil
