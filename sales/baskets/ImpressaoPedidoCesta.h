#pragma once
// The print of a stored basket sales order: on a page printer through the
// report project PV.RAV, or as 135-column text to a dot-matrix printer port
// (set-up codes first, a form feed before each further page) or into
// "Pedido.txt" on the desktop (no printer codes, no form feeds), opened for
// the user afterwards. Every page repeats the header.

#include "platform/db/TQuery.h"

#include <QString>

namespace kv {

class ImpressaoPedidoCesta
{
public:
    ImpressaoPedidoCesta();
    ~ImpressaoPedidoCesta();
    ImpressaoPedidoCesta(const ImpressaoPedidoCesta &) = delete;
    ImpressaoPedidoCesta &operator=(const ImpressaoPedidoCesta &) = delete;

    // The order with its seller, collection type, operation, customer and
    // locality; its item lines, reopened whenever QAuxPV moves.
    TQuery QAuxPV;
    TQuery QAuxPVI;

    // Opens the print queries on the order of the company; false when the
    // order is not there to print.
    bool AbrePedido(int pedido, int empresa);

    // The whole print: `formaPagamento` is the payment plan's description
    // on the screen. Returns the kind of printer chosen ("MATRICIAL",
    // "JATO", ""), or nothing when there was nothing to print.
    QString Imprime(int pedido, int empresa, const QString &formaPagamento);

    // The text print of the order open in QAuxPV, to the port or to the
    // desktop's "Pedido.txt" for "<Arquivo>".
    void ImprimePedidoTexto(const QString &porta, const QString &data, const QString &formaPagamento);

private:
    void abreItens();
};

} // namespace kv
