/*
 * Builds the application's main window and ties it to the rest of the program. On the left is the
 * routine menu with a name search, a numeric shortcut box, the menu tree and the access history.
 * The centre shows the company, the connection, the unread message count, news items, summary
 * panels and support links, with a status bar below. The constructor creates the widgets and
 * registers shared hooks, menu controls and the session watchdog; the destructor unregisters them.
 * FormCreate then loads the data and starts the mail timer and the watchdog. FormShow picks the
 * tree or the classic menu, and FormClose cancels the close or ends the program.
 */
#include "shell/TFormPrincipal.h"
#include "core/DataServidor.h"

#include "core/Aplicacao.h"
#include "core/Feriados.h"
#include "core/FiltrosTecla.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasEstacao.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AbrirRotina.h"
#include "shell/AjustesSessao.h"
#include "shell/ExecutaPrograma.h"
#include "shell/InformacoesGerais.h"
#include "shell/MensagensInternas.h"
#include "shell/Inicializacao.h"
#include "shell/MenuClassico.h"
#include "shell/Noticias.h"
#include "shell/RegistroTelas.h"
#include "shell/SessaoWatchdog.h"
#include "shell/TFormMensagem.h"
#include "shell/TarefasDiarias.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

TFormPrincipal *FormPrincipal = nullptr;

