#pragma once
// Item entry of the retail and approval order screens without their window:
// the entry's texts as the screen shows them, the working state of the
// product being entered, and the routines that load a product, recompute
// price and discount, check the entry, write it into the cached items and
// keep the order's count, weight and totals. The two screens share each
// routine; where they differ the context says which screen asks.
//
// The routines show their own messages (through Mensagem) and tell the
// screen which edit to focus; they never touch a widget.

#include "platform/db/Decimal.h"
#include "sales/orders/ReservaEstoque.h"

#include <QString>

class TDataSet;

namespace kv {

// The entry edits' texts, named after the edits. `EditDesc` stands for the
// approval screen's `Editdesc` too.
struct TextosItemPV {
    QString EditCodPro, EditEmb, EditProDes, EditEstoque, EditValor, EditVUn, Edit_Vl_Unidade_div, EditVunvend,
        EditDesconto, EditQtde, EditDesc, Editaum, EditPromocao, EditCesta;
    // Sale price and discount may be typed (no promotion prices the product).
    bool precoEditavel = true;
};

// The product being entered.
struct EstadoItemPV {
    Decimal uvemult, uvediv, uvepesob;
    QString uveun;
    // Packages available for sale, as the loading computed them.
    Decimal disponivel;
    // Retail: the product and packaging are not in the order yet (only a new
    // item is priced from the book); the user chose to change an item.
    bool novoItem = false;
    bool alterando = false;
    // Approval: the order's running weight (the retail screen keeps pvpesob).
    Decimal pesoPedido;
};

// What the entry reads of the order and the screen.
struct ContextoItemPV {
    bool aprovacao = false;
    // The fiscal coupon screen: the approval screen's entry, with the
    // customer's own discount among the limits, the stock and basket checks
    // of the item and the served quantity and basket written with it.
    bool cupomFiscal = false;
    QString canal;  // "BL" or "TL"
    int cliente = 0, plano = 0, livro = 0, representante = 0;
    // The order's collection type: promotions limited to one apply to it.
    int cobranca = 0;
    // The logged user's employee partner code (pvifunparcod).
    int funcionario = 0;
    Decimal descontoPlanoCliente, descontoCategoriaRCAPedido, descontoCategoriaRCAUsuario;
    bool clienteUsaDescontoPedido = false;
    Decimal descontoPedidoCliente;
    // Retail settings: fractional quantities, refuse products without
    // stock, suggest the customer's discount. The approval screen reads the
    // stock lock itself when a product is loaded.
    bool quantidadeFracionada = false, travaSemEstoque = false, sugereDesconto = false;
    // The current operation's kind (opnfsta) and type (opnftopnfcod), the
    // order's status and whether the situation is the first one (approved).
    QString tipoOperacao, tipoOperacaoCodigo, statusPedido;
    bool situacaoAprovada = true;
    const TListaReserva *reservas = nullptr;
    TListaDisponivel *disponiveis = nullptr;
    // The basket the basket dialog added to this order, 0 when none.
    int cestaLancada = 0;
};

// The edit a check or a loading leaves the focus in.
enum class FocoItemPV { Nenhum, Produto, Embalagem, Vendido, Desconto, Quantidade, Cesta };

// A new item row of the order (QueryPVINewRecord): the order's company and
// code, nothing served, no basket.
void NovoItemPV(TDataSet *pedido, TDataSet *itens);

// Approval: the item grid's calculated fields (ProDes, proref, ValorTotal,
// VlTotalAte, ValorUnit, Desconto, DescontoPerc), added to the closed item
// query, and their values for the current row (QueryPVICalcFields).
void CamposCalculadosItensPV(TDataSet *itens);
void CalculaCamposItemPV(TDataSet *itens);

// Empties the entry as leaving the value group does (the approval screen
// keeps the stock shown).
void LimpaEntradaPV(TextosItemPV &e, bool aprovacao);

// Loads the product and packaging of the entry: packaging data, the stock
// available (with its message), prices and the book's limits. False when a
// product without stock was refused and the entry cleared (focus on the
// product code).
bool CarregaProdutoPV(TextosItemPV &e, EstadoItemPV &s, const ContextoItemPV &c);

// The sale price per sub-unit (retail: also into Edit_Vl_Unidade_div unless
// `soVUn`).
void CalculaValorUnidadePV(TextosItemPV &e, const EstadoItemPV &s, bool aprovacao, bool soVUn = false);
// Leaving the sale price or the discount recomputes the other one.
void SaiValorVendaPV(TextosItemPV &e, const EstadoItemPV &s, bool aprovacao);
void SaiDescontoItemPV(TextosItemPV &e, const EstadoItemPV &s, bool aprovacao);
// While typing (retail): the price from the discount (true) or the
// discount from the price (false).
void RecalculaPrecoDescontoPV(TextosItemPV &e, const EstadoItemPV &s, bool precoDoDesconto);

// The checks of an entry before it is written, in order; the first that
// fails shows its message and gives the edit to focus. An empty discount or
// quantity is written back as "0". True when the entry may be written.
bool ValidaItemPV(TextosItemPV &e, const ContextoItemPV &c, FocoItemPV *foco);
// Approval: whether the typed discount exceeds what the customer, the book
// and the two representative categories allow; a promotion is never refused.
bool DescontoExcedeLimitePV(const TextosItemPV &e, const ContextoItemPV &c);

// Writes the entry into the cached items (a row per product and packaging)
// and keeps the order's count, weight and total; the entry is then cleared.
// The order dataset must be in insert or edit state.
void GravaItemPV(TDataSet *pedido, TDataSet *itens, TextosItemPV &e, EstadoItemPV &s, const ContextoItemPV &c);

// Gross and net of the items; pvvt, pvdesc and the texts of the sub-total
// (Edit11) and discount percentage (Edit10). The retail screen shows the
// percentage of the gross, formatted; the telesales attendance form
// (`sobreVendido`) the percentage of the net (pvvt), rounded to two
// decimals as plain text.
struct TotaisItensPV {
    QString Edit11, Edit10;
};
TotaisItensPV TotalizaPedidoPV(TDataSet *pedido, TDataSet *itens, bool sobreVendido = false);

// An entry whose product and packaging are already in the order: the user
// changes it (its values fill the entry), deletes it or cancels. A retail
// deletion gives the totals panel's texts in `totais`.
enum class ItemExistentePV { Novo, Alterar, Excluido, Cancelado };
ItemExistentePV VerificaItemExistentePV(TDataSet *pedido, TDataSet *itens, TextosItemPV &e, EstadoItemPV &s,
                                        const ContextoItemPV &c, TotaisItensPV *totais = nullptr);

}  // namespace kv
