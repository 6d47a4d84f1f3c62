#pragma once
// The delivery list ("Romaneio de entrega") of one or more loadings: their
// invoices grouped by locality and customer, for the driver, to a dot-matrix
// printer or the text file "Romaneio.txt" on the desktop.

#include <QString>

// The condition comes from the print manager (" and P_CARCOD = 1520 "); its
// first "P_CARCOD" is read as the invoice's loading.
void ImprimeRomaneio(const QString &condicao);

// The delivery lists of the daily invoicing report: the loadings of the
// invoice filter ("nfpvcarcod in (1,2) and ") to the port or "<Arquivo>"
// (the desktop file "Romaneio.txt", opened afterwards), in full or, with
// `resumo`, as the page and loading headers and the loading totals only.
// The default layout:
void ImprimeRomaneio(const QString &filtroNotas, const QString &porta, bool resumo);

namespace kv {
// The company's first layout (setting '1'): the instalments and the orders
// of each invoice, and a locality total.
void ImprimeRomaneioLayout1(const QString &filtroNotas, const QString &porta, bool resumo);
} // namespace kv
