#pragma once
// The order list of the transport screen: sale orders by period, carrier,
// delivery date and status, each with its customer, locality, collection
// type, carrier, delivery freight and date, and its weights (the stored
// ones when positive, otherwise what its served lines weigh).

#include <QDate>
#include <QString>
#include <QStringList>

class TQuery;

namespace kv {

struct FiltroTransportePedido {
    // The period is on the delivery date instead of the launch date.
    bool porEntrega = false;
    bool qualquerData = false;
    QDate inicio;
    QDate fim;
    // 0: any carrier.
    int transportadora = 0;
    enum Entrega { Todos, Informada, NaoInformada } entrega = Todos;
    // The statuses ticked ("AP", "MT" ...); none gives an empty list.
    QStringList status;
};

// What the served lines of the order in the statement's row (`pvcod`,
// `pvempparcod`) weigh together, by the packaging weight column given
// ("uvepesobruto", "uvepesoliq"): the weight the order screens propose
// while none is stored. A subselect, so the row stays one per order.
QString PesoLinhasPedido(const QString &coluna);

// The status code of an item of the status list: its text before " -",
// without blanks ("AP  - Aceito Pendente " gives "AP").
QString CodigoStatusTransporte(const QString &item);

// Writes the list's statement into the query and binds its parameters; the
// query is left closed.
void PreparaTransportePedido(TQuery &q, const FiltroTransportePedido &filtro);

} // namespace kv
