/*
 * Lays out the toolbar, the filter tab and the result tab, and drives the result tab from the
 * browser's events. When a navigation starts, the browser is pushed out of sight, the progress
 * panel is raised and m_coberto is set. Progress events update the bar and the percentage. When a
 * top-level document completes, the browser fills the tab again and m_coberto is cleared.
 * tbGerarClick only switches to the result tab, and an event filter on that tab recentres the
 * progress panel whenever the tab is resized.
 */
#include "reports/TFormBaseRelJasper.h"

#include "core/Privilegios.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"

#include <QEvent>
#include <QProgressBar>

TFormBaseRelJasper::TFormBaseRelJasper(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBaseRelJasper"));
    SetCaption(QStringLiteral("Base Relatório"));
    resize(800, 600);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"), QString(), 9);
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("Resultado"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));

    rgFormato = new TRadioGroup(TabSheet1, QStringLiteral("Formato Saída"));
    rgFormato->SetName(QStringLiteral("rgFormato"));
    rgFormato->SetAlign(alTop);
    rgFormato->SetHeight(44);
    rgFormato->SetColumns(3);
    rgFormato->SetItems({QStringLiteral("Visualizar(HTML)"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    // Defaults to PDF, which FormatoSaida turns into 1.
    rgFormato->SetItemIndex(1);
    Panel2 = new TPanel(TabSheet1);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetAlign(alClient);

    gbEndereco = new TGroupBox(TabSheet2, QStringLiteral("Endereço"));
    gbEndereco->SetName(QStringLiteral("gbEndereco"));
    gbEndereco->SetAlign(alTop);
    gbEndereco->SetHeight(44);
    EditEndereco = new TEdit(gbEndereco);
    EditEndereco->SetName(QStringLiteral("EditEndereco"));
    EditEndereco->SetReadOnly(true);
    EditEndereco->SetColor(clInfoBk);
    EditEndereco->SetBounds(8, 16, 600, 21);

    PanelInfo = new TPanel(TabSheet2);
    PanelInfo->SetName(QStringLiteral("PanelInfo"));
    PanelInfo->SetBounds(0, 0, 360, 110);
    LabelInfo = new TLabel(PanelInfo, QStringLiteral("Gerando Relatório. Aguarde..."));
    LabelInfo->SetName(QStringLiteral("LabelInfo"));
    LabelInfo->Font()->SetSize(14);
    LabelInfo->SetBounds(12, 10, 336, 30);
    ProgressBar1 = new QProgressBar(PanelInfo);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(12, 50, 336, 20);
    ProgressBar1->setTextVisible(false);
    lbPerc = new TLabel(PanelInfo, QStringLiteral("0%"));
    lbPerc->SetName(QStringLiteral("lbPerc"));
    lbPerc->SetBounds(12, 78, 100, 20);

    // Lets eventFilter see this tab's resize events so that PanelInfo is recentred.
    TabSheet2->installEventFilter(this);
    WebBrowser1 = new TWebBrowser(TabSheet2);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    WebBrowser1->OnBeforeNavigate2 = [this](TObject *s, const QString &url, bool &c) {
        WebBrowser1BeforeNavigate2(s, url, c);
    };
    WebBrowser1->OnProgressChange = [this](TObject *s, int p, int m) { WebBrowser1ProgressChange(s, p, m); };
    WebBrowser1->OnDocumentComplete = [this](TObject *s, const QString &url, bool topo) {
        WebBrowser1DocumentComplete(s, url, topo);
    };
    WebBrowser1->OnStatusTextChange = [this](TObject *, const QString &texto) {
        StatusBar1->Panels(0)->SetText(texto);
    };
}

void TFormBaseRelJasper::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    PageControl1->SetActivePageIndex(0);
    // The address edit is visible only when kv::LoginSuporte() is true.
    gbEndereco->SetVisible(kv::LoginSuporte());
    // The form starts with the browser filling the result tab and m_coberto false.
    alinhaNavegador();
    centralizaAviso();
}

void TFormBaseRelJasper::centralizaAviso()
{
    // qMax pins the panel to the top-left corner when the tab is smaller than the panel. For
    // example, an 800x500 tab places the 360x110 panel at (220, 195).
    PanelInfo->move(qMax(0, (TabSheet2->width() - PanelInfo->width()) / 2),
                    qMax(0, (TabSheet2->height() - PanelInfo->height()) / 2));
}

bool TFormBaseRelJasper::eventFilter(QObject *objeto, QEvent *evento)
{
    // The tab gets its size only when the form is laid out.
    if (objeto == TabSheet2 && evento->type() == QEvent::Resize)
        centralizaAviso();
    // Every event is passed on, so recentring never replaces the base handling.
    return TFormBase::eventFilter(objeto, evento);
}

void TFormBaseRelJasper::alinhaNavegador()
{
    WebBrowser1->SetAlign(alClient);
    // Raising puts the browser back above PanelInfo, which WebBrowser1BeforeNavigate2 had raised.
    WebBrowser1->raise();
    m_coberto = false;
}

int TFormBaseRelJasper::FormatoSaida() const
{
    const int item = rgFormato->ItemIndex();
    // Items 1 and 2 map to themselves. Item 0 (HTML) and -1 (nothing chosen) both give 3.
    return item == 1 ? 1 : item == 2 ? 2 : 3;
}

bool TFormBaseRelJasper::ResultadoCoberto() const
{
    return m_coberto;
}

void TFormBaseRelJasper::tbGerarClick(TObject *)
{
    // Only shows the result tab. The navigation the descendant then starts reaches
    // WebBrowser1BeforeNavigate2.
    PageControl1->SetActivePage(TabSheet2);
}

void TFormBaseRelJasper::WebBrowser1BeforeNavigate2(TObject *, const QString &url, bool &)
{
    EditEndereco->SetText(url);
    // Out of sight while the server renders, so the progress shows.
    WebBrowser1->SetAlign(alNone);
    // The browser is set to alNone first, so alignment does not pull it back. It keeps its size
    // and sits one pixel beyond its own width and height above and left of the tab. For example, a
    // 600x400 browser moves to (-601, -401).
    WebBrowser1->SetBounds(-(WebBrowser1->width() + 1), -(WebBrowser1->height() + 1), WebBrowser1->width(),
                           WebBrowser1->height());
    PanelInfo->raise();
    m_coberto = true;
}

void TFormBaseRelJasper::WebBrowser1ProgressChange(TObject *, int progresso, int maximo)
{
    ProgressBar1->setMaximum(maximo);
    ProgressBar1->setValue(progresso);
    // A zero or negative maximum gives 0%. Otherwise the share is truncated, so 30 of 120 shows
    // 25% and 119 of 120 shows 99%.
    const int percentual = maximo > 0 ? int(double(progresso) / maximo * 100) : 0;
    lbPerc->SetCaption(QString::number(percentual) + u'%');
}

void TFormBaseRelJasper::WebBrowser1DocumentComplete(TObject *, const QString &, bool topo)
{
    // A frame finishing inside the page leaves the progress in view.
    if (topo)
        alinhaNavegador();
}
