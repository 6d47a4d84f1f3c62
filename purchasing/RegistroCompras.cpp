/*
 * Registers the purchasing screens (entry, freight, import, orders, producer notes and returns) by
 * pairing each screen's class name, as a string key, with TelaDe built from its form. All but one
 * pass only the form. TFrmCFrete also gets a function that turns the QVariant it is handed into an
 * int and passes it to SetModo. A value that does not convert reaches SetModo as 0, since
 * QVariant::toInt returns 0 on failure.
 */
#include "purchasing/RegistroCompras.h"

#include "purchasing/entry/TFormAtuEntr.h"
#include "purchasing/entry/TFormEntrCega.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/freight/TFormConsultaCFrete.h"
#include "purchasing/freight/TFrmCFrete.h"
#include "purchasing/freight/TFrmCFreteXml.h"
#include "purchasing/import/TFormNFImportacao.h"
#include "purchasing/import/TFormPropImportacao.h"
#include "purchasing/orders/TFormConsultaPC.h"
#include "purchasing/orders/TFormNFPedCompra.h"
#include "purchasing/orders/TFormPedCompra.h"
#include "purchasing/producer/TFormNFEntradaAguaEnergiaGas.h"
#include "purchasing/producer/TFormNFProd.h"
#include "purchasing/returns/TFormAutRec.h"
#include "purchasing/returns/TFormDevFornCar.h"
#include "purchasing/returns/TFormEntrLote.h"
#include "purchasing/returns/TFormManNFEnt.h"
#include "shell/RegistroTelas.h"

namespace kv {

// Makes one RegistraTela call per screen, in a fixed order, and returns nothing.
void RegistraTelasCompras()
{
    // Each key is the class name of a form whose header is included above, and the form passed is
    // that name without its leading T.
    RegistraTela(QStringLiteral("TFormNF"), TelaDe(FormNF));
    RegistraTela(QStringLiteral("TFormEntrCega"), TelaDe(FormEntrCega));
    RegistraTela(QStringLiteral("TFormAtuEntr"), TelaDe(FormAtuEntr));
    RegistraTela(QStringLiteral("TFormPedCompra"), TelaDe(FormPedCompra));
    RegistraTela(QStringLiteral("TFormConsultaPC"), TelaDe(FormConsultaPC));
    RegistraTela(QStringLiteral("TFormNFPedCompra"), TelaDe(FormNFPedCompra));
    RegistraTela(QStringLiteral("TFormNFImportacao"), TelaDe(FormNFImportacao));
    RegistraTela(QStringLiteral("TFormPropImportacao"), TelaDe(FormPropImportacao));
    // The menu's entry and exit items pass the mode as a number.
    RegistraTela(QStringLiteral("TFrmCFrete"),
                 TelaDe<TFrmCFrete>(FrmCFrete, [](TFrmCFrete &f, const QVariant &modo) { f.SetModo(modo.toInt()); }));
    RegistraTela(QStringLiteral("TFormConsultaCFrete"), TelaDe(FormConsultaCFrete));
    RegistraTela(QStringLiteral("TFrmCFreteXml"), TelaDe(FrmCFreteXml));
    RegistraTela(QStringLiteral("TFormNFProd"), TelaDe(FormNFProd));
    RegistraTela(QStringLiteral("TFormNFEntradaAguaEnergiaGas"), TelaDe(FormNFEntradaAguaEnergiaGas));
    RegistraTela(QStringLiteral("TFormDevFornCar"), TelaDe(FormDevFornCar));
    RegistraTela(QStringLiteral("TFormAutRec"), TelaDe(FormAutRec));
    RegistraTela(QStringLiteral("TFormEntrLote"), TelaDe(FormEntrLote));
    RegistraTela(QStringLiteral("TFormManNFEnt"), TelaDe(FormManNFEnt));
}

} // namespace kv
