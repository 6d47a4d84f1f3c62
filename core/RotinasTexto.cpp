/*
 * Pure text helpers for screens, print layouts and SQL texts. SoDigitos backs ExtraiDigitos. One
 * table of accented letters, rotinasTextoSemAcento, feeds both RemoveAcentos and
 * SoAlfanumericosSemAcento. CodigoDoItem supplies the code IndiceComboCodigo compares.
 * OrdenaPrazos and CalculaPrazoMedio convert each term with StrToInt from RotinasNumero, so a bad
 * term raises kv::EConvertError. The letter and digit tests cover ASCII only.
 */
#include "core/RotinasTexto.h"

#include "core/RotinasNumero.h"

#include <QComboBox>

#include <algorithm>

QString Replica(QChar c, int n)
{
    return QString(std::max(n, 1), c);
}

QString Alinha(const QString &texto, int largura, const QString &modo, bool truncar)
{
    // A negative value means the text is longer than the width; only that case may truncate.
    const int falta = largura - int(texto.size());
    if (falta < 0) {
        if (!truncar)
            return texto;
        if (modo == u"e" || modo == u"c")
            return texto.left(largura);
        // With mode "d", "12345" at width 3 keeps its end: "345".
        return texto.right(largura);
    }
    if (modo == u"d")
        return QString(falta, u' ') + texto;
    if (modo == u"e")
        return texto + QString(falta, u' ');
    if (modo == u"c")
        return QString(falta / 2, u' ') + texto + QString(falta - falta / 2, u' ');
    return texto;
}

QString CompletaZeros(const QString &texto, int largura)
{
    QString s;
    s.reserve(texto.size());
    // For "1.234,5" at width 8, the kept characters are "12345", padded to "00012345".
    // rightJustified does not cut, so a longer result stays whole.
    for (const QChar c : texto)
        if (c != u' ' && c != u',' && c != u'.')
            s += c;
    return s.rightJustified(largura, u'0');
}

QString TiraZerosEsquerda(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    qsizetype i = 0;
    // Only '0' is skipped, so "0a" gives "a" and "000" falls through to "0".
    while (i < texto.size() && texto[i] == u'0')
        ++i;
    if (i == texto.size())
        return QStringLiteral("0");
    return texto.mid(i);
}

QString RemoveEspacos(const QString &texto)
{
    QString s = texto;
    s.remove(u' ');
    return s;
}

QString RemoveRepetidos(const QString &texto, QChar c)
{
    QString s;
    s.reserve(texto.size());
    for (const QChar x : texto)
        if (x != c || s.isEmpty() || s.back() != c)
            s += x;
    return s;
}

namespace {

bool rotinasTextoDigito(QChar c) { return c >= u'0' && c <= u'9'; }
bool rotinasTextoLetra(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The plain letter of an accented Portuguese letter, or a null QChar.
QChar rotinasTextoSemAcento(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xC0 && u <= 0xC3) return u'A';
    if (u >= 0xE0 && u <= 0xE3) return u'a';
    if (u == 0xC7) return u'C';
    if (u == 0xE7) return u'c';
    if (u >= 0xC8 && u <= 0xCA) return u'E';
    if (u >= 0xE8 && u <= 0xEA) return u'e';
    if (u >= 0xCC && u <= 0xCE) return u'I';
    if (u >= 0xEC && u <= 0xEE) return u'i';
    if (u == 0xD1) return u'N';
    if (u == 0xF1) return u'n';
    if (u >= 0xD2 && u <= 0xD5) return u'O';
    if (u >= 0xF2 && u <= 0xF5) return u'o';
    if (u >= 0xD9 && u <= 0xDB) return u'U';
    if (u >= 0xF9 && u <= 0xFB) return u'u';
    // The null QChar tells callers, through isNull, that the character is not in the table.
    return {};
}

} // namespace

QString SoDigitos(const QString &texto)
{
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (rotinasTextoDigito(c))
            s += c;
    return s;
}

