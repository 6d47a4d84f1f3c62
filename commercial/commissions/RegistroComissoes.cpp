#include "commercial/commissions/RegistroComissoes.h"

#include "commercial/commissions/CategoriasComissao.h"
#include "commercial/commissions/TFormReCalcCom.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasComissoes()
{
    RegistraTela(QStringLiteral("TFormCE"), TelaDe(FormCE));
    RegistraTela(QStringLiteral("TFormCR"), TelaDe(FormCR));
    RegistraTela(QStringLiteral("TFormReCalcCom"), TelaDe(FormReCalcCom));
}

} // namespace kv
