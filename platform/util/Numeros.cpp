#include "platform/util/Numeros.h"

#include "platform/util/Texto.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kv {

QString arredondarDecimal(QStringView t, int casas, QChar separador)
{
    if (casas < 0)
        casas = 0;
    bool negativo = false;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negativo = t.at(i) == QLatin1Char('-');
        ++i;
    }
    std::string inteira;
    std::string fracao;
    bool naFracao = false;
    // Characters other than digits and '.' are skipped; after the first '.', every later digit
    // goes to the fraction.
    for (; i < t.size(); ++i) {
        const char16_t u = t.at(i).unicode();
        if (u == '.') {
            naFracao = true;
        } else if (u >= '0' && u <= '9') {
            (naFracao ? fracao : inteira).push_back(static_cast<char>(u));
        }
    }
    if (inteira.empty())
        inteira = "0";

    // Half away from zero on the magnitude: the first dropped digit decides.
    bool sobe = static_cast<int>(fracao.size()) > casas && fracao[casas] >= '5';
    fracao.resize(casas, '0');
    std::string digitos = inteira + fracao;
    if (sobe) {
        int k = static_cast<int>(digitos.size()) - 1;
        // The carry runs back through trailing nines, and when every digit is a nine a '1' is
        // prepended: "99.96" to one decimal becomes "100.0".
        while (k >= 0 && digitos[k] == '9') {
            digitos[k] = '0';
            --k;
        }
        if (k >= 0)
            ++digitos[k];
        else
            digitos.insert(digitos.begin(), '1');
    }
    std::string parteInteira = digitos.substr(0, digitos.size() - casas);
    const std::string parteFracao = digitos.substr(digitos.size() - casas);
    const auto primeiro = parteInteira.find_first_not_of('0');
    parteInteira = primeiro == std::string::npos ? std::string("0") : parteInteira.substr(primeiro);

    // A result that rounds to zero drops its sign: "-0.001" to 2 decimals gives "0.00".
    const bool zero = digitos.find_first_not_of('0') == std::string::npos;
    QString r;
    r.reserve(static_cast<qsizetype>(parteInteira.size() + parteFracao.size() + 2));
    if (negativo && !zero)
        r.append(QLatin1Char('-'));
    r.append(QLatin1StringView(parteInteira.data(), static_cast<qsizetype>(parteInteira.size())));
    if (casas > 0) {
        r.append(separador);
        r.append(QLatin1StringView(parteFracao.data(), static_cast<qsizetype>(parteFracao.size())));
    }
    return r;
}

QString formatarDecimal(double valor, int casas, QChar separador)
{
    if (!std::isfinite(valor))
        valor = 0.0;
    // 18 significant digits: one before the point and 17 after.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 17);
    const std::string cientifico(buf, res.ptr);
    const auto e = cientifico.find('e');
    // to_chars writes d.ddd...e±XX, and the exponent follows the 'e'.
    const int expoente = std::stoi(cientifico.substr(e + 1));
    std::string mantissa;
    bool negativo = false;
    for (std::size_t k = 0; k < e; ++k) {
        const char c = cientifico[k];
        if (c == '-')
            negativo = true;
        else if (c >= '0' && c <= '9')
            mantissa.push_back(c);
    }
    // mantissa = d.ddd... x 10^expoente, written out as a plain decimal.
    std::string plano;
    if (expoente >= 0) {
        const std::size_t nInteiros = static_cast<std::size_t>(expoente) + 1;
        if (mantissa.size() <= nInteiros) {
            plano = mantissa + std::string(nInteiros - mantissa.size(), '0');
        } else {
            plano = mantissa.substr(0, nInteiros) + '.' + mantissa.substr(nInteiros);
        }
    } else {
        // A negative exponent puts -expoente-1 zeros after the point: 0.125 is 1.25...e-01, which
        // becomes "0.125000..." and rounds to "0.13" at 2 decimals.
        plano = "0." + std::string(static_cast<std::size_t>(-expoente - 1), '0') + mantissa;
    }
    if (negativo)
        plano.insert(plano.begin(), '-');
    return arredondarDecimal(QString::fromLatin1(plano.data(), static_cast<qsizetype>(plano.size())), casas,
                             separador);
}

std::optional<double> lerNumeroLeniente(const QString &s)
{
    QString t = aparar(s);
    if (t.isEmpty())
        return std::nullopt;
    // The last '.' or ',' is the decimal point and every earlier one is dropped: "1.234,56" and
    // "1,234.56" both become "1234.56".
    const qsizetype ultimo = std::max(t.lastIndexOf(QLatin1Char('.')), t.lastIndexOf(QLatin1Char(',')));
    if (ultimo >= 0) {
        QString limpo;
        limpo.reserve(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
                if (i == ultimo)
                    limpo.append(QLatin1Char('.'));
                continue;
            }
            limpo.append(c);
        }
        t = limpo;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An infinite or NaN result gives no value, just as unreadable text does.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace kv