namespace {

namespace formprincipal {

// The maker's support addresses; an installation may point them elsewhere
// in the per-user settings.
QString enderecoSuporte(const char *chave, const char *padrao)
{
    // The key read is "Suporte/" plus chave. When the per-user settings lack it, the built-in
    // default is returned.
    QSettings ajustes(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"));
    return ajustes.value(QStringLiteral("Suporte/") + QLatin1String(chave), QString::fromUtf8(padrao)).toString();
}

TLabel *link(QWidget *pai, const QString &nome, const QString &texto, const std::function<void()> &acao)
{
    // Makes a clickable text label for an action. The label and the action are copied into the
    // click handler, so the caller's function object may go out of scope.
    auto *label = new TLabel(pai, texto);
    label->SetName(nome);
    label->setCursor(Qt::PointingHandCursor);
    label->Font()->SetColor(TColor(0xFF0000));
    label->OnClick = [label, acao](TObject *) { kv::guarded(label, acao); };
    return label;
}

QPixmap icone(QStyle::StandardPixmap p, int tamanho)
{
    return QApplication::style()->standardIcon(p).pixmap(tamanho, tamanho);
}

// Windows colour $BBGGRR as our colour value.
TColor corWindows(unsigned bgr)
{
    return TColor(bgr);
}

} // namespace formprincipal

} // namespace

// The encerra callback, when given, replaces QCoreApplication::exit(0) as the way the program
// ends, both here and in FormClose.
TFormPrincipal::TFormPrincipal(std::function<void()> encerra, QWidget *parent)
    : TForm(parent), m_encerra(std::move(encerra))
{
    using namespace formprincipal;
    // Set first, so code reached during construction through the global already sees this form.
    FormPrincipal = this;
    setObjectName(QStringLiteral("FormPrincipal"));
    SetCaption(QStringLiteral("Kelvora - Sistema Integrado de Gestão"));
    setWindowFlags(Qt::Window);
    // The screen's available area, maximised: a desktop without a window
    // manager (or with one that comes late) does not maximise it, and the
    // window must not then reach past the screen.
    if (const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(tela->availableGeometry());
    else
        resize(1280, 800);
    setWindowState(windowState() | Qt::WindowMaximized);

    // Kept so FormShow can later attach the classic menu bar to the same root layout.
    m_raiz = new QVBoxLayout(this);
    m_raiz->setContentsMargins(4, 4, 4, 0);
    auto *corpo = new QHBoxLayout;
    m_raiz->addLayout(corpo, 1);
    corpo->addWidget(criaPainelMenu());
    corpo->addWidget(criaPainelCentral(), 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(300);
    StatusBar1->AddPanel(300);
    StatusBar1->AddPanel(300);
    m_raiz->addWidget(StatusBar1);

    // The mail count refreshes every 30000 ms once FormCreate enables the timer; the timer is
    // created disabled here.
    TimerCorreio = new TTimer(this);
    TimerCorreio->SetName(QStringLiteral("TimerCorreio"));
    TimerCorreio->SetInterval(30000);
    TimerCorreio->OnTimer = [this](TObject *) { AtualizaMensagens(); };

    m_sessao = kv::SessaoUsuario{CodigoEmpresa, CodigoUsuario, LoginUsuario};
    // The watchdog gets the session, a way to read the local IP and an end action. The end action
    // matches the one in FormClose, so a session it ends shuts the program the same way.
    m_watchdog = std::make_unique<kv::SessaoWatchdog>(*vuzov, m_sessao, [] { return IPLocal(); }, [this] {
        if (m_encerra)
            m_encerra();
        else
            QCoreApplication::exit(0);
    });

    // These pointers come from criaPainelMenu, which must run before this point. Copying them
    // earlier would hand null widgets to the menu module.
    m_controles.PanelInfoPesquisa = PanelInfoPesquisa;
    m_controles.Label_texto_da_pesquisa = Label_texto_da_pesquisa;
    m_controles.Label_texto_erro_pesquisa = Label_texto_erro_pesquisa;
    m_controles.Panel_hist_acesso = Panel_hist_acesso;
    m_controles.EditLimRotinas = EditLimRotinas;
    m_controles.Panel_hist = Panel_hist;
    m_controles.Image_TavrinPequeno = icone(QStyle::SP_ArrowRight, 16);
    m_controles.dono = this;
    m_controles.OnClickHistorico = [this](TLabel *label) { CliqueHistorico(label); };
    kv::DefineControlesMenu(&m_controles);
    // Global hooks that other screens call to close this form or refresh its unread count. The
    // destructor resets both.
    kv::FechaFormPrincipalHook = [this] { Close(); };
    kv::MensagensLidasHook = [this] { AtualizaMensagens(); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnActivate = [this](TObject *) {
        repaint();
        SetTag(100);
    };
    // Runs on every paint of the main form.
    OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
}

TFormPrincipal::~TFormPrincipal()
{
    kv::clearExceptionHandler(this);
    // Only clears the registration if it still points at this form's controls, so one made by a
    // newer main form is left alone. The FormPrincipal check below follows the same rule.
    if (kv::ControlesMenuPrincipal() == &m_controles)
        kv::DefineControlesMenu(nullptr);
    kv::FechaFormPrincipalHook = nullptr;
    kv::MensagensLidasHook = nullptr;
    LiberaPaineisHistorico(kv::PaineisHistorico());
    if (FormPrincipal == this)
        FormPrincipal = nullptr;
}

TTimer *TFormPrincipal::TimerLogin() const
{
    // Valid only after construction, since the timer belongs to the watchdog made in the
    // constructor.
    return m_watchdog->TimerLogin();
}

QWidget *TFormPrincipal::criaPainelMenu()
{
    using namespace formprincipal;
    PanelMenu = new TPanel(this);
    PanelMenu->SetName(QStringLiteral("PanelMenu"));
    PanelMenu->setFixedWidth(380);
    auto *v = new QVBoxLayout(PanelMenu);

    auto *busca = new QHBoxLayout;
    EditBusca = new TEdit(PanelMenu);
    EditBusca->SetName(QStringLiteral("EditBusca"));
    EditBusca->SetHint(QStringLiteral("Nome da aplicação"));
    EditBusca->setPlaceholderText(QStringLiteral("Nome da aplicação"));
    busca->addWidget(EditBusca, 1);
    Image9 = new TSpeedButton(PanelMenu);
    Image9->SetName(QStringLiteral("Image9"));
    Image9->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    busca->addWidget(Image9);
    EditAtalho = new TEdit(PanelMenu);
    EditAtalho->SetName(QStringLiteral("EditAtalho"));
    EditAtalho->SetHint(QStringLiteral("Atalho para a aplicação"));
    EditAtalho->setPlaceholderText(QStringLiteral("Atalho"));
    EditAtalho->setFixedWidth(80);
    busca->addWidget(EditAtalho);
    v->addLayout(busca);

    PanelInfoPesquisa = new TPanel(PanelMenu);
    PanelInfoPesquisa->SetName(QStringLiteral("PanelInfoPesquisa"));
    auto *info = new QVBoxLayout(PanelInfoPesquisa);
    info->addWidget(new TLabel(PanelInfoPesquisa, QStringLiteral("Resultado da pesquisa por:")));
    Label_texto_da_pesquisa = new TLabel(PanelInfoPesquisa);
    Label_texto_da_pesquisa->SetName(QStringLiteral("Label_texto_da_pesquisa"));
    info->addWidget(Label_texto_da_pesquisa);
    Label_texto_erro_pesquisa = new TLabel(PanelInfoPesquisa);
    Label_texto_erro_pesquisa->SetName(QStringLiteral("Label_texto_erro_pesquisa"));
    info->addWidget(Label_texto_erro_pesquisa);
    // Starts hidden and with no height. The menu module receives it through m_controles and shows
    // it for search results.
    PanelInfoPesquisa->SetHeight(0);
    PanelInfoPesquisa->setVisible(false);
    v->addWidget(PanelInfoPesquisa);

    TreeMenu = new QTreeWidget(PanelMenu);
    TreeMenu->setObjectName(QStringLiteral("TreeMenu"));
    TreeMenu->setHeaderHidden(true);
    v->addWidget(TreeMenu, 1);

    PanelInfoRotinas = new TPanel(PanelMenu);
    PanelInfoRotinas->SetName(QStringLiteral("PanelInfoRotinas"));
    auto *rot = new QHBoxLayout(PanelInfoRotinas);
    auto *aviso = new TLabel(PanelInfoRotinas,
                             QStringLiteral("Não encontrou uma rotina? Peça ao gerente do sistema para liberá-la."));
    aviso->setWordWrap(true);
    rot->addWidget(aviso, 1);
    Label22 = new TLabel(PanelInfoRotinas, QStringLiteral("  X"));
    Label22->SetName(QStringLiteral("Label22"));
    Label22->OnClick = [this](TObject *) { PanelInfoRotinas->setVisible(false); };
    rot->addWidget(Label22);
    v->addWidget(PanelInfoRotinas);

    Panel_hist = new TPanel(PanelMenu);
    Panel_hist->SetName(QStringLiteral("Panel_hist"));
    auto *h = new QVBoxLayout(Panel_hist);
    auto *titulo = new QHBoxLayout;
    titulo->addWidget(new TLabel(Panel_hist, QStringLiteral("Últimas")));
    titulo->addWidget(new TLabel(Panel_hist, QStringLiteral("rotinas acessadas")));
    EditLimRotinas = new TEdit(Panel_hist);
    EditLimRotinas->SetName(QStringLiteral("EditLimRotinas"));
    EditLimRotinas->setFixedWidth(40);
    titulo->addWidget(EditLimRotinas);
    titulo->addStretch(1);
    Label21 = new TLabel(Panel_hist, QStringLiteral("  X"));
    Label21->SetName(QStringLiteral("Label21"));
    titulo->addWidget(Label21);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(2);
    h->addLayout(titulo);
    ScrollHistorico = new QScrollArea(Panel_hist);
    ScrollHistorico->setFrameShape(QFrame::NoFrame);
    ScrollHistorico->setWidgetResizable(true);
    Panel_hist_acesso = new QWidget;
    Panel_hist_acesso->setObjectName(QStringLiteral("Panel_hist_acesso"));
    ScrollHistorico->setWidget(Panel_hist_acesso);
    h->addWidget(ScrollHistorico, 1);
    Image15 = new TSpeedButton(Panel_hist);
    Image15->SetName(QStringLiteral("Image15"));
    Image15->setIcon(QApplication::style()->standardIcon(QStyle::SP_TrashIcon));
    Image15->SetHint(QStringLiteral("Limpar histórico de acesso"));
    // Inserted at count() - 1, this goes just before Label21, so the closing "X" stays at the far
    // right. Label20 is then placed the same way, after this icon.
    titulo->insertWidget(titulo->count() - 1, Image15);
    Label20 = link(Panel_hist, QStringLiteral("Label20"), QStringLiteral("Limpar histórico de acesso"),
                   [this] { EsvaziaHistorico(); });
    titulo->insertWidget(titulo->count() - 1, Label20);
    v->addWidget(Panel_hist);

    // Events of the search, the shortcut and the tree.
    EditBusca->OnKeyDown = [this](TObject *, quint16 &key, TShiftState) {
        // Enter rebuilds the tree filtered by the typed name, and Down moves focus into the tree.
        if (key == VK_RETURN)
            MontaMenuArvore(LoginUsuario, TreeMenu, EditBusca->Text());
        else if (key == VK_DOWN)
            TreeMenu->setFocus();
    };
    Image9->OnClick = [this](TObject *) { MontaMenuArvore(LoginUsuario, TreeMenu, EditBusca->Text()); };
    EditAtalho->OnKeyPress = [](TObject *, QChar &key) { SoNumero(key); };
    EditAtalho->OnKeyDown = [this](TObject *, quint16 &key, TShiftState) {
        // Enter must open the shortcut here, while focus is still in the box, because OnExit below
        // clears the box's text.
        if (key == VK_RETURN)
            AbreAtalho();
        else if (key == VK_DOWN)
            TreeMenu->setFocus();
    };
    // Both boxes take a highlight colour while focused. On leaving they get their normal colours
    // back and lose their text.
    for (TEdit *caixa : {EditBusca, EditAtalho}) {
        caixa->OnEnter = [caixa](TObject *) {
            caixa->SetColor(TColor(0xC08000));
            caixa->Font()->SetColor(clWhite);
        };
        caixa->OnExit = [caixa](TObject *) {
            caixa->SetColor(clWindow);
            caixa->Font()->SetColor(clBlack);
            caixa->Clear();
        };
    }
    // Qt also reports a double click as an activation, so only the double
    // click is connected; Enter and Space reach the tree's key filter.
    connect(TreeMenu, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *no) { kv::guarded(this, [&] { AbreNo(no); }); });
    // Gives eventFilter the tree's key presses, so Enter and Space on a routine open it.
    TreeMenu->installEventFilter(this);
    Image15->OnClick = [this](TObject *) { EsvaziaHistorico(); };
    EditLimRotinas->OnKeyPress = [](TObject *, QChar &key) { SoNumero(key); };
    Label21->OnClick = [this](TObject *) {
        // Hides the history panel only while the label's caption is exactly "  X".
        if (Label21->Caption() == QLatin1String("  X"))
            Panel_hist->setVisible(false);
    };
    return PanelMenu;
}

TPanel *TFormPrincipal::painelResumo(const QString &nome, const QString &link, const std::function<void()> &abre)
{
    // Each summary panel starts hidden. AtualizaInformacoes finds it by its object name and its
    // text label by that name plus "_texto", so these names must match those
    // CalculaInformacoesGerais returns.
    auto *painel = new TPanel(ScrollBoxInformacoes->widget());
    painel->SetName(nome);
    painel->SetColor(TColor(0xFFFFFF));
    auto *v = new QVBoxLayout(painel);
    auto *texto = new TLabel(painel);
    texto->setObjectName(nome + QStringLiteral("_texto"));
    texto->setWordWrap(true);
    v->addWidget(texto);
    // A panel with no link text gets no link, as PainelFatDia does.
    if (!link.isEmpty())
        v->addWidget(formprincipal::link(painel, nome + QStringLiteral("_link"), link, abre));
    painel->setVisible(false);
    // Inserting at count() - 1 keeps the trailing stretch last, so the panels pack at the top in
    // the order they are created.
    m_layoutResumo->insertWidget(m_layoutResumo->count() - 1, painel);
    return painel;
}

QWidget *TFormPrincipal::criaPainelCentral()
{
    using namespace formprincipal;
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);

    auto *topo = new QHBoxLayout;
    LabelEmp = new TLabel(central);
    LabelEmp->SetName(QStringLiteral("LabelEmp"));
    LabelEmp->Font()->SetStyle(fsBold);
    topo->addWidget(LabelEmp, 1);
    Image18 = new TLabel(central);
    Image18->SetName(QStringLiteral("Image18"));
    Image18->setVisible(false);
    topo->addWidget(Image18);
    v->addLayout(topo);
    LabelDB = new TLabel(central);
    LabelDB->SetName(QStringLiteral("LabelDB"));
    v->addWidget(LabelDB);
    LabelRelease = new TLabel(central, kv::ReleasePrograma());
    LabelRelease->SetName(QStringLiteral("LabelRelease"));
    v->addWidget(LabelRelease);

    auto *correio = new QHBoxLayout;
    ImageCartaHabilitada = new TLabel(central);
    ImageCartaHabilitada->SetName(QStringLiteral("ImageCartaHabilitada"));
    ImageCartaHabilitada->setPixmap(icone(QStyle::SP_MessageBoxInformation, 24));
    ImageCartaHabilitada->setVisible(false);
    correio->addWidget(ImageCartaHabilitada);
    ImageCartaDesabilitada = new TLabel(central);
    ImageCartaDesabilitada->SetName(QStringLiteral("ImageCartaDesabilitada"));
    ImageCartaDesabilitada->setPixmap(icone(QStyle::SP_DialogNoButton, 24));
    correio->addWidget(ImageCartaDesabilitada);
    LabelMensagens = new TLabel(central);
    LabelMensagens->SetName(QStringLiteral("LabelMensagens"));
    correio->addWidget(LabelMensagens, 1);
    Label3 = link(central, QStringLiteral("Label3"), QStringLiteral("Acessar Caixa de Entrada"),
                  [] { kv::ExecutaItemMenuClassico(QStringLiteral("UtilMensagem")); });
    correio->addWidget(Label3);
    v->addLayout(correio);

    auto *colunas = new QHBoxLayout;
    GroupBoxNovidade = new TGroupBox(central, QStringLiteral("Novidades"));
    GroupBoxNovidade->SetName(QStringLiteral("GroupBoxNovidade"));
    auto *gn = new QVBoxLayout(GroupBoxNovidade);
    ScrollBoxNovidades = new QScrollArea(GroupBoxNovidade);
    ScrollBoxNovidades->setObjectName(QStringLiteral("ScrollBoxNovidades"));
    // The news area is not resized by the scroll area, and news panels are placed by fixed bounds
    // up to 1000 pixels wide. A narrower view therefore scrolls sideways.
    m_novidades = new QWidget;
    m_novidades->setMinimumWidth(1000);
    ScrollBoxNovidades->setWidget(m_novidades);
    gn->addWidget(ScrollBoxNovidades);
    colunas->addWidget(GroupBoxNovidade, 3);

    GroupBoxInformacoes = new TGroupBox(central, QStringLiteral("Informações Gerais"));
    GroupBoxInformacoes->SetName(QStringLiteral("GroupBoxInformacoes"));
    auto *gi = new QVBoxLayout(GroupBoxInformacoes);
    ScrollBoxInformacoes = new QScrollArea(GroupBoxInformacoes);
    ScrollBoxInformacoes->setObjectName(QStringLiteral("ScrollBoxInformacoes"));
    ScrollBoxInformacoes->setWidgetResizable(true);
    auto *resumo = new QWidget;
    // Created before any painelResumo call, because each one inserts into this layout.
    m_layoutResumo = new QVBoxLayout(resumo);
    m_layoutResumo->addStretch(1);
    ScrollBoxInformacoes->setWidget(resumo);
    gi->addWidget(ScrollBoxInformacoes, 1);
    Label11 = link(GroupBoxInformacoes, QStringLiteral("Label11"),
                   QStringLiteral("Clique aqui para atualizar as informações(F5)"), [this] { AtualizaInformacoes(); });
    gi->addWidget(Label11);
    colunas->addWidget(GroupBoxInformacoes, 2);
    v->addLayout(colunas, 1);

    // Each helper returns a closure holding its own QString copy of the name, so the link opens
    // that screen or classic menu item whenever it is clicked.
    auto tela = [](const char *classe) { return [c = QString::fromUtf8(classe)] { kv::MostraTela(c); }; };
    auto item = [](const char *nome) { return [n = QString::fromUtf8(nome)] { kv::ExecutaItemMenuClassico(n); }; };
    const QString pedidos = QStringLiteral("Clique aqui para acessar Pedidos");
    const QString acessar = QStringLiteral("Clique aqui para acessar");
    painelResumo(QStringLiteral("Panel_clientes_novos"), acessar, item("venclicli"));
    painelResumo(QStringLiteral("Panel_clientes_sem_venda"), acessar, tela("TFormRelClienteSemVenda"));
    painelResumo(QStringLiteral("Panel_pedidos_para_separar"), acessar, tela("TFormMapPed"));
    painelResumo(QStringLiteral("Panel_pedidos_pendentes"), pedidos, item("venpvpvoa"));
    painelResumo(QStringLiteral("Panel_pedidos_em_espera"), pedidos, item("venpvpvoa"));
    painelResumo(QStringLiteral("Panel_notas_para_atualizar"), acessar, tela("TFormAtuEntr"));
    painelResumo(QStringLiteral("Panel_notas_nao_enviadas"), acessar, [] {
        kv::ExecutaProgramaUnico(kv::ProgramaDaRotina(QStringLiteral("nfe40")));
    });
    painelResumo(QStringLiteral("PanelCx"), acessar, tela("TFormFechCX"));
    painelResumo(QStringLiteral("PainelFatDia"), QString(), {});
    painelResumo(QStringLiteral("Panel_estoque_min"), acessar, item("relEst"));
    painelResumo(QStringLiteral("Panel_faturar_pedido"), acessar, tela("TFormFatPed"));
    painelResumo(QStringLiteral("Panel_faturar_caregamento"), acessar, tela("TFormFat"));
    painelResumo(QStringLiteral("Panel_pedidos_em_separacao"), acessar, tela("TFormPV"));
    auto *catalogo = link(resumo, QStringLiteral("Label36"), QStringLiteral("Catalogo de Produtos"),
                          tela("TFormListaPrecoProduto"));
    m_layoutResumo->insertWidget(m_layoutResumo->count() - 1, catalogo);

    auto *suporte = new QHBoxLayout;
    Label14 = link(central, QStringLiteral("Label14"), QStringLiteral("Atendimento Whatsapp - Segunda a Sexta"), [] {
        // The chat link gets a "?text=" greeting that names the company, percent-encoded so spaces
        // and accents survive in the URL.
        AbreURL(enderecoSuporte("Whatsapp", "wa.me/5511999999999") + QStringLiteral("?text=")
                    + QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("Olá, sou da empresa ") + NomeEmpresa())),
                QStringLiteral("H"));
    });
    Label6 = link(central, QStringLiteral("Label6"), QStringLiteral("www.kelvora.com.br"), [] {
        AbreURL(enderecoSuporte("Site", "www.kelvora.com.br"), QStringLiteral("H"));
    });
    Label4 = link(central, QStringLiteral("Label4"), QStringLiteral("Manuais do Kelvora"), [] {
        AbreURL(enderecoSuporte("Manuais", "www.kelvora.com.br/manuais"), QStringLiteral("H"));
    });
    Label38 = link(central, QStringLiteral("Label38"), QStringLiteral("Atendimento Online - Segunda a Sexta"), [] {
        AbreURL(enderecoSuporte("Online", "www.kelvora.com.br/atendimento"), QStringLiteral("H"));
    });
    for (TLabel *l : {Label14, Label6, Label4, Label38})
        suporte->addWidget(l);
    suporte->addStretch(1);
    v->addLayout(suporte);
    return central;
}

