#include "stock/RegistroEstoque.h"

#include "shell/RegistroTelas.h"
#include "stock/TFormAvarias.h"
#include "stock/TFormCompPro.h"
#include "stock/TFormConsultaOP.h"
#include "stock/TFormHoneyWell.h"
#include "stock/TFormICustoPro.h"
#include "stock/TFormMnQtdeDiverg.h"
#include "stock/TFormNFEP.h"
#include "stock/TFormOP.h"
#include "stock/TFormRelOrdProdCBConsolidado.h"
#include "stock/TFrmContagemEst.h"
#include "stock/TFrmCtrlContagemEst.h"

namespace kv {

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
}

} // namespace kv
