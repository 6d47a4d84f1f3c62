#pragma once
// The reservation request of a basket sales order to the counter
// reservation service: a TCP line exchange on port 55256 of the host set in
// the user's settings. The request is built from the stored order (its own
// customer code and tax number, its total, its creation date and each basket
// row's sale value); the client reads the reply until a line "fim" and keeps
// nothing of it. A refused connection or a service that never ends its
// reply is an error within the time-out, and nothing is written anywhere.

#include <QString>
#include <QStringList>

namespace kv {

inline constexpr quint16 PortaReservaBalcao = 55256;

// The request's lines for the stored order; raises when there is none.
QStringList LinhasReservaPedidoCesta(int pedido, int empresa);

// Sends the lines, each ended by CR LF, and reads lines until "fim"; raises
// on a refused connection, an unanswered request and a reply longer than a
// reply can be.
void EnviaReservaPedidoCesta(const QStringList &linhas, const QString &servidor,
                             quint16 porta = PortaReservaBalcao, int tempoLimiteMs = 15000);

// The host of the reservation service in the user's settings
// ("ServidorReservaBalcao"); raises a plain message when it is not set.
QString ServidorReservaBalcao();

// The whole request of the order to the configured host.
void ReservaPedidoCesta(int pedido, int empresa);

} // namespace kv
