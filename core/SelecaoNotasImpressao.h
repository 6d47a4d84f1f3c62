#pragma once
// What the invoice print dispatcher and the print screens share: the
// selection of the invoices to print.

#include <QChar>
#include <QString>

namespace kv {

// The "From ..." part of the layouts query and of the invoice statements
// (see ImprimeNotaFiscal for the arguments). The company must be digits, the
// nature 'S' or 'E'; the loading status is quoted. The conditions are SQL
// written by the calling screens.
QString SelecaoNotasImpressao(const QString &empresa, const QString &condicao1, const QString &condicaoItem,
                              const QString &condicao2, const QString &condicao3, QChar natureza,
                              const QString &filtroImpressas, const QString &statusCarregamento);

// The series condition of the print screens, "nfserie = '1'", the typed
// series quoted as a literal.
QString CondicaoSerieImpressao(const QString &serie);

} // namespace kv
