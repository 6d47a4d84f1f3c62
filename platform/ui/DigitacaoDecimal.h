#pragma once
// A control that takes a decimal number: the point typed into it (the
// numeric keypad's, on a Brazilian keyboard) is the decimal comma. The key
// routing turns it before any key filter of the screen sees it, so a filter
// that takes only the comma takes it too. Edits and grid columns bound to a
// decimal field are marked by the data controls themselves; a screen marks
// the plain edits it reads as numbers. What the control then holds is read
// by kv::LeNumeroDigitado.

#include <QString>

class QWidget;
class TField;

namespace kv {

void MarcaDigitacaoDecimal(QWidget *controle, bool decimal = true);
bool DigitacaoDecimal(const QWidget *controle);
// A field that holds decimals (not a whole number): its controls are marked.
bool CampoDecimal(const TField *campo);
// What a data control writes into its field from the text the user typed:
// a number field refuses a text that is no number with the one Portuguese
// refusal naming the field ('Valor inválido para o campo "Qtde".'), before
// anything is written; every other text goes to the field as it is. A grid
// names the field by its column's title (`nome`).
void EscreveTextoDigitado(TField *campo, const QString &texto, const QString &nome = QString());

} // namespace kv
