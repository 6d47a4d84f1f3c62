/*
 * Runs the counter receipt of one order for one company across four pages whose tabs are hidden:
 * invoicing (NF, NFe or a fiscal coupon sent to a point-of-sale station), progress (the NFe log
 * drawn in a web view), receipt of the open instalments, and the settled instalments. Invoicing
 * stores the note code in a hidden edit that NotaFiscal reads, and every later query keys on it.
 * Recebimento holds the open instalments, the payment lines typed against them and their totals.
 * Adding lines until nothing is missing effectuates them and reloads the page. The form is the
 * observer of the ECF/TEF and NFe data modules, which report back through Mensagem, Aviso, Status,
 * Log and the result methods. FormClose deactivates and releases both modules and saves the
 * station's host and port to the registry.
 */
#include "counter/cash_desk/TFormCaixaBalcaoRecebTEF.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNavegador.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "counter/cash_desk/CabecalhoCaixa.h"
#include "counter/cash_desk/TDMEcf.h"
#include "counter/cash_desk/TFormCaixaBalcaoRecebDetTEF.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/util/BaseException.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTabBar>

namespace {

using kv::Decimal;

// Registry keys read in the constructor and written back in FormClose, so each workstation
// remembers its own station.
const QString kRegistroHost = QStringLiteral("formcaixabalcaorecebtef_host");
const QString kRegistroPorta = QStringLiteral("formcaixabalcaorecebtef_porta");
// Display pattern for every amount on the form: thousands separator and two decimals.
const char16_t *const kMoeda = u"#,##0.00";

// An empty caption creates no label, yet the edit still sits at y + 16. A read-only edit also
// leaves the focus chain so Tab skips it.
TEdit *campo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura, bool leitura = false)
{
    if (!rotulo.isEmpty()) {
        auto *l = new TLabel(pai, rotulo);
        l->SetBounds(x, y, largura, 16);
    }
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 16, largura, 22);
    if (leitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Buttons are 30 pixels high and 110 wide unless a width is given; small "..." buttons are resized
// by the caller.
TBitBtn *botao(QWidget *pai, const char *nome, const QString &texto, int x, int y, int largura = 110)
{
    auto *b = new TBitBtn(pai, texto);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 30);
    return b;
}

