/*
 * Text helpers built on three fixed tables: the Windows-1252 upper block, the base letters of the
 * accented Latin-1 letters and the HTML Latin-1 entity names. The filters scan code units one at a
 * time, and several of them hand the input back untouched when a first pass finds nothing to
 * change. The code-page readers map each byte to one character, and the UTF-8 reader falls back to
 * them when decoding fails.
 */
#include "platform/util/Texto.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Unicode of the bytes 0x80 to 0x9F of Windows-1252; the five unassigned
// bytes keep their own value, as Windows maps them.
const char16_t txCp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Base letters of U+00C0 to U+00FF; 0 where the character is no accented
// letter (Æ, Ð, ×, Þ, ß and their lower-case forms, ÷).
const char txBaseLatin1[64] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   0,
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y'};

// HTML names of U+00A0 to U+00FF, in code order.
const char *const txEntidadesLatin1[96] = {
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
    "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro",
    "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute",
    "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute",
    "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute",
    "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
    "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde",
    "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc",
    "uuml", "yacute", "thorn", "yuml"};

// Built on first use and then shared; a function-local static is initialised only once, even when
// several threads call at the same time.
const QHash<QString, char32_t> &txEntidades()
{
    static const QHash<QString, char32_t> tabela = [] {
        QHash<QString, char32_t> t;
        t.insert(QStringLiteral("amp"), U'&');
        t.insert(QStringLiteral("lt"), U'<');
        t.insert(QStringLiteral("gt"), U'>');
        t.insert(QStringLiteral("quot"), U'"');
        t.insert(QStringLiteral("apos"), U'\'');
        // Index i names U+00A0 + i: "Eacute" sits at index 41 and gives 0xC9, É.
        for (int i = 0; i < 96; ++i)
            t.insert(QString::fromLatin1(txEntidadesLatin1[i]), char32_t(0xA0 + i));
        return t;
    }();
    return tabela;
}

// Counts every code unit up to 0x20, so NUL, tab, CR and LF are trimmed, but U+00A0 is not.
bool txEhEspacoOuControle(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

namespace kv {

// Two indices move inwards until they meet, so a text made only of blanks and controls gives an
// empty string.
QString aparar(const QString &s)
{
    qsizetype ini = 0;
    qsizetype fim = s.size();
    while (ini < fim && txEhEspacoOuControle(s.at(ini)))
        ++ini;
    while (fim > ini && txEhEspacoOuControle(s.at(fim - 1)))
        --fim;
    return s.mid(ini, fim - ini);
}

QString apararEsquerda(const QString &s)
{
    qsizetype ini = 0;
    while (ini < s.size() && txEhEspacoOuControle(s.at(ini)))
        ++ini;
    return s.mid(ini);
}

QString apararDireita(const QString &s)
{
    qsizetype fim = s.size();
    while (fim > 0 && txEhEspacoOuControle(s.at(fim - 1)))
        --fim;
    return s.left(fim);
}

QString preencherEsquerda(const QString &s, int tamanho, QChar c)
{
    if (s.size() >= tamanho)
        return s;
    // ("42", 5) gives "00042"; a length of zero or less leaves the text as it is.
    return QString(tamanho - s.size(), c) + s;
}

QString somenteDigitos(const QString &s)
{
    QString r;
    r.reserve(s.size());
    // Only '0' to '9' are kept; digits of other scripts are dropped.
    for (QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    }
    return r;
}

QString somenteLetrasEDigitos(const QString &s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            r.append(c);
    }
    return r;
}

bool ehSomenteDigitos(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QChar letraSemAcento(QChar c)
{
    const char16_t u = c.unicode();
    // The table is indexed from U+00C0: 'ã' is U+00E3, index 35, and gives 'a'. The switch below
    // covers the Windows-1252 letters outside that block.
    if (u >= 0xC0 && u <= 0xFF) {
        const char b = txBaseLatin1[u - 0xC0];
        return b ? QLatin1Char(b) : QChar();
    }
    switch (u) {
    case 0x0160: return QLatin1Char('S');
    case 0x0161: return QLatin1Char('s');
    case 0x017D: return QLatin1Char('Z');
    case 0x017E: return QLatin1Char('z');
    case 0x0178: return QLatin1Char('Y');
    default: return QChar();
    }
}

// The test in this lambda must stay equal to the one inside the loop below, or the early return
// and the loop would treat a character differently.
QString semAcentosAscii(const QString &s)
{
    // Most texts are plain ASCII already: hand them back without a copy.
    const auto precisaTrocar = [](QChar c) {
        const char16_t u = c.unicode();
        return !((u >= 0x20 && u <= 0x7E) || u == 0x08 || u == 0x0A || u == 0x0D);
    };
    if (std::none_of(s.cbegin(), s.cend(), precisaTrocar))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u <= 0x7E) || u == 0x08 || u == 0x0A || u == 0x0D) {
            r.append(c);
            continue;
        }
        // "Ação" becomes "Acao"; 'Æ' and '€' have no base letter and become blanks.
        const QChar base = letraSemAcento(c);
        r.append(base.isNull() ? QLatin1Char(' ') : base);
        // A character outside the basic plane is one blank, not two.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
    }
    return r;
}

