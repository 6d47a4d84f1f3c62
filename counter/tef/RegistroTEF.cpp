/*
 * Keeps one factory per back-end type in a map that a function creates at its first use, so a
 * registration from any start code finds it already built. RegistraGerenciadoresTEF fills the map
 * with one registra<T> line per type. The component then asks FabricaGerenciadorTEFDe for a type
 * and calls the factory with its own pointer. OrdemGerenciadoresTEF fixes the order of creation
 * separately from the order of registration, and lookups made before the registering call find
 * nothing.
 */
#include "counter/tef/RegistroTEF.h"

#include "counter/tef/TRURoTEFDBanese.h"
#include "counter/tef/TRURoTEFDCappta.h"
#include "counter/tef/TRURoTEFDCliSiTef.h"
#include "counter/tef/TRURoTEFDClass.h"
#include "counter/tef/TRURoTEFDCliDTEF.h"
#include "counter/tef/TRURoTEFDPayGo.h"
#include "counter/tef/TRURoTEFDPayGoWeb.h"
#include "counter/tef/TRURoTEFDProvedoresTXT.h"
#include "counter/tef/TRURoTEFDTicketCar.h"
#include "counter/tef/TRURoTEFDVeSPague.h"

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
    // An empty std::function means removal, so this function never stores one, and an empty result
    // from a lookup means the type is not registered.
    if (fabrica)
        registro()[tipo] = std::move(fabrica);
    else
        registro().erase(tipo);
}

FabricaGerenciadorTEF FabricaGerenciadorTEFDe(TRURoTEFDTipo tipo)
{
    const auto it = registro().find(tipo);
    // The factory is returned by value, so a later change to the registry leaves a factory already
    // taken unchanged.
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

namespace {

template <class T>
void registra(TRURoTEFDTipo tipo)
{
    // Each factory passes the owning component to the new back-end's constructor, and the caller
    // owns the object it gets.
    RegistraGerenciadorTEF(tipo, [](TRURoTEFD *dono) -> std::unique_ptr<TRURoTEFDClass> {
        return std::make_unique<T>(dono);
    });
}

} // namespace

void RegistraGerenciadoresTEF()
{
    // Each provider's back-end adds its line here as it is built.
    registra<TRURoTEFDCliSiTef>(gpCliSiTef);
    registra<TRURoTEFDDial>(gpTefDial);
    registra<TRURoTEFDDisc>(gpTefDisc);
    registra<TRURoTEFDHiper>(gpHiperTef);
    registra<TRURoTEFDGpu>(gpTefGpu);
    registra<TRURoTEFDGoodCard>(gpGoodCard);
    registra<TRURoTEFDFoxWin>(gpFoxWin);
    registra<TRURoTEFDPetroCard>(gpPetrocard);
    registra<TRURoTEFDCrediShop>(gpCrediShop);
    registra<TRURoTEFDConvCard>(gpConvCard);
    registra<TRURoTEFDCliSitefModular>(gpCliSiTefModular);
    registra<TRURoTEFDDirecao>(gpTefDirecao);
    registra<TRURoTEFDElgin>(gpTefElgin);
    registra<TRURoTEFDAuttar>(gpTefAuttar);
    registra<TRURoTEFDPayGo>(gpPayGo);
    registra<TRURoTEFDPayGoWeb>(gpPayGoWeb);
    registra<TRURoTEFDDialScopeGetcard>(gpTefDialScopeGetcard);
    registra<TRURoTEFDTicketCar>(gpTicketCar);
    registra<TRURoTEFDBanese>(gpBanese);
    registra<TRURoTEFDCappta>(gpCappta);
    registra<TRURoTEFDVeSPague>(gpVeSPague);
    registra<TRURoTEFDCliDTEF>(gpCliDTEF);
}

} // namespace kv
