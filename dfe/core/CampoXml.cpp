/*
 * Turns field values held in QVariant into the texts of XML fields and checks them. formatar is
 * the centre: casasDecimais decides whether a kind is decimal for the given writer, and decimal
 * values then go through DecimalFixo, CxDigitos for doubles, or cxDecimalExato with
 * arredondarDecimal. Date and time kinds go through comoDataHora and cxDataHoraTexto, and text
 * kinds go through valorComoTexto. The resulting Campo carries the text, the empty flag and the
 * length limits, which mensagem later reads to build the size messages. The remaining functions
 * read integers at 1-based positions, build checked dates and times, and fill alert templates.
 */
#include "dfe/core/CampoXml.h"

#include "dfe/core/DecimalFixo.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"
#include "platform/util/Numeros.h"
#include "platform/util/Texto.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kv::campo {

namespace {

// Looked up once; cxEhDecimalFixo compares against it so that DecimalFixo values are caught before
// the generic integer and real checks, which would not recognise them.
const QMetaType cxTipoDecimalFixo = QMetaType::fromType<DecimalFixo>();

bool cxEhDecimalFixo(const QVariant &v)
{
    return v.metaType() == cxTipoDecimalFixo;
}

bool cxEhTexto(const QVariant &v)
{
    // QByteArray counts as text too; the callers read both kinds through toString.
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

bool cxEhInteiro(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    // Bool is treated as an integer, so true formats as 1 in an integer field.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool cxEhReal(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A whole number within the limits, or nothing. Fractions are rounded to
// the nearest even, as variant conversion always did.
std::optional<qint64> cxInteiro(const QVariant &v, qint64 menor, qint64 maior)
{
    std::optional<qint64> r;
    if (cxEhDecimalFixo(v)) {
        // DecimalFixo goes through double and nearbyint, which rounds to the nearest even in the
        // default rounding mode: 2.5 gives 2 and 3.5 gives 4.
        const double d = std::nearbyint(v.value<DecimalFixo>().paraDouble());
        r = static_cast<qint64>(d);
    } else if (cxEhInteiro(v)) {
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
            const qulonglong u = v.toULongLong();
            // Unsigned values above the qint64 maximum give nothing instead of wrapping to a
            // negative number.
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            r = static_cast<qint64>(u);
        } else {
            r = v.toLongLong();
        }
    } else if (cxEhReal(v)) {
        const double d = std::nearbyint(v.toDouble());
        // 9.2e18 sits just below 2^63 (about 9.223e18), so the cast that follows stays within
        // qint64.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        r = static_cast<qint64>(d);
    } else if (cxEhTexto(v)) {
        bool ok = false;
        // The trimmed text must be a whole number: "12.0" or an empty text fail and give nothing.
        const qint64 n = aparar(v.toString()).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        r = n;
    }
    // A variant of any other type (a date, say) leaves r empty. Otherwise the limits apply:
    // 3000000000 with the qint32 limits gives nothing, and formatar then writes 0.
    if (r && (*r < menor || *r > maior))
        return std::nullopt;
    return r;
}

// The exact decimal text of a numeric value ("." separator), or nothing.
std::optional<QString> cxDecimalExato(const QVariant &v, bool &inteiro)
{
    // An invalid or null variant counts as the whole number zero.
    if (!v.isValid() || v.isNull()) {
        inteiro = true;
        return QStringLiteral("0");
    }
    if (cxEhDecimalFixo(v)) {
        const DecimalFixo d = v.value<DecimalFixo>();
        inteiro = d.ehInteiro();
        return d.paraTexto(DecimalFixo::Casas);
    }
    if (cxEhInteiro(v)) {
        inteiro = true;
        return v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong
                   ? QString::number(v.toULongLong())
                   : QString::number(v.toLongLong());
    }
    std::optional<double> d;
    if (cxEhReal(v))
        d = v.toDouble();
    else if (cxEhTexto(v))
        d = lerNumeroLeniente(v.toString());
    // Text that cannot be read as a number, NaN, infinity and types that are none of the above all
    // give nothing.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    // True when there is no fraction: 3.0 sets it, 3.5 clears it.
    inteiro = std::trunc(*d) == *d;
    // 18 significant digits hold every decimal a double can carry.
    return formatarDecimal(*d, 17);
}

// The date and time texts of the fields, written digit by digit: the
// library's formatter goes through the calendar and locale for every field.
// A pattern holds either date letters, Y (four-digit year), M, D, or time
// letters, h, m, s (two digits each); anything else is copied. Dates outside 1000..9999 and invalid parts take
// the library's path with its own format, so odd values read as before.
QString cxDataHoraTexto(const QDate &d, const QTime &t, const char *padrao, const char16_t *formatoQt)
{
    // Any of Y, M or D makes the pattern a date pattern; otherwise only the time is used.
    const bool usaData = std::strpbrk(padrao, "YMD") != nullptr;
    // A date outside 1000..9999, an invalid date or an invalid time falls back to the library's
    // toString with formatoQt.
    const bool simples = usaData ? d.isValid() && d.year() >= 1000 && d.year() <= 9999 : t.isValid();
    if (!simples) {
        const QString formato = QString::fromUtf16(formatoQt);
        return usaData ? d.toString(formato) : t.toString(formato);
    }
    char16_t buf[32];
    qsizetype n = 0;
    const auto dois = [&](int v) {
        buf[n++] = static_cast<char16_t>(u'0' + v / 10);
        buf[n++] = static_cast<char16_t>(u'0' + v % 10);
    };
    // Each letter adds at most four characters, so checking n < 28 before each one keeps writes
    // inside the 32-character buffer.
    for (const char *q = padrao; *q && n < 28; ++q) {
        switch (*q) {
        // The year goes in as two pairs: 2024 gives "20" and then "24".
        case 'Y': dois(d.year() / 100); dois(d.year() % 100); break;
        case 'M': dois(d.month()); break;
        case 'D': dois(d.day()); break;
        case 'h': dois(t.hour()); break;
        case 'm': dois(t.minute()); break;
        case 's': dois(t.second()); break;
        default: buf[n++] = static_cast<char16_t>(*q); break;
        }
    }
    return QString(reinterpret_cast<const QChar *>(buf), n);
}

// The decimal digits of a number, with the rounding of the text routines
// (half away from zero on the magnitude), kept in one buffer so that a
// floating-point amount is formatted without intermediate texts.
class CxDigitos
{
public:
    // The value's 18 significant digits written out in full, as the exact
    // decimal text of a double is everywhere else.
    explicit CxDigitos(double v)
    {
        char buf[40];
        // Scientific notation with precision 17 gives 18 significant digits: 0.1 becomes
        // "1.00000000000000006e-01".
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 17);
        const char *p = buf;
        if (*p == '-') {
            m_negativo = true;
            ++p;
        }
        char mantissa[20];
        int nMantissa = 0;
        // Collects the mantissa digits, skipping the point, up to the 'e'.
        for (; p < res.ptr && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                mantissa[nMantissa++] = *p;
        // The text is not terminated: the exponent is read up to its end
        // and no further, or the bytes the stack holds after it count too.
        int expoente = 0;
        if (p < res.ptr && *p == 'e') {
            ++p;
            if (p < res.ptr && *p == '+')
                ++p;
            std::from_chars(p, res.ptr, expoente);
        }
        // With a non-negative exponent, the first expoente+1 digits form the integer part, padded
        // with zeros past the mantissa (1e20 has 21 integer digits, the last three being zeros).
        // With a negative one, "0." is followed by -expoente-1 zeros and then the mantissa.
        if (expoente >= 0) {
            const int nInteiros = expoente + 1;
            for (int k = 0; k < nInteiros; ++k)
                m_d[m_nInt++] = k < nMantissa ? mantissa[k] : '0';
            for (int k = nInteiros; k < nMantissa; ++k)
                m_d[m_nInt + m_nFrac++] = mantissa[k];
        } else {
            m_d[m_nInt++] = '0';
            for (int k = 0; k < -expoente - 1; ++k)
                m_d[m_nInt + m_nFrac++] = '0';
            for (int k = 0; k < nMantissa; ++k)
                m_d[m_nInt + m_nFrac++] = mantissa[k];
        }
    }

    void arredondar(int casas)
    {
        // The decision uses the first dropped digit before any padding, and the sign is kept
        // apart, so halves round away from zero: 1.25 to one place gives 1.3.
        const bool sobe = m_nFrac > casas && m_d[m_nInt + casas] >= '5';
        while (m_nFrac < casas)
            m_d[m_nInt + m_nFrac++] = '0';
        m_nFrac = casas;
        if (!sobe)
            return;
        // The carry runs left through fraction and integer digits alike because they are
        // contiguous: 9.96 to one place turns both 9s into 0 and reaches k = -1.
        int k = m_nInt + m_nFrac - 1;
        while (k >= 0 && m_d[k] == '9')
            m_d[k--] = '0';
        if (k >= 0) {
            ++m_d[k];
        } else {
            // Every digit was 9, so a leading 1 is inserted and the integer part grows by one,
            // giving 10.0.
            std::memmove(m_d + 1, m_d, static_cast<size_t>(m_nInt + m_nFrac));
            m_d[0] = '1';
            ++m_nInt;
        }
    }

    // Lets texto drop the sign of a value that rounded to zero: -0.001 to two places prints
    // "0.00", not "-0.00".
    bool zero() const
    {
        for (int k = 0; k < m_nInt + m_nFrac; ++k)
            if (m_d[k] != '0')
                return false;
        return true;
    }

    QString texto(QChar separador) const
    {
        char16_t buf[sizeof m_d + 2];
        qsizetype n = 0;
        if (m_negativo && !zero())
            buf[n++] = u'-';
        int inicio = 0;
        // Leading zeros are skipped, but at least one integer digit is always kept.
        while (inicio + 1 < m_nInt && m_d[inicio] == '0')
            ++inicio;
        for (int k = inicio; k < m_nInt; ++k)
            buf[n++] = static_cast<char16_t>(m_d[k]);
        if (m_nFrac > 0) {
            buf[n++] = separador.unicode();
            for (int k = 0; k < m_nFrac; ++k)
                buf[n++] = static_cast<char16_t>(m_d[m_nInt + k]);
        }
        return QString(reinterpret_cast<const QChar *>(buf), n);
    }

private:
    // At most 342 digits: the 309 integer digits of the largest double, or
    // the 323 zeros and 18 digits after the point of the smallest.
    char m_d[400];
    // Digits are stored as m_nInt integer digits followed directly by m_nFrac fraction digits in
    // m_d.
    int m_nInt = 0;
    int m_nFrac = 0;
    bool m_negativo = false;
};

bool cxZeroDecimal(const QString &exato)
{
    // True when there is no nonzero digit, so "-0.000" counts as zero.
    for (QChar c : exato) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// Returns the number of places for a kind and writer, or -1 for a kind that is not decimal.
// fcDecimal1 is decimal only for Gerador and fcDecimal7 only for Writer. For any other writer they
// return -1 and reach formatar's non-decimal switch, whose default leaves them empty.
int casasDecimais(TRURoFormatoCampo tipo, Escritor quem)
{
    switch (tipo) {
    case fcDecimal1: return quem == Escritor::Gerador ? 1 : -1;
    case fcDecimal2: return 2;
    case fcDecimal3: return 3;
    case fcDecimal4: return 4;
    case fcDecimal5: return 5;
    case fcDecimal6: return 6;
    case fcDecimal7: return quem == Escritor::Writer ? 7 : -1;
    case fcDecimal8: return 8;
    case fcDecimal10: return 10;
    default: return -1;
    }
}

DataHora comoDataHora(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return DataHora();
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        return dt.isValid() ? DataHora{dt.date(), dt.time()} : DataHora();
    }
    case QMetaType::QDate:
        // A bare date gets midnight.
        return DataHora{valor.toDate(), QTime(0, 0)};
    case QMetaType::QTime: {
        const QTime t = valor.toTime();
        // A bare time is placed on dataZero; an invalid time becomes midnight.
        return DataHora{dataZero(), t.isValid() ? t : QTime(0, 0)};
    }
    case QMetaType::QString: {
        const QString s = aparar(valor.toString());
        if (s.isEmpty())
            return DataHora();
        // The trimmed text is read with the DD/MM/YYYY pattern.
        const QDateTime dt = lerDataHoraFormato(s, QStringLiteral("DD/MM/YYYY"));
        return DataHora{dt.date(), dt.time()};
    }
    default:
        break;
    }
    if (cxEhInteiro(valor) || cxEhReal(valor)) {
        // A day count from the zero date with the time as its fraction.
        const double serial = valor.toDouble();
        if (std::isfinite(serial) && std::fabs(serial) < 3.0e6) {
            const double dias = std::floor(serial);
            // The fraction of the day becomes milliseconds: 45000.5 is day 45000 from the zero
            // date at 12:00.
            const int ms = static_cast<int>(std::llround((serial - dias) * 86400000.0));
            // A fraction that rounds to a full day, such as .9999999999, becomes midnight of the
            // next day.
            if (ms >= 86400000)
                return DataHora{dataZero().addDays(static_cast<qint64>(dias) + 1), QTime(0, 0)};
            return DataHora{dataZero().addDays(static_cast<qint64>(dias)), QTime::fromMSecsSinceStartOfDay(ms)};
        }
    }
    // Other types, and serials that are not finite or lie beyond 3e6 days, raise EConvertError.
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Date)")
                            .arg(QString::fromLatin1(valor.typeName())));
}