void TFormPrincipal::FormCreate(TObject *)
{
    // Frees the open form list and the history panels before rebuilding the session state.
    LiberaListaForms();
    LiberaPaineisHistorico(kv::PaineisHistorico());
    kv::LeNivelMaximoCentroCusto();
    // Registered before the queries below, so errors they raise through the handler reach
    // TratarExcecaoPrincipal.
    kv::setExceptionHandler(&TFormPrincipal::TratarExcecaoPrincipal, this);
    kv::LeAjustesSessao();
    LabelEmp->SetCaption(QStringLiteral("Empresa: ")
                         + RetornaValor(QStringLiteral("select parfan from par where parcod =:0"), CodigoEmpresa).toString());
    LabelDB->SetCaption(DescricaoConexao());
    AtualizaInformacoes();
    MontaHistoricoAcesso();

    const QString logo =
        RetornaValor(QStringLiteral("select confdirlogoinicial from conf where confempparcod=:0"), CodigoEmpresa)
            .toString();
    QPixmap figura;
    // The logo is shown only when the configured path is non-empty, exists and loads, scaled to 64
    // pixels high. Any failure just hides the image.
    if (!logo.isEmpty() && QFileInfo::exists(logo) && figura.load(logo)) {
        Image18->setPixmap(figura.scaledToHeight(64, Qt::SmoothTransformation));
        Image18->setVisible(true);
    } else {
        Image18->setVisible(false);
    }

    // Holidays are renewed for the server's year, not the local clock's.
    kv::RenovaFeriados(DataHoraServidor().date().year());
    MostraNovidades();
    DicasBalao(this);
    kv::bloqueiaCliSemVenda(DataServidor());
    if (kv::RecebeAvisoContasAPagar())
        kv::enviaContasAPagar();

    // Mail polling and the watchdog start only after everything above has loaded.
    TimerCorreio->SetEnabled(true);
    m_watchdog->Inicia();
}

