#include "reports/RegistroRelatorios.h"

#include "reports/TFormCriacaoFiltrosJasper.h"
#include "reports/TFormFiltroJasperArquivo.h"
#include "reports/TFormRelCPag.h"
#include "reports/TFormRelCReceb.h"
#include "reports/TFormRelCRecebAbertoCob.h"
#include "reports/TFormRelCTeSaida.h"
#include "reports/TFormRelComissaoViag.h"
#include "reports/TFormRelContratoVerba.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasRelatorios()
{
    RegistraTela(QStringLiteral("TFormCriacaoFiltrosJasper"), TelaDe(FormCriacaoFiltrosJasper));
    RegistraTela(QStringLiteral("TFormRelCRecebAbertoCob"), TelaDe(FormRelCRecebAbertoCob));
    RegistraTela(QStringLiteral("TFormRelCRecebAberto"), TelaDe(FormRelCRecebAberto));
    RegistraTela(QStringLiteral("TFormRelCRecebResumo"), TelaDe(FormRelCRecebResumo));
    RegistraTela(QStringLiteral("TFormRelCRecebQuitado"), TelaDe(FormRelCRecebQuitado));
    RegistraTela(QStringLiteral("TFormRelCPagAberto"), TelaDe(FormRelCPagAberto));
    RegistraTela(QStringLiteral("TFormRelCPagQuitado"), TelaDe(FormRelCPagQuitado));
    RegistraTela(QStringLiteral("TFormFiltroJasperArquivo"), TelaDe(FormFiltroJasperArquivo));
    RegistraTela(QStringLiteral("TFormRelComissaoViag"), TelaDe(FormRelComissaoViag));
    RegistraTela(QStringLiteral("TFormRelContratoVerba"), TelaDe(FormRelContratoVerba));
    RegistraTela(QStringLiteral("TFormRelCTeSaida"), TelaDe(FormRelCTeSaida));
}

} // namespace kv
