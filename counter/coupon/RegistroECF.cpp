/*
 * Registers each fiscal-coupon screen by name with the shell's screen registry and installs two
 * hooks that the core calls. One hook shows the CAT-52 dialog. The other counts the coupons that
 * invoices record under a printer serial. Only the TFormECF registration carries a setup step: the
 * menu's mode value becomes the screen's channel before the screen is used.
 */
#include "counter/coupon/RegistroECF.h"

#include "core/GanchosECF.h"
#include "core/RotinasBematech.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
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
    // The software printer asks, before it starts a new memory, whether the
    // invoices already record coupons of its serial.
    CuponsRegistradosECFHook = [](const QString &serie) {
        // Both the stored serial and the argument are trimmed, so padding on either side does not
        // split a serial. With no matching row, coalesce turns the maximum coupon into 0.
        const QVariantList v = RetornaValor(QStringLiteral("select count(*), coalesce(max(nfecfcupom), 0) from nfecf "
                                                           "where trim(nfecfnumserie) = :0 and nfecfcupom is not null"),
                                            serie.trimmed())
                                   .toList();
        // The row's count becomes the first member and the highest recorded coupon number the
        // second.
        return CuponsRegistradosECF{StrToInt(v.value(0).toString()), StrToInt(v.value(1).toString())};
    };
}

} // namespace kv