void TFormPrincipal::FormShow(TObject *)
{
    // The tree is rebuilt with any text left in the search box.
    MontaMenuArvore(LoginUsuario, TreeMenu, EditBusca->Text());
    SetCaption(QStringLiteral("Kelvora - Sistema Integrado de Gestão  -  [") + LoginUsuario.toUpper()
               + QStringLiteral("]"));
    StatusBar1->Panels(0)->SetText(DescricaoConexao());
    StatusBar1->Panels(1)->SetText(
        RetornaValor(QStringLiteral("select parfan from par where parcod = ") + QString::number(CodigoEmpresa))
            .toString());
    StatusBar1->Panels(2)->SetText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                       .toString(DataHoraServidor().date(), QLocale::LongFormat));
    const int menu =
        RetornaValor(QStringLiteral("select confmenu from conf where confempparcod =") + QString::number(CodigoEmpresa))
            .toInt();
    // confmenu = 1 selects the side tree panel. Any other value selects the classic menu bar.
    if (menu == 1) {
        if (MainMenu1)
            MainMenu1->setVisible(false);
        PanelMenu->setVisible(true);
        // Most users open their routines by the numeric shortcut.
        EditAtalho->SetFocus();
    } else {
        // The classic menu is created once, on the first show that needs it, and attached to the
        // root layout. Later shows only toggle whether it is visible.
        if (!MainMenu1) {
            MainMenu1 = kv::CriaMenuClassico(this);
            m_raiz->setMenuBar(MainMenu1);
        }
        MainMenu1->setVisible(true);
        PanelMenu->setVisible(false);
    }
}