// A totals edit: read-only, bold, 19-pixel font in its colour.
TEdit *total(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, TColor cor)
{
    TEdit *e = campo(pai, nome, rotulo, x, y, 150, true);
    e->SetHeight(30);
    e->Font()->SetStyle(fsBold);
    e->Font()->SetSize(14);
    e->Font()->SetColor(cor);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The grid fills its parent and shows the data source read-only; each pair is a field name and its
// UTF-8 column title, in display order.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource *fonte,
               std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetAlign(alClient);
    g->SetDataSource(fonte);
    g->SetColor(clInfoBk);
    for (const auto &[nomeCampo, titulo] : colunas) {
        TColumn *c = g->AddColumn(QString::fromLatin1(nomeCampo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        c->SetReadOnly(true);
    }
    return g;
}

} // namespace

// Factory for the NFe module, called once by the constructor with the form as its observer;
// replacing it before a form is built changes which emitter that form uses.
std::function<std::unique_ptr<EmissorNFeRecebimento>(IObserverNFE *)> TFormCaixaBalcaoRecebTEF::CriaEmissorNFe =
    &CriaEmissorTDMNFe;
// One set of waits shared by every instance and passed to each exchange with the station.
kv::EsperasPDV TFormCaixaBalcaoRecebTEF::EsperasPDV;

TFormCaixaBalcaoRecebTEF::TFormCaixaBalcaoRecebTEF(int pedido, int empresa, QWidget *parent)
    : TForm(parent), m_pedido(pedido), m_empresa(empresa)
{
    SetName(QStringLiteral("FormCaixaBalcaoRecebTEF"));
    SetCaption(QStringLiteral("Recebimento Caixa Balcão"));
    SetBorderIcons(0);
    SetKeyPreview(true);
    resize(967, 566);
    // The form owns this query; abreNotaNFe fills and opens it for the NFe module.
    QueryNF = std::make_unique<TQuery>();
    QueryNF->SetName(QStringLiteral("QueryNF"));
    QueryNF->SetDatabase(vuzov);
    // The controls must exist first, because the page setup, header and registry values below
    // write into them.
    criaControles();

    // 1-2: the data modules, each told this form is its observer.
    DMEcf = std::make_unique<TDMEcf>();
    DMEcf->DefineObservador(this);
    DMNFe = CriaEmissorNFe(this);
    // 3: no tab shows; only the buttons move between pages.
    for (int i = 0; i < PageControl1->PageCount(); ++i)
        PageControl1->Pages(i)->SetTabVisible(false);
    // Hiding the tabs alone still leaves the bar's space, so the bar itself is hidden too.
    PageControl1->tabBar()->hide();
    PageControl1->SetActivePageIndex(0);
    // 4: the order's header.
    const kv::PedidoRecebimento p = kv::LePedidoRecebimento(pedido, empresa);
    EditPvCod->SetText(p.pedido);
    EditCliDes->SetText(p.cliente);
    EditRcaDes->SetText(p.vendedor);
    EditPlPgDes->SetText(p.plano);
    // 5: the point-of-sale station of this workstation.
    EditHost->SetText(LeRegistro(kRegistroHost));
    EditPorta->SetText(LeRegistro(kRegistroPorta));
}

TFormCaixaBalcaoRecebTEF::~TFormCaixaBalcaoRecebTEF() = default;

void TFormCaixaBalcaoRecebTEF::criaControles()
{
    PanelTitulo = kv::TituloCaixa(this, QStringLiteral("RECEBIMENTO CAIXA BALCÃO [v16.11.03.01]"), 26);

    GroupBoxVenda = new TGroupBox(this, QStringLiteral("Dados da Venda"));
    GroupBoxVenda->SetAlign(alTop);
    GroupBoxVenda->SetHeight(64);
    EditPvCod = campo(GroupBoxVenda, "EditPvCod", QStringLiteral("Pedido"), 8, 16, 70, true);
    EditCliDes = campo(GroupBoxVenda, "EditCliDes", QStringLiteral("Cliente"), 84, 16, 220, true);
    EditRcaDes = campo(GroupBoxVenda, "EditRcaDes", QStringLiteral("Vendedor"), 310, 16, 170, true);
    EditPlPgDes = campo(GroupBoxVenda, "EditPlPgDes", QStringLiteral("Plano de Pagamento"), 486, 16, 170, true);
    EditNFnum = campo(GroupBoxVenda, "EditNFnum", QStringLiteral("Nota Fiscal"), 662, 16, 90, true);
    EditOpnf = campo(GroupBoxVenda, "EditOpnf", QStringLiteral("Operação"), 758, 16, 70, true);
    // Hidden holder of the invoiced note's code; NotaFiscal reads it and the draft print passes it
    // on.
    EditNFCod = campo(GroupBoxVenda, "EditNFCod", QString(), 834, 16, 70, true);
    EditNFCod->SetVisible(false);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // Creation order fixes the indices the navigation code relies on: 0 invoicing, 1 progress, 2
    // receipt, 3 settled.
    TabFaturamento = new TTabSheet(PageControl1, QStringLiteral("Faturamento"));
    TabProgresso = new TTabSheet(PageControl1, QStringLiteral("Progresso"));
    TabRecebimento = new TTabSheet(PageControl1, QStringLiteral("Recebimento"));
    TabEfetivadas = new TTabSheet(PageControl1, QStringLiteral("Parcelas Efetivadas"));

    // --- page 0 ------------------------------------------------------------
    auto *gFat = new TGroupBox(TabFaturamento, QStringLiteral("Faturamento"));
    gFat->SetBounds(8, 8, 400, 70);
    bbNF = botao(gFat, "bbNF", QStringLiteral("1-&NF"), 8, 24);
    bbNFE = botao(gFat, "bbNFE", QStringLiteral("2-&NFe"), 124, 24);
    bbECF = botao(gFat, "bbECF", QStringLiteral("3-&Cupom Fiscal"), 240, 24, 150);
    auto *gEcf = new TGroupBox(TabFaturamento, QStringLiteral("Configurações ECF"));
    gEcf->SetBounds(416, 8, 300, 70);
    EditHost = campo(gEcf, "EditHost", QStringLiteral("Host"), 8, 16, 180);
    EditPorta = campo(gEcf, "EditPorta", QStringLiteral("Porta"), 196, 16, 90);
    MemoRetTCP = new TMemo(TabFaturamento);
    MemoRetTCP->SetName(QStringLiteral("MemoRetTCP"));
    MemoRetTCP->SetBounds(8, 86, 708, 250);
    MemoRetTCP->SetReadOnly(true);
    bbCancelar1 = botao(TabFaturamento, "bbCancelar1", QStringLiteral("Cancelar"), 8, 344);

    // --- page 1 ------------------------------------------------------------
    auto *gProg = new TGroupBox(TabProgresso, QStringLiteral("Progresso"));
    gProg->SetAlign(alClient);
    wbBobina = new TWebBrowser(gProg);
    wbBobina->SetName(QStringLiteral("wbBobina"));
    wbBobina->SetAlign(alClient);
    // MemoLog collects the log as HTML lines that are redrawn into wbBobina; MemoLogTEF only
    // gathers the ECF state changes. Neither is shown.
    MemoLog = new TMemo(TabProgresso);
    MemoLog->SetName(QStringLiteral("MemoLog"));
    MemoLog->SetVisible(false);
    MemoLogTEF = new TMemo(TabProgresso);
    MemoLogTEF->SetName(QStringLiteral("MemoLogTEF"));
    MemoLogTEF->SetVisible(false);
    PanelEnviarNota = new TPanel(TabProgresso, QString());
    PanelEnviarNota->SetName(QStringLiteral("PanelEnviarNota"));
    PanelEnviarNota->SetAlign(alBottom);
    PanelEnviarNota->SetHeight(44);
    bbCancelar2 = botao(PanelEnviarNota, "bbCancelar2", QStringLiteral("Cancelar"), 8, 7);
    bbEnviarNFe = botao(PanelEnviarNota, "bbEnviarNFe", QStringLiteral("Enviar  Nota"), 124, 7);
    bbConsultar = botao(PanelEnviarNota, "bbConsultar", QStringLiteral("Consultar"), 240, 7);
    bbNFEProximo = botao(PanelEnviarNota, "bbNFEProximo", QStringLiteral("Próximo ->"), 356, 7);
    // Shown only while an NFe still lacks a protocol; its visibility also decides whether page 2
    // offers the back button.
    PanelEnviarNota->SetVisible(false);

    // --- page 2 ------------------------------------------------------------
    auto *gCx = new TGroupBox(TabRecebimento, QStringLiteral("Caixa"));
    gCx->SetBounds(8, 4, 400, 56);
    // With no caption the edit sits at y 20, level with the "..." button.
    EditCxCod = campo(gCx, "EditCxCod", QString(), 8, 4, 60);
    bbCx = botao(gCx, "bbCx", QStringLiteral("..."), 70, 20, 24);
    bbCx->SetHeight(22);
    EditCxDes = campo(gCx, "EditCxDes", QString(), 98, 4, 290, true);
    auto *gParc = new TGroupBox(TabRecebimento, QStringLiteral("Parcelas a Efetivar"));
    gParc->SetBounds(8, 64, 440, 200);
    DBGridCprpg = grade(gParc, "DBGridCprpg", &Recebimento.DSCPRPG,
                        {{"check", " "}, {"cprpgdvenc", "D.Venc"}, {"cprpgtccod", "Cob"}, {"tcdes", "Cobrança"},
                         {"cprpgv", "Valor"}});
    auto *rodapeParc = new TPanel(gParc, QString());
    rodapeParc->SetAlign(alBottom);
    rodapeParc->SetHeight(22);
    (new TLabel(rodapeParc, QStringLiteral("Valor Total:")))->SetBounds(8, 3, 80, 16);
    lbValorTotalCprpg = new TLabel(rodapeParc, QStringLiteral("0"));
    lbValorTotalCprpg->SetName(QStringLiteral("lbValorTotalCprpg"));
    lbValorTotalCprpg->SetBounds(90, 3, 120, 16);

    auto *gEf = new TGroupBox(TabRecebimento, QStringLiteral("Efetivação"));
    gEf->SetBounds(456, 4, 480, 260);
    PanelCob = new TPanel(gEf, QString());
    PanelCob->SetName(QStringLiteral("PanelCob"));
    PanelCob->SetAlign(alTop);
    PanelCob->SetHeight(46);
    (new TLabel(PanelCob, QStringLiteral("Dt. Venc")))->SetBounds(4, 2, 80, 16);
    EditDtVenc = new TMaskEdit(PanelCob);
    EditDtVenc->SetName(QStringLiteral("EditDtVenc"));
    // Day, month and four-digit year, with the slashes kept in the text; a blank date is therefore
    // never empty text, which is why validaCobranca looks for a digit.
    EditDtVenc->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    EditDtVenc->SetBounds(4, 18, 84, 22);
    EditTCCod = campo(PanelCob, "EditTCCod", QStringLiteral("Cobrança"), 94, 2, 50);
    bbTC = botao(PanelCob, "bbTC", QStringLiteral("..."), 146, 18, 22);
    bbTC->SetHeight(22);
    EditTCDes = campo(PanelCob, "EditTCDes", QString(), 170, 2, 150, true);
    EditDocV = campo(PanelCob, "EditDocV", QStringLiteral("Valor"), 326, 2, 90);
    BitBtn7 = botao(PanelCob, "BitBtn7", QStringLiteral("Cheque"), 420, 18, 56);
    BitBtn7->SetHeight(22);
    // Hidden carriers of the cheque number, bank, agency and account for the line being typed. The
    // cheque dialog or ProximaParcela fills them and adicionaLinha copies them into the line.
    EditDocNum = campo(PanelCob, "EditDocNum", QString(), 0, 0, 10);
    EditBanco = campo(PanelCob, "EditBanco", QString(), 0, 0, 10);
    bbBanco = botao(PanelCob, "bbBanco", QStringLiteral("..."), 0, 0, 10);
    EditAg = campo(PanelCob, "EditAg", QString(), 0, 0, 10);
    EditCC = campo(PanelCob, "EditCC", QString(), 0, 0, 10);
    for (QWidget *w : std::initializer_list<QWidget *>{EditDocNum, EditBanco, bbBanco, EditAg, EditCC})
        w->setVisible(false);
    DBGridDoc = grade(gEf, "DBGridDoc", &Recebimento.DsDoc,
                      {{"docdvenc", "D.Venc"}, {"doctccod", "Cob"}, {"tcdes", "Cobrança"}, {"docv", "Valor"}});
    auto *rodapeDoc = new TPanel(gEf, QString());
    rodapeDoc->SetAlign(alBottom);
    rodapeDoc->SetHeight(22);
    (new TLabel(rodapeDoc, QStringLiteral("Valor Total:")))->SetBounds(8, 3, 80, 16);
    lbValorTotalDoc = new TLabel(rodapeDoc, QStringLiteral("0"));
    lbValorTotalDoc->SetName(QStringLiteral("lbValorTotalDoc"));
    lbValorTotalDoc->SetBounds(90, 3, 120, 16);

    auto *gTot = new TGroupBox(TabRecebimento, QStringLiteral("Totais"));
    gTot->SetBounds(8, 268, 660, 64);
    EditTotal = total(gTot, "EditTotal", QStringLiteral("TOTAL"), 8, 12, clWindowText);
    EditTotalPago = total(gTot, "EditTotalPago", QStringLiteral("TOTAL PAGO"), 168, 12, clGreen);
    EditResta = total(gTot, "EditResta", QStringLiteral("RESTA"), 328, 12, clMaroon);
    EditTroco = total(gTot, "EditTroco", QStringLiteral("TROCO"), 488, 12, clBlack);
    (new TLabel(TabRecebimento, QStringLiteral("Cheque CMC7 (F2)")))->SetBounds(680, 290, 140, 16);
    bbVoltar = botao(TabRecebimento, "bbVoltar", QStringLiteral("<- Voltar"), 8, 340);
    bbCancelar5 = botao(TabRecebimento, "bbCancelar5", QStringLiteral("Cancelar"), 124, 340);

    // --- page 3 ------------------------------------------------------------
    auto *gEfd = new TGroupBox(TabEfetivadas, QStringLiteral("Parcelas Efetivadas"));
    gEfd->SetBounds(8, 4, 930, 260);
    DBGridDocEF = grade(gEfd, "DBGridDocEF", &Recebimento.DsDocEF,
                        {{"docdvenc", "D.Venc"}, {"cprpgcod", "Parcela"}, {"doctccod", "Cob"}, {"tcdes", "Cobrança"},
                         {"tctdoc", "Tipo"}, {"docv", "Valor"}});
    auto *gEfTot = new TGroupBox(TabEfetivadas, QStringLiteral("Totais"));
    gEfTot->SetBounds(8, 268, 660, 64);
    EditEfTotal = total(gEfTot, "EditEfTotal", QStringLiteral("TOTAL"), 8, 12, clWindowText);
    EditEfTotalPago = total(gEfTot, "EditEfTotalPago", QStringLiteral("TOTAL PAGO"), 168, 12, clGreen);
    EditEfResta = total(gEfTot, "EditEfResta", QStringLiteral("RESTA"), 328, 12, clMaroon);
    EditEfTroco = total(gEfTot, "EditEfTroco", QStringLiteral("TROCO"), 488, 12, clBlack);
    BitBtn9 = botao(TabEfetivadas, "BitBtn9", QStringLiteral("&Concluir"), 8, 340);

    // --- events ------------------------------------------------------------
    bbNF->OnClick = [this](TObject *s) { bbNFClick(s); };
    bbNFE->OnClick = [this](TObject *s) { bbNFEClick(s); };
    bbECF->OnClick = [this](TObject *s) { bbECFClick(s); };
    bbEnviarNFe->OnClick = [this](TObject *s) { bbEnviarNFeClick(s); };
    bbConsultar->OnClick = [this](TObject *s) { bbConsultarClick(s); };
    bbNFEProximo->OnClick = [this](TObject *s) { bbNFEProximoClick(s); };
    bbVoltar->OnClick = [this](TObject *s) { bbVoltarClick(s); };
    // Each page's cancel asks for confirmation, with a second line naming what is left undone on
    // that page.
    bbCancelar1->OnClick = [this](TObject *) { CancelaClick(QString()); };
    bbCancelar2->OnClick = [this](TObject *) {
        CancelaClick(QStringLiteral("Essa nota ainda precisa ser enviada, consultada ou cancelada."));
    };
    bbCancelar5->OnClick = [this](TObject *) {
        CancelaClick(QStringLiteral("Algumas parcelas ainda precisam ser efetivadas."));
    };
    // Concluir closes without asking, since the settled page is the end of the flow.
    BitBtn9->OnClick = [this](TObject *) { Close(); };
    BitBtn7->OnClick = [this](TObject *s) { BitBtn7Click(s); };
    // KeyPreview is on, so these form handlers see keys before the focused control.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState) { FormKeyDown(s, k); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };

    // The code fields: a collection type accepted by code or chosen in the
    // search is checked for a cheque.
    bbTC->OnClick = [this](TObject *s) {
        if (m_lookupTC && m_lookupTC->ExecutarLookup(s))
            VerificaCobrancaCheque();
    };
    // In each lookup, kind 1 fetches the description for a typed code and kind 2 is the search
    // list the "..." button opens.
    m_lookupCx = new TCriadorLookup(EditCxCod, {EditCxDes}, bbCx, [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select cxdes from cx where cxcod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select cxcod as Código,cxdes as Descrição from cx where cxdes like :0 order by cxdes");
    });
    m_lookupTC = new TCriadorLookup(EditTCCod, {EditTCDes}, bbTC, [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select tcdes from tc where tccod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes");
    });
    // The bank lookup fills no description edit. Its search matches the typed text against the
    // code cast to text, not against the name.
    m_lookupBanco = new TCriadorLookup(EditBanco, {}, bbBanco, [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("Select bandes from ban where bancod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("Select bancod as Código,bandes as Descrição from ban where cast(bancod as "
                                 "varchar(254)) Like :0 order by bancod");
    });
    EditDtVenc->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditDtVenc->OnExit = [](TObject *s) { SaiCampo(s); };
    kv::MarcaDigitacaoDecimal(EditDocV);
    EditDocV->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditDocV->OnExit = [](TObject *s) { SaiCampo(s); };
    // Enter in the amount is swallowed and adds the line; FormKeyPress lets keys in this edit
    // through untouched, so TeclaPressionada never acts on this Enter.
    EditDocV->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(u'\r')) {
            k = QChar();
            AdicionaCobranca();
        }
    };
    // Leaving the whole entry panel discards the half-typed line.
    PanelCob->OnExit = [this](TObject *) { limpaLinha(); };
    DBGridCprpg->OnDblClick = [this](TObject *s) { DBGridCprpgDblClick(s); };
    // Space toggles the current instalment like a double click; any other key goes to EnterGrade.
    DBGridCprpg->OnKeyPress = [this](TObject *s, QChar &k) {
        if (k == QChar(u' ')) {
            k = QChar();
            DBGridCprpgDblClick(s);
        } else {
            EnterGrade(DBGridCprpg, k);
        }
    };
    DBGridCprpg->OnTitleClick = [this](TColumn *c) { DBGridCprpgTitleClick(c->Index()); };
    DBGridDoc->OnDblClick = [this](TObject *s) { DBGridDocDblClick(s); };
}

