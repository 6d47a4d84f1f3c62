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
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMConf.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVariantList>

namespace telapedidovarejo {

constexpr quint16 kEnter = 13;

TEdit *texto(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = true)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(leitura);
    return e;
}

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

// A code that is not a non-zero integer counts as empty.
bool codigoVazio(const QWidget *edit)
{
    bool ok = false;
    const int codigo = kv::TextoControle(edit).trimmed().toInt(&ok);
    return !ok || codigo == 0;
}

void focaSePossivel(QWidget *controle)
{
    if (controle && controle->isEnabled() && controle->isVisible())
        kv::FocaSePossivel(controle);
}

} // namespace telapedidovarejo

using namespace telapedidovarejo;

namespace kv {

TelaPedidoVarejo::TelaPedidoVarejo(TelaPV tela, QWidget *parent)
    : TFormBase(parent), Variacao(Variante(tela)), Canal(QString::fromLatin1(Variante(tela).canal))
{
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

    auto prepara = [](TQuery &q, TUpdateSQL &us, TDataSource &ds, const char *nome, const QString &sql) {
        PreparaConsultaCache(q, us, ds, nome, sql);
        q.Params[1].SetAsInteger(0);
    };
    prepara(QueryPV, UsPV, DsPV, "QueryPV", QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1"));
    // The order of the show handler's statement, so that an order shown
    // before the screen is binds its items alike.
    prepara(QueryPVI, UsPVI, DsPVI, "QueryPVI",
            QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    if (!aprovacao) {
        QueryPV.AddField(QStringLiteral("Localidade"), ftString, fkCalculated, 254);
        QueryPV.AddField(QStringLiteral("Cidade"), ftString, fkCalculated, 50);
    } else {
        QueryPV.AddField(QStringLiteral("Cidade"), ftString, fkCalculated, 50);
    }
    QueryPV.AddField(QStringLiteral("uf"), ftString, fkCalculated, 2);

    constroiBarra();
    PanelTitulo = new TPanel(
        this, aprovacao && !ecf ? QStringLiteral("APROVAÇÃO DE PEDIDOS DE VENDA - TELEMARKETING")
                                : Caption().toUpper());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    PanelCodigo = new TPanel(PanelTitulo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->setGeometry(780, 2, 200, 24);

    if (ecf)
        constroiCabecalhoECF();
    else if (aprovacao)
        constroiCabecalhoAprovacao();
    else
        constroiCabecalhoVarejo();
    constroiItens();
    if (!aprovacao)
        constroiEfetivacao();
    ligaCamposCodigo();
    ligaTeclas();
    ligaPosGravacao();
    ligaEntradaItens();
    ligaDescontoPedido();

    DsPV.OnStateChange = [this](TDataSource *s) { DsPVStateChange(s); };
    QueryPV.OnNewRecord = [this](TDataSet *d) { QueryPVNewRecord(d); };
    QueryPV.AfterCancel = [this](TDataSet *d) { QueryPVAfterCancel(d); };
    QueryPV.AfterScroll = [this](TDataSet *d) { QueryPVAfterScroll(d); };
    QueryPV.BeforeEdit = [this](TDataSet *d) { QueryPVBeforeEdit(d); };
    QueryPV.BeforePost = [this](TDataSet *d) { QueryPVBeforePost(d); };
    QueryPV.AfterPost = [this](TDataSet *d) { QueryPVAfterPost(d); };
    if (!aprovacao)
        QueryPV.OnCalcFields = [this](TDataSet *d) { QueryPVCalcFields(d); };
    else
        QueryPV.AfterEdit = [this](TDataSet *d) { QueryPVAfterEdit(d); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnDestroy = [this](TObject *s) { FormDestroy(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    if (!aprovacao) {
        OnKeyUp = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyUp(s, k, shift); };
        PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    }

    QueryPV.Open();
    QueryPVI.Open();
    leConfiguracao();
    DsPVStateChange(&DsPV);
}

TelaPedidoVarejo::~TelaPedidoVarejo() = default;

// --- construction ---------------------------------------------------------

void TelaPedidoVarejo::constroiBarra()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const bool ecf = Variacao.tela == TelaPV::ECF;
    ToolBar1 = BarraPadrao(this,
                           {{&tbNovo, "tbNovo"},
                            {&tbAlterar, "tbAlterar"},
                            {&tbGravar, "tbGravar"},
                            {&tbExcluir, "tbExcluir"},
                            {&tbBuscar, "tbBuscar"},
                            {&tbImprimir, "tbImprimir"}},
                           60, 36);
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
        tbRedZ->OnClick = [this](TObject *s) { ToolButton2Click(s); };
        tbLeitX->OnClick = [this](TObject *s) { ToolButton6Click(s); };
        ToolButton2->OnClick = [this](TObject *s) { LeituraMemoriaFiscalClick(s); };
    } else if (ToolButton2) {
        ToolButton2->OnClick = [this](TObject *s) { ToolButton2Click(s); };
        ToolButton6->OnClick = [this](TObject *s) { ToolButton6Click(s); };
        tbCat52->OnClick = [this](TObject *s) { tbCat52Click(s); };
    }
    if (tbExtrato)
        tbExtrato->OnClick = [this](TObject *s) { tbExtratoClick(s); };
}

TPanel *TelaPedidoVarejo::constroiRodape(std::initializer_list<TotalPV> totais)
{
    TPanel *rodape = painel(this, "PanelRodape", alBottom, 48);
    int x = 8;
    for (const TotalPV &t : totais) {
        rotulo(rodape, t.titulo, x, 2);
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
    DBEditValor->SetReadOnly(true);
    DBEdit2->SetReadOnly(true);

    auto *lado = painel(this, "PanelLateral", alRight, 200);
    rotulo(lado, "Programado P/", 8, 8);
    DBEditProgramado = dado(lado, &DsPV, "DBEditProgramado", "pvdprog", 8, 24, 110);
    rotulo(lado, "Cnpj/CPF ECF", 8, 52);
    DBEdit9 = dado(lado, &DsPV, "DBEdit9", "pv_cnpjcpf_ecf", 8, 68, 180);
    RGSituacao = new TRadioGroup(lado, QStringLiteral("Situação"));
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetItems(Variacao.situacoes);
    RGSituacao->setGeometry(8, 100, 184, 70);
    RGSituacao->SetEnabled(false);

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
    kv::setTabOrder({DBEdit1, DBEdit4, DBEdit6, DBEdit7, DBEdit8, DBEdit3, MemoObs});
}

void TelaPedidoVarejo::constroiCabecalhoAprovacao()
{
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
    DBEdit2 = dado(Panel8, &DsPV, "DBEdit2", "pvavalparcod", 490, 104, 60);
    DBEdit2->SetVisible(false);
    bbAval = lista(Panel8, "bbAval", 490, 104);
    EditAvalDes = texto(Panel8, "EditAvalDes", 516, 104, 300);
    linhaCodigo(Panel8, "R.C.A. Alternativo", 8, 130, 350,
                {"DBEdit20", "pvrcaaltparcod", &DBEdit20, "bbRCAAlt", &bbRCAAlt, "EditRCAAltDes", &EditRCAAltDes});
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
    kv::setTabOrder({DBEdit1, DBEdit9, DBEditCod, DBEdit4, DBEdit7, DBEdit6, DBEdit20, DBEdit8, DBEditUF,
                     DBEditProgramado, DBEditPedCli});
}

void TelaPedidoVarejo::constroiCabecalhoECF()
{
    constroiRodape({{"(+)Frete", "DBEdit5", "pvfrete", &DBEdit5},
                    {"(+)Seguro", "DBEdit18", "pv_seguro", &DBEdit18},
                    {"(-)Desconto", "DBEdit19", "pvdesc", &DBEdit19},
                    {"%Desconto", "Edit10", nullptr, nullptr, &Edit10},
                    {"Índice", "DBEdit17", "pv_indice", &DBEdit17},
                    {"Sub.Total", "Edit11", nullptr, nullptr, &Edit11, true},
                    {"Total", "DBEditValor", "pvvt", &DBEditValor}});
    DBEditValor->SetReadOnly(true);
    for (TDBEdit *e : {DBEdit5, DBEdit18, DBEdit19, DBEdit17})
        e->setToolTip(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // One page holds the header and the items.
    TabCabecalho = new TTabSheet(PageControl1, QStringLiteral("Pedido"));
    TabCabecalho->SetName(QStringLiteral("TabCabecalho"));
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
    GroupBox1->setGeometry(4, topo + 4, largura, 60);
    EditCodPro = texto(GroupBox1, "EditCodPro", 8, 28, 80, false);
    bbPro = new TBitBtn(GroupBox1, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->setGeometry(90, 28, 40, 22);
    bbPro->setFocusPolicy(Qt::NoFocus);
    bbSeta = new TBitBtn(GroupBox1, QStringLiteral("v"));
    bbSeta->SetName(QString::fromLatin1(aprovacao && !ecf ? "bbSeta" : "bbseta"));
    bbSeta->setGeometry(132, 28, 18, 22);
    bbSeta->setFocusPolicy(Qt::NoFocus);
    EditEmb = texto(GroupBox1, "EditEmb", 152, 28, 40, true);
    EditEmb->SetVisible(false);
    EditProDes = texto(GroupBox1, "EditProDes", 152, 28, 480);
    if (!aprovacao || ecf) {
        LabelCesta = rotulo(GroupBox1, "Cesta", 640, 12);
        EditCesta = texto(GroupBox1, "EditCesta", 640, 28, 60, false);
        sbCesta = new TSpeedButton(GroupBox1, QStringLiteral("..."));
        sbCesta->SetName(QStringLiteral("sbCesta"));
        sbCesta->setGeometry(702, 28, 22, 22);
    }
    bbJustificar = new TBitBtn(GroupBox1, QStringLiteral("?"));
    bbJustificar->SetName(QStringLiteral("bbJustificar"));
    bbJustificar->setGeometry(largura - 60, 28, 40, 22);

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
    std::vector<Campo> campos{{ecf ? "Estoque Dist." : "Estoque", "EditEstoque", &EditEstoque, false},
                              {"Valor", "EditValor", &EditValor, false},
                              {aprovacao ? "Valor Unitário" : "Vl. Un.", "EditVUn", &EditVUn, false}};
    if (!aprovacao)
        campos.push_back({"Vl. Unidade", "Edit_Vl_Unidade_div", &Edit_Vl_Unidade_div, false});
    campos.push_back({aprovacao ? "Valor Unitário Venda" : "Valor Venda", "EditVunvend", &EditVunvend, true});
    campos.push_back({"Desconto (%)", "EditDesconto", &EditDesconto, true});
    campos.push_back({"Quantidade", "EditQtde", &EditQtde, true});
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
        x += std::max(92, rotulos.back()->fontMetrics().horizontalAdvance(rotulos.back()->Caption()) + 6);
    }
    if (!aprovacao)
        for (std::size_t i = campos.size() - 3; i < campos.size(); ++i) {
            (*campos[i].edit)->SetVisible(false);
            rotulos[i]->SetVisible(false);
        }

    DBGrid2 = new TDBGrid(t);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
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
    TDataSource *planos = DMVen ? &DMVen->DsPP : nullptr;
    TDataSource *cobrancas = DMVen ? &DMVen->DsCliTC : nullptr;
    m_campos = {{CampoPV::Representante, DBEdit1, bbRCA, {EditRCADes}, nullptr},
                {CampoPV::Cliente, DBEdit4, bbCli, {EditCliDes}, nullptr},
                {CampoPV::Cobranca, DBEdit6, bbTC, {EditTCDes}, cobrancas},
                {CampoPV::Plano, DBEdit7, bbPP, {EditCPDes}, planos},
                {CampoPV::Operacao, DBEdit8, bbOPNF, {EditOPNFDes}, nullptr}};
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
        auto *edit = dynamic_cast<EditBase *>(c.edit);
        const CampoPV campo = c.campo;
        edit->OnEnter = [this, campo](TObject *) { CampoEnter(campo); };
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
    auto realce = [](EditBase *e) {
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    };
    auto valor = [](EditBase *e) {
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    };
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
        realce(DBEdit2);
        realce(DBEdit3);
        DBEdit9->OnEnter = [](TObject *s) { EntraCampoDocumento(s); };
        DBEdit9->OnExit = [this](TObject *s) {
            SaiCampo(s);
            if (!DBEdit9->Text().trimmed().isEmpty())
                ValidaDocumentoEdit(DBEdit9, QStringLiteral("A"));
        };
        realce(Edit_uti_valorPago);
        Edit_uti_valorPago->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
        Edit_uti_valorPago->OnKeyUp = [this](TObject *, quint16 &, TShiftState) {
            const Decimal troco =
                TextoParaValor(Edit_uti_valorPago->Text()) - TextoParaValor(Edit_uti_valorAtendido->Text());
            Edit_uti_troco->SetText(troco.format(u"#,##0.00"));
        };
    } else {
        realce(DBEditIndice);
        for (TDBEdit *e : {DBEdit10, DBEdit11, DBEdit12, DBEdit19, DBEdit17})
            valor(e);
        for (TDBEdit *e : {DBEditCod, DBEdit9, DBEditProgramado, DBEditPedCli})
            realce(e);
        DBEditPedCli->OnKeyPress = [this](TObject *s, QChar &k) { DBEditPedCliKeyPress(s, k); };
    }
    for (TMemo *m : {MemoObs, MemoObsPv, MemoObsMap})
        if (m)
            m->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
}

void TelaPedidoVarejo::leConfiguracao()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const TRegistroWindows registro;
    if (registro.ExisteValor(QStringLiteral("pv_bbpro_Caption")))
        bbPro->SetCaption(registro.LerTexto(QStringLiteral("pv_bbpro_Caption")));
    ValorAtendidoAnterior = Decimal();
    DescontoCategoriaRCAUsuario = DescontoCategoriaRCA(CodigoUsuario);
    LayoutProdutos = LayoutListaProdutosPV(CodigoEmpresa);
    FormatoQuantidadeGrade(DBGrid2);
    if (Variacao.tela == TelaPV::ECF) {
        Conf = LeConfPedidoVarejo(CodigoEmpresa, CodigoUsuario);
        for (QWidget *w : std::initializer_list<QWidget *>{sbCesta, LabelCesta, EditCesta})
            w->setVisible(Conf.cestaBasica);
        if (!Conf.cestaBasica) {
            EditProDes->SetLeft(143);
            EditProDes->SetWidth(627);
        }
        PageControl1->SetActivePage(TabCabecalho);
        return;
    }
    if (aprovacao)
        return;
    PageControl1->SetActivePage(TabCabecalho);
    Conf = LeConfPedidoVarejo(CodigoEmpresa, CodigoUsuario);
    for (QWidget *w : std::initializer_list<QWidget *>{sbCesta, LabelCesta, EditCesta})
        w->setVisible(Conf.cestaBasica);
    if (!Conf.cestaBasica) {
        EditProDes->SetLeft(287);
        EditProDes->SetWidth(605);
    }
    TabEfetivacao->SetTabVisible(Conf.efetivacao);
    // The effectivation opens them when an order is to be settled.
    for (QWidget *w : std::initializer_list<QWidget *>{EditCxCod, bbCx, Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        w->setEnabled(false);
    tbGravarEf->SetEnabled(false);
    for (TControl *c : std::initializer_list<TControl *>{EditCxCod, Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        c->SetColor(clBtnFace);
}

void TelaPedidoVarejo::resizeEvent(QResizeEvent *event)
{
    TFormBase::resizeEvent(event);
    // Without a screen there is no outline to shape.
    if (Variacao.tela != TelaPV::Varejo || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QPainterPath contorno;
    contorno.addRoundedRect(QRectF(0, 0, width(), height()), 10, 10);
    setMask(QRegion(contorno.toFillPolygon().toPolygon()));
}

// --- helpers ----------------------------------------------------------------

TField *TelaPedidoVarejo::campo(const char *nome) const
{
    return QueryPV.FieldByName(QString::fromLatin1(nome));
}

int TelaPedidoVarejo::inteiro(const char *nome) const
{
    if (!QueryPV.Active() || (QueryPV.IsEmpty() && !Editando()))
        return 0;
    return campo(nome)->AsInteger();
}

bool TelaPedidoVarejo::Editando() const
{
    return QueryPV.State() == dsEdit || QueryPV.State() == dsInsert;
}

int TelaPedidoVarejo::CodigoPedido() const
{
    return inteiro("pvcod");
}

const TelaPedidoVarejo::CampoCodigo *TelaPedidoVarejo::campoCodigo(CampoPV campo) const
{
    for (const CampoCodigo &c : m_campos)
        if (c.campo == campo)
            return &c;
    return nullptr;
}

CampoPV TelaPedidoVarejo::campoDoControle(QWidget *controle, bool *achou) const
{
    for (const CampoCodigo &c : m_campos)
        if (c.edit == controle) {
            *achou = true;
            return c.campo;
        }
    *achou = false;
    return CampoPV::Representante;
}

QWidget *TelaPedidoVarejo::EditDoCampo(CampoPV campo) const
{
    const CampoCodigo *c = campoCodigo(campo);
    return c ? c->edit : nullptr;
}

ContextoBuscaPV TelaPedidoVarejo::contextoBusca() const
{
    ContextoBuscaPV c;
    c.tela = Variacao.tela;
    c.empresa = CodigoEmpresa;
    c.cliente = inteiro("pvcliparcod");
    c.representante = inteiro("pvparcod");
    c.cobrancasDoCliente = Conf.cobrancasDoCliente;
    c.filtroCPF = FiltroCPF;
    c.tiposOperacao = FiltroStatusOperacaoPedido(Operacao.status, QueryPVI.Active() && !QueryPVI.IsEmpty(), c.cliente);
    return c;
}

void TelaPedidoVarejo::focaCampo(CampoCabecalhoPV c)
{
    QWidget *alvo = nullptr;
    switch (c) {
    case CampoCabecalhoPV::Representante:
        alvo = DBEdit1;
        break;
    case CampoCabecalhoPV::Cliente:
        alvo = DBEdit4;
        break;
    case CampoCabecalhoPV::Cobranca:
        alvo = DBEdit6;
        break;
    case CampoCabecalhoPV::Programado:
        alvo = DBEditProgramado;
        break;
    case CampoCabecalhoPV::Plano:
        alvo = DBEdit7;
        break;
    case CampoCabecalhoPV::Operacao:
        alvo = DBEdit8;
        break;
    case CampoCabecalhoPV::UF:
        alvo = DBEditUF;
        break;
    }
    PageControl1->SetActivePage(TabCabecalho);
    focaSePossivel(alvo);
}

// --- lifecycle ----------------------------------------------------------------

void TelaPedidoVarejo::SetCanal(const QString &canal)
{
    if (!canal.trimmed().isEmpty())
        Canal = canal.trimmed();
}

void TelaPedidoVarejo::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    QueryPVI.Close();
    QueryPVI.SQL.SetText(QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    QueryPVI.Params[0].SetAsInteger(0);
    QueryPVI.Params[1].SetAsInteger(0);
    QueryPVI.Open();
    IniciaForm(this, &DsPV);
    if (Variacao.tela == TelaPV::Varejo) {
        for (TEdit *e : {Edit_uti_valorAtendido, Edit_uti_valorPago, Edit_uti_troco})
            e->SetText(QStringLiteral("0,00"));
        Efetivacao->ZeraTotais();
    } else if (Variacao.tela == TelaPV::Aprovacao) {
        ModoTexto = QStringLiteral("TELEMARKETING");
        LabelRCA->SetCaption(QStringLiteral("R.C.A."));
        LabelCodRem->SetEnabled(true);
        DBEditPedCli->SetReadOnly(false);
        DBEdit1->SetReadOnly(false);
        DBEditPedCli->SetColor(clWindow);
    }
    DsPVStateChange(&DsPV);
}

void TelaPedidoVarejo::FormClose(TObject *Sender, TCloseAction &Action)
{
    const int mostrado = CodigoPedido();
    // The save question first: answering Cancel keeps the screen, and the
    // order it edits keeps its mark.
    FechaForm(this, &QueryPV);
    // Whoever set it: a mark left behind by a workstation that stopped is
    // freed by the next one that closes a screen on that order.
    if (mostrado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("pedido"), mostrado, 0);
    liberaMarcas();
    QueryPVI.Close();
    TFormBase::FormClose(Sender, Action);
}

void TelaPedidoVarejo::FormDestroy(TObject *)
{
    TRegistroWindows registro;
    registro.GravarTexto(QStringLiteral("pv_bbpro_Caption"), bbPro->Caption());
}

void TelaPedidoVarejo::liberaMarcas()
{
    if (m_pedidoMarcado > 0)
        MarcaRegistroEmUso(false, QStringLiteral("pedido"), m_pedidoMarcado, 0);
    m_pedidoMarcado = 0;
}

void TelaPedidoVarejo::liberaListas(bool itens)
{
    LiberaListaReserva(ListaReserva);
    LiberaListaDisponivel(ListaDisponivel);
    if (itens)
        LiberaListaItensPedido(ListaItens);
}

void TelaPedidoVarejo::MostraPedido(int codigo, int empresa)
{
    QueryPV.Close();
    QueryPV.Params[0].SetAsInteger(codigo);
    QueryPV.Params[1].SetAsInteger(empresa);
    QueryPV.Open();
    // An order no longer there still empties what the last one showed.
    if (QueryPV.IsEmpty())
        QueryPVAfterScroll(&QueryPV);
    DsPVStateChange(&DsPV);
}

void TelaPedidoVarejo::tbNovoClick(TObject *)
{
    if (Variacao.tela == TelaPV::ECF) {
        NovoPedidoECF();
        return;
    }
    if (Variacao.tela != TelaPV::Varejo) {
        if (!QueryPV.Active())
            QueryPV.Open();
        QueryPV.Insert();
        ValorAtendidoAnterior = Decimal();
        MemoCortes->SetVisible(false);
        MemoCortes->Clear();
        return;
    }
    if (Conf.usaGaveta && GavetaAberta()) {
        Mensagem(QStringLiteral("A gaveta está aberta, feche a gaveta e tenta novamente."), 4);
        return;
    }
    PageControl1->SetActivePage(TabCabecalho);
    Edit10->SetText(QStringLiteral("0"));
    Edit11->SetText(QStringLiteral("0"));
    if (!QueryPV.Active())
        QueryPV.Open();
    QueryPV.Insert();
    ValorAtendidoAnterior = Decimal();

    const ClienteNovoPedido cliente = ClientePadraoVarejo(CodigoEmpresa);
    campo("pvcliparcod")->SetAsInteger(cliente.codigo);
    EditCliDes->SetText(cliente.nome);
    EditCNPJCPFDes->SetText(cliente.documento);
    CarregaCliente();

    const PadroesNovoPedido p = PadroesNovoPedidoVarejo(CodigoEmpresa, CodigoUsuario, LivroPreco);
    campo("pvparcod")->SetAsInteger(p.representante.codigo);
    EditRCADes->SetText(p.representante.descricao);
    campo("pvopnfcod")->SetAsInteger(p.operacao.codigo);
    EditOPNFDes->SetText(p.operacao.descricao);
    GuardaTextos({EditOPNFDes}, QStringLiteral("r"));
    CarregaOperacao(p.operacao.codigo, Operacao);
    campo("pvtccod")->SetAsInteger(p.cobranca.codigo);
    EditTCDes->SetText(p.cobranca.descricao);
    campo("pvppcod")->SetAsInteger(p.plano.codigo);
    EditCPDes->SetText(p.plano.descricao);
    EditCxCod->SetText(p.caixa.codigo > 0 ? QString::number(p.caixa.codigo) : QString());
    EditCxDes->SetText(p.caixa.descricao);

    QWidget *primeiroVazio = DBEdit3;
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, DBEdit4, DBEdit6, DBEdit7, DBEdit8})
        if (codigoVazio(w)) {
            primeiroVazio = w;
            break;
        }
    focaSePossivel(primeiroVazio);
    MemoCortes->SetVisible(false);
    MemoCortes->Clear();
    // Until a customer is chosen, only operations sold to private persons.
    FiltroCPF = FiltroOperacaoCPF(QString());
}

void TelaPedidoVarejo::NovoPedidoECF()
{
    const QVariantList operacao =
        RetornaValor(QStringLiteral("select opnfcod,opnfdes from opnf where opnftopnfcod='VV' limit 1")).toList();
    if (!QueryPV.Active())
        QueryPV.Open();
    QueryPV.Insert();
    ValorAtendidoAnterior = Decimal();
    campo("pvparcod")->SetAsInteger(CodigoUsuario);
    EditRCADes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), CodigoUsuario).toString());
    CodigoLembrado = QString::number(CodigoUsuario);
    const int codigoOperacao = operacao.value(0).toInt();
    if (codigoOperacao > 0)
        campo("pvopnfcod")->SetAsInteger(codigoOperacao);
    EditOPNFDes->SetText(operacao.value(1).toString());
    CodigoLembrado = codigoOperacao > 0 ? QString::number(codigoOperacao) : QString();
    GuardaTextos({EditOPNFDes}, QStringLiteral("r"));
    CarregaOperacao(codigoOperacao, Operacao);
    focaSePossivel(DBEdit4);
    MemoCortes->SetVisible(false);
    MemoCortes->Clear();
}

void TelaPedidoVarejo::QueryPVNewRecord(TDataSet *DataSet)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    if (RGSituacao && !aprovacao)
        RGSituacao->SetItemIndex(Conf.novoPendente ? 1 : 0);
    LimpaCodigo(f("pvparcod"));
    if (TStatusPanel *p = StatusBar1->Panels(2))
        p->SetText(QString());
    if (Panel2)
        Panel2->SetCaption(QString());
    f("pvca")->SetAsString(QString::fromLatin1(Variacao.pvca));
    for (const char *nome : {"pvcod", "pvclpcod", "pvclpcodate", "pvclippprorrog", "pv_qtde_cestas", "pvvt", "pvvtate",
                             "pvfrete", "pv_seguro", "pvqtdetitens", "pvqtdetitensate"})
        f(nome)->SetAsInteger(0);
    if (!aprovacao)
        f("pvparcod")->SetAsInteger(0);
    f("pvempparcod")->SetAsInteger(CodigoEmpresa);
    f("pvsta")->SetAsString(QStringLiteral("AA"));
    f("pvdprog")->SetAsDateTime(DataHoraServidor());
    f("pvdlanc")->SetAsDateTime(aprovacao ? DataHoraServidor() : f("pvdprog")->AsDateTime());
    f("pvacompanhamento")->SetAsString(QStringLiteral("N"));
}

void TelaPedidoVarejo::tbAlterarClick(TObject *)
{
    const int codigo = CodigoPedido();
    if (codigo <= 0 || Editando())
        return;
    // The approval screen still holds the mark it kept after a cancel.
    if (m_pedidoMarcado != codigo) {
        int titular = 0;
        // The user's own mark (left by a session of his that died) and a
        // mark of a session that is gone do not keep him out.
        bool marcado = MarcaPedidoEmUso(inteiro("pvempparcod"), codigo, CodigoUsuario, true, &titular);
        if (!marcado && titular == 0)
            // Freed between the refusal and the question who held it.
            marcado = MarcaPedidoEmUso(inteiro("pvempparcod"), codigo, CodigoUsuario, true, &titular);
        if (!marcado) {
            Mensagem(QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :")
                         + RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), titular).toString()
                         + QLatin1Char('!'),
                     8);
            return;
        }
        // The screen changes one order at a time.
        liberaMarcas();
        m_pedidoMarcado = codigo;
        // Taken under the mark: an order excluded or invoiced by another
        // workstation since it was shown is not changed.
        const int empresa = inteiro("pvempparcod");
        const QString status = RetornaValor(QStringLiteral("select pvsta from pv where pvcod = :0 and pvempparcod = :1"),
                                            QVariantList{codigo, empresa})
                                   .toString()
                                   .trimmed();
        if (status == QLatin1String("EX") || status == QLatin1String("FT")) {
            liberaMarcas();
            Mensagem(QStringLiteral("Este pedido não mais está disponível para alteração."), 8);
            MostraPedido(codigo, empresa);
            return;
        }
    }
    try {
        QueryPV.Edit();
        if (Variacao.tela == TelaPV::Aprovacao)
            campo("pvdprog")->SetAsDateTime(DataHoraServidor());
    } catch (...) {
        if (QueryPV.State() == dsEdit)
            QueryPV.Cancel();
        liberaMarcas();
        throw;
    }
}

void TelaPedidoVarejo::QueryPVBeforeEdit(TDataSet *)
{
    StatusAnterior = campo("pvsta")->AsString().left(2);
    TipoOperacaoAnterior = Operacao.status;
    ValorAtendidoAnterior = campo("pvvtate")->AsDecimal();
    // Only the retail screen logs the lines a change removes.
    if (Variacao.tela == TelaPV::Varejo)
        CarregaListaItensPedido(ListaItens, &DsPVI);
    MemorizaReservaPedido(ListaReserva, &DsPV, &DsPVI, Operacao.status);
    MontaListaDisponivel(ListaReserva, ListaDisponivel, CodigoPedido(), Operacao.status, Operacao.tipoOperacao);
}

void TelaPedidoVarejo::QueryPVAfterCancel(TDataSet *)
{
    if (Variacao.cancelaLiberaMarca) {
        liberaMarcas();
        HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
        liberaListas(true);
    } else {
        HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
        liberaListas(false);
    }
    // What a failed save kept for another attempt, and items typed before the
    // cancel, are dropped: the screen shows the order as stored.
    if (QueryPV.UpdatesPending() || QueryPVI.UpdatesPending()) {
        const int codigo = QueryPV.IsEmpty() ? 0 : CodigoPedido();
        QueryPV.CancelUpdates();
        QueryPVI.CancelUpdates();
        MostraPedido(codigo, CodigoEmpresa);
    }
}

void TelaPedidoVarejo::QueryPVCalcFields(TDataSet *DataSet)
{
    // Computed for every row the header fetches: one statement for both.
    const QVariantList lugar =
        RetornaValor(QStringLiteral("select locdes, cast(mundes||'-'||munufsigla as varchar(50)) from par join cli on "
                                    "cliparcod=parcod join loc on loccod=cliloccod left join mun on muncod=parmuncod "
                                    "where parcod=:0"),
                     DataSet->FieldByName(QStringLiteral("pvcliparcod"))->AsInteger())
            .toList();
    DataSet->FieldByName(QStringLiteral("Localidade"))->SetAsString(lugar.value(0).toString());
    DataSet->FieldByName(QStringLiteral("Cidade"))->SetAsString(lugar.value(1).toString());
}

void TelaPedidoVarejo::tbSairClick(TObject *)
{
    Close();
}

void TelaPedidoVarejo::tbAjudaClick(TObject *)
{
    Application().HelpContext(Variacao.ajuda);
}

void TelaPedidoVarejo::ToolButton2Click(TObject *)
{
    if (Mensagem(QStringLiteral("A Redução Z impossibilitará novas impressões\r\nde Cupons Fiscais nas próximas "
                                "12Horas!\r\n\r\nContinuar ?"),
                 16)
        != 6)
        return;
    UltimoRetornoECF = ReducaoZBematech(QString(), QString());
    // The fiscal coupon screen keeps the code without a word.
    if (Variacao.tela == TelaPV::Varejo)
        VerificaRetornoBematech(UltimoRetornoECF);
}

void TelaPedidoVarejo::ToolButton6Click(TObject *)
{
    UltimoRetornoECF = LeituraXBematech();
    if (Variacao.tela == TelaPV::Varejo)
        VerificaRetornoBematech(UltimoRetornoECF);
}

void TelaPedidoVarejo::LeituraMemoriaFiscalClick(TObject *)
{
    UltimoRetornoECF = LeituraMemoriaFiscalDataBematech(QStringLiteral("01/01/2011"), QStringLiteral("31/01/2011"));
    Mensagem(TextoRetornoLeituraMemoriaFiscal(UltimoRetornoECF), 8);
}

void TelaPedidoVarejo::tbCat52Click(TObject *)
{
    MostraCat52();
}

void TelaPedidoVarejo::tbExtratoClick(TObject *)
{
    AbreAnaliseCliente(inteiro("pvcliparcod"));
}

void TelaPedidoVarejo::sbCliClick(TObject *)
{
    // The customer register opens with the rights of this menu entry.
    if (DMConf && DMConf->QMenu.Active())
        DMConf->QMenu.Locate(QStringLiteral("menuform"), QStringLiteral("venaprov"), loCaseInsensitive);
    const bool aberto = TelaExiste(QStringLiteral("TFormCli"));
    MostraTela(QStringLiteral("TFormCli"));
    if (aberto && QueryPV.State() == dsInsert) {
        campo("pvcliparcod")->Clear();
        EditCliDes->Clear();
    }
}

void TelaPedidoVarejo::ciclaModoBusca()
{
    const QString modo = bbPro->Caption();
    if (modo == QLatin1String("Pro."))
        bbPro->SetCaption(QStringLiteral("Ref."));
    else if (modo == QLatin1String("Ref."))
        bbPro->SetCaption(QStringLiteral("C.B."));
    else
        bbPro->SetCaption(QStringLiteral("Pro."));
}

void TelaPedidoVarejo::bbSetaClick(TObject *)
{
    ciclaModoBusca();
    if (Variacao.tela != TelaPV::Aprovacao && EditCodPro->isEnabled() && GroupBox1->isEnabled())
        focaSePossivel(EditCodPro);
}

void TelaPedidoVarejo::bbJustificarClick(TObject *)
{
    const struct {
        bool falta;
        const char *mensagem;
    } exigidos[] = {{inteiro("pvparcod") <= 0, "Selecione o RCA."},
                    {inteiro("pvcliparcod") <= 0, "Selecione o Cliente."},
                    {inteiro("pvppcod") <= 0, "Selecione o plano de pagamento."},
                    {EditCodPro->Text().trimmed().isEmpty(), "Selecione o Produto."},
                    {EditEmb->Text().trimmed().isEmpty(), "Selecione a Embalagem."}};
    for (const auto &e : exigidos)
        if (e.falta) {
            Mensagem(QString::fromUtf8(e.mensagem), 4);
            return;
        }
    JustificaPreco(EditCodPro->Text().toInt(), EditEmb->Text().toInt(), inteiro("pvparcod"), inteiro("pvparcod"), Canal,
                   inteiro("pvppcod"), inteiro("pvcliparcod"));
}

void TelaPedidoVarejo::tbImprimirClick(TObject *)
{
    // An error leaves the button off until the toolbar is refreshed.
    tbImprimir->SetEnabled(false);
    Application().ProcessMessages();
    TipoImpressora = Impressao->Imprime(CodigoPedido(), EditCPDes->Text(), &QueryPV);
    tbImprimir->SetEnabled(true);
}

// --- keys -------------------------------------------------------------------

void TelaPedidoVarejo::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    const bool editava = Editando();
    // The fiscal coupon screen switches the search key on Down whatever the
    // form's key routine made of it.
    const bool seta = Key == VK_DOWN;
    TeclaForm(&DsPV, Key, Variacao.tela == TelaPV::Varejo ? PageControl1 : nullptr, this);
    if (Key == VK_ESCAPE && editava && !Editando())
        DsPVStateChange(&DsPV);
    if ((Variacao.tela == TelaPV::ECF ? seta : Key == VK_DOWN)
        && (Variacao.setaEmQualquerControle || (PageControl1->ActivePage() == TabItens && EditCodPro->hasFocus())))
        bbSetaClick(bbSeta);
}

