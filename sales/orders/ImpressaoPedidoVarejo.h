#pragma once
// The order print of the retail, approval and fiscal coupon screens
// ("Imprimir"): the
// order as stored, on a page printer through the report project PV.RAV or
// as 135-column text to a dot-matrix printer port or into "Pedido.txt" on
// the desktop. The user picks the kind of printer each time.

#include "platform/db/TQuery.h"

#include <QString>

class TDataSet;

namespace kv {

class ImpressaoPedidoPV
{
public:
    // The fiscal coupon screen prints the approval screen's lines, of the
    // current company's order, each with the unit it was sold in and its
    // unit value in cents.
    explicit ImpressaoPedidoPV(bool aprovacao, bool cupomFiscal = false);
    ~ImpressaoPedidoPV();
    ImpressaoPedidoPV(const ImpressaoPedidoPV &) = delete;
    ImpressaoPedidoPV &operator=(const ImpressaoPedidoPV &) = delete;

    const bool Aprovacao;
    const bool CupomFiscal;
    // The print queries: the order (with its seller, collection type,
    // operation and customer) and its item lines.
    TQuery QAuxPV;
    TQuery QAuxPVI;

    // The whole print of the order shown: `formaPagamento` is the payment
    // plan's description on the screen; `pedidoTela` the screen's order
    // dataset (retail), lent to the report as well. Returns the kind of
    // printer chosen ("MATRICIAL", "JATO", ""), or nothing when there was
    // nothing to print.
    QString Imprime(int pedido, const QString &formaPagamento, TDataSet *pedidoTela = nullptr);

    // Opens the print queries on the current company's order of that code;
    // false when it is not stored.
    bool AbrePedido(int pedido);

    // The text print of the order open in QAuxPV to the port, or to the
    // desktop's "Pedido.txt" for "<Arquivo>" (then opened for the user).
    void ImprimePedidoTexto(const QString &porta, const QString &data, const QString &formaPagamento);

    // The print date: "<company's city>, dd de <month> de yyyy".
    static QString DataImpressao();

private:
    void abreItens();
};

} // namespace kv
