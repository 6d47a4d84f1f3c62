#pragma once
// What the loading screens register at the program's start.

class TDMVen;

namespace kv {

// The screens "Montagem de Carregamento" (from orders and from invoices).
void RegistraTelasCarregamento();
// The sales data module's loading handlers act on the open
// loading-from-invoices screen.
void LigaModuloVendas(TDMVen &modulo);

} // namespace kv
