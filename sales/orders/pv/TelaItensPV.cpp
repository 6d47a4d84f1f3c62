/*
 * Binds a screen's edits to the order's text fields through member pointers and runs each rule
 * step between two copies. Executa sets the order of calls: Le copies the screen's settings and
 * every bound edit's text into the rules, ExecutaPassoPV runs the step, MostraEntrada and
 * MostraTotais copy the texts back, Foca moves to the field the step named, and any refusal is
 * shown last. Grava wraps the order's save with a snapshot of the typed screen, so a failed save
 * leaves the screen as the user left it. AutorizaPorLogin and DetalhaBloqueio serve the
 * authorisation and details buttons.
 */
#include "sales/orders/pv/TelaItensPV.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/TelaDigitada.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/pv/AutorizacaoPedido.h"
#include "shell/Login.h"
#include "shell/TFormLogin.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

namespace {

// Writes only when the text differs, so an edit whose text already matches is left untouched.
void mostra(TEdit *e, const QString &texto)
{
    if (e->Text() != texto)
        e->SetText(texto);
}

} // namespace

TelaItensPV::TelaItensPV(PedidoPV &pedido, EntradaItemPV &entrada) : m_pedido(pedido), m_entrada(entrada) {}

void TelaItensPV::LigaEntrada(TEdit *edit, QString EntradaItemTexto::*campo)
{
    // Le and MostraEntrada walk the bindings in the order they were added.
    m_entradas.emplace_back(edit, campo);
}

void TelaItensPV::LigaTotal(TEdit *edit, QString TotaisTelaPV::*campo)
{
    m_totais.emplace_back(edit, campo);
}

void TelaItensPV::LigaFoco(CampoPedidoPV campo, QWidget *alvo)
{
    // A second binding for the same field replaces the first one. A null target is stored, but
    // Foca skips it.
    m_focos[campo] = alvo;
}

void TelaItensPV::Le()
{
    if (LeConfiguracao)
        LeConfiguracao();
    // Each bound edit overwrites its field. Fields with no edit keep whatever the rules left in
    // them.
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
    // A field with no bound widget, or with a null one, leaves the focus where it is.
    if (alvo == m_focos.end() || !alvo->second)
        return;
    FocaSePossivel(alvo->second);
    // Only the sale value edit has its text selected, and only when its target really is a TEdit.
    if (campo == CampoPedidoPV::VlVenda)
        if (auto *edit = dynamic_cast<TEdit *>(alvo->second))
            edit->SelectAll();
}

void TelaItensPV::Executa(const std::function<void()> &passo)
{
    // Le comes first so the step sees the screen's latest texts. The texts are shown afterwards,
    // even when the step was refused, because the refusal comes back inside `fim` rather than as
    // an exception.
    Le();
    const FimPassoPV fim = ExecutaPassoPV(m_pedido, passo);
    MostraEntrada();
    MostraTotais();
    Foca(fim.foco);
    if (!fim.recusa.isEmpty())
        Mensagem(fim.recusa, 4);
}

void TelaItensPV::Grava(GravacaoPedido &g, PassosGravacao passos, QWidget *grade, Decimal &saldoFlex,
                        const void *dono)
{
    // The handler keeps the representative's balance when the refusal says it was checked, and
    // then always throws. It raises on the bound discount edit when the refusal concerns the
    // flexible balance; otherwise, or when no discount edit is bound, it raises on the order row's
    // pvvltotal field.
    passos.recusaCredito = [this, &saldoFlex](const RecusaCreditoFlex &r) {
        if (r.conferiuFlex)
            saldoFlex = r.saldoFlex;
        const auto desconto = m_focos.find(CampoPedidoPV::PercDescAplicado);
        if (r.flex && desconto != m_focos.end())
            throw TExcecaoEdit(r.mensagem, dynamic_cast<TWinControl *>(desconto->second), true);
        throw TExcecaoDataSet(r.mensagem, m_pedido.Pedido.FieldByName(QStringLiteral("pvvltotal")), true);
    };
    // The screen as the user left it when the save does not go through:
    // the next attempt asks again and follows his new answers.
    TelaDigitada digitada(grade->window(), {&m_pedido.Pedido, &m_pedido.Itens});
    // The totals, weight and IPI index live outside the two datasets, so they are kept separately
    // and restored together with them.
    digitada.Guarda(m_pedido.Totais);
    digitada.Guarda(m_pedido.PesoTotal);
    digitada.Guarda(m_pedido.IndiceIPI);
    grade->setEnabled(false);
    try {
        GravaPedido(g, passos, dono);
    } catch (...) {
        // Restored before rethrowing, so the caller's handler sees the screen as typed.
        digitada.Restaura();
        throw;
    }
    digitada.Gravada();
    grade->setEnabled(true);
}

void TelaItensPV::AutorizaPorLogin()
{
    // Outside edit mode the button does nothing.
    if (m_pedido.Pedido.State() != dsEdit)
        return;
    // The approver logs in on a session of his own: the login form writes
    // the company it closes on into the session it was given and into the
    // user's remembered company, neither of which is the approver's.
    SessaoUsuario aprovador;
    aprovador.CodigoEmpresa = m_pedido.Empresa();
    // Read before the form opens and written back after every close, because the form overwrites
    // the remembered company.
    const QString empresaLembrada = LeRegistro(QStringLiteral("empresa"));
    TFormLogin login(*vuzov, aprovador);
    // A refusal (any BaseException) is shown and the form opens again. Cancelling returns, and
    // EAbort passes through unchanged.
    for (;;) {
        const int resposta = login.ShowModal();
        GravaRegistro(QStringLiteral("empresa"), empresaLembrada);
        if (resposta != mrOk)
            return;
        try {
            const QString usuario = login.EditUsuario->Text();
            // The code returned by the login check is the approver credited with the grants below.
            const int codigo = ValidaLoginAutorizador(m_pedido.Empresa(), usuario, login.EditSenha->Text());
            ValidaAcessoAutorizacao(usuario);
            ConcedeAutorizacoesPedido(m_pedido.Codigo(), m_pedido.ChavesRequisicoes(), codigo);
            return;
        } catch (const EAbort &) {
            throw;
        } catch (const BaseException &e) {
            Mensagem(e.message(), 4);
        }
    }
}

void TelaItensPV::DetalhaBloqueio(const std::function<void()> &recarrega)
{
    // Orders not yet saved (code 0 or below) and orders without items are skipped.
    const int pedido = m_pedido.Codigo();
    if (pedido <= 0 || !m_pedido.PossuiItens())
        return;
    const DetalheBloqueio d = DetalhaBloqueioPedido(pedido);
    Mensagem(d.informacao, 8);
    // When the answer needs no reload, the message is all there is.
    if (!d.recarrega)
        return;
    // An order being edited keeps its edits: the release reaches the field
    // the save writes.
    if (m_pedido.Editando()) {
        if (d.liberado)
            m_pedido.Define("pvbloq", QStringLiteral("N"));
        return;
    }
    recarrega();
}

} // namespace kv
