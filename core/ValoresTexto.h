#pragma once
// Values turned into the text grids, exports and messages show, and the
// no-date rule: 01/01/1500 (and 30/12/1899 00:00:00, the zero of the
// date-time scale) stand for an absent date.

#include "platform/db/TFieldType.h"

#include <QString>
#include <QVariant>

class TField;

// Texts as they are, NULL as "", integers "#0", floating and exact decimal
// numbers "#,##0.00", booleans "Verdadeiro"/"Falso", dates "dd/MM/yyyy"
// (with the time when it is not midnight) and an empty date as
// "01/01/1500 00:00:00"; any other kind gives "".
QString VariantParaTexto(const QVariant &valor);
// A QVariantList gives a list of the same size with each element's text; a
// single value gives its text.
QVariant VariantsParaTexto(const QVariant &valores);
// True for NULL, 0, the empty text and the no-date values; False for
// booleans and everything else.
bool ValorVazio(const QVariant &valor);
// Default display width in characters of a field type.
int LarguraPorTipo(TFieldType tipo);
// Trims the field's text and collapses its runs of blanks, unless the field
// is "ususenha" (a password keeps every blank) or carries a Tag.
void NormalizaCampo(TField *campo);
