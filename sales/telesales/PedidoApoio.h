#pragma once
// The order of a telesales attendance, without the window: the defaults of
// a new order, the order search of the form's status level, and the
// figures the order tab shows after a search ("Valor de Tabela" and
// "%Desconto").

#include "platform/db/Decimal.h"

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

} // namespace kv
