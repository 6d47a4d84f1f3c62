#pragma once
// The delivery list ("Romaneio de entrega") of one or more loadings: their
// invoices grouped by locality and customer, for the driver, to a dot-matrix
// printer or the text file "Romaneio.txt" on the desktop.

#include <QString>

// The condition comes from the print manager (" and P_CARCOD = 1520 "); its
// first "P_CARCOD" is read as the invoice's loading.
void ImprimeRomaneio(const QString &condicao);
