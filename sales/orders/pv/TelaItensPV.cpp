#include "sales/orders/pv/TelaItensPV.h"

#include "core/Mensagem.h"
#include "core/TextoControles.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

namespace {

void mostra(TEdit *e, const QString &texto)
{
    if (e->Text() != texto)
        e->SetText(texto);
}

} // namespace

TelaItensPV::TelaItensPV(PedidoPV &pedido, EntradaItemPV &entrada) : m_pedido(pedido), m_entrada(entrada) {}

void TelaItensPV::LigaEntrada(TEdit *edit, QString EntradaItemTexto::*campo)
{
    m_entradas.emplace_back(edit, campo);
}

void TelaItensPV::LigaTotal(TEdit *edit, QString TotaisTelaPV::*campo)
{
    m_totais.emplace_back(edit, campo);
}

void TelaItensPV::LigaFoco(CampoPedidoPV campo, QWidget *alvo)
{
    m_focos[campo] = alvo;
}

void TelaItensPV::Le()
{
    if (LeConfiguracao)
        LeConfiguracao();
    for (const auto &[edit, campo] : m_entradas)
        m_entrada.Entrada.*campo = edit->Text();
    for (const auto &[edit, campo] : m_totais)
        m_pedido.Totais.*campo = edit->Text();
}

void TelaItensPV::MostraEntrada()
{
    for (const auto &[edit, campo] : m_entradas)
        mostra(edit, m_entrada.Entrada.*campo);
    if (AposMostrar)
        AposMostrar();
}

void TelaItensPV::MostraTotais()
{
    for (const auto &[edit, campo] : m_totais)
        mostra(edit, m_pedido.Totais.*campo);
}

void TelaItensPV::Foca(CampoPedidoPV campo)
{
    const auto alvo = m_focos.find(campo);
    if (alvo == m_focos.end() || !alvo->second)
        return;
    FocaSePossivel(alvo->second);
    if (campo == CampoPedidoPV::VlVenda)
        if (auto *edit = dynamic_cast<TEdit *>(alvo->second))
            edit->SelectAll();
}

void TelaItensPV::Executa(const std::function<void()> &passo)
{
    Le();
    const FimPassoPV fim = ExecutaPassoPV(m_pedido, passo);
    MostraEntrada();
    MostraTotais();
    Foca(fim.foco);
    if (!fim.recusa.isEmpty())
        Mensagem(fim.recusa, 4);
}

} // namespace kv
