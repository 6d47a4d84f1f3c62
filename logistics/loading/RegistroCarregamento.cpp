/*
 * Registers each loading screen with the shell under its class name, and wires the sales data
 * module's loading handlers to whichever of these screens are open. RegistraTelasCarregamento
 * pairs each name with its screen through TelaDe, then adds the loading-deletion registration
 * last. LigaModuloVendas assigns lambdas that capture nothing and read the screens' global
 * pointers each time they run. So a handler follows whether a screen is open when it is called,
 * not when it was wired, and a closed screen is simply skipped.
 */
#include "logistics/loading/RegistroCarregamento.h"

#include "logistics/loading/TFormCar.h"
#include "logistics/loading/TFormCarNf.h"
#include "logistics/loading/TFormConsultaPVCar.h"
#include "logistics/loading/TFormConferente.h"
#include "logistics/loading/TFormCtrlTranspNF.h"
#include "logistics/loading/TFormDivCar.h"
#include "logistics/loading/TFormDivPV.h"
#include "logistics/loading/TFormFrota.h"
#include "logistics/loading/TFormMapPed.h"
#include "logistics/loading/TFormPortaria.h"
#include "logistics/loading/TFormConfCega.h"
#include "logistics/loading/TFormLancConfCega.h"
#include "logistics/loading/TFormPortariaOcorr.h"
#include "logistics/loading/TFormTrocaItem.h"
#include "logistics/loading/TFormVeiculos.h"
#include "logistics/loading/TServicoCarregamento.h"
#include "logistics/loading/TFormAdmCarreg.h"
#include "logistics/loading/TFormCarPV.h"
#include "logistics/loading/TFormExped.h"
#include "logistics/loading/TFormRetCar.h"
#include "logistics/loading/TFormReImprMapa.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "logistics/loading/TelasRelCarregamento.h"
#include "platform/ui/ComCtrls.h"
#include "registers/TDMVen.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCarregamento()
{
    // The string is the key the screen is registered under, and it matches the screen's class
    // name. The TelaDe argument names the screen's global instance pointer.
    RegistraTela(QStringLiteral("TFormCar"), TelaDe(FormCar));
    RegistraTela(QStringLiteral("TFormCarNf"), TelaDe(FormCarNf));
    RegistraTela(QStringLiteral("TFormConsultaPVCar"), TelaDe(FormConsultaPVCar));
    RegistraTela(QStringLiteral("TFormMapPed"), TelaDe(FormMapPed));
    RegistraTela(QStringLiteral("TFormCtrlTranspNF"), TelaDe(FormCtrlTranspNF));
    RegistraTela(QStringLiteral("TFormTrocaItem"), TelaDe(FormTrocaItem));
    RegistraTela(QStringLiteral("TFormVeiculos"), TelaDe(FormVeiculos));
    RegistraTela(QStringLiteral("TFormPortaria"), TelaDe(FormPortaria));
    RegistraTela(QStringLiteral("TFormPortariaOcorr"), TelaDe(FormPortariaOcorr));
    RegistraTela(QStringLiteral("TFormLancConfCega"), TelaDe(FormLancConfCega));
    RegistraTela(QStringLiteral("TFormConfCega"), TelaDe(FormConfCega));
    RegistraTela(QStringLiteral("TFormDivCar"), TelaDe(FormDivCar));
    RegistraTela(QStringLiteral("TFormDivPV"), TelaDe(FormDivPV));
    RegistraTela(QStringLiteral("TFormServicoDePortaria"), TelaDe(FormServicoDePortaria));
    RegistraTela(QStringLiteral("TFormConferente"), TelaDe(FormConferente));
    RegistraTela(QStringLiteral("TFormTipoServico"), TelaDe(FormTipoServico));
    RegistraTela(QStringLiteral("TFormServico"), TelaDe(FormServico));
    RegistraTela(QStringLiteral("TFormExped"), TelaDe(FormExped));
    RegistraTela(QStringLiteral("TFormReImprMapa"), TelaDe(FormReImprMapa));
    RegistraTela(QStringLiteral("TFormImprMapaNF"), TelaDe(FormImprMapaNF));
    RegistraTela(QStringLiteral("TFormCarPV"), TelaDe(FormCarPV));
    RegistraTela(QStringLiteral("TFormRetPedCar"), TelaDe(FormRetPedCar));
    RegistraTela(QStringLiteral("TFormRetNFCar"), TelaDe(FormRetNFCar));
    RegistraTela(QStringLiteral("TFormAdmCarreg"), TelaDe(FormAdmCarreg));
    RegistraTela(QStringLiteral("TFormLCar"), TelaDe(FormLCar));
    RegistraTela(QStringLiteral("TFormRelMapaSepConsolidado"), TelaDe(FormRelMapaSepConsolidado));
    RegistraTela(QStringLiteral("TFormRelPosicaoCarreg"), TelaDe(FormRelPosicaoCarreg));
    RegistraTela(QStringLiteral("TFormImprMapaColeta"), TelaDe(FormImprMapaColeta));
    RegistraTela(QStringLiteral("TFormRelFechCarga"), TelaDe(FormRelFechCarga));
    // The deletion registration comes after every screen. It is the only call here that does not
    // take a name and screen pair.
    RegistraExclusaoCarregamento();
}

void LigaModuloVendas(TDMVen &modulo)
{
    // This reports whether the loading-from-invoices screen is open at the moment of the call, by
    // testing its global pointer for null.
    modulo.FormCarNfAberto = [] { return FormCarNf != nullptr; };
    // When the loading-from-invoices screen is not open, this handler does nothing.
    modulo.AbreNotas = [] {
        if (FormCarNf)
            FormCarNf->AbreNotas();
    };
    // The forms that show the shared loading viewer.
    modulo.RegraEstadoCarregamento = [](TDataSet *car) {
        // The visibility is computed once from the dataset and applied to both screens. That keeps
        // the dispatch screen's Expedir button and the reprint screen's Imprimir button enabled or
        // disabled together.
        const bool mostra = MostraCarregamento(car);
        if (FormExped)
            FormExped->tbExpedir->SetEnabled(mostra);
        if (FormReImprMapa)
            FormReImprMapa->tbImprimir->SetEnabled(mostra);
    };
    // Each time the viewer's dataset moves, every open screen among the two shows the current
    // loading's code in its panel.
    modulo.RegraRolagemCarregamento = [](TDataSet *car) {
        if (FormExped)
            MostraCodigoCarregamento(FormExped, car);
        if (FormReImprMapa)
            MostraCodigoCarregamento(FormReImprMapa, car);
    };
}

} // namespace kv
