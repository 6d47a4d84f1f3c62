#pragma once
// The sales screens this folder has built, for the program's start to
// register with the shell's screen registry.

namespace kv {

void RegistraTelasVendas();
// The order deletion of the deletion-reason dialog.
void RegistraExclusoesVendas();

} // namespace kv
