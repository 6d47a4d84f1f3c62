/*
 * Keeps one table from model number to the function that builds that model's driver.
 * RegistraDriversECF fills the table with one entry per printer family. CriaDriverECF looks up the
 * model, calls the stored function with the owner, and hands the new driver to the caller.
 */
#include "ecf/base/RegistroDriversECF.h"

#include "ecf/base/TRURoECFClass.h"
#include "ecf/bematech/TRURoECFBematech.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/daruma/TRURoECFDaruma.h"
#include "ecf/dataregis/TRURoECFDataRegis.h"
#include "ecf/epson/TRURoECFEpson.h"
#include "ecf/escecf/TRURoECFEscECF.h"
#include "ecf/fiscnet/TRURoECFFiscNET.h"
#include "ecf/icash/TRURoECFICash.h"
#include "ecf/mecaf/TRURoECFMecaf.h"
#include "ecf/quattro/TRURoECFQuattro.h"
#include "ecf/ncr/TRURoECFNCR.h"
#include "ecf/sweda/TRURoECFSweda.h"
#include "ecf/swedastx/TRURoECFSwedaSTX.h"
#include "ecf/naofiscal/TRURoECFNaoFiscal.h"
#include "ecf/schalter/TRURoECFSchalter.h"
#include "ecf/urano/TRURoECFUrano.h"
#include "ecf/yanco/TRURoECFYanco.h"

#include <map>

namespace kv {

namespace {

std::map<int, FabricaDriverECF> &fabricas()
{
    // A function-local static is built on first use, so a registration made during another file's
    // static initialisation still finds the table constructed.
    static std::map<int, FabricaDriverECF> tabela;
    return tabela;
}

} // namespace

void RegistraDriverECF(int modelo, FabricaDriverECF fabrica)
{
    // operator[] creates or overwrites the entry. An empty std::function is stored like any other
    // value, and CriaDriverECF treats it as no driver.
    fabricas()[modelo] = std::move(fabrica);
}

std::unique_ptr<TRURoECFClass> CriaDriverECF(int modelo, TRURoComponent *dono)
{
    const auto it = fabricas().find(modelo);
    // Answers null when the model is absent or its function is empty. Otherwise the caller owns
    // the driver the function returns.
    return it == fabricas().end() || !it->second ? nullptr : it->second(dono);
}

void RegistraDriversECF()
{
    // The drivers of each printer family register here as they are built.
    RegistraDriverECF(ecfBematech, [](TRURoComponent *dono) { return std::make_unique<TRURoECFBematech>(dono); });
    // Each call replaces any earlier entry for its model, so calling RegistraDriversECF again also
    // restores entries that RegistraDriverECF had changed.
    RegistraDriverECF(ecfSchalter, [](TRURoComponent *dono) { return std::make_unique<TRURoECFSchalter>(dono); });
    RegistraDriverECF(ecfNaoFiscal, [](TRURoComponent *dono) { return std::make_unique<TRURoECFNaoFiscal>(dono); });
    RegistraDriverECF(ecfDaruma, [](TRURoComponent *dono) { return std::make_unique<TRURoECFDaruma>(dono); });
    RegistraDriverECF(ecfMecaf, [](TRURoComponent *dono) { return std::make_unique<TRURoECFMecaf>(dono); });
    RegistraDriverECF(ecfEpson, [](TRURoComponent *dono) { return std::make_unique<TRURoECFEpson>(dono); });
    RegistraDriverECF(ecfSweda, [](TRURoComponent *dono) { return std::make_unique<TRURoECFSweda>(dono); });
    RegistraDriverECF(ecfNCR, [](TRURoComponent *dono) { return std::make_unique<TRURoECFNCR>(dono); });
    RegistraDriverECF(ecfDataRegis, [](TRURoComponent *dono) { return std::make_unique<TRURoECFDataRegis>(dono); });
    RegistraDriverECF(ecfUrano, [](TRURoComponent *dono) { return std::make_unique<TRURoECFUrano>(dono); });
    RegistraDriverECF(ecfEscECF, [](TRURoComponent *dono) { return std::make_unique<TRURoECFEscECF>(dono); });
    RegistraDriverECF(ecfQuattro, [](TRURoComponent *dono) { return std::make_unique<TRURoECFQuattro>(dono); });
    RegistraDriverECF(ecfSwedaSTX, [](TRURoComponent *dono) { return std::make_unique<TRURoECFSwedaSTX>(dono); });
    RegistraDriverECF(ecfFiscNET, [](TRURoComponent *dono) { return std::make_unique<TRURoECFFiscNET>(dono); });
    RegistraDriverECF(ecfYanco, [](TRURoComponent *dono) { return std::make_unique<TRURoECFYanco>(dono); });
    RegistraDriverECF(ecfICash, [](TRURoComponent *dono) { return std::make_unique<TRURoECFICash>(dono); });
}

} // namespace kv
