/*
 * Registers the stock screens with the shell's screen registry, eighteen of them, each under its
 * class name spelled as a string.
 */
#include "stock/RegistroEstoque.h"

#include "shell/RegistroTelas.h"
#include "stock/TFormAjusteEst.h"
#include "stock/TFormAvarias.h"
#include "stock/TFormCompPro.h"
#include "stock/TFormConsultaOP.h"
#include "stock/TFormDesagregacao.h"
#include "stock/TFormHoneyWell.h"
#include "stock/TFormICustoPro.h"
#include "stock/TFormListPro.h"
#include "stock/TFormManEstPend.h"
#include "stock/TFormMnQtdeDiverg.h"
#include "stock/TFormNFEP.h"
#include "stock/TFormOP.h"
#include "stock/TFormProConvert.h"
#include "stock/TFormRelOrdProdCBConsolidado.h"
#include "stock/TFrmContagemEst.h"
#include "stock/TFrmCtrlContagemEst.h"
#include "stock/TFrmCtrlLote.h"
#include "stock/TFormTransfEstoque.h"

namespace kv {

// Each key is the class name as text, paired with what TelaDe builds from the matching form
// object; a screen whose header is included but not listed here is never registered.
void RegistraTelasEstoque()
{
    RegistraTela(QStringLiteral("TFrmCtrlContagemEst"), TelaDe(FrmCtrlContagemEst));
    RegistraTela(QStringLiteral("TFrmContagemEst"), TelaDe(FrmContagemEst));
    RegistraTela(QStringLiteral("TFormHoneyWell"), TelaDe(FormHoneyWell));
    RegistraTela(QStringLiteral("TFormAvarias"), TelaDe(FormAvarias));
    RegistraTela(QStringLiteral("TFormMnQtdeDiverg"), TelaDe(FormMnQtdeDiverg));
    RegistraTela(QStringLiteral("TFormICustoPro"), TelaDe(FormICustoPro));
    RegistraTela(QStringLiteral("TFormCompPro"), TelaDe(FormCompPro));
    RegistraTela(QStringLiteral("TFormOP"), TelaDe(FormOP));
    RegistraTela(QStringLiteral("TFormNFEP"), TelaDe(FormNFEP));
    RegistraTela(QStringLiteral("TFormConsultaOP"), TelaDe(FormConsultaOP));
    RegistraTela(QStringLiteral("TFormRelOrdProdCBConsolidado"), TelaDe(FormRelOrdProdCBConsolidado));
    RegistraTela(QStringLiteral("TFormAjusteEst"), TelaDe(FormAjusteEst));
    RegistraTela(QStringLiteral("TFormProConvert"), TelaDe(FormProConvert));
    RegistraTela(QStringLiteral("TFormManEstPend"), TelaDe(FormManEstPend));
    RegistraTela(QStringLiteral("TFormDesagregacao"), TelaDe(FormDesagregacao));
    RegistraTela(QStringLiteral("TFormListPro"), TelaDe(FormListPro));
    RegistraTela(QStringLiteral("TFrmCtrlLote"), TelaDe(FrmCtrlLote));
    RegistraTela(QStringLiteral("TFormTransfEstoque"), TelaDe(FormTransfEstoque));
}

} // namespace kv
