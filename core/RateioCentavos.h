#pragma once
// An amount of money spread over parts in whole cents.

#include "platform/db/Decimal.h"

#include <vector>

// The amount spread over the parts by their share of the total, in cents:
// each share is its proportional part rounded (halves to even), then the
// cents the rounding left over go one by one to the shares the rounding moved
// furthest from their part, never carrying a share past zero, so that the
// shares add up to the amount. All zero when the total is 0.
std::vector<kv::Decimal> RateiaEmCentavos(const kv::Decimal &valor, const std::vector<kv::Decimal> &partes,
                                          const kv::Decimal &total);
