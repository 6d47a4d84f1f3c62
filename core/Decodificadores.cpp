/*
 * Implements the choice helpers and the small code tables that screens use to turn a stored code
 * into text and back. Keys are matched by decodificadores::mesmaChave, which compares an exact
 * decimal with another number by value and leaves everything else to QVariant's own equality.
 * Decodificar and DecodificarParaInteiro look a value up among keys. DecodificarTexto and
 * DecodificarInteiro look a key up and share decodificadoresResultado for the not-found default,
 * and the kind converters build their tables on these. Each lookup walks only as far as the
 * shorter of its two lists.
 */
#include "core/Decodificadores.h"

#include "platform/util/BaseException.h"

using kv::Decimal;

QString SeTexto(bool condicao, const QString &seVerdadeiro, const QString &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

int SeInteiro(bool condicao, int seVerdadeiro, int seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

bool SeLogico(bool condicao, bool seVerdadeiro, bool seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

Decimal SeReal(bool condicao, const Decimal &seVerdadeiro, const Decimal &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

namespace decodificadores {

// Numbers compare by value: a numeric column's 1 (an exact decimal, which Qt
// compares with nothing but itself) is the key 1 written as an integer.
// Texts and truth values keep their strict comparison.
bool mesmaChave(const QVariant &chave, const QVariant &valor)
{
    const QMetaType decimal = QMetaType::fromType<kv::Decimal>();
    const auto comparavel = [](const QVariant &v) {
        return v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Bool;
    };
    // The numeric path runs only when one side is an exact decimal and neither side is a text or a
    // truth value. A decimal 1 and an integer 1 both convert and compare equal, while a text "1"
    // goes to the strict comparison below.
    if ((chave.metaType() == decimal || valor.metaType() == decimal) && comparavel(chave) && comparavel(valor)) {
        kv::Decimal a, b;
        try {
            // A failed conversion on either side also falls through to the strict comparison.
            if (kv::Decimal::fromVariant(chave, &a) && kv::Decimal::fromVariant(valor, &b))
                return a == b;
        } catch (const kv::BaseException &) {
            // A float beyond the decimal's range equals no decimal.
            return false;
        }
    }
    return chave == valor;
}

} // namespace decodificadores

QVariant Decodificar(const QVariant &valor, const QStringList &textos, const QVariantList &chaves)
{
    QString texto;
    const qsizetype n = std::min(textos.size(), chaves.size());
    // There is no early exit, so every key is tried: keys {1, 1} with texts {"A", "B"} give "B"
    // for the value 1.
    for (qsizetype i = 0; i < n; ++i)
        if (decodificadores::mesmaChave(chaves[i], valor))
            texto = textos[i];
    return texto;
}

namespace {

// The pair found, or the first value with encontrado false.
QVariant decodificadoresResultado(qsizetype achado, const QVariantList &valores, bool &encontrado)
{
    // A matched value of -1 counts as no match, so a table can map a code to -1 to send it to the
    // default pair.
    encontrado = achado >= 0 && valores[achado] != QVariant(-1);
    if (encontrado)
        return valores[achado];
    // An empty value list gives an invalid QVariant, since there is no first value.
    return valores.isEmpty() ? QVariant() : valores.first();
}

} // namespace

QVariant DecodificarTexto(const QString &texto, const QStringList &chaves,
                          const QVariantList &valores, bool &encontrado)
{
    qsizetype achado = -1;
    const qsizetype n = std::min(chaves.size(), valores.size());
    // Stops at the first match, unlike Decodificar.
    for (qsizetype i = 0; i < n && achado < 0; ++i)
        if (chaves[i].compare(texto, Qt::CaseInsensitive) == 0)
            achado = i;
    return decodificadoresResultado(achado, valores, encontrado);
}

int DecodificarParaInteiro(const QVariant &valor, const QList<int> &inteiros,
                           const QVariantList &chaves)
{
    const qsizetype n = std::min(inteiros.size(), chaves.size());
    // The first matching key wins here, unlike Decodificar.
    for (qsizetype i = 0; i < n; ++i)
        if (decodificadores::mesmaChave(chaves[i], valor))
            return inteiros[i];
    return -1;
}

QVariant DecodificarInteiro(int valor, const QList<int> &chaves, const QVariantList &valores,
                            bool &encontrado)
{
    qsizetype achado = -1;
    const qsizetype n = std::min(chaves.size(), valores.size());
    for (qsizetype i = 0; i < n && achado < 0; ++i)
        if (chaves[i] == valor)
            achado = i;
    return decodificadoresResultado(achado, valores, encontrado);
}

QString BoolParaSN(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

namespace decodificadores {

// The code of the ordinal among the kind's codes, listed in ordinal order.
QString codigoDoOrdinal(quint8 tipo, const QStringList &codigos)
{
    QVariantList chaves;
    // Keys 0, 1, ... follow the codes in order. For freight, 1 gives "F", and 2 finds no key and
    // gives the empty text.
    for (qsizetype i = 0; i < codigos.size(); ++i)
        chaves << int(i);
    return Decodificar(int(tipo), codigos, chaves).toString();
}

} // namespace decodificadores

QString TipoFreteParaTexto(quint8 tipo)
{
    return decodificadores::codigoDoOrdinal(tipo, {QStringLiteral("C"), QStringLiteral("F")});
}

QString TipoEmissaoParaTexto(quint8 tipo)
{
    return decodificadores::codigoDoOrdinal(tipo, {QStringLiteral("P"), QStringLiteral("T")});
}

int TextoParaTipoEmissao(const QString &texto)
{
    // An unknown code reads as the first ordinal, own issue.
    bool encontrado = false;
    // "t" matches "T" ignoring case and gives 1. "X" matches nothing, so the first value, 0, comes
    // back; encontrado is never read.
    return DecodificarTexto(texto, {QStringLiteral("P"), QStringLiteral("T")}, {int(teProprio), int(teTerceiros)}, encontrado)
        .toInt();
}

QString TipoContaAPagarParaTexto(quint8 tipo)
{
    return decodificadores::codigoDoOrdinal(tipo, {QStringLiteral("CPF"), QStringLiteral("CPO")});
}
