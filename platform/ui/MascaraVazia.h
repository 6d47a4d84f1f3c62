#pragma once
// Where typing starts in a masked edit that holds nothing yet.

class QLineEdit;

namespace kv {

// The first blank of a masked edit that holds nothing but its literals and
// blanks; -1 once anything is typed, or when the edit has no mask. A click
// into such an edit puts the cursor there, wherever the click fell (every
// `EditBase` does so), and so does the grid's masked cell editor.
int PrimeiroBrancoMascaraVazia(const QLineEdit *edit);

} // namespace kv
