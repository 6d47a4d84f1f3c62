#include "app/RegistroSubsistemas.h"

#include "core/TDMLoc.h"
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

    // Subsystem 2: application shell.
    RegistraModuloDados(QStringLiteral("TDMConf"), [](QObject *dono) -> QObject * { return new TDMConf(dono); });
    // The tree, the shortcut box and the routines' rights share one query.
    QueryMenuHook = []() -> TQuery * { return DMConf ? &DMConf->QMenu : nullptr; };
    RegistraTela(QStringLiteral("TFormMensagem"), TelaDe(FormMensagem));
    RegistraTela(QStringLiteral("TFrmAlterarSenha"), TelaDe(FrmAlterarSenha));
}

} // namespace kv
