/*
 * Copies each price book's sale price into its three channel price columns. On show it refreshes
 * the price tables if needed and enables the button only when some row of tabelas_preco has a
 * channel price different from tp_preco_venda. tbAtualizarClick runs the copy in a single
 * transaction.
 */
#include "sales/pricing/TFormAtuPre.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/LivroPreco.h"


TFormAtuPre *FormAtuPre = nullptr;

namespace {

// The check and the update share this condition, so the update touches exactly the rows the check
// found. A row matches when any channel differs: sale 10, counter 10, force 9, telemarketing 10
// matches. Under SQL comparison rules, a NULL channel price alone does not make a row match.
const char *const condicaoDiferentes =
    "(tp_preco_venda <> tp_preco_venda_balcao) or (tp_preco_venda <> tp_preco_venda_forca) or "
    "(tp_preco_venda <> tp_preco_venda_telem)";

} // namespace

TFormAtuPre::TFormAtuPre(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAtuPre"));
    SetCaption(QStringLiteral("Atualização de Preços"));
    SetKeyPreview(true);
    resize(460, 200);

    PanelTitulo = new TPanel(this, QStringLiteral("Atualização de preços"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbAtualizar = new TToolButton(ToolBar1, QStringLiteral("tbAtualizar"), QStringLiteral("&Atualizar"),
                                  QStringLiteral("Atualiza Valores de Venda (Força de Vendas e Telemarketing)"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));
    PanelCodigo = new TPanel(this, QStringLiteral(" Código => 00000000 "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    LabelEmpresa = new TLabel(this, QStringLiteral("Empresa"));
    LabelEmpresa->SetBounds(16, 110, 80, 16);
    EditEmpresa = new TEdit(this);
    EditEmpresa->SetName(QStringLiteral("EditEmpresa"));
    EditEmpresa->SetBounds(16, 128, 420, 22);
    EditEmpresa->SetReadOnly(true);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbAtualizar->OnClick = [this](TObject *s) { tbAtualizarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(55); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormAtuPre::~TFormAtuPre() = default;

void TFormAtuPre::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    kv::RefazTabelasPrecoSePreciso();
    // ExisteRegistro is true as soon as the condition returns a row.
    const bool haDiferencas = ExisteRegistro(
        QStringLiteral("select tp_lp_codigo,tp_pro_codigo from tabelas_preco where ") +
        QString::fromLatin1(condicaoDiferentes));
    // The company name is filled only when there are differences. tbAtualizarClick refuses to run
    // while this box is empty.
    EditEmpresa->SetText(
        haDiferencas ? RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), CodigoEmpresa).toString()
                     : QString());
    tbAtualizar->SetEnabled(haDiferencas);
}

void TFormAtuPre::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // This handler never calls the base form. Esc closes the screen only on answer 6, and the
    // arrow keys move focus forward or backward.
    if (Key == VK_ESCAPE) {
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            Close();
    } else if (Key == VK_UP || Key == VK_DOWN) {
        SelectNext(Key == VK_DOWN);
    } else if (Key == VK_F1) {
        Application().HelpContext(55);
    }
}

void TFormAtuPre::tbAtualizarClick(TObject *)
{
    if (EditEmpresa->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe a empresa."), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente atualizar os preços dos produtos?"), 16) != 6)
        return;
    // The wait notice and the disabled buttons are painted through ProcessMessages before the long
    // update begins.
    Aguarde(2);
    tbAtualizar->SetEnabled(false);
    tbSair->SetEnabled(false);
    Application().ProcessMessages();
    // One transaction through the program's controller: a failure rolls it
    // back and leaves no transaction open on the shared connection.
    TControleTransacao::IniciarTransacao(this);
    try {
        ExecutaSQL(QStringLiteral("Update tabelas_preco set tp_preco_venda_balcao = "
                                  "tp_preco_venda,tp_preco_venda_forca = tp_preco_venda,tp_preco_venda_telem = "
                                  "tp_preco_venda where ") +
                   QString::fromLatin1(condicaoDiferentes));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        // On any failure the transaction is rolled back, the wait notice is closed and the
        // exception goes up to the caller.
        TControleTransacao::DesfazerTransacao(this);
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    Mensagem(QStringLiteral("Preços atualizados!"), 8);
    // After success Atualizar stays disabled, and the code panel and company box are reset.
    tbSair->SetEnabled(true);
    PanelCodigo->SetCaption(QStringLiteral(" Código => 00000000 "));
    EditEmpresa->SetText(QString());
}
