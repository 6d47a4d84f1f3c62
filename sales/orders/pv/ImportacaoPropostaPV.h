#pragma once
// An approved import proposal of the order's customer brought into the
// order being typed: the proposal is recorded on the order, its observation
// taken over, and each of its items entered as a typed item would be (the
// price from the customer's book, the normal checks and writing). A refusal
// of the header step discards the order's pending header changes; a refused
// item is shown and the import goes on with the next.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

#include <functional>

namespace kv {

class EntradaItemPV;

// The proposal lookup of the order's proposal code: kind 1 by code, kind 2
// the customer's approved proposals no live order used (":0" the pattern
// over the partner's trade name).
QString SQLBuscaProposta(int tipo, int cliente);

struct ItemPropostaPV {
    int produto = 0;
    int embalagem = 0;  // one item per packaging of type 'P' of the product
    Decimal quantidade;
};

struct PropostaPV {
    QString observacao;        // piobs, for the invoice observation
    QString observacaoPedido;  // the company's confpvobsprop, for the order observation
    int cliente = 0;
    QList<ItemPropostaPV> itens;
};

// The approved proposal of the company with its items; no items when there
// is none.
PropostaPV LeProposta(int proposta, int empresa);

// A proposal quantity as the order takes it: whole, halves to the even number.
Decimal QuantidadeProposta(const Decimal &quantidade);

// Records the proposal on the order unless another order that is not
// excluded holds it; two workstations taking one proposal at once end as
// one after the other (the second is refused). False when refused.
bool ReservaPropostaPedido(int proposta, int pedido, int empresa);

class ImportacaoPropostaPV
{
public:
    explicit ImportacaoPropostaPV(EntradaItemPV &entrada);

    // The screen's parts: the lookup list (the chosen code, 0 when closed
    // without a choice), the header's take-over of the proposal (the two
    // observations, the price book and its state check, which raise) and
    // the items tab brought forward.
    std::function<int(const QString &sqlLista, const QString &sqlCodigo)> EscolheProposta;
    std::function<void(const PropostaPV &proposta)> AplicaCabecalho;
    std::function<void()> MostraItens;

    void tbImportPropClick();
    // Enters each item through the entry row; the number of items applied.
    int ImportaItens(const QList<ItemPropostaPV> &itens);

private:
    EntradaItemPV &m_entrada;
};

} // namespace kv
