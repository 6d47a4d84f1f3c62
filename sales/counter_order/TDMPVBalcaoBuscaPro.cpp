/*
 * Creates the counter product search's data module: a query on the program's connection and a data
 * source over it. The module publishes itself through the global DMPVBalcaoBuscaPro, which the
 * destructor clears only while it still points here.
 */
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"

#include "core/Sessao.h"
#include "shell/Inicializacao.h"

TDMPVBalcaoBuscaPro *DMPVBalcaoBuscaPro = nullptr;

TDMPVBalcaoBuscaPro::TDMPVBalcaoBuscaPro(QObject *dono) : QObject(dono)
{
    QueryPro.SetName(QStringLiteral("QueryPro"));
    QueryPro.SetDatabase(vuzov);
    DsPro.SetDataSet(&QueryPro);
    DMPVBalcaoBuscaPro = this;
}

TDMPVBalcaoBuscaPro::~TDMPVBalcaoBuscaPro()
{
    if (DMPVBalcaoBuscaPro == this)
        DMPVBalcaoBuscaPro = nullptr;
}

namespace kv {

void RegistraModuloPVBalcaoBuscaPro()
{
    RegistraModuloDados(QStringLiteral("TDMPVBalcaoBuscaPro"),
                        [](QObject *dono) -> QObject * { return new TDMPVBalcaoBuscaPro(dono); });
}

} // namespace kv
