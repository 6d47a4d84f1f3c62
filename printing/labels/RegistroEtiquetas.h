#pragma once
// What the thermal-label screens offer the program's start, by an explicit
// call from app/.

namespace kv {

// Registers the label screens and the label data module with the shell, and
// sets the hooks of core/: the label print to the program's data module, the
// label sheet register shown modally.
void RegistraTelasEtiquetas();

} // namespace kv
