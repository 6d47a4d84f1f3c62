/*
 * Registers the two counter cash-desk screens under their class names, so the shell can open each
 * by name.
 */
#include "counter/cash_desk/RegistroCaixaBalcao.h"

#include "counter/cash_desk/TFormCaixaBalcao.h"
#include "counter/cash_desk/TFormCaixaBalcaoTEF.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCaixaBalcao()
{
    RegistraTela(QStringLiteral("TFormCaixaBalcao"), TelaDe(FormCaixaBalcao));
    RegistraTela(QStringLiteral("TFormCaixaBalcaoTEF"), TelaDe(FormCaixaBalcaoTEF));
}

} // namespace kv
