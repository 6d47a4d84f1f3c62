/*
 * Registers the invoicing screens by class name in the shell's screen registry, along with the
 * factory for the invoicing data module. Two of the screens also get a callback that applies the
 * value the caller opens them with. The factory runs when the module is created: it builds
 * TDMFaturamento, lends the invoice query to the sales module DMVen when that module exists, and
 * hangs the manifest module under it. The function also points the order screens' invoicing hook
 * at the invoicing run. It keeps no state of its own, and every effect lands in registries or
 * globals.
 */
#include "invoicing/RegistroFaturamento.h"

#include "core/GanchosFaturamento.h"
#include "invoicing/cancellation/TFormCancNF.h"
#include "invoicing/cancellation/TFormEstCancNF.h"
#include "invoicing/maintenance/TDMNotaManifesto.h"
#include "invoicing/maintenance/TFormManNFSai.h"
#include "invoicing/maintenance/TFormManVol.h"
#include "invoicing/maintenance/TFormNFMF.h"
#include "invoicing/issue/TFormComplICMS.h"
#include "invoicing/issue/TFormOutrasNFEs.h"
#include "invoicing/issue/TFormVendFut.h"
#include "invoicing/records/TFormEL.h"
#include "invoicing/records/TFormOpNF.h"
#include "invoicing/returns/TFormDevNF.h"
#include "invoicing/returns/TFormNFDev.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/run/FaturamentoPedidos.h"
#include "invoicing/run/TDMFaturamento.h"
#include "invoicing/screens/TFormConsultaNF.h"
#include "invoicing/screens/TFormFat.h"
#include "invoicing/screens/TFormFatPed.h"
#include "invoicing/screens/TFormImprNF.h"
#include "invoicing/screens/TFormImprRascNF.h"
#include "invoicing/screens/TFormImprRom.h"
#include "invoicing/screens/TFormRelFatDia.h"
#include "invoicing/screens/TFormVenAcumulada.h"
#include "invoicing/services/CancelamentoNotaServico.h"
#include "invoicing/services/TFormPVServ.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasFaturamento()
{
    // Each entry maps the class name, as a text, to a factory built by TelaDe over the screen's
    // global instance. A lookup under a name that differs from these strings finds no screen.
    RegistraTela(QStringLiteral("TFormOpNF"), TelaDe(FormOpNF));
    RegistraTela(QStringLiteral("TFormEL"), TelaDe(FormEL));
    RegistraTela(QStringLiteral("TFormFat"), TelaDe(FormFat));
    RegistraTela(QStringLiteral("TFormFatPed"), TelaDe(FormFatPed));
    RegistraTela(QStringLiteral("TFormConsultaNF"), TelaDe(FormConsultaNF));
    RegistraTela(QStringLiteral("TFormVenAcumulada"), TelaDe(FormVenAcumulada));
    // The menus open the print screen with "I" (print) or "R" (reprint).
    RegistraTela(QStringLiteral("TFormImprNF"),
                 TelaDe<TFormImprNF>(FormImprNF, [](TFormImprNF &f, const QVariant &modo) {
                     // Only the exact text "R" changes the mode. "I", an empty value or any other
                     // text leaves Modo at the form's own default.
                     if (modo.toString() == QLatin1String("R"))
                         f.Modo = QLatin1Char('R');
                 }));
    RegistraTela(QStringLiteral("TFormImprRascNF"), TelaDe(FormImprRascNF));
    // The loading screen opens the delivery list on its loading.
    RegistraTela(QStringLiteral("TFormImprRom"),
                 TelaDe<TFormImprRom>(FormImprRom, [](TFormImprRom &f, const QVariant &carregamento) {
                     // The loading arrives as a QVariant and is written as text into EditCar, so
                     // an invalid value leaves the field empty.
                     f.EditCar->SetText(carregamento.toString());
                 }));
    // The delivery-list layouts title their print by whether this screen
    // lives, which they ask through the registry.
    RegistraTela(QStringLiteral("TFormRelFatDia"), TelaDe(FormRelFatDia));
    RegistraTela(QStringLiteral("TFormCancNF"), TelaDe(FormCancNF));
    RegistraTela(QStringLiteral("TFormEstCancNF"), TelaDe(FormEstCancNF));
    RegistraTela(QStringLiteral("TFormManNFSai"), TelaDe(FormManNFSai));
    RegistraTela(QStringLiteral("TFormManVol"), TelaDe(FormManVol));
    RegistraTela(QStringLiteral("TFormNFMF"), TelaDe(FormNFMF));
    RegistraTela(QStringLiteral("TFormOutrasNFEs"), TelaDe(FormOutrasNFEs));
    RegistraTela(QStringLiteral("TFormVendFut"), TelaDe(FormVendFut));
    RegistraTela(QStringLiteral("TFormDevNF"), TelaDe(FormDevNF));
    RegistraTela(QStringLiteral("TFormNFDev"), TelaDe(FormNFDev));
    RegistraTela(QStringLiteral("TFormComplICMS"), TelaDe(FormComplICMS));
    RegistraTela(QStringLiteral("TFormPVServ"), TelaDe(FormPVServ));

    // The factory gets the owner from the registry and hands it to the new module.
    RegistraModuloDados(QStringLiteral("TDMFaturamento"), [](QObject *dono) -> QObject * {
        auto *modulo = new TDMFaturamento(dono);
        // The link to the sales module is made only when DMVen already exists when this module is
        // created. The lambda captures nothing and reads DMFaturamento at each call, so it yields
        // null while that global is unset.
        if (DMVen)
            DMVen->QueryNF = [] { return DMFaturamento ? static_cast<TDataSet *>(&DMFaturamento->QueryNF) : nullptr; };
        // The screens that show an invoice's items follow its header; the
        // invoicing screens are known by their registration.
        modulo->TelaSegueNota = [] {
            // This is evaluated at each call rather than once, so it follows whichever of these
            // screens are open at that moment.
            return FormPV || FormPVvarejo || FormPVAprov || TelaFaturamentoAberta();
        };
        // The manifest invoices' datasets live with the invoice datasets.
        new TDMNotaManifesto(modulo);
        return modulo;
    });
    // From here on, the FaturaPedidos routine of the order screens runs FaturaPedidosRodada.
    FaturaPedidosHook = &FaturaPedidosRodada;
    RegistraExclusaoNotaServico();
}

} // namespace kv
