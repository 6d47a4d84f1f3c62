#pragma once
// Where typing starts in a masked edit that holds nothing yet, and the
// text a field gives to an edit of its mask.

#include <QString>

class QLineEdit;
class TField;

namespace kv {

// The first blank of a masked edit that holds nothing but its literals and
// blanks; -1 once anything is typed, or when the edit has no mask. A click
// into such an edit puts the cursor there, wherever the click fell (every
// `EditBase` does so), and so does the grid's masked cell editor.
int PrimeiroBrancoMascaraVazia(const QLineEdit *edit);

// The text a field puts into an edit of the mask: its edit text while it
// is typed in (its display text when `exibido`), but a date's year as the
// two digits a mask of a two-digit year ("!99/99/00") has room for, so
// that "25/11/2026" is not cut to "25/11/20" and read back as 2020.
// `TDBEdit` and the grid's masked cell editor both ask it.
QString TextoDoCampoNaMascara(const TField *campo, const QString &mascara, bool exibido = false);

} // namespace kv