// The wait window opens before the step, and the scope guard closes it however the step ends. A
// BaseException is kept and shown only after the window has closed; any other exception closes the
// window and propagates.
void TFormCaixaBalcaoRecebTEF::processandoDados(const std::function<void()> &passo)
{
    QString erro;
    {
        Aguarde(2);
        const auto fecha = qScopeGuard([] { FechaAguarde(); });
        try {
            passo();
        } catch (const kv::BaseException &e) {
            erro = e.message();
        }
    }
    if (!erro.isEmpty())
        ::Mensagem(erro, 4);
}

int TFormCaixaBalcaoRecebTEF::NotaFiscal() const
{
    // An empty or non-numeric code gives 0, as before any invoicing.
    return EditNFCod->Text().trimmed().toInt();
}

// --- navigation ----------------------------------------------------------------

bool TFormCaixaBalcaoRecebTEF::SelecionaPagina(int indice)
{
    // Once "Parcelas Efetivadas" shows, no button leaves it.
    if (PageControl1->ActivePageIndex() >= PageControl1->PageCount() - 1)
        return false;
    // An index outside 0..3 changes nothing. For example, Voltar on page 0 asks for -1 and is
    // refused.
    if (indice < 0 || indice >= PageControl1->PageCount())
        return false;
    PageControl1->SetActivePageIndex(indice);
    // The page's entry work runs here, straight after the switch.
    PageControl1Change();
    return true;
}

