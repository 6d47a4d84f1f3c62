#pragma once
// The formulas both price policies share. Every intermediate value carries
// ten decimals with halves to even; only the callers round further.

#include "platform/db/Decimal.h"

namespace kv {

// custo / (1 - percentual / 100) with `decimals` decimals, halves to even.
// A percentage of exactly 100 has no price: EZeroDivide, or EInvalidOp when
// the cost is 0 too. Above 100 the price comes out negative, as it stands.
Decimal PrecoPorDeducoes(const Decimal &custo, const Decimal &percentual, int decimals = Decimal::Scale);

// percentual % of valor.
Decimal PercentualDe(const Decimal &percentual, const Decimal &valor);

// Net margin left by price `preco`: 100 - (deducoes + custo / preco x 100);
// 0 when the price is not positive.
Decimal MargemLiquida(const Decimal &deducoes, const Decimal &custo, const Decimal &preco);

// (preco - custo) / custo x 100; 0 when the cost is not positive.
Decimal Markup(const Decimal &preco, const Decimal &custo);

// One consumption tax on a price, lessened by its reduction only when the
// reduction is positive.
Decimal TributoComReducao(const Decimal &preco, const Decimal &aliquota, const Decimal &reducao);

// The municipal IBS, the state IBS and the CBS on a price, added up.
Decimal TributosNovos(const Decimal &preco, const Decimal &ibsMun, const Decimal &credIbsMun,
                      const Decimal &ibsUF, const Decimal &credIbsUF, const Decimal &cbs, const Decimal &credCbs);

} // namespace kv