void TFormPrincipal::FormClose(TObject *, TCloseAction &Action)
{
    // When FechaPrimeiroFormAberto returns false, the close is cancelled with caNone and nothing
    // below runs.
    if (!FechaPrimeiroFormAberto()) {
        Action = caNone;
        return;
    }
    LiberaListaForms();
    LimpaHistoricoAcesso();
    // Removes this user's online record for this company before the program ends.
    ExecutaSQL(QStringLiteral("delete from usuonline where usuonlineusuparcod = :0 and usuonlineempparcod = :1 "),
               QVariantList{CodigoUsuario, CodigoEmpresa});
    TimerCorreio->SetEnabled(false);
    TimerLogin()->SetEnabled(false);
    if (m_encerra)
        m_encerra();
    else
        QCoreApplication::exit(0);
}

void TFormPrincipal::keyPressEvent(QKeyEvent *event)
{
    // Converts the Qt key to a virtual key code. Only Ctrl is passed on as a shift state, which is
    // all FormKeyDown reads.
    quint16 key = kv::virtualKey(event->key(), event->modifiers());
    TShiftState shift = 0;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= ssCtrl;
    FormKeyDown(this, key, shift);
    // Esc does not close the main form; only its own closing does.
    if (event->key() == Qt::Key_Escape)
        return;
    TForm::keyPressEvent(event);
}