void TelaPedidoVarejo::FormKeyUp(TObject *, quint16 &Key, TShiftState)
{
    SoltaControle(Key);
}

void TelaPedidoVarejo::enterNoCampo(QWidget *controle, QChar &Key, bool validaCabecalho)
{
    Key = QChar();
    if (validaCabecalho && Editando() && !ValidaCabecalho())
        return;
    if (auto *w = dynamic_cast<TWinControl *>(controle); w && w->Focused())
        SelectNext();
}

void TelaPedidoVarejo::FormKeyPress(TObject *Sender, QChar &Key)
{
    QWidget *ativo = focusWidget();
    TWinControl *controle = ativo ? controlOf(ativo) : nullptr;
    QWidget *w = controle ? controle->Widget() : nullptr;
    const bool enter = Key == QChar(kEnter);
    if (Variacao.tela == TelaPV::Varejo) {
        if (w == DBEdit8 || w == EditQtde || w == DBEdit19 || w == Edit10)
            return;
        if (enter && w == DBEdit2 && PageControl1->ActivePage() == TabCabecalho && DBEdit2->isVisible()
            && DBEdit2->isEnabled()) {
            PageControl1->SetActivePage(TabItens);
            focaSePossivel(EditCodPro);
            Key = QChar();
            return;
        }
    } else if (Variacao.tela == TelaPV::ECF) {
        // These boxes take their own keys.
        if (w == EditQtde || w == DBEdit19 || w == Edit10)
            return;
    } else {
        if (w == EditQtde || w == (OperacaoExigeUF ? static_cast<QWidget *>(DBEditUF) : DBEditPedCli))
            return;
        // The totals move on only with a complete header.
        if (enter && (w == DBEdit17 || w == DBEdit10 || w == DBEdit11 || w == DBEdit12 || w == DBEdit19)) {
            enterNoCampo(w, Key, true);
            return;
        }
    }
    TeclaPressionada(Sender, Key);
}