void TFormCaixaBalcaoRecebTEF::PageControl1Change()
{
    // Page 3 loads the settled instalments; only page 2 goes on to propose the cash register and
    // load the receipt.
    if (PageControl1->ActivePageIndex() == 3)
        MostraParcelasEfetivadas();
    if (PageControl1->ActivePageIndex() != 2)
        return;
    // The cashier's cash register proposed and checked as if typed.
    EditCxCod->SetText(RetornaValor(QStringLiteral("select funcxcod from fun where funparcod = :0"),
                                    FuncionarioUsuario())
                           .toString()
                           .trimmed());
    // A cashier with register 0 has none assigned; the code is cleared and the search is opened
    // through bbCx instead.
    if (EditCxCod->Text() == QLatin1String("0"))
        EditCxCod->SetText(QString());
    if (!EditCxCod->Text().isEmpty())
        m_lookupCx->ExecutarLookup(EditCxCod);
    else
        m_lookupCx->ExecutarLookup(bbCx);
    // This may itself move on to page 3 when no open instalment remains.
    CarregaRecebimento();
    // Going back is offered only while the NFe panel shows, so the note can still be sent or
    // consulted on page 1.
    bbVoltar->SetVisible(PanelEnviarNota->isVisibleTo(TabProgresso));
}

