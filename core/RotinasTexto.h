#pragma once
// Text chores shared by every screen and print layout: padding and
// alignment, digit and accent filters, word wrapping, taking SQL texts apart
// and the small list formats (payment terms "30;60;90", combo items
// "12 - Descrição"). All pure functions.

#include <QString>
#include <QStringList>

class QComboBox;

// n copies of the character; n below 1 still gives one.
QString Replica(QChar c, int n);

// Mode "d" right-aligns, "e" left-aligns, "c" centres (an odd leftover blank
// goes after); any other mode leaves the text as it is. A longer text stays
// whole unless truncar is set: then "e" and "c" keep its first characters
// and every other mode its last.
QString Alinha(const QString &texto, int largura, const QString &modo, bool truncar);

// Blanks, "," and "." removed, then zeros on the left up to the width.
QString CompletaZeros(const QString &texto, int largura);
// "0012" gives "12"; a text of zeros gives "0"; empty stays empty.
QString TiraZerosEsquerda(const QString &texto);
QString RemoveEspacos(const QString &texto);
// Every run of the character collapsed to one occurrence.
QString RemoveRepetidos(const QString &texto, QChar c);

QString SoDigitos(const QString &texto);
QString ExtraiDigitos(const QString &texto);
// ASCII digits and letters only, letters in capitals.
QString SoAlfanumericos(const QString &texto);
bool ContemLetras(const QString &texto);
bool ContemVirgula(const QString &texto);

// Accented Portuguese letters to plain ones ("ª" gives "a.", "º" "o."),
// optionally "%" and "." to blanks; then whatever a plain-text printer or
// the database literal would choke on becomes a blank.
QString RemoveAcentos(const QString &texto, bool porcentagem = false, bool ponto = false);
// The same letter replacements ("ª" gives "a", "º" "o"), then letters and
// digits only: for vehicle plates and names put into literals.
QString SoAlfanumericosSemAcento(const QString &texto);

// Word wrap to the width. juntar turns CR LF pairs into blanks, otherwise a
// CR forces a line break; manterVazias keeps the empty lines. A word longer
// than the width stands alone on its line, uncut.
QStringList QuebraTexto(const QString &texto, int largura, bool juntar, bool manterVazias);

// "12 - Descrição" gives "12".
QString CodigoDoItem(const QString &texto);
// Index of the first item whose code is the given one, -1 when none.
int IndiceComboCodigo(const QComboBox *combo, const QString &codigo);

// Items of a ";" list ("30;60;90" and "30;60;90;" both give 3).
int ContaItens(const QString &texto);
// The payment terms sorted ascending, joined without a final ";". An item
// that is not a number raises the conversion error.
QString OrdenaPrazos(const QString &texto);
// The average of the ";"-separated day numbers, remainder discarded; the
// empty text gives 0. An element that is not a number (an empty one
// included) raises the conversion error.
int CalculaPrazoMedio(const QString &texto);

// 1-based position of the last occurrence, 0 when none.
int UltimaPosicao(const QString &parte, const QString &texto);
// Removes the last word (mode "u") or the first word (any other mode) of an
// SQL text, a parenthesised expression counting as part of its word.
QString RetiraPalavra(const QString &texto, const QString &modo);
