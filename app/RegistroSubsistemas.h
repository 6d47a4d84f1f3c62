#pragma once
// What the program's start registers into the shell: the screens each
// subsystem has built so far and its long-lived data modules. Called once,
// before the start; the dispatch tests call it too, to see which routine
// keys are backed by a screen.

namespace kv {

void RegistraSubsistemas();

} // namespace kv
