#pragma once
// The back-ends the TEF component creates, one per type, registered by an
// explicit call at start (a static link drops self-registering globals).

#include "counter/tef/TRURoTEFDTipos.h"

#include <functional>
#include <memory>
#include <vector>

class TRURoTEFD;
class TRURoTEFDClass;

namespace kv {

using FabricaGerenciadorTEF = std::function<std::unique_ptr<TRURoTEFDClass>(TRURoTEFD *dono)>;

// Registers (or replaces) the back-end of a type; an empty factory removes it.
void RegistraGerenciadorTEF(TRURoTEFDTipo tipo, FabricaGerenciadorTEF fabrica);
// The factory of a type; empty when its back-end is not built.
FabricaGerenciadorTEF FabricaGerenciadorTEFDe(TRURoTEFDTipo tipo);
// The types in the order the component creates and lists them.
const std::vector<TRURoTEFDTipo> &OrdemGerenciadoresTEF();

// Registers every back-end built in this version; called from app/.
void RegistraGerenciadoresTEF();

} // namespace kv
