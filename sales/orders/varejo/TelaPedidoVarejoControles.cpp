// The retail, approval and fiscal coupon order screens' controls and the
// keys and code fields they are wired to; what the events do is in
// TelaPedidoVarejo.cpp and its companions.

#include "sales/orders/varejo/TelaPedidoVarejo.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasBematech.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/PlanoNegociado.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMConf.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVariantList>

namespace telapedidovarejo {

// Builds the order screen's widgets for three variants (retail, approval and fiscal coupon) and
// connects their events to the screen's handlers. Small helpers in the local namespace make boxes,
// lookup buttons, data-bound boxes, labels, panels and memos at fixed pixel positions. The
// constructor calls the builders in the order each one needs: first the toolbar and title, then
// the variant's header, which makes PageControl1 and the tab pages, then the items, the retail
// payment page, and last the wiring of code fields and keys. Several member names stand for
// different columns in different variants (DBEdit9, DBEdit17, DBEdit19, DBEdit2), so each must be
// read with the variant in mind. Both queries are opened at the end of the constructor, after all
// their calculated fields and events are set.
TEdit *texto(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = true)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

// Makes the lookup button beside a code box. It shows "..." and takes no focus, so Tab moves from
// the code box straight to the next box and the button is reached only by mouse.
TBitBtn *lista(QWidget *pai, const char *nome, int x, int y)
{
    TBitBtn *b = kv::BotaoBusca(pai, nome, x, y);
    b->SetCaption(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TDBEdit *dado(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, int x, int y, int largura)
{
    return kv::EditDoCampo(pai, fonte, nome, coluna, x, y, largura);
}

TLabel *rotulo(QWidget *pai, const char *titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo, x, y);
}

TPanel *painel(QWidget *pai, const char *nome, TAlign alinhamento, int tamanho)
{
    auto *p = new TPanel(pai);
    p->SetName(QString::fromLatin1(nome));
    p->SetAlign(alinhamento);
    // Only the side that matches the alignment is sized: height for a top or bottom panel, width
    // for a left or right one, and neither for a client panel, which takes whatever room is left.
    if (alinhamento == alTop || alinhamento == alBottom)
        p->SetHeight(tamanho);
    else if (alinhamento != alClient)
        p->SetWidth(tamanho);
    return p;
}

TMemo *memo(QWidget *pai, const char *nome, int x, int y, int largura, int altura)
{
    auto *m = new TMemo(pai);
    m->SetName(QString::fromLatin1(nome));
    m->SetBounds(x, y, largura, altura);
    return m;
}

} // namespace telapedidovarejo

using namespace telapedidovarejo;

namespace kv {

TelaPedidoVarejo::TelaPedidoVarejo(TelaPV tela, QWidget *parent)
    : TFormBase(parent), Variacao(Variante(tela)), Canal(QString::fromLatin1(Variante(tela).canal))
{
    // aprovacao is true for both the approval and the fiscal coupon screens, and ecf then narrows
    // it. So "approval only" is written as aprovacao && !ecf throughout, and a plain aprovacao
    // test also covers the fiscal coupon screen.
    const bool aprovacao = tela != TelaPV::Varejo;
    const bool ecf = tela == TelaPV::ECF;
    SetName(QString::fromLatin1(Variacao.nome));
    SetKeyPreview(true);
    resize(1000, 680);
    if (ecf)
        SetCaption(QStringLiteral("ECF - Emissor de Cupom Fiscal"));
    else if (aprovacao)
        SetCaption(QStringLiteral("Aprovação de Pedidos de Venda - Telemarketing"));
    else
        SetCaption(QStringLiteral("Manutenção de Pedidos de Venda - ") + NomeClienteVarejo());

    // Each query is prepared from its cached SQL, and its second parameter is bound to 0 so that
    // the Open at the end of the constructor runs with a set value.
    auto prepara = [](TQuery &q, TUpdateSQL &us, TDataSource &ds, const char *nome, const QString &sql) {
        PreparaConsultaCache(q, us, ds, nome, sql);
        q.Params[1].SetAsInteger(0);
    };
    prepara(QueryPV, UsPV, DsPV, "QueryPV", SQLDadosPedidoVarejo(QStringLiteral("QueryPV")));
    // The order of the show handler's statement, so that an order shown
    // before the screen is binds its items alike.
    prepara(QueryPVI, UsPVI, DsPVI, "QueryPVI", SQLDadosPedidoVarejo(QStringLiteral("QueryPVI")));
    // Calculated fields are added here, before the Open. Only retail gets Localidade, Cidade is
    // added on every screen, and uf is added after the branch so every screen has it.
    if (!aprovacao) {
        QueryPV.AddField(QStringLiteral("Localidade"), ftString, fkCalculated, 254);
        QueryPV.AddField(QStringLiteral("Cidade"), ftString, fkCalculated, 50);
    } else {
        QueryPV.AddField(QStringLiteral("Cidade"), ftString, fkCalculated, 50);
    }
    QueryPV.AddField(QStringLiteral("uf"), ftString, fkCalculated, 2);

    constroiBarra();
    // The approval screen shows a fixed title. Retail and fiscal coupon show their caption in
    // upper case, e.g. "ECF - EMISSOR DE CUPOM FISCAL".
    PanelTitulo = new TPanel(
        this, aprovacao && !ecf ? QStringLiteral("APROVAÇÃO DE PEDIDOS DE VENDA - TELEMARKETING")
                                : Caption().toUpper());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    // PanelCodigo sits at the right end of the title bar, from x 780 to 980.
    PanelCodigo = new TPanel(PanelTitulo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->setGeometry(780, 2, 200, 24);

    // The header builder must run before constroiItens and constroiEfetivacao. It creates
    // PageControl1, TabItens and, on retail only, TabEfetivacao, which those two builders place
    // their controls on. That is why the payment page is built only when not aprovacao.
    if (ecf)
        constroiCabecalhoECF();
    else if (aprovacao)
        constroiCabecalhoAprovacao();
    else
        constroiCabecalhoVarejo();
    constroiItens();
    if (!aprovacao)
        constroiEfetivacao();
    // The wiring runs after every builder, because its lambdas and loops use the member pointers
    // the builders have just set. Each assignment replaces any earlier handler on the same event.
    ligaCamposCodigo();
    ligaTeclas();
    ligaPosGravacao();
    ligaEntradaItens();
    ligaDescontoPedido();

    DsPV.OnStateChange = [this](TDataSource *s) { DsPVStateChange(s); };
    QueryPV.OnNewRecord = [this](TDataSet *d) { QueryPVNewRecord(d); };
    // The header's money as "#,##0.00" beside the footer's sub-total.
    QueryPV.AfterOpen = [](TDataSet *d) {
        for (const char *nome : {"pvvt", "pvvtate", "pvfrete", "pv_seguro", "pvvldesc"})
            if (TField *f = d->FindField(QString::fromLatin1(nome)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    QueryPV.AfterCancel = [this](TDataSet *d) { QueryPVAfterCancel(d); };
    QueryPV.AfterScroll = [this](TDataSet *d) { QueryPVAfterScroll(d); };
    QueryPV.BeforeEdit = [this](TDataSet *d) { QueryPVBeforeEdit(d); };
    QueryPV.BeforePost = [this](TDataSet *d) { QueryPVBeforePost(d); };
    QueryPV.AfterPost = [this](TDataSet *d) { QueryPVAfterPost(d); };
    // Retail fills its calculated fields in QueryPVCalcFields. The approval and fiscal coupon
    // screens get an AfterEdit handler instead and no calculated-field handler.
    if (!aprovacao)
        QueryPV.OnCalcFields = [this](TDataSet *d) { QueryPVCalcFields(d); };
    else
        QueryPV.AfterEdit = [this](TDataSet *d) { QueryPVAfterEdit(d); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnDestroy = [this](TObject *s) { FormDestroy(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    // The key-up and page-change handlers are wired only on retail, even though every variant
    // creates PageControl1.
    if (!aprovacao) {
        OnKeyUp = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyUp(s, k, shift); };
        PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    }

    QueryPV.Open();
    QueryPVI.Open();
    leConfiguracao();
    // Calls the state handler once directly, so the buttons and boxes start out as that handler
    // sets them for the freshly opened dataset.
    DsPVStateChange(&DsPV);
}

void TelaPedidoVarejo::constroiBarra()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const bool ecf = Variacao.tela == TelaPV::ECF;
    // The six common buttons come first, each 60 by 36. The variant's extra buttons follow in the
    // order they are created, then a separator and Exit.
    ToolBar1 = BarraPadrao(this,
                           {{&tbNovo, "tbNovo"},
                            {&tbAlterar, "tbAlterar"},
                            {&tbGravar, "tbGravar"},
                            {&tbExcluir, "tbExcluir"},
                            {&tbBuscar, "tbBuscar"},
                            {&tbImprimir, "tbImprimir"}},
                           60, 36);
    // On the fiscal coupon screen Help comes before its printer buttons. On retail, Help is added
    // after the Z, X and CAT-52 buttons. On approval, Help is followed by the client analysis
    // button.
    if (ecf) {
        tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
        tbRedZ = new TToolButton(ToolBar1, QStringLiteral("tbRedZ"), QStringLiteral("Red.Z"),
                                 QStringLiteral("Redução Z"));
        tbLeitX = new TToolButton(ToolBar1, QStringLiteral("tbLeitX"), QStringLiteral("Leit. X"),
                                  QStringLiteral("Leitura X"));
        ToolButton2 = new TToolButton(ToolBar1, QStringLiteral("ToolButton2"), QStringLiteral("Lei. Fiscal"),
                                      QStringLiteral("Leitura da Memória Fiscal"));
    } else if (!aprovacao) {
        ToolButton2 = new TToolButton(ToolBar1, QStringLiteral("ToolButton2"), QStringLiteral("Red. Z"),
                                      QStringLiteral("Redução Z"));
        ToolButton6 = new TToolButton(ToolBar1, QStringLiteral("ToolButton6"), QStringLiteral("Leit.X"),
                                      QStringLiteral("Leitura X"));
        tbCat52 = new TToolButton(ToolBar1, QStringLiteral("tbCat52"), QStringLiteral("Cat52"),
                                  QStringLiteral("Arquivo CAT-52"));
    }
    if (!ecf)
        tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
    if (aprovacao && !ecf)
        tbExtrato = new TToolButton(ToolBar1, QStringLiteral("tbExtrato"), QStringLiteral("Análise"),
                                    QStringLiteral("Análise do Cliente"));
    ToolBar1->AddSeparator();
    tbSair = BotaoPadrao(ToolBar1, "tbSair");

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    if (ecf) {
        // The fiscal coupon screen reuses the retail Z-reduction and X-reading handlers under
        // other button names. Its own ToolButton2 runs the fiscal-memory reading, not the Z
        // reduction that retail's ToolButton2 runs.
        tbRedZ->OnClick = [this](TObject *s) { ToolButton2Click(s); };
        tbLeitX->OnClick = [this](TObject *s) { ToolButton6Click(s); };
        ToolButton2->OnClick = [this](TObject *s) { LeituraMemoriaFiscalClick(s); };
    } else if (ToolButton2) {
        ToolButton2->OnClick = [this](TObject *s) { ToolButton2Click(s); };
        ToolButton6->OnClick = [this](TObject *s) { ToolButton6Click(s); };
        tbCat52->OnClick = [this](TObject *s) { tbCat52Click(s); };
    }
    // tbExtrato is created only on the approval screen.
    if (tbExtrato)
        tbExtrato->OnClick = [this](TObject *s) { tbExtratoClick(s); };
}

TPanel *TelaPedidoVarejo::constroiRodape(std::initializer_list<TotalPV> totais)
{
    TPanel *rodape = painel(this, "PanelRodape", alBottom, 48);
    // Totals are laid out left to right, each with its label at y 2 over a 110 px box at y 18, in
    // slots 118 px wide. Eight totals start at x 8, 126, 244 and so on up to 834.
    int x = 8;
    for (const TotalPV &t : totais) {
        rotulo(rodape, t.titulo, x, 2);
        // A total with a column gets a box bound to DsPV. One without a column gets a plain box,
        // read-only when its entry says so; Edit11, the sub-total, is passed true.
        if (t.dado)
            *t.dado = dado(rodape, &DsPV, t.nome, t.coluna, x, 18, 110);
        else
            *t.livre = texto(rodape, t.nome, x, 18, 110, t.somenteLeitura);
        x += 118;
    }
    return rodape;
}

TLabel *TelaPedidoVarejo::linhaCodigo(QWidget *pai, const char *titulo, int x, int y, int largura, const CampoLinha &c)
{
    // A code row is a label, then 16 px lower a 70 px bound code box, the lookup button 2 px after
    // it, and the read-only description 26 px after the button. The label is returned so a caller
    // can keep it, as with LabelRCA.
    TLabel *l = rotulo(pai, titulo, x, y);
    *c.codigo = dado(pai, &DsPV, c.nomeCodigo, c.coluna, x, y + 16, 70);
    *c.botao = lista(pai, c.nomeBotao, x + 72, y + 16);
    *c.descricao = texto(pai, c.nomeDescricao, x + 98, y + 16, largura);
    return l;
}

void TelaPedidoVarejo::constroiCabecalhoVarejo()
{
    // Bottom panel of totals and side panel of the order's situation.
    constroiRodape({{"(+)Frete", "DBEdit5", "pvfrete", &DBEdit5},
                    {"(+)Seguro", "DBEdit18", "pv_seguro", &DBEdit18},
                    {"R$ Desc.", "DBEdit19", "pvdesc", &DBEdit19},
                    {"% Desc", "Edit10", nullptr, nullptr, &Edit10},
                    {"Índice", "DBEdit17", "pv_indice", &DBEdit17},
                    {"Total", "DBEditValor", "pvvt", &DBEditValor},
                    {"Sub.Total", "Edit11", nullptr, nullptr, &Edit11, true},
                    {"Valor Atendido", "DBEdit2", "pvvtate", &DBEdit2}});
    // The order total and the amount served are only displayed on retail, never typed.
    DBEditValor->SetReadOnly(true);
    DBEdit2->SetReadOnly(true);

    auto *lado = painel(this, "PanelLateral", alRight, 200);
    rotulo(lado, "Programado P/", 8, 8);
    DBEditProgramado = dado(lado, &DsPV, "DBEditProgramado", "pvdprog", 8, 24, 110);
    rotulo(lado, "Cnpj/CPF ECF", 8, 52);
    DBEdit9 = dado(lado, &DsPV, "DBEdit9", "pv_cnpjcpf_ecf", 8, 68, 180);
    // The situation choices come from the variant. The group is disabled, so it only shows the
    // order's situation and the user cannot change it.
    RGSituacao = new TRadioGroup(lado, QStringLiteral("Situação"));
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetItems(Variacao.situacoes);
    RGSituacao->setGeometry(8, 100, 184, 70);
    RGSituacao->SetEnabled(false);

    // Retail has four pages. TabEfetivacao is the payment page filled by constroiEfetivacao, and
    // TabECF holds the printer's return as read-only text.
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Cabeçalho"));
    TabCabecalho->SetName(QStringLiteral("TabCabecalho"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Itens"));
    TabItens->SetName(QStringLiteral("TabItens"));
    TabEfetivacao = new TTabSheet(PageControl1, QStringLiteral("Efetivação"));
    TabEfetivacao->SetName(QStringLiteral("TabEfetivacao"));
    TabECF = new TTabSheet(PageControl1, QStringLiteral("Retorno da impressora ECF"));
    TabECF->SetName(QStringLiteral("TabECF"));
    MemoECF = memo(TabECF, "MemoECF", 8, 8, 700, 400);
    MemoECF->SetReadOnly(true);

    QWidget *c = TabCabecalho;
    Panel5 = new TPanel(c);
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->setGeometry(560, 8, 200, 24);
    // Code rows are 42 px apart, from y 8 to 176, each with a 400 px description. Only the R.C.A.
    // row's label is kept.
    LabelRCA = linhaCodigo(c, "R.C.A.", 8, 8, 400,
                           {"DBEdit1", "pvparcod", &DBEdit1, "bbRCA", &bbRCA, "EditRCADes", &EditRCADes});
    linhaCodigo(c, "Cliente", 8, 50, 400,
                {"DBEdit4", "pvcliparcod", &DBEdit4, "bbCli", &bbCli, "EditCliDes", &EditCliDes});
    EditCNPJCPFDes = texto(c, "EditCNPJCPFDes", 510, 66, 150);
    linhaCodigo(c, "Cob.", 8, 92, 400, {"DBEdit6", "pvtccod", &DBEdit6, "bbTC", &bbTC, "EditTCDes", &EditTCDes});
    linhaCodigo(c, "Plano Pag.", 8, 134, 400, {"DBEdit7", "pvppcod", &DBEdit7, "bbPP", &bbPP, "EditCPDes", &EditCPDes});
    linhaCodigo(c, "Operação", 8, 176, 400,
                {"DBEdit8", "pvopnfcod", &DBEdit8, "bbOPNF", &bbOPNF, "EditOPNFDes", &EditOPNFDes});
    rotulo(c, "Apelido", 8, 218);
    DBEdit3 = dado(c, &DsPV, "DBEdit3", "pv_apelido", 8, 234, 400);
    rotulo(c, "Observação para Nota Fiscal", 8, 260);
    MemoObs = memo(c, "MemoObs", 8, 276, 660, 80);
    MemoCortes = memo(c, "MemoCortes", 8, 360, 660, 60);
    MemoCortes->SetVisible(false);
    // The tab order runs through the code boxes only (lookup buttons and descriptions are left
    // out), then the nickname and the invoice notes.
    kv::setTabOrder({DBEdit1, DBEdit4, DBEdit6, DBEdit7, DBEdit8, DBEdit3, MemoObs});
}

void TelaPedidoVarejo::constroiCabecalhoAprovacao()
{
    // On this screen DBEdit17 is the discount and DBEdit19 the amount served, unlike retail where
    // they are the index and the discount. ligaTeclas wires them by variant for that reason.
    TPanel *rodape = constroiRodape({{"%Desconto", "Edit10", nullptr, nullptr, &Edit10},
                                     {"(-)Desconto", "DBEdit17", "pvdesc", &DBEdit17},
                                     {"Sub.Total", "Edit11", nullptr, nullptr, &Edit11, true},
                                     {"(+)Frete", "DBEdit10", "pvfrete", &DBEdit10},
                                     {"(+)Seguro", "DBEdit11", "pv_seguro", &DBEdit11},
                                     {"Valor Pedido", "DBEdit12", "pvvt", &DBEdit12},
                                     {"Valor Atendido", "DBEdit19", "pvvtate", &DBEdit19},
                                     {"Índice", "DBEditIndice", "pv_indice", &DBEditIndice}});
    Panel2 = new TPanel(rodape);
    Panel2->SetName(QStringLiteral("Panel2"));
    // Panel2 takes the ninth footer slot, 8 + 118 × 8 = 952, right after the eighth total.
    Panel2->setGeometry(8 + 118 * 8, 10, 60, 30);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Pedido"));
    TabCabecalho->SetName(QStringLiteral("TabCabecalho"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Itens do Pedido"));
    TabItens->SetName(QStringLiteral("TabItens"));
    // Nothing fills these three: their controls have no data source.
    TabDebCred = new TTabSheet(PageControl1, QStringLiteral("Débito/Crédito"));
    TabDebCred->SetName(QStringLiteral("TabDebCred"));
    rotulo(TabDebCred, "Previsto", 8, 8);
    texto(TabDebCred, "EditPrevisto", 8, 24, 120);
    rotulo(TabDebCred, "Acumulado", 140, 8);
    texto(TabDebCred, "EditAcumulado", 140, 24, 120);
    TabExtrato = new TTabSheet(PageControl1, QStringLiteral("Extrato Financeiro do Cliente"));
    TabExtrato->SetName(QStringLiteral("TabExtrato"));
    {
        const char *const campos[] = {"Código",       "Cliente", "Prim.Compra", "Ult.Compra", "Maior.Compra",
                                      "Maior.Atraso", "Vencido", "Bloq",        "Obs.Bloq"};
        // Nine read-only rows 26 px apart, each box named from its y: EditExtrato8, EditExtrato34
        // and so on. After the loop y is 242, which puts the titles label at 246 and its grid at
        // 264.
        int y = 8;
        for (const char *campo : campos) {
            rotulo(TabExtrato, campo, 8, y + 3);
            texto(TabExtrato, (QByteArray("EditExtrato") + QByteArray::number(y)).constData(), 110, y, 300);
            y += 26;
        }
        rotulo(TabExtrato, "Títulos Abertos", 8, y + 4);
        auto *titulos = new TDBGrid(TabExtrato);
        titulos->SetName(QStringLiteral("DBGridTitulos"));
        titulos->setGeometry(8, y + 22, 900, 200);
    }
    TabHistorico = new TTabSheet(PageControl1, QStringLiteral("Hisórico de compras do cliente"));
    TabHistorico->SetName(QStringLiteral("TabHistorico"));
    for (const char *nome : {"DBGridNotas", "DBGridItensNota"}) {
        auto *g = new TDBGrid(TabHistorico);
        g->SetName(QString::fromLatin1(nome));
        g->setGeometry(8, nome[10] == 'I' ? 230 : 8, 900, 210);
    }
    TabPalm = new TTabSheet(PageControl1, QStringLiteral("Retorno do Palm"));
    TabPalm->SetName(QStringLiteral("TabPalm"));
    // The Palm page shows pvretornofv from DsPV as read-only text.
    MemoRetornoFV = new TDBMemo(TabPalm);
    MemoRetornoFV->SetName(QStringLiteral("MemoRetornoFV"));
    MemoRetornoFV->SetBounds(8, 8, 800, 400);
    MemoRetornoFV->SetDataSource(&DsPV);
    MemoRetornoFV->SetDataField(QStringLiteral("pvretornofv"));
    MemoRetornoFV->SetReadOnly(true);

    QWidget *c = TabCabecalho;
    Panel7 = new TPanel(c);
    Panel7->SetName(QStringLiteral("Panel7"));
    Panel7->setGeometry(4, 4, 960, 52);
    // The top row holds R.C.A., order date, status, remote order code and item count. Status and
    // count are read-only, and the remote order label starts disabled.
    LabelRCA = linhaCodigo(Panel7, "R.C.A.", 8, 4, 380,
                           {"DBEdit1", "pvparcod", &DBEdit1, "bbRCA", &bbRCA, "EditRCADes", &EditRCADes});
    rotulo(Panel7, "Data do Pedido", 500, 4);
    DBEdit9 = dado(Panel7, &DsPV, "DBEdit9", "pvdlanc", 500, 20, 140);
    rotulo(Panel7, "Sta", 650, 4);
    DBEdit21 = dado(Panel7, &DsPV, "DBEdit21", "pvsta", 650, 20, 40);
    DBEdit21->SetReadOnly(true);
    LabelCodRem = rotulo(Panel7, "Ped Remoto", 700, 4);
    LabelCodRem->SetEnabled(false);
    DBEditCod = dado(Panel7, &DsPV, "DBEditCod", "pvcodrem", 700, 20, 120);
    rotulo(Panel7, "Qtde. Itens", 830, 4);
    DBEdit3 = dado(Panel7, &DsPV, "DBEdit3", "pvqtdetitens", 830, 20, 80);
    DBEdit3->SetReadOnly(true);

    Panel8 = new TPanel(c);
    Panel8->SetName(QStringLiteral("Panel8"));
    Panel8->setGeometry(4, 60, 960, 190);
    linhaCodigo(Panel8, "Cliente", 8, 4, 350,
                {"DBEdit4", "pvcliparcod", &DBEdit4, "bbCli", &bbCli, "EditCliDes", &EditCliDes});
    sbCli = new TSpeedButton(Panel8, QStringLiteral("+"));
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->setGeometry(460, 20, 22, 22);
    rotulo(Panel8, "C.N.P.J./C.P.F.", 490, 4);
    EditCNPJCPFDes = texto(Panel8, "EditCNPJCPFDes", 490, 20, 150);
    rotulo(Panel8, "Nome Fantasia", 650, 4);
    EditFantDes = texto(Panel8, "EditFantDes", 650, 20, 300);
    linhaCodigo(Panel8, "Plano", 8, 46, 350, {"DBEdit7", "pvppcod", &DBEdit7, "bbPP", &bbPP, "EditCPDes", &EditCPDes});
    rotulo(Panel8, "Limite Disponível", 490, 46);
    EditLimDispDes = texto(Panel8, "EditLimDispDes", 490, 62, 150);
    rotulo(Panel8, "Limite", 650, 46);
    EditLimDes = texto(Panel8, "EditLimDes", 650, 62, 150);
    linhaCodigo(Panel8, "Cobrança", 8, 88, 350,
                {"DBEdit6", "pvtccod", &DBEdit6, "bbTC", &bbTC, "EditTCDes", &EditTCDes});
    rotulo(Panel8, "Avalista", 490, 88);
    // The guarantor's code box is hidden. Its lookup button and description take its place, so the
    // guarantor is chosen through the button.
    DBEdit2 = dado(Panel8, &DsPV, "DBEdit2", "pvavalparcod", 490, 104, 60);
    DBEdit2->SetVisible(false);
    bbAval = lista(Panel8, "bbAval", 490, 104);
    EditAvalDes = texto(Panel8, "EditAvalDes", 516, 104, 300);
    linhaCodigo(Panel8, "R.C.A. Alternativo", 8, 130, 350,
                {"DBEdit20", "pvrcaaltparcod", &DBEdit20, "bbRCAAlt", &bbRCAAlt, "EditRCAAltDes", &EditRCAAltDes});
    // Three columns keep the situation choices on the 50 px high group's two lines or fewer.
    RGSituacao = new TRadioGroup(Panel8, QStringLiteral("Situação"));
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetItems(Variacao.situacoes);
    RGSituacao->SetColumns(3);
    RGSituacao->setGeometry(490, 130, 300, 50);
    DBCheckAcompanhamento =
        MarcaDoCampo(Panel8, &DsPV, "DBCheckAcompanhamento", "pvacompanhamento", "Acompanhamento", 800, 134);
    DBCheckIEAcompanhamento = MarcaDoCampo(Panel8, &DsPV, "DBCheckIEAcompanhamento", "pv_acompanhamento_inscrestadual",
                                           "I.E. para NF AComp.", 800, 158);

    Panel4 = new TPanel(c);
    Panel4->SetName(QStringLiteral("Panel4"));
    Panel4->setGeometry(4, 254, 960, 52);
    linhaCodigo(Panel4, "Operação", 8, 4, 350,
                {"DBEdit8", "pvopnfcod", &DBEdit8, "bbOPNF", &bbOPNF, "EditOPNFDes", &EditOPNFDes});
    rotulo(Panel4, "UF", 470, 4);
    DBEditUF = dado(Panel4, &DsPV, "DBEditUF", "pvufmf", 470, 20, 40);
    bbUF = lista(Panel4, "bbUF", 512, 20);
    rotulo(Panel4, "Programado P/", 550, 4);
    DBEditProgramado = dado(Panel4, &DsPV, "DBEditProgramado", "pvdprog", 550, 20, 110);
    rotulo(Panel4, "Ped Cli", 680, 4);
    DBEditPedCli = dado(Panel4, &DsPV, "DBEditPedCli", "pvpedcli", 680, 20, 150);

    PageControl2 = new TPageControl(c);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->setGeometry(4, 310, 960, 150);
    // Each observation memo gets its own page. memos and nomes are paired by index, so both must
    // keep the same order and hold three entries, the count the loop uses.
    const std::pair<const char *, TMemo **> memos[] = {{"Observação da Nota Fiscal", &MemoObs},
                                                       {"Observação do Pedido", &MemoObsPv},
                                                       {"Obeservação do Mapeamento", &MemoObsMap}};
    const char *const nomes[] = {"MemoObs", "MemoObsPv", "MemoObsMap"};
    for (int i = 0; i < 3; ++i) {
        auto *aba = new TTabSheet(PageControl2, QString::fromUtf8(memos[i].first));
        *memos[i].second = memo(aba, nomes[i], 4, 4, 940, 110);
    }
    MemoCortes = memo(c, "MemoCortes", 4, 464, 600, 40);
    MemoCortes->SetVisible(false);
    // The tab order includes the order date and remote order code, then the code rows, UF,
    // scheduled date and client order, again skipping buttons and descriptions.
    kv::setTabOrder({DBEdit1, DBEdit9, DBEditCod, DBEdit4, DBEdit7, DBEdit6, DBEdit20, DBEdit8, DBEditUF,
                     DBEditProgramado, DBEditPedCli});
}

void TelaPedidoVarejo::constroiCabecalhoECF()
{
    // Seven totals, with no amount-served box. DBEdit19 is the discount here, as on retail.
    constroiRodape({{"(+)Frete", "DBEdit5", "pvfrete", &DBEdit5},
                    {"(+)Seguro", "DBEdit18", "pv_seguro", &DBEdit18},
                    {"(-)Desconto", "DBEdit19", "pvdesc", &DBEdit19},
                    {"%Desconto", "Edit10", nullptr, nullptr, &Edit10},
                    {"Índice", "DBEdit17", "pv_indice", &DBEdit17},
                    {"Sub.Total", "Edit11", nullptr, nullptr, &Edit11, true},
                    {"Total", "DBEditValor", "pvvt", &DBEditValor}});
    DBEditValor->SetReadOnly(true);
    // The freight, insurance, discount and index boxes all carry the same tooltip about
    // proportional sharing over the invoice items.
    for (TDBEdit *e : {DBEdit5, DBEdit18, DBEdit19, DBEdit17})
        e->setToolTip(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // One page holds the header and the items.
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Pedido"));
    TabCabecalho->SetName(QStringLiteral("TabCabecalho"));
    // TabItens points at the header page itself, so constroiItens puts the item controls there,
    // shifted down to y 176.
    TabItens = TabCabecalho;
    // Nothing writes the printer's answers here.
    TabECF = new TTabSheet(PageControl1, QStringLiteral("Retorno da Impressora"));
    TabECF->SetName(QStringLiteral("TabECF"));
    MemoECF = memo(TabECF, "MRetorno", 8, 8, 700, 400);
    MemoECF->SetReadOnly(true);

    QWidget *c = TabCabecalho;
    Panel5 = new TPanel(c);
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->setGeometry(760, 176, 200, 24);
    // Left-column code rows are 42 px apart, from y 4 to 130. The plan row shares the last line in
    // the right column at x 500.
    LabelRCA = linhaCodigo(c, "R.C.A.", 8, 4, 360,
                           {"DBEdit1", "pvparcod", &DBEdit1, "bbRCA", &bbRCA, "EditRCADes", &EditRCADes});
    rotulo(c, "Data", 500, 4);
    DBEdit3 = dado(c, &DsPV, "DBEdit3", "pvdlanc", 500, 20, 140);
    DBEdit3->SetReadOnly(true);
    linhaCodigo(c, "Cliente", 8, 46, 360,
                {"DBEdit4", "pvcliparcod", &DBEdit4, "bbCli", &bbCli, "EditCliDes", &EditCliDes});
    sbCli = new TSpeedButton(c, QStringLiteral("+"));
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->setGeometry(470, 62, 22, 22);
    rotulo(c, "Nome Fantasia", 500, 46);
    EditFantDes = texto(c, "EditFantDes", 500, 62, 300);
    rotulo(c, "C.N.P.J./C.P.F.", 500, 88);
    EditCNPJCPFDes = texto(c, "EditCNPJCPFDes", 500, 104, 150);
    rotulo(c, "Limite", 660, 88);
    EditLimDes = texto(c, "EditLimDes", 660, 104, 120);
    rotulo(c, "Limite Disponível", 790, 88);
    EditLimDispDes = texto(c, "EditLimDispDes", 790, 104, 120);
    linhaCodigo(c, "Operação da Nota Fiscal", 8, 88, 360,
                {"DBEdit8", "pvopnfcod", &DBEdit8, "bbOPNF", &bbOPNF, "EditOPNFDes", &EditOPNFDes});
    linhaCodigo(c, "Tipo de Cobrança", 8, 130, 360,
                {"DBEdit6", "pvtccod", &DBEdit6, "bbTC", &bbTC, "EditTCDes", &EditTCDes});
    linhaCodigo(c, "Plano de Pagamento", 500, 130, 300,
                {"DBEdit7", "pvppcod", &DBEdit7, "bbPP", &bbPP, "EditCPDes", &EditCPDes});
    rotulo(c, "Observação para Nota Fiscal", 8, 500);
    // The notes sit at y 516, below the item grid, which on this screen runs from y 306 to 496.
    MemoObs = memo(c, "MemoObs", 8, 516, 900, 40);
    // Shown over the items after a save.
    MemoCortes = memo(c, "MemoCortes", 4, 300, 960, 190);
    MemoCortes->SetVisible(false);
    // The scheduled date has no box: a new order takes the server's date.
    kv::setTabOrder({DBEdit1, DBEdit4, DBEdit8, DBEdit6, DBEdit7});
}

void TelaPedidoVarejo::constroiItens()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const bool ecf = Variacao.tela == TelaPV::ECF;
    // The fiscal coupon screen's items lie below its header.
    const int topo = ecf ? 176 : 0;
    QWidget *t = TabItens;
    GroupBox1 = new TGroupBox(t, aprovacao ? QStringLiteral("Itens do Pedido") : QStringLiteral("Produto"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    // The items page is narrower beside the retail screen's side panel.
    const int largura = aprovacao ? 960 : 788;
    // On approval and fiscal coupon this group is resized further down to 120 px high, so it also
    // holds the value fields.
    GroupBox1->setGeometry(4, topo + 4, largura, 60);
    EditCodPro = texto(GroupBox1, "EditCodPro", 8, 28, 80, false);
    bbPro = new TBitBtn(GroupBox1, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->setGeometry(90, 28, 40, 22);
    bbPro->setFocusPolicy(Qt::NoFocus);
    bbSeta = new TBitBtn(GroupBox1, QStringLiteral("v"));
    // The arrow button is named "bbSeta" on approval and "bbseta" on retail and fiscal coupon.
    bbSeta->SetName(QString::fromLatin1(aprovacao && !ecf ? "bbSeta" : "bbseta"));
    bbSeta->setGeometry(132, 28, 18, 22);
    bbSeta->setFocusPolicy(Qt::NoFocus);
    EditEmb = texto(GroupBox1, "EditEmb", 152, 28, 40, true);
    // The packaging box lies under the description at the same position and starts hidden.
    EditEmb->SetVisible(false);
    EditProDes = texto(GroupBox1, "EditProDes", 152, 28, 480);
    // The basket field exists on retail and on the fiscal coupon screen, not on approval.
    if (!aprovacao || ecf) {
        LabelCesta = rotulo(GroupBox1, "Cesta", 640, 12);
        EditCesta = texto(GroupBox1, "EditCesta", 640, 28, 60, false);
        sbCesta = new TSpeedButton(GroupBox1, QStringLiteral("..."));
        sbCesta->SetName(QStringLiteral("sbCesta"));
        sbCesta->setGeometry(702, 28, 22, 22);
    }
    bbJustificar = new TBitBtn(GroupBox1, QStringLiteral("?"));
    bbJustificar->SetName(QStringLiteral("bbJustificar"));
    // The justify button sits 60 px from the group's right edge: x 728 on retail and 900 on the
    // other two screens.
    bbJustificar->setGeometry(largura - 60, 28, 40, 22);

    // Retail puts the values in a second group below the product. The other screens use the lower
    // half of the taller GroupBox1, with boxes at y 76 instead of 28.
    QWidget *valores = GroupBox1;
    if (!aprovacao) {
        GroupBox3 = new TGroupBox(t, QStringLiteral("Dados do produto"));
        GroupBox3->SetName(QStringLiteral("GroupBox3"));
        GroupBox3->setGeometry(4, 66, largura, 60);
        valores = GroupBox3;
    } else {
        GroupBox1->setGeometry(4, topo + 4, 960, 120);
    }
    const int y = aprovacao ? 76 : 28;
    struct Campo {
        const char *titulo, *nome;
        TEdit **edit;
        bool entrada;
    };
    // Only the sale value, the discount and the quantity are entry fields. Every other value box
    // is read-only.
    std::vector<Campo> campos{{ecf ? "Estoque Dist." : "Estoque", "EditEstoque", &EditEstoque, false},
                              {"Valor", "EditValor", &EditValor, false},
                              {aprovacao ? "Valor Unitário" : "Vl. Un.", "EditVUn", &EditVUn, false}};
    if (!aprovacao)
        campos.push_back({"Vl. Unidade", "Edit_Vl_Unidade_div", &Edit_Vl_Unidade_div, false});
    campos.push_back({aprovacao ? "Valor Unitário Venda" : "Valor Venda", "EditVunvend", &EditVunvend, true});
    campos.push_back({"Desconto (%)", "EditDesconto", &EditDesconto, true});
    campos.push_back({"Quantidade", "EditQtde", &EditQtde, true});
    // Fiscal coupon and retail use EditDesc for the discount percentage, while approval uses
    // Editdesc. Only the fiscal coupon caption lacks the trailing point.
    if (ecf)
        campos.push_back({"% desc", "EditDesc", &EditDesc, false});
    else
        campos.push_back(
            {"% desc.", aprovacao ? "Editdesc" : "EditDesc", aprovacao ? &Editdesc : &EditDesc, false});
    campos.push_back({"% aum.", "Editaum", &Editaum, false});
    campos.push_back({"Promoção", "EditPromocao", &EditPromocao, false});
    // Each field after the one before, its caption whole.
    int x = 8;
    std::vector<TLabel *> rotulos;
    for (const Campo &c : campos) {
        rotulos.push_back(rotulo(valores, c.titulo, x, y - 16));
        *c.edit = texto(valores, c.nome, x, y, 84, !c.entrada);
        // Each step is at least 92 px, or the caption's width plus 6 when that is wider. A caption
        // 110 px wide moves the next field 116 px along.
        x += std::max(92, rotulos.back()->fontMetrics().horizontalAdvance(rotulos.back()->Caption()) + 6);
    }
    // The quantity takes fractions where the packaging or the company allows
    // them: the keypad's point is its decimal comma, never a dropped key
    // (175 for 17.5).
    kv::MarcaDigitacaoDecimal(EditQtde);
    // Retail hides the last three fields (% desc., % aum. and Promoção) together with their
    // labels. This relies on rotulos and campos sharing indexes, and retail has ten entries, so i
    // runs from 7 to 9.
    if (!aprovacao)
        for (std::size_t i = campos.size() - 3; i < campos.size(); ++i) {
            (*campos[i].edit)->SetVisible(false);
            rotulos[i]->SetVisible(false);
        }

    DBGrid2 = new TDBGrid(t);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    // The grid starts 130 px below the items' top: at 130 on retail and approval, and at 306 on
    // the fiscal coupon screen, where it is 190 px tall to leave room for the notes.
    DBGrid2->setGeometry(4, topo + 130, largura, ecf ? 190 : 400);
    DBGrid2->SetDataSource(&DsPVI);
    DBGrid2->SetReadOnly(true);

    bbSeta->OnClick = [this](TObject *s) { bbSetaClick(s); };
    bbJustificar->OnClick = [this](TObject *s) { bbJustificarClick(s); };
}

void TelaPedidoVarejo::constroiEfetivacao()
{
    QWidget *e = TabEfetivacao;
    auto *barra = new TToolBar(e);
    barra->SetName(QStringLiteral("ToolBarEf"));
    barra->SetAlign(alTop);
    tbGravarEf = new TToolButton(barra, QStringLiteral("tbGravarEf"), QStringLiteral("&Gravar"));
    rotulo(e, "Caixa", 8, 44);
    EditCxCod = texto(e, "EditCxCod", 8, 60, 70, false);
    bbCx = lista(e, "bbCx", 80, 60);
    EditCxDes = texto(e, "EditCxDes", 106, 60, 300);
    rotulo(e, "Valor Atendido", 420, 44);
    // The amount served and the change are read-only. Only the amount paid is typed, and
    // ligaTeclas computes the change from it.
    Edit_uti_valorAtendido = texto(e, "Edit_uti_valorAtendido", 420, 60, 110);
    rotulo(e, "Valor Pago", 540, 44);
    Edit_uti_valorPago = texto(e, "Edit_uti_valorPago", 540, 60, 110, false);
    rotulo(e, "Valor Troco", 660, 44);
    Edit_uti_troco = texto(e, "Edit_uti_troco", 660, 60, 110);
    DBGridCPRPG = new TDBGrid(e);
    DBGridCPRPG->SetName(QStringLiteral("DBGridCPRPG"));
    DBGridCPRPG->setGeometry(8, 90, 940, 180);
    DBGridDoc = new TDBGrid(e);
    DBGridDoc->SetName(QStringLiteral("DBGridDoc"));
    DBGridDoc->setGeometry(8, 276, 940, 180);
}

void TelaPedidoVarejo::ligaCamposCodigo()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    // The plan and charge-type rows take their lookup sources from DMVen when that module exists;
    // otherwise they get none.
    TDataSource *planos = DMVen ? &DMVen->DsPP : nullptr;
    TDataSource *cobrancas = DMVen ? &DMVen->DsCliTC : nullptr;
    m_campos = {{CampoPV::Representante, DBEdit1, bbRCA, {EditRCADes}, nullptr},
                {CampoPV::Cliente, DBEdit4, bbCli, {EditCliDes}, nullptr},
                {CampoPV::Cobranca, DBEdit6, bbTC, {EditTCDes}, cobrancas},
                {CampoPV::Plano, DBEdit7, bbPP, {EditCPDes}, planos},
                {CampoPV::Operacao, DBEdit8, bbOPNF, {EditOPNFDes}, nullptr}};
    // Every screen has the five common code rows. Approval adds UF, guarantor and alternative
    // R.C.A., and retail adds the cash box from the payment page.
    if (Variacao.tela == TelaPV::ECF) {
        // No further code fields.
    } else if (aprovacao) {
        m_campos.push_back({CampoPV::UF, DBEditUF, bbUF, {}, nullptr});
        m_campos.push_back({CampoPV::Avalista, DBEdit2, bbAval, {EditAvalDes}, nullptr});
        m_campos.push_back({CampoPV::RepresentanteAlternativo, DBEdit20, bbRCAAlt, {EditRCAAltDes}, nullptr});
    } else {
        m_campos.push_back({CampoPV::Caixa, EditCxCod, bbCx, {EditCxDes}, nullptr});
    }
    for (const CampoCodigo &c : m_campos) {
        // The cast to EditBase covers both the bound boxes and retail's plain cash-box code. Each
        // lambda captures its CampoPV, so one set of methods serves every row.
        auto *edit = dynamic_cast<EditBase *>(c.edit);
        const CampoPV campo = c.campo;
        edit->OnEnter = [this, campo](TObject *) { CampoEnter(campo); };
        // UF, the only row with no description box, gets no change handler.
        if (campo != CampoPV::UF)
            edit->OnChange = [this, campo](TObject *) { CampoChange(campo); };
        edit->OnExit = [this, campo](TObject *) { CampoExit(campo); };
        edit->OnKeyPress = [this, campo](TObject *, QChar &k) { CampoKeyPress(campo, k); };
        c.botao->OnClick = [this, campo](TObject *) { BotaoClick(campo); };
    }
}

void TelaPedidoVarejo::ligaTeclas()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    // realce gives a box the shared enter and exit highlighting.
    auto realce = [](EditBase *e) {
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    };
    auto valor = [](EditBase *e) {
        // valor filters each typed key as part of an amount, judged against the box's current
        // text.
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    };
    // The fiscal coupon screen filters and highlights only freight, insurance and index. Its
    // discount box gets neither.
    if (Variacao.tela == TelaPV::ECF) {
        for (TDBEdit *e : {DBEdit5, DBEdit18, DBEdit17}) {
            realce(e);
            valor(e);
        }
    } else if (!aprovacao) {
        for (TDBEdit *e : {DBEdit5, DBEdit18, DBEdit17}) {
            realce(e);
            valor(e);
        }
        // On retail DBEdit2 is the amount served and DBEdit3 the nickname, so both get only
        // highlighting.
        realce(DBEdit2);
        realce(DBEdit3);
        // On retail DBEdit9 is the CNPJ/CPF sent to the fiscal printer. It is checked on exit only
        // when it is not blank, so an empty document passes.
        DBEdit9->OnEnter = [](TObject *s) { EntraCampoDocumento(s); };
        DBEdit9->OnExit = [this](TObject *s) {
            SaiCampo(s);
            if (!DBEdit9->Text().trimmed().isEmpty())
                ValidaDocumentoEdit(DBEdit9, QStringLiteral("A"));
        };
        realce(Edit_uti_valorPago);
        Edit_uti_valorPago->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
        kv::MarcaDigitacaoDecimal(Edit_uti_valorPago);
        // The change follows what is typed; a text that is no amount (yet)
        // shows none.
        Edit_uti_valorPago->OnKeyUp = [this](TObject *, quint16 &, TShiftState) {
            if (!kv::TextoNumerico(Edit_uti_valorPago->Text())) {
                Edit_uti_troco->SetText(QString());
                return;
            }
            // Change is the amount paid minus the amount served. For example, paying 50 against
            // 42,30 served shows 7,70, and paying less shows a negative change.
            const Decimal troco =
                TextoParaValor(Edit_uti_valorPago->Text()) - TextoParaValor(Edit_uti_valorAtendido->Text());
            Edit_uti_troco->SetText(troco.format(u"#,##0.00"));
        };
    } else {
        // On approval DBEdit17 is the discount and DBEdit19 the amount served, so both are
        // filtered as amounts. DBEdit9 is the order date here, so it gets only highlighting, not
        // the document check.
        realce(DBEditIndice);
        for (TDBEdit *e : {DBEdit10, DBEdit11, DBEdit12, DBEdit19, DBEdit17})
            valor(e);
        for (TDBEdit *e : {DBEditCod, DBEdit9, DBEditProgramado, DBEditPedCli})
            realce(e);
        DBEditPedCli->OnKeyPress = [this](TObject *s, QChar &k) { DBEditPedCliKeyPress(s, k); };
    }
    // MemoObsPv and MemoObsMap are created only on the approval screen, and the test skips any
    // memo left null. Every observation typed has its accents stripped key by key.
    for (TMemo *m : {MemoObs, MemoObsPv, MemoObsMap})
        if (m)
            m->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
}

} // namespace kv
