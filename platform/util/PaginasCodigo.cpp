/*
 * Converts between QString and six single-byte code pages. On first use, each page gets a
 * character-to-byte table for its upper half, built from iconv. textoParaPaginaCodigo looks
 * characters up in that table, and paginaCodigoParaTexto inverts it on each call; bytes below 0x80
 * pass through unchanged in both directions. controlesLegiveis renders text for logs, with control
 * characters shown as bracketed names.
 */
#include "platform/util/PaginasCodigo.h"

#include "platform/util/ERURoException.h"

#include <QHash>

#include <iconv.h>

#include <array>
#include <mutex>

namespace kv {

namespace {

struct PaginaCodigo {
    int numero;
    const char *nomeIconv;
};

constexpr PaginaCodigo kPaginas[] = {
    {437, "IBM437"}, {850, "IBM850"}, {852, "IBM852"}, {860, "IBM860"}, {1250, "CP1250"}, {1252, "CP1252"},
};

// The upper half of each page, read once from the C library's converters
// (glibc ships them with every system): character to byte.
using Tabela = QHash<char16_t, char>;

Tabela montaTabela(const char *nomeIconv)
{
    Tabela tabela;
    iconv_t cd = iconv_open("UTF-16LE", nomeIconv);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw ERURoException(QStringLiteral("Página de código %1 não disponível no sistema").arg(QLatin1StringView(nomeIconv)));
    for (int b = 0x80; b <= 0xFF; ++b) {
        char entrada = static_cast<char>(b);
        char saida[8];
        char *pe = &entrada;
        char *ps = saida;
        size_t restaEntrada = 1;
        size_t restaSaida = sizeof saida;
        // Resetting the converter before each byte keeps an earlier failed conversion from leaving
        // shift state behind.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Exactly two output bytes means one UTF-16 unit, so a byte that converts to nothing or to
        // a surrogate pair is left out of the table.
        if (iconv(cd, &pe, &restaEntrada, &ps, &restaSaida) == static_cast<size_t>(-1) || ps - saida != 2)
            continue;  // a byte the page leaves undefined
        const char16_t u = static_cast<unsigned char>(saida[0]) | (static_cast<unsigned char>(saida[1]) << 8);
        // The first byte that stands for a character wins.
        if (!tabela.contains(u))
            tabela.insert(u, static_cast<char>(b));
    }
    iconv_close(cd);
    return tabela;
}

const Tabela &tabelaDe(int pagina)
{
    static std::array<Tabela, std::size(kPaginas)> tabelas;
    static std::array<std::once_flag, std::size(kPaginas)> prontas;
    for (size_t i = 0; i < std::size(kPaginas); ++i) {
        if (kPaginas[i].numero == pagina) {
            // call_once builds each table a single time, even when first calls happen
            // concurrently; if montaTabela throws, the flag stays unset and the next call tries
            // again.
            std::call_once(prontas[i], [i] { tabelas[i] = montaTabela(kPaginas[i].nomeIconv); });
            return tabelas[i];
        }
    }
    throw ERURoException(QStringLiteral("Página de código %1 não suportada").arg(pagina));
}

constexpr const char *kNomesControle[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS", "GS", "RS", "US",
};

} // namespace

bool paginaCodigoSuportada(int pagina)
{
    for (const PaginaCodigo &p : kPaginas)
        if (p.numero == pagina)
            return true;
    return false;
}

QByteArray textoParaPaginaCodigo(const QString &s, int pagina)
{
    const Tabela &tabela = tabelaDe(pagina);
    QByteArray r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u < 0x80) {
            r.append(static_cast<char>(u));
            continue;
        }
        const auto it = tabela.constFind(u);
        r.append(it != tabela.constEnd() ? *it : '?');
        // The low half of a surrogate pair is skipped, so a character beyond U+FFFF produces a
        // single '?' byte.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
    }
    return r;
}

QString paginaCodigoParaTexto(const QByteArray &bytes, int pagina)
{
    const Tabela &tabela = tabelaDe(pagina);
    // The upper half of the page, byte to character.
    QChar superior[128];
    for (QChar &c : superior)
        c = QLatin1Char('?');
    // The table keeps only the first byte for each character, so a later byte that maps to the
    // same character stays '?' on the way back.
    for (auto it = tabela.constBegin(); it != tabela.constEnd(); ++it)
        superior[static_cast<unsigned char>(it.value()) - 0x80] = QChar(it.key());
    QString r;
    r.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        r.append(u < 0x80 ? QChar(u) : superior[u - 0x80]);
    }
    return r;
}

QString controlesLegiveis(const QString &s)
{
    // Uses the standard ASCII control names from kNomesControle.
    return controlesLegiveis(s, kNomesControle);
}

QString controlesLegiveis(const QString &s, const char *const (&nomes)[32])
{
    QString r;
    // The extra quarter of capacity leaves room for bracketed names; QString grows beyond it when
    // needed.
    r.reserve(s.size() + s.size() / 4);
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // "\x02AB\r" gives "[STX]AB[CR]"; DEL and everything above 126 is written as its decimal
        // code, such as "[127]".
        if (u >= 32 && u <= 126)
            r.append(c);
        else if (u < 32 && nomes[u])
            r += QLatin1Char('[') + QLatin1StringView(nomes[u]) + QLatin1Char(']');
        else
            r += QLatin1Char('[') + QString::number(u) + QLatin1Char(']');
    }
    return r;
}

} // namespace kv
