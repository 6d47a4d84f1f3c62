#pragma once
// The controls the production screens lay out many times: an edit with its
// caption above it, a figure shown in a label, and the number an edit holds.

#include "platform/db/Decimal.h"

#include <optional>

class QWidget;
class TEdit;
class TLabel;

namespace kv {

// The number an edit shows (decimal comma); none when empty or not one.
std::optional<Decimal> NumeroDoEdit(const TEdit *edit);

// The caption at (x, y) and the edit under it.
TEdit *EditRotuladoEm(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura,
                      bool somenteLeitura = false);
// A hidden edit that holds a value the screen keeps for itself.
TEdit *EditOcultoEm(QWidget *pai, const char *nome);
// A named label of a figure at (x, y), as wide as given.
TLabel *RotuloValorEm(QWidget *pai, const char *nome, int x, int y, int largura);

} // namespace kv
