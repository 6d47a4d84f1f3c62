#pragma once
// What the invoicing folder hands the program's start: its screens for the
// shell's screen registry, its data module of the invoice datasets (created
// with the others, after the sales data module, which it lends its invoice
// header), and the invoicing run as the routine FaturaPedidos of the order
// screens below it.

namespace kv {

void RegistraTelasFaturamento();

} // namespace kv
