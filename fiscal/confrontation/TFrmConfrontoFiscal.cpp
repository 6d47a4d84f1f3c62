/*
 * Builds the fiscal confrontation form's controls in code, restores the last file and layout from
 * the registry when it is created, and runs an entry or exit confrontation of the chosen book
 * against the company's invoices. Both toolbar buttons go through Executa. It refuses a second
 * run, locks the buttons and shows a wait message through IniciaProcesso, and sends the run's
 * progress to the status panels. It saves the choices only when the run returns normally, and
 * unlocks everything through FinalizaProcesso on either exit. FormClose refuses to close while
 * tbSair is disabled, which keeps the form alive during a run.
 */
#include "fiscal/confrontation/TFrmConfrontoFiscal.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "fiscal/confrontation/ConfrontoFiscal.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>

TFrmConfrontoFiscal *FrmConfrontoFiscal = nullptr;

namespace {

// Registry value names that FormCreate reads and GravaEscolhas writes; renaming either one loses
// the choices users already saved.
const QString kArqConfronto = QStringLiteral("ArqConfronto");
const QString kLayConfronto = QStringLiteral("LayConfronto");

} // namespace

TFrmConfrontoFiscal::TFrmConfrontoFiscal(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FrmConfrontoFiscal"));
    SetCaption(QStringLiteral("Confronto Fiscal"));
    resize(526, 246);

    Panel5 = new TPanel(this, QStringLiteral("CONFRONTO FISCAL"));
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->SetAlign(alTop);
    Panel5->SetColor(clGray);
    Panel5->SetHeight(30);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbEntradas = new TToolButton(ToolBar1, QStringLiteral("tbEntradas"), QStringLiteral("Entradas"));
    tbSaidas = new TToolButton(ToolBar1, QStringLiteral("tbSaidas"), QStringLiteral("Saidas"));
    ToolBar1->AddSeparator();
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetAlign(alClient);
    Label1 = new TLabel(Panel1, QStringLiteral("Layout"));
    Label1->SetBounds(8, 8, 200, 16);
    ComboLay = new TComboBox(Panel1);
    ComboLay->SetName(QStringLiteral("ComboLay"));
    ComboLay->SetStyle(csDropDownList);
    ComboLay->SetItems({QStringLiteral("Escritório contábil - PRN"),
                        QStringLiteral("Escritório contábil - RTF por cabeçalho"),
                        QStringLiteral("Escritório contábil - RTF por itens")});
    // The item order is a contract: Executa casts the index straight to LayoutLivro, and
    // FiltroArquivo treats index 0 as the PRN layout. Index 2 is only the default until FormCreate
    // restores a saved index.
    ComboLay->SetItemIndex(2);
    ComboLay->SetBounds(8, 24, 300, 22);
    Label2 = new TLabel(Panel1, QStringLiteral("Arquivo"));
    Label2->SetBounds(8, 52, 200, 16);
    EditArq = new TEdit(Panel1);
    EditArq->SetName(QStringLiteral("EditArq"));
    EditArq->SetReadOnly(true);
    EditArq->SetColor(clInfoBk);
    EditArq->SetBounds(8, 68, 470, 22);
    SbArq = new TButton(Panel1, QStringLiteral("..."));
    SbArq->SetName(QStringLiteral("SbArq"));
    SbArq->SetBounds(482, 68, 24, 22);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // Panel 0 carries the wait message, and the run's progress callback writes to the panel number
    // it is given; FinalizaProcesso clears panels 0 to 2, so a new panel must be added to that
    // loop too.
    StatusBar1->AddPanel(140);
    StatusBar1->AddPanel(190);
    StatusBar1->AddPanel(50);
    StatusBar1->SetAlign(alBottom);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    SbArq->OnClick = [this](TObject *s) { SbArqClick(s); };
    tbEntradas->OnClick = [this](TObject *s) { tbEntradasClick(s); };
    tbSaidas->OnClick = [this](TObject *s) { tbSaidasClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFrmConfrontoFiscal::~TFrmConfrontoFiscal()
{
    // The global is cleared only when it points at this instance, so destroying some other
    // instance leaves the registered one alone.
    if (FrmConfrontoFiscal == this)
        FrmConfrontoFiscal = nullptr;
}

void TFrmConfrontoFiscal::FormCreate(TObject *)
{
    TRegistroWindows reg;
    if (reg.ExisteValor(kArqConfronto))
        EditArq->SetText(reg.LerTexto(kArqConfronto));
    if (reg.ExisteValor(kLayConfronto))
        ComboLay->SetItemIndex(reg.LerInteiro(kLayConfronto));
}

void TFrmConfrontoFiscal::FormShow(TObject *)
{
    IniciaForm(this, nullptr);
}

void TFrmConfrontoFiscal::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

QString TFrmConfrontoFiscal::FiltroArquivo() const
{
    // Both RTF layouts are read from their text export, so only index 0 offers *.PRN; for example,
    // index 1 gives "Arquivos de movimento|*.TXT".
    return QStringLiteral("Arquivos de movimento|") + (ComboLay->ItemIndex() == 0 ? QStringLiteral("*.PRN")
                                                                                  : QStringLiteral("*.TXT"));
}

void TFrmConfrontoFiscal::SbArqClick(TObject *)
{
    EscolheArquivo(EditArq, FiltroArquivo(), QStringLiteral("Escolha o Arquivo"));
}

void TFrmConfrontoFiscal::IniciaProcesso()
{
    // The flag is set first because the processEvents calls below and in the progress callback can
    // deliver another click; Executa returns early while the flag is set.
    m_processando = true;
    tbEntradas->SetEnabled(false);
    tbSaidas->SetEnabled(false);
    tbSair->SetEnabled(false);
    StatusBar1->Panels(0)->SetText(QStringLiteral("Aguarde..."));
    // Lets the disabled buttons and "Aguarde..." paint before the run holds the event loop.
    QCoreApplication::processEvents();
}

void TFrmConfrontoFiscal::FinalizaProcesso()
{
    tbEntradas->SetEnabled(true);
    tbSaidas->SetEnabled(true);
    tbSair->SetEnabled(true);
    for (int i = 0; i < 3; ++i)
        StatusBar1->Panels(i)->SetText(QString());
    m_processando = false;
    QCoreApplication::processEvents();
}

void TFrmConfrontoFiscal::GravaEscolhas()
{
    TRegistroWindows reg;
    reg.GravarTexto(kArqConfronto, EditArq->Text());
    reg.GravarInteiro(kLayConfronto, ComboLay->ItemIndex());
    reg.Fechar();
}

void TFrmConfrontoFiscal::Executa(bool entradas)
{
    // Re-entry guard: a click that processEvents delivers during a run must not start a nested
    // confrontation.
    if (m_processando)
        return;
    IniciaProcesso();
    try {
        kv::fiscal::ConfrontoFiscal run(CodigoEmpresa);
        // The status shows while the run works; the disabled buttons and the
        // refused close keep a second run from starting meanwhile.
        run.Progresso = [this](int painel, const QString &texto) {
            StatusBar1->Panels(painel)->SetText(texto);
            QCoreApplication::processEvents();
        };
        // A direct cast, so the combo items must stay in the same order as the LayoutLivro
        // enumeration.
        const auto layout = static_cast<kv::fiscal::LayoutLivro>(ComboLay->ItemIndex());
        // Entries use one reader for every layout; the name passed becomes the label of the
        // database row in the entry critique's divergence table, as the golden test shows with
        // "Kelvora".
        if (entradas)
            run.ConfrontoEntradas(EditArq->Text(), layout == kv::fiscal::LayoutLivro::PRN ? QStringLiteral("Kelvora")
                                                                                         : QStringLiteral("Tavrin"));
        else if (layout == kv::fiscal::LayoutLivro::PRN)
            run.ConfrontoSaidas(EditArq->Text());
        else
            run.ConfrontoSaidasRTF(EditArq->Text(), layout);
        // Saved only after a run that returned; a throw skips this, so a failing file is not
        // remembered.
        GravaEscolhas();
    } catch (...) {
        // Unlocks the buttons before rethrowing; without this, tbSair would stay disabled and
        // FormClose would refuse every close for good.
        FinalizaProcesso();
        throw;
    }
    FinalizaProcesso();
}

void TFrmConfrontoFiscal::tbEntradasClick(TObject *)
{
    Executa(true);
}

void TFrmConfrontoFiscal::tbSaidasClick(TObject *)
{
    Executa(false);
}

void TFrmConfrontoFiscal::tbSairClick(TObject *)
{
    Close();
}

void TFrmConfrontoFiscal::FormClose(TObject *, TCloseAction &Action)
{
    // tbSair is disabled only between IniciaProcesso and FinalizaProcesso, so this is what detects
    // a running confrontation.
    if (!tbSair->Enabled()) {
        Action = caNone;  // a run is still working
        return;
    }
    RegistraFormFechado(this);
    // caFree makes the form delete itself, and the destructor then clears FrmConfrontoFiscal.
    Action = caFree;
}
