#pragma once
// The rules of the commission tables that need no window.

#include "platform/db/Decimal.h"

#include <QString>

namespace kv {

// The refusal of a commission outside its band (an empty maximum counts 0,
// so a positive commission needs a maximum), amounts "#,##0.00"; empty when
// the commission lies within it, limits included.
QString RecusaFaixaComissao(const Decimal &comissao, const Decimal &minimo, const Decimal &maximo);

} // namespace kv
