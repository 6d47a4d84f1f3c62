#pragma once
// What an order screen's items page does around each step of its rules: the
// screen's settings and the texts of its entry-row and bottom-panel edits
// copied into the rules, the step run with its refusal caught, the texts
// copied back, the focus given to the edit the step asked for and the
// refusal shown. The order entry screen and the counter order screen each
// bind their own edits to it.

#include "sales/orders/pv/EntradaItemPV.h"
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

private:
    PedidoPV &m_pedido;
    EntradaItemPV &m_entrada;
    std::vector<std::pair<TEdit *, QString EntradaItemTexto::*>> m_entradas;
    std::vector<std::pair<TEdit *, QString TotaisTelaPV::*>> m_totais;
    std::map<CampoPedidoPV, QWidget *> m_focos;
};

} // namespace kv
