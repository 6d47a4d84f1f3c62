#pragma once
// What the loading screens register at the program's start.

class TDMVen;

namespace kv {

// The loading screens: assembly from orders and from invoices, the
// orders-for-loading query, separation per order, transport control of
// invoices and the item exchange; after assembly, loading by order, taking
// orders and invoices out, dispatch, the map reprints and the
// administration; and the deletion of a loading for the reason dialog.
void RegistraTelasCarregamento();
// The sales data module's loading handlers act on the open
// loading-from-invoices screen, and its shared loading viewer keeps the
// dispatch and reprint screens' button and code panel in step.
void LigaModuloVendas(TDMVen &modulo);

} // namespace kv
