#pragma once
// The screens of commissions and supplier allowances, for the program's
// start to register with the shell's screen registry.

namespace kv {

void RegistraTelasComissoes();

} // namespace kv
