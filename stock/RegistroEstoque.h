#pragma once
// The stock screens this folder has built, for the program's start to
// register with the shell's screen registry.

namespace kv {

void RegistraTelasEstoque();

} // namespace kv
