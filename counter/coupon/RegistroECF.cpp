#include "counter/coupon/RegistroECF.h"

#include "counter/coupon/TFormImportaECF.h"
#include "counter/coupon/TFormMaqECF.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasECF()
{
    RegistraTela(QStringLiteral("TFormMaqECF"), TelaDe(FormMaqECF));
    RegistraTela(QStringLiteral("TFormImportaECF"), TelaDe(FormImportaECF));
}

} // namespace kv
