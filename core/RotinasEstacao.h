#pragma once
// What the program reads of the workstation it runs on: its network address
// (the session table records it) and the keyboard's Caps Lock (the login
// warns about it).

#include <QString>

#include <functional>

// The workstation's IPv4 address in dotted form: the last address the host
// name (at most 64 characters) resolves to; empty when it does not resolve.
QString IPLocal();

// True when Caps Lock is toggled on. Read from the X server's keyboard state
// when the program runs on X11; elsewhere (Wayland, no display) the state is
// not known and reads as off.
bool CapsLockAtivo();

namespace kv {

// Replaces the reading of Caps Lock (tests); an empty function restores the
// keyboard's own.
void DefineLeituraCapsLock(std::function<bool()> leitura);

} // namespace kv
