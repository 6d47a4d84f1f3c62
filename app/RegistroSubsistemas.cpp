#include "app/RegistroSubsistemas.h"

#include "core/Aplicacao.h"
#include "core/CamposCodigo.h"
#include "core/TDMLoc.h"
#include "core/TFormValidaQuery.h"
#include "dfe/nfe/correction/TFormNFCCe.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/ui/Forms.h"
#include "registers/RegistroCadastros.h"
#include "shell/ArvoreMenu.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMConf.h"
#include "shell/TFormMensagem.h"
#include "shell/TFrmAlterarSenha.h"

namespace kv {

void RegistraSubsistemas()
{
    // Subsystem 1: core services.
    RegistraModuloDados(QStringLiteral("TDMLoc"), &CriaModuloBusca);
    RegistraCamposCodigo();
    RegistraTela(QStringLiteral("TFormValidaQuery"), TelaDe(FormValidaQuery));
    // Exceptions escaping a control's event handler reach the program's
    // current handler (the translator, then the main form's).
    ::Application().OnException = [](TObject *, const std::exception &) {
        handleException(std::current_exception());
    };

    // Subsystem 2: application shell.
    RegistraModuloDados(QStringLiteral("TDMConf"), [](QObject *dono) -> QObject * { return new TDMConf(dono); });
    // The tree, the shortcut box and the routines' rights share one query.
    QueryMenuHook = []() -> TQuery * { return DMConf ? &DMConf->QMenu : nullptr; };
    RegistraTela(QStringLiteral("TFormMensagem"), TelaDe(FormMensagem));
    RegistraTela(QStringLiteral("TFrmAlterarSenha"), TelaDe(FrmAlterarSenha));

    // Subsystems 3 and 4: registers.
    RegistraTelasCadastros();

    // Subsystem 10: correction letters (their library lies below the shell).
    RegistraTela(QStringLiteral("TFormNFCCe"), TelaDe(FormNFCCe));
    RegistraTela(QStringLiteral("TFormNFCCeServ"), TelaDe(FormNFCCeServ));

    // Subsystem 11: the map data module.
    RegistraModuloMapa();

    // Subsystem 25: tax rules.
    RegistraTelasFiscais();
}

} // namespace kv
