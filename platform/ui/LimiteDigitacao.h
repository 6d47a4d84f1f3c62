#pragma once
// A limit on what the user types into an edit, not on its text: at most
// `limite` characters may be typed, while the program may still put a
// longer text in (a lookup filling a code of more digits than the field
// lets the user type). The edit's own maximum length would cut that text.

class QLineEdit;

namespace kv {

void LimitaDigitacao(QLineEdit *edit, int limite);

} // namespace kv