bool TFormPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeMenu && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        QTreeWidgetItem *no = TreeMenu->currentItem();
        // A group keeps the tree's own keys (Enter opens or closes it).
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space) && no
            && no->childCount() == 0) {
            kv::guarded(this, [&] { AbreNo(no); });
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TFormPrincipal::keyReleaseEvent(QKeyEvent *event)
{
    // Pairs with FormKeyDown, which sets the shared flag when Ctrl is pressed. This clears it on
    // release.
    if (event->key() == Qt::Key_Control)
        kv::ControlePressionado = false;
    TForm::keyReleaseEvent(event);
}

void TFormPrincipal::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_CONTROL)
        kv::ControlePressionado = true;
    else if (Key == 116)  // F5
        kv::guarded(this, [this] { AtualizaInformacoes(); });
}

void TFormPrincipal::AtualizaMensagens()
{
    // The caption, style and icon follow the count. With any new message, the label turns bold and
    // coloured and the enabled icon shows; with none, it turns plain and grey and the disabled
    // icon shows.
    const int n = kv::ContaMensagensNovas();
    LabelMensagens->SetCaption(kv::TextoMensagensNovas(n));
    LabelMensagens->Font()->SetStyle(n > 0 ? fsBold : 0);
    LabelMensagens->Font()->SetColor(n > 0 ? formprincipal::corWindows(0xFF0000) : formprincipal::corWindows(0x808080));
    ImageCartaHabilitada->setVisible(n > 0);
    ImageCartaDesabilitada->setVisible(n == 0);
}

