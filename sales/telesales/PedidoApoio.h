#pragma once
// The order of a telesales attendance, without the window: the defaults of
// a new order, the order search of the form's status level, and the
// figures the order tab shows after a search ("Valor de Tabela" and
// "%Desconto").

#include "platform/db/Decimal.h"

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

} // namespace kv