void TelaPedidoVarejo::DBEditPedCliKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(kEnter))
        return;
    Key = QChar();
    const bool editando = Editando();
    SelectNext();
    if (editando && ValidaCabecalho())
        focaSePossivel(EditCodPro);
}

void TelaPedidoVarejo::PageControl1Change(TObject *)
{
    if (PageControl1->ActivePage() == TabItens && EditCodPro->isEnabled())
        focaSePossivel(EditCodPro);
}

// --- state ------------------------------------------------------------------

void TelaPedidoVarejo::DsPVStateChange(TDataSource *)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const bool editando = Editando();
    const bool inserindo = QueryPV.State() == dsInsert;
    const bool alterando = QueryPV.State() == dsEdit;
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // An invoiced or excluded order has nothing left to exclude.
    const QString status = QueryPV.Active() && !QueryPV.IsEmpty() ? campo("pvsta")->AsString().trimmed() : QString();
    tbExcluir->SetEnabled(!editando && CodigoPedido() > 0 && PodeExcluir && status != QLatin1String("FT")
                          && status != QLatin1String("EX"));

    if (Variacao.tela == TelaPV::ECF) {
        estadoECF(editando, inserindo, alterando, status);
        return;
    }
    if (aprovacao)
        RGSituacao->SetEnabled(editando);
    else
        RGSituacao->SetEnabled(inserindo || (alterando && !StatusReservaEstoque(campo("pvsta")->AsString().trimmed())));

    const QList<TEdit *> leitura = aprovacao
        ? QList<TEdit *>{EditProDes, EditCodPro, EditEstoque, EditVUn, EditValor, EditPromocao, Editdesc, Editaum}
        : QList<TEdit *>{EditProDes, EditEstoque, EditVUn, Edit_Vl_Unidade_div, EditValor, EditDesc, Editaum};
    const QList<TEdit *> entrada = aprovacao ? QList<TEdit *>{EditVunvend, EditDesconto, EditQtde}
                                             : QList<TEdit *>{EditDesconto, EditVunvend, EditQtde, EditCodPro};
    for (TEdit *e : leitura)
        e->SetColor(editando ? clInfoBk : clBtnFace);
    for (TEdit *e : entrada) {
        e->SetColor(editando ? clWhite : clBtnFace);
        e->SetEnabled(editando);
    }

    bbCli->SetEnabled(inserindo);
    for (TButton *b : {bbPP, bbOPNF, bbPro, bbTC})
        b->SetEnabled(editando);
    if (aprovacao) {
        bbAval->SetEnabled(editando);
        bbRCAAlt->SetEnabled(editando);
        bbUF->SetEnabled(editando && OperacaoExigeUF);
        bbRCA->SetEnabled(inserindo);
        DBEdit1->SetReadOnly(alterando);
        Panel7->SetEnabled(editando);
        Panel8->SetEnabled(editando);
        Panel4->SetEnabled(editando);
        sbCli->SetEnabled(editando);
    } else {
        bbRCA->SetEnabled(inserindo && Conf.alteraRepresentante);
        DBEdit1->SetReadOnly(alterando || !Conf.alteraRepresentante);
        if (editando) {
            Panel5->SetCaption(QString());
            if (TStatusPanel *p = StatusBar1->Panels(0))
                p->SetText(QString());
        }
        sbCesta->SetEnabled(editando);
    }
    DBEdit4->SetReadOnly(alterando);
    MemoObs->SetReadOnly(!editando);
    MemoCortes->SetVisible(false);
}

