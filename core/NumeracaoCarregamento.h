#pragma once
// The loading number of a company. Every writer of a loading (the loading
// screens and the counter order's own loading) draws its number here, under
// one lock per company.

namespace kv {

// The company's highest loading number plus 1 (1 for its first loading),
// read after taking the company's numbering lock. It runs inside the save's
// transaction, which keeps the lock to its end: a second workstation saving
// a loading of the same company waits, then reads the number just written.
int ProximoNumeroCarregamento(int empresa);

} // namespace kv