QString ExtraiDigitos(const QString &texto)
{
    return SoDigitos(texto);
}

QString SoAlfanumericos(const QString &texto)
{
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto) {
        if (rotinasTextoDigito(c))
            s += c;
        else if (rotinasTextoLetra(c))
            s += c.toUpper();
    }
    return s;
}

bool ContemLetras(const QString &texto)
{
    // Accented letters do not count, so "ção" has letters only because of 'c' and 'a'... and "ÇÃO"
    // has none.
    return std::any_of(texto.begin(), texto.end(), rotinasTextoLetra);
}

bool ContemVirgula(const QString &texto)
{
    return texto.contains(u',');
}

QString RemoveAcentos(const QString &texto, bool porcentagem, bool ponto)
{
    QString s;
    s.reserve(texto.size() + 4);
    for (const QChar c : texto) {
        if (const QChar plano = rotinasTextoSemAcento(c); !plano.isNull()) {
            s += plano;
            continue;
        }
        const char16_t u = c.unicode();
        if (u == 0xAA) {
            s += QStringLiteral("a.");
            continue;
        }
        if (u == 0xBA) {
            s += QStringLiteral("o.");
            continue;
        }
        // Accent mapping runs first, so these flags act only on '%' and '.' themselves.
        if ((porcentagem && u == u'%') || (ponto && u == u'.')) {
            s += u' ';
            continue;
        }
        const bool controle = u == 3 || u == 8 || u == 9 || u == 10 || u == 13 || u == 22 || u == 26;
        const bool imprimivel = u >= 32 && u <= 126 && u != u'\'' && u != u'^' && u != u'`' && u != u'~';
        const bool trema = u == 0xDC || u == 0xFC;
        // Any other character becomes a blank. The kept set is the listed control codes, printable
        // ASCII except ' ^ ` ~, and Ü/ü left as they are. For example, "d'água" gives "d agua".
        s += (controle || imprimivel || trema) ? c : QChar(u' ');
    }
    return s;
}

QString SoAlfanumericosSemAcento(const QString &texto)
{
    QString s;
    s.reserve(texto.size());
    // c is a copy, so it can be replaced by its plain letter before the test.
    for (QChar c : texto) {
        if (const QChar plano = rotinasTextoSemAcento(c); !plano.isNull())
            c = plano;
        else if (c.unicode() == 0xAA)
            c = u'a';
        else if (c.unicode() == 0xBA)
            c = u'o';
        // Only ASCII letters and digits survive the mapping: "Nº 5" gives "No5".
        if (rotinasTextoDigito(c) || rotinasTextoLetra(c))
            s += c;
    }
    return s;
}

QStringList QuebraTexto(const QString &texto, int largura, bool juntar, bool manterVazias)
{
    QString s = texto;
    // Replacing CR LF before the scan leaves no CR from those pairs to force a break; a lone CR
    // still does.
    if (juntar)
        s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));

    QStringList linhas;
    QString linha;
    // Each line is trimmed when emitted, and an empty one is dropped unless manterVazias is set.
    const auto emite = [&] {
        const QString t = linha.trimmed();
        if (manterVazias || (!t.isEmpty() && t != u" "))
            linhas << t;
        linha.clear();
    };

    qsizetype pos = 0;
    const qsizetype n = s.size();
    while (pos < n) {
        // A word carries the blank that ended the previous one in front.
        QString palavra;
        bool quebra = false;
        // A line feed is skipped, and a carriage return ends the word and forces a break. Blanks
        // met before the word's first other character pile up at its front.
        while (pos < n) {
            const QChar c = s[pos];
            if (c == u'\r') {
                quebra = true;
                ++pos;
                break;
            }
            if (c == u'\n') {
                ++pos;
                continue;
            }
            if (c == u' ' && !palavra.isEmpty())
                break;
            palavra += c;
            ++pos;
        }
        // At width 10 with line "hello" (5), the word " world" (6) makes 11. That is over the
        // width, so "hello" is emitted and " world" starts the next line. A total of exactly 10 is
        // appended and emitted. A total of 9 is appended.
        if (linha.size() + palavra.size() >= largura || quebra) {
            if (linha.size() + palavra.size() <= largura) {
                linha += palavra;
                emite();
            } else {
                emite();
                linha = palavra;
            }
        } else {
            linha += palavra;
        }
    }
    // The unfinished last line is emitted only if it holds something.
    if (!linha.isEmpty())
        emite();
    return linhas;
}

