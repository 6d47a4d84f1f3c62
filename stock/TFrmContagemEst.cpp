/*
 * Runs the counting entry screen, which can be idle or counting. While idle the filters, start and
 * print are enabled. While counting only the "qtde" column of the grid and the save button are
 * enabled. tbNovoClick reads the filters into Lancamento, finds the company's open count and
 * claims it for the user through TomaContagem, then builds the product list. tbGravarClick saves
 * the typed quantities against the count open at that moment. The claimed count number is kept in
 * m_contagem until libera gives it back; Escape, closing the form and a failed list build all pass
 * through libera.
 */
#include "stock/TFrmContagemEst.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/ControleContagem.h"

// Cleared by the destructor only while it still points at that instance, so a newer instance is
// never forgotten.
TFrmContagemEst *FrmContagemEst = nullptr;

TFrmContagemEst::TFrmContagemEst(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmContagemEst"));
    SetCaption(QStringLiteral("Contagem de Estoque"));
    SetKeyPreview(true);
    resize(1080, 760);

    ToolBar1 = kv::BarraPadrao(this, {}, 90, 36);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Nova"));
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloContagemEstoque));

    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelFiltros"));
    topo->SetAlign(alTop);
    topo->SetHeight(230);
    GroupFiltros = new TGroupBox(topo, QStringLiteral("Filtros"));
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetBounds(8, 4, 1040, 222);
    // Builds the shared filter controls inside GroupFiltros; leTela copies them into
    // Lancamento.Filtros before each list is built.
    Campos = std::make_unique<kv::CamposFiltroContagem>(GroupFiltros);

    kv::RotuloEm(GroupFiltros, "Ordem", kv::ColunasFiltro[1], kv::LinhasFiltro[2]);
    cbOrdem = kv::ComboLista(GroupFiltros, "cbOrdem",
                             {QStringLiteral("Codigo "), QStringLiteral("Descrição"), QStringLiteral("Referência"),
                              QStringLiteral("Estoque")},
                             kv::ColunasFiltro[1], kv::LinhasFiltro[2] + 16, 160);
    // Opens ordered by index 1, the description.
    cbOrdem->SetItemIndex(1);
    checkCrescente =
        kv::CaixaEm(GroupFiltros, "checkCrescente", "Crescente", kv::ColunasFiltro[1] + 170, kv::LinhasFiltro[2] + 16, 140);
    checkCrescente->SetChecked(true);
    kv::RotuloEm(GroupFiltros, "Contagem", kv::ColunasFiltro[2], kv::LinhasFiltro[2]);
    cbContagens = kv::ComboLista(GroupFiltros, "cbContagens",
                                 {QStringLiteral("Contagem 1"), QStringLiteral("Contagem 2")}, kv::ColunasFiltro[2],
                                 kv::LinhasFiltro[2] + 16, 160);
    CheckimprimiEst = kv::CaixaEm(GroupFiltros, "CheckimprimiEst", "Imprime Estoque", kv::ColunasFiltro[0], 186, 320);

    DBGrid1 = kv::GradeEm(this, "DBGrid1", &Lancamento.DsEst, 0, 0, 100, 100,
                          {{"estprocod", "Código"},
                           {"prodes", "Descrição"},
                           {"uvedes", "Emb"},
                           {"uvecodbar", "Cód Barras"},
                           {"proref", "Referência"},
                           {"qtde", "Qtde"},
                           {"estqtde", "Estoque"},
                           {"qtdes_usadas", "Qtde Usadas"}});
    DBGrid1->SetAlign(alClient);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    // Help context 108 is also what F1 opens in FormKeyDown.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(108); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { EnterGradeFoco(DBGrid1, k); };
    kv::BuscaPorTitulo(DBGrid1, QStringLiteral("Busca de Produto"), QStringLiteral("Produto não encontrado."));
    // The form starts idle: the grid is read only and nothing is held.
    HabilitaTela(true);
}

TFrmContagemEst::~TFrmContagemEst()
{
    if (FrmContagemEst == this)
        FrmContagemEst = nullptr;
}

void TFrmContagemEst::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The " - [" test keeps a repeated show from appending the user's login a second time.
    if (!Caption().contains(QStringLiteral(" - [")))
        SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QLatin1Char(']'));
}

void TFrmContagemEst::HabilitaTela(bool ocioso)
{
    // m_contando is always the opposite of ocioso, so Contando() and the Escape handling follow
    // this call.
    m_contando = !ocioso;
    tbNovo->setEnabled(ocioso);
    tbImprimir->setEnabled(ocioso);
    tbSair->setEnabled(ocioso);
    tbGravar->setEnabled(!ocioso);
    GroupFiltros->setEnabled(ocioso);
    DBGrid1->SetReadOnly(ocioso);
    Lancamento.DsEst.AutoEdit = !ocioso;
    // Only the "qtde" column becomes editable while counting; its window colour marks it against
    // the button-face colour used while idle.
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        TColumn *coluna = DBGrid1->Columns(i);
        const bool qtde = coluna->FieldName() == QLatin1String("qtde");
        coluna->SetReadOnly(ocioso || !qtde);
        if (qtde)
            coluna->SetColor(ocioso ? clBtnFace : clWindow);
    }
}

