/*
 * Registers the visit, prospect, campaign, service-channel and service-record screens with the
 * shell, so each can be opened under its listed name.
 */
#include "commercial/visits/RegistroVisitas.h"

#include "commercial/visits/TFormAdmPotenciais.h"
#include "commercial/visits/TFormCamp.h"
#include "commercial/visits/TFormFichaAtendimento.h"
#include "commercial/visits/TFrmManVisitas.h"
#include "commercial/visits/TFrmReagVisitas.h"
#include "shell/RegistroTelas.h"

namespace kv {

// Each call pairs a name string with its form through TelaDe; that string is the key the shell
// uses to open the screen.
void RegistraTelasVisitas()
{
    RegistraTela(QStringLiteral("TFrmManVisitas"), TelaDe(FrmManVisitas));
    RegistraTela(QStringLiteral("TFrmReagVisitas"), TelaDe(FrmReagVisitas));
    RegistraTela(QStringLiteral("TFormAdmProspect"), TelaDe(FormAdmProspect));
    RegistraTela(QStringLiteral("TFormCamp"), TelaDe(FormCamp));
    RegistraTela(QStringLiteral("TFormCanal_Atendimento"), TelaDe(FormCanal_Atendimento));
    RegistraTela(QStringLiteral("TFormFichaAtendimento"), TelaDe(FormFichaAtendimento));
}

} // namespace kv
