#pragma once
// Checks other screens run before they alter, cancel or undo an invoice:
// whether it may still change (an NF-e the tax authority knows may not),
// whether its return credit allows the cancellation, whether a moment is
// still inside the cancellation window, and whether it is an NF-e at all.

#include "platform/db/Decimal.h"

#include <QDateTime>

#include <functional>

class TipoOpnf;

// False, after its warning, when the invoice may no longer be written
// (kv::MotivoNotaFiscalFechada: cancelled, or an NF-e with a protocol or a
// key); true otherwise.
bool ValidaAlteracaoNotaFiscal(int nota);
// True when the return credit already given on the invoice (nfvlcreddevol,
// none counting as 0) covers `valor`; otherwise false after its warning.
bool ValidaCreditoDevolucaoCancelamento(int nota, const kv::Decimal &valor);
// Whether `momento` is at most `limite` hours (24) before the server's
// clock; `horas` gets the hours gone by, as a fraction. Exactly 24 hours is
// still inside.
bool DentroPrazoCancelamento(int &limite, double &horas, const QDateTime &momento);
// An invoice of this operation in this company is an NF-e: neither a
// managerial operation nor another species than "NF", and the company uses
// NF-e.
bool EhNotaFiscalEletronica(const TipoOpnf &operacao, int empresa);

namespace kv {

// The invoice's sales order: nfpvcod, or, for an invoice of the invoicing
// run (which records the order on its items only), the order of its items;
// 0 when it has none. A return to the supplier (type 'DF') has none: its
// nfpvcod names the entry it returns.
int PedidoNotaFiscal(int nota);

// The server's clock as the cancellation window reads it; tests fix it.
extern std::function<QDateTime()> RelogioCancelamento;

} // namespace kv
