#pragma once
// Disaggregation of entry invoices: the invoices that still hold principal
// products (products with cuts), the preview of an item's cuts, and the run
// that hands each chosen invoice to the server.

#include <QList>

namespace kv {

extern const char *const TituloDesagregacao;  // "DESAGREGAÇÃO [v15.07.23.01]"
extern const char *const SqlNotasDesagregacao;
extern const char *const SqlItensDesagregacao;   // :0 invoice
extern const char *const SqlCortesDesagregacao;  // :0 invoice, :1 item product

// Disaggregates the invoices in order, each one in a transaction of its own
// that also posts its cuts' units into their average costs as entries of
// the invoice: an error stops the run, the invoices before it stay done. `feitas` counts the calls
// that succeeded.
void DesagregaNotas(const QList<int> &notas, int funcionario, int &feitas);

} // namespace kv
