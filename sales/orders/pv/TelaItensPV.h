#pragma once
// What an order screen's items page does around each step of its rules: the
// screen's settings and the texts of its entry-row and bottom-panel edits
// copied into the rules, the step run with its refusal caught, the texts
// copied back, the focus given to the edit the step asked for and the
// refusal shown. The order entry screen and the counter order screen each
// bind their own edits to it.

#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/PedidoPV.h"

#include <functional>
#include <map>
#include <vector>

class QWidget;
class TEdit;

namespace kv {

class TelaItensPV
{
public:
    TelaItensPV(PedidoPV &pedido, EntradaItemPV &entrada);

    // The edits, the entry row's product code first: its change handler
    // clears the texts that follow.
    void LigaEntrada(TEdit *edit, QString EntradaItemTexto::*campo);
    void LigaTotal(TEdit *edit, QString TotaisTelaPV::*campo);
    void LigaFoco(CampoPedidoPV campo, QWidget *alvo);
    // The screen's settings into the order's configuration, before a step.
    std::function<void()> LeConfiguracao;
    // After the entry row was shown (the screen's own buttons).
    std::function<void()> AposMostrar;

    void Le();
    void MostraEntrada();
    void MostraTotais();
    // Focuses the edit bound to the field; the sale value is selected whole.
    void Foca(CampoPedidoPV campo);
    // A step of the items page as the screen runs it.
    void Executa(const std::function<void()> &passo);
    // The order's save run from the screen: the item grid disabled
    // meanwhile; a credit refusal found under the customer's lock raised on
    // the order total, or on the applied discount's edit when it is the
    // flexible balance's (the representative's balance kept in `saldoFlex`).
    // On failure nothing was written and the order goes on being edited, its
    // cached edits kept for a second save.
    void Grava(GravacaoPedido &g, PassosGravacao passos, QWidget *grade, Decimal &saldoFlex, const void *dono);
    // "Autorização": an approver logs in, on a session of his own, and
    // grants the order's open requests; a refusal is shown and the login
    // comes back until it is cancelled. Only while the order is edited.
    void AutorizaPorLogin();
    // "Detalhes": how the order's requests were answered, shown; an order
    // being edited that is released gets pvbloq 'N' in its row, any other
    // is read again through `recarrega`. Nothing without lines.
    void DetalhaBloqueio(const std::function<void()> &recarrega);

private:
    PedidoPV &m_pedido;
    EntradaItemPV &m_entrada;
    std::vector<std::pair<TEdit *, QString EntradaItemTexto::*>> m_entradas;
    std::vector<std::pair<TEdit *, QString TotaisTelaPV::*>> m_totais;
    std::map<CampoPedidoPV, QWidget *> m_focos;
};

} // namespace kv