void TelaPedidoVarejo::estadoECF(bool editando, bool inserindo, bool alterando, const QString &status)
{
    const QList<TEdit *> leitura{EditProDes, EditCesta, EditEstoque, EditVUn, EditValor, EditPromocao, EditDesc, Editaum};
    const QList<TEdit *> entrada{EditCodPro, EditVunvend, EditDesconto, EditQtde};
    for (TEdit *e : leitura) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clInfoBk : clBtnFace);
    }
    for (TEdit *e : entrada) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox1, bbSeta, LabelCesta})
        w->setEnabled(editando);
    if (editando)
        Panel5->SetCaption(QString());
    // Stored orders that reserve show what was served.
    static const QStringList servidos{QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT"),
                                      QStringLiteral("FN"), QStringLiteral("FT")};
    if (TColumn *qtde = DBGrid2->Columns(6))
        qtde->SetFieldName(!editando && servidos.contains(status) ? QStringLiteral("pviqtdeate")
                                                                 : QStringLiteral("pviqtde"));
    for (TButton *b : {bbPP, bbOPNF, bbPro, bbTC})
        b->SetEnabled(editando);
    sbCesta->SetEnabled(editando);
    sbCli->SetEnabled(editando);
    bbCli->SetEnabled(inserindo);
    bbRCA->SetEnabled(inserindo);
    DBEdit1->SetReadOnly(alterando);
    DBEdit4->SetReadOnly(alterando);
    MemoObs->SetReadOnly(!editando);
    MemoCortes->SetVisible(false);
}

