/*
 * Registers each goal and quota screen with the shell's registry under its class name. Only
 * TFormMeta gets a configurator, which reads the mode passed by the menu.
 */
#include "commercial/goals/RegistroMetas.h"

#include "commercial/goals/TFormMeta.h"
#include "commercial/goals/TFormMetaAtac.h"
#include "commercial/goals/TFormMetaRcaDistri.h"
#include "commercial/goals/TFormMetaVendedorApoio.h"
#include "commercial/goals/TFrmCota_Venda.h"
#include "commercial/goals/TFrmMetaCLI.h"
#include "commercial/goals/TFrmMetaRCA.h"
#include "shell/RegistroTelas.h"

#include <QVariantList>

namespace kv {

// The mode must be a list of exactly four values: items 0 and 1 are the kinds, item 3 is the text
// and item 2 is the flag, so the argument order differs from the list order. A list of any other
// size is ignored.
void RegistraTelasMetas()
{
    // The menu's goal rows hand the screen its kinds; opened without them it
    // stays unconfigured.
    RegistraTela(QStringLiteral("TFormMeta"), TelaDe<TFormMeta>(FormMeta, [](TFormMeta &tela, const QVariant &modo) {
                     const QVariantList v = modo.toList();
                     if (v.size() == 4)
                         tela.Configura(quint8(v[0].toInt()), quint8(v[1].toInt()), v[3].toString(), v[2].toBool());
                 }));
    RegistraTela(QStringLiteral("TFormMetaAtac"), TelaDe(FormMetaAtac));
    RegistraTela(QStringLiteral("TFormMetaRcaDistri"), TelaDe(FormMetaRcaDistri));
    RegistraTela(QStringLiteral("TFrmMetaCLI"), TelaDe(FrmMetaCLI));
    RegistraTela(QStringLiteral("TFrmMetaRCA"), TelaDe(FrmMetaRCA));
    RegistraTela(QStringLiteral("TFormMetaVendedorApoio"), TelaDe(FormMetaVendedorApoio));
    RegistraTela(QStringLiteral("TFrmCota_Venda"), TelaDe(FrmCota_Venda));
}

} // namespace kv
