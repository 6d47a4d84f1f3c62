#pragma once
// The datasets that long-lived data modules lend to the report layer: a
// report names the connection it reads ("RvQPvAux"), and the module that
// holds the dataset registers it under that name while it lives. The
// report layer sits above the modules, so it finds them here instead of
// including them. User-interface thread only.

#include <QString>
#include <QStringList>

class TDataSet;

namespace kv {

// Names are compared without regard to case; a second registration of a
// name takes its place.
void RegistraConexaoRelatorio(const QString &nome, TDataSet *dados);
// Withdraws the name, but only while it still lends `dados` (a newer
// module's registration stays).
void RetiraConexaoRelatorio(const QString &nome, const TDataSet *dados);
// The dataset lent under the name; null when none.
TDataSet *ConexaoRelatorio(const QString &nome);
// The names lent now, in lower case and alphabetical order.
QStringList ConexoesRelatorio();

} // namespace kv