// --- showing an order ---------------------------------------------------------

void TelaPedidoVarejo::CarregaObservacaoPedido()
{
    const int codigo = CodigoPedido();
    if (codigo <= 0) {
        MemoObs->Clear();
        ObservacaoCarregada.clear();
        return;
    }
    MemoObs->SetText(RetornaValor(QStringLiteral("select pvobs from pv where pvcod = :0 and pvempparcod = :1"),
                                  QVariantList{codigo, inteiro("pvempparcod")})
                         .toString());
    ObservacaoCarregada = MemoObs->Text();
}

void TelaPedidoVarejo::QueryPVAfterScroll(TDataSet *)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const int codigo = CodigoPedido();
    const int empresa = inteiro("pvempparcod");
    CarregaOperacao(inteiro("pvopnfcod"), Operacao);
    CarregaObservacaoPedido();
    MostraCodigo(this, &QueryPV);
    const QString comuns =
        QStringLiteral("Select (select pardes from par where parcod=pvparcod) as rca,(select pardes from par where "
                       "parcod=pvcliparcod) as cli,(select parcnpjcpf from par where parcod=pvcliparcod) as cnpj,");
    const QString fim = QStringLiteral(
        "(select tcdes from tc where tccod=pvtccod) as tcdes,(select ppdes from pp where ppcod=pvppcod) as "
        "ppdes,(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) from opnf where "
        "opnfcod=pvopnfcod)");
    const QString onde = QStringLiteral(" From pv Where pvcod = :0 and pvempparcod = :1");
    if (aprovacao)
        PreencheControles(comuns
                              + QStringLiteral("(select clilim from cli where cliparcod=pvcliparcod) as "
                                               "clilim,(select parfan from par where parcod=pvcliparcod) as parfan,")
                              + fim
                              + (EditAvalDes ? QStringLiteral(",(select pardes from par where parcod=pvavalparcod) "
                                                              "as aval")
                                             : QString())
                              + onde,
                          QVariantList{codigo, empresa},
                          EditAvalDes ? QList<QWidget *>{EditRCADes, EditCliDes, EditCNPJCPFDes, EditLimDes, EditFantDes,
                                                       EditTCDes, EditCPDes, EditOPNFDes, EditAvalDes}
                                      : QList<QWidget *>{EditRCADes, EditCliDes, EditCNPJCPFDes, EditLimDes, EditFantDes,
                                                       EditTCDes, EditCPDes, EditOPNFDes});
    else
        PreencheControles(comuns + fim + onde, QVariantList{codigo, empresa},
                          {EditRCADes, EditCliDes, EditCNPJCPFDes, EditTCDes, EditCPDes, EditOPNFDes});
    if (inteiro("pvcliparcod") > 0 && !EditCNPJCPFDes->Text().isEmpty())
        EditCNPJCPFDes->SetText(FormataCNPJCPF(EditCNPJCPFDes->Text()));
    // The fiscal coupon screen shows no credit without a customer.
    if (Variacao.tela == TelaPV::ECF && inteiro("pvcliparcod") <= 0)
        EditLimDispDes->Clear();
    else if (aprovacao)
        EditLimDispDes->SetText(
            CreditoDisponivelPV(empresa, inteiro("pvcliparcod"), inteiro("pvavalparcod")).format(u"#,##0.00"));

    QueryPVI.Close();
    QueryPVI.Params[0].SetAsInteger(codigo);
    QueryPVI.Params[1].SetAsInteger(empresa);
    QueryPVI.Open();

    if (TStatusPanel *p = StatusBar1->Panels(2)) {
        if (aprovacao)
            p->SetText(QStringLiteral("PESO TOTAL: ")
                       + PesoItensPV(codigo, empresa).toString().replace(QLatin1Char('.'), QLatin1Char(',')));
        else
            p->SetText(QStringLiteral("PESO TOTAL: ")
                       + (QueryPV.IsEmpty() && !Editando() ? QString() : campo("pvpesob")->Text()));
    }
    // A new order keeps the situation its new-record step chose.
    if (RGSituacao && QueryPV.State() != dsInsert) {
        const QString status = QueryPV.IsEmpty() ? QString() : campo("pvsta")->AsString();
        RGSituacao->SetItemIndex(ItemSituacaoPV(Variacao.tela, status, RGSituacao->Visible()));
    }
}

