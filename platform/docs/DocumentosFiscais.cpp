#include "platform/docs/DocumentosFiscais.h"

#include <array>
#include <cstdint>

namespace kv::docs {

namespace {

bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// 0 when the remainder is 0 or 1, otherwise 11 - remainder: the usual
// modulus-11 check digit of CPF, CNPJ and most state registrations.
int modulo11(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// CPF: the first digit weighs 10..2 over the nine base digits, the second
// 11..2 over the base and the first digit. Returns -1 for a non-digit.
bool calculaDigitosCpf(const QChar *s, int &dv1, int &dv2)
{
    int soma1 = 0;
    int soma2 = 0;
    for (int i = 0; i < 9; ++i) {
        if (!ehDigito(s[i]))
            return false;
        const int d = s[i].unicode() - '0';
        soma1 += d * (10 - i);
        soma2 += d * (11 - i);
    }
    dv1 = modulo11(soma1);
    dv2 = modulo11(soma2 + dv1 * 2);
    return true;
}

// CNPJ: every character is worth its code minus 48, so the numeric form and
// the alphanumeric one (capital letters in the base) share one computation.
bool calculaDigitosCnpj(const QChar *s, int &dv1, int &dv2)
{
    static constexpr int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int pesos2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int soma1 = 0;
    int soma2 = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = s[i];
        if (!ehDigito(c) && !(c >= u'A' && c <= u'Z'))
            return false;
        const int v = c.unicode() - 48;
        soma1 += v * pesos1[i];
        soma2 += v * pesos2[i];
    }
    dv1 = modulo11(soma1);
    dv2 = modulo11(soma2 + dv1 * 2);
    return true;
}

} // namespace

bool cpfValido(const QString &cpf)
{
    if (cpf.size() != 11)
        return false;
    const QChar *s = cpf.constData();
    int dv1 = 0;
    int dv2 = 0;
    if (!calculaDigitosCpf(s, dv1, dv2))
        return false;
    if (s[9].unicode() != '0' + dv1 || s[10].unicode() != '0' + dv2)
        return false;
    // Eleven equal digits pass the arithmetic but were never issued.
    for (int i = 1; i < 11; ++i)
        if (s[i] != s[0])
            return true;
    return false;
}

bool cnpjValido(const QString &cnpj)
{
    if (cnpj.size() != 14)
        return false;
    const QChar *s = cnpj.constData();
    int dv1 = 0;
    int dv2 = 0;
    if (!calculaDigitosCnpj(s, dv1, dv2))
        return false;
    return s[12].unicode() == '0' + dv1 && s[13].unicode() == '0' + dv2;
}

QString digitosCpf(const QString &base9)
{
    int dv1 = 0;
    int dv2 = 0;
    if (base9.size() != 9 || !calculaDigitosCpf(base9.constData(), dv1, dv2))
        return {};
    return QString(QChar('0' + dv1)) + QChar('0' + dv2);
}

QString digitosCnpj(const QString &base12)
{
    int dv1 = 0;
    int dv2 = 0;
    if (base12.size() != 12 || !calculaDigitosCnpj(base12.constData(), dv1, dv2))
        return {};
    return QString(QChar('0' + dv1)) + QChar('0' + dv2);
}

// ---------------------------------------------------------------------------
// State registrations: one row per form of number of each state. A row names
// its length, the fixed prefix it must carry (alternatives separated by
// blanks, compared at a given offset) and up to two check digits; each check
// digit lists a weight per position (0 = position left out) and the reduction
// that turns the weighted sum into the digit.

namespace {

enum class Reducao : std::uint8_t {
    E11, // 0 for remainder 0 or 1, otherwise 11 - remainder
    D11, // 11 - remainder, less 10 when that gives 10 or 11
    R11, // the remainder itself, 10 giving 0
    M10, // 0 when the sum ends in 0, otherwise 10 - last digit
    N9,  // sum mod 9
    AM,  // 11 - sum below 11 (so an all-zero body has no digit), else E11
    AP,  // sum and digit shifted by the range of the number
    GO,  // remainder 1 gives 1 inside a range of old numbers
    MG,  // alternating 1,2 weights over the number with a 0 inserted
};

struct DigitoIE {
    int posicao; // 1-based position of the check digit
    Reducao reducao;
    std::array<std::int8_t, 14> pesos;
};

struct FormaIE {
    const char *uf;
    int tamanho;
    bool rural;           // São Paulo rural producer: "P" before the digits
    int deslocamentoFixo; // where the fixed part starts (0-based)
    const char *fixos;    // allowed fixed parts, blank-separated; "" = none
    int nDigitos;
    DigitoIE digitos[2];
};

using R = Reducao;

constexpr std::array<std::int8_t, 14> P9a2 = {9, 8, 7, 6, 5, 4, 3, 2};

// Where a state has two forms told apart only by a digit (Bahia picks its
// modulus by the first digit of 8-digit and the second of 9-digit numbers),
// each form is its own row.
const FormaIE tabelaIE[] = {
    {"AC", 13, false, 0, "01", 2,
     {{12, R::E11, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}},
      {13, R::E11, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"AL", 9, false, 0, "240 243 245 247 248", 1, {{9, R::E11, P9a2}}},
    {"AM", 9, false, 0, "", 1, {{9, R::AM, P9a2}}},
    {"AP", 9, false, 0, "03", 1, {{9, R::AP, P9a2}}},
    {"BA", 8, false, 0, "0 1 2 3 4 5 8", 2,
     {{8, R::M10, {7, 6, 5, 4, 3, 2}}, {7, R::M10, {8, 7, 6, 5, 4, 3, 0, 2}}}},
    {"BA", 8, false, 0, "6 7 9", 2,
     {{8, R::E11, {7, 6, 5, 4, 3, 2}}, {7, R::E11, {8, 7, 6, 5, 4, 3, 0, 2}}}},
    {"BA", 9, false, 1, "0 1 2 3 4 5 8", 2,
     {{9, R::M10, {8, 7, 6, 5, 4, 3, 2}}, {8, R::M10, {9, 8, 7, 6, 5, 4, 3, 0, 2}}}},
    {"BA", 9, false, 1, "6 7 9", 2,
     {{9, R::E11, {8, 7, 6, 5, 4, 3, 2}}, {8, R::E11, {9, 8, 7, 6, 5, 4, 3, 0, 2}}}},
    {"CE", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    {"DF", 13, false, 0, "07 08", 2,
     {{12, R::E11, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}},
      {13, R::E11, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"ES", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    {"GO", 9, false, 0, "10 11 15 20 21 22 23 24 25 26 27 28 29", 1, {{9, R::GO, P9a2}}},
    {"MA", 9, false, 0, "12", 1, {{9, R::E11, P9a2}}},
    {"MG", 13, false, 0, "", 2,
     {{12, R::MG, {}}, {13, R::E11, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"MS", 9, false, 0, "28", 1, {{9, R::E11, P9a2}}},
    {"MT", 11, false, 0, "", 1, {{11, R::E11, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"PA", 9, false, 0, "15 75", 1, {{9, R::E11, P9a2}}},
    {"PB", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    {"PE", 9, false, 0, "", 2,
     {{8, R::E11, {8, 7, 6, 5, 4, 3, 2}}, {9, R::E11, P9a2}}},
    {"PE", 14, false, 0, "", 1, {{14, R::D11, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"PI", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    {"PR", 10, false, 0, "", 2,
     {{9, R::E11, {3, 2, 7, 6, 5, 4, 3, 2}}, {10, R::E11, {4, 3, 2, 7, 6, 5, 4, 3, 2}}}},
    {"RJ", 8, false, 0, "", 1, {{8, R::E11, {2, 7, 6, 5, 4, 3, 2}}}},
    {"RN", 9, false, 0, "20", 1, {{9, R::E11, P9a2}}},
    {"RN", 10, false, 0, "20", 1, {{10, R::E11, {10, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"RO", 14, false, 0, "", 1, {{14, R::D11, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"RR", 9, false, 0, "24", 1, {{9, R::N9, {1, 2, 3, 4, 5, 6, 7, 8}}}},
    {"RS", 10, false, 0, "", 1, {{10, R::E11, {2, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    {"SC", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    {"SE", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    {"SP", 12, false, 0, "", 2,
     {{9, R::R11, {1, 3, 4, 5, 6, 7, 8, 10}}, {12, R::R11, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}}}},
    // Rural producer: only the ninth digit is a check digit.
    {"SP", 12, true, 0, "", 1, {{9, R::R11, {1, 3, 4, 5, 6, 7, 8, 10}}}},
    {"TO", 9, false, 0, "", 1, {{9, R::E11, P9a2}}},
    // The older form carries a kind code in d3d4 that stays out of the sum.
    {"TO", 11, false, 2, "01 02 03 99", 1, {{11, R::E11, {9, 8, 0, 0, 7, 6, 5, 4, 3, 2}}}},
};

// d1..d8 read as one integer, leading zeros included.
int corpoOitoDigitos(const int *d)
{
    int n = 0;
    for (int i = 0; i < 8; ++i)
        n = n * 10 + d[i];
    return n;
}

bool digitoConfere(const DigitoIE &dv, const int *d, int tamanho)
{
    const int alvo = d[dv.posicao - 1];
    if (dv.reducao == R::MG) {
        // The municipality code is followed by a 0 before the remaining
        // digits; products of two digits count as the sum of their digits.
        int seq[12];
        seq[0] = d[0];
        seq[1] = d[1];
        seq[2] = d[2];
        seq[3] = 0;
        for (int i = 3; i < 11; ++i)
            seq[i + 1] = d[i];
        int soma = 0;
        for (int i = 0; i < 12; ++i) {
            const int p = seq[i] * (i % 2 == 0 ? 1 : 2);
            soma += p / 10 + p % 10;
        }
        return alvo == (10 - soma % 10) % 10;
    }

    int soma = 0;
    for (int i = 0; i < tamanho && i < 14; ++i)
        soma += dv.pesos[i] * d[i];
    const int r = soma % 11;
    switch (dv.reducao) {
    case R::E11:
        return alvo == (r < 2 ? 0 : 11 - r);
    case R::D11: {
        int v = 11 - r;
        if (v >= 10)
            v -= 10;
        return alvo == v;
    }
    case R::R11:
        return alvo == r % 10;
    case R::M10:
        return alvo == (soma % 10 == 0 ? 0 : 10 - soma % 10);
    case R::N9:
        return alvo == soma % 9;
    case R::AM:
        // 11 - sum is 10 or 11 for sums 0 and 1: no digit fits.
        return soma < 11 ? alvo == 11 - soma : alvo == (r < 2 ? 0 : 11 - r);
    case R::AP: {
        const int n = corpoOitoDigitos(d);
        int p = 0;
        int x = 0;
        if (n <= 3017000) {
            p = 5;
        } else if (n <= 3019022) {
            p = 9;
            x = 1;
        }
        int v = 11 - (soma + p) % 11;
        if (v == 10)
            v = 0;
        else if (v == 11)
            v = x;
        return alvo == v;
    }
    case R::GO: {
        const int n = corpoOitoDigitos(d);
        if (r == 0)
            return alvo == 0;
        if (r == 1) {
            // The old number 11094402 was issued with either digit.
            if (n == 11094402)
                return alvo == 0 || alvo == 1;
            return alvo == (n >= 10103105 && n <= 10119997 ? 1 : 0);
        }
        return alvo == 11 - r;
    }
    case R::MG:
        break;
    }
    return false;
}

bool parteFixaConfere(const FormaIE &f, const int *d)
{
    if (!*f.fixos)
        return true;
    // Each alternative is a run of digits; all alternatives of a row have the
    // length of the first.
    const char *p = f.fixos;
    while (*p) {
        int i = 0;
        bool igual = true;
        for (; p[i] && p[i] != ' '; ++i)
            if (d[f.deslocamentoFixo + i] != p[i] - '0')
                igual = false;
        if (igual)
            return true;
        p += i;
        if (*p == ' ')
            ++p;
    }
    return false;
}

} // namespace

bool inscricaoEstadualValida(const QString &uf, const QString &ie)
{
    int d[14];
    int n = 0;
    bool rural = false;
    bool primeiro = true;
    for (const QChar c : ie) {
        if (c == u'.' || c == u'-' || c == u'/' || c == u' ')
            continue;
        if (primeiro && (c == u'P' || c == u'p')) {
            rural = true;
            primeiro = false;
            continue;
        }
        primeiro = false;
        if (!ehDigito(c) || n == 14)
            return false;
        d[n++] = c.unicode() - '0';
    }
    if (n == 0)
        return false;
    const QString estado = uf.trimmed().toUpper();
    for (const FormaIE &f : tabelaIE) {
        if (estado != QLatin1String(f.uf) || f.tamanho != n || f.rural != rural)
            continue;
        if (!parteFixaConfere(f, d))
            continue;
        bool ok = true;
        for (int i = 0; i < f.nDigitos && ok; ++i)
            ok = digitoConfere(f.digitos[i], d, n);
        if (ok)
            return true;
    }
    return false;
}

} // namespace kv::docs
