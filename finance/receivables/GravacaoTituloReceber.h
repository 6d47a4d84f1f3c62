#pragma once
// The receivable title that a document program creates (the freight
// documents when they are numbered), written through the title data module:
// its checks of the instalments, its key from the company's sequence and its
// duplicate refusal. Runs inside the caller's transaction when one is open.

namespace kv {

struct TituloReceber;

// Returns the title's code (cprcod); the module's refusals reach the caller.
int GravaTituloReceberComModulo(const TituloReceber &titulo);

} // namespace kv
