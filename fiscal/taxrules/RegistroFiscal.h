#pragma once
// The screens of the tax rules, for the program's start to register with
// the shell's screen registry.

namespace kv {

void RegistraTelasFiscais();

} // namespace kv
