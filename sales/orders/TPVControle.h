#pragma once
// The counter sale's light list of its order's items, kept beside its item
// grid: it shows the order's total discount at every change and tests a
// discount rate typed for the whole order against an allowed amount.

#include "platform/db/Decimal.h"

#include <vector>

// Implemented by the counter sale screen: receives the order's total
// discount, which it writes into the order's pvvldesc.
class IPedido
{
public:
    virtual ~IPedido() = default;
    virtual void AtualizarValorDesconto(const kv::Decimal &valor) = 0;
};

// One item: list and sale price per package and the quantity served in the
// loading.
struct TPVIBean {
    int produto = 0;          // pviprocod
    int embalagem = 0;        // pviuvecod
    kv::Decimal precoTabela;  // pvivltab
    kv::Decimal precoVenda;   // pvivlven
    kv::Decimal quantidade;   // pviqtdeatecar

    // quantity x list price - quantity x sale price
    kv::Decimal Desconto() const;
};

class TPVControle
{
public:
    // The screen outlives its controller; it is not owned here.
    explicit TPVControle(IPedido *pedido);

    // A new list, filled with the lines of the order in the current company
    // (none for a code of 0 or less).
    void CarregarItens(int pedido);
    // The same for the order of the company given.
    void CarregarItens(int pedido, int empresa);
    // The item of the product and packaging, or null.
    TPVIBean *Localiza(int produto, int embalagem);
    void Remove(int produto, int embalagem);
    // Replaces the item of the product and packaging and hands the new total
    // discount to the screen.
    void AtualizarItem(int produto, int embalagem, const kv::Decimal &precoTabela, const kv::Decimal &precoVenda,
                       const kv::Decimal &quantidade);
    void RemoverItem(int produto, int embalagem);
    kv::Decimal TotalDesconto() const;
    // True when the discount of `taxa` (a fraction of the list prices) over
    // all items, in cents, does not exceed the allowed amount in cents.
    bool PermiteDesconto(const kv::Decimal &valorPermitido, const kv::Decimal &taxa) const;

    const std::vector<TPVIBean> &Itens() const { return m_itens; }

private:
    IPedido *m_pedido;
    std::vector<TPVIBean> m_itens;
};