void TFormCaixaBalcaoRecebTEF::bbVoltarClick(TObject *)
{
    SelecionaPagina(PageControl1->ActivePageIndex() - 1);
}

void TFormCaixaBalcaoRecebTEF::bbNFEProximoClick(TObject *)
{
    if (::Mensagem(QStringLiteral("Tem certeza que deseja pular essa etapa?\nEssa nota ainda precisa ser enviada ou "
                                  "consultada."),
                   16)
        == mrYes)
        SelecionaPagina(PageControl1->ActivePageIndex() + 1);
}

void TFormCaixaBalcaoRecebTEF::CancelaClick(const QString &segundaLinha)
{
    QString pergunta = QStringLiteral("Tem certeza que deseja cancelar essa ação?");
    if (!segundaLinha.isEmpty())
        pergunta += QLatin1Char('\n') + segundaLinha;
    if (::Mensagem(pergunta, 16) == mrYes)
        Close();
}

void TFormCaixaBalcaoRecebTEF::FormKeyDown(TObject *, quint16 &Key)
{
    // 113 is the F2 virtual-key code; zeroing it keeps the key from reaching the focused control.
    if (Key == 113) {
        Key = 0;
        BitBtn7Click(BitBtn7);
    } else if (Key == VK_ESCAPE) {
        // Esc interrupts the TEF client's wait.
        if (DMEcf)
            DMEcf->CancelarEspera = true;
    }
}

void TFormCaixaBalcaoRecebTEF::FormKeyPress(TObject *Sender, QChar &Key)
{
    // In the amount the key reaches the edit unchanged (Enter adds the line).
    if (ActiveControl() == EditDocV)
        return;
    TeclaPressionada(Sender, Key);
}

void TFormCaixaBalcaoRecebTEF::FormClose(TObject *, TCloseAction &)
{
    // Both TEF and ECF components are deactivated before the module that owns them is released.
    // The host and port are saved afterwards as they stand in the edits.
    if (DMEcf) {
        DMEcf->RURoTEFD1->Desativar();
        DMEcf->RURoECF1->Desativar();
    }
    DMEcf.reset();
    DMNFe.reset();
    GravaRegistro(kRegistroHost, EditHost->Text());
    GravaRegistro(kRegistroPorta, EditPorta->Text());
}

// --- invoicing -------------------------------------------------------------------

bool TFormCaixaBalcaoRecebTEF::RealizaFaturamentoPedido()
{
    // Returns false only when the user declines; errors from invoicing propagate to the caller's
    // catch, and on success both the hidden code and the visible number are set.
    if (::Mensagem(QStringLiteral("Tem certeza que deseja realizar o faturamento?"), 16) != mrYes)
        return false;
    const kv::NotaRecebimento nota = kv::FaturaPedidoRecebimento(m_pedido, m_empresa);
    EditNFCod->SetText(QString::number(nota.nfcod));
    EditNFnum->SetText(QString::number(nota.nfnum));
    return true;
}

void TFormCaixaBalcaoRecebTEF::bbNFClick(TObject *)
{
    try {
        EditOpnf->SetText(QString::number(kv::opRecebimentoNF));
        // The operation is stored on the order before invoicing, so invoicing sees the chosen
        // kind.
        kv::GravaOperacaoRecebimento(m_pedido, m_empresa, kv::opRecebimentoNF);
        if (!RealizaFaturamentoPedido())
            return;
        // The draft report receives the note code as parameter P_NFCOD, e.g. "P_NFCOD=1234".
        GerenciadorImpressao(QStringLiteral("RASCUNHO_NF"), QStringLiteral("P_NFCOD=") + EditNFCod->Text());
        PanelEnviarNota->SetVisible(false);
        // Paper NF has nothing to transmit; passing through page 1 to page 2 runs page 2's entry
        // work, which loads the receipt.
        SelecionaPagina(1);
        SelecionaPagina(2);
    } catch (const kv::BaseException &e) {
        ::Mensagem(e.message(), 4);
    }
}

void TFormCaixaBalcaoRecebTEF::bbNFEClick(TObject *)
{
    try {
        if (::Mensagem(QStringLiteral("Tem certeza que deseja imprimir Nota Fiscal Eletrônica?"), 16) != mrYes)
            return;
        EditOpnf->SetText(QString::number(kv::opRecebimentoNFe));
        kv::GravaOperacaoRecebimento(m_pedido, m_empresa, kv::opRecebimentoNFe);
        if (!RealizaFaturamentoPedido())
            return;
        PanelEnviarNota->SetVisible(false);
        // The form stays on the progress page so the module's log shows while TransmiteNFe runs,
        // which happens only after the invoice succeeded.
        SelecionaPagina(1);
    } catch (const kv::BaseException &e) {
        ::Mensagem(e.message(), 4);
        return;
    }
    TransmiteNFe();
}

void TFormCaixaBalcaoRecebTEF::bbECFClick(TObject *)
{
    // The confirmation comes before any write, so declining leaves the order untouched.
    if (::Mensagem(QStringLiteral("Tem certeza que deseja imprimir Cupom Fiscal?"), 16) != mrYes)
        return;
    try {
        EditOpnf->SetText(QString::number(kv::opRecebimentoCupom));
        kv::GravaOperacaoRecebimento(m_pedido, m_empresa, kv::opRecebimentoCupom);
    } catch (const kv::BaseException &e) {
        ::Mensagem(e.message(), 4);
        return;
    }
    // The order stays handed to the station whatever the exchange gave.
    processandoDados([this] { enviaPedidoPDV(); });
    // The caller's refresh hook is optional; the form closes whether or not the station asked for
    // effectuation.
    if (AtualizaCaixa)
        AtualizaCaixa();
    Close();
}

