/*
 * Builds the daily invoicing report screen: a toolbar with print, help and exit buttons above a
 * single tab holding a start and an end date picker. Showing the form sets both dates to the
 * server's current date. Printing disables the tab and the print and exit buttons for the whole
 * run, checks the period and asks for a printer. It then builds a filter of the loadings invoiced
 * in the period and hands it to one of two delivery-list layouts, chosen by the company's
 * configuration.
 */
#include "invoicing/screens/TFormRelFatDia.h"

#include "core/ComponentesDiversos.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "invoicing/screens/ImpressaoFaturamento.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/pricing/FiltrosPreco.h"

// The screen's global instance pointer; the destructor clears it only while it still points to the
// object being destroyed.
TFormRelFatDia *FormRelFatDia = nullptr;

TFormRelFatDia::TFormRelFatDia(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelFatDia"));
    SetCaption(QStringLiteral("Imprimir Relatório de Faturamento Diário"));
    SetKeyPreview(true);
    resize(460, 200);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                                 QStringLiteral("Imprime os Romaneios de Entrega"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabImprimir = new TTabSheet(PageControl1, QStringLiteral("Imprimir"));
    TabImprimir->SetName(QStringLiteral("TabImprimir"));
    kv::RotuloEm(TabImprimir, QStringLiteral("Período (Data do Faturamento)"), 12, 12, 260);
    Dinicio = kv::DataEm(TabImprimir, "Dinicio", 12, 34);
    kv::RotuloEm(TabImprimir, QStringLiteral("a"), 130, 37, 12);
    Dfim = kv::DataEm(TabImprimir, "Dfim", 148, 34);
    for (TDateTimePicker *d : {Dinicio, Dfim})
        new TCompCtrl(d);

    // Events are wired as lambdas capturing this; the help button and F1 open the same help
    // context.
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(125); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
}

TFormRelFatDia::~TFormRelFatDia()
{
    // Checked before clearing, so destroying an instance that is not the registered one leaves the
    // pointer to the other instance intact.
    if (FormRelFatDia == this)
        FormRelFatDia = nullptr;
}

void TFormRelFatDia::FormShow(TObject *Sender)
{
    // The base show handler runs first and the dates are set after it, so the values below are the
    // ones the user sees.
    TFormBase::FormShow(Sender);
    // Both ends default to the server's date, not the workstation's clock, so a one-day report of
    // today needs no typing.
    const QDate hoje = DataHoraServidor().date();
    Dinicio->SetDate(hoje);
    Dfim->SetDate(hoje);
}

void TFormRelFatDia::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // F1 is answered here and not passed on to the base handler.
    if (Key == VK_F1) {
        Application().HelpContext(125);
        return;
    }
    TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormRelFatDia::tbImprimirClick(TObject *)
{
    // The page with the dates and the print and exit buttons are disabled while printing, so the
    // period can't change and a second print or a close can't start mid-run; help stays enabled.
    const QList<QWidget *> controles{PageControl1, tbImprimir, tbSair};
    HabilitarControlesSemCor(controles, false);
    // The guard re-enables the same controls in its destructor, so they come back even when
    // Imprime returns early or throws; controles is declared first, so it outlives the reference
    // the guard holds.
    struct Reabilita {
        const QList<QWidget *> &c;
        ~Reabilita() { HabilitarControlesSemCor(c, true); }
    } reabilita{controles};
    Imprime();
}

void TFormRelFatDia::Imprime()
{
    const QDate inicio = Dinicio->Date();
    const QDate fim = Dfim->Date();
    // Equal dates are a valid one-day period; only a start after the end is refused.
    if (inicio > fim) {
        Mensagem(QStringLiteral("A data inicial deve ser anterior a data final."), 4);
        return;
    }
    // A null answer means the printer choice was cancelled and nothing is printed; otherwise the
    // first element of the returned list is taken as the port.
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.isNull())
        return;
    const QString porta = escolha.toList().value(0).toString();
    Aguarde(1);
    // Closes the wait indicator opened just above on every way out, including an exception from
    // the query or the layout.
    struct Fecha {
        ~Fecha() { FechaAguarde(); }
    } fecha;
    // The loadings invoiced by this company in the period, restricted by the company's printing
    // status setting, are turned into the filter text that both layouts take.
    const QString filtro = kv::FiltroCarregamentosRomaneio(kv::CarregamentosFaturados(
        CodigoEmpresa, inicio, fim, kv::StatusCarregamentoImpressao(CodigoEmpresa)));
    // ConfLayOutRom equal to 1 picks layout 1; any other value, including a null that toInt reads
    // as 0, picks layout 2.
    if (RetornaValor(QStringLiteral("select ConfLayOutRom from conf where confempparcod = :0"), CodigoEmpresa).toInt()
        == 1)
        ImprimeRomaneioLayout1(filtro, porta, true);
    else
        ImprimeRomaneioLayout2(filtro, porta, true);
}
