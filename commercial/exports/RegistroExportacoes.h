#pragma once
// What the customer list screens offer the program's start, by an explicit
// call from app/.

namespace kv {

// Registers the mail merge and the portfolio export with the shell.
void RegistraTelasExportacoes();

} // namespace kv
