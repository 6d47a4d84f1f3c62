#include "counter/tef/RegistroTEF.h"

#include "counter/tef/TRURoTEFDCliSiTef.h"
#include "counter/tef/TRURoTEFDClass.h"

#include <map>

namespace {

std::map<TRURoTEFDTipo, kv::FabricaGerenciadorTEF> &registro()
{
    static std::map<TRURoTEFDTipo, kv::FabricaGerenciadorTEF> r;
    return r;
}

} // namespace

namespace kv {

void RegistraGerenciadorTEF(TRURoTEFDTipo tipo, FabricaGerenciadorTEF fabrica)
{
    if (fabrica)
        registro()[tipo] = std::move(fabrica);
    else
        registro().erase(tipo);
}

FabricaGerenciadorTEF FabricaGerenciadorTEFDe(TRURoTEFDTipo tipo)
{
    const auto it = registro().find(tipo);
    return it == registro().end() ? FabricaGerenciadorTEF() : it->second;
}

const std::vector<TRURoTEFDTipo> &OrdemGerenciadoresTEF()
{
    static const std::vector<TRURoTEFDTipo> ordem = {
        gpPayGo,     gpPayGoWeb, gpTefDial,   gpTefAuttar, gpTefDisc,   gpHiperTef,        gpCliSiTef,   gpVeSPague,
        gpTefGpu,    gpBanese,   gpGoodCard,  gpFoxWin,    gpCliDTEF,   gpPetrocard,       gpCrediShop,  gpTicketCar,
        gpConvCard,  gpCappta,   gpCliSiTefModular, gpTefDirecao, gpTefDialScopeGetcard, gpTefElgin};
    return ordem;
}

void RegistraGerenciadoresTEF()
{
    // Each provider's back-end adds its line here as it is built.
    RegistraGerenciadorTEF(gpCliSiTef, [](TRURoTEFD *dono) { return std::make_unique<TRURoTEFDCliSiTef>(dono); });
}

} // namespace kv
