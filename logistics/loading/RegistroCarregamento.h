#pragma once
// What the loading screens register at the program's start.

class TDMVen;

namespace kv {

// The loading screens: assembly from orders and from invoices, the
// orders-for-loading query, separation per order, transport control of
// invoices and the item exchange.
void RegistraTelasCarregamento();
// The sales data module's loading handlers act on the open
// loading-from-invoices screen.
void LigaModuloVendas(TDMVen &modulo);

} // namespace kv