// --- header fields --------------------------------------------------------------

QString TelaPedidoVarejo::MontaSQLBusca(QWidget *controle, quint8 tipo)
{
    if (controle == EditCodPro) {
        if (tipo != 2)
            return QString();
        ContextoProdutosPV c;
        c.tela = Variacao.tela;
        c.empresa = CodigoEmpresa;
        c.livro = LivroPreco;
        c.cliente = inteiro("pvcliparcod");
        c.representante = inteiro("pvparcod");
        c.plano = inteiro("pvppcod");
        c.cobranca = inteiro("pvtccod");
        c.layout = LayoutProdutos;
        // The restriction follows the order's representative.
        if (Variacao.tela == TelaPV::Aprovacao)
            c.juncaoRCA = FiltroProdutosRCA(c.representante);
        return SQLProdutosPV(c);
    }
    bool achou = false;
    const CampoPV campo = campoDoControle(controle, &achou);
    if (!achou)
        return QString();
    ContextoBuscaPV c = contextoBusca();
    if (campo == CampoPV::Plano)
        c.livroCliente = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), c.cliente).toInt();
    return SQLBuscaPV(campo, tipo, c);
}

void TelaPedidoVarejo::CampoEnter(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    SaiCampoCodigo(c->edit, c->descricoes);
}

