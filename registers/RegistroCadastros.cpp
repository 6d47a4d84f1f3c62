#include "registers/RegistroCadastros.h"

#include "registers/TFormApp.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCadastros()
{
    RegistraTela(QStringLiteral("TFormApp"), TelaDe(FormApp));
}

} // namespace kv
