#pragma once
// What the thermal-label screens offer the program's start, by an explicit
// call from app/.

namespace kv {

// Registers the label screens and the label data module with the shell, and
// sets the label print hook of core/ to the program's data module.
void RegistraTelasEtiquetas();

} // namespace kv
