#pragma once
// Separation order by order, without a loading: the company's approved
// orders waiting for separation and those in separation, the move into
// separation ('MP') and the way back to the status before it.

#include <QList>
#include <QString>

namespace kv {

// The company maps its orders one by one (conf.confmappv 'S').
bool MapaPorPedidoAtivo(int empresa);

// The orders of one page, parameter 0 the company: waiting for separation
// (approved, unblocked, programmed up to today) or, with `mapeados`, in
// separation, launched between parameters 1 and 2 unless `qualquerData`.
// Newest first, each with the mark column `check`.
QString SqlPedidosSeparacao(bool mapeados, bool qualquerData);

// The order codes as the print manager and the cut question receive them:
// "0" followed by ",code" for each (an "in" list that is never empty).
QString ListaPedidos(const QList<int> &pedidos);

// Moves the company's listed orders that are still waiting ('AA') into
// separation, in one statement; an order another workstation took or
// changed meanwhile stays as it is. The orders moved.
QList<int> MapeiaPedidos(int empresa, const QList<int> &pedidos);

// Returns the company's listed orders still in separation ('MP') to 'AB'
// (the company blocks orders, conf_usa_bloq_pv 'S') or 'AA', out of any
// loading, through the one status change; an order moved meanwhile
// (invoiced, excluded, loaded, handed to the station) or open at another
// user's screen stays as it is. All or nothing, in one transaction owned
// by `dono`.
void DevolvePedidos(int empresa, const QList<int> &pedidos, const void *dono);

} // namespace kv