// Forbidden code units are dropped, not replaced; a lone surrogate is dropped, while a proper pair
// is copied whole.
QString semCaracteresProibidosXml(const QString &s)
{
    const auto permitido = [](char16_t u) {
        return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
    };
    const auto limpo = [&](QChar c) { return permitido(c.unicode()); };
    if (std::all_of(s.cbegin(), s.cend(), limpo))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (permitido(c.unicode())) {
            r.append(c);
        } else if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            // A pair stands for a character beyond the basic plane, which XML allows.
            r.append(c);
            r.append(s.at(++i));
        }
    }
    return r;
}

QString reduzirEspacos(const QString &s)
{
    // Only U+0020 is merged: "a   b" gives "a b", while tabs and other blanks stay as they are.
    if (!s.contains(QLatin1StringView("  ")))
        return s;
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' ') && r.endsWith(QLatin1Char(' ')))
            continue;
        r.append(c);
    }
    return r;
}

QString escaparXml(const QString &s)
{
    QString r;
    // One extra eighth is reserved for the longer escapes.
    r.reserve(s.size() + s.size() / 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': r.append(QLatin1StringView("&amp;")); break;
        case '<': r.append(QLatin1StringView("&lt;")); break;
        case '>': r.append(QLatin1StringView("&gt;")); break;
        case '"': r.append(QLatin1StringView("&quot;")); break;
        // The apostrophe becomes a numeric reference, which desescaparXml decodes again through
        // its '#' branch.
        case '\'': r.append(QLatin1StringView("&#39;")); break;
        default: r.append(c);
        }
    }
    return r;
}

QString desescaparXml(const QString &s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    QString r;
    r.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('&')) {
            r.append(c);
            ++i;
            continue;
        }
        const qsizetype fim = s.indexOf(QLatin1Char(';'), i + 1);
        // Entity names and references are short; a far ';' belongs to text.
        if (fim < 0 || fim - i > 12) {
            r.append(c);
            ++i;
            continue;
        }
        const QString nome = s.mid(i + 1, fim - i - 1);
        char32_t codigo = 0;
        bool achou = false;
        if (nome.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            uint valor = 0;
            // A bare "&#;" or "&#x;" sets no value, so ok stays false and the text is kept.
            if (nome.size() > 2 && (nome.at(1) == QLatin1Char('x') || nome.at(1) == QLatin1Char('X')))
                valor = nome.mid(2).toUInt(&ok, 16);
            else if (nome.size() > 1)
                valor = nome.mid(1).toUInt(&ok, 10);
            // Zero, the surrogate range and values above 0x10FFFF are refused, so "&#0;" and
            // "&#xD800;" stay as written.
            if (ok && valor > 0 && valor <= 0x10FFFF && (valor < 0xD800 || valor > 0xDFFF)) {
                codigo = valor;
                achou = true;
            }
        } else {
            const auto it = txEntidades().constFind(nome);
            if (it != txEntidades().cend()) {
                codigo = it.value();
                achou = true;
            }
        }
        // Only the '&' is copied and the scan resumes on the next character, so a reference right
        // after it is still decoded: "&&amp;" gives "&&".
        if (!achou) {
            r.append(c);
            ++i;
            continue;
        }
        // fromUcs4 writes a surrogate pair for codes above U+FFFF.
        r.append(QString::fromUcs4(&codigo, 1));
        i = fim + 1;
    }
    return r;
}

QString utf8ParaTexto(const QByteArray &utf8)
{
    // A stateless decoder sees the whole array at once; one bad sequence makes the whole array,
    // not only the bad bytes, read as Windows-1252.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador.decode(utf8);
    if (decodificador.hasError())
        return cp1252ParaTexto(utf8);
    return texto;
}

QString cp1252ParaTexto(const QByteArray &bytes)
{
    // Each byte gives exactly one character, so the text is as long as the array and can be
    // written in place.
    QString r(bytes.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *d++ = (b >= 0x80 && b <= 0x9F) ? QChar(txCp1252Alto[b - 0x80]) : QChar(b);
    }
    return r;
}

QByteArray textoParaCp1252(const QString &s)
{
    QByteArray r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        // ASCII and U+00A0 to U+00FF are written as their own code. U+0080 to U+009F fall through
        // to the table search, so every byte that cp1252ParaTexto reads is written back as the
        // same byte.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r.append(static_cast<char>(u));
            continue;
        }
        // A linear search of the 32 table entries; a character found nowhere becomes '?'.
        char b = '?';
        for (int k = 0; k < 32; ++k) {
            if (txCp1252Alto[k] == u) {
                b = static_cast<char>(0x80 + k);
                break;
            }
        }
        r.append(b);
        // A surrogate pair has been written as a single '?', so its low half is skipped.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
    }
    return r;
}

} // namespace kv