void TFrmContagemEst::leTela()
{
    Campos->Le(Lancamento.Filtros);
    Lancamento.Ordem = cbOrdem->ItemIndex();
    Lancamento.Crescente = checkCrescente->Checked();
    // Combo index 0 or 1 becomes count number 1 or 2.
    Lancamento.SetNumero(cbContagens->ItemIndex() + 1);
}

void TFrmContagemEst::tbNovoClick(TObject *)
{
    leTela();
    const int contagem = kv::ControleContagem::ContagemAberta(CodigoEmpresa);
    // With no open count the list can still be built, with number 0, purely for printing; the
    // screen stays idle and nothing is claimed.
    if (contagem == 0) {
        if (Mensagem(QStringLiteral("Não há nenhuma contagem em aberto.\r\nDeseja buscar os produtos apenas para "
                                    "impressão?"),
                     16)
            == 6)
            Lancamento.MontaLista(0);
        return;
    }
    int titular = 0;
    // A refused claim with a positive titular means another user holds the count, and the message
    // names that case; otherwise it is reported as no open count.
    if (!Lancamento.TomaContagem(contagem, CodigoUsuario, &titular)) {
        Mensagem(titular > 0 ? Lancamento.TextoContagemOcupada(titular)
                             : QStringLiteral("Não há nenhuma contagem em aberto."),
                 4);
        return;
    }
    // Recorded before the list is built so that libera can give the claim back if building fails.
    m_contagem = contagem;
    HabilitaTela(false);
    // On any failure the claim is released and the screen made idle before the exception carries
    // on.
    try {
        Lancamento.MontaLista(contagem);
    } catch (...) {
        libera();
        HabilitaTela(true);
        throw;
    }
    DBGrid1->setFocus();
}

void TFrmContagemEst::tbGravarClick(TObject *)
{
    // Posts a pending grid edit first, so the typed quantity is part of what gets saved.
    Lancamento.QueryEst.CheckBrowseMode();
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar este lançamento?"), 16) != 6)
        return;
    // Checked again at save time because the count may have been closed while quantities were
    // being typed.
    const int contagem = kv::ControleContagem::ContagemAberta(CodigoEmpresa);
    if (contagem == 0) {
        Mensagem(QStringLiteral("Primeiramente deve se iniciar o processo de contagem na tela Controle de Estoque."), 4);
        return;
    }
    Lancamento.Grava(contagem, CodigoUsuario);
    // The held number is released only when it differs from the count just saved; either way the
    // screen then forgets it.
    if (m_contagem != contagem)
        libera();
    m_contagem = 0;
    HabilitaTela(true);
}

// Does nothing when nothing is held; zeroing afterwards makes repeated calls harmless.
void TFrmContagemEst::libera()
{
    if (m_contagem > 0)
        Lancamento.LiberaContagem(m_contagem, CodigoUsuario);
    m_contagem = 0;
}

void TFrmContagemEst::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key == VK_F1) {
        Key = 0;
        Application().HelpContext(108);
        return;
    }
    if (Key != VK_ESCAPE)
        return;
    // Escape while idle closes the form.
    if (!m_contando) {
        Key = 0;
        Close();
        return;
    }
    // An edit of the grid is the grid's to cancel.
    if (Lancamento.QueryEst.State() == dsEdit || Lancamento.QueryEst.State() == dsInsert)
        return;
    // The key is consumed; confirming drops the typed quantities, frees the claim and returns the
    // screen to idle.
    Key = 0;
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    libera();
    Lancamento.QueryEst.Close();
    HabilitaTela(true);
    (void)Sender;
    (void)Shift;
}

void TFrmContagemEst::FormClose(TObject *Sender, TCloseAction &Action)
{
    // A save refused (the count closed meanwhile, or its confirmation
    // declined) keeps the typed quantities on screen.
    if (!kv::ConfirmaFechamento(
            m_contando,
            [this, Sender] {
                tbGravarClick(Sender);
                return !m_contando;
            },
            [] {})) {
        // Refusing the close leaves the form open while it is still counting.
        Action = caNone;
        return;
    }
    // Any claim still held is given back whenever the form really closes.
    libera();
    Lancamento.QueryEst.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFrmContagemEst::tbImprimirClick(TObject *)
{
    leTela();
    // A list already loaded is printed as it stands; otherwise one is built for the open count, or
    // number 0 when none is open, and closed again afterwards, even on an exception.
    const bool fechar = !Lancamento.QueryEst.Active();
    if (fechar)
        Lancamento.MontaLista(kv::ControleContagem::ContagemAberta(CodigoEmpresa));
    const QString codigo = Campos->EditFpeCod->Text().trimmed();
    // The supplier line appears only when a supplier code is typed: code "12" with description "X"
    // gives "Fornecedor: 12 - X".
    const QString fornecedor = codigo.isEmpty() ? QString()
                                                : QStringLiteral("Fornecedor: ") + codigo + QStringLiteral(" - ")
                                                      + Campos->EditFpeDes->Text();
    try {
        Lancamento.Imprime(CheckimprimiEst->Checked(), fornecedor);
    } catch (...) {
        if (fechar)
            Lancamento.QueryEst.Close();
        throw;
    }
    if (fechar)
        Lancamento.QueryEst.Close();
}

