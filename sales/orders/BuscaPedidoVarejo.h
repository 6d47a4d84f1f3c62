#pragma once
// Finding and deleting orders in the retail and approval order screens: the
// search list of each screen after the company's settings, the sub-total
// and discount shown after a retail search, and the deletion through the
// exclusion dialog, refused while somebody holds the order.

#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>

class QWidget;
class TDataSource;

namespace kv {

// The search list over the order code pattern ":0". Retail: channel "BL",
// "AP", "AA", "EP" (and "MP" with confmappv), only the representative's
// own orders when confvenvispedoutven is "N" and the user is one.
// Approval: the statuses of confpvstadisp (and "MP" with
// conf_per_alt_pv_map), the telemarketing and sales-force channels.
QString SQLBuscaPedidoPV(bool aprovacao, int empresa, int funcionario);
// The fiscal coupon screen's list: channel "BL", "AP" and "AA" (and "MP"
// with conf_per_alt_pv_map), the representative's own orders as the
// retail list.
QString SQLBuscaPedidoECF(int empresa, int funcionario);
// The status colours of the approval list: "AP" red, "CA" black, "AA" green.
QStringList StatusCoresBuscaPV();

// The retail sub-total after a search: the gross value of the served
// quantities when the status holds a reservation, of the ordered ones
// otherwise.
Decimal SubtotalPedidoPV(int pedido, int empresa, const QString &status);
// 100 - served total / sub-total x 100 without decimals; "0" without a
// sub-total.
QString PercentualDescontoBuscaPV(const Decimal &valorAtendido, const Decimal &subtotal);

// Deletes the order shown by `pedido` through the exclusion dialog (origin
// "formpv"), unless it is invoiced or excluded, separated or assembled
// without the right to alter such orders, or another user holds it
// ("Exclusão Rejeitada. ..." saying which). Whether or not the dialog
// excluded it, the order query is opened again with its parameters. False
// when the deletion was refused before the dialog.
bool ExcluiPedidoPV(QWidget *pai, TDataSource *pedido, const QString &origem = QStringLiteral("formpv"));

}  // namespace kv
