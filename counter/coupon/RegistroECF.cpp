#include "counter/coupon/RegistroECF.h"

#include "core/RotinasBematech.h"
#include "counter/coupon/TFormCancelaCupomECF.h"
#include "counter/coupon/TFormCat52.h"
#include "counter/coupon/TFormECF.h"
#include "counter/coupon/TFormECFUtil.h"
#include "counter/coupon/TFormImportaECF.h"
#include "counter/coupon/TFormMaqECF.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasECF()
{
    RegistraTela(QStringLiteral("TFormMaqECF"), TelaDe(FormMaqECF));
    RegistraTela(QStringLiteral("TFormImportaECF"), TelaDe(FormImportaECF));
    // The menu passes the channel as the mode ("BL").
    RegistraTela(QStringLiteral("TFormECF"), TelaDe<TFormECF>(FormECF, [](TFormECF &tela, const QVariant &modo) {
                     tela.SetCanal(modo.toString());
                 }));
    RegistraTela(QStringLiteral("TFormCancelaCupomECF"), TelaDe(FormCancelaCupomECF));
    RegistraTela(QStringLiteral("TFormECFUtil"), TelaDe(FormECFUtil));
    MostraCat52Hook = MostraFormCat52;
}

} // namespace kv