void TFormCaixaBalcaoRecebTEF::enviaPedidoPDV()
{
    // Each line the station returns is appended to MemoRetTCP. A true result asks the cashier to
    // effectuate the order at the station.
    const bool fim = kv::EnviaPedidoPDV(
        EditHost->Text(), EditPorta->Text(), [this](const QString &l) { MemoRetTCP->appendPlainText(l); },
        EsperasPDV);
    if (fim)
        ::Mensagem(QStringLiteral("Favor efetivar pedido no PDV."), 8);
}

void TFormCaixaBalcaoRecebTEF::abreNotaNFe()
{
    const QString sql = kv::SQLNotaNFeRecebimento(NotaFiscal(), CodigoEmpresa);
    // The statement is kept beside the logs for support.
    QFile arquivo(kv::PastaTrabalhoCaixa() + QStringLiteral("sqlnfe.txt"));
    // The file is overwritten on every opening; if it cannot be opened, the query still runs.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        arquivo.write(sql.toUtf8());
    QueryNF->Close();
    QueryNF->SQL.SetText(sql);
    QueryNF->Open();
    // The log restarts for each attempt, so the bobina shows only this send or consultation.
    MemoLog->Clear();
}

void TFormCaixaBalcaoRecebTEF::TransmiteNFe()
{
    abreNotaNFe();
    // Sending is tried only when generation succeeded; either failure shows the panel for a retry.
    if (!DMNFe->GerarNFe(QueryNF.get()) || !DMNFe->EnviarNFe(QueryNF.get())) {
        PanelEnviarNota->SetVisible(true);
        return;
    }
    // Success is judged by the note having a protocol, not by the send result. With one, the form
    // moves on to page 2, whose entry work loads the receipt.
    if (!kv::ProtocoloNFeRecebimento(NotaFiscal()).isEmpty()) {
        PanelEnviarNota->SetVisible(false);
        SelecionaPagina(PageControl1->ActivePageIndex() + 1);
    } else {
        PanelEnviarNota->SetVisible(true);
    }
}

void TFormCaixaBalcaoRecebTEF::ConsultaNFe()
{
    abreNotaNFe();
    if (!DMNFe->GerarNFe(QueryNF.get())) {
        PanelEnviarNota->SetVisible(true);
        return;
    }
    // The consultation's own outcome is not read; as in TransmiteNFe, only the stored protocol
    // decides.
    DMNFe->ConsultaNotasNaoConfirmadas(QueryNF.get());
    if (!kv::ProtocoloNFeRecebimento(NotaFiscal()).isEmpty()) {
        PanelEnviarNota->SetVisible(false);
        SelecionaPagina(PageControl1->ActivePageIndex() + 1);
    } else {
        PanelEnviarNota->SetVisible(true);
    }
}

void TFormCaixaBalcaoRecebTEF::bbEnviarNFeClick(TObject *)
{
    TransmiteNFe();
}

void TFormCaixaBalcaoRecebTEF::bbConsultarClick(TObject *)
{
    ConsultaNFe();
}

void TFormCaixaBalcaoRecebTEF::AdicionaLinhaLog(const QString &texto)
{
    // Events are pumped before and after so the view repaints during long module work. Each entry
    // ends in <br> because the memo text is loaded as HTML.
    QCoreApplication::processEvents();
    MemoLog->appendPlainText(texto + QStringLiteral("<br>"));
    CarregaHTML(wbBobina, MemoLog->Text());
    QCoreApplication::processEvents();
    RolaNavegadorFim(wbBobina);
}

// --- observers -------------------------------------------------------------------

int TFormCaixaBalcaoRecebTEF::Mensagem(const QString &Texto, int Flags, int Codigo)
{
    // Codigo 6 is answered yes and 7 is answered 0 without showing anything; any other code is
    // shown, with Flags cut to 8 bits.
    if (Codigo == 6)
        return mrYes;
    if (Codigo == 7)
        return 0;
    return ::Mensagem(Texto, quint8(Flags));
}

void TFormCaixaBalcaoRecebTEF::Aviso(const QString &Texto)
{
    AdicionaLinhaLog(Texto);
}

// Notifications the receipt has no use for are accepted and dropped.
void TFormCaixaBalcaoRecebTEF::NotaAtual(const QString &) {}

void TFormCaixaBalcaoRecebTEF::Status(const QString &Texto)
{
    AdicionaLinhaLog(Texto);
}

void TFormCaixaBalcaoRecebTEF::ResultadoDPEC(const QString &, const QString &, const QString &, const QString &) {}

void TFormCaixaBalcaoRecebTEF::ResultadoNota(const QString &Numero, const QString &Chave, const QString &Situacao,
                                             const QString &Motivo, int)
{
    // The captions are padded so the values line up in the bobina, one log line each.
    for (const QString &l : kv::BlocoResultadoNFe({QStringLiteral("      Numero :"), QStringLiteral("      Chave  :"),
                                                 QStringLiteral("      Status :"), QStringLiteral("      Motivo :")},
                                                Numero, Chave, Situacao, Motivo))
        AdicionaLinhaLog(l);
}

void TFormCaixaBalcaoRecebTEF::Log(const QString &Texto)
{
    AdicionaLinhaLog(Texto);
}

void TFormCaixaBalcaoRecebTEF::ResultadoNFCe(const QString &Numero, const QString &Chave, const QString &Situacao,
                                             const QString &Motivo, const QString &, const QString &,
                                             const QString &)
{
    for (const QString &l :
         kv::BlocoResultadoNFe({QStringLiteral("      Numero   :"), QStringLiteral("      Chave    :"),
                                QStringLiteral("      Status   :"), QStringLiteral("      Motivo   :")},
                               Numero, Chave, Situacao, Motivo))
        AdicionaLinhaLog(l);
}

void TFormCaixaBalcaoRecebTEF::AtualizarBobina()
{
    // Redraws the whole log into the view and scrolls to its end, like AdicionaLinhaLog without
    // adding a line.
    CarregaHTML(wbBobina, MemoLog->Text());
    QCoreApplication::processEvents();
    RolaNavegadorFim(wbBobina);
}

void TFormCaixaBalcaoRecebTEF::AdicionarLogTEF(const QString &Texto)
{
    MemoLogTEF->appendPlainText(Texto);
}

