#include "invoicing/RegistroFaturamento.h"

#include "core/GanchosFaturamento.h"
#include "invoicing/issue/TFormOutrasNFEs.h"
#include "invoicing/records/TFormEL.h"
#include "invoicing/records/TFormOpNF.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/run/FaturamentoPedidos.h"
#include "invoicing/run/TDMFaturamento.h"
#include "invoicing/screens/TFormFat.h"
#include "invoicing/screens/TFormFatPed.h"
#include "registers/TDMVen.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasFaturamento()
{
    RegistraTela(QStringLiteral("TFormOpNF"), TelaDe(FormOpNF));
    RegistraTela(QStringLiteral("TFormEL"), TelaDe(FormEL));
    RegistraTela(QStringLiteral("TFormFat"), TelaDe(FormFat));
    RegistraTela(QStringLiteral("TFormFatPed"), TelaDe(FormFatPed));
    RegistraTela(QStringLiteral("TFormOutrasNFEs"), TelaDe(FormOutrasNFEs));

    RegistraModuloDados(QStringLiteral("TDMFaturamento"), [](QObject *dono) -> QObject * {
        auto *modulo = new TDMFaturamento(dono);
        if (DMVen)
            DMVen->QueryNF = [] { return DMFaturamento ? static_cast<TDataSet *>(&DMFaturamento->QueryNF) : nullptr; };
        // The screens that show an invoice's items follow its header; the
        // invoicing screens are known by their registration.
        modulo->TelaSegueNota = [] {
            return FormPV || FormPVvarejo || FormPVAprov || TelaFaturamentoAberta();
        };
        return modulo;
    });
    FaturaPedidosHook = &FaturaPedidosRodada;
}

} // namespace kv