void TelaPedidoVarejo::CampoChange(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    VerificaCodigoAlterado(c->edit, c->descricoes);
}

void TelaPedidoVarejo::CampoKeyPress(CampoPV campo, QChar &Key)
{
    const CampoCodigo *c = campoCodigo(campo);
    EspacoBusca(c->edit, Key, &QueryPV, c->botao);
    if (Key.isNull())
        return;
    if (campo == CampoPV::UF)
        SoLetras(Key);
    else
        SoNumero(Key);
    if (Key != QChar(kEnter))
        return;
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    if (campo == CampoPV::Plano && Variacao.tela == TelaPV::ECF) {
        // The plan closes the header: Enter checks it and opens the items.
        Key = QChar();
        if (!Editando()) {
            SelectNext();
            return;
        }
        ValidaCodigo(c->rotulos, c->edit, c->descricoes, MontaSQLBusca(c->edit, 1), MontaSQLBusca(c->edit, 2),
                     c->botao, true, true);
        if (ValidaCabecalho())
            focaSePossivel(EditCodPro);
        return;
    }
    // The fields the form leaves to themselves check the code on Enter.
    if ((campo == CampoPV::Operacao && !aprovacao) || (campo == CampoPV::UF && OperacaoExigeUF)) {
        Key = QChar();
        if (!Editando()) {
            SelectNext();
            return;
        }
        const QString texto = TextoControle(c->edit);
        bool valido = texto.isEmpty();
        if (!valido) {
            valido = ValidaCodigo(c->rotulos, c->edit, c->descricoes, MontaSQLBusca(c->edit, 1),
                                  MontaSQLBusca(c->edit, 2), c->botao, true, true);
            if (valido) {
                // Leaving the field now finds the code checked.
                CodigoLembrado = TiraZerosEsquerda(TextoControle(c->edit));
                GuardaTextos(Edits(c->descricoes), QStringLiteral("r"));
                aposEscolha(campo, false);
            }
        }
        if (!valido)
            return;
        if (campo == CampoPV::Operacao) {
            SelectNext();
            if (!OperacaoExigeUF)
                SelectNext();
        } else {
            SelectNext();
            if (ValidaCabecalho())
                focaSePossivel(EditCodPro);
        }
    }
}

void TelaPedidoVarejo::CampoExit(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    SaiCampo(c->edit);
    if (campo != CampoPV::Caixa && !Editando()) {
        LembrarCodigo = true;
        return;
    }
    const QString texto = TextoControle(c->edit);
    if (TiraZerosEsquerda(texto) == CodigoLembrado) {
        GuardaTextos(Edits(c->descricoes), QStringLiteral("p"));
        LembrarCodigo = true;
        return;
    }
    if ((campo == CampoPV::Cobranca || campo == CampoPV::Plano) && !texto.isEmpty() && inteiro("pvcliparcod") <= 0) {
        Mensagem(QStringLiteral("Informe o cliente."), 4);
        EsvaziaCodigo(c->edit);
        focaSePossivel(DBEdit4);
        return;
    }
    if (ValidaCodigo(c->rotulos, c->edit, c->descricoes, MontaSQLBusca(c->edit, 1), MontaSQLBusca(c->edit, 2), c->botao,
                     true, true))
        aposEscolha(campo, false);
}

void TelaPedidoVarejo::BotaoClick(CampoPV campo)
{
    const CampoCodigo *c = campoCodigo(campo);
    if ((campo == CampoPV::Cobranca || campo == CampoPV::Plano) && inteiro("pvcliparcod") <= 0) {
        Mensagem(
            campo == CampoPV::Cobranca ? QStringLiteral("Informe o cliente") : QStringLiteral("Informe o cliente."), 4);
        EsvaziaCodigo(c->edit);
        focaSePossivel(DBEdit4);
        return;
    }
    const QString sql = MontaSQLBusca(c->edit, 2);
    const bool escolhido = campo == CampoPV::Cliente
        ? LocalizaDestaque(c->rotulos, {c->edit}, c->descricoes, sql, true, true, QStringLiteral("clibloq"),
                           QStringLiteral("S"), clRed, true)
        : Localiza(c->rotulos, {c->edit}, c->descricoes, sql, true, true, true);
    if (escolhido)
        aposEscolha(campo, true);
}

void TelaPedidoVarejo::aposEscolha(CampoPV campo, bool daLista)
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    switch (campo) {
    case CampoPV::Representante:
        if (daLista && Variacao.tela != TelaPV::Aprovacao)
            CarregaDescontoCategoriaRCA();
        // Another representative sells to another customer.
        if (daLista && Variacao.tela == TelaPV::ECF)
            LimpaCliente();
        break;
    case CampoPV::Cliente:
        CarregaCliente();
        break;
    case CampoPV::Cobranca:
        if (!daLista) {
            // Only a boleto type has a minimum and a commission to check when typed.
            if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), inteiro("pvtccod")).toString()
                != QLatin1String("BO"))
                break;
            const Decimal minimo = MinimoBoletoPV(inteiro("pvppcod"), inteiro("pvcliparcod"));
            if (minimo.sign() > 0)
                Mensagem(TextoMinimoBoleto(minimo), 8);
        }
        ValidaComissaoCobranca();
        break;
    case CampoPV::Plano:
        ValidaPlanoPagamento();
        if (Variacao.tela == TelaPV::ECF && inteiro("pvppcod") > 0 && ValidaCabecalho())
            focaSePossivel(EditCodPro);
        break;
    case CampoPV::Operacao: {
        CarregaOperacao(inteiro("pvopnfcod"), Operacao);
        const bool exige = ExigeUFOperacao();
        if (daLista && !aprovacao && !exige && ValidaCabecalho()) {
            PageControl1->SetActivePage(TabItens);
            focaSePossivel(EditCodPro);
        }
        break;
    }
    case CampoPV::UF:
        if (daLista && ValidaCabecalho())
            focaSePossivel(EditCodPro);
        break;
    case CampoPV::Avalista:
        if (daLista || inteiro("pvavalparcod") > 0)
            CarregaLimitesAvalista();
        break;
    case CampoPV::RepresentanteAlternativo:
    case CampoPV::Caixa:
        break;
    }
}

bool TelaPedidoVarejo::ExigeUFOperacao()
{
    const bool aprovacao = Variacao.tela != TelaPV::Varejo;
    const QString tipo =
        RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"), inteiro("pvopnfcod"))
            .toString()
            .trimmed();
    OperacaoExigeUF = tipo == QLatin1String("MF");
    if (!OperacaoExigeUF && Editando() && !campo("pvufmf")->IsNull())
        campo("pvufmf")->Clear();
    if (aprovacao && DBEditUF) {
        DBEditUF->SetReadOnly(!OperacaoExigeUF);
        DBEditUF->SetTabStop(OperacaoExigeUF);
        DBEditUF->SetColor(OperacaoExigeUF ? clWhite : clInfoBk);
        bbUF->SetEnabled(OperacaoExigeUF && Editando());
        focaSePossivel(OperacaoExigeUF ? static_cast<QWidget *>(DBEditUF) : DBEditProgramado);
    }
    return OperacaoExigeUF;
}

bool TelaPedidoVarejo::ValidaCabecalho()
{
    CabecalhoPV c;
    c.representante = inteiro("pvparcod");
    c.cliente = inteiro("pvcliparcod");
    c.cobranca = inteiro("pvtccod");
    c.programado = Editando() && !campo("pvdprog")->IsNull();
    c.plano = inteiro("pvppcod");
    c.operacao = inteiro("pvopnfcod");
    c.exigeUF = OperacaoExigeUF;
    c.uf = Editando() ? campo("pvufmf")->AsString() : QString();
    c.rotuloRepresentante = LabelRCA->Caption();
    if (const auto falha = ConfereCabecalhoPV(Variacao.tela, c)) {
        Mensagem(falha->mensagem, 4);
        focaCampo(falha->campo);
        return false;
    }
    if (Variacao.tela == TelaPV::Aprovacao)
        VerificaCodigoRemoto(false);
    return true;
}

