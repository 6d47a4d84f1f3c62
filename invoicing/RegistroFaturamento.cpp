#include "invoicing/RegistroFaturamento.h"

#include "invoicing/records/TFormEL.h"
#include "invoicing/records/TFormOpNF.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasFaturamento()
{
    RegistraTela(QStringLiteral("TFormOpNF"), TelaDe(FormOpNF));
    RegistraTela(QStringLiteral("TFormEL"), TelaDe(FormEL));
}

} // namespace kv
