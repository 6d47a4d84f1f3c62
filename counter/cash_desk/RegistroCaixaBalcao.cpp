#include "counter/cash_desk/RegistroCaixaBalcao.h"

#include "counter/cash_desk/TFormCaixaBalcao.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasCaixaBalcao()
{
    RegistraTela(QStringLiteral("TFormCaixaBalcao"), TelaDe(FormCaixaBalcao));
}

} // namespace kv
