/*
 * Binds eleven class names to the commission and supplier-allowance screens, each through TelaDe
 * over that screen's global pointer. FormCE, FormCR, FormCategFrota and FormComissRegiao start
 * null and are reset by their own destructors. The name given is always the form's class name, so
 * a class renamed without changing its string here is registered under the old one.
 */
#include "commercial/commissions/RegistroComissoes.h"

#include "commercial/commissions/CadastrosFrota.h"
#include "commercial/commissions/CategoriasComissao.h"
#include "commercial/commissions/TFormCRCE.h"
#include "commercial/commissions/TFormCRTC.h"
#include "commercial/commissions/TFormComissViagem.h"
#include "commercial/commissions/TFormContratoVerba.h"
#include "commercial/commissions/TFormReCalcCom.h"
#include "commercial/commissions/TFormRelComissao.h"
#include "commercial/commissions/TFormUtilizacaoVerba.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasComissoes()
{
    RegistraTela(QStringLiteral("TFormCE"), TelaDe(FormCE));
    RegistraTela(QStringLiteral("TFormCR"), TelaDe(FormCR));
    RegistraTela(QStringLiteral("TFormCRCE"), TelaDe(FormCRCE));
    RegistraTela(QStringLiteral("TFormCRTC"), TelaDe(FormCRTC));
    RegistraTela(QStringLiteral("TFormCategFrota"), TelaDe(FormCategFrota));
    RegistraTela(QStringLiteral("TFormComissRegiao"), TelaDe(FormComissRegiao));
    RegistraTela(QStringLiteral("TFormComissViagem"), TelaDe(FormComissViagem));
    RegistraTela(QStringLiteral("TFormContratoVerba"), TelaDe(FormContratoVerba));
    RegistraTela(QStringLiteral("TFormReCalcCom"), TelaDe(FormReCalcCom));
    RegistraTela(QStringLiteral("TFormRelComissao"), TelaDe(FormRelComissao));
    RegistraTela(QStringLiteral("TFormUtilizacaoVerba"), TelaDe(FormUtilizacaoVerba));
}

} // namespace kv
