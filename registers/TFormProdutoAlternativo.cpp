/*
 * Builds the shared screen for a product's alternative rows: a toolbar with alter, save, search
 * and exit buttons, a title panel, a grid, and an entry panel PanelSai below it. FormCreate reads
 * m_dm, which only CriarDataSource sets. It shows the product's code, description and reference
 * read-only, then calls the subclass's MontarPainel. MontarPainel must call DefinirServico,
 * because the toolbar's search, alter and save handlers call the stored std::function members it
 * fills. Panel controls are collected in m_controlesPainel. MudouEstado enables and clears them on
 * every state change.
 */
#include "registers/TFormProdutoAlternativo.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/TCompCtrl.h"
#include "core/TPainelGRID.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "core/TextoControles.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMProduto.h"
#include "registers/TServicoProdutoBase.h"

#include <QApplication>

TFormProdutoAlternativo::TFormProdutoAlternativo(QWidget *parent) : TFormCRUDDataSet(parent)
{
    resize(780, 520);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                                {&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               48, 36);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetBounds(0, 40, 780, 24);

    PanelSai = new TPanel(this);
    PanelSai->SetName(QStringLiteral("PanelSai"));
    PanelSai->SetBounds(0, 330, 780, 190);

    m_grade = new TDBGrid(this);
    m_grade->SetBounds(4, 116, 772, 210);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    SetKeyPreview(true);
    // With no panel controls, every key goes to FormKeyPress. Otherwise, keys typed while the
    // focus is on the last entry of m_controlesPainel skip FormKeyPress, and DefinirUltimoControle
    // decides which control that is.
    OnKeyPress = [this](TObject *s, QChar &k) {
        // Enter in the last control of the panel stores the row, nothing else.
        if (m_controlesPainel.isEmpty() || QApplication::focusWidget() != m_controlesPainel.last())
            FormKeyPress(s, k);
    };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormProdutoAlternativo::~TFormProdutoAlternativo() = default;

// The data module is created with this form as its parent, and DataModuleCreate runs before DsPro
// is returned. After this, DM() and FormCreate find m_dm set.
TDataSource *TFormProdutoAlternativo::CriarDataSource()
{
    m_dm = new TDMProduto(this);
    m_dm->DataModuleCreate();
    return &m_dm->DsPro;
}

// The base FormCreate runs first. MontarPainel comes after the three product edits so the subclass
// finds the data module ready. The final MudouEstado call applies the current state once, so the
// panel starts enabled or disabled without waiting for a change.
void TFormProdutoAlternativo::FormCreate(TObject *Sender)
{
    TFormCRUDDataSet::FormCreate(Sender);
    auto rotulo = [this](const QString &texto, int x) {
        auto *l = new TLabel(this, texto);
        l->SetBounds(x, 68, 200, 16);
    };
    rotulo(QStringLiteral("Código"), 4);
    DBEditProCod = kv::EditDoCampo(this, &m_dm->DsPro, "DBEditProCod", "procod", 4, 86, 80);
    rotulo(QStringLiteral("Descrição"), 90);
    DBEditProDes = kv::EditDoCampo(this, &m_dm->DsPro, "DBEditProDes", "prodes", 90, 86, 480);
    rotulo(QStringLiteral("Referência"), 576);
    DBEditProRef = kv::EditDoCampo(this, &m_dm->DsPro, "DBEditProRef", "proref", 576, 86, 200);
    for (TDBEdit *e : {DBEditProCod, DBEditProDes, DBEditProRef})
        e->SetReadOnly(true);

    MontarPainel();
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela estado) { MudouEstado(estado); };
    MudouEstado(estadoAtual);
}

// An empty rotulo creates no label. Otherwise the label sits 16 pixels above the edit and is 40
// pixels wider. The edit is appended to m_controlesPainel in creation order.
TEdit *TFormProdutoAlternativo::NovaEdit(const char *nome, const QString &rotulo, int x, int y, int largura)
{
    if (!rotulo.isEmpty()) {
        auto *l = new TLabel(PanelSai, rotulo);
        l->SetBounds(x, y - 16, largura + 40, 16);
    }
    auto *e = new TEdit(PanelSai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    new TCompCtrl(e);
    m_controlesPainel << e;
    return e;
}

// Removing every occurrence and appending once leaves the edit exactly once, at the end, even if
// it was already listed. The key handler compares the focus with that last entry.
void TFormProdutoAlternativo::DefinirUltimoControle(TEdit *edit)
{
    m_controlesPainel.removeAll(edit);
    m_controlesPainel << edit;
}

// Only TEdit entries are cleared. Buttons and combo boxes in the list are left as they are, which
// is why subclasses override this.
void TFormProdutoAlternativo::LimparPainel()
{
    for (QWidget *w : std::as_const(m_controlesPainel))
        if (auto *e = qobject_cast<TEdit *>(w))
            e->Clear();
}

// Only tetAlteracao makes the grid editable and enables the panel controls with clWindow. Every
// other state disables them with clBtnFace. Every change also clears the panel.
void TFormProdutoAlternativo::MudouEstado(TEstadoTela estado)
{
    const bool alterando = estado == tetAlteracao;
    m_grade->SetReadOnly(!alterando);
    HabilitarControles(m_controlesPainel, alterando, alterando ? clWindow : clBtnFace);
    LimparPainel();
}

// An empty std::function throws std::bad_function_call, so this needs DefinirServico to have run
// in MontarPainel.
void TFormProdutoAlternativo::tbBuscarClick(TObject *)
{
    m_buscar();
}

void TFormProdutoAlternativo::tbAlterarClick(TObject *)
{
    m_alterar();
    // The focus goes to the subclass's first control only after the service's Alterar returns.
    kv::FocaSePossivel(PrimeiroControle());
}

void TFormProdutoAlternativo::tbGravarClick(TObject *)
{
    // Any return other than 6 from Mensagem leaves without saving.
    if (Mensagem(QStringLiteral("Tem certeza que deseja salvar as alterações?"), 16) != 6)
        return;
    try {
        m_gravar();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}