QString CodigoDoItem(const QString &texto)
{
    const QString t = texto.trimmed();
    qsizetype fim = 0;
    // The code ends at the first '-' or blank: "ABC" gives "ABC", and "-5" gives "".
    while (fim < t.size() && t[fim] != u'-' && t[fim] != u' ')
        ++fim;
    return t.left(fim).trimmed();
}

int IndiceComboCodigo(const QComboBox *combo, const QString &codigo)
{
    // combo must not be null. The items are searched in order, and the first match wins.
    for (int i = 0; i < combo->count(); ++i)
        if (CodigoDoItem(combo->itemText(i)) == codigo)
            return i;
    return -1;
}

int ContaItens(const QString &texto)
{
    if (texto.isEmpty())
        return 0;
    const int n = int(texto.count(u';'));
    // The count of ';' plus one, unless the text ends with ';'. So ";" gives 1, and "a;;b" gives
    // 3, counting the empty item.
    return texto.endsWith(u';') ? n : n + 1;
}

QString OrdenaPrazos(const QString &texto)
{
    // " 60; 30;;" becomes the items 60 and 30 and returns "30;60"; duplicates stay.
    const QStringList itens = RemoveEspacos(texto).split(u';', Qt::SkipEmptyParts);
    std::vector<int> prazos;
    prazos.reserve(itens.size());
    // A term that is no whole number raises the conversion's own error.
    for (const QString &item : itens)
        prazos.push_back(StrToInt(item));
    std::sort(prazos.begin(), prazos.end());
    QStringList saida;
    for (const int p : prazos)
        saida << QString::number(p);
    return saida.join(u';');
}

int CalculaPrazoMedio(const QString &texto)
{
    if (texto.isEmpty())
        return 0;
    // Empty items are kept here, so "30;" raises. "30;45" sums to 75 and gives 37. The 64-bit sum
    // keeps many long terms from overflowing.
    const QStringList itens = texto.split(u';');
    qint64 soma = 0;
    for (const QString &item : itens)
        soma += StrToInt(item);
    return int(soma / itens.size());
}

int UltimaPosicao(const QString &parte, const QString &texto)
{
    // lastIndexOf gives -1 when absent, so the result is 0. "a" in "banana" is at index 5, giving
    // 6.
    return int(texto.lastIndexOf(parte)) + 1;
}

QString RetiraPalavra(const QString &texto, const QString &modo)
{
    QString s = texto;
    int abertos = 0;
    int fechados = 0;
    // Scanning back from the end, ')' raises fechados and '(' raises abertos. A blank or '(' stops
    // the scan only when the two counts are equal. "select sum(a b)" gives "select ", keeping the
    // blank before the word.
    if (modo == u"u") {
        while (!s.isEmpty() && s.back() == u' ')
            s.chop(1);
        while (!s.isEmpty()) {
            const QChar c = s.back();
            if ((c == u' ' || c == u'(') && abertos == fechados)
                break;
            if (c == u'(')
                ++abertos;
            else if (c == u')')
                ++fechados;
            s.chop(1);
        }
        return s;
    }
    if (s.isEmpty())
        return s;
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // The scan skips leading blanks and stops at a blank or comma outside parentheses. The rest is
    // returned from that separator on, so "f(x, y) z" gives " z" and "a, b" gives ", b".
    while (i < s.size()) {
        const QChar c = s[i];
        if ((c == u' ' || c == u',') && abertos == fechados)
            break;
        if (c == u'(')
            ++abertos;
        else if (c == u')')
            ++fechados;
        ++i;
    }
    return s.mid(i);
}
