/*
 * Implements the fiscal printer utility. A settings strip (port, type, speed) is kept in the
 * workstation registry. Tabs print coupons for marked invoices, cancel the last coupon, run
 * readings, make CAT-52 files, import SPED and Sintegra, download the detail memory, and program
 * rates and payment forms. Every printer action first calls ConfiguraECF, which pushes the strip's
 * current values onto RURoECF1 and its software counterpart, so edits take effect before they are
 * saved. The printer writes its tape into a hidden memo, and each tape event reloads that memo
 * into the browser on the output tab.
 */
#include "counter/coupon/TFormECFUtil.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/RotinasBematech.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/ValidarCampo.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "counter/coupon/CupomVendaECF.h"
#include "counter/coupon/CuponsNotasECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "counter/coupon/ImportacaoSPED.h"
#include "counter/coupon/ImportacaoSintegra.h"
#include "ecf/base/RegistrosECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "logistics/loading/TelasPosMontagem.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/device/TRURoDevice.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTextDocument>

#include <vector>

TFormECFUtil *FormECFUtil = nullptr;

namespace {

// Month names are in calendar order, so a combo index plus one is the month number, as FormCreate
// and importa assume.
const QStringList &mesesUtil()
{
    static const QStringList m = {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                                  QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                  QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                  QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return m;
}

TLabel *rotuloUtil(QWidget *pai, const QString &texto, int x, int y, int largura = 90)
{
    auto *r = new TLabel(pai, texto);
    r->SetBounds(x, y, largura, 16);
    return r;
}

// The caption sits 18 pixels above the edit at the same x and width. An empty caption places only
// the edit, and edits are writable unless somenteLeitura is set.
TEdit *edicaoUtil(QWidget *pai, const char *nome, const QString &legenda, int x, int y, int largura,
              bool somenteLeitura = false)
{
    if (!legenda.isEmpty())
        rotuloUtil(pai, legenda, x, y, largura);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 18, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

// The drop-down-list style allows only listed items, so ItemIndex alone carries the user's choice.
TComboBox *listaUtil(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetBounds(x, y, largura, 22);
    return c;
}

// B must take a parent and a caption in its constructor. Every button made here is 26 pixels high.
template <class B>
B *botaoUtil(QWidget *pai, const char *nome, const QString &texto, int x, int y, int largura)
{
    auto *b = new B(pai, texto);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 26);
    return b;
}

TMemo *memoUtil(QWidget *pai, const char *nome, int x, int y, int largura, int altura)
{
    auto *m = new TMemo(pai);
    m->SetName(QString::fromLatin1(nome));
    m->SetBounds(x, y, largura, altura);
    m->SetReadOnly(true);
    return m;
}

// Every date field shows dd/MM/yyyy and is 110 pixels wide.
TDateTimePicker *dataUtil(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->SetBounds(x, y, 110, 22);
    return d;
}

// A whole number typed in an edit, or 0.
int inteiroUtil(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // For example, " 9600 " gives 9600, while text that is not a whole number gives 0, which as a
    // type index selects the first printer type.
    return ok ? n : 0;
}

} // namespace

// Builds every control in code, then the printer objects, then the event wiring, so no handler can
// run before the controls it touches exist.
TFormECFUtil::TFormECFUtil(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormECFUtil"));
    SetCaption(QStringLiteral("Utilitário ECF"));
    SetKeyPreview(true);
    resize(820, 640);

    PanelTitulo = new TPanel(this, QStringLiteral("UTILITÁRIO ECF [17.01.05.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);
    PanelTitulo->SetColor(clGray);
    ToolBar1 = kv::BarraTela(this);
    tbAjuda = kv::BotaoBarra(ToolBar1, "tbAjuda", QStringLiteral("A&juda"));
    tbSair = kv::BotaoBarra(ToolBar1, "tbSair", QStringLiteral("&Sair"));

    GroupBoxConfig = new TGroupBox(this, QStringLiteral("Configurações da Impressora"));
    GroupBoxConfig->SetName(QStringLiteral("GroupBoxConfig"));
    GroupBoxConfig->SetAlign(alTop);
    GroupBoxConfig->SetHeight(66);
    EditPorta = edicaoUtil(GroupBoxConfig, "EditPorta", QStringLiteral("Porta"), 8, 16, 100);
    // These defaults show only until FormCreate loads the registry. FormCreate replaces them even
    // when the stored value is empty.
    EditPorta->SetText(QStringLiteral("COM3"));
    rotuloUtil(GroupBoxConfig, QStringLiteral("Tipo"), 116, 16);
    // The item position is the value saved as ecf_tipo and passed to ConfiguraECFEstacao as the
    // type, so reordering these items changes what saved settings mean.
    cbTipo = listaUtil(GroupBoxConfig, "cbTipo",
                       {QStringLiteral("Daruma"), QStringLiteral("Bematech"), QStringLiteral("ECF Virtual")}, 116, 34,
                       120);
    EditBaud = edicaoUtil(GroupBoxConfig, "EditBaud", QStringLiteral("Velocidade"), 244, 16, 90);
    EditBaud->SetText(QStringLiteral("9600"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // The creation order fixes the page indexes. PageControl1Change compares with each tab's
    // PageIndex, so it does not depend on fixed numbers.
    TabCupom = new TTabSheet(PageControl1, QStringLiteral("Impressão de Cupom"));
    TabCancelamento = new TTabSheet(PageControl1, QStringLiteral("Cancelamento de Cupom"));
    TabRelatorios = new TTabSheet(PageControl1, QStringLiteral("Relatórios Fiscais"));
    TabSPED = new TTabSheet(PageControl1, QStringLiteral("SPED"));
    TabSintegra = new TTabSheet(PageControl1, QStringLiteral("Sintegra"));
    TabMFD = new TTabSheet(PageControl1, QStringLiteral("Download MFD"));
    TabAliquotas = new TTabSheet(PageControl1, QStringLiteral("Alíquotas"));
    TabCobrancas = new TTabSheet(PageControl1, QStringLiteral("Cobranças"));

    // Tab 0: the invoices without a coupon.
    auto *filtros = new TGroupBox(TabCupom, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(112);
    rotuloUtil(filtros, QStringLiteral("Data"), 8, 16);
    ComboData = listaUtil(filtros, "ComboData",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")}, 8,
                      34, 120);
    ComboData->SetItemIndex(0);
    Dti = dataUtil(filtros, "Dti", 136, 34);
    Dtf = dataUtil(filtros, "Dtf", 252, 34);
    CheckQData = new TCheckBox(filtros, QStringLiteral("Qualquer Data"));
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetBounds(368, 34, 120, 22);
    rotuloUtil(filtros, QStringLiteral("Valor da Nota Fiscal"), 8, 60, 160);
    kv::CamposFaixaValor(filtros, 8, 76, ComboFlagV, Edit1, LabelE, Edit3);
    ComboFlagV->SetName(QStringLiteral("ComboFlagV"));
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit3->SetName(QStringLiteral("Edit3"));
    Editnfnum = edicaoUtil(filtros, "Editnfnum", QStringLiteral("Número"), 496, 16, 80);
    EditSerie = edicaoUtil(filtros, "EditSerie", QStringLiteral("Série"), 584, 16, 50);
    kv::CampoCodigo(filtros, "par", QStringLiteral("Parceiro"), 380, 76, Editpar, bbpar, EditparDes);
    bbSelecionar = botaoUtil<TBitBtn>(filtros, "bbSelecionar", QStringLiteral("&Selecionar"), 680, 30, 110);

    bbImprimir = botaoUtil<TBitBtn>(TabCupom, "bbImprimir", QStringLiteral("Imprimir Cupom Fiscal"), 0, 0, 200);
    bbImprimir->SetAlign(alBottom);
    PageControl2 = new TPageControl(TabCupom);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alClient);
    TabNotas = new TTabSheet(PageControl2, QStringLiteral("Notas"));
    TabSaida = new TTabSheet(PageControl2, QStringLiteral("Saída"));
    // With cached updates, marking rows in the check column changes only QueryNF's local copy
    // until updates are applied.
    kv::PreparaLista(QueryNF, DsNF, "QueryNF");
    QueryNF.SetCachedUpdates(true);
    DBGrid2 = kv::GradeLista(TabNotas, "DBGrid2", DsNF, alClient, 0);
    kv::AdicionaColunas(DBGrid2, {{"check", " ", 20},
                                  {"nfcod", "Código", 70},
                                  {"nfnum", "Número", 70},
                                  {"nfserie", "Série", 40},
                                  {"nfparcod", "Parceiro", 70},
                                  {"pardes", "Razão", 200},
                                  {"nfsta", "Sta", 30},
                                  {"nfdtemi", "Dt Emi", 80},
                                  {"nfdtsai", "Dt Sai", 80},
                                  {"nfcadhorario", "Dt Lanc", 120},
                                  {"nfopnfcod", "Operação", 60},
                                  {"opnftopnfcod", "T. Operação", 60},
                                  {"nfvl", "Valor", 90},
                                  {"nfvlpro", "Vl Produtos", 90},
                                  {"parierg", "I.E.", 100}});
    // A hidden memo receives the printer's tape. CarregaBobina copies its whole text into the
    // browser beside it.
    MemoSaidaECF = memoUtil(TabSaida, "MemoSaidaECF", 0, 0, 10, 10);
    MemoSaidaECF->setVisible(false);
    wbBobina = new TWebBrowser(TabSaida);
    wbBobina->SetName(QStringLiteral("wbBobina"));
    wbBobina->SetAlign(alClient);

    // Tab 1: the last coupon.
    auto *venda = new TGroupBox(TabCancelamento, QStringLiteral("Dados da Venda"));
    venda->SetName(QStringLiteral("GroupBoxVenda"));
    venda->SetBounds(8, 8, 560, 110);
    EditCancNFCod = edicaoUtil(venda, "EditCancNFCod", QStringLiteral("Código"), 8, 16, 80, true);
    EditCancNFNum = edicaoUtil(venda, "EditCancNFNum", QStringLiteral("Número"), 96, 16, 80, true);
    EditCancNFSerie = edicaoUtil(venda, "EditCancNFSerie", QStringLiteral("Série"), 184, 16, 50, true);
    EditCancNFvl = edicaoUtil(venda, "EditCancNFvl", QStringLiteral("Valor"), 242, 16, 100, true);
    EditCancNFParcod = edicaoUtil(venda, "EditCancNFParcod", QStringLiteral("Cliente"), 8, 60, 80, true);
    EditCancNFParDes = edicaoUtil(venda, "EditCancNFParDes", QString(), 96, 60, 450, true);
    auto *cupom = new TGroupBox(TabCancelamento, QStringLiteral("Dados do Cupom"));
    cupom->SetName(QStringLiteral("GroupBoxCupom"));
    cupom->SetBounds(8, 124, 560, 66);
    EditCancECFNum = edicaoUtil(cupom, "EditCancECFNum", QStringLiteral("Número Cupom"), 8, 16, 100, true);
    EditCancECFSerie = edicaoUtil(cupom, "EditCancECFSerie", QStringLiteral("Série Cupom"), 116, 16, 200, true);
    Button6 = botaoUtil<TButton>(TabCancelamento, "Button6", QStringLiteral("Cancelar Cupom"), 8, 200, 140);

    // Tab 2: readings and reports.
    Button1 = botaoUtil<TButton>(TabRelatorios, "Button1", QStringLiteral("Totalizadores Parciais"), 8, 8, 160);
    bbReducaoZ = botaoUtil<TBitBtn>(TabRelatorios, "bbReducaoZ", QStringLiteral("Redução Z"), 176, 8, 110);
    bbLeituraX = botaoUtil<TBitBtn>(TabRelatorios, "bbLeituraX", QStringLiteral("Leitura X"), 294, 8, 110);
    bbCat52 = botaoUtil<TBitBtn>(TabRelatorios, "bbCat52", QStringLiteral("CAT52"), 412, 8, 110);
    Memo1 = memoUtil(TabRelatorios, "Memo1", 8, 42, 780, 360);

    // Tabs 3 and 4: the imports.
    const auto abaImportacao = [](TTabSheet *aba, const char *mes, const char *ano, const char *tipo,
                                  const QString &gerar, const char *arquivo, const char *nomeBotao,
                                  const QString &textoBotao, TComboBox *&cMes, TEdit *&eAno, TComboBox *&cTipo,
                                  TEdit *&eArquivo, TBitBtn *&b) {
        // Builds the same month, year, type and file layout on both import tabs and returns the
        // controls through the references. Item 0 of the type list generates a file and item 1
        // imports an existing one, as importa and the change handlers assume.
        rotuloUtil(aba, QStringLiteral("Mês"), 8, 8);
        cMes = listaUtil(aba, mes, mesesUtil(), 8, 26, 130);
        eAno = edicaoUtil(aba, ano, QStringLiteral("Ano"), 146, 8, 70);
        cTipo = listaUtil(aba, tipo, {gerar, QStringLiteral("Importar Arquivo existente")}, 8, 60, 208);
        cTipo->SetItemIndex(0);
        eArquivo = edicaoUtil(aba, arquivo, QString(), 224, 42, 420, true);
        b = botaoUtil<TBitBtn>(aba, nomeBotao, textoBotao, 8, 96, 160);
    };
    // The SPED and Sintegra tabs differ only in control names and captions.
    abaImportacao(TabSPED, "ComboMesSPED", "EditAnoSPED", "cbMFDSPED", QStringLiteral("Gerar Arquivo SPED"),
                  "EditArqSPED", "bbImportarSPED", QStringLiteral("Importar SPED"), ComboMesSPED, EditAnoSPED,
                  cbMFDSPED, EditArqSPED, bbImportarSPED);
    abaImportacao(TabSintegra, "ComboMesSintegra", "EditAnoSintegra", "cbMFDSintegra",
                  QStringLiteral("Gerar Arquivo Sintegra"), "EditArqSintegra", "bbImportarSintegra",
                  QStringLiteral("Importar Sintegra"), ComboMesSintegra, EditAnoSintegra, cbMFDSintegra,
                  EditArqSintegra, bbImportarSintegra);

    // Tab 5: the memory download (its dates are not used).
    Button4 = botaoUtil<TButton>(TabMFD, "Button4", QStringLiteral("Download MFD"), 8, 56, 140);
    rotuloUtil(TabMFD, QStringLiteral("Inicio"), 8, 8);
    dtiMFD = dataUtil(TabMFD, "dtiMFD", 8, 26);
    rotuloUtil(TabMFD, QStringLiteral("Fim"), 126, 8);
    dtfMFD = dataUtil(TabMFD, "dtfMFD", 126, 26);

    // Tabs 6 and 7: the printer's tables.
    EditAliq = edicaoUtil(TabAliquotas, "EditAliq", QStringLiteral("Aliquota"), 8, 8, 80);
    EditAliqTipo = edicaoUtil(TabAliquotas, "EditAliqTipo", QStringLiteral("Tipo"), 96, 8, 40);
    EditAliqTipo->SetText(QStringLiteral("T"));
    Button3 = botaoUtil<TButton>(TabAliquotas, "Button3", QStringLiteral("Cadastrar Aliq"), 144, 24, 120);
    auto *existentes = new TGroupBox(TabAliquotas, QStringLiteral("Alíquotas Existentes"));
    existentes->SetBounds(8, 60, 600, 300);
    MemoAliq = memoUtil(existentes, "MemoAliq", 8, 20, 584, 272);
    EditCob = edicaoUtil(TabCobrancas, "EditCob", QStringLiteral("Cobrança"), 8, 8, 200);
    Button5 = botaoUtil<TButton>(TabCobrancas, "Button5", QStringLiteral("Cadastrar Cobrança"), 216, 24, 150);
    auto *cobrancas = new TGroupBox(TabCobrancas, QStringLiteral("Cobranças Existentes"));
    cobrancas->SetBounds(8, 60, 600, 300);
    MemoCob = memoUtil(cobrancas, "MemoCob", 8, 20, 584, 272);

    // The printer as designed; ConfiguraECF applies the workstation's
    // settings over it.
    RURoECF1 = std::make_unique<TRURoECF>();
    TRURoECF &ecf = *RURoECF1;
    kv::PreparaECFEstacao(ecf, true);
    ecf.SetMemoBobina(MemoSaidaECF);
    // Each tape event reaches RURoECF1BobinaAdicionaLinhas, which refreshes the browser view.
    ecf.OnBobinaAdicionaLinhas = [this](const QString &l, const QString &o) { RURoECF1BobinaAdicionaLinhas(l, o); };
    RURoECFVirtual1 = std::make_unique<TRURoECFVirtual>();

    OnCreate = [this](TObject *s) { FormCreate(s); };
    // The settings are written by the destructor, while the controls exist.
    OnDestroy = nullptr;
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbAjuda->OnClick = [](TObject *) {};
    tbSair->OnClick = [this](TObject *) { Close(); };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    bbLeituraX->OnClick = [this](TObject *s) { bbLeituraXClick(s); };
    bbReducaoZ->OnClick = [this](TObject *s) { bbReducaoZClick(s); };
    bbCat52->OnClick = [this](TObject *s) { bbCat52Click(s); };
    cbMFDSPED->OnChange = [this](TObject *s) { cbMFDSPEDChange(s); };
    cbMFDSintegra->OnChange = [this](TObject *s) { cbMFDSintegraChange(s); };
    bbImportarSPED->OnClick = [this](TObject *s) { bbImportarSPEDClick(s); };
    bbImportarSintegra->OnClick = [this](TObject *s) { bbImportarSintegraClick(s); };
    Button4->OnClick = [this](TObject *s) { Button4Click(s); };
    Button3->OnClick = [this](TObject *s) { Button3Click(s); };
    Button5->OnClick = [this](TObject *s) { Button5Click(s); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    DBGrid2->OnTitleClick = [this](TColumn *c) { DBGrid2TitleClick(c); };
    Button6->OnClick = [this](TObject *s) { Button6Click(s); };
}

TFormECFUtil::~TFormECFUtil()
{
    // Saves the settings first. RURoECF1 outlives this destructor body, so its tape hooks must be
    // cut here, before the memo and the browser go.
    FormDestroy(this);
    // The tape's events would reach controls being destroyed.
    RURoECF1->OnBobinaAdicionaLinhas = nullptr;
    RURoECF1->SetMemoBobina(nullptr);
}

void TFormECFUtil::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The server's clock supplies the default year and month of both import tabs and all four date
    // fields.
    const QDateTime agora = DataHoraServidor();
    EditAnoSPED->SetText(QString::number(agora.date().year()));
    EditAnoSintegra->SetText(QString::number(agora.date().year()));
    // month() - 1 turns the calendar month into a combo index, so the third month selects the
    // third name.
    ComboMesSPED->SetItemIndex(agora.date().month() - 1);
    ComboMesSintegra->SetItemIndex(agora.date().month() - 1);
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    EditPorta->SetText(LeRegistro(QStringLiteral("ecf_porta")));
    // ecf_tipo holds the saved combo index as text. A missing or unreadable value becomes 0, the
    // first type.
    cbTipo->SetItemIndex(inteiroUtil(LeRegistro(QStringLiteral("ecf_tipo"))));
    EditBaud->SetText(LeRegistro(QStringLiteral("ecf_velocidade")));
    for (TDateTimePicker *d : {Dti, Dtf, dtiMFD, dtfMFD})
        d->SetDateTime(agora);
    // A coupon cancellation a stopped program left under way is finished as
    // soon as the workstation's printer can say it cancelled the coupon.
    if (kv::ExistemCancelamentosEmCurso()) {
        // The printer is configured from the values just read from the registry, so a pending
        // cancellation is finished on the printer the workstation last saved.
        try {
            ConfiguraECF();
            concluiCancelamentos();
        } catch (const std::exception &e) {
            // A failure is only reported and the form still opens. Opening the cancellation tab
            // runs concluiCancelamentos again through CarregaUltimoCupom.
            Mensagem(QStringLiteral("Há um cancelamento de cupom pendente:\n")
                         + MensagemDeECF(e),
                     4);
        }
    }
}

void TFormECFUtil::FormDestroy(TObject *)
{
    GravaRegistro(QStringLiteral("ecf_porta"), EditPorta->Text());
    // Stored as the index text that FormCreate reads back through inteiroUtil.
    GravaRegistro(QStringLiteral("ecf_tipo"), QString::number(cbTipo->ItemIndex()));
    GravaRegistro(QStringLiteral("ecf_velocidade"), EditBaud->Text());
    if (FormECFUtil == this)
        FormECFUtil = nullptr;
}

void TFormECFUtil::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // Up and Down return before the base form's handler, so that handler never acts on them.
    if (Key == Qt::Key_Up || Key == Qt::Key_Down)
        return;
    TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormECFUtil::ConfiguraECF()
{
    // Reads the strip on each call: the type as the combo index, the port text, and the speed as a
    // whole number (0 when unreadable).
    kv::ConfiguraECFEstacao(*RURoECF1, *RURoECFVirtual1,
                            {cbTipo->ItemIndex(), EditPorta->Text(), inteiroUtil(EditBaud->Text())});
}

void TFormECFUtil::PageControl1Change(TObject *)
{
    const int aba = PageControl1->ActivePageIndex();
    // The cancellation tab loads the last coupon, which also settles the printer's pending steps.
    // The rates and payment tabs reread the printer's tables, and other tabs load nothing on
    // change.
    if (aba == TabCancelamento->PageIndex())
        CarregaUltimoCupom();
    else if (aba == TabAliquotas->PageIndex())
        carregaAliquotas();
    else if (aba == TabCobrancas->PageIndex())
        carregaCobrancas();
}

// ---- Tab "Relatórios Fiscais" ----

void TFormECFUtil::Button1Click(TObject *)
{
    Memo1->Clear();
    QString totalizadores;
    // Calls the maker's library directly, with no ConfiguraECF first, and shows its text or a
    // fixed error line.
    if (VerificaRetornoBematech(VerificaTotalizadoresParciaisBematech(totalizadores)))
        Memo1->appendPlainText(totalizadores);
    else
        Memo1->appendPlainText(QStringLiteral("Erro ao obter Totalizadores"));
}

void TFormECFUtil::bbLeituraXClick(TObject *)
{
    // Memo1 is emptied before the reading. The X reading's text comes back into it through the
    // tape event.
    ConfiguraECF();
    Memo1->Clear();
    kv::ExecutaLeituraECF(*RURoECF1, [this] { RURoECF1->LeituraX(); });
}

void TFormECFUtil::bbReducaoZClick(TObject *)
{
    if (Mensagem(QStringLiteral("A Redução Z impossibilitará novas impressões\nde Cupons Fiscais nas próximas "
                                "12Horas!\n\nContinuar ?"),
                 16)
        != mrYes)
        return;
    // The printer is configured only after the confirmation, so a refused Z touches nothing.
    ConfiguraECF();
    kv::ExecutaLeituraECF(*RURoECF1, [this] { RURoECF1->ReducaoZ(QDateTime()); });
}

void TFormECFUtil::bbCat52Click(TObject *)
{
    MostraCat52();
}

// ---- Tabs "SPED" and "Sintegra" ----

void TFormECFUtil::cbMFDSPEDChange(TObject *)
{
    EditArqSPED->Clear();
    // Index 1 means "import an existing file", and the file chooser opens at once in the program's
    // folder. Any other choice leaves the path empty, which importa reads as "generate".
    if (cbMFDSPED->ItemIndex() == 1)
        EditArqSPED->SetText(
            EscolheArquivoAbrir(this, QString(), QStringLiteral("Selecione o arquivo SPED"), kv::PastaPrograma()));
}

void TFormECFUtil::cbMFDSintegraChange(TObject *)
{
    EditArqSintegra->Clear();
    if (cbMFDSintegra->ItemIndex() == 1)
        EditArqSintegra->SetText(
            EscolheArquivoAbrir(this, QString(), QStringLiteral("Selecione o arquivo Sintegra"), kv::PastaPrograma()));
}

void TFormECFUtil::bbImportarSPEDClick(TObject *)
{
    importa(true);
}

void TFormECFUtil::bbImportarSintegraClick(TObject *)
{
    importa(false);
}

void TFormECFUtil::importa(bool sped)
{
    TComboBox *mesCombo = sped ? ComboMesSPED : ComboMesSintegra;
    TEdit *anoEdit = sped ? EditAnoSPED : EditAnoSintegra;
    TComboBox *tipo = sped ? cbMFDSPED : cbMFDSintegra;
    TEdit *arquivoEdit = sped ? EditArqSPED : EditArqSintegra;
    // When importing an existing file with none chosen, the import stops before the printer is
    // touched.
    const bool existente = tipo->ItemIndex() == 1;
    if (existente && arquivoEdit->Text().trimmed().isEmpty()) {
        Mensagem(sped ? QStringLiteral("Selecione o arquivo SPED") : QStringLiteral("Selecione o arquivo Sintegra"), 4);
        return;
    }
    try {
        // Combo index 0 is January, so adding 1 gives the month number the importers take.
        const int mes = mesCombo->ItemIndex() + 1;
        const int ano = StrToInt(anoEdit->Text().trimmed());
        // One helper serves both formats; only the importer it calls differs.
        const auto importaArquivo = [&](const QString &arquivo, const QString &serie) {
            if (sped)
                kv::ImportaArquivoSPED(mes, ano, arquivo, serie);
            else
                kv::ImportaArquivoSintegra(mes, ano, arquivo, serie);
        };
        // The model the component has now: the design's until the settings
        // are first applied.
        const TRURoECFModelo modelo = RURoECF1->Modelo();
        // For Bematech, generating frees the port first. SPED comes straight from the printer.
        // Sintegra is generated to a file, which is imported only when the serial reads and the
        // file exists.
        if (modelo == ecfBematech) {
            if (!existente) {
                // The vendor library needs the port.
                RURoECF1->Desativar();
                if (sped) {
                    kv::ImportaSPEDImpressora(mes, ano);
                } else if (kv::GeraRelatorioSintegraMFD(mes, ano)) {
                    QString serie;
                    if (VerificaRetornoBematech(NumeroSerieBematech(serie))
                        && QFile::exists(kv::ArquivoSintegraECF()))
                        importaArquivo(kv::ArquivoSintegraECF(), serie.trimmed());
                }
            } else {
                // An existing file is tagged with the serial of the printer as now configured, not
                // with the library's serial.
                ConfiguraECF();
                if (QFile::exists(arquivoEdit->Text()))
                    importaArquivo(arquivoEdit->Text(), RURoECF1->NumSerie());
            }
        } else if (modelo == ecfDaruma || modelo == ecfECFVirtual) {
            // The software printer makes its Sintegra file from the records
            // its Z keeps, and refuses the SPED file, saying so.
            ConfiguraECF();
            QString arquivo = arquivoEdit->Text();
            if (!existente) {
                // Generated files go to the ECF files folder as SPED.TXT or SINTEGRA.TXT and cover
                // the month from its first day to its last, both taken at midnight.
                arquivo = kv::PastaArquivosECF() + (sped ? QStringLiteral("SPED.TXT") : QStringLiteral("SINTEGRA.TXT"));
                RURoECF1->ArquivoMFD_DLL(QDateTime(kv::PrimeiroDiaMes(mes, ano), QTime(0, 0)),
                                         QDateTime(kv::UltimoDiaMes(mes, ano), QTime(0, 0)), arquivo,
                                         {kTipoDocumentoTodos}, sped ? 8 : 7);
            }
            // A file that does not exist is skipped without a message.
            if (QFile::exists(arquivo))
                importaArquivo(arquivo, RURoECF1->NumSerie());
        }
    } catch (const std::exception &e) {
        Mensagem((sped ? QStringLiteral("Erro ao Importar SPED: ") : QStringLiteral("Erro ao Importar Sintegra: "))
                     + u'\n' + MensagemDeECF(e),
                 4);
    }
}

// ---- Tab "Download MFD" ----

void TFormECFUtil::Button4Click(TObject *)
{
    Memo1->Clear();
    // Both work files sit in the ECF files folder: the raw memory, then its formatted text.
    const QString download = kv::PastaArquivosECF() + QStringLiteral("DOWNLOAD.MFD");
    const QString saida = kv::PastaArquivosECF() + QStringLiteral("SAIDA.TXT");
    // The download goes through the maker's library and takes no dates from the tab.
    int codigo = DownloadMFDBematech(download);
    if (!VerificaRetornoBematech(codigo)) {
        // Each line starts with the library's code, so a failure can be matched to the library's
        // code list.
        Memo1->appendPlainText(QString::number(codigo) + QStringLiteral(" Erro ao gerar MFD."));
        return;
    }
    Memo1->appendPlainText(QString::number(codigo) + QStringLiteral(" MFD gerado com sucesso"));
    // Formatting is tried only after a successful download.
    codigo = FormatoDadosMFDBematech(download, saida);
    if (VerificaRetornoBematech(codigo))
        Memo1->appendPlainText(QString::number(codigo) + QStringLiteral(" MFD Formatado com sucesso"));
    else
        Memo1->appendPlainText(QString::number(codigo) + QStringLiteral(" Erro ao formataar MFD"));
}

// ---- Tabs "Alíquotas" and "Cobranças" ----

void TFormECFUtil::carregaAliquotas()
{
    // The strip is applied first, so the list comes from whichever printer type is chosen.
    ConfiguraECF();
    MemoAliq->Clear();
    RURoECF1->CarregaAliquotas();
    TRURoECFAliquotas *aliquotas = RURoECF1->Aliquotas();
    for (int i = 0; i < aliquotas->Count(); ++i) {
        const TRURoECFAliquota *a = aliquotas->Objects(i);
        // One line per rate, with its index, its type and the percentage in two decimals.
        MemoAliq->appendPlainText(QStringLiteral("Indice: ") + a->Indice + QStringLiteral(" - Tipo  : ") + a->Tipo()
                                  + QStringLiteral(" - Aliq  : ") + a->Aliquota.format(u"#,##0.00"));
    }
}

void TFormECFUtil::carregaCobrancas()
{
    ConfiguraECF();
    MemoCob->Clear();
    RURoECF1->CarregaFormasPagamento();
    TRURoECFFormasPagamento *formas = RURoECF1->FormasPagamento();
    for (int i = 0; i < formas->Count(); ++i) {
        const TRURoECFFormaPagamento *f = formas->Objects(i);
        MemoCob->appendPlainText(QStringLiteral("Indice: ") + f->Indice + QStringLiteral(" - Tipo  : ") + f->Descricao);
    }
}

void TFormECFUtil::Button3Click(TObject *)
{
    // A text that is not a number raises.
    const kv::Decimal aliquota = LerNumeroGeralECF(EditAliq->Text().trimmed());
    // Only the first character of the type edit counts, and an empty edit becomes a space.
    const QChar tipo = EditAliqTipo->Text().isEmpty() ? QChar(u' ') : EditAliqTipo->Text().at(0);
    ConfiguraECF();
    // A rate that is found and has an index is not programmed again, and the edits keep their
    // text. Either way the list is reloaded to show the printer's table.
    const TRURoECFAliquota *existente = RURoECF1->AchaICMSAliquota(aliquota, QChar(u' '));
    if (!existente || existente->Indice.isEmpty()) {
        RURoECF1->ProgramaAliquota(aliquota, tipo);
        EditAliq->Clear();
        EditAliqTipo->Clear();
    }
    carregaAliquotas();
}

void TFormECFUtil::Button5Click(TObject *)
{
    QString descricao = EditCob->Text();
    // An empty text would program a form without a name.
    if (descricao.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a descrição da forma de pagamento."), 4);
        return;
    }
    ConfiguraECF();
    // As with rates, a form of payment found with an index is left alone and the edit keeps its
    // text.
    const TRURoECFFormaPagamento *f = RURoECF1->AchaFPGDescricao(descricao);
    if (!f || f->Indice.isEmpty()) {
        RURoECF1->ProgramaFormaPagamento(descricao, true);
        EditCob->Clear();
    }
    carregaCobrancas();
}

// ---- Tab "Impressão de Cupom" ----

void TFormECFUtil::bbSelecionarClick(TObject *)
{
    // Stops without querying when the typed value range cannot be read.
    if (!kv::FaixaValorLegivel(ComboFlagV, Edit1, Edit3))
        return;
    kv::FiltroCuponsNotas f;
    f.empresa = CodigoEmpresa;
    f.parceiro = Editpar->Text();
    f.qualquerData = CheckQData->Checked();
    f.tipoData = ComboData->ItemIndex();
    f.de = Dti->Date();
    f.ate = Dtf->Date();
    f.tipoValor = ComboFlagV->ItemIndex();
    f.valor1 = Edit1->Text();
    f.valor2 = Edit3->Text();
    f.numero = Editnfnum->Text();
    // The filter fields become SQL text plus positional parameters, bound in order to QueryNF's
    // params.
    const kv::SqlComParametros s = kv::SqlCuponsNotas(f);
    // The print filter is switched off before reopening, so the new selection shows every row.
    QueryNF.SetFiltered(false);
    QueryNF.Close();
    QueryNF.SQL.SetText(s.texto);
    for (int i = 0; i < s.parametros.size(); ++i)
        QueryNF.Params[i].SetValue(s.parametros[i]);
    AbreTabela(&QueryNF);
    kv::FormataValores(QueryNF);
    const kv::SqlComParametros t = kv::SqlTotaisCuponsNotas(f);
    // A separate totals query for the same filter. Its fourth column, index 3, is the total value
    // shown in the status bar.
    const QVariantList totais = RetornaValor(t.texto, t.parametros).toList();
    StatusBar1->Panels(2)->SetText(QStringLiteral("Numero de Notas: ") + QString::number(QueryNF.RecordCount())
                                   + QStringLiteral(" Valor Total: ")
                                   + kv::Decimal::fromString(totais.value(3).toString()).format(u"#,##0.00"));
    // After each selection the check column's title reads X, which bbImprimirClick relies on to
    // unmark.
    DBGrid2->Columns(0)->Title()->SetCaption(QStringLiteral("X"));
    PageControl2->SetActivePage(TabNotas);
}

void TFormECFUtil::DBGrid2DblClick(TObject *)
{
    // A double-click toggles the mark on the current row, and only when rows exist.
    if (QueryNF.Active() && !QueryNF.IsEmpty())
        kv::AlternaMarca(&QueryNF);
}

void TFormECFUtil::DBGrid2TitleClick(TColumn *Column)
{
    // A click on the check column's title marks or unmarks every row under a wait box, which the
    // scope guard closes even if MarcaTodas throws. Any other known column opens a search in that
    // column.
    if (Column->FieldName() == QLatin1String("check")) {
        Aguarde(2);
        const auto fecha = qScopeGuard([] { FechaAguarde(); });
        kv::MarcaTodas(&QueryNF, Column);
    } else if (QueryNF.Active() && QueryNF.FindField(Column->FieldName())) {
        kv::BuscaNaColuna(&QueryNF, Column->FieldName(), Column->Title()->Caption(), QStringLiteral("Busca"),
                          QStringLiteral("Nota não encontrada."));
    }
}

void TFormECFUtil::bbImprimirClick(TObject *)
{
    PageControl2->SetActivePage(TabSaida);
    std::vector<kv::NotaCupom> notas;
    if (QueryNF.Active()) {
        // Only rows whose check column reads X pass the filter, so the loop below walks the marked
        // invoices alone.
        QueryNF.OnFilterRecord = [](TDataSet *d, bool &aceita) {
            aceita = d->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
        };
        QueryNF.SetFiltered(true);
        // A null CPF or customer name becomes an empty optional rather than an empty string.
        const auto opcional = [this](const char *campo) -> std::optional<QString> {
            TField *f = QueryNF.FieldByName(QString::fromLatin1(campo));
            return f->IsNull() ? std::nullopt : std::optional<QString>(f->AsString());
        };
        for (QueryNF.First(); !QueryNF.Eof(); QueryNF.Next())
            notas.push_back({QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(),
                             QueryNF.FieldByName(QStringLiteral("nfnum"))->AsString(),
                             QueryNF.FieldByName(QStringLiteral("tcdes"))->AsString(), opcional("pvecfcpf"),
                             opcional("pvnomecliente"), QueryNF.FieldByName(QStringLiteral("nfvl"))->AsDecimal()});
    }
    // Undoes the filter. It runs on both the normal path and the exception path, so the grid never
    // stays filtered after this handler.
    const auto refaz = [this] {
        QueryNF.SetFiltered(false);
        QueryNF.OnFilterRecord = nullptr;
    };
    try {
        if (notas.empty()) {
            Mensagem(QStringLiteral("Selecione pelo menos uma nota para imprimir Cupom"), 4);
        } else {
            ConfiguraECF();
            // The inner catch reports the print's Exception and goes on to reselect. Anything else
            // still runs refaz and is rethrown.
            try {
                const QList<int> impressas =
                    kv::ImprimeCuponsNotas(*RURoECF1, notas, CodigoEmpresa, [](const kv::NotaCupom &n) {
                        Mensagem(QStringLiteral("A nota %1 (código %2) já teve seu cupom impresso em outra estação.")
                                     .arg(n.nfnum)
                                     .arg(n.nfcod),
                                 4);
                    });
                if (!impressas.isEmpty())
                    Mensagem(kv::CuponsImpressos(impressas).join(u'\n'), 8);
            } catch (const Exception &e) {
                // The invoices printed before stay recorded; the rest stay in
                // the list.
                Mensagem(e.Message(), 4);
            }
        }
    } catch (...) {
        refaz();
        throw;
    }
    refaz();
    // Reselecting with the same filters refreshes the list after printing.
    bbSelecionarClick(nullptr);
    // What is left was not asked for: nothing stays marked for the next
    // print (the title reads "X" after the selection, so this unmarks).
    if (QueryNF.Active() && !QueryNF.IsEmpty())
        kv::MarcaTodas(&QueryNF, DBGrid2->Columns(0));
}

// ---- Tab "Cancelamento de Cupom" ----

void TFormECFUtil::limpaCancelamento()
{
    // Empties every invoice and coupon field of the cancellation tab, so Button6Click finds no
    // invoice code to accept.
    for (TEdit *e : {EditCancNFCod, EditCancNFNum, EditCancNFSerie, EditCancNFParcod, EditCancNFParDes, EditCancNFvl,
                     EditCancECFNum, EditCancECFSerie})
        e->Clear();
}

void TFormECFUtil::concluiCancelamentos()
{
    // The routine returns a text for each cancellation it could not finish, and they are shown
    // together, separated by blank lines.
    const QStringList pendentes = kv::ConcluiCancelamentosEmCurso(*RURoECF1);
    if (!pendentes.isEmpty())
        Mensagem(pendentes.join(QStringLiteral("\n\n")), 4);
}

void TFormECFUtil::CarregaUltimoCupom()
{
    // The fields are cleared and the printer configured before anything can fail, so after an
    // error the tab shows only the serial.
    limpaCancelamento();
    ConfiguraECF();
    // The configured printer's serial serves both the pending-cancellation lookup and the
    // coupon-to-invoice lookup.
    const QString serie = RURoECF1->NumSerie();
    EditCancECFSerie->SetText(serie);
    QString numero;
    int nota = 0;
    try {
        // The printer's steps left under way are settled first: a coupon it
        // closed whose record failed is recorded on its invoice now, and
        // shows below as that invoice's.
        kv::AcertaPendenciasECF(*RURoECF1);
        // A cancellation left under way on this printer is finished first;
        // one that stays is the coupon shown, for "Cancelar Cupom" to finish
        // it (the printer's last document is now the cancellation itself).
        concluiCancelamentos();
        if (const std::optional<kv::CancelamentoCupomEmCurso> c = kv::CancelamentoEmCurso(serie)) {
            numero = c->cupom;
            nota = c->nota;
        } else {
            // With nothing pending, the printer's current last coupon is shown. An empty number
            // leaves nota at 0, and no invoice is loaded.
            numero = RURoECF1->NumCupom();
            if (!numero.trimmed().isEmpty())
                nota = kv::NotaDoCupom(numero, serie);
        }
    } catch (const EAbort &) {
        // The cashier stopped at a question about the printer's steps.
        return;
    } catch (const std::exception &e) {
        Mensagem(QStringLiteral("O último cupom da impressora não pôde ser conferido:\n") + MensagemDeECF(e), 4);
        return;
    }
    EditCancECFNum->SetText(numero);
    // A coupon without an invoice shows only its number and serial, and Button6Click will then
    // refuse it.
    if (nota <= 0)
        return;
    const auto q = AbreConsulta(QStringLiteral("select nfcod, nfnum , nfserie , nfparcod , pardes , nfvl from nf      "
                                               "join par on parcod = nfparcod where nfcod =:0"),
                                nota);
    // A missing invoice, or a code of 0 or less, leaves the invoice fields empty.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("nfcod"))->AsInteger() <= 0)
        return;
    EditCancNFCod->SetText(q->FieldByName(QStringLiteral("nfcod"))->AsString());
    EditCancNFNum->SetText(q->FieldByName(QStringLiteral("nfnum"))->AsString());
    EditCancNFSerie->SetText(q->FieldByName(QStringLiteral("nfserie"))->AsString());
    EditCancNFParcod->SetText(q->FieldByName(QStringLiteral("nfparcod"))->AsString());
    EditCancNFParDes->SetText(q->FieldByName(QStringLiteral("pardes"))->AsString());
    EditCancNFvl->SetText(q->FieldByName(QStringLiteral("nfvl"))->AsDecimal().format(u"#,##0.00"));
}

void TFormECFUtil::Button6Click(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"), 16) != mrYes)
        return;
    try {
        // The invoice code edit must be filled and above zero. The message passed here states why
        // the cancellation cannot go on.
        ValidarEdit::EditNaoVazioMaiorQueZero(
            EditCancNFCod, QStringLiteral("O último cupom não se refere à uma venda.\nNão é possível realizar o cancelamento"),
            true);
        const int nota = StrToInt(EditCancNFCod->Text().trimmed());
        // The coupon number is passed as shown, and ConfiguraECF is handed over as the routine's
        // callback.
        if (kv::CancelaUltimoCupomNota(*RURoECF1, nota, EditCancECFNum->Text(), [this] { ConfiguraECF(); })) {
            Mensagem(kv::CupomCancelado(nota, EditCancECFNum->Text()), 8);
            limpaCancelamento();
            // After a success the tab is cleared and the first tab shown, so the same coupon data
            // cannot be cancelled twice.
            PageControl1->SetActivePageIndex(0);
        } else {
            Mensagem(kv::CupomNaoCancelado(nota, EditCancECFNum->Text()), 4);
        }
    } catch (const std::exception &e) {
        Mensagem(QStringLiteral("Erro ao cancelar cupom.\n") + MensagemDeECF(e), 4);
    }
}

// ---- The coupon tape ----

void TFormECFUtil::RURoECF1BobinaAdicionaLinhas(const QString &Linhas, const QString &Operacao)
{
    // The X reading shows where it was asked for too: on "Relatórios
    // Fiscais", beside its button.
    if (Operacao == QLatin1String("leiturax")) {
        // The tape lines arrive as HTML, and QTextDocument strips the markup before the text
        // reaches the plain-text memo.
        QTextDocument texto;
        texto.setHtml(Linhas);
        Memo1->appendPlainText(texto.toPlainText());
    }
    CarregaBobina();
    // Pending events are processed between loading and scrolling, so the browser has taken the new
    // content before it is scrolled.
    QCoreApplication::processEvents();
    RolaBobina();
}

void TFormECFUtil::CarregaBobina()
{
    // Navigating to a blank page first gives the browser a fresh document to load the tape into.
    wbBobina->Navigate(QStringLiteral("about:blank"));
    // Bounded: a browser that never gets there leaves the tape as it was.
    QElapsedTimer espera;
    espera.start();
    // Waits in slices of up to 50 ms for at most 5000 ms. A browser ready after 120 ms lets the
    // loop end after about three slices.
    while (wbBobina->ReadyState() < TWebBrowser::READYSTATE_INTERACTIVE && espera.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The whole memo text is loaded each time, not just the newest lines.
    wbBobina->CarregaDocumento(MemoSaidaECF->toPlainText());
}

// Scrolls to the vertical offset 1 << 30, far past any tape's length.
void TFormECFUtil::RolaBobina()
{
    // The newest lines stay in view.
    wbBobina->RolaPara(0, 1 << 30);
}
