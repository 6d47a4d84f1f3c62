/*
 * Form that writes a period's partners file to the desktop and opens it there. The constructor
 * builds the widgets and routes their events to the member handlers. FormShow sets both dates to
 * the server's day. Gerar checks the period, calls GeraArquivoTerceiros with PastaDesktop, opens
 * the result and reports success or the reason for failure. Closing frees the form, and the
 * destructor clears the FormProSoft pointer.
 */
#include "fiscal/files/prosoft/TFormProSoft.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "fiscal/files/FaixaTitulo.h"
#include "fiscal/files/OpcoesLivro.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "fiscal/files/prosoft/ArquivoTerceiros.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"

#include <exception>

// Reset by the destructor only while it still points at that instance.
TFormProSoft *FormProSoft = nullptr;

TFormProSoft::TFormProSoft(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormProSoft"));
    SetCaption(QStringLiteral("Ambiente Prosoft"));
    resize(420, 260);

    ToolBar1 = kv::fiscal::CriaFaixaEBarra(this, QStringLiteral("AMBIENTE PROSOFT"), PanelTitulo);
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // Three panels, each 120 wide.
    for (int i = 0; i < 3; ++i)
        StatusBar1->AddPanel(120);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabTerceiros = new TTabSheet(PageControl1, QStringLiteral("Terceiros"));
    TabTerceiros->SetName(QStringLiteral("TabTerceiros"));
    auto *periodo = new TGroupBox(TabTerceiros, QStringLiteral("Período"));
    periodo->SetBounds(8, 8, 380, 64);
    // Both pickers share one row and the dd/MM/yyyy display; they differ only in name and left
    // edge.
    auto data = [periodo](const char *nome, int x) {
        auto *d = new TDateTimePicker(periodo);
        d->SetName(QLatin1String(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->SetBounds(x, 24, 110, 22);
        return d;
    };
    dtpi = data("dtpi", 8);
    dtpf = data("dtpf", 126);
    bbSelQui = new TButton(periodo, QStringLiteral("Gerar"));
    bbSelQui->SetName(QStringLiteral("bbSelQui"));
    bbSelQui->SetBounds(250, 22, 90, 26);

    SetKeyPreview(true);
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    bbSelQui->OnClick = [this](TObject *s) { bbSelQuiClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormProSoft::~TFormProSoft()
{
    if (FormProSoft == this)
        FormProSoft = nullptr;
}

void TFormProSoft::FormShow(TObject *)
{
    // Server's date, not the workstation clock, so both fields open on the same day as the
    // database.
    const QDate hoje = DataHoraServidor().date();
    dtpi->SetDate(hoje);
    dtpf->SetDate(hoje);
}

// Any failure says the file was not made, and why; no half-written file
// is left and nothing is opened.
void TFormProSoft::bbSelQuiClick(TObject *)
{
    // A period that ends before it starts selects nothing: an empty file
    // announced as a success.
    const QString periodo = kv::fiscal::VerificaPeriodo(dtpi->Date(), dtpf->Date());
    // A non-empty text is the refusal itself; nothing is written or opened.
    if (!periodo.isEmpty()) {
        Mensagem(periodo, 4);
        return;
    }
    Aguarde(2);
    // Lets the wait notice paint before the blocking query and write.
    Application().ProcessMessages();
    QString arquivo;
    try {
        arquivo = kv::fiscal::GeraArquivoTerceiros(dtpi->Date(), dtpf->Date(), PastaDesktop());
        // Opened only once the file is complete; an error here is caught and reported like one
        // during generation.
        kv::AbreArquivo(arquivo);
        Application().ProcessMessages();
    } catch (const kv::BaseException &e) {
        // The reason follows, so the user knows what to mend.
        FechaAguarde();
        Mensagem(QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") + e.message(), 4);
        return;
    } catch (const std::exception &) {
        FechaAguarde();
        Mensagem(QStringLiteral("Ocorreu erro na geração do arquivo."), 4);
        return;
    }
    FechaAguarde();
    Mensagem(QStringLiteral("Arquivo gerado com sucesso em ") + arquivo, 8);
}

void TFormProSoft::tbAjudaClick(TObject *)
{
    // The web port of the current company's settings; an empty value leaves the plain server name.
    const QString porta =
        RetornaValor(QStringLiteral("select confwebporta from conf where confempparcod=:0"), CodigoEmpresa).toString();
    QString endereco = kv::ServidorConexao;
    if (!porta.isEmpty())
        endereco += u':' + porta;
    // With "servidor.local" and port "8080" the path becomes
    // "servidor.local:8080/help/FormProSoft.php".
    AbreURL(endereco + QStringLiteral("/help/FormProSoft.php"), QStringLiteral("H"));
}

void TFormProSoft::FormClose(TObject *, TCloseAction &Action)
{
    RegistraFormFechado(this);
    // caFree has the form freed after closing, which runs the destructor that clears FormProSoft.
    Action = caFree;
}
