#pragma once
// The finance screens this folder has built, and the deletion of a manual
// cash movement that the deletion-reason dialog carries out, for the
// program's start to register.

namespace kv {

void RegistraTelasFinanceiro();

} // namespace kv
