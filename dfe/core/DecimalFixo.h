#pragma once
// The amounts, rates and quantities of the fiscal documents: a signed 64-bit
// integer counting ten-thousandths, so a value has exactly four decimals and
// sums never drift. Writers format it to the places of each field with
// rounding half away from zero.

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace kv {

class DecimalFixo
{
public:
    static constexpr int Casas = 4;
    static constexpr std::int64_t Escala = 10000;

    constexpr DecimalFixo() = default;
    constexpr DecimalFixo(int v) : m_bruto(static_cast<std::int64_t>(v) * Escala) {}
    constexpr DecimalFixo(long long v) : m_bruto(static_cast<std::int64_t>(v) * Escala) {}

    static constexpr DecimalFixo deBruto(std::int64_t dezMilesimos)
    {
        DecimalFixo d;
        d.m_bruto = dezMilesimos;
        return d;
    }
    // Rounded half away from zero to four places (on the value's
    // 18-significant-digit expansion, so 0.12345 gives 0.1235). A value
    // the type cannot hold (beyond about 9.22e14, or not finite) raises
    // kv::EConvertError.
    static DecimalFixo deDouble(double v);
    // "-1234.5678" ("." as separator, optional sign); more than four places
    // are rounded half away from zero. No value for anything else.
    static std::optional<DecimalFixo> deTexto(QStringView s);

    constexpr std::int64_t bruto() const { return m_bruto; }
    double paraDouble() const { return static_cast<double>(m_bruto) / Escala; }
    // Exactly `casas` decimals, rounded half away from zero.
    QString paraTexto(int casas, QChar separador = QLatin1Char('.')) const;
    // As few decimals as the value needs (none when integral).
    QString paraTextoCurto(QChar separador = QLatin1Char('.')) const;

    constexpr bool ehZero() const { return m_bruto == 0; }
    constexpr bool ehInteiro() const { return m_bruto % Escala == 0; }

    constexpr DecimalFixo operator-() const { return deBruto(-m_bruto); }
    constexpr DecimalFixo &operator+=(DecimalFixo o)
    {
        m_bruto += o.m_bruto;
        return *this;
    }
    constexpr DecimalFixo &operator-=(DecimalFixo o)
    {
        m_bruto -= o.m_bruto;
        return *this;
    }
    friend constexpr DecimalFixo operator+(DecimalFixo a, DecimalFixo b) { return a += b; }
    friend constexpr DecimalFixo operator-(DecimalFixo a, DecimalFixo b) { return a -= b; }
    friend constexpr bool operator==(DecimalFixo a, DecimalFixo b) = default;
    friend constexpr auto operator<=>(DecimalFixo a, DecimalFixo b) = default;

private:
    std::int64_t m_bruto = 0;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::DecimalFixo)
