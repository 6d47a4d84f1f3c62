#pragma once
// The cancellation of a service invoice, as the deletion dialog runs it for
// the service invoice form: the checks of its operation, status, effected
// receivables, NF-e and the time limit after sending, then, in one
// transaction, the status 'EX', the goods invoices it referred to released,
// its receivable cancelled and the customer's last invoice set.

// Cancels the service invoice, or raises an Exception with the reason.
void ValidaCancelamentoNotaServico(int servico);

namespace kv {

// The deletion dialog's routine for the origin "formpvserv".
void RegistraExclusaoNotaServico();

} // namespace kv
