#include "stock/RegistroEstoque.h"

#include "shell/RegistroTelas.h"
#include "stock/TFormAvarias.h"
#include "stock/TFormHoneyWell.h"
#include "stock/TFormMnQtdeDiverg.h"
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
}

} // namespace kv
