#pragma once
// The screens of the customer visits, for the program's start to register
// with the shell's screen registry.

namespace kv {

void RegistraTelasVisitas();

} // namespace kv