void TFormCaixaBalcaoRecebTEF::HabilitarTela(bool Habilita)
{
    // Disables the whole form, so no button or key handler works until the module enables it
    // again.
    setEnabled(Habilita);
}

void TFormCaixaBalcaoRecebTEF::MudouEstado(TRURoECFEstado Anterior, TRURoECFEstado Atual)
{
    AdicionarLogTEF(QStringLiteral("Anterior: ") + NomeEstadoECF(Anterior));
    AdicionarLogTEF(QStringLiteral("Atual: ") + NomeEstadoECF(Atual));
}

void TFormCaixaBalcaoRecebTEF::TrazerParaFrente()
{
    BringToFront();
}

// --- payment lines -----------------------------------------------------------------

void TFormCaixaBalcaoRecebTEF::CarregaRecebimento()
{
    // The totals are written first because CalculaRestaTroco reads them back from the edits. The
    // footer labels reset to 0 before the instalments are reopened.
    const int nota = NotaFiscal();
    EditTotal->SetText(kv::RecebimentoCaixaBalcao::TotalReceber(nota, m_empresa).format(kMoeda));
    EditTotalPago->SetText(kv::RecebimentoCaixaBalcao::TotalPago(nota, m_empresa).format(kMoeda));
    CalculaRestaTroco();
    lbValorTotalCprpg->SetCaption(QStringLiteral("0"));
    lbValorTotalDoc->SetCaption(QStringLiteral("0"));
    Recebimento.Abre(nota, m_empresa);
    ProximaParcela();
    if (Recebimento.SemParcelas())
        SelecionaPagina(PageControl1->ActivePageIndex() + 1);
}

void TFormCaixaBalcaoRecebTEF::ProximaParcela()
{
    // With no instalments the entry fields keep their texts.
    if (Recebimento.SemParcelas())
        return;
    // The first instalment is marked and its values fill the entry line. The row's tcdes then
    // overrides what the lookup found, and the bank is set after the cheque check, so BancoAtual
    // shows even for a type that is no cheque.
    Recebimento.MarcaPrimeira();
    mostraTotalMarcado();
    TDataSet *p = &Recebimento.QueryCPRPG;
    EditDtVenc->SetText(Recebimento.VencimentoAtual().toString(QStringLiteral("dd/MM/yyyy")));
    EditTCCod->SetText(p->FieldByName(QStringLiteral("cprpgtccod"))->AsString());
    m_lookupTC->ExecutarLookup(EditTCCod);
    VerificaCobrancaCheque();
    EditTCDes->SetText(p->FieldByName(QStringLiteral("tcdes"))->AsString());
    EditBanco->SetText(Recebimento.BancoAtual());
    EditDocV->SetText(p->FieldByName(QStringLiteral("cprpgv"))->AsDecimal().format(kMoeda));
    kv::FocaSePossivel(EditDocV);
}

void TFormCaixaBalcaoRecebTEF::VerificaCobrancaCheque()
{
    // The query returns the code only for types whose tctdoc contains CH; a positive result keeps
    // the cheque fields, anything else clears bank, agency and account.
    if (RetornaValor(QStringLiteral("select tccod from tc where tctdoc like '%CH%' and tccod =:0"),
                     EditTCCod->Text().trimmed().toInt())
            .toInt()
        > 0)
        return;
    EditBanco->SetText(QString());
    EditAg->SetText(QString());
    EditCC->SetText(QString());
    kv::FocaSePossivel(EditDocV);
}

void TFormCaixaBalcaoRecebTEF::BitBtn7Click(TObject *)
{
    // Created once, owned by this form and reused; its FormShow clears Confirmado on every
    // showing.
    if (!FormDetalheCheque)
        FormDetalheCheque = new TFormCaixaBalcaoRecebDetTEF(this);
    FormDetalheCheque->ShowModal();
    if (!FormDetalheCheque->Confirmado)
        return;
    // Copied only after OK; the hidden fields then travel with the next line added.
    EditDocNum->SetText(FormDetalheCheque->EditNum->Text());
    EditBanco->SetText(FormDetalheCheque->EditBanCod->Text());
    EditAg->SetText(FormDetalheCheque->EditAg->Text());
    EditCC->SetText(FormDetalheCheque->EditCC->Text());
    kv::FocaSePossivel(EditDocV);
}

