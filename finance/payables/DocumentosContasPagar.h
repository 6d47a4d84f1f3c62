#pragma once
// The financial document of a payable instalment, as an authorised title
// gets it at its save and a pending one at its approval: the document in
// 'LA' with its history row and its link to the instalment, the title's
// apportionment pointed at it, and the server's treatment of payables
// (f_tratar_cpr, which moves the instalment from 'P' to 'E' and marks the
// title authorised once none is left pending). Every value comes from the
// stored title and instalment, keyed by company, title and instalment.

#include <QString>

namespace kv {

// Inside the caller's transaction. With `provisionado` the document carries
// the title's provisioned flag (the entry screen's documents); the approval
// leaves it unset. Returns the new document's key.
int GeraDocumentoParcelaPagar(int empresa, int titulo, int parcela, bool provisionado);

// Approves one instalment of a pending title in a transaction of its own:
// the instalment is locked and, only while it is still 'P', gets its
// document and the status 'E'. False when it was no longer pending (another
// workstation approved it first): nothing is written then, and `situacao`
// (when given) receives the status found, empty when the instalment is no
// longer there. Errors roll the instalment back and propagate.
bool AprovaParcelaPagar(int empresa, int titulo, int parcela, QString *situacao = nullptr);

} // namespace kv
