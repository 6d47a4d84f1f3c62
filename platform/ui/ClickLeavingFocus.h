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

} // namespace kv
