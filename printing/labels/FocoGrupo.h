#pragma once
// The focus entering and leaving a group of controls (a group box or a
// panel): the platform reports it for the control that has the focus only,
// and the label screens clear or prepare their entry groups as a whole.

#include <functional>

class QWidget;

namespace kv {

// Runs `aoEntrar` when the focus moves from a control of the group's window
// outside the group to one inside it, and `aoSair` the other way round.
// Another window taking the focus (a search dialog) is neither.
void AcompanhaFocoGrupo(QWidget *grupo, std::function<void()> aoEntrar, std::function<void()> aoSair);

} // namespace kv
