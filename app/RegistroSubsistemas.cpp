#include "app/RegistroSubsistemas.h"

#include "shell/RegistroTelas.h"
#include "shell/TFormMensagem.h"
#include "shell/TFrmAlterarSenha.h"

namespace kv {

void RegistraSubsistemas()
{
    // Subsystem 2: application shell.
    RegistraTela(QStringLiteral("TFormMensagem"), TelaDe(FormMensagem));
    RegistraTela(QStringLiteral("TFrmAlterarSenha"), TelaDe(FrmAlterarSenha));
}

} // namespace kv
