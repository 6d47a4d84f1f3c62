#pragma once
// Number formatting with a chosen decimal separator and lenient number
// reading, as the fiscal layouts need them.

#include <QString>
#include <QStringView>

#include <optional>

namespace kv {

// The value with exactly `casas` decimals, no thousands separator, rounded
// half away from zero. What is rounded is the value's 18-significant-digit
// decimal expansion, so results do not depend on the C library's printf.
// A value that is not finite is written as zero.
QString formatarDecimal(double valor, int casas, QChar separador = QLatin1Char('.'));

// The same rounding for an exact decimal text ("-1234.56789", '.' as the
// separator, optional sign); the text must be well formed.
QString arredondarDecimal(QStringView textoExato, int casas, QChar separador = QLatin1Char('.'));

// "." and "," both count as decimal separators and only the last one is
// kept ("1.234,56" is 1234.56); no value when the text still is no number.
std::optional<double> lerNumeroLeniente(const QString &s);

} // namespace kv
