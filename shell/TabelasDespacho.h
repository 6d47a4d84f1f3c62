#pragma once
// The two tables the dispatcher asks, in this order, for the keys its main
// table does not know: report and register screens, then further screens,
// one classic-menu handler and the goals screen in three configurations.

#include <QString>

// Each lower-cases the key and runs the first equal row of its table: true
// when the table knew the key, false otherwise. Exceptions are not caught.
bool AbrirRotinaOrvane(const QString &rotina);
bool AbrirRotinaUlverin(const QString &rotina);

// Single-instance opening of the goals screen with a configuration: an open
// screen is only brought to the front, keeping the configuration it has; a
// new one is configured after it is shown. The screen's registration gets the
// configuration as its mode, the list [group kind, item kind, group box
// visible, filter].
void AbreFormMeta(quint8 tipoGrupo, quint8 tipoItem, bool grupoVisivel, const QString &filtro);

namespace kv {

// The keys of each table, in their order (for the dispatch tests).
QStringList ChavesOrvane();
QStringList ChavesUlverin();
// The screen class a key of either table shows directly; empty for the
// handler and goals rows.
QString TelaDaRotinaExtra(const QString &rotina);

} // namespace kv