void TFormPrincipal::AtualizaInformacoes()
{
    AtualizaMensagens();
    m_watchdog->Verifica();
    for (const kv::InformacaoGeral &info : kv::CalculaInformacoesGerais()) {
        // Entries whose panel is not found, or whose visibility is unset, are skipped and leave
        // their panel as it was.
        auto *painel = ScrollBoxInformacoes->widget()->findChild<TPanel *>(info.painel);
        if (!painel || !info.visivel)
            continue;
        painel->setVisible(*info.visivel);
        if (auto *texto = painel->findChild<QLabel *>(info.painel + QStringLiteral("_texto")))
            texto->setText(info.texto);
        if (info.altura > 0)
            painel->setMinimumHeight(info.altura);
    }
    recalculaResumo();
}

void TFormPrincipal::recalculaResumo()
{
    // Resizes the summary content after the panels change, so the scroll range matches them.
    ScrollBoxInformacoes->widget()->adjustSize();
}

void TFormPrincipal::MostraNovidades()
{
    const TNewsItemArray itens = CarregaNovidades();
    // The old news panels are deleted before the new ones are built. The group box shows only when
    // there is at least one item.
    LimpaNovidades();
    GroupBoxNovidade->setVisible(!itens.isEmpty());
    for (const TNewsItem &item : itens)
        criaPainelNovidade(item.id, item.titulo, item.texto, item.data, item.prioridade);
}

