#pragma once
// The screens of the sales goals and quotas, for the program's start to
// register with the shell's screen registry.

namespace kv {

void RegistraTelasMetas();

} // namespace kv
