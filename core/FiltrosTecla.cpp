/*
 * Key filters that replace a refused key with a null QChar and may rewrite an accepted one. The
 * small helpers compare plain UTF-16 code units, so only ASCII letters and digits count as letters
 * and digits.
 */
#include "core/FiltrosTecla.h"

#include "core/FormatSettings.h"

namespace filtrostecla {

constexpr char16_t Backspace = 8, Enter = 13;

bool entre(QChar c, char de, char ate)
{
    return c.unicode() >= char16_t(de) && c.unicode() <= char16_t(ate);
}

bool letra(QChar c)
{
    return entre(c, 'A', 'Z') || entre(c, 'a', 'z');
}

bool digito(QChar c)
{
    return entre(c, '0', '9');
}

QChar maiuscula(QChar c)
{
    // Only a to z are shifted by 32 to A to Z; anything else, accented letters included, is
    // returned unchanged.
    return entre(c, 'a', 'z') ? QChar(c.unicode() - 32) : c;
}

} // namespace filtrostecla

using namespace filtrostecla;

void TiraAcento(QChar &key)
{
    static const struct {
        const char16_t *acentuadas;
        char16_t letra;
    } trocas[] = {
        {u"ÀÁÂÃàáâã", u'A'}, {u"Çç", u'C'},     {u"ÈÉÊèéê", u'E'},
        {u"ÌÍÎìíî", u'I'},   {u"ÒÓÔÕòóôõ", u'O'}, {u"ÙÚÛÜùúûü", u'U'},
    };
    // Accents are folded first, so 'ç' or 'é' reaches the check below as 'C' or 'E' and passes; an
    // unlisted non-ASCII letter is refused.
    for (const auto &t : trocas)
        if (QStringView(t.acentuadas).contains(key))
            key = QChar(t.letra);

    const char16_t c = key.unicode();
    const bool passa = c == 3 || c == Backspace || c == 9 || c == 10 || c == Enter || c == 22 || c == 26
                       || c == ' ' || (c >= 33 && c <= 126 && c != '\'' && c != '^' && c != '`' && c != '~')
                       || c == 0xA7 || c == 0xAA || c == 0xBA;
    key = passa ? maiuscula(key) : QChar();
}

void SoNumero(QChar &key)
{
    if (!(key == Backspace || key == Enter || key == QLatin1Char(',') || digito(key)))
        key = QChar();
}

void SoLetras(QChar &key)
{
    if (!(key == Backspace || key == Enter || letra(key)))
        key = QChar();
}

void SoSimNao(QChar &key, bool maiusculas)
{
    if (!(key == Backspace || key == Enter || QStringView(u"SNsn").contains(key)))
        key = QChar();
    else if (maiusculas)
        key = key.toUpper();
}

void TeclaMaiuscula(QChar &key)
{
    if (key == Backspace || key == Enter || QStringView(u"-./").contains(key) || digito(key) || letra(key))
        key = maiuscula(key);
    else
        key = QChar();
}

void SoListaNumeros(QChar &key)
{
    const char16_t c = key.unicode();
    if (!(c == 3 || c == Backspace || c == 9 || c == Enter || c == 22 || c == 26 || c == ' ' || c == '-'
          || digito(key) || c == ';' || c == '?'))
        key = QChar();
}

void FiltraValor(QChar &key, const QString &texto, bool aceitaNegativo, bool variasVirgulas)
{
    // Both ',' and '.' become the separator from FormatSettings and the function returns, so the
    // check below never sees them.
    const QChar separador = FormatSettings().DecimalSeparator;
    if (key == QLatin1Char(',') || key == QLatin1Char('.')) {
        key = separador;
        // The whole current text is searched, so with '1,5' already in the field a second
        // separator is refused.
        if (!variasVirgulas && texto.contains(separador))
            key = QChar();
        return;
    }
    if (!(key == Backspace || key == Enter || digito(key) || (aceitaNegativo && key == QLatin1Char('-'))))
        key = QChar();
}
