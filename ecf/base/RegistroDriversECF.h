#pragma once
// The printer drivers by model: each driver registers the function that
// creates it, and the component creates the driver of its model through
// this table. Filled by RegistraDriversECF, which the program calls at
// start (a static link would drop drivers that registered themselves).

#include <QString>

#include <functional>
#include <memory>

class TRURoComponent;
class TRURoECFClass;

namespace kv {

using FabricaDriverECF = std::function<std::unique_ptr<TRURoECFClass>(TRURoComponent *dono)>;

// Registers (or replaces) the driver of a model; an empty function takes
// the model's driver away.
void RegistraDriverECF(int modelo, FabricaDriverECF fabrica);
// The driver of the model for that owner; null when no driver is
// registered for it.
std::unique_ptr<TRURoECFClass> CriaDriverECF(int modelo, TRURoComponent *dono);

// Registers every driver this program has.
void RegistraDriversECF();

} // namespace kv