QString valorComoTexto(const QVariant &valor)
{
    // Most values of a document are texts already.
    if (valor.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(valor.constData());
    if (!valor.isValid() || valor.isNull())
        return QString();
    if (cxEhDecimalFixo(valor))
        return valor.value<DecimalFixo>().paraTextoCurto(QLatin1Char(','));
    if (cxEhReal(valor))
        return QString::number(valor.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        // A date-time at midnight is written as the date alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return valor.toString();
    }
}

Campo formatar(TRURoFormatoCampo tipo, const QVariant &valor, int minimo, int maximo, int ocorrencias,
               bool suprimirDecimais, QChar decimalChar, Escritor quem)
{
    Campo c;
    c.minimo = minimo;
    c.maximo = maximo;

    const int casas = casasDecimais(tipo, quem);
    if (casas >= 0) {
        // Unless decimals are suppressed, the limits grow by one to count the separator.
        if (!suprimirDecimais) {
            ++c.minimo;
            ++c.maximo;
        }
        bool inteiro = false;
        if (cxEhDecimalFixo(valor)) {
            // The amounts of a document: formatted from the integer itself.
            const DecimalFixo d = valor.value<DecimalFixo>();
            // Only a zero value with zero occurrences counts as empty.
            c.vazio = ocorrencias == 0 && d.ehZero();
            // Suppression applies only to whole values: 12 gives "12", while 12.5 still gets all
            // the places.
            c.texto = suprimirDecimais && d.ehInteiro() ? d.paraTexto(0) : d.paraTexto(casas, decimalChar);
            c.texto = preencherEsquerda(c.texto, c.minimo);
            return c;
        }
        if (cxEhReal(valor)) {
            // The exact decimal text of the double (17 places), then the
            // field's places, as for any other number.
            const double d = valor.toDouble();
            if (std::isfinite(d)) {
                CxDigitos digitos(d);
                // Rounding happens in two steps, first to 17 places and then to the field's
                // places: 0.125 is exact as a double and gives 0.13 at two places.
                digitos.arredondar(17);
                c.vazio = ocorrencias == 0 && digitos.zero();
                digitos.arredondar(suprimirDecimais && std::trunc(d) == d ? 0 : casas);
                c.texto = preencherEsquerda(digitos.texto(decimalChar), c.minimo);
                return c;
            }
        }
        const std::optional<QString> exato = cxDecimalExato(valor, inteiro);
        if (!exato) {
            // Not a number: written as zero.
            c.texto = QLatin1Char('0') + decimalChar + QStringLiteral("00");
            c.vazio = ocorrencias == 0;
        } else {
            c.vazio = ocorrencias == 0 && cxZeroDecimal(*exato);
            if (suprimirDecimais && inteiro)
                c.texto = arredondarDecimal(*exato, 0);
            else
                c.texto = arredondarDecimal(*exato, casas, decimalChar);
        }
        c.texto = preencherEsquerda(c.texto, c.minimo);
        return c;
    }

    switch (tipo) {
    case fcTexto:
        c.texto = aparar(valorComoTexto(valor));
        c.vazio = c.texto.isEmpty();
        break;
    case fcTextoLiteral:
        c.texto = valorComoTexto(valor);
        c.vazio = c.texto.isEmpty();
        break;
    case fcDigitos:
        c.texto = aparar(valorComoTexto(valor));
        c.vazio = c.texto.isEmpty();
        c.conteudoInvalido = !ehSomenteDigitos(c.texto);
        break;
    case fcNumeroTexto:
        c.texto = aparar(valorComoTexto(valor));
        c.vazio = c.texto.isEmpty();
        c.texto = preencherEsquerda(c.texto, minimo);
        break;
    case fcInteiro:
    case fcInteiro64: {
        const auto n = tipo == fcInteiro
                           ? cxInteiro(valor, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())
                           : cxInteiro(valor, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        // Values outside the 32-bit range for fcInteiro, or values that cannot be read, are
        // written as 0.
        c.texto = QString::number(n.value_or(0));
        // "0" counts as empty only when there are no occurrences; the final check below exempts
        // integer kinds.
        c.vazio = c.texto == QLatin1String("0") && ocorrencias == 0;
        c.texto = preencherEsquerda(c.texto, minimo);
        break;
    }
    case fcData:
    case fcDataHora:
    case fcDataNumerica:
    case fcDataBR:
    case fcDataHoraNumerica: {
        // Writer gives fcDataHoraNumerica no text, and the final check below then marks it empty.
        if (tipo == fcDataHoraNumerica && quem == Escritor::Writer)
            break;
        const DataHora dh = comoDataHora(valor);
        // A zero date marks the field empty and writes no text.
        c.vazio = ehDataZero(dh.data);
        if (c.vazio)
            break;
        const QDate &d = dh.data;
        const QTime &t = dh.hora;
        switch (tipo) {
        case fcData: c.texto = cxDataHoraTexto(d, t, "Y-M-D", u"yyyy-MM-dd"); break;
        case fcDataHora:
            c.texto = cxDataHoraTexto(d, t, "Y-M-D", u"yyyy-MM-dd") + QLatin1Char('T') +
                      cxDataHoraTexto(d, t, "h:m:s", u"HH:mm:ss");
            break;
        case fcDataNumerica: c.texto = cxDataHoraTexto(d, t, "YMD", u"yyyyMMdd"); break;
        case fcDataBR: c.texto = cxDataHoraTexto(d, t, "D/M/Y", u"dd/MM/yyyy"); break;
        default:
            // Serves fcDataHoraNumerica: the date and time digits joined, as YYYYMMDDhhmmss.
            c.texto = cxDataHoraTexto(d, t, "YMD", u"yyyyMMdd") + cxDataHoraTexto(d, t, "hms", u"HHmmss");
            break;
        }
        break;
    }
    case fcHora:
    case fcHoraNumerica: {
        const QTime t = comoDataHora(valor).hora;
        // Midnight counts as empty, so 00:00:00 is never written.
        c.vazio = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
        if (!c.vazio)
            c.texto = tipo == fcHora ? cxDataHoraTexto(QDate(), t, "h:m:s", u"HH:mm:ss")
                                     : cxDataHoraTexto(QDate(), t, "hms", u"HHmmss");
        break;
    }
    case fcLogico:
    case fcLogicoTexto:
        // fcLogico is written only by Writer and fcLogicoTexto only by the other writers; the
        // other pairings are empty.
        if ((tipo == fcLogico) == (quem == Escritor::Writer)) {
            c.texto = valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            c.vazio = true;
        }
        break;
    default:
        // Reading kinds: this writer gives them no text.
        c.vazio = true;
        break;
    }
    // Any other kind whose text ended up empty is empty.
    if (c.texto.isEmpty() && tipo != fcInteiro && tipo != fcInteiro64)
        c.vazio = true;
    return c;
}

QString mensagem(const Campo &campo, int ocorrencias, const QVariant &valor)
{
    static const QString nenhum = QStringLiteral("Nenhum valor informado");
    QString msg;
    const qsizetype tamanho = campo.texto.size();
    // "No value" applies only when exactly one occurrence is expected, the field is empty and a
    // minimum exists. The short message needs at least one character, and too long replaces either
    // of them.
    if (ocorrencias == 1 && campo.vazio && campo.minimo > 0)
        msg = nenhum;
    else if (tamanho < campo.minimo && tamanho >= 1)
        msg = QStringLiteral("Tamanho menor que o mínimo permitido");
    if (tamanho > campo.maximo)
        msg = QStringLiteral("Tamanho maior que o máximo permitido");
    // The value is appended in brackets to the size messages, but not to "no value" or when the
    // value's text is empty.
    if (!msg.isEmpty() && msg != nenhum) {
        const QString v = valorComoTexto(valor);
        if (!v.isEmpty())
            msg += QStringLiteral(" [") + v + QLatin1Char(']');
    }
    return msg;
}

int inteiroNaPosicao(const QString &texto, int inicio, int n)
{
    // The position is 1-based: ("20240315", 5, 2) takes "03" and gives 3. Text that is not a
    // number raises EConvertError.
    const QString parte = texto.mid(inicio - 1, n);
    bool ok = false;
    const int v = parte.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(parte));
    return v;
}

int segundosNaPosicao(const QString &texto, int inicio)
{
    bool ok = false;
    // Unlike inteiroNaPosicao, unreadable seconds give 0 instead of raising.
    const int v = texto.mid(inicio - 1, 2).toInt(&ok);
    return ok ? v : 0;
}

QDate dataValida(int ano, int mes, int dia)
{
    const QDate d(ano, mes, dia);
    // Dates such as 2023-02-29 are invalid and raise EConvertError.
    if (!d.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

QTime horaValida(int hora, int minuto, int segundo)
{
    const QTime t(hora, minuto, segundo);
    if (!t.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

QString formatarAlerta(const QString &formato, const QString &id, const QString &tag, const QString &descricao,
                       const QString &msg, const QString *tagNivel)
{
    QString r = formato;
    // The placeholders are replaced in this order, so a replacement text that contains a later
    // placeholder, such as a tag holding "%MSG%", gets that one replaced as well. %TAGNIVEL% is
    // left untouched when tagNivel is null.
    if (tagNivel)
        r.replace(QLatin1StringView("%TAGNIVEL%"), *tagNivel);
    r.replace(QLatin1StringView("%TAG%"), tag);
    r.replace(QLatin1StringView("%ID%"), id);
    r.replace(QLatin1StringView("%MSG%"), msg);
    r.replace(QLatin1StringView("%DESCRICAO%"), aparar(descricao));
    return r;
}

} // namespace kv::campo
