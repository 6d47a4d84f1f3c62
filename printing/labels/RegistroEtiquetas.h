#pragma once
// What the thermal-label screens offer the program's start, by an explicit
// call from app/.

namespace kv {

// Registers the label screens with the shell.
void RegistraTelasEtiquetas();

} // namespace kv
