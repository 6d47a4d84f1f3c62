/*
 * Shows a report page in a browser and hides it behind a white loading panel while it loads. The
 * constructor stacks two client-aligned panels, one for the browser and one for loading, so only
 * their z-order decides which one shows. mostraCarregando and mostraBrowser swap that order and
 * keep m_carregando in step for Carregando(). Refresh and Enter in the hidden address edit put the
 * loading panel in front before navigating, and the browser's progress event brings the browser
 * back once progress reaches its maximum. Imprimir downloads the edit's address into the file that
 * kv::ArquivoTextoNavegador names.
 */
#include "reports/TFormNavegador.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "shell/BaixaArquivoURL.h"

#include <QDir>
#include <QKeyEvent>
#include <QStandardPaths>

namespace kv {

QString ArquivoTextoNavegador()
{
    // The folder is the "kelvora" subfolder of the generic writable data location.
    const QString pasta =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kelvora");
    // mkpath runs on every call and is harmless when the folder already exists, so the folder is
    // created before the path goes to a download.
    QDir().mkpath(pasta);
    return pasta + QStringLiteral("/text.txt");
}

} // namespace kv

TFormNavegador::TFormNavegador(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormNavegador"));
    SetCaption(QStringLiteral("Visualizador de Relatórios Jasper"));
    SetColor(clWhite);
    resize(800, 600);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbAtualizar = new TToolButton(ToolBar1, QStringLiteral("tbAtualizar"), QStringLiteral("Atualizar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QString(), QString(), 8);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("Sair"), QStringLiteral("Retorna"));

    // Panel2, with the address edit, and Memo1 start hidden; they are still used by Enter
    // navigation and by Imprimir.
    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alTop);
    Panel2->SetHeight(28);
    Panel2->SetVisible(false);
    EditURL = new TEdit(Panel2);
    EditURL->SetName(QStringLiteral("EditURL"));
    EditURL->SetBounds(4, 4, 600, 21);
    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetVisible(false);

    // PanelWebBrowser and PanelCarregando are both alClient over the same area, so raise/lower
    // alone picks the visible one.
    PanelWebBrowser = new TPanel(this);
    PanelWebBrowser->SetName(QStringLiteral("PanelWebBrowser"));
    PanelWebBrowser->SetAlign(alClient);
    WebBrowser1 = new TWebBrowser(PanelWebBrowser);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetAlign(alClient);
    PanelCarregando = new TPanel(this);
    PanelCarregando->SetName(QStringLiteral("PanelCarregando"));
    PanelCarregando->SetAlign(alClient);
    PanelCarregando->SetColor(clWhite);

    // Form creation goes through FormCreate, which puts the loading panel in front before any page
    // arrives.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    WebBrowser1->OnProgressChange = [this](TObject *s, int p, int m) { WebBrowser1ProgressChange(s, p, m); };
    // Status text from the browser goes straight to panel 2 of StatusBar1.
    WebBrowser1->OnStatusTextChange = [this](TObject *, const QString &texto) {
        StatusBar1->Panels(2)->SetText(texto);
    };
    tbAtualizar->OnClick = [this](TObject *s) { tbAtualizarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Enter in the address edit starts navigation to the typed text through EditURLEnter.
    QObject::connect(EditURL, &QLineEdit::returnPressed, this, [this] { EditURLEnter(); });
}

void TFormNavegador::FormCreate(TObject *Sender)
{
    // The base setup runs first, then the loading panel is raised.
    TFormBase::FormCreate(Sender);
    mostraCarregando();
}

void TFormNavegador::mostraCarregando()
{
    // Lowering one panel and raising the other is the whole switch. ProcessMessages lets that
    // repaint show now, before a navigation keeps the event loop busy.
    PanelWebBrowser->lower();
    PanelCarregando->raise();
    m_carregando = true;
    PanelWebBrowser->update();
    PanelCarregando->update();
    update();
    Application().ProcessMessages();
}

void TFormNavegador::mostraBrowser()
{
    PanelCarregando->lower();
    PanelWebBrowser->raise();
    m_carregando = false;
    PanelWebBrowser->update();
    PanelCarregando->update();
    update();
    // Focus moves to the browser only when it becomes the visible panel.
    WebBrowser1->setFocus();
    Application().ProcessMessages();
}

void TFormNavegador::AbrirURL(const QString &url)
{
    WebBrowser1->Navigate(url);
    // The loop keeps running the event queue while it waits, so progress and status events still
    // fire. It returns once ReadyState reaches interactive.
    while (WebBrowser1->ReadyState() < TWebBrowser::READYSTATE_INTERACTIVE)
        Application().ProcessMessages();
    raise();
    WebBrowser1->setFocus();
    update();
}

void TFormNavegador::WebBrowser1ProgressChange(TObject *, int progresso, int maximo)
{
    // Progress equal to its maximum counts as finished, for example 100 of 100, and also 0 of 0.
    if (progresso == maximo) {
        mostraBrowser();
        raise();
    }
}

void TFormNavegador::tbAtualizarClick(TObject *)
{
    // The loading panel goes up first; the progress event of the refreshed page brings the browser
    // back.
    mostraCarregando();
    WebBrowser1->Refresh();
}

void TFormNavegador::EditURLEnter()
{
    // Stopping first, then raising the loading panel, means the new address loads behind the white
    // panel.
    WebBrowser1->Stop();
    mostraCarregando();
    WebBrowser1->Navigate(EditURL->Text());
}

void TFormNavegador::tbImprimirClick(TObject *)
{
    // The body HTML goes to the hidden memo, while the file is fetched separately from EditURL's
    // text, not taken from the browser.
    Memo1->SetText(WebBrowser1->BodyHtml());
    BaixaArquivoURL(EditURL->Text(), kv::ArquivoTextoNavegador());
}
