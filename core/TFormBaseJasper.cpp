/*
 * Builds the report parameter form's layout in code and wires its events; FormCreate, FormClose
 * and FormDestroy each call TFormBase first. The "&Gerar" handler rebuilds Parametros from scratch
 * on each click, from the chosen format and the user's name read from the par table. On close the
 * form frees itself, and its destruction clears the descendant's global reference.
 */
#include "core/TFormBaseJasper.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormBaseJasper::TFormBaseJasper(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBaseJasper"));
    SetCaption(QStringLiteral("Tabela de Preços"));
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    resize(640, 420);

    Panel5 = new TPanel(this, QStringLiteral("BASE RELATÓRIOS JASPER"));
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->SetAlign(alTop);
    Panel5->SetHeight(32);
    Panel5->SetColor(clGray);
    Panel5->Font()->SetName(QStringLiteral("Arial"));
    Panel5->Font()->SetColor(clWhite);
    Panel5->Font()->SetStyle(fsBold);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Gerar"), QString(), 8);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    RGFormato = new TRadioGroup(this, QStringLiteral("Formato"));
    RGFormato->SetName(QStringLiteral("RGFormato"));
    RGFormato->SetAlign(alTop);
    RGFormato->SetHeight(48);
    RGFormato->SetColumns(4);
    RGFormato->SetItems({QStringLiteral("HTML (Visualizar)"), QStringLiteral("PDF (Acrobat)"),
                         QStringLiteral("XLS (Excel)"), QStringLiteral("TXT(Texto)")});
    // Index 1 selects PDF as the default format. The items' order matches the formatos table in
    // tbImprimirClick, so both must change together.
    RGFormato->SetItemIndex(1);

    gbLayout = new TGroupBox(this, QStringLiteral("Layout"));
    gbLayout->SetName(QStringLiteral("gbLayout"));
    gbLayout->SetAlign(alTop);
    gbLayout->SetHeight(48);
    cbLayout = new TComboBox(gbLayout);
    cbLayout->SetName(QStringLiteral("cbLayout"));
    cbLayout->SetBounds(8, 18, 200, 21);
    cbLayout->addItem(QStringLiteral("Padrão"));
    cbLayout->setCurrentIndex(0);

    GroupFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetAlign(alClient);

    // Decoration panels of the design; never shown.
    TPanel **decoracao[] = {&Panel1, &Panel2, &Panel3, &Panel4};
    // Fills Panel1 to Panel4 through their addresses, so each member is created and named by index
    // i + 1.
    for (int i = 0; i < 4; ++i) {
        *decoracao[i] = new TPanel(this);
        (*decoracao[i])->SetName(QStringLiteral("Panel%1").arg(i + 1));
        (*decoracao[i])->SetVisible(false);
    }

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnDestroy = [this](TObject *s) { FormDestroy(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

void TFormBaseJasper::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // A negative index means no format is chosen; falling back to 0 (HTML) keeps tbImprimirClick
    // from sending an empty format.
    if (RGFormato->ItemIndex() < 0)
        RGFormato->SetItemIndex(0);
}

void TFormBaseJasper::FormClose(TObject *Sender, TCloseAction &Action)
{
    TFormBase::FormClose(Sender, Action);
    // caFree makes the closed form release itself instead of only hiding, which is why FormDestroy
    // must clear ReferenciaGlobal.
    Action = caFree;
}

void TFormBaseJasper::FormDestroy(TObject *Sender)
{
    TFormBase::FormDestroy(Sender);
    if (ReferenciaGlobal && *ReferenciaGlobal == this)
        *ReferenciaGlobal = nullptr;
}

void TFormBaseJasper::tbImprimirClick(TObject *)
{
    static const char *const formatos[] = {"html", "pdf", "xls", "txt"};
    const int item = RGFormato->ItemIndex();
    // Cleared first so a second click does not append a second set of pairs after those of the
    // first.
    Parametros.clear();
    // An index outside 0 to 3 sends an empty format value; e.g. index 2 sends "xls".
    Parametros += ParametroURL(QStringLiteral("formato"),
                               item >= 0 && item < 4 ? QString::fromLatin1(formatos[item]) : QString());
    // The user's name is the parfan of the par row whose parcod is CodigoUsuario, sent as P_USU.
    const QString usuario =
        RetornaValor(QStringLiteral("select parfan from par where parcod = :0"), CodigoUsuario).toString();
    Parametros += ParametroURL(QStringLiteral("P_USU"), usuario);
}

void TFormBaseJasper::tbAjudaClick(TObject *)
{
    Application().HelpContext(108);
}
