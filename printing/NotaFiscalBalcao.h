#pragma once
// The invoice of a counter sale, printed as soon as the order form invoiced
// it: through the invoice print dispatcher, on each layout's own printer, or
// on the printer the user picks when the logged company asks for that.

#include <QString>

namespace kv {

// `filtro` selects the invoice ("nfnum = 12 and nfserie = '1' and ..."),
// `empresa` is the order's company. The choice of the printer is the logged
// company's (conf_balcao_nf_escolhe_impr 'S': ask, and show the count);
// failures reach the caller.
void ImprimeNotaFiscalBalcao(const QString &filtro, const QString &empresa);

} // namespace kv
