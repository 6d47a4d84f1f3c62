#pragma once
// The save question of a screen closed while it edits.

#include <functional>

namespace kv {

// "Deseja salvar alterações antes de sair?": Yes saves, No drops the edit,
// Cancel keeps the screen. False when the screen must stay open (Cancel, or
// a save that failed and showed why). Nothing is asked when not editing.
bool ConfirmaFechamento(bool editando, const std::function<bool()> &grava, const std::function<void()> &desiste);

} // namespace kv
