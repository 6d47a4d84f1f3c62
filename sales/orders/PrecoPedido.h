#pragma once
// How an order item is priced: the price column and extension days a
// payment plan selects for a customer, the price of a product's packaging in
// a column of the channel's price table, the promotion price, the re-pricing
// of an order's items, the explanation dialog of a price, and the discount
// limits the retail screens test. A price that is missing (no row, or no
// value in the column) is an empty optional, never 0: the caller decides
// what an item without a price becomes. Database errors reach the caller.

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>

class TDataSource;
class TFormDuvida;

struct TColunaProrrogacao {
    int clpcod = 0;
    int prorrog = 0;
};

// The customer's special column of the plan, else the plan's own column.
int ColunaPrecoPlano(int cliente, int plano);
// The same column, with the extension days of the customer's special plan,
// else those of the book's column, else 0.
TColunaProrrogacao ColunaEProrrogacaoPlano(int cliente, int plano, int livro);
// The column prices of a book in the channel's table, for the product
// look-ups to join "as t".
QString SQLPrecosColuna(const QString &canal, int cliente, int livro, int coluna);
// The price of one package of the segment in the column of `tabela`; none
// when there is no row or the column holds no price.
std::optional<kv::Decimal> PrecoColuna(int livro, int produto, int segmento, const QString &tabela, int coluna);
// The price of one package for the channel, customer, book, plan column and
// representative: the column price; or, when a promotion applies to the
// packaging, its price when asked for (the server's f_preco_promocao over
// the book's channel price of the packaging, as the server's look-ups price
// it), else the book's channel price as it is. The sale's collection type
// (0: not given) lets promotions limited to it apply. None when the book or
// the column has no price for it.
std::optional<kv::Decimal> PrecoItemPedido(const QString &canal, int cliente, int livro, bool comPromocao, int rca,
                                           int plano, int segmento, int produto, int coluna, int cobranca = 0);
// The SQL expression "... as valor" of the product look-ups: the promotion
// price of the packaging over the pricing price column `precoBase`, priced
// as PrecoItemPedido prices it, else the price column `coluna`.
QString ExpressaoPrecoPromocao(const QString &precoBase, int coluna);
// Sets pvivv of every line of the item dataset to its price in the column
// the customer's plan selects, in the customer's book and the channel's
// table, posting each line; a line without a price there keeps its value.
// The controls are disabled meanwhile.
void ReprecificaItensPedido(TDataSource *itens, int cliente, int plano, const QString &canal);
// Shows "Informações sobre o Preço do Produto." explaining the price of the
// product's packaging for the customer and plan: the book and how it was
// chosen, the channel and book price, the promotion found or the column with
// its price, and the final price.
void JustificaPreco(int produto, int segmento, int rca, int rcaPromocao, const QString &canal, int plano, int cliente);
// The product's discount in the book (tabelas_preco), 0 when it has none.
kv::Decimal DescontoProdutoLivro(int livro, int produto);
// True when the typed discount stays within the customer's special-plan
// discount, or, without a special plan, within the largest of the product's
// book discount, the order RCA's class discount and the user RCA's class
// discount (the customer's own order discount when he uses it and it is
// larger).
bool DescontoItemPermitido(int cliente, int plano, int livro, int produto, const kv::Decimal &descontoDigitado,
                           const kv::Decimal &descontoPlanoEspecial, const kv::Decimal &descontoClasseRcaPedido,
                           const kv::Decimal &descontoClasseRcaUsuario, const kv::Decimal &descontoPedidoCliente,
                           bool clienteUsaDescontoPedido);
// True when the customer does not use his own order discount, or the
// percentage stays within it.
bool DescontoClientePermitido(bool clienteUsaDescontoPedido, const kv::Decimal &percentual,
                              const kv::Decimal &descontoPedidoCliente);

namespace kv {

// The channel's price table: "tp_" + channel, with "_ncontr" for a customer
// who is not an ICMS contributor (clicontricms "N"). A channel that is not a
// short code of letters and digits raises: it becomes part of the statement.
QString TabelaPrecosCanal(const QString &canal, int cliente);

// Fills the explanation dialog as JustificaPreco shows it, and hides the
// panels left empty.
void PreencheJustificativaPreco(TFormDuvida &dialogo, int produto, int segmento, int rca, int rcaPromocao,
                                const QString &canal, int plano, int cliente);

}  // namespace kv
