#pragma once
// The exchange of items in a loading that is in separation: substitutes
// entered for items of its orders, the stock they may take, and the save
// that writes them as items of the same orders, reserves their stock,
// records the exchange in each order's history and recomputes the orders'
// value served in the loading.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

#include <compare>
#include <map>
#include <set>
#include <vector>

namespace kv {

// An item of an order: the order, the product and its packaging.
struct ItemPedidoTroca {
    int pedido = 0;
    int produto = 0;
    int embalagem = 0;
    friend auto operator<=>(const ItemPedidoTroca &, const ItemPedidoTroca &) = default;
};

// A substitution: the item it adds (order, substitute product and
// packaging) and the item it replaces.
struct ChaveSubstituicao {
    ItemPedidoTroca substituto;
    int produtoSubstituido = 0;
    int embalagemSubstituida = 0;
    friend auto operator<=>(const ChaveSubstituicao &, const ChaveSubstituicao &) = default;
};

// The substitutions entered and not yet saved, each with the stock units it
// takes (packages times the packaging's multiplier): the stock figure of
// later entries counts them, whatever packaging they were entered in.
class PendenciasTroca
{
public:
    // Records the units of the substitution, replacing what it had.
    void Registra(const ChaveSubstituicao &chave, const Decimal &unidades);
    Decimal Unidades(const ChaveSubstituicao &chave) const;
    // The units every pending substitution takes of the product.
    Decimal UnidadesDoProduto(int produto) const;
    void Limpa() { m_unidades.clear(); }

private:
    std::map<ChaveSubstituicao, Decimal> m_unidades;
};

// The packages of a packaging that may still be taken: the stock units
// available, less the pending substitutions of the product, plus those of
// the entry being changed (it gives back what it takes), divided by the
// multiplier and truncated. Never below 0; a multiplier not above zero
// counts as 1.
int FiguraEstoque(const Decimal &disponivel, const Decimal &multiplicador, const Decimal &pendentesDoProduto,
                  const Decimal &daPropriaEntrada);

// The substitute packaging as the stock figure reads it: its multiplier,
// unit and the product's available stock in units (0 without a stock row).
struct EstoqueSubstituto {
    Decimal multiplicador = 1;
    QString unidade;
    Decimal disponivel;
    bool existe = false;
};
EstoqueSubstituto LeEstoqueSubstituto(int empresa, int produto, int embalagem);

// A substitute as the save writes it.
struct SubstitutoTroca {
    ChaveSubstituicao chave;
    QString unidade;
    Decimal multiplicador = 1;
    int quantidade = 0;  // whole packages
};

// The exchange's message when the stock does not hold what is asked.
QString QuantidadeMaiorQueDisponivel();

// The loading as the exchange screen loaded it: its code and status, and
// the status of each of its orders.
struct CarregamentoTroca {
    int codigo = 0;
    QString status;
    std::map<int, QString> statusPedidos;
};

// Saves the substitutes in one transaction owned by `dono`. The loading's
// row is locked and must still be as loaded, neither invoiced nor out of
// separation; then each order of a substitute is asked whether this user may
// still write it from the status loaded (RecusaPedidoCarregado). A refusal
// raises its message with nothing written. The stock rows
// of the substitute products are locked first and checked again: when a
// product no longer has the units asked (another workstation took them),
// nothing is written and the message of QuantidadeMaiorQueDisponivel is
// raised. Then, per substitute: the order's history gets its 'TROCADO' row
// (once per order), a substitute already an item of the order in the loading
// (`itensCarregamento`) increases that item, otherwise a new item linked to
// the replaced one is written. The substitute products' reserved stock is
// then brought to its recount (an order under an operation of the
// accounting stock only reserves nothing). Last, the value served in the
// loading of the company's orders
// in the loading that hold one of `produtosCarregamento` is recomputed.
void GravaTrocaItens(int empresa, int usuario, const CarregamentoTroca &carregamento,
                     const std::vector<SubstitutoTroca> &substitutos,
                     const std::set<ItemPedidoTroca> &itensCarregamento, const QList<int> &produtosCarregamento,
                     const void *dono);

} // namespace kv
