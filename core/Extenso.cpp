#include "core/Extenso.h"

#include "core/SqlHelpers.h"

#include <QVariant>

#include <array>
#include <utility>
#include <vector>

using kv::Decimal;

namespace {

constexpr std::array<const char16_t *, 20> extensoUnidades = {
    u"", u"um", u"dois", u"três", u"quatro", u"cinco", u"seis", u"sete", u"oito", u"nove",
    u"dez", u"onze", u"doze", u"treze", u"quatorze", u"quinze", u"dezesseis", u"dezessete",
    u"dezoito", u"dezenove"};
constexpr std::array<const char16_t *, 10> extensoDezenas = {
    u"", u"", u"vinte", u"trinta", u"quarenta", u"cinquenta", u"sessenta", u"setenta",
    u"oitenta", u"noventa"};
constexpr std::array<const char16_t *, 10> extensoCentenas = {
    u"", u"cem", u"duzentos", u"trezentos", u"quatrocentos", u"quinhentos", u"seiscentos",
    u"setecentos", u"oitocentos", u"novecentos"};
// Index 0 is the units group.
constexpr std::array<const char16_t *, 8> extensoEscalasPlural = {
    u"", u" mil", u" milhões", u" bilhões", u" trilhões", u" quadrilhões", u" quinqualhões",
    u" sextalhões"};
constexpr std::array<const char16_t *, 8> extensoEscalasSingular = {
    u"", u" mil", u" milhão", u" bilhão", u" trilhão", u" quadrilhão", u" quinqualhão",
    u" sextalhão"};
constexpr std::array<const char16_t *, 12> extensoMeses = {
    u"janeiro", u"fevereiro", u"março", u"abril", u"maio", u"junho", u"julho", u"agosto",
    u"setembro", u"outubro", u"novembro", u"dezembro"};

QString extensoGrupo(int h, int t, int u)
{
    const int dezena = 10 * t + u;
    QString centena;
    if (h == 1 && dezena != 0)
        centena = QStringLiteral("cento");
    else
        centena = QString::fromUtf16(extensoCentenas[size_t(h)]);
    QString dez;
    QString uni;
    if (t < 2) {
        uni = QString::fromUtf16(extensoUnidades[size_t(dezena)]);
    } else {
        dez = QString::fromUtf16(extensoDezenas[size_t(t)]);
        uni = QString::fromUtf16(extensoUnidades[size_t(u)]);
    }
    QString r = centena;
    if (h != 0 && dezena != 0)
        r += QStringLiteral(" e ");
    r += dez;
    if (!dez.isEmpty() && !uni.isEmpty())
        r += QStringLiteral(" e ");
    return r + uni;
}

// A whole number given by its decimal digits; empty for zero. With
// `exatoEmMilhoes` it tells whether the number ends in a scale of millions or
// above ("dois milhões"), which takes "de" before the currency.
QString extensoNumero(const QString &digitos, bool *exatoEmMilhoes = nullptr)
{
    if (exatoEmMilhoes)
        *exatoEmMilhoes = false;
    QString s = digitos;
    while (s.size() > 1 && s[0] == u'0')
        s.remove(0, 1);
    if (s == u"0")
        return {};
    // Eight scale words exist: a longer number keeps its last 24 digits.
    const int grupos = std::min(int((s.size() + 2) / 3), 8);
    s = s.rightJustified(3 * grupos, u'0').right(3 * grupos);
    std::vector<std::pair<int, QString>> partes; // scale index, its words
    for (int k = grupos; k >= 1; --k) {
        const QString g = s.mid(3 * (grupos - k), 3);
        const QString palavras = extensoGrupo(g[0].digitValue(), g[1].digitValue(), g[2].digitValue());
        if (!palavras.isEmpty())
            partes.emplace_back(k - 1, palavras + QString::fromUtf16(g == u"001" ? extensoEscalasSingular[size_t(k - 1)]
                                                                                 : extensoEscalasPlural[size_t(k - 1)]));
    }
    QString total;
    for (size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) {
            // After millions and above, what follows is joined by "e" when it
            // is one round group ("um milhão e um", "dois milhões e quinhentos
            // mil"), by a comma otherwise; below them the words run on as
            // they always did ("um mil um").
            if (partes[i - 1].first >= 2) {
                const QString g = s.mid(3 * (grupos - 1 - partes[i].first), 3);
                const bool redondo = g[0] == u'0' || g.mid(1) == u"00";
                total += i + 1 == partes.size() && redondo ? QStringLiteral(" e ") : QStringLiteral(", ");
            } else {
                total += u' ';
            }
        }
        total += partes[i].second;
    }
    if (exatoEmMilhoes)
        *exatoEmMilhoes = partes.back().first >= 2;
    return total;
}

} // namespace

QString ValorPorExtenso(bool moeda, const Decimal &valor)
{
    // Amounts in words are never negative; the sign is not written.
    const Decimal v = valor.abs();
    Decimal inteiro = v.truncate(0);
    Decimal centavos = (v - inteiro).multiply(Decimal(100), 0, kv::Rounding::HalfEven);
    // 1.999 is two reais, not "um real e cem centavos".
    if (centavos == Decimal(100)) {
        inteiro += Decimal(1);
        centavos = Decimal();
    }
    bool exatoEmMilhoes = false;
    QString i = extensoNumero(inteiro.toString(0, kv::Rounding::TowardZero), &exatoEmMilhoes);
    QString c = extensoNumero(centavos.toString(0, kv::Rounding::TowardZero));
    if (i.isEmpty() && c.isEmpty())
        i = QStringLiteral("zero");
    if (moeda) {
        if (i == u"um")
            i += QStringLiteral(" real");
        else if (exatoEmMilhoes)
            i += QStringLiteral(" de reais");
        else if (!i.isEmpty())
            i += QStringLiteral(" reais");
        if (c == u"um")
            c += QStringLiteral(" centavo");
        else if (!c.isEmpty())
            c += QStringLiteral(" centavos");
    }
    if (!i.isEmpty() && !c.isEmpty())
        return i + QStringLiteral(" e ") + c;
    return i + c;
}

QString DataPorExtenso(const QDate &data)
{
    const QVariantList partes =
        RetornaValor(QStringLiteral("select extract(Day from :0),extract(Month from :1),extract(Year from :2)"),
                     QVariantList{data, data, data})
            .toList();
    Decimal dia;
    Decimal mes;
    Decimal ano;
    Decimal::fromVariant(partes.value(0), &dia);
    Decimal::fromVariant(partes.value(1), &mes);
    Decimal::fromVariant(partes.value(2), &ano);
    const int m = mes.toInt();
    const QString nomeMes = m >= 1 && m <= 12 ? QString::fromUtf16(extensoMeses[size_t(m - 1)]) : QString();
    return ValorPorExtenso(false, dia) + QStringLiteral(" de ") + nomeMes + QStringLiteral(" de ")
           + ValorPorExtenso(false, ano);
}
