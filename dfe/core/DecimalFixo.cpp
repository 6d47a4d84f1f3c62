#include "dfe/core/DecimalFixo.h"

#include "platform/util/BaseException.h"
#include "platform/util/Numeros.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {

// The exact text of the stored value, four decimals.
QString dfTextoExato(std::int64_t bruto)
{
    const bool negativo = bruto < 0;
    // Magnitude as unsigned so the most negative value does not overflow.
    const std::uint64_t m = negativo ? 0 - static_cast<std::uint64_t>(bruto) : static_cast<std::uint64_t>(bruto);
    QString r = QString::number(m / DecimalFixo::Escala) + QLatin1Char('.') +
                QStringLiteral("%1").arg(m % DecimalFixo::Escala, 4, 10, QLatin1Char('0'));
    if (negativo)
        r.prepend(QLatin1Char('-'));
    return r;
}

} // namespace

DecimalFixo DecimalFixo::deDouble(double v)
{
    const std::optional<DecimalFixo> r = std::isfinite(v) ? deTexto(formatarDecimal(v, Casas)) : std::nullopt;
    if (!r)
        throw EConvertError(QStringLiteral("'%1' is not a valid fixed-point value").arg(QString::number(v, 'g', 17)));
    return *r;
}

std::optional<DecimalFixo> DecimalFixo::deTexto(QStringView s)
{
    // Read digit by digit into ten-thousandths: every amount of an invoice
    // read from its XML comes through here.
    qsizetype i = 0;
    bool negativo = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negativo = s.at(i) == QLatin1Char('-');
        ++i;
    }
    std::uint64_t magnitude = 0;
    bool estourou = false;
    const auto acumular = [&](unsigned digito) {
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digito) / 10)
            estourou = true;
        else
            magnitude = magnitude * 10 + digito;
    };
    bool algumDigito = false;
    bool ponto = false;
    int casas = 0;
    bool sobe = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == u'.') {
            if (ponto)
                return std::nullopt;
            ponto = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        algumDigito = true;
        const unsigned digito = static_cast<unsigned>(c - u'0');
        if (!ponto || casas < Casas) {
            acumular(digito);
            casas += ponto ? 1 : 0;
        } else if (casas == Casas) {
            // Half away from zero: the first dropped digit decides.
            sobe = digito >= 5;
            ++casas;
        }
    }
    if (!algumDigito)
        return std::nullopt;
    for (; casas < Casas; ++casas)
        acumular(0);
    if (sobe && !estourou) {
        if (magnitude == std::numeric_limits<std::uint64_t>::max())
            estourou = true;
        else
            ++magnitude;
    }
    const std::uint64_t limite = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negativo ? 1 : 0);
    if (estourou || magnitude > limite)
        return std::nullopt;
    // Negating in unsigned arithmetic keeps the most negative value exact.
    return deBruto(static_cast<std::int64_t>(negativo ? 0 - magnitude : magnitude));
}

QString DecimalFixo::paraTexto(int casas, QChar separador) const
{
    // Every field of a document goes through here, so the text is built in
    // one buffer straight from the integer, with no decimal text to parse.
    if (casas < 0)
        casas = 0;
    if (casas > 30)
        return arredondarDecimal(dfTextoExato(m_bruto), casas, separador);
    const bool negativo = m_bruto < 0;
    std::uint64_t m = negativo ? 0 - static_cast<std::uint64_t>(m_bruto) : static_cast<std::uint64_t>(m_bruto);
    int casasGuardadas = Casas;
    if (casas < Casas) {
        // Half away from zero on the magnitude: the first dropped digit decides.
        std::uint64_t divisor = 1;
        for (int k = casas; k < Casas; ++k)
            divisor *= 10;
        const bool sobe = m % divisor >= divisor / 2;
        m = m / divisor + (sobe ? 1 : 0);
        casasGuardadas = casas;
    }
    std::uint64_t escala = 1;
    for (int k = 0; k < casasGuardadas; ++k)
        escala *= 10;
    const std::uint64_t inteira = m / escala;
    std::uint64_t fracao = m % escala;

    char16_t buf[64];
    char16_t *fim = buf + sizeof buf / sizeof buf[0];
    char16_t *p = fim;
    // Stored places beyond the field's are zeros, then the stored ones.
    for (int k = casasGuardadas; k < casas; ++k)
        *--p = u'0';
    for (int k = 0; k < casasGuardadas; ++k) {
        *--p = static_cast<char16_t>(u'0' + fracao % 10);
        fracao /= 10;
    }
    if (casas > 0)
        *--p = separador.unicode();
    std::uint64_t resto = inteira;
    do {
        *--p = static_cast<char16_t>(u'0' + resto % 10);
        resto /= 10;
    } while (resto != 0);
    if (negativo && m != 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), static_cast<qsizetype>(fim - p));
}

QString DecimalFixo::paraTextoCurto(QChar separador) const
{
    QString t = dfTextoExato(m_bruto);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t.replace(QLatin1Char('.'), separador);
}

} // namespace kv
