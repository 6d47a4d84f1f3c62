#pragma once
// The order of a telesales attendance, without the window: the defaults of
// a new order, the order search of the form's status level, and the
// figures the order tab shows after a search ("Valor de Tabela" and
// "%Desconto").

#include "platform/db/Decimal.h"
#include "sales/orders/ItemPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TDataSet;

namespace kv {

// The defaults of a new order: sales order 'CC' of the company, operation
// 213, status 'NC', programmed and entered at `agora`, no items, no values.
void NovoPedidoApoio(TDataSet &pedido, int empresa, const QDateTime &agora);

// The statuses the order search lists at the status level ('OR', 'AC',
// 'AP'): "pvsta in (...) " of the level's two situations; empty for any
// other level, whose search then lists every status.
QString FiltroStatusBuscaApoio(const QString &nivel);
// The order search over the order-number pattern ":0", of the company.
QString SQLBuscaPedidoApoio(const QString &nivel, int empresa);

// "%Desconto" after a search: the discount of the served value (statuses
// AA, MP, MT, FN) or of the ordered value over the table value, "#,##0";
// "0,00" without a table value.
QString PercentualDescontoApoio(const QString &status, const Decimal &valor, const Decimal &valorAtendido,
                                const Decimal &valorTabela);

// --- header lookups

// The product-search restriction after choosing the order's representative:
// the join on his products and packagings when he has rows in rcapro,
// otherwise the restriction already in force (never lifted once set).
QString JuncaoProdutosRCAApoio(int rca, const QString &atual);
// Whether the partner has a sales invoice of the company, not deleted,
// issued before the first day of the month of `hoje`.
bool ClienteComprouAntesDoMes(int parceiro, const QDate &hoje, int empresa);
struct RCAPedidoApoio {
    int codigo = 0;  // 0 when the chosen partner is no representative
    QString nome;
};
// The order's default representative for a representative user: the
// customer's own when he bought before this month, else the user.
RCAPedidoApoio RCAPadraoPedidoApoio(int parceiro, int usuario, int empresa, const QDate &hoje);
// The warning refusing the plan for the customer, over his term and his own
// credit ("" when accepted).
QString RecusaPlanoApoio(int plano, int cliente);
struct RepriceApoio {
    Decimal total;      // the items at their served prices
    Decimal tabela;     // the items at their table prices
    Decimal desconto;   // tabela - total
    Decimal percentual; // of the table value, 0 without one
};
// New prices of every item for the plan, each keeping its discount ratio (an
// item without a previous price takes the table price without discount).
RepriceApoio RecalculaPrecosItensApoio(TDataSet *itens, const QString &canal, int cliente, int livro, int rca,
                                       int plano);
// The bank-slip minimum notice of a collection type for the customer and
// plan; "" when the type is no bank slip or the amount is not above 0.
QString AvisoMinimoBoletoApoio(int cobranca, int plano, int cliente);

// --- item entry
// The attendance's entry line is the approval screen's (ItemPedidoVarejo,
// with `aprovacao` set and no stock messages); what follows is what the
// attendance does otherwise.

// The context of the attendance's entry for the order in `pedido`.
ContextoItemPV ContextoItemApoio(TDataSet *pedido, const QString &canal, int livro, const Decimal &descontoRCAPedido,
                                 const Decimal &descontoRCAUsuario, const QString &statusOperacao,
                                 const QString &tipoOperacao, const TListaReserva *reservas,
                                 TListaDisponivel *disponiveis);
// Loads the product and packaging of the line; the line is priced at the
// one price of the attendance: "Valor" and "Valor Venda" both show it,
// with no discount.
void CarregaProdutoApoio(TextosItemPV &e, EstadoItemPV &s, const ContextoItemPV &c);
// Whether the typed discount is refused: the user's own limit (usu_desconto)
// when he has one, whatever the product and the representatives allow;
// otherwise the largest of the product's, the order representative's and
// the user's representative's.
bool DescontoAcimaDoLimiteApoio(const TextosItemPV &e, const ContextoItemPV &c);
// The checks of the line before it is written, in order; the first that
// fails shows its message and gives the edit to focus. An empty discount or
// quantity is written back as "0". The commission and taxation are those of
// the order's company.
bool ValidaItemDigitadoApoio(TextosItemPV &e, const ContextoItemPV &c, int empresaPedido, FocoItemPV *foco);
// Writes the line into the cached items (one row per product and
// packaging: a repeated one replaces the row), with its bonus quantity.
void GravaItemDigitadoApoio(TDataSet *pedido, TDataSet *itens, TextosItemPV &e, EstadoItemPV &s,
                            const ContextoItemPV &c, const QString &bonificacao);

// --- stock simulation
// Why the simulation cannot start ("" when it can).
QString RecusaSimulacaoApoio(bool editando, const QString &statusOperacao, const QString &statusPedido);
// Each item's served quantity as the stock of the operation allows (the
// order's own reservation and the quantities already counted included),
// in the cache only.
void SimulaEstoqueApoio(TDataSet *itens, const QString &statusOperacao, const QString &tipoOperacao,
                        const QString &statusPedido, const TListaReserva &reservas, TListaDisponivel &disponiveis);
// Every item's served quantity back to 0, in the cache.
void DesfazSimulacaoApoio(TDataSet *itens);

// The warning refusing the price justification for what is missing ("" when
// it can open).
QString RecusaJustificativaApoio(int rca, int cliente, int plano, const QString &produto, const QString &embalagem);

} // namespace kv
