#pragma once
// The daily stock snapshot of a company: a header in estfech and a copy of
// the company's est rows in estfechi, one per day. The fiscal files read
// them; the program start fills them.

class QDateTime;

// Fills every day missing since the current company's last snapshot up to
// today (the workstation's clock), each with the stock as it is now.
void GeraFechamentoEstoqueDiario();

namespace kv {

// The same with the workstation's clock given.
void GeraFechamentoEstoqueDiario(const QDateTime &agora);

} // namespace kv
