#include "reports/RegistroRelatorios.h"

#include "reports/TFormCriacaoFiltrosJasper.h"
#include "reports/TFormFiltroJasperArquivo.h"
#include "reports/TFormRelCRecebAbertoCob.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasRelatorios()
{
    RegistraTela(QStringLiteral("TFormCriacaoFiltrosJasper"), TelaDe(FormCriacaoFiltrosJasper));
    RegistraTela(QStringLiteral("TFormRelCRecebAbertoCob"), TelaDe(FormRelCRecebAbertoCob));
    RegistraTela(QStringLiteral("TFormFiltroJasperArquivo"), TelaDe(FormFiltroJasperArquivo));
}

} // namespace kv