void TFormPrincipal::criaPainelNovidade(int id, const QString &titulo, const QString &texto, const QDateTime &data,
                                       int prioridade)
{
    using formprincipal::corWindows;
    // Each panel goes 10 pixels below the lowest existing one. For example, the first goes at top
    // 10 with height 85, so its bottom is 94, and the next goes at 94 + 1 + 10 = 105.
    int topo = 10;
    for (QWidget *w : m_novidades->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        topo = std::max(topo, w->geometry().bottom() + 1 + 10);
    auto *painel = new TPanel(m_novidades);
    painel->SetName(QStringLiteral("PanelNews_%1").arg(id));
    painel->SetTag(id);
    painel->setFrameShape(QFrame::NoFrame);
    painel->SetColor(TColor(0xFFFFFF));
    painel->SetBounds(15, topo, 980, 85);

    auto *faixa = new TPanel(painel);
    const unsigned cores[] = {0x804000, 0x00A5FF, 0x4545FF};
    // Priorities 0 to 2 pick one of three strip colours. Any other value gets a fixed fallback
    // colour.
    faixa->SetColor(corWindows(prioridade >= 0 && prioridade <= 2 ? cores[prioridade] : 0xA0A0A0));
    faixa->SetBounds(0, 0, 4, 85);

    auto *dia = new TLabel(painel, QLocale(QLocale::Portuguese, QLocale::Brazil)
                                       .toString(data.date(), QStringLiteral("dd 'de' MMM")));
    dia->SetBounds(900, 8, 60, 16);
    dia->setAlignment(Qt::AlignRight);
    dia->Font()->SetSize(8);
    dia->Font()->SetColor(corWindows(0x808080));

    auto *rotuloTitulo = new TLabel(painel, titulo);
    rotuloTitulo->SetBounds(15, 5, 870, 20);
    rotuloTitulo->Font()->SetSize(9);
    rotuloTitulo->Font()->SetStyle(fsBold);
    rotuloTitulo->Font()->SetColor(corWindows(0x404040));

    auto *rotuloTexto = new TLabel(painel, RemoveTagsHTML(texto));
    rotuloTexto->SetBounds(15, 32, 870, 45);
    rotuloTexto->setWordWrap(true);
    rotuloTexto->Font()->SetSize(9);
    rotuloTexto->Font()->SetColor(corWindows(0x606060));

    auto *fechar = new TSpeedButton(painel, QString(QChar(0xD7)));
    fechar->SetFlat(true);
    fechar->SetBounds(955, 5, 20, 20);
    // The close button carries the news id in its Tag, and the handler reads it back when clicked.
    fechar->SetTag(id);
    fechar->OnClick = [this, fechar](TObject *) { FechaNovidade(fechar->Tag()); };
    painel->show();
    // The container only grows, keeping room for the new panel plus a 10-pixel margin. For a first
    // panel at top 10, that is at least 105 pixels.
    m_novidades->resize(1000, std::max(m_novidades->height(), topo + 85 + 10));
}

void TFormPrincipal::FechaNovidade(int id)
{
    // The item is recorded as seen before its panel is removed.
    RegistraNovidadeVista(id);
    for (auto *painel : m_novidades->findChildren<TPanel *>(QString(), Qt::FindDirectChildrenOnly))
        if (painel->Tag() == id)
            painel->deleteLater(), painel->hide(), painel->setParent(nullptr);
    if (m_novidades->findChildren<TPanel *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        GroupBoxNovidade->setVisible(false);
}

void TFormPrincipal::LimpaNovidades()
{
    // Deletes at once every direct child of the news area, which holds only news panels.
    qDeleteAll(m_novidades->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void TFormPrincipal::AbreNo(QTreeWidgetItem *no)
{
    if (!no)
        return;
    const QString texto = no->text(0);
    // "12-Clientes" gives traco = 2, so the description is "Clientes" and the shortcut is "12".
    // Text with no dash gives traco = -1, and the whole text becomes both the description and the
    // shortcut.
    const qsizetype traco = texto.indexOf(QLatin1Char('-'));
    AbreRotinaMenu(texto.mid(traco + 1), texto.left(traco < 0 ? texto.size() : traco));
}

void TFormPrincipal::AbreAtalho()
{
    const QString atalho = EditAtalho->Text();
    // The tree is rebuilt without a filter, so kv::QueryMenu lists every routine of this user
    // before the scan.
    MontaMenuArvore(LoginUsuario, TreeMenu, QString());
    TQuery *q = kv::QueryMenu();
    for (q->First(); !q->Eof(); q->Next()) {
        // The shortcut must match the typed text exactly. The first match opens and clears the
        // box, and no match shows a message.
        if (q->FieldByName(QStringLiteral("menuatalho"))->AsString() == atalho) {
            AbreRotinaMenu(q->FieldByName(QStringLiteral("menudes"))->AsString(), atalho);
            EditAtalho->Clear();
            return;
        }
    }
    Mensagem(QStringLiteral("Não foi possível encontrar a rotina ") + atalho, 8);
}

void TFormPrincipal::CliqueHistorico(TLabel *label)
{
    MontaMenuArvore(LoginUsuario, TreeMenu, EditBusca->Text());
    // The hint keeps the shortcut and the description as the menu has them;
    // the row's caption is shown in capitals without accents.
    const QString texto = label->Hint();
    const qsizetype traco = texto.indexOf(QLatin1Char('-'));
    // A hint such as "5-Clientes" opens the description "Clientes" under shortcut "5".
    AbreRotinaMenu(texto.mid(traco + 1), texto.left(traco));
}

void TFormPrincipal::EsvaziaHistorico()
{
    // Nothing is deleted unless the confirmation returns mrYes.
    if (Mensagem(QStringLiteral("Tem certeza que deseja esvaziar seu histórico de acesso?"), 16) != mrYes)
        return;
    ExecutaSQL(QStringLiteral("delete from hist_acesso where ha_usuparcod =:0"), CodigoUsuario);
    // The user's history rows are deleted first, then the panels are freed and rebuilt, now from
    // an empty history.
    LiberaPaineisHistorico(kv::PaineisHistorico());
    MontaHistoricoAcesso();
}

void TFormPrincipal::TratarExcecaoPrincipal(const std::exception &E)
{
    const auto *base = dynamic_cast<const kv::BaseException *>(&E);
    // The message of the program's own exception type is used when E is one; otherwise what() is
    // used.
    const QString mensagem = base ? base->message() : QString::fromLocal8Bit(E.what());
    // Either substring means the server connection dropped. The user sees a specific message
    // instead of the class name.
    if (mensagem.contains(QLatin1String("Could not send Query(connection dead)"))
        || mensagem.contains(QLatin1String("Could not send Query to backend"))) {
        Mensagem(QStringLiteral("A Conexão com o servidor foi perdida.\r\nFeche o programa e tente novamente.\r\n")
                     + mensagem,
                 4);
        return;
    }
    // The class name as the program's source writes it.
    int estado = 0;
    // __cxa_demangle returns a malloc'd string, freed below with std::free. On failure it returns
    // null with a nonzero status, and the raw type name is shown instead. Freeing a null pointer
    // does nothing.
    char *nome = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &estado);
    const QString classe = QString::fromLatin1(estado == 0 && nome ? nome : typeid(E).name());
    std::free(nome);
    Mensagem(mensagem + QLatin1Char('\n') + classe, 4);
}
