/*
 * Registers every sales screen with the shell's screen registry, keyed by its form class name and
 * built by TelaDe from the form's global. Most screens register with no mode handling. The order
 * entry forms and TFrmApoio get a lambda that hands the menu's mode QVariant to the form, either
 * whole through DefineModo or as a channel string through SetCanal. The same call also fills three
 * function hooks (the two order forms' customer analysis and the order forms' basket button), so
 * they hold these targets only once RegistraTelasVendas has run. RegistraExclusoesVendas is kept
 * separate and only forwards to the order deletion registration.
 */
#include "sales/RegistroVendas.h"

#include "sales/baskets/TFormCesta.h"
#include "sales/baskets/TFormCestaEP.h"
#include "sales/baskets/TFormCestaOP.h"
#include "sales/baskets/TFormCestaPropAprov.h"
#include "sales/baskets/TFormCestaTroca.h"
#include "sales/baskets/TFormCestaProp.h"
#include "sales/baskets/TFrmAddCesta.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/TFormAtuPrecPed.h"
#include "sales/orders/TFormAutorizDescEspecial.h"
#include "sales/orders/TFormConfirmSepPV.h"
#include "sales/orders/TFormConsultaPV.h"
#include "sales/orders/TFormDescPV.h"
#include "sales/orders/TFormEstPed.h"
#include "sales/orders/TFormManVolumePedido.h"
#include "sales/orders/TFormRestrVenda.h"
#include "sales/orders/TFormTranspPedido.h"
#include "sales/orders/TFrmQtdePV.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/pricing/TFormAjusteCusto.h"
#include "sales/pricing/TFormAtuCReal.h"
#include "sales/pricing/TFormAtuPre.h"
#include "sales/pricing/TFormAtualCusto.h"
#include "sales/pricing/TFormBrinde.h"
#include "sales/pricing/TFormCLP.h"
#include "sales/pricing/TFormCliPP.h"
#include "sales/pricing/TFormConsultaPreco.h"
#include "sales/pricing/TFormConsultaPrecoProduto.h"
#include "sales/pricing/TFormDescQtde.h"
#include "sales/pricing/TFormLLP.h"
#include "sales/pricing/TFormLP.h"
#include "sales/pricing/TFormListaPrecoProduto.h"
#include "sales/pricing/TFormPrecificacaoLivro.h"
#include "sales/pricing/TFormPreco.h"
#include "sales/pricing/TFormPromocao.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFormSugestao_Preco.h"
#include "sales/pricing/TFormTabPreco.h"
#include "sales/telesales/TFrmApoio.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasVendas()
{
    // Each key is the form class name spelled out as a string, so renaming a form class leaves its
    // key unchanged; the string and the class must be kept in step by hand.
    RegistraTela(QStringLiteral("TFormLP"), TelaDe(FormLP));
    RegistraTela(QStringLiteral("TFormCLP"), TelaDe(FormCLP));
    RegistraTela(QStringLiteral("TFormLLP"), TelaDe(FormLLP));
    RegistraTela(QStringLiteral("TFormAtuPre"), TelaDe(FormAtuPre));
    RegistraTela(QStringLiteral("TFormRelLivroPreco"), TelaDe(FormRelLivroPreco));
    RegistraTela(QStringLiteral("TFormTabPreco"), TelaDe(FormTabPreco));
    RegistraTela(QStringLiteral("TFormConsultaPreco"), TelaDe(FormConsultaPreco));
    RegistraTela(QStringLiteral("TFormDescQtde"), TelaDe(FormDescQtde));
    RegistraTela(QStringLiteral("TFormConsultaPrecoProduto"), TelaDe(FormConsultaPrecoProduto));
    RegistraTela(QStringLiteral("TFormListaPrecoProduto"), TelaDe(FormListaPrecoProduto));
    RegistraTela(QStringLiteral("TFormPrecificacaoLivro"), TelaDe(FormPrecificacaoLivro));
    RegistraTela(QStringLiteral("TFormCliPP"), TelaDe(FormCliPP));
    RegistraTela(QStringLiteral("TFormSugestao_Preco"), TelaDe(FormSugestao_Preco));
    RegistraTela(QStringLiteral("TFormAtuCReal"), TelaDe(FormAtuCReal));
    RegistraTela(QStringLiteral("TFormAtualCusto"), TelaDe(FormAtualCusto));
    RegistraTela(QStringLiteral("TFormAjusteCusto"), TelaDe(FormAjusteCusto));
    RegistraTela(QStringLiteral("TFormBrinde"), TelaDe(FormBrinde));
    RegistraTela(QStringLiteral("TFormAutorizDescEspecial"), TelaDe(FormAutorizDescEspecial));
    RegistraTela(QStringLiteral("TFormDescPV"), TelaDe(FormDescPV));
    RegistraTela(QStringLiteral("TFormRestrVenda"), TelaDe(FormRestrVenda));
    RegistraTela(QStringLiteral("TFormConsultaPV"), TelaDe(FormConsultaPV));
    RegistraTela(QStringLiteral("TFormConfirmSepPV"), TelaDe(FormConfirmSepPV));
    RegistraTela(QStringLiteral("TFormEstPed"), TelaDe(FormEstPed));
    RegistraTela(QStringLiteral("TFormManVolumePedido"), TelaDe(FormManVolumePedido));
    RegistraTela(QStringLiteral("TFormTranspPedido"), TelaDe(FormTranspPedido));
    RegistraTela(QStringLiteral("TFrmQtdePV"), TelaDe(FrmQtdePV));
    RegistraTela(QStringLiteral("TFormAtuPrecPed"), TelaDe(FormAtuPrecPed));
    RegistraTela(QStringLiteral("TFormPromocao"), TelaDe(FormPromocao));
    // TFormPV gets the menu's mode unchanged through DefineModo, unlike the retail forms below,
    // which read it only as a channel string.
    RegistraTela(QStringLiteral("TFormPV"),
                 TelaDe<TFormPV>(FormPV, [](TFormPV &tela, const QVariant &modo) { tela.DefineModo(modo); }));
    // The menus pass the channel as the mode ("BL", "TL").
    const auto canal = [](auto &tela, const QVariant &modo) { tela.SetCanal(modo.toString()); };
    // The generic `canal` is captured by copy and called from a lambda typed for the form,
    // matching the `(T&, const QVariant&)` shape the other TelaDe<T> registrations use.
    RegistraTela(QStringLiteral("TFormPVvarejo"),
                 TelaDe<TFormPVvarejo>(FormPVvarejo, [canal](TFormPVvarejo &t, const QVariant &m) { canal(t, m); }));
    // When a menu passes no mode, the channel handed to SetCanal is an empty string, because an
    // invalid QVariant converts to an empty QString.
    RegistraTela(QStringLiteral("TFormPVAprov"),
                 TelaDe<TFormPVAprov>(FormPVAprov, [canal](TFormPVAprov &t, const QVariant &m) { canal(t, m); }));
    // The counter order form takes its mode like TFormPV, whole through DefineModo, not through
    // the channel lambda.
    RegistraTela(QStringLiteral("TFormPVBalcao"),
                 TelaDe<TFormPVBalcao>(FormPVBalcao, [](TFormPVBalcao &t, const QVariant &m) { t.DefineModo(m); }));
    // The order entry screens open the same analysis window as these two.
    TFormPV::AbrirAnaliseCliente = AbreAnaliseCliente;
    // Each order form has its own static hook, so setting TFormPV's hook leaves TFormPVBalcao's
    // untouched and both assignments are needed.
    TFormPVBalcao::AbrirAnaliseCliente = AbreAnaliseCliente;
    // TFormPreco is registered after the order forms, but the registrations do not depend on each
    // other, so their order here only groups the screens.
    RegistraTela(QStringLiteral("TFormPreco"), TelaDe(FormPreco));
    // "frmapoio" passes no mode: the form keeps its channel "TL" then.
    RegistraTela(QStringLiteral("TFrmApoio"),
                 TelaDe<TFrmApoio>(FrmApoio, [](TFrmApoio &t, const QVariant &m) { t.DefineModo(m); }));
    // The basket screens take no mode, so they register with the plain TelaDe form and get no
    // setter.
    RegistraTela(QStringLiteral("TFormCesta"), TelaDe(FormCesta));
    RegistraTela(QStringLiteral("TFormCestaProp"), TelaDe(FormCestaProp));
    RegistraTela(QStringLiteral("TFormCestaOP"), TelaDe(FormCestaOP));
    RegistraTela(QStringLiteral("TFormCestaEP"), TelaDe(FormCestaEP));
    RegistraTela(QStringLiteral("TFormCestaPropAprov"), TelaDe(FormCestaPropAprov));
    RegistraTela(QStringLiteral("TFormCestaTroca"), TelaDe(FormCestaTroca));
    // The "Cesta" button of the order forms opens the add-basket dialog.
    AbreCestaPedido = MostraInclusaoCesta;
}

// Kept apart from the screen registration so that program start can register the deletion on its
// own.
void RegistraExclusoesVendas()
{
    // The basket order adds no deletion of its own; it goes through the orders' single deletion
    // (see RecusaExclusaoPedidoCesta for its check).
    RegistraExclusaoPedido();
}

} // namespace kv