bool TFormCaixaBalcaoRecebTEF::validaCobranca()
{
    // Each refusal shows the text, moves focus to the faulty field and returns false, so each
    // check reads as one return.
    const auto recusa = [](const QString &texto, QWidget *foco) {
        ::Mensagem(texto, 4);
        kv::FocaSePossivel(foco);
        return false;
    };
    if (EditCxCod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Caixa."), EditCxCod);
    if (EditTCCod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Tipo de Cobrança."), EditTCCod);
    // Any digit counts as a date typed; a blank mask has none.
    bool digito = false;
    for (const QChar c : EditDtVenc->Text())
        digito = digito || c.isDigit();
    if (!digito)
        return recusa(QStringLiteral("Informe a Data de Vencimento da Cobrança."), EditDtVenc);
    // A code or an amount that is no number is refused as typed, never read
    // as its digits (105 for "10+5") nor as 0.
    if (int cobranca = 0; !kv::LeInteiroDigitado(EditTCCod->Text(), &cobranca))
        return recusa(ValorInvalidoCampo(QStringLiteral("Cobrança")), EditTCCod);
    if (!kv::TextoNumerico(EditDocV->Text()))
        return recusa(ValorInvalidoCampo(QStringLiteral("Valor")), EditDocV);
    // An empty, zero or negative amount is reset to "0" before the refusal; for example "-5,00" is
    // refused and shows 0.
    if (EditDocV->Text().trimmed().isEmpty() || TextoParaValor(EditDocV->Text()) <= Decimal()) {
        EditDocV->SetText(QStringLiteral("0"));
        return recusa(QStringLiteral("O valor da parcela deve ser maior que zero."), EditDocV);
    }
    return true;
}

void TFormCaixaBalcaoRecebTEF::AdicionaCobranca()
{
    if (!validaCobranca())
        return;
    // Only a line that passed validation reaches the wait window; a BaseException from adding or
    // effectuating is shown as a message.
    processandoDados([this] { adicionaLinha(); });
}

void TFormCaixaBalcaoRecebTEF::adicionaLinha()
{
    {
        kv::LinhaCobranca linha;
        linha.vencimento = EditDtVenc->Text();
        linha.cobranca = EditTCCod->Text().trimmed().toInt();
        linha.valor = TextoParaValor(EditDocV->Text());
        linha.banco = EditBanco->Text();
        linha.agencia = EditAg->Text();
        linha.conta = EditCC->Text();
        linha.numero = EditDocNum->Text();
        // The footer always shows the typed lines' total, whatever the inclusion reported.
        const bool falta = Recebimento.IncluiDocumento(linha);
        lbValorTotalDoc->SetCaption(Recebimento.TotalLinhas.format(kMoeda));
        // While the call reports an amount still missing, the line is cleared and the rest
        // proposed; otherwise the lines are effectuated on the typed cash register.
        if (falta) {
            limpaLinha();
            propoeRestante();
        } else {
            try {
                Recebimento.Efetiva(EditCxCod->Text().trimmed().toInt());
            } catch (...) {
                lbValorTotalDoc->SetCaption(Recebimento.TotalLinhas.format(kMoeda));
                throw;
            }
            limpaLinha();
            // With no open instalment left this lands on the settled ones.
            CarregaRecebimento();
        }
    }
}

void TFormCaixaBalcaoRecebTEF::propoeRestante()
{
    // Proposes the missing amount with the current instalment's due date and bank, with focus on
    // the date for the next line.
    EditDocV->SetText(Recebimento.Falta().format(kMoeda));
    EditDtVenc->SetText(Recebimento.VencimentoAtual().toString(QStringLiteral("dd/MM/yyyy")));
    EditBanco->SetText(Recebimento.BancoAtual());
    kv::FocaSePossivel(EditDtVenc);
}

// Agency, account and cheque number are not cleared; they stay until the cheque dialog or
// VerificaCobrancaCheque replaces them.
void TFormCaixaBalcaoRecebTEF::limpaLinha()
{
    EditDtVenc->SetText(QString());
    EditTCCod->SetText(QString());
    EditTCDes->SetText(QString());
    EditBanco->SetText(QString());
    EditDocV->SetText(QString());
}

void TFormCaixaBalcaoRecebTEF::mostraTotalMarcado()
{
    // Shows the total of the instalments marked in the open grid.
    lbValorTotalCprpg->SetCaption(Recebimento.Total.format(kMoeda));
}

void TFormCaixaBalcaoRecebTEF::DBGridCprpgDblClick(TObject *)
{
    // The server's time is taken as payment date before the toggle, so the marking uses the server
    // clock.
    Recebimento.DataPagamento = DataHoraServidor();
    Recebimento.Alterna(Recebimento.QueryCPRPG);
    mostraTotalMarcado();
}

void TFormCaixaBalcaoRecebTEF::DBGridCprpgTitleClick(int coluna)
{
    TColumn *c = DBGridCprpg->Columns(coluna);
    // A click on the check column's title marks or unmarks every instalment. The title caption
    // carries the marking state in and out, and an empty state is shown as a space so the title is
    // never blank.
    if (c->FieldName() == QLatin1String("check")) {
        Recebimento.DataPagamento = DataHoraServidor();
        Recebimento.TituloMarca = c->Title()->Caption().trimmed();
        Recebimento.MarcaTodas(Recebimento.QueryCPRPG);
        c->Title()->SetCaption(Recebimento.TituloMarca.isEmpty() ? QStringLiteral(" ") : Recebimento.TituloMarca);
        lbValorTotalCprpg->SetCaption(Recebimento.Total.format(u"##,#0.00"));
    } else if (Recebimento.QueryCPRPG.FindField(c->FieldName())) {
        // Other columns open a search on their field, but only when the field exists in the
        // instalment query.
        kv::BuscaNaColuna(&Recebimento.QueryCPRPG, c->FieldName(), c->Title()->Caption(),
                      QStringLiteral("Busca de Parcelas"), QStringLiteral("Parcela não encontrada."));
    }
}

void TFormCaixaBalcaoRecebTEF::DBGridDocDblClick(TObject *)
{
    TDataSet *doc = &Recebimento.QueryDoc;
    // A closed or empty list does nothing. Documents paid by card through TEF can never be deleted
    // here.
    if (!doc->Active() || doc->IsEmpty())
        return;
    if (Recebimento.DocumentoCartao()) {
        ::Mensagem(QStringLiteral("Não é possível excluir um documento pago com TEF."), 4);
        return;
    }
    if (::Mensagem(QStringLiteral("Tem certeza que deseja excluir esse documento?"), 16) != mrYes)
        return;
    // After a deletion the footer is refreshed and the missing amount proposed again as the next
    // line.
    Recebimento.ExcluiDocumento();
    lbValorTotalDoc->SetCaption(Recebimento.TotalLinhas.format(kMoeda));
    propoeRestante();
}

void TFormCaixaBalcaoRecebTEF::CalculaRestaTroco()
{
    // The formatted totals are parsed back from their edits, so the edits must already hold the
    // current values.
    const kv::RestaTroco r =
        kv::CalculaRestaTroco(TextoParaValor(EditTotal->Text()), TextoParaValor(EditTotalPago->Text()));
    EditResta->SetText(r.resta.format(kMoeda));
    EditTroco->SetText(r.troco.format(kMoeda));
}

void TFormCaixaBalcaoRecebTEF::MostraParcelasEfetivadas()
{
    // The settled list is reopened for the note, and the totals are copied from page 2 as they
    // stood when it was left.
    Recebimento.AbreEfetivados(NotaFiscal(), m_empresa);
    EditEfTotal->SetText(EditTotal->Text());
    EditEfTotalPago->SetText(EditTotalPago->Text());
    EditEfResta->SetText(EditResta->Text());
    EditEfTroco->SetText(EditTroco->Text());
}
