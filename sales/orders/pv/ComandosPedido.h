#pragma once
// The order entry screen's hand-overs to printing: the order print's
// parameters, and the separation map, which moves the order to "MP".
// Window-less; the screen calls the print manager.

#include <QString>

namespace kv {

// "P_PVCOD=<order>&P_USU=<user>&P_EMP=<company>" for the order print.
QString ParametrosImpressaoPedido(int pedido, int usuario, int empresa);
// "P_PVCOD=<order>" for the separation map.
QString ParametrosMapaPedido(int pedido);

// Why the order shown cannot be mapped: no order, blocked for discount
// authorisation, or pending ("AP"). Empty when it can.
QString RecusaMapeamentoPedido(int pedido, const QString &bloqueio, const QString &status);

// The mapped order's status "MP", written alone and only while the stored
// order is still in the status the screen loaded and may be mapped (not
// assembled, invoiced, excluded, handed over or pending, nor blocked):
// another workstation's change in the meantime is neither overwritten nor
// mapped over. Raises when the stored order no longer allows it.
void MarcaPedidoMapeado(int pedido, int empresa, const QString &statusCarregado);

} // namespace kv
