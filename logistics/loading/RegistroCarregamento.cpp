#include "logistics/loading/RegistroCarregamento.h"

#include "logistics/loading/TFormCar.h"
#include "logistics/loading/TFormCarNf.h"
#include "logistics/loading/TFormConsultaPVCar.h"
#include "logistics/loading/TFormConferente.h"
#include "logistics/loading/TFormCtrlTranspNF.h"
#include "logistics/loading/TFormFrota.h"
#include "logistics/loading/TFormMapPed.h"
#include "logistics/loading/TFormPortaria.h"
#include "logistics/loading/TFormPortariaOcorr.h"
#include "logistics/loading/TFormTrocaItem.h"
#include "logistics/loading/TFormVeiculos.h"
#include "registers/TDMVen.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCarregamento()
{
    RegistraTela(QStringLiteral("TFormCar"), TelaDe(FormCar));
    RegistraTela(QStringLiteral("TFormCarNf"), TelaDe(FormCarNf));
    RegistraTela(QStringLiteral("TFormConsultaPVCar"), TelaDe(FormConsultaPVCar));
    RegistraTela(QStringLiteral("TFormMapPed"), TelaDe(FormMapPed));
    RegistraTela(QStringLiteral("TFormCtrlTranspNF"), TelaDe(FormCtrlTranspNF));
    RegistraTela(QStringLiteral("TFormTrocaItem"), TelaDe(FormTrocaItem));
    RegistraTela(QStringLiteral("TFormVeiculos"), TelaDe(FormVeiculos));
    RegistraTela(QStringLiteral("TFormPortaria"), TelaDe(FormPortaria));
    RegistraTela(QStringLiteral("TFormPortariaOcorr"), TelaDe(FormPortariaOcorr));
    RegistraTela(QStringLiteral("TFormServicoDePortaria"), TelaDe(FormServicoDePortaria));
    RegistraTela(QStringLiteral("TFormConferente"), TelaDe(FormConferente));
    RegistraTela(QStringLiteral("TFormTipoServico"), TelaDe(FormTipoServico));
    RegistraTela(QStringLiteral("TFormServico"), TelaDe(FormServico));
}

void LigaModuloVendas(TDMVen &modulo)
{
    modulo.FormCarNfAberto = [] { return FormCarNf != nullptr; };
    modulo.AbreNotas = [] {
        if (FormCarNf)
            FormCarNf->AbreNotas();
    };
}

} // namespace kv