void TelaPedidoVarejo::VerificaCodigoRemoto(bool abandona)
{
    const QString remoto = Editando() || !QueryPV.IsEmpty() ? campo("pvcodrem")->AsString() : QString();
    if (!CodigoRemotoLivre(inteiro("pvcliparcod"), remoto) && abandona)
        Abort();
}

void TelaPedidoVarejo::CarregaDescontoCategoriaRCA()
{
    DescontoCategoriaRCAPedido = DescontoCategoriaRCA(inteiro("pvparcod"));
}

// --- customer, credit and plan ------------------------------------------------------

void TelaPedidoVarejo::LimpaCliente()
{
    if (Editando())
        for (const char *nome : {"pvcliparcod", "pvtccod", "pvppcod"})
            if (!campo(nome)->IsNull())
                campo(nome)->Clear();
    for (TEdit *e : {EditCliDes, EditCNPJCPFDes, EditTCDes, EditCPDes, EditFantDes, EditLimDes, EditLimDispDes})
        if (e)
            e->Clear();
}

void TelaPedidoVarejo::CarregaCliente()
{
    const int cliente = inteiro("pvcliparcod");
    if (cliente <= 0) {
        LimpaCliente();
        FiltroCPF.clear();
        return;
    }
    if (Variacao.tela == TelaPV::Varejo) {
        const QVariantList linha =
            RetornaValor(QStringLiteral("Select clibloq,parcnpjcpf,parfan,clibloqauto,length(parcnpjcpf),"
                                        "cli_usa_juros_desc,cli_pv_desc from par join cli on cliparcod = parcod and "
                                        "parcod =:0"),
                         cliente)
                .toList();
        const QString documento = linha.value(1).toString();
        EditCNPJCPFDes->SetText(documento.isEmpty() ? QString() : FormataCNPJCPF(documento));
        LivroPrecoAnterior = LivroPreco;
        LivroPreco =
            RetornaValor(QStringLiteral("select f_retorna_livro(:0,:1)"), QVariantList{inteiro("pvparcod"), cliente})
                .toInt();
        if (LivroPrecoAnterior > 0 && LivroPrecoAnterior != LivroPreco && QueryPVI.Active() && !QueryPVI.IsEmpty()
            && Mensagem(QStringLiteral("Esse cliente utiliza um outro livro de preço, os preços podem ser "
                                       "diferenciados.\r\nDeseja recalcular os preços dos itens?"),
                        16)
                == 6)
            ReprecificaItensPedido(&DsPVI, cliente, inteiro("pvppcod"), QStringLiteral("BL"));
        FiltroCPF = FiltroOperacaoCPF(documento);
        ClienteUsaDescontoPedido = linha.value(5).toString() == QLatin1String("S");
        DescontoPedidoCliente = ClienteUsaDescontoPedido ? ValorDecimal(linha.value(6)) : Decimal();
        return;
    }

    const QVariantList linha =
        RetornaValor(QStringLiteral("Select clibloq,parcnpjcpf,parfan,clitctccod,tcdes,clibloqauto,length(parcnpjcpf) "
                                    "from par join cli on cliparcod=:0 and cliparcod=parcod join clitc on clitcseq=1 "
                                    "and clitccliparcod=cliparcod join tc on clitctccod=tccod"),
                     cliente)
            .toList();
    const QString documento = linha.value(1).toString();
    FiltroCPF = FiltroOperacaoCPF(documento);
    auto recusa = [this] {
        LimpaCliente();
        CodigoLembrado.clear();
        EditCliDes->Clear();
        focaSePossivel(DBEdit4);
    };
    if (linha.value(5).toString() == QLatin1String("S")) {
        const int avalista = inteiro("pvavalparcod");
        const QString bloqueio = BloqueioAutomaticoCliente(avalista >= 1 ? avalista : cliente, CodigoEmpresa);
        if (!bloqueio.isEmpty()) {
            Mensagem(bloqueio, 4);
            AbreAnaliseCliente(cliente);
            recusa();
            return;
        }
    }
    if (linha.value(0).toString() == QLatin1String("S")) {
        Mensagem(QStringLiteral("Cliente Bloqueado."), 8);
        recusa();
    } else {
        EditCNPJCPFDes->SetText(documento.isEmpty() ? QString() : FormataCNPJCPF(documento));
        EditLimDes->SetText(LimiteCredito().format(u"#,##0.00"));
        EditLimDispDes->SetText(LimiteDisponivel(cliente, 0).format(u"#,##0.00"));
        EditFantDes->SetText(linha.value(2).toString());
        campo("pvtccod")->SetAsInteger(linha.value(3).toInt());
        EditTCDes->SetText(linha.value(4).toString());
        if (Canal == QLatin1String("TL") || Variacao.tela == TelaPV::ECF) {
            const RepresentanteCliente rca = RepresentantePrincipalCliente(cliente);
            campo("pvparcod")->SetAsInteger(rca.codigo);
            EditRCADes->SetText(rca.nome);
            LembrarCodigo = false;
            if (rca.codigo == 0) {
                Mensagem(QStringLiteral("Não existe RCA configurado para este cliente. Informe um!"), 4);
                focaSePossivel(DBEdit1);
            }
            CarregaDescontoCategoriaRCA();
        }
    }
    LivroPreco = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), cliente).toInt();
    if (Variacao.tela == TelaPV::ECF)
        DescontoPedidoCliente = ValorDecimal(
            RetornaValor(QStringLiteral("select cli_pv_desc from cli where cliparcod=:0 "), inteiro("pvcliparcod")));
}

void TelaPedidoVarejo::ValidaPlanoPagamento()
{
    const int plano = inteiro("pvppcod");
    const int cliente = inteiro("pvcliparcod");
    QString recusa;
    if (!ValidaPrazoMaximoCredito(plano, cliente))
        recusa = QStringLiteral("Prazo maior que o permitido.");
    else if (!PlanoAVistaOuComLimite(plano, cliente, 0))
        recusa = QStringLiteral("Sem crédito disponível para compra.");
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        CodigoLembrado.clear();
        if (Editando())
            campo("pvppcod")->Clear();
        EditCPDes->Clear();
        focaSePossivel(DBEdit7);
        return;
    }
    const DescontosPlano d = DescontosDoPlano(plano, LivroPreco, cliente);
    ColunaPlano = d.coluna;
    DescontoColuna = d.descontoColuna;
    DescontoPlanoCliente = d.descontoCliente;
    if (Variacao.tela == TelaPV::Aprovacao && QueryPVI.Active() && !QueryPVI.IsEmpty()
        && Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                   "selecionado?"),
                    16)
            == 6)
        RecalculaPrecosPlano();
}

void TelaPedidoVarejo::RecalculaPrecosPlano()
{
    campo("pvvt")->SetAsCurrency(RecalculaPrecosPlanoItens(&QueryPVI, Canal, inteiro("pvcliparcod"), LivroPreco,
                                                           inteiro("pvparcod"), inteiro("pvppcod"),
                                                           inteiro("pvtccod")));
}

void TelaPedidoVarejo::ValidaComissaoCobranca()
{
    if (RCAComissaoConfigurada(inteiro("pvparcod"), inteiro("pvtccod")))
        return;
    Mensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão para a "
                            "categoria deste R.C.A. e deste tipo de cobrança!"),
             8);
    if (Editando())
        campo("pvtccod")->Clear();
    EditTCDes->Clear();
    focaSePossivel(DBEdit6);
}

Decimal TelaPedidoVarejo::LimiteCredito()
{
    return LimiteCreditoPV(inteiro("pvcliparcod"), inteiro("pvavalparcod"));
}

void TelaPedidoVarejo::CarregaLimitesAvalista()
{
    const int avalista = inteiro("pvavalparcod");
    if (avalista <= 0)
        return;
    const LimitesAvalista l = LimitesDoAvalista(inteiro("pvempparcod"), avalista);
    EditLimDes->SetText(l.limite.format(u"#,##0.00"));
    EditLimDispDes->SetText(l.disponivel.format(u"#,##0.00"));
}

} // namespace kv
