#pragma once
// A toolbar button takes no focus, so a click on it would leave the field
// being typed without its exit check. The toolbar's buttons run their action
// through this: the control that has the focus gets its OnExit first (its
// containers stay entered: the focus goes nowhere), and where the focus is
// afterwards gets OnEnter again, so its entry state follows what the action
// left in it. A control whose OnExit raises keeps the focus and the action
// does not run (false).

#include <functional>

class QWidget;

namespace kv {

bool clickLeavingFocus(QWidget *button, const std::function<void()> &action);

// A button that takes the focus when pressed (a dialog's OK, a bitmap
// button) gets it before the press: the field being typed is left then,
// and when its exit check refuses (it keeps the focus) the press must not
// go on to click the button. True, once, for a press whose move of the
// focus onto `button` was refused.
bool pressRefusedFocus(QWidget *button);

} // namespace kv
