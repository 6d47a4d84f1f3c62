#include "sales/orders/pv/TFormPV.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/counter_order/TFormInfoGrupoCliente.h"
#include "sales/counter_order/TFormPVImgPro.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TPoliticaCalculoEditValorDesc.h"
#include "sales/orders/pv/AutorizacaoPedido.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/ComandosPedido.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/ImportacaoPropostaPV.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/PlanoNegociado.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/orders/pv/TFormPVBusca.h"
#include "sales/orders/pv/TelaItensPV.h"
#include "sales/pricing/SubstituicaoTributaria.h"
#include "shell/InformacoesGerais.h"
#include "shell/Login.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormLogin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QVariantList>

#include <algorithm>
#include <iterator>
#include <memory>

TFormPV *FormPV = nullptr;

std::function<void(int cliente)> TFormPV::AbrirAnaliseCliente;
std::function<QDateTime()> TFormPV::RelogioEstacao;

namespace tformpv {

constexpr quint16 VK_F11 = 122;

// The header columns the screen writes; the observations have statements of
// their own.
const char *const kColunasPV[] = {
    "pvcod",        "pvcadusuparcod", "pvcadhorario", "pvaltusuparcod",  "pvalthorario",  "pvnumped",
    "pvempparcod",  "pvcanal",        "pvsta",        "pvcliparcod",     "pvopnfcod",     "pvplpgcod",
    "pvcol",        "pvtccod",        "pvvltotal",    "pvvltotalate",    "pvvltotalatecar", "pvvldesc",
    "pvvlfrete",    "pvvlseguro",     "pvindice",     "pvrcaparcod",     "pvrcaauxparcod", "pvsupparcod",
    "pvpedcli",     "pvdtprog",       "pvcarcod",     "pvnomecliente",   "pvecfnumserie", "pvecfcpf",
    "pvfvcodrem",   "pvtmecod",       "pvusuparcodalterando", "pvdescpvcod", "pvbloq",    "pvtipofrete",
    "pvcliendcod",  "pvsit",          "pvpropcod",    "pvmetrocubico",   "pvrefnfcod"};

QStringList lista(const char *const *nomes, size_t n)
{
    QStringList l;
    for (size_t i = 0; i < n; ++i)
        l << QString::fromLatin1(nomes[i]);
    return l;
}

TLabel *rotulo(QWidget *pai, const QString &titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo.toUtf8().constData(), x, y);
}

TEdit *texto(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = true)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    if (somenteLeitura) {
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    return e;
}

TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, int x, int y, int largura)
{
    return kv::EditDoCampo(pai, fonte, nome, coluna, x, y, largura);
}

TBitBtn *botao(QWidget *pai, const char *nome, const QString &titulo, int x, int y, int largura = 24)
{
    auto *b = new TBitBtn(pai, titulo);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 22);
    return b;
}

// A read-only grid of the data source at the place given, with its columns
// (field, caption).
using Colunas = std::initializer_list<std::pair<const char *, const char *>>;
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource &fonte, const QRect &lugar, Colunas colunas = {})
{
    TDBGrid *g = kv::GradeLista(pai, nome, fonte, alNone, 0);
    g->SetBounds(lugar.x(), lugar.y(), lugar.width(), lugar.height());
    for (const auto &[campo, titulo] : colunas)
        g->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    return g;
}

QString dinheiro(const kv::Decimal &valor)
{
    return valor.format(u"#,##0.00");
}

bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// The statuses whose situation the radio group may change.
bool statusEscolhivel(const QString &status)
{
    const QString s = status.trimmed();
    return s == QLatin1String("AA") || s == QLatin1String("AB") || s == QLatin1String("AP") || s == QLatin1String("EX");
}

} // namespace tformpv

TFormPV::TFormPV(QWidget *parent) : TFormBase(parent)
{
    using namespace tformpv;
    SetName(QStringLiteral("FormPV"));
    SetCaption(QStringLiteral("Pedido de Venda"));
    SetKeyPreview(true);
    resize(1010, 690);

    PanelTitulo = new TPanel(this, QStringLiteral("PEDIDO DE VENDA [v26.08.19.1]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonSize(70, 36);
    auto proprio = [this](const char *nome, const char *titulo) {
        return new TToolButton(ToolBar1, QString::fromLatin1(nome), QString::fromUtf8(titulo));
    };
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbImportProp = proprio("tbImportProp", "Importar Proposta");
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImprPed = proprio("tbImprPed", "Impr.&Ped");
    tbMapear = proprio("tbMapear", "Mapear");
    tbAutorizacao = proprio("tbAutorizacao", "Autorização [F12]");
    tbMontarCarregamentoRota = proprio("tbMontarCarregamentoRota", "Carreg. p/ Rota");
    tbMontarCarregamentoPedido = proprio("tbMontarCarregamentoPedido", "Carreg. p/ Ped");
    tbFaturarPedido = proprio("tbFaturarPedido", "Faturar Ped.");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbImportProp->SetEnabled(false);

    // The top strip.
    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelTopo"));
    topo->SetAlign(alTop);
    topo->SetHeight(44);
    rotulo(topo, QStringLiteral("Cliente"), 4, 2);
    DBEditTopoCli = campo(topo, &DsPV, "DBEditTopoCli", "pvcliparcod", 4, 18, 70);
    DBEditTopoCli->SetReadOnly(true);
    DBEditTopoCli->SetTabStop(false);
    EditTopoCliDes = texto(topo, "EditTopoCliDes", 76, 18, 230);
    rotulo(topo, QStringLiteral("Tabela de Preço"), 310, 2);
    Editlpdes = texto(topo, "Editlpdes", 310, 18, 150);
    rotulo(topo, QStringLiteral("Data do Pedido"), 464, 2);
    DBEditDataPedido = campo(topo, &DsPV, "DBEditDataPedido", "pvcadhorario", 464, 18, 120);
    DBEditDataPedido->SetReadOnly(true);
    DBEditDataPedido->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    rotulo(topo, QStringLiteral("Fantasia"), 588, 2);
    EditTopoFantasia = texto(topo, "EditTopoFantasia", 588, 18, 180);
    rotulo(topo, QStringLiteral("Proposta"), 772, 2);
    EditProposta = texto(topo, "EditProposta", 772, 18, 70);
    PanelCodigo = new TPanel(topo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(848, 8, 156, 30);

    // The totals strip, on every page.
    auto *totais = new TPanel(this);
    totais->SetName(QStringLiteral("PanelTotais"));
    totais->SetAlign(alBottom);
    totais->SetHeight(44);
    montaTotais(totais);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const paginas[] = {"Pedido",
                                   "Itens do Pedido",
                                   "Plano Negociado",
                                   "Débito/Crédito do Vendedor",
                                   "Extrato Financeiro do Cliente",
                                   "Histórico de Compras do Cliente",
                                   "Mensagem de Gravação"};
    for (int i = 0; i < 7; ++i) {
        Paginas[i] = new TTabSheet(PageControl1, QString::fromUtf8(paginas[i]));
        Paginas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // The datasets.
    QueryPV.SetName(QStringLiteral("QueryPV"));
    QueryPV.SetDatabase(vuzov);
    QueryPV.SQL.SetText(kv::SqlPedidoPV());
    QueryPV.SetCachedUpdates(true);
    kv::DefineAtualizacao(UsPV, QStringLiteral("pv"), lista(kColunasPV, std::size(kColunasPV)), {QStringLiteral("pvcod")});
    QueryPV.SetUpdateObject(&UsPV);
    DsPV.SetDataSet(&QueryPV);
    DsPV.AutoEdit = false;

    // The items page's rules work on the order row and its items; they give
    // the items their statement, update object, calculated columns and row
    // events.
    m_pedidoPV = std::make_unique<kv::PedidoPV>(QueryPV, QueryPVI);
    m_totaisPV = std::make_unique<kv::TotaisPV>(*m_pedidoPV);
    m_entradaPV = std::make_unique<kv::EntradaItemPV>(*m_pedidoPV, *m_totaisPV);
    m_importacao = std::make_unique<kv::ImportacaoPropostaPV>(*m_entradaPV);
    QueryPVI.SetDatabase(vuzov);
    m_entradaPV->ConfiguraItens(QueryPVI, UsPVI);
    DsPVI.SetDataSet(&QueryPVI);

    QPvPlpg.SetName(QStringLiteral("QPvPlpg"));
    QPvPlpg.SetDatabase(vuzov);
    QPvPlpg.SQL.SetText(QStringLiteral("select  pvplpg.*,tcdes,cast('' as varchar(1)) as botaoDelete from pvplpg "
                                       "join tc on tccod = pvplpgtccod where pvplpgpvcod = :0 order by pvplpgparc"));
    QPvPlpg.SetCachedUpdates(true);
    kv::DefineAtualizacao(UsPvPlpg, QStringLiteral("pvplpg"),
                          {QStringLiteral("pvplpgpvcod"), QStringLiteral("pvplpgparc"), QStringLiteral("pvplpgdtvenc"),
                           QStringLiteral("pvplpgtccod"), QStringLiteral("pvplpgv")},
                          {QStringLiteral("pvplpgpvcod"), QStringLiteral("pvplpgparc")});
    QPvPlpg.SetUpdateObject(&UsPvPlpg);
    DsPVPlpg.SetDataSet(&QPvPlpg);

    for (TQuery *q : {&QueryExt, &QueryNF, &QueryNFI, &QDescQtde, &ExecutarSQL})
        q->SetDatabase(vuzov);
    QueryExt.SetName(QStringLiteral("QueryExt"));
    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNFI.SetName(QStringLiteral("QueryNFI"));
    DsExt.SetDataSet(&QueryExt);
    DsNF.SetDataSet(&QueryNF);
    DsNFI.SetDataSet(&QueryNFI);

    montaCabecalho(Paginas[0]);
    montaItens(Paginas[1]);
    montaPlanoNegociado(Paginas[2]);
    montaInformacoes();
    ligaTela();
    ligaItens();

    // Four panels; the third shows the items' total weight.
    StatusBar1->Panels(2)->SetWidth(100);
    StatusBar1->AddPanel(50);

    QueryPV.OnNewRecord = [this](TDataSet *d) { QueryPVNewRecord(d); };
    QueryPV.BeforePost = [this](TDataSet *d) { QueryPVBeforePost(d); };
    QueryPV.AfterCancel = [this](TDataSet *d) { QueryPVAfterCancel(d); };
    QueryPV.AfterScroll = [this](TDataSet *d) { QueryPVAfterScroll(d); };
    DsPV.OnStateChange = [this](TDataSource *s) { DsPVStateChange(s); };
    QueryPVI.AfterOpen = [this](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("pvivltab")))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *c : {"pviqtde", "pvivlven", "pvivltotal"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(FormatoPreco);
    };
    QueryNF.AfterScroll = [this](TDataSet *) {
        DBGridNF->SetEnabled(false);
        DBGridNFI->SetEnabled(false);
        QueryNFI.Close();
        QueryNFI.SQL.SetText(kv::SqlItensHistoricoCompras());
        QueryNFI.Params[0].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger());
        AbreTabela(&QueryNFI);
        DBGridNF->SetEnabled(true);
        DBGridNFI->SetEnabled(true);
    };
    QueryExt.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"docv", "juros", "montante", "maior_compra", "vencido"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };

    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        carregaConfiguracao();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnActivate = [this](TObject *) { TrazMensagemFrente(this); };
    OnDestroy = [this](TObject *) {
        GravaRegistro(QStringLiteral("pv_bbpro_Caption"), bbPro->Caption());
    };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    tbImportProp->OnClick = [this](TObject *s) { tbImportPropClick(s); };
    tbImprPed->OnClick = [this](TObject *s) { tbImprPedClick(s); };
    tbMapear->OnClick = [this](TObject *s) { tbMapearClick(s); };
    tbAutorizacao->OnClick = [this](TObject *s) { tbAutorizacaoClick(s); };
    tbMontarCarregamentoRota->OnClick = [this](TObject *s) { tbMontarCarregamentoRotaClick(s); };
    tbMontarCarregamentoPedido->OnClick = [this](TObject *s) { tbMontarCarregamentoPedidoClick(s); };
    tbFaturarPedido->OnClick = [this](TObject *s) { tbFaturarPedidoClick(s); };
    bbDetalhesBloq->OnClick = [this](TObject *s) { bbDetalheBloqueioClick(s); };
    // Only a choice the user makes runs the status rules: the group also
    // follows the field whenever the order is shown or written.
    if (auto *escolhas = DBRGStatus->findChild<QButtonGroup *>())
        connect(escolhas, &QButtonGroup::idClicked, this,
                [this] { kv::guarded(this, [this] { DBRadioGroupStaClick(DBRGStatus); }); });
    QPvPlpg.OnNewRecord = [this](TDataSet *d) { QPvPlpgNewRecord(d); };
    QPvPlpg.AfterEdit = [this](TDataSet *d) { QPvPlpgAfterEdit(d); };
    QPvPlpg.BeforePost = [this](TDataSet *d) { QPvPlpgBeforePost(d); };
    QPvPlpg.AfterPost = [this](TDataSet *d) { QPvPlpgAfterPost(d); };
    QPvPlpg.BeforeDelete = [this](TDataSet *d) { QPvPlpgBeforeDelete(d); };
    QPvPlpg.AfterDelete = [this](TDataSet *d) { QPvPlpgAfterDelete(d); };
}

TFormPV::~TFormPV()
{
    if (FormPV == this)
        FormPV = nullptr;
}

void TFormPV::DefineModo(const QVariant &modo)
{
    const QVariantList l = modo.toList();
    Canal = l.value(0).toString();
    ModoAdministrador = l.value(1).toBool();
}

void TFormPV::montaTotais(QWidget *faixa)
{
    using namespace tformpv;
    struct Coluna {
        const char *titulo;
        int largura;
    };
    const Coluna colunas[] = {{"%Desc", 60},    {"(R$)Desc", 90}, {"Vl Tabela", 100}, {"(+)Seguro", 80},
                              {"Sub-Total", 100}, {"Índice", 60},  {"Itens", 50},     {"(+)ST", 80},
                              {"(+)IPI", 80},   {"Vl. Total", 100}, {"(+)Frete", 80}};
    int x = 4;
    std::vector<int> xs;
    for (const Coluna &c : colunas) {
        rotulo(faixa, QString::fromUtf8(c.titulo), x, 2);
        xs.push_back(x);
        x += c.largura + 4;
    }
    EditTotalPercDesc = texto(faixa, "EditTotalPercDesc", xs[0], 18, 60, false);
    DBEdit17 = campo(faixa, &DsPV, "DBEdit17", "pvvldesc", xs[1], 18, 90);
    EditValorTabela = texto(faixa, "EditValorTabela", xs[2], 18, 100);
    DBEditVlSeguro = campo(faixa, &DsPV, "DBEditVlSeguro", "pvvlseguro", xs[3], 18, 80);
    EditSubTotal = texto(faixa, "EditSubTotal", xs[4], 18, 100);
    DBEditIndice = campo(faixa, &DsPV, "DBEditIndice", "pvindice", xs[5], 18, 60);
    EditQtdeItens = texto(faixa, "EditQtdeItens", xs[6], 18, 50);
    EditVlST = texto(faixa, "EditVlST", xs[7], 18, 80);
    EditVlIPI = texto(faixa, "EditVlIPI", xs[8], 18, 80);
    EditVlTotal = texto(faixa, "EditVlTotal", xs[9], 18, 100);
    DBEditVlFrete = campo(faixa, &DsPV, "DBEditVlFrete", "pvvlfrete", xs[10], 18, 80);
    for (TDBEdit *e : {DBEdit17, DBEditVlSeguro, DBEditVlFrete}) {
        e->SetMaxLength(8);
        e->SetHint(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal"));
    }
}

void TFormPV::montaCabecalho(QWidget *pagina)
{
    using namespace tformpv;
    auto *superior = new TPanel(pagina);
    superior->SetName(QStringLiteral("PanelCabecalho"));
    superior->SetBounds(0, 0, 1000, 150);
    LabelRCA = rotulo(superior, QStringLiteral("Vendedor"), 8, 2);
    DBEditRCA = campo(superior, &DsPV, "DBEditRCA", "pvrcaparcod", 8, 18, 70);
    bbRCA = botao(superior, "bbRCA", QStringLiteral("..."), 80, 18);
    EditRCADes = texto(superior, "EditRCADes", 106, 18, 260);
    rotulo(superior, QStringLiteral("Cliente"), 8, 42);
    DBEditCli = campo(superior, &DsPV, "DBEditCli", "pvcliparcod", 8, 58, 70);
    bbCli = botao(superior, "bbCli", QStringLiteral("..."), 80, 58);
    EditCliDes = texto(superior, "EditCliDes", 106, 58, 260);
    bbCliNovo = botao(superior, "bbCliNovo", QStringLiteral("+"), 368, 58);
    rotulo(superior, QStringLiteral("Nome Fantasia"), 396, 42);
    EditFantasia = texto(superior, "EditFantasia", 396, 58, 200);
    rotulo(superior, QStringLiteral("CNPJ/CPF"), 600, 42);
    EditCNPJCPF = texto(superior, "EditCNPJCPF", 600, 58, 140);
    rotulo(superior, QStringLiteral("Limite"), 8, 82);
    EditLimite = texto(superior, "EditLimite", 8, 98, 100);
    rotulo(superior, QStringLiteral("Limite Disponível"), 112, 82);
    EditLimiteDisp = texto(superior, "EditLimiteDisp", 112, 98, 100);
    rotulo(superior, QStringLiteral("Bairro"), 216, 82);
    EditBairro = texto(superior, "EditBairro", 216, 98, 180);
    rotulo(superior, QStringLiteral("Localidade"), 400, 82);
    EditLocalidade = texto(superior, "EditLocalidade", 400, 98, 180);
    rotulo(superior, QStringLiteral("Empresa"), 396, 2);
    DBEditEmp = campo(superior, &DsPV, "DBEditEmp", "pvempparcod", 396, 18, 70);
    bbEmp = botao(superior, "bbEmp", QStringLiteral("..."), 468, 18);
    EditEmpDes = texto(superior, "EditEmpDes", 494, 18, 246);
    DBRGStatus = new TDBRadioGroup(superior, QStringLiteral("Situação"));
    DBRGStatus->SetName(QStringLiteral("DBRGStatus"));
    DBRGStatus->SetBounds(750, 2, 240, 96);
    DBRGStatus->SetColumns(2);
    DBRGStatus->SetDataSource(&DsPV);
    DBRGStatus->SetDataField(QStringLiteral("pvsta"));
    DBCBBloq = new TDBCheckBox(superior, QStringLiteral("Bloqueado Auto."));
    DBCBBloq->SetName(QStringLiteral("DBCBBloq"));
    DBCBBloq->SetBounds(750, 102, 130, 20);
    DBCBBloq->SetDataSource(&DsPV);
    DBCBBloq->SetDataField(QStringLiteral("pvbloq"));
    DBCBBloq->SetValueChecked(QStringLiteral("S"));
    DBCBBloq->SetValueUnchecked(QStringLiteral("N"));
    DBCBBloq->SetReadOnly(true);
    DBCBBloq->SetHint(QStringLiteral("Pedido bloqueado com desconto para ser aprovado"));
    bbDetalhesBloq = botao(superior, "bbDetalhesBloq", QStringLiteral("Detalhes Bloq."), 882, 100, 108);

    auto *inferior = new TPanel(pagina);
    inferior->SetName(QStringLiteral("PanelCabecalhoInferior"));
    inferior->SetBounds(0, 152, 1000, 110);
    rotulo(inferior, QStringLiteral("Cobrança"), 8, 2);
    DBEditTC = campo(inferior, &DsPV, "DBEditTC", "pvtccod", 8, 18, 60);
    bbTC = botao(inferior, "bbTC", QStringLiteral("..."), 70, 18);
    EditTCDes = texto(inferior, "EditTCDes", 96, 18, 200);
    rotulo(inferior, QStringLiteral("Plano"), 300, 2);
    DBEditPP = campo(inferior, &DsPV, "DBEditPP", "pvplpgcod", 300, 18, 60);
    bbPP = botao(inferior, "bbPP", QStringLiteral("..."), 362, 18);
    EditPPDes = texto(inferior, "EditPPDes", 388, 18, 200);
    EditPPPzMedio = texto(inferior, "EditPPPzMedio", 590, 18, 40);
    EditPPPzMedio->SetVisible(false);
    rotulo(inferior, QStringLiteral("Operação da Nota Fiscal"), 8, 42);
    DBEditOPNF = campo(inferior, &DsPV, "DBEditOPNF", "pvopnfcod", 8, 58, 60);
    bbOPNF = botao(inferior, "bbOPNF", QStringLiteral("..."), 70, 58);
    EditOPNFDes = texto(inferior, "EditOPNFDes", 96, 58, 290);
    LabelDtProg = rotulo(inferior, QStringLiteral("Programado P/"), 640, 2);
    DBEditDtProg = campo(inferior, &DsPV, "DBEditDtProg", "pvdtprog", 640, 18, 100);
    LabelPedCli = rotulo(inferior, QStringLiteral("Ped.Cliente"), 744, 2);
    DBEditPedCli = campo(inferior, &DsPV, "DBEditPedCli", "pvpedcli", 744, 18, 120);
    DBRGTipoFrete = new TDBRadioGroup(inferior, QStringLiteral("Tipo de Frete"));
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetBounds(396, 40, 380, 44);
    DBRGTipoFrete->SetItems({QStringLiteral("Emitente"), QStringLiteral("Destinatário"), QStringLiteral("Terceiros"),
                             QStringLiteral("Sem Frete")});
    DBRGTipoFrete->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")});
    DBRGTipoFrete->SetColumns(4);
    DBRGTipoFrete->SetDataSource(&DsPV);
    DBRGTipoFrete->SetDataField(QStringLiteral("pvtipofrete"));
    rotulo(inferior, QStringLiteral("Nota fiscal de referência"), 780, 42);
    DBEditRefNF = campo(inferior, &DsPV, "DBEditRefNF", "pvrefnfcod", 780, 58, 70);
    bbRefNF = botao(inferior, "bbRefNF", QStringLiteral("..."), 852, 58);
    EditRefNFDes = texto(inferior, "EditRefNFDes", 878, 58, 116);

    GBEndEntrega = new TGroupBox(pagina, QStringLiteral("Endereço de Entrega"));
    GBEndEntrega->SetName(QStringLiteral("GBEndEntrega"));
    GBEndEntrega->SetBounds(0, 264, 1000, 64);
    rotulo(GBEndEntrega, QStringLiteral("Código"), 8, 14);
    DBEditCliEnd = campo(GBEndEntrega, &DsPV, "DBEditCliEnd", "pvcliendcod", 8, 30, 50);
    bbCliEnd = botao(GBEndEntrega, "bbCliEnd", QStringLiteral("..."), 60, 30);
    const struct {
        const char *nome, *titulo;
        int largura;
    } endereco[] = {{"EditEndRua", "Rua", 170},       {"EditEndBai", "Bairro", 110},
                    {"EditEndInstituicao", "Instituição", 100}, {"EditEndLocCod", "Localidade", 40},
                    {"EditEndLocDes", "", 100},        {"EditEndMunCod", "Município", 50},
                    {"EditEndMunDes", "", 100},        {"EditEndUF", "UF", 30},
                    {"EditEndCEP", "CEP", 70},         {"EditEndFone", "Fone", 90}};
    int x = 88;
    for (int i = 0; i < 10; ++i) {
        if (*endereco[i].titulo)
            rotulo(GBEndEntrega, QString::fromUtf8(endereco[i].titulo), x, 14);
        EditsEndereco[i] = texto(GBEndEntrega, endereco[i].nome, x, 30, endereco[i].largura);
        x += endereco[i].largura + 2;
    }

    PanelConsumidor = new TPanel(pagina);
    PanelConsumidor->SetName(QStringLiteral("PanelConsumidor"));
    PanelConsumidor->SetBounds(0, 330, 1000, 44);
    rotulo(PanelConsumidor, QStringLiteral("Consumidor Final (Quando venda para cliente não carteira)"), 8, 2);
    DBEditNomeCliente = campo(PanelConsumidor, &DsPV, "DBEditNomeCliente", "pvnomecliente", 8, 18, 400);
    rotulo(PanelConsumidor, QStringLiteral("CNPJ/CPF - Consumidor Final "), 420, 2);
    DBEditECFCPF = campo(PanelConsumidor, &DsPV, "DBEditECFCPF", "pvecfcpf", 420, 18, 160);
    PanelConsumidor->SetVisible(false);

    PanelObs = new TPanel(pagina);
    PanelObs->SetName(QStringLiteral("PanelObs"));
    PanelObs->SetBounds(0, 330, 1000, 150);
    PageControl2 = new TPageControl(PanelObs);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetBounds(4, 4, 990, 140);
    auto memo = [](TTabSheet *aba, const char *nome) {
        auto *m = new TMemo(aba);
        m->SetName(QString::fromLatin1(nome));
        m->SetBounds(2, 2, 980, 108);
        m->SetReadOnly(true);
        return m;
    };
    TabObsNF = new TTabSheet(PageControl2, QStringLiteral("Observação da Nota Fiscal"));
    TabObsPed = new TTabSheet(PageControl2, QStringLiteral("Observação do Pedido"));
    TabObsMapa = new TTabSheet(PageControl2, QStringLiteral("Obeservação do Mapeamento"));
    MemoObsNF = memo(TabObsNF, "MemoObsNF");
    MemoObsPed = memo(TabObsPed, "MemoObsPed");
    MemoObsMapa = memo(TabObsMapa, "MemoObsMapa");
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);

    // The customer order number: Enter checks the header and goes to the
    // items; it highlights only for telemarketing.
    DBEditPedCli->OnEnter = [this](TObject *s) {
        if (Canal == QLatin1String("TL"))
            EntraCampo(s);
    };
    DBEditPedCli->OnExit = [](TObject *s) { SaiCampo(s); };
    DBEditPedCli->OnKeyPress = [this](TObject *, QChar &k) {
        if (k != QChar(13) || !Editando())
            return;
        k = QChar();
        try {
            ValidaCabecalho();
        } catch (const TExcecaoDataSet &e) {
            Mensagem(e.message(), 4);
            return;
        }
        PageControl1->SetActivePageIndex(1);
        SelectNext();
    };
    for (TDBEdit *e : {DBEditNomeCliente, DBEditECFCPF}) {
        e->OnEnter = [this](TObject *s) {
            if (Canal == QLatin1String("TL"))
                EntraCampo(s);
        };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
}

void TFormPV::montaItens(QWidget *pagina)
{
    using namespace tformpv;
    // The item entry row: product and packaging above, prices, quantity and
    // taxes below.
    GroupBox1 = new TGroupBox(pagina, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(0, 0, 1000, 104);
    bbPro = new TSpeedButton(GroupBox1, QStringLiteral("Pro."));
    bbPro->setObjectName(QStringLiteral("bbPro"));
    bbPro->SetBounds(8, 26, 36, 22);
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    EditProCod = texto(GroupBox1, "EditProCod", 46, 26, 70, false);
    bbseta = botao(GroupBox1, "bbseta", QStringLiteral("v"), 118, 26, 16);
    sbCesta = botao(GroupBox1, "sbCesta", QStringLiteral("Cesta"), 136, 26, 44);
    EditProDes = texto(GroupBox1, "EditProDes", 182, 26, 250);
    EditEmbDes = texto(GroupBox1, "EditEmbDes", 434, 26, 110);
    EditUn = texto(GroupBox1, "EditUn", 546, 26, 36);
    EditMaster = texto(GroupBox1, "EditMaster", 584, 26, 50);
    EditInfoAdicional = texto(GroupBox1, "EditInfoAdicional", 636, 26, 200, false);
    EditInfoAdicional->SetCharCase(ecUpperCase);
    EditInfoAdicional->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
    EditEstoqueGerencial = texto(GroupBox1, "EditEstoqueGerencial", 838, 26, 76);
    EditEstoqueContabil = texto(GroupBox1, "EditEstoqueContabil", 916, 26, 76);
    for (TEdit *e : {EditProDes, EditEmbDes})
        e->SetCharCase(ecUpperCase);
    EditVlProduto = texto(GroupBox1, "EditVlProduto", 8, 68, 76);
    bbOrigemPreco = botao(GroupBox1, "bbOrigemPreco", QStringLiteral("?"), 86, 68, 22);
    EditPromocao = texto(GroupBox1, "EditPromocao", 110, 68, 50);
    EditDescQtdeCod = texto(GroupBox1, "EditDescQtdeCod", 162, 68, 50);
    bbDescQtde = botao(GroupBox1, "bbDescQtde", QStringLiteral("%"), 214, 68, 22);
    EditPercDesc = texto(GroupBox1, "EditPercDesc", 238, 68, 50);
    EditPercAum = texto(GroupBox1, "EditPercAum", 290, 68, 50);
    EditVlUnit = texto(GroupBox1, "EditVlUnit", 342, 68, 70);
    Edit1 = texto(GroupBox1, "Edit1", 414, 68, 80);
    Edit1->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditVlVenda = texto(GroupBox1, "EditVlVenda", 496, 68, 80, false);
    EditQtde = texto(GroupBox1, "EditQtde", 578, 68, 70, false);
    EditPercDescAplicado = texto(GroupBox1, "EditPercDescAplicado", 650, 68, 64, false);
    EditPviVlST = texto(GroupBox1, "EditPviVlST", 716, 68, 66);
    EditPviVlIPI = texto(GroupBox1, "EditPviVlIPI", 784, 68, 66);
    EditPviVlFinalUnit = texto(GroupBox1, "EditPviVlFinalUnit", 852, 68, 70);
    EditPviVlFinal = texto(GroupBox1, "EditPviVlFinal", 924, 68, 70);
    const struct {
        TEdit *e;
        const char *titulo;
    } titulos[] = {{EditProCod, "Produto"},         {EditEmbDes, "Embalagem"},
                   {EditUn, "Un"},                  {EditMaster, "Master"},
                   {EditInfoAdicional, "Informações Adicionais"}, {EditEstoqueGerencial, "Estoque Loja 1"},
                   {EditEstoqueContabil, "Estoque Loja 2"}, {EditVlProduto, "Vl.Produto"},
                   {EditPromocao, "Promoção"},     {EditDescQtdeCod, "Desc/Qtde"},
                   {EditPercDesc, "%Desc"},         {EditPercAum, "%Aum"},
                   {EditVlUnit, "Vl.Unit"},         {Edit1, "Ped.Cliente"},
                   {EditVlVenda, "Vl.Venda"},       {EditQtde, "Quantidade"},
                   {EditPercDescAplicado, "%Desc.Apl"}, {EditPviVlST, "Vl. ST"},
                   {EditPviVlIPI, "Vl IPI"},        {EditPviVlFinalUnit, "Vl. Final Unit."},
                   {EditPviVlFinal, "Vl.Final"}};
    for (const auto &t : titulos)
        rotulo(GroupBox1, QString::fromUtf8(t.titulo), t.e->Left(), t.e->Top() - 16);
    // Kept by the screen, never shown.
    EditUVECod = texto(GroupBox1, "EditUVECod", 0, 0, 10);
    EditPviSeq = texto(GroupBox1, "EditPviSeq", 0, 0, 10);
    EditEstoqueReservado = texto(GroupBox1, "EditEstoqueReservado", 0, 0, 10);
    EditPropCod = texto(GroupBox1, "EditPropCod", 0, 0, 10);
    for (TEdit *e : {EditUVECod, EditPviSeq, EditEstoqueReservado, EditPropCod})
        e->SetVisible(false);
    GroupBox1->OnExit = [this](TObject *s) { GroupBox1Exit(s); };

    DBGrid2 = grade(pagina, "DBGrid2", DsPVI, {0, 106, 1000, 326},
                    {{"pviprocod", "Código"},   {"proref", "Referência"},   {"prodes", "Produto"},
                     {"pviuvedes", "Embalagem"}, {"pviuveun", "Un"},          {"marcasdes", "Marca"},
                     {"pvipedcli", "Ped.Cliente"}, {"pviqtde", "Qtde"},       {"pviqtdeate", "Qtde.Atend"},
                     {"percdesc", "%Desc"},      {"vldesc", "Vl.Desc"},       {"vlunit", "Vl.Unit"},
                     {"pvivlven", "Vl.Venda"},   {"pvivltotal", "Vl.Total"},  {"vlSTUnitario", "Vl. ST"},
                     {"vlIPIUnitario", "Vl. IPI"}, {"vlFinal", "Vl.Final Total"},
                     {"vlFinalUnitario", "Vl. Final Unit."}, {"pvivltab", "Vl. Tabela"},
                     {"pviinfadprod", "Inf.Adicional"}});
    auto *legenda = rotulo(pagina, QStringLiteral("Produtos NÃO atendidos total e/ou parcialmente."), 8, 436);
    legenda->Font()->SetColor(clRed);
    auto *negada = rotulo(pagina, QStringLiteral("Autorização de Desconto Negada"), 420, 436);
    negada->Font()->SetColor(clMaroon);
}

void TFormPV::montaPlanoNegociado(QWidget *pagina)
{
    using namespace tformpv;
    gbPlanoNegociado = new TGroupBox(pagina, QStringLiteral("Gerar Parcelas"));
    gbPlanoNegociado->SetName(QStringLiteral("gbPlanoNegociado"));
    gbPlanoNegociado->SetBounds(0, 0, 1000, 64);
    const struct {
        TEdit **e;
        const char *nome, *titulo;
        int x, largura;
    } edits[] = {{&EditPlpgTC, "EditPlpgTC", "Cobrança", 8, 60},
                 {&EditDtVenc, "EditDtVenc", "Dt. Venc.", 330, 90},
                 {&EditPlpgNumParc, "EditPlpgNumParc", "Qt. Parcelas", 424, 80},
                 {&EditPlpgIntervalo, "EditPlpgIntervalo", "Intervalo", 508, 60}};
    for (const auto &e : edits) {
        rotulo(gbPlanoNegociado, QString::fromUtf8(e.titulo), e.x, 14);
        *e.e = texto(gbPlanoNegociado, e.nome, e.x, 30, e.largura, false);
    }
    bbPlpgTC = botao(gbPlanoNegociado, "bbPlpgTC", QStringLiteral("..."), 70, 30);
    EditPlpgTCDes = texto(gbPlanoNegociado, "EditPlpgTCDes", 96, 30, 230);
    EditDtVenc->SetMaxLength(10);
    EditPlpgNumParc->SetMaxLength(3);
    EditPlpgIntervalo->SetMaxLength(4);
    for (TEdit *e : {EditPlpgNumParc, EditPlpgIntervalo})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditPlpgNumParc->OnKeyPress = [this](TObject *s, QChar &k) { EditPlpgNumParcKeyPress(s, k); };
    EditPlpgNumParc->OnExit = [this](TObject *s) {
        SaiCampo(s);
        EditPlpgNumParcExit(s);
    };
    EditDtVenc->OnKeyPress = [this](TObject *s, QChar &k) { EditDtVencKeyPress(s, k); };
    gbPlanoNegociado->OnExit = [this](TObject *s) { gbPlanoNegociadoExit(s); };

    auto *parcelas = new TGroupBox(pagina, QStringLiteral("Parcelas"));
    parcelas->SetName(QStringLiteral("gbParcelas"));
    parcelas->SetBounds(0, 66, 610, 320);
    DBGridPvPlpg = grade(parcelas, "DBGridPvPlpg", DsPVPlpg, {4, 16, 600, 298},
                         {{"pvplpgparc", "Parcela"}, {"pvplpgtccod", "Cobrança"}, {"tcdes", "Descrição"},
                          {"pvplpgdtvenc", "Vencimento"}, {"pvplpgv", "Valor"}, {"botaodelete", ""}});
    DBGridPvPlpg->Columns(0)->SetReadOnly(true);
    DBGridPvPlpg->Columns(2)->SetReadOnly(true);
    DBGridPvPlpg->Columns(5)->SetReadOnly(true);
    DBGridPvPlpg->Columns(5)->SetWidth(30);
    DBGridPvPlpg->OnCellClick = [this](TColumn *c) { kv::guarded(this, [this, c] { DBGridPvPlpgCellClick(c); }); };
    kv::DesenhaColunaExclusao(DBGridPvPlpg, QStringLiteral("botaodelete"));
    DBGridPvPlpg->OnColExit = [this](TObject *) {
        TField *campo = DBGridPvPlpg->SelectedField();
        if (!campo || campo->FieldName().compare(QLatin1String("pvplpgtccod"), Qt::CaseInsensitive) != 0
            || !tformpv::editando(QPvPlpg))
            return;
        ValidaCodigoGrade(DBGridPvPlpg, {QPvPlpg.FieldByName(QStringLiteral("tcdes"))},
                          QStringLiteral("Select tcdes from tc where tccod = :0 "),
                          QStringLiteral("Select tccod as Código, tcdes as Descrição from tc where tcdes like :0 "
                                         "order by tcdes"),
                          true);
    };
    QPvPlpg.AfterOpen = [](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("pvplpgv")))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    rotulo(pagina, QStringLiteral("Total Lançado: "), 620, 70);
    LabelTotalLancado = rotulo(pagina, QString(), 720, 70);
    LabelTotalLancado->SetBounds(720, 70, 150, 15);
    LabelTotalLancado->setObjectName(QStringLiteral("LabelTotalLancado"));
    rotulo(pagina, QStringLiteral("Diferença:"), 620, 90);
    LabelDiferenca = rotulo(pagina, QString(), 720, 90);
    LabelDiferenca->SetBounds(720, 90, 150, 15);
    LabelDiferenca->setObjectName(QStringLiteral("LabelDiferenca"));
}

void TFormPV::montaInformacoes()
{
    using namespace tformpv;
    // Page 3: the representative's flexible balance.
    QWidget *flex = Paginas[3];
    auto *dc = new TGroupBox(flex, QStringLiteral("Débito/Crédito"));
    dc->SetName(QStringLiteral("GBDebCred"));
    dc->SetBounds(8, 8, 400, 64);
    rotulo(dc, QStringLiteral("Previsto"), 8, 14);
    EditPrevisto = texto(dc, "EditPrevisto", 8, 30, 110);
    rotulo(dc, QStringLiteral("Acumulado"), 124, 14);
    EditAcumulado = texto(dc, "EditAcumulado", 124, 30, 110);
    EditPedidoFlex = texto(dc, "EditPedidoFlex", 240, 30, 110);
    EditPedidoFlex->SetVisible(false);
    auto *fx = new TGroupBox(flex, QStringLiteral("Flexível"));
    fx->SetName(QStringLiteral("GBFlexivel"));
    fx->SetBounds(8, 80, 400, 64);
    rotulo(fx, QStringLiteral("Flex.Pedido"), 8, 14);
    DBEdit20 = campo(fx, &DsPV, "DBEdit20", "pvvldesc", 8, 30, 110);
    DBEdit20->SetMaxLength(8);
    DBEdit20->SetHint(DBEdit17->Hint());
    rotulo(fx, QStringLiteral("Saldo"), 124, 14);
    EditFlexSaldo = texto(fx, "EditFlexSaldo", 124, 30, 110);
    rotulo(fx, QStringLiteral("Disponível"), 240, 14);
    EditFlexDisponivel = texto(fx, "EditFlexDisponivel", 240, 30, 110);

    // Page 4: the customer's statement.
    QWidget *ext = Paginas[4];
    const struct {
        TDBEdit **e;
        const char *nome, *coluna, *titulo;
        int x, largura;
    } extrato[] = {{&EditExtCodigo, "EditExtCodigo", "parcod", "Código", 8, 60},
                   {&EditExtCliente, "EditExtCliente", "pardes", "Cliente", 70, 220},
                   {&EditExtPrimCompra, "EditExtPrimCompra", "clidpcomp", "Prim.Compra", 292, 86},
                   {&EditExtUltCompra, "EditExtUltCompra", "cliducomp", "Ult.Compra", 380, 86},
                   {&EditExtMaiorCompra, "EditExtMaiorCompra", "maior_compra", "Maior.Compra", 468, 90},
                   {&EditExtMaiorAtraso, "EditExtMaiorAtraso", "maior_atraso", "Maior.Atraso", 560, 70},
                   {&EditExtVencido, "EditExtVencido", "vencido", "Vencido", 632, 90},
                   {&EditExtBloq, "EditExtBloq", "clibloq", "Bloq", 724, 36},
                   {&EditExtObsBloq, "EditExtObsBloq", "clibloqobs", "Obs.Bloq", 762, 230}};
    for (const auto &e : extrato) {
        rotulo(ext, QString::fromUtf8(e.titulo), e.x, 4);
        *e.e = campo(ext, &DsExt, e.nome, e.coluna, e.x, 20, e.largura);
        (*e.e)->SetReadOnly(true);
    }
    rotulo(ext, QStringLiteral("Títulos Abertos"), 8, 46);
    DBGridRota = grade(ext, "DBGridRota", DsExt, {8, 62, 980, 330},
                       {{"docdvenc", "D.Venc"}, {"docdlan", "D.Lan"}, {"docsta", "Sta"}, {"tctdoc", "COB"},
                        {"docv", "Valor"}, {"atraso", "Atraso"}, {"juros", "Juros"}, {"montante", "Vl+Juros"},
                        {"docbancod", "Banco"}, {"docag", "Ag"}, {"doccc", "C.Corr"}});
    DBGridRota->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const int linha = DBGridRota->DrawingRecNo();
        const TField *atraso = QueryExt.FindField(QStringLiteral("atraso"));
        const TField *avalista = QueryExt.FindField(QStringLiteral("docavalistaparcod"));
        const TColor cor = kv::CorTituloExtrato(atraso ? QueryExt.ValueAt(linha, atraso).toInt() : 0,
                                                avalista ? QueryExt.ValueAt(linha, avalista).toInt() : 0);
        DesenhaCelula(DBGridRota, cor, rect, this, estado, coluna);
    };
    auto *roxo = rotulo(ext, QStringLiteral("Docs com avalista (em roxo)"), 8, 396);
    roxo->Font()->SetColor(TColor(0x800080));
    auto *vermelho = rotulo(ext, QStringLiteral("Docs em atraso (em vermelho)"), 260, 396);
    vermelho->Font()->SetColor(clRed);
    LabelExtratoIndisponivel = rotulo(ext, kv::RotinaIndisponivel(QStringLiteral("f_calc_juros")), 8, 416);
    LabelExtratoIndisponivel->setObjectName(QStringLiteral("LabelExtratoIndisponivel"));
    LabelExtratoIndisponivel->SetVisible(false);

    // Page 5: the purchase history.
    QWidget *hist = Paginas[5];
    auto *filtros = new TGroupBox(hist, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GBFiltros"));
    filtros->SetBounds(8, 4, 980, 60);
    rotulo(filtros, QStringLiteral("Nota Fiscal"), 8, 14);
    EditHCNFnum = texto(filtros, "EditHCNFnum", 8, 30, 80, false);
    rotulo(filtros, QStringLiteral("Cod. Pedido"), 96, 14);
    EditHCPvCod = texto(filtros, "EditHCPvCod", 96, 30, 90, false);
    rotulo(filtros, QStringLiteral("Num. Pedido Cliente"), 194, 14);
    EditHCPedCli = texto(filtros, "EditHCPedCli", 194, 30, 120, false);
    rotulo(filtros, QStringLiteral("Produto"), 322, 14);
    EditHCProCod = texto(filtros, "EditHCProCod", 322, 30, 70, false);
    bbHCPro = botao(filtros, "bbHCPro", QStringLiteral("..."), 394, 30);
    EditHCProDes = texto(filtros, "EditHCProDes", 420, 30, 250);
    EditHCUveDes = texto(filtros, "EditHCUveDes", 672, 30, 120);
    bbSelAb = botao(filtros, "bbSelAb", QStringLiteral("&Selecionar"), 860, 28, 110);
    for (TEdit *e : {EditHCNFnum, EditHCPvCod, EditHCPedCli}) {
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
    bbSelAb->OnClick = [this](TObject *) { CarregaHistoricoCompras(); };
    DBGridNF = grade(hist, "DBGridNF", DsNF, {8, 68, 980, 200},
                     {{"nfdemi", "Emissão"}, {"nfnum", "Nota"}, {"nfserie", "Série"}, {"nfvc", "Valor"},
                      {"nfsta", "Sta"}, {"opnfdes", "Operação"}, {"rca_des", "Vendedor"}, {"tcdes", "Cobrança"},
                      {"plpgdes", "Plano"}});
    DBGridNFI = grade(hist, "DBGridNFI", DsNFI, {8, 272, 980, 170});

    // Page 6.
    MemoMensagemGravacao = new TMemo(Paginas[6]);
    MemoMensagemGravacao->SetName(QStringLiteral("MemoMensagemGravacao"));
    MemoMensagemGravacao->SetBounds(8, 8, 980, 400);
    MemoMensagemGravacao->SetReadOnly(true);
}

// --- lookups

QString TFormPV::MontaSQLBusca(QWidget *controle, quint8 tipo) const
{
    const bool codigo = tipo == 1;
    const int cliente = Cliente();
    const int rca = inteiro("pvrcaparcod");
    // Codes are numbers taken from the order; typed text is the lookup's
    // bound parameter.
    const QString c = QString::number(cliente);
    if (controle == DBEditEmp)
        return codigo ? QStringLiteral("select pardes from emp join par on parcod = empparcod where empparcod = :0")
                      : QStringLiteral("select empparcod as Código, pardes as Descrição from emp join par on parcod "
                                       "= empparcod where pardes like :0 order by pardes");
    if (controle == DBEditRCA) {
        if (cliente <= 0)
            return codigo ? QStringLiteral("select pardes from rca join par on parcod = rcaparcod where parsit = 'A' "
                                           "and rcaparcod = :0")
                          : QStringLiteral("select rcaparcod as Código, pardes as Descrição from rca join par on "
                                           "parcod = rcaparcod where parsit = 'A' and pardes like :0 order by pardes");
        const QString representantes =
            QStringLiteral("(select clircaparcod as rca, cast('PRINCIPAL' as varchar(20)) as tipo from cli where "
                           "cliparcod = %1 union select clircarcaparcod, cast('ALTERNATIVO' as varchar(20)) from "
                           "clirca where clircacliparcod = %1) r join par on parcod = r.rca and parsit = 'A'")
                .arg(c);
        return codigo ? QStringLiteral("select pardes from ") + representantes + QStringLiteral(" where parcod = :0")
                      : QStringLiteral("select parcod as Código, pardes as Descrição, parcnpjcpf as CNPJCPF, tipo as "
                                       "Tipo from ")
                            + representantes + QStringLiteral(" where pardes like :0 order by pardes");
    }
    if (controle == DBEditCli) {
        if (rca <= 0)
            return codigo ? QStringLiteral("select pardes from cli join par on parcod = cliparcod where parsit = 'A' "
                                           "and cliparcod = :0")
                          : QStringLiteral(R"(select cliparcod as Código, pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJCPF,
  mundes as Município, parbai as Bairro, parrua as Rua, parfone as Fone1, parcel as Fone2, clibloq
from cli join par on parcod = cliparcod
left join mun on muncod = parmuncod
where parsit = 'A' and pardes like :0
order by pardes)");
        const QString carteira =
            QStringLiteral(" and (clircaparcod = %1 or exists (select 1 from clirca where clircacliparcod = cliparcod "
                           "and clircarcaparcod = %1))")
                .arg(rca);
        return codigo ? QStringLiteral("select pardes from cli join par on parcod = cliparcod where parsit = 'A' and "
                                       "cliparcod = :0")
                            + carteira
                      : QStringLiteral("select cliparcod as Código, pardes as Descrição, parcnpjcpf as CNPJCPF, parfan "
                                       "as Fantasia, clibloq from cli join par on parcod = cliparcod where parsit = 'A' "
                                       "and pardes like :0")
                            + carteira + QStringLiteral(" order by pardes");
    }
    if (controle == DBEditCliEnd) {
        const QString de = QStringLiteral(" from cliend left join loc on loccod = cliendloccod left join mun on muncod "
                                          "= cliendmuncod where cliendtipo = 'E' and cliendcliparcod = ")
                           + c;
        return codigo ? QStringLiteral("select cliendrua, cliendbai, cliendinstituicao, cliendloccod, locdes, "
                                       "cliendmuncod, mundes, munufsigla, cliendcep, cliendfone")
                            + de + QStringLiteral(" and cliendcod = :0")
                      : QStringLiteral("select cliendcod as Código, cliendrua as Rua, cliendbai as Bairro, "
                                       "cliendinstituicao as Instituição, cliendloccod as Localidade, locdes, "
                                       "cliendmuncod as Município, mundes, munufsigla as UF, cliendcep as CEP, "
                                       "cliendfone as Fone")
                            + de + QStringLiteral(" and cast(cliendcod as varchar(20)) like :0 order by cliendcod");
    }
    if (controle == DBEditTC) {
        kv::Decimal prazo;
        kv::Decimal::tryParseBr(EditPPPzMedio->Text().trimmed(), &prazo);
        const QString de = QStringLiteral(" from clitc join tc on tccod = clitctccod where clitccliparcod = ") + c
                           + QStringLiteral(" and tccom = 'S' and ") + prazo.toString()
                           + QStringLiteral(" between tcpzmediomin and tcpzmediomax");
        return codigo ? QStringLiteral("select tcdes") + de + QStringLiteral(" and tccod = :0")
                      : QStringLiteral("select tccod as Código, tcdes as Descrição") + de
                            + QStringLiteral(" and tcdes like :0 order by clitcseq");
    }
    if (controle == DBEditPP) {
        const QString de =
            QStringLiteral(" from plpg where ((plpgdisp = 'S' and coalesce(plpgtipo,'') <> 'E' and plpgpzmedio <= "
                           "(select coalesce(clipz,0) from cli where cliparcod = %1)) or plpgcod in (select "
                           "cliplpgplpgcod from cliplpg where cliplpgcliparcod = %1))")
                .arg(c);
        return codigo ? QStringLiteral("select plpgdes, plpgpzmedio") + de + QStringLiteral(" and plpgcod = :0")
                      : QStringLiteral("select plpgcod as Código, plpgdes as Descrição, plpgpzmedio as PrazoMedio") + de
                            + QStringLiteral(" and plpgdes like :0 order by plpgdes");
    }
    if (controle == DBEditOPNF) {
        const QString tipos = FiltroStatusOperacaoPedido(OperacaoAtual.status, PossuiItens(), 0);
        const QString de =
            QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod = %1 where opnftopnfcod not "
                           "in ('DF','TF','CT','SE','ST') and opnfsit = 'A' and opnfnat='S' and opnfsta in ")
                .arg(EmpresaPedido() > 0 ? EmpresaPedido() : CodigoEmpresa)
            + tipos + FiltroOperacaoCPF;
        const QString descricao =
            QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
        return codigo ? QStringLiteral("select ") + descricao + de + QStringLiteral(" and opnfcod = :0")
                      : QStringLiteral("select opnfcod as Código, ") + descricao + QStringLiteral(" as Descrição") + de
                            + QStringLiteral(" and opnfdes like :0 order by opnfdes");
    }
    if (controle == DBEditRefNF) {
        const QString descricao =
            QStringLiteral("Cast(nfnum||' '||'-'||' '||Cast(nfserie as varchar(2)) as varchar(254))");
        const QString de = QStringLiteral(" from nf where nfsta = 'FT' and nfparcod = ") + c;
        return codigo ? QStringLiteral("select ") + descricao + de + QStringLiteral(" and nfcod = :0")
                      : QStringLiteral("select nfcod as Código, ") + descricao + QStringLiteral(" as Descrição") + de
                            + QStringLiteral(" and ") + descricao + QStringLiteral(" like :0 order by 2");
    }
    if (controle == EditPlpgTC)
        return codigo ? QStringLiteral("Select tcdes from tc where tccod = :0 ")
                      : QStringLiteral("Select tccod as Código, tcdes as Descrição from tc where tcdes like :0 order by "
                                       "tcdes");
    if (controle == EditPropCod)
        return kv::SQLBuscaProposta(tipo, cliente);
    if (controle == EditHCProCod) {
        const QString de = QStringLiteral(" from pro join est on estprocod = procod and estdispven = 'S' and "
                                          "estempparcod = %1 join uve on uveprocod = procod and uvetipo = 'P' left "
                                          "join marcas on marcascod = promarcascod")
                               .arg(EmpresaPedido() > 0 ? EmpresaPedido() : CodigoEmpresa);
        return codigo ? QStringLiteral("select prodes, uvedes") + de + QStringLiteral(" where procod = :0")
                      : QStringLiteral("select procod as Código, prodes as Descrição, uvedes as Embalagem, proref as "
                                       "Referência")
                            + de + QStringLiteral(" where prodes like :0 order by prodes limit 100");
    }
    return QString();
}

void TFormPV::ligaLookups()
{
    const struct {
        QWidget *codigo;
        QList<QWidget *> alvos;
        TButton *botao;
        std::function<void(TObject *)> seguimento;
    } lookups[] = {
        {DBEditCliEnd, {EditsEndereco[0], EditsEndereco[1], EditsEndereco[2], EditsEndereco[3], EditsEndereco[4],
                        EditsEndereco[5], EditsEndereco[6], EditsEndereco[7], EditsEndereco[8], EditsEndereco[9]},
         bbCliEnd, [this](TObject *s) { bbCliEndClick(s); }},
        {DBEditRefNF, {EditRefNFDes}, bbRefNF, {}},
        {EditHCProCod, {EditHCProDes, EditHCUveDes}, bbHCPro, {}},
        {DBEditOPNF, {EditOPNFDes}, bbOPNF, [this](TObject *s) { bbOPNFClick(s); }},
        {DBEditPP, {EditPPDes, EditPPPzMedio}, bbPP, [this](TObject *s) { bbPPClick(s); }},
        {DBEditRCA, {EditRCADes}, bbRCA, [this](TObject *s) { bbRCAClick(s); }},
        {DBEditEmp, {EditEmpDes}, bbEmp, {}},
        {DBEditTC, {EditTCDes}, bbTC, [this](TObject *s) { bbTCClick(s); }},
        {DBEditCli, {EditCliDes}, bbCli, [this](TObject *s) { bbCliClick(s); }},
        {EditPlpgTC, {EditPlpgTCDes}, bbPlpgTC, {}},
    };
    for (const auto &l : lookups) {
        // The screen's handler runs the lookup itself and its follow-ups.
        if (l.seguimento)
            l.botao->OnClick = l.seguimento;
        auto *lookup = new TCriadorLookup(l.codigo, l.alvos, l.botao, [this](QObject *s, quint8 tipo, QString &sql) {
            sql = MontaSQLBusca(qobject_cast<QWidget *>(s), tipo);
        });
        m_lookups.emplace_back(l.codigo, lookup);
    }
    lookupDe(DBEditCli)->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), TColor(255));
    bbCliNovo->OnClick = [this](TObject *) {
        if (kv::TelaExiste(QStringLiteral("TFormCli")) && QueryPV.State() == dsInsert) {
            defineCampo("pvcliparcod", QVariant());
            EditCliDes->Clear();
        }
        kv::MostraTela(QStringLiteral("TFormCli"));
    };
}

// --- creation, show and close

void TFormPV::carregaConfiguracao()
{
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const QVariantList conf = RetornaValor(QStringLiteral(R"(select confnumcasadecpreco, conf_altera_pp,
  confusasolicitautorizdesc, conftravaprodutosemestoque, conftravaprodutosemestoquecont, conf_usa_cortes,
  confbloqgrupocliente
from conf where confempparcod = :0)"),
                                           CodigoEmpresa)
                                  .toList();
    const int casas = std::max(1, conf.value(0).toInt());
    FormatoPreco = QStringLiteral("#,##0.") + CompletaZeros(QStringLiteral("0"), casas);
    const QString caption = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    bbPro->SetCaption(caption.isEmpty() ? QStringLiteral("Pro.") : caption);
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    const auto sim = [&conf](int i) { return conf.value(i).toString() == QLatin1String("S"); };
    PermiteAlterarPlano = sim(1);
    UsaAutorizacaoDesconto = sim(2);
    TravaProdutoSemEstoque = sim(3);
    TravaProdutoSemEstoqueCont = sim(4);
    UsaCortes = sim(5);
    BloqueiaGrupoCliente = sim(6);
    FormatoQuantidadeGrade(DBGrid2);
    AlteraPedidoMapeado = ModeloPrivAcaoUsuario::AlteraPedidoMapeado();
    AlteraPedidoMontado = ModeloPrivAcaoUsuario::AlteraPedidoMontado();
    NaoRecalcularPrecoTrocaPlano = ModeloPrivAcaoUsuario::NaoRecalculaPrecoTrocaPlano();
    PermiteDescontoPVMax = ModeloPrivAcaoUsuario::PermiteDescontoPVMax();
    DireitoCarregamentoRota = kv::TemDireitoRotina(QStringLiteral("formcar"));
    DireitoCarregamentoPedido = kv::TemDireitoRotina(QStringLiteral("formcarpv"));
    DireitoFaturamento = kv::TemDireitoRotina(QStringLiteral("formfatped"));
    ligaLookups();
    // The remaining edits only colour on entry and exit.
    for (kv::EditBase *e : findChildren<kv::EditBase *>()) {
        if (!e->OnEnter)
            e->OnEnter = [](TObject *s) { EntraCampo(s); };
        if (!e->OnExit)
            e->OnExit = [](TObject *s) { SaiCampo(s); };
    }

    // The order this user left being typed is offered back; refused, it is
    // abandoned.
    const kv::PedidoDigitado digitado = kv::PedidoEmDigitacaoDoUsuario(CodigoEmpresa, CodigoUsuario);
    PedidoRecuperado = 0;
    EmpresaPedidoRecuperado = 0;
    if (digitado.pedido <= 0)
        return;
    if (Mensagem(kv::PerguntaRecuperacaoPedido(digitado.pedido, digitado.empresa), 16) == mrYes) {
        PedidoRecuperado = digitado.pedido;
        EmpresaPedidoRecuperado = digitado.empresa;
        return;
    }
    kv::AbandonaPedidoDigitado(digitado.pedido, CodigoEmpresa);
}

void TFormPV::FormShow(TObject *)
{
    PanelConsumidor->SetVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelDtProg, LabelPedCli, DBEditDtProg, DBEditPedCli})
        w->setVisible(true);
    DBRGStatus->SetItems({QStringLiteral("Orçamento"), QStringLiteral("Bloqueado"), QStringLiteral("Aprovado"),
                          QStringLiteral("Separando"), QStringLiteral("Montado"), QStringLiteral("Faturado")});
    DBRGStatus->SetValues({QStringLiteral("AP"), QStringLiteral("AB"), QStringLiteral("AA"), QStringLiteral("MP"),
                           QStringLiteral("MT"), QStringLiteral("FT")});
    IniciaForm(this, &DsPV);
    RecuperaPedidoEmDigitacao();
    PermiteUVERepetida =
        RetornaValor(QStringLiteral("select confpvpermiteuverepetida from conf where confempparcod = :0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    habilitaEstado();
}

void TFormPV::RecuperaPedidoEmDigitacao()
{
    if (PedidoRecuperado <= 0)
        return;
    AbrePedido(PedidoRecuperado, EmpresaPedidoRecuperado);
    tbAlterarClick(tbAlterar);
    PedidoEmDigitacao = true;
}

void TFormPV::AbrePedido(int pedido, int empresa)
{
    QueryPV.Close();
    QueryPV.Params[0].SetAsInteger(pedido);
    QueryPV.Params[1].SetAsInteger(empresa);
    QueryPV.Open();
    if (QueryPV.IsEmpty())
        QueryPVAfterScroll(&QueryPV);
    StatusCarregado = QueryPV.IsEmpty() ? QString() : QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    habilitaEstado();
}

void TFormPV::FormClose(TObject *Sender, TCloseAction &Action)
{
    const int pedido = CodigoPedido();
    // The save question first: Cancel keeps the screen, and the order, as
    // they are.
    FechaForm(this, &QueryPV);
    kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
    QueryPVI.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormPV::tbSairClick(TObject *)
{
    Close();
}

// --- keys

void TFormPV::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    switch (Key) {
    case VK_ESCAPE:
        Key = 0;
        if (!Editando()) {
            Close();
            return;
        }
        executa([this] { Desistir(); });
        habilitaEstado();
        return;
    case VK_F1:
        Application().HelpContext(54);
        return;
    case VK_DOWN:
        cicloModoBusca();
        return;
    case tformpv::VK_F11: {
        Key = 0;
        int produto = EditProCod->Text().trimmed().toInt();
        if (produto <= 0 && QueryPVI.Active() && !QueryPVI.IsEmpty())
            produto = QueryPVI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        if (produto <= 0) {
            Mensagem(QStringLiteral("Selecione um produto na busca de produto ou no grid de Itens do Pedido"), 4);
            return;
        }
        auto imagem = std::make_unique<TFormPVImgPro>();
        imagem->MostraImagemProduto(produto);
        return;
    }
    case VK_F12:
        Key = 0;
        if (tbAutorizacao->Enabled())
            tbAutorizacao->Click();
        return;
    default:
        return;
    }
}

void TFormPV::FormKeyPress(TObject *Sender, QChar &Key)
{
    QWidget *ativo = QApplication::focusWidget();
    const bool telemarketing = Canal == QLatin1String("TL");
    // These fields handle their own keys.
    if (telemarketing && (ativo == DBEditPedCli || ativo == EditPercDescAplicado || ativo == EditDtVenc))
        return;
    if (!telemarketing && ativo == EditQtde)
        return;
    TeclaPressionada(Sender, Key);
}

// --- state

bool TFormPV::Editando() const
{
    return tformpv::editando(QueryPV);
}

int TFormPV::inteiro(const char *campo) const
{
    if (!QueryPV.Active() || QueryPV.IsEmpty())
        return 0;
    return QueryPV.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

void TFormPV::defineCampo(const char *campo, const QVariant &valor)
{
    TField *f = QueryPV.FieldByName(QString::fromLatin1(campo));
    if (valor.isValid())
        f->SetValue(valor);
    else
        f->Clear();
}

int TFormPV::CodigoPedido() const
{
    return inteiro("pvcod");
}

int TFormPV::EmpresaPedido() const
{
    return inteiro("pvempparcod");
}

int TFormPV::Cliente() const
{
    return inteiro("pvcliparcod");
}

bool TFormPV::PossuiItens() const
{
    return m_pedidoPV->PossuiItens();
}

void TFormPV::HabilitaCabecalho(bool habilita)
{
    for (TControl *c : std::initializer_list<TControl *>{DBEditEmp, bbEmp, DBEditRCA, bbRCA, DBEditCli, bbCli})
        c->SetEnabled(habilita);
}

void TFormPV::DsPVStateChange(TDataSource *)
{
    habilitaEstado();
}

void TFormPV::habilitaEstado()
{
    const bool edita = Editando();
    const QString status = QueryPV.Active() && !QueryPV.IsEmpty()
                               ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()
                               : QString();
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    DBEditPP->SetReadOnly(edita && !PermiteAlterarPlano);
    bbPP->SetEnabled(edita && PermiteAlterarPlano);
    tbAutorizacao->SetEnabled(QueryPV.State() == dsEdit);
    bbDetalhesBloq->SetEnabled(CodigoPedido() > 0);
    for (TControl *c : std::initializer_list<TControl *>{bbCliNovo, bbOPNF, bbRefNF, bbTC, bbCliEnd, bbOrigemPreco,
                                                         gbPlanoNegociado})
        c->SetEnabled(edita);
    // The band list only when the product in entry has bands.
    bbDescQtde->SetEnabled(edita && !m_entradaPV->Faixas.isEmpty());
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa})
        m->SetReadOnly(!edita);
    DBGridPvPlpg->SetReadOnly(!edita);

    HabilitaCabecalho(edita);
    // Once the header has been posted and re-edited, who the order is for
    // stays fixed; the administrator may still change it.
    const bool cabecalho = QueryPV.State() == dsInsert || (ModoAdministrador && edita);
    for (TControl *c : std::initializer_list<TControl *>{bbCli, DBEditRCA, bbRCA, DBEditCli, DBEditEmp, bbEmp})
        c->SetEnabled(cabecalho);

    for (TEdit *e : {EditProCod, EditInfoAdicional, EditVlVenda, EditPercDescAplicado, EditQtde, EditPlpgNumParc,
                     EditPlpgTC, EditPlpgIntervalo, EditDtVenc}) {
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    for (TEdit *e : {EditProDes, EditEmbDes, EditUn, EditMaster, EditEstoqueGerencial, EditEstoqueContabil,
                     EditVlProduto, EditPromocao, EditDescQtdeCod, EditPercDesc, EditPercAum, EditVlUnit, EditPviVlST,
                     EditPviVlIPI, EditPviVlFinalUnit, EditPviVlFinal})
        e->SetEnabled(edita);
    for (TControl *c : std::initializer_list<TControl *>{bbPro, bbseta, sbCesta, bbPlpgTC})
        c->SetEnabled(edita);

    tbMapear->SetEnabled(!edita && CodigoPedido() > 0 && status != QLatin1String("MT")
                         && status != QLatin1String("FT") && status != QLatin1String("EX"));
    tbMontarCarregamentoRota->SetVisible(!edita && DireitoCarregamentoRota);
    tbMontarCarregamentoPedido->SetVisible(!edita && DireitoCarregamentoPedido);
    tbFaturarPedido->SetVisible(!edita && DireitoFaturamento);
    DBRGStatus->SetReadOnly(!(edita && tformpv::statusEscolhivel(status)));
}

void TFormPV::GroupBox1Exit(TObject *)
{
    m_entradaPV->LimpaEntrada();
    mostraEntrada();
    HabilitaCabecalho(!PossuiItens());
}

// --- refresh

void TFormPV::mostraCodigo()
{
    const int codigo = CodigoPedido();
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + (codigo > 0 ? QString::number(codigo) : QString()));
}

void TFormPV::carregaObservacoes()
{
    QStringList textos{QString(), QString(), QString()};
    const int pedido = CodigoPedido();
    if (pedido > 0) {
        const QVariantList l = RetornaValor(QStringLiteral("select pvobsped,pvobsmapa,pvobsNF from pv where pvcod = :0 "
                                                           "and pvempparcod = :1"),
                                            QVariantList{pedido, EmpresaPedido()})
                                   .toList();
        for (int i = 0; i < 3; ++i)
            textos[i] = l.value(i).toString();
    }
    MemoObsPed->SetText(textos[0]);
    MemoObsMapa->SetText(textos[1]);
    MemoObsNF->SetText(textos[2]);
    for (int i = 0; i < 3; ++i)
        ObservacoesCarregadas[i] = textos[i];
    const QString nova = QStringLiteral(" - NOVA OBSERVAÇÃO");
    TabObsPed->SetCaption(QStringLiteral("Observação do Pedido") + (textos[0].isEmpty() ? QString() : nova));
    TabObsMapa->SetCaption(QStringLiteral("Obeservação do Mapeamento") + (textos[1].isEmpty() ? QString() : nova));
    TabObsNF->SetCaption(QStringLiteral("Observação da Nota Fiscal") + (textos[2].isEmpty() ? QString() : nova));
    const bool alguma = !textos[0].isEmpty() || !textos[1].isEmpty() || !textos[2].isEmpty();
    PanelObs->SetColor(alguma ? TColor(0xFFFF) : clBtnFace);
}

void TFormPV::QueryPVAfterScroll(TDataSet *)
{
    // A basket added belongs to the order it was added to.
    m_entradaPV->DefineCestaLancada(0);
    CarregaOperacaoAtual(inteiro("pvopnfcod"));
    // A saved order used its grant already; one still being typed has not.
    DescontoGravado = QueryPV.Active() && !QueryPV.IsEmpty()
                              && QueryPV.FieldByName(QStringLiteral("pvsit"))->AsString() != StatusPedidoToStr(spDigitando)
                          ? inteiro("pvdescpvcod")
                          : 0;
    carregaObservacoes();
    mostraCodigo();
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    const int cliente = Cliente();
    if (pedido > 0) {
        PreencheControles(QStringLiteral(R"(select emp.pardes, rca.pardes, pcli.pardes, pcli.parcnpjcpf, clilim, pcli.parfan,
  tcdes, plpgdes, plpgpzmedio, opnfdes||' - '||opnfsta,
  cliendrua, cliendbai, cliendinstituicao, cliendloccod, locent.locdes, cliendmuncod, mundes, munufsigla,
  cliendcep, cliendfone, pcli.parbai, loccli.locdes
from pv
join opnf on opnfcod = pvopnfcod
join plpg on plpgcod = pvplpgcod
join tc on tccod = pvtccod
join cli on cliparcod = pvcliparcod
join par pcli on pcli.parcod = pvcliparcod
join par rca on rca.parcod = pvrcaparcod
join par emp on emp.parcod = pvempparcod
left join cliend on cliendcod = pvcliendcod
left join mun on muncod = cliendmuncod
left join loc locent on locent.loccod = cliendloccod
left join loc loccli on loccli.loccod = cliloccod
where pvcod = :0 and pvempparcod = :1)"),
                          QVariantList{pedido, empresa},
                          {EditEmpDes, EditRCADes, EditCliDes, EditCNPJCPF, EditLimite, EditFantasia, EditTCDes,
                           EditPPDes, EditPPPzMedio, EditOPNFDes, EditsEndereco[0], EditsEndereco[1], EditsEndereco[2],
                           EditsEndereco[3], EditsEndereco[4], EditsEndereco[5], EditsEndereco[6], EditsEndereco[7],
                           EditsEndereco[8], EditsEndereco[9], EditBairro, EditLocalidade});
        kv::Decimal limite;
        if (kv::Decimal::tryParse(EditLimite->Text().trimmed(), &limite))
            EditLimite->SetText(tformpv::dinheiro(limite));
    }
    EditLimiteDisp->SetText(tformpv::dinheiro(cliente > 0 ? LimiteDisponivel(cliente, 0) : kv::Decimal()));
    EditTopoCliDes->SetText(EditCliDes->Text());
    EditTopoFantasia->SetText(EditFantasia->Text());
    CarregaLivroPreco();
    mostraEntrega(cliente);
    mostraMensagemForcaVendas();
    if (cliente > 0)
        EditCNPJCPF->SetText(FormataCNPJCPF(EditCNPJCPF->Text()));
    QueryPVI.Close();
    QueryPVI.Params[0].SetAsInteger(pedido);
    QueryPVI.Params[1].SetAsInteger(empresa);
    QueryPVI.Open();
    QPvPlpg.Close();
    QPvPlpg.Params[0].SetAsInteger(pedido);
    QPvPlpg.Open();
    totalizaItens();
    CarregaSaldoFlex();
    mostraFlex();
    EditEmpDes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), empresa).toString());
    // The statement and the flexible balance mean nothing for the company's
    // default customer.
    const int padrao =
        RetornaValor(QStringLiteral("select conf_cli_pvvarejo from conf where confempparcod = :0"), CodigoEmpresa).toInt();
    const bool informa = cliente <= 0 || cliente != padrao;
    Paginas[3]->SetTabVisible(informa);
    Paginas[4]->SetTabVisible(informa);
}

void TFormPV::mostraEntrega(int cliente)
{
    GBEndEntrega->SetVisible(
        inteiro("pvcliendcod") > 0
        || RetornaValor(QStringLiteral("select cliendcod from cliend where cliendtipo = 'E' and cliendcliparcod = :0"),
                        cliente)
                   .toInt()
               > 0);
}

void TFormPV::mostraMensagemForcaVendas()
{
    MemoMensagemGravacao->Clear();
    const kv::TabelasForcaVendas tabelas = kv::TabelasDaForcaVendas();
    if (CodigoPedido() <= 0 || tabelas.pedidos.isEmpty()
        || !RetornaValor(QStringLiteral("select to_regclass(:0) is not null"), tabelas.pedidos).toBool())
        return;
    // The table name comes from the setting, checked as a plain identifier.
    MemoMensagemGravacao->SetText(
        RetornaValor(QStringLiteral("select ped_obsretorno from pv left join ") + tabelas.pedidos
                         + QStringLiteral(" on cast(ped_numped as text) = pvfvcodrem where pvcod = :0 and pvempparcod = :1"),
                     QVariantList{CodigoPedido(), EmpresaPedido()})
            .toString());
}

void TFormPV::totalizaItens()
{
    using kv::Decimal;
    Decimal tabela, st, ipi;
    int itens = 0;
    const auto linhas = AbreConsulta(QStringLiteral("select pvivltab, pviqtde, pvivlst, pvivlipi from pvi where "
                                                    "pvipvempparcod = :0 and pvipvcod = :1"),
                                     QVariantList{EmpresaPedido(), CodigoPedido()});
    for (; !linhas->Eof(); linhas->Next()) {
        const auto v = [&linhas](int i) { return kv::ValorDecimal(linhas->Fields()[i]->Value()); };
        tabela += v(0).multiply(v(1), 2, kv::Rounding::HalfEven);
        st += v(2).round(2, kv::Rounding::HalfEven);
        ipi += v(3).round(2, kv::Rounding::HalfEven);
        ++itens;
    }
    const Decimal desconto = kv::ValorDecimal(QueryPV.Active() && !QueryPV.IsEmpty()
                                                  ? QueryPV.FieldByName(QStringLiteral("pvvldesc"))->Value()
                                                  : QVariant());
    const auto valor = [this](const char *c) {
        return kv::ValorDecimal(QueryPV.Active() && !QueryPV.IsEmpty()
                                    ? QueryPV.FieldByName(QString::fromLatin1(c))->Value()
                                    : QVariant());
    };
    EditValorTabela->SetText(tformpv::dinheiro(tabela));
    EditVlST->SetText(tformpv::dinheiro(st));
    EditVlIPI->SetText(tformpv::dinheiro(ipi));
    EditQtdeItens->SetText(QString::number(itens));
    EditSubTotal->SetText(tformpv::dinheiro(tabela - desconto));
    const Decimal total = valor("pvvltotal") + valor("pvvlseguro") + st + ipi;
    EditVlTotal->SetText(tformpv::dinheiro(total));
    if (tabela > Decimal())
        EditTotalPercDesc->SetText(tformpv::dinheiro(desconto.multiply(100).divide(tabela, 2, kv::Rounding::HalfEven)));
    const Decimal lancado = kv::ValorDecimal(
        RetornaValor(QStringLiteral("select sum(pvplpgv) from pvplpg where pvplpgpvcod =:0"), CodigoPedido()));
    LabelTotalLancado->SetCaption(tformpv::dinheiro(lancado));
    LabelDiferenca->SetCaption(tformpv::dinheiro(total - lancado));
}

// --- lifecycle

void TFormPV::tbNovoClick(TObject *)
{
    PageControl1->SetActivePageIndex(0);
    if (!QueryPV.Active())
        QueryPV.Open();
    QueryPV.Insert();
    StatusBar1->Panels(2)->SetText(QString());
    EditValorTabela->SetText(QStringLiteral("0,00"));
    EditSubTotal->SetText(QStringLiteral("0,00"));
    EditTotalPercDesc->Clear();
    FiltroOperacaoCPF = kv::FiltroOperacaoCPF(QString());
    SaldoFlex = kv::SaldoFlexNovoPedido(inteiro("pvrcaparcod"));
    mostraFlex();
    GravaCabecalhoEItens();
    QueryPVAfterScroll(&QueryPV);
    HabilitaCabecalho(true);
    PedidoEmDigitacao = true;
    StatusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    tbImportProp->SetEnabled(true);
}

void TFormPV::QueryPVNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("pvrcaparcod")));
    // What the previous order showed does not belong to the new one.
    for (TEdit *e : {EditRCADes, EditCliDes, EditFantasia, EditCNPJCPF, EditLimite, EditLimiteDisp, EditBairro,
                     EditLocalidade, EditTCDes, EditPPDes, EditPPPzMedio, EditOPNFDes, EditRefNFDes, EditTopoCliDes,
                     EditTopoFantasia, Editlpdes})
        e->Clear();
    for (TEdit *e : EditsEndereco)
        e->Clear();
    const QVariantList conf = RetornaValor(QStringLiteral(R"(select conf_usa_pv_orc, conf_cli_pvvarejo, conf_rca_pvvarejo,
  conf_opnf_pvvarejo, conf_tc_pvvarejo, conf_pp_pvvarejo
from conf where confempparcod = :0)"),
                                           CodigoEmpresa)
                                  .toList();
    defineCampo("pvsta", conf.value(0).toString() == QLatin1String("S") ? QStringLiteral("AP") : QStringLiteral("AA"));
    defineCampo("pvsit", StatusPedidoToStr(spDigitando));
    defineCampo("pvcanal", Canal);
    const int cliente = conf.value(1).toInt();
    const int rca = conf.value(2).toInt();
    const int operacao = conf.value(3).toInt();
    const int cobranca = conf.value(4).toInt();
    const int plano = conf.value(5).toInt();
    if (rca > 0) {
        defineCampo("pvrcaparcod", rca);
        bbRCAClick(DBEditRCA);
    }
    if (operacao > 0) {
        defineCampo("pvopnfcod", operacao);
        EditOPNFDes->SetText(
            RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), operacao).toString());
    }
    defineCampo("pvempparcod", CodigoEmpresa);
    EditEmpDes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoEmpresa).toString());
    if (cliente > 0) {
        defineCampo("pvcliparcod", cliente);
        bbCliClick(DBEditCli);
    }
    if (Cliente() > 0) {
        if (cobranca > 0) {
            defineCampo("pvtccod", cobranca);
            bbTCClick(DBEditTC);
        }
        if (plano > 0) {
            defineCampo("pvplpgcod", plano);
            bbPPClick(DBEditPP);
        }
    }
    for (const char *c : {"pvcod", "pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvcol", "pvvlfrete", "pvvlseguro"})
        defineCampo(c, 0);
    defineCampo("pvdtprog", DataHoraServidor().date());
    EditVlST->SetText(QStringLiteral("0,00"));
    EditVlIPI->SetText(QStringLiteral("0,00"));
    EditQtdeItens->SetText(QStringLiteral("0"));
    defineCampo("pvbloq", QStringLiteral("N"));
    defineCampo("pvtipofrete", QStringLiteral("0"));
}

void TFormPV::QueryPVBeforePost(TDataSet *DataSet)
{
    TField *codigo = DataSet->FieldByName(QStringLiteral("pvcod"));
    const bool novo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    if (novo) {
        // A header whose first write failed keeps the number it was given.
        if (codigo->AsInteger() <= 0) {
            const int numero = kv::NovoCodigoPedido();
            codigo->SetAsInteger(numero);
            defineCampo("pvnumped", numero);
            defineCampo("pvcadusuparcod", CodigoUsuario);
            defineCampo("pvcadhorario", DataHoraServidor());
        }
        return;
    }
    if (DataSet->FieldByName(QStringLiteral("pvaltusuparcod"))->AsInteger() <= 0) {
        defineCampo("pvaltusuparcod", CodigoUsuario);
        defineCampo("pvalthorario", DataHoraServidor());
    }
}

void TFormPV::GravaCabecalho()
{
    QueryPV.Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        QueryPV.ApplyUpdates();
        // The header holds the status and the operation, which decide what
        // the lines reserve.
        kv::RecontaReservaProdutos(EmpresaPedido(), kv::ProdutosDoPedido(EmpresaPedido(), CodigoPedido()));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    QueryPV.CommitUpdates();
    QueryPV.Edit();
}

void TFormPV::GravaCabecalhoEItens()
{
    m_pedidoPV->GravaPedidoEItens();
}

void TFormPV::tbAlterarClick(TObject *)
{
    executa([this] {
        const int pedido = CodigoPedido();
        if (pedido <= 0)
            return;
        const QString recusa =
            kv::RecusaAlteracaoPedido(kv::StatusGravadoPedido(pedido), AlteraPedidoMapeado, AlteraPedidoMontado);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        const QString titular = kv::TomaPedidoParaAlteracao(pedido, CodigoUsuario);
        if (!titular.isEmpty())
            throw Exception(titular);
        QueryPV.Edit();
        defineCampo("pvsit", StatusPedidoToStr(spDigitando));
        defineCampo("pvusuparcodalterando", CodigoUsuario);
        HabilitaCabecalho(true);
    });
}

void TFormPV::tbGravarClick(TObject *)
{
    bool gravou = false;
    try {
        if (Mensagem(QStringLiteral("Tem certeza que deseja gravar este pedido?"), 16) == mrYes) {
            executaGravacao();
            gravou = true;
        }
    } catch (const EAbort &) {
        // Said what it had to.
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, nullptr);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    habilitaEstado();
    // An order not saved stays on the screen, also when the save came from
    // closing it.
    if (!gravou)
        Abort();
}

void TFormPV::tbExcluirClick(TObject *)
{
    executa([this] {
        const int pedido = CodigoPedido();
        if (pedido <= 0)
            return;
        QString recusa =
            kv::RecusaExclusaoPedido(kv::StatusGravadoPedido(pedido), AlteraPedidoMapeado, AlteraPedidoMontado);
        if (recusa.isEmpty())
            recusa = kv::RecusaPedidoReferenciado(pedido);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), 1) != mrYes)
            return;
        auto exclusao = std::make_unique<TFormExc>();
        exclusao->Origem = QStringLiteral("formpv");
        exclusao->Fonte = &DsPV;
        // The exclusion releases the order's reservation in its own
        // transaction.
        exclusao->ShowModal();
        exclusao.reset();
        AbrePedido(0, 0);
        tbExcluir->SetEnabled(false);
    });
}

void TFormPV::tbBuscarClick(TObject *)
{
    auto busca = std::make_unique<TFormPVBusca>();
    busca->QueryPedido = &QueryPV;
    if (busca->ShowModal() == mrOk) {
        StatusCarregado = QueryPV.Active() && !QueryPV.IsEmpty()
                              ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()
                              : QString();
        PedidoEmDigitacao = false;
    }
    habilitaEstado();
}

void TFormPV::Desistir()
{
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != mrYes)
        return;
    const bool alteracao = QueryPV.State() == dsEdit;
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    if (PedidoEmDigitacao)
        kv::AbandonaPedidoDigitado(pedido, empresa);
    else
        kv::DesisteAlteracaoPedido(pedido, inteiro("pvplpgcod"), inteiro("pvtccod"));
    QueryPV.Cancel();
    // The stored order is read again: after an abandon its status is "EX".
    if (alteracao)
        AbrePedido(pedido, empresa);
}

void TFormPV::QueryPVAfterCancel(TDataSet *)
{
    const int pedido = CodigoPedido();
    if (pedido > 0) {
        // Nothing of the cancelled header may reach the database later: a
        // cached row would write its old status over an abandoned order's
        // "EX". The situation is written alone, at once.
        QueryPV.CancelUpdates();
        kv::MarcaPedidoAprovado(pedido);
        kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
    }
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

// --- header lookups

void TFormPV::bbRCAClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditRCA);
    if (!lookup || !lookup->ExecutarLookup(Sender))
        return;
    CarregaSaldoFlex();
    mostraFlex();
    FiltroProdutosRCA = kv::FiltroProdutosRCA(inteiro("pvrcaparcod"));
}

void TFormPV::bbCliClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditCli);
    try {
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        CarregaCliente();
        if (inteiro("pvplpgcod") > 0)
            AplicaPlanoPagamento();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        if (Editando())
            defineCampo("pvcliparcod", QVariant());
        Mensagem(e.message(), 4);
    }
}

void TFormPV::CarregaCliente()
{
    const int cliente = Cliente();
    if (cliente <= 0)
        return;
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    try {
        defineCampo("pvcliendcod", QVariant());
        mostraEntrega(cliente);
        const kv::ClientePedido c = kv::LeClientePedido(cliente);
        LocalidadeCliente = c.localidade;
        PracaCliente = c.praca;
        EditLocalidade->SetText(c.localidadeDescricao);
        EditBairro->SetText(c.bairroEntrega);
        ClienteCalculaFlex = c.calculaFlex;
        if (c.plano > 0) {
            defineCampo("pvplpgcod", c.plano);
            EditPPDes->SetText(c.planoDescricao);
            EditPPPzMedio->SetText(c.planoPrazoMedio.toString());
        }
        if (c.bloqueado == QLatin1String("S"))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") + c.observacaoBloqueio, campoCliente, true);
        const QString status = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
        if (c.bloqueioAutomatico == QLatin1String("S") && status != QLatin1String("AP"))
            recusaPendenciaCliente(c, false);
        if (BloqueiaGrupoCliente) {
            auto grupo = std::make_unique<TFormInfoGrupoCliente>();
            grupo->CarregaGrupoCliente(cliente);
            if (grupo->TemPendencias()) {
                grupo->ShowModal();
                if (grupo->ClientesBloqueados
                    || Mensagem(QStringLiteral("Deseja continuar com a venda para esse cliente?"), 16) != mrYes)
                    throw TExcecaoDataSet(QString(), campoCliente, true);
            }
        }
        const int cobranca = kv::CobrancaClientePlano(cliente, c.plano);
        if (cobranca <= 0)
            throw TExcecaoDataSet(QStringLiteral("Esse cliente não possui Cobrança configurada"), campoCliente, true);
        defineCampo("pvtccod", cobranca);
        EditTCDes->SetText(RetornaValor(QStringLiteral("select tcdes from tc where tccod = :0"), cobranca).toString());
        CarregaLivroPreco();
        kv::VerificaUFLivroPreco(LivroPreco, cliente);
        EditCNPJCPF->SetText(FormataCNPJCPF(c.documento));
        EditLimite->SetText(tformpv::dinheiro(
            kv::ValorDecimal(RetornaValor(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente))));
        EditLimiteDisp->SetText(tformpv::dinheiro(LimiteDisponivel(cliente, 0)));
        EditFantasia->SetText(c.fantasia);
        if (c.operacao > 0) {
            defineCampo("pvopnfcod", c.operacao);
            EditOPNFDes->SetText(
                RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), c.operacao).toString());
        }
        if (Canal == QLatin1String("TL")) {
            const kv::RepresentanteCliente rca = kv::RepresentantePrincipalCliente(cliente);
            if (rca.codigo > 0) {
                if (inteiro("pvrcaparcod") <= 0) {
                    defineCampo("pvrcaparcod", rca.codigo);
                    EditRCADes->SetText(rca.nome);
                }
                if (inteiro("pvrcaparcod") <= 0)
                    throw TExcecaoDataSet(QStringLiteral("Não existe RCA associado a este cliente."),
                                          QueryPV.FieldByName(QStringLiteral("pvrcaparcod")), true);
                CarregaSaldoFlex();
                mostraFlex();
            } else {
                defineCampo("pvrcaparcod", QVariant());
                EditRCADes->Clear();
            }
        }
        FiltroOperacaoCPF = kv::FiltroOperacaoCPF(c.documento);
        EditTopoCliDes->SetText(EditCliDes->Text());
        EditTopoFantasia->SetText(EditFantasia->Text());
        MemoObsNF->SetText(c.observacaoNota);
        const int padrao =
            RetornaValor(QStringLiteral("select conf_cli_pvvarejo from conf where confempparcod = :0"), CodigoEmpresa)
                .toInt();
        Paginas[3]->SetTabVisible(cliente != padrao);
        Paginas[4]->SetTabVisible(cliente != padrao);
    } catch (const TExcecaoDataSet &e) {
        if (!e.message().isEmpty())
            Mensagem(e.message(), 8);
        LimpaCliente();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 8);
        LimpaCliente();
    }
}

void TFormPV::recusaPendenciaCliente(const kv::ClientePedido &c, bool contaAvalizadas)
{
    const int cliente = Cliente();
    const QString pendencia =
        kv::PendenciaFinanceiraCliente(cliente, kv::DiasAtrasoEmpresa(CodigoEmpresa), contaAvalizadas);
    if (pendencia.isEmpty()
        || (c.negociacao == QLatin1String("S")
            && Mensagem(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para "
                                       "aceitar pedidos nessa situação. Deseja continuar?"),
                        16)
                   == mrYes))
        return;
    Mensagem(pendencia, 4);
    if (AbrirAnaliseCliente)
        AbrirAnaliseCliente(cliente);
    else
        Mensagem(kv::RotinaIndisponivel(QStringLiteral("Análise do Cliente")), 8);
    throw TExcecaoDataSet(QString(), QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
}

void TFormPV::LimpaCliente()
{
    for (const char *c : {"pvcliparcod", "pvtccod", "pvplpgcod"})
        defineCampo(c, QVariant());
    for (TEdit *e : {EditCliDes, EditCNPJCPF, EditLimite, EditLimiteDisp, EditFantasia, EditTCDes, EditPPDes,
                     EditPPPzMedio, EditTopoCliDes, EditTopoFantasia, Editlpdes})
        e->Clear();
    LivroPreco = 0;
    CodigoLembrado.clear();
    GuardaTextos(kv::Edits({EditCliDes}), QStringLiteral("l"));
}

void TFormPV::CarregaLivroPreco()
{
    const int cliente = Cliente();
    if (cliente <= 0) {
        LivroPreco = 0;
        return;
    }
    LivroPreco = kv::LivroPrecoCliente(cliente, EmpresaPedido() > 0 ? EmpresaPedido() : CodigoEmpresa);
    Editlpdes->SetText(kv::DescricaoLivroPreco(LivroPreco));
}

void TFormPV::bbPPClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditPP);
    try {
        if (Cliente() <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), QueryPV.FieldByName(QStringLiteral("pvcliparcod")),
                                  true);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        kv::Decimal prazo;
        kv::Decimal::tryParseBr(EditPPPzMedio->Text().trimmed(), &prazo);
        if (!kv::CobrancaServePrazo(Cliente(), inteiro("pvtccod"), prazo)) {
            defineCampo("pvtccod", QVariant());
            EditTCDes->Clear();
        }
        AplicaPlanoPagamento();
        AtualizaPromocoesEspeciais();
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSetLimpar(e, QueryPV.FieldByName(QStringLiteral("pvplpgcod")));
    }
}

void TFormPV::AplicaPlanoPagamento()
{
    if (!PossuiItens())
        return;
    if (NaoRecalcularPrecoTrocaPlano
        && Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                   "selecionado?"),
                    16)
               != mrYes)
        return;
    RecalculaPrecosPlano();
}

void TFormPV::RecalculaPrecosPlano()
{
    using kv::Decimal;
    EditValorTabela->Clear();
    EditSubTotal->Clear();
    const int cliente = Cliente();
    const int empresa = EmpresaPedido();
    const int livro =
        RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{cliente, empresa}).toInt();
    const int rca = inteiro("pvrcaparcod");
    const int plano = inteiro("pvplpgcod");
    const int cobranca = inteiro("pvtccod");
    Decimal tabela, totalItens, atendido, st, ipi;
    const auto valor = [this](const char *c) { return kv::ValorDecimal(QueryPVI.FieldByName(QString::fromLatin1(c))->Value()); };
    const auto define = [this](const char *c, const Decimal &v) {
        QueryPVI.FieldByName(QString::fromLatin1(c))->SetValue(v.toVariant());
    };
    QueryPVI.DisableControls();
    struct Reabilita {
        TQuery &q;
        ~Reabilita() { q.EnableControls(); }
    } reabilita{QueryPVI};
    for (QueryPVI.First(); !QueryPVI.Eof(); QueryPVI.Next()) {
        const int produto = QueryPVI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        const kv::PrecoPlano preco = kv::PrecoItemPlano(livro, rca, cliente, plano, cobranca, produto,
                                                        QueryPVI.FieldByName(QStringLiteral("pviuvecod"))->AsInteger());
        // A product the book no longer prices keeps the values it has.
        if (preco.existe) {
            QueryPVI.Edit();
            const Decimal venda = kv::ValorVendaNovoPlano(valor("pvivltab"), valor("pvivlven"), preco.tabela);
            define("pvivltab", preco.tabela);
            define("pvivlven", venda);
            const Decimal quantidade = valor("pviqtde");
            const Decimal total = quantidade.multiply(venda, 4, kv::Rounding::HalfEven);
            define("pvivltotal", total);
            define("pvivlst", kv::RetornaST(empresa, livro, produto, total, quantidade).valor);
            define("pvivlipi", venda.multiply(quantidade).multiply(preco.indiceIPI, 2, kv::Rounding::HalfEven));
            QueryPVI.Post();
        }
        tabela += valor("pviqtde").multiply(valor("pvivltab"));
        totalItens += valor("pvivltotal");
        atendido += valor("pviqtdeate").multiply(valor("pvivlven"));
        st += valor("pvivlst");
        ipi += valor("pvivlipi");
    }
    const Decimal frete = kv::ValorDecimal(QueryPV.FieldByName(QStringLiteral("pvvlfrete"))->Value());
    const Decimal seguro = kv::ValorDecimal(QueryPV.FieldByName(QStringLiteral("pvvlseguro"))->Value());
    const Decimal desconto = tabela - totalItens;
    const Decimal subTotal = tabela - desconto;
    EditValorTabela->SetText(tformpv::dinheiro(tabela));
    defineCampo("pvvldesc", desconto.round(4, kv::Rounding::HalfEven).toVariant());
    EditSubTotal->SetText(tformpv::dinheiro(subTotal));
    defineCampo("pvvltotal", (frete + subTotal).round(4, kv::Rounding::HalfEven).toVariant());
    defineCampo("pvvltotalate", (atendido + frete).round(4, kv::Rounding::HalfEven).toVariant());
    defineCampo("pvvltotalatecar", (atendido + frete).round(4, kv::Rounding::HalfEven).toVariant());
    EditVlTotal->SetText(tformpv::dinheiro(ipi + st + atendido + seguro));
    if (tabela > Decimal())
        EditTotalPercDesc->SetText(tformpv::dinheiro(desconto.multiply(100).divide(tabela, 2, kv::Rounding::HalfEven)));
    EditFlexDisponivel->SetText(tformpv::dinheiro(SaldoFlex - desconto));
    GravaCabecalhoEItens();
}

void TFormPV::AtualizaPromocoesEspeciais()
{
    if (!QueryPVI.Active())
        return;
    QList<int> promocoes;
    const TField *promocao = QueryPVI.FieldByName(QStringLiteral("pvipromcod"));
    for (int linha = 1; linha <= QueryPVI.RecordCount(); ++linha) {
        const int p = QueryPVI.ValueAt(linha, promocao).toInt();
        if (p > 0)
            promocoes << p;
    }
    kv::AtualizaPromocoesEspeciais(promocoes, inteiro("pvplpgcod"), inteiro("pvtccod"));
}

void TFormPV::bbTCClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditTC);
    try {
        if (Cliente() <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), QueryPV.FieldByName(QStringLiteral("pvcliparcod")),
                                  true);
        if (inteiro("pvplpgcod") <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Plano de Pagamento"),
                                  QueryPV.FieldByName(QStringLiteral("pvplpgcod")), true);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        const int cobranca = inteiro("pvtccod");
        const QString documento =
            RetornaValor(QStringLiteral("select tctdoc from tc where tccod = :0"), cobranca).toString().trimmed();
        if (documento == QLatin1String("BO")) {
            const QVariantList d = RetornaValor(QStringLiteral("select (select clidespbol from cli where cliparcod = :0), "
                                                               "(select plpgnumparc from plpg where plpgcod = :1)"),
                                                QVariantList{Cliente(), inteiro("pvplpgcod")})
                                       .toList();
            const kv::Decimal minimo = kv::ValorDecimal(d.value(0)).multiply(kv::Decimal(d.value(1).toInt()));
            if (minimo > kv::Decimal())
                Mensagem(QStringLiteral("Valor mínimo para boleto: ") + minimo.format(u"#,#00.00"), 8);
        }
        if (!RCAComissaoConfigurada(inteiro("pvrcaparcod"), cobranca)) {
            Mensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão "
                                    "para a categoria deste R.C.A. e deste tipo de cobrança!"),
                     8);
            defineCampo("pvtccod", QVariant());
            EditTCDes->Clear();
            kv::FocaSePossivel(DBEditTC);
        }
        AtualizaPromocoesEspeciais();
    } catch (const TExcecaoDataSet &e) {
        defineCampo("pvtccod", QVariant());
        e.Campo()->FocusControl();
        Mensagem(e.message(), 4);
    }
}

void TFormPV::bbOPNFClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditOPNF);
    try {
        if (Cliente() <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), QueryPV.FieldByName(QStringLiteral("pvcliparcod")),
                                  true);
        if (lookup && lookup->ExecutarLookup(Sender))
            CarregaOperacaoAtual(inteiro("pvopnfcod"));
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSetLimpar(e, QueryPV.FieldByName(QStringLiteral("pvopnfcod")));
    }
}

void TFormPV::bbCliEndClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditCliEnd);
    try {
        if (Cliente() <= 0)
            throw Exception(QStringLiteral("Selecione o Cliente"));
        if (lookup)
            lookup->ExecutarLookup(Sender);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        defineCampo("pvcliendcod", QVariant());
        Mensagem(e.message(), 4);
    }
}

void TFormPV::ValidaCabecalho()
{
    const auto exige = [this](const char *campo, const QString &mensagem) {
        if (inteiro(campo) <= 0)
            throw TExcecaoDataSet(mensagem, QueryPV.FieldByName(QString::fromLatin1(campo)), true);
    };
    exige("pvrcaparcod", QStringLiteral("Informe o ") + LabelRCA->Caption() + QStringLiteral("."));
    exige("pvcliparcod", QStringLiteral("Informe o Cliente."));
    exige("pvopnfcod", QStringLiteral("Informe a Operação da Nota Fiscal."));
    exige("pvplpgcod", QStringLiteral("Informe o Plano de Pagamento."));
    exige("pvtccod", QStringLiteral("Informe a Cobrança."));
    if (OperacaoEmiteNFe(inteiro("pvopnfcod"))) {
        const QString recusa = kv::RecusaClienteNFe(Cliente());
        if (!recusa.isEmpty())
            throw TExcecaoDataSet(recusa, QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
    }
}

// --- information tabs

void TFormPV::CarregaSaldoFlex()
{
    const kv::FlexRepresentante flex = kv::FlexDoRepresentante(inteiro("pvrcaparcod"));
    RCAUsaFlex = flex.usaFlex;
    SaldoFlex = flex.saldo;
}

void TFormPV::mostraFlex()
{
    const kv::Decimal desconto = kv::ValorDecimal(QueryPV.Active() && !QueryPV.IsEmpty()
                                                      ? QueryPV.FieldByName(QStringLiteral("pvvldesc"))->Value()
                                                      : QVariant());
    EditFlexSaldo->SetText(tformpv::dinheiro(SaldoFlex));
    EditFlexDisponivel->SetText(tformpv::dinheiro(SaldoFlex - desconto));
}

void TFormPV::PageControl1Change(TObject *)
{
    executa([this] {
        switch (PageControl1->ActivePageIndex()) {
        case 1:
            if (Editando()) {
                GravaCabecalho();
                const bool pedidoCliente =
                    !QueryPV.FieldByName(QStringLiteral("pvpedcli"))->AsString().trimmed().isEmpty();
                Edit1->SetEnabled(pedidoCliente);
                Edit1->SetReadOnly(!pedidoCliente);
                Edit1->SetColor(pedidoCliente ? clWindow : clBtnFace);
            }
            break;
        case 3: {
            const kv::Decimal desconto = kv::ValorDecimal(
                QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvvldesc"))->Value()
                                                       : QVariant());
            EditPedidoFlex->SetText(tformpv::dinheiro(desconto));
            EditAcumulado->SetText(tformpv::dinheiro(SaldoFlex));
            EditPrevisto->SetText(tformpv::dinheiro(SaldoFlex - desconto));
            break;
        }
        case 4:
            CarregaExtrato();
            break;
        case 5:
            CarregaHistoricoCompras();
            break;
        default:
            break;
        }
    });
}

void TFormPV::CarregaExtrato()
{
    QueryExt.Close();
    const bool disponivel = kv::JurosDisponiveis();
    LabelExtratoIndisponivel->SetVisible(!disponivel);
    DBGridRota->SetVisible(disponivel);
    if (!disponivel)
        return;
    QueryExt.SQL.SetText(kv::SqlExtratoCliente());
    QueryExt.Params[0].SetAsInteger(Cliente());
    AbreTabela(&QueryExt);
}

void TFormPV::CarregaHistoricoCompras()
{
    QueryNFI.Close();
    QueryNF.Close();
    kv::FiltroHistoricoCompras filtro;
    filtro.nota = EditHCNFnum->Text();
    filtro.pedido = EditHCPvCod->Text();
    filtro.pedidoCliente = EditHCPedCli->Text();
    filtro.produto = EditHCProCod->Text();
    const kv::SqlComParametros s = kv::SqlHistoricoCompras(Cliente(), filtro);
    QueryNF.SQL.SetText(s.texto);
    for (int i = 0; i < s.parametros.size(); ++i)
        QueryNF.Params[i].SetValue(s.parametros[i]);
    AbreTabela(&QueryNF);
}

// --- items page

namespace tformpv {

// Each entry-row edit and the text of the row it shows.
using CampoEntrada = QString kv::EntradaItemTexto::*;

} // namespace tformpv

void TFormPV::ligaItens()
{
    using kv::EntradaItemPV;
    EditProCod->OnEnter = [this](TObject *) {
        SaiCampoCodigo(EditProCod, {EditProDes, EditUVECod, EditEmbDes, EditMaster});
    };
    EditProCod->OnChange = [this](TObject *) {
        VerificaCodigoAlterado(EditProCod, {EditProDes, EditUVECod, EditEmbDes, EditMaster, EditUn});
    };
    EditProCod->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(EditProCod, k, &QueryPV, bbPro);
        // Codes are numbers; references and barcodes take any key.
        if (bbPro->Caption() == QLatin1String("Pro."))
            SoNumero(k);
    };
    EditProCod->OnExit = [this](TObject *s) { EditProCodExit(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbseta->OnClick = [this](TObject *) { cicloModoBusca(); };
    sbCesta->OnClick = [this](TObject *s) { sbCestaClick(s); };
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    DBGrid2->OnDrawColumnCell = [this](TObject *s, const QRect &r, int d, TColumn *c, TGridDrawState st) {
        DBGrid2DrawColumnCell(s, r, d, c, st);
    };
    for (TEdit *e : {EditQtde, EditVlVenda, EditPercDescAplicado})
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
    for (TEdit *e : {EditQtde, EditPercDescAplicado})
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    EditQtde->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditQtde->OnKeyUp = [this](TObject *s, quint16 &k, TShiftState) { EditQtdeKeyUp(s, k); };
    EditVlVenda->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, EditVlVenda->Text(), false, false); };
    EditVlVenda->OnExit = [this](TObject *s) { EditVlVendaExit(s); };
    EditPercDescAplicado->OnKeyUp = [this](TObject *s, quint16 &, TShiftState) { EditPercDescAplicadoKeyUp(s); };
    EditPercDescAplicado->OnKeyPress = [this](TObject *s, QChar &k) { EditPercDescAplicadoKeyPress(s, k); };
    // After the entry handlers above: it runs them before its own.
    m_politicaDesconto = new TPoliticaCalculoEditValorDesc(EditVlProduto, EditVlVenda, EditPercDescAplicado);
    bbOrigemPreco->OnClick = [this](TObject *s) { bbOrigemPrecoClick(s); };
    bbDescQtde->OnClick = [this](TObject *s) { bbDescQtdeClick(s); };

    // The bottom strip; the flexible-balance edits share the percentage's
    // handlers, which read the percentage only.
    for (TEdit *e : {EditTotalPercDesc, EditFlexSaldo, EditFlexDisponivel}) {
        e->OnEnter = [this](TObject *s) { EditTotalPercDescEnter(s); };
        e->OnExit = [this](TObject *s) { EditTotalPercDescExit(s); };
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    }
    for (TDBEdit *e : {DBEdit17, DBEdit20}) {
        e->OnEnter = [this](TObject *s) { DBEdit17Enter(s); };
        e->OnExit = [this](TObject *s) { DBEdit17Exit(s); };
    }
    for (TDBEdit *e : {DBEdit17, DBEditVlFrete})
        e->OnKeyPress = [this](TObject *s, QChar &k) { DBEdit17KeyPress(s, k); };
    DBEditVlFrete->OnEnter = [](TObject *s) { EntraCampo(s); };
    for (TDBEdit *e : {DBEditVlFrete, DBEditVlSeguro}) {
        e->OnExit = [](TObject *s) { SaiCampo(s); };
        e->OnKeyUp = [this](TObject *s, quint16 &, TShiftState) { DBEditVlFreteKeyUp(s); };
    }

    kv::PedidoPV &pedido = *m_pedidoPV;
    pedido.SaiEntrada = [this] { GroupBox1Exit(GroupBox1); };
    pedido.MostraPeso = [this](const QString &texto) { StatusBar1->Panels(2)->SetText(texto); };
    m_importacao->EscolheProposta = [this](const QString &lista, const QString &) {
        EditPropCod->Clear();
        if (!LocalizaLivre({EditPropCod}, {}, lista, false, true, true))
            return 0;
        return EditPropCod->Text().trimmed().toInt();
    };
    m_importacao->AplicaCabecalho = [this](const kv::PropostaPV &proposta) {
        EditProposta->SetText(EditPropCod->Text());
        MemoObsNF->SetText(proposta.observacao);
        MemoObsPed->SetText(proposta.observacaoPedido);
        CarregaLivroPreco();
        kv::VerificaUFLivroPreco(LivroPreco, Cliente());
    };
    m_importacao->MostraItens = [this] {
        PageControl1->SetActivePageIndex(1);
        bbPro->SetCaption(QStringLiteral("Pro."));
    };
}

namespace tformpv {

struct EditEntrada {
    TEdit *TFormPV::*edit;
    CampoEntrada campo;
};

// The product code first: its change handler clears the texts that follow.
const EditEntrada kEditsEntrada[] = {
    {&TFormPV::EditProCod, &kv::EntradaItemTexto::ProCod},
    {&TFormPV::EditProDes, &kv::EntradaItemTexto::ProDes},
    {&TFormPV::EditEmbDes, &kv::EntradaItemTexto::EmbDes},
    {&TFormPV::EditUn, &kv::EntradaItemTexto::Un},
    {&TFormPV::EditMaster, &kv::EntradaItemTexto::Master},
    {&TFormPV::EditUVECod, &kv::EntradaItemTexto::UVECod},
    {&TFormPV::EditPviSeq, &kv::EntradaItemTexto::PviSeq},
    {&TFormPV::EditInfoAdicional, &kv::EntradaItemTexto::InfoAdicional},
    {&TFormPV::EditEstoqueGerencial, &kv::EntradaItemTexto::EstoqueGerencial},
    {&TFormPV::EditEstoqueContabil, &kv::EntradaItemTexto::EstoqueContabil},
    {&TFormPV::EditEstoqueReservado, &kv::EntradaItemTexto::EstoqueReservado},
    {&TFormPV::EditVlProduto, &kv::EntradaItemTexto::VlProduto},
    {&TFormPV::EditPromocao, &kv::EntradaItemTexto::Promocao},
    {&TFormPV::EditDescQtdeCod, &kv::EntradaItemTexto::DescQtdeCod},
    {&TFormPV::EditPercDesc, &kv::EntradaItemTexto::PercDesc},
    {&TFormPV::EditPercAum, &kv::EntradaItemTexto::PercAum},
    {&TFormPV::EditVlUnit, &kv::EntradaItemTexto::VlUnit},
    {&TFormPV::Edit1, &kv::EntradaItemTexto::PedCli},
    {&TFormPV::EditVlVenda, &kv::EntradaItemTexto::VlVenda},
    {&TFormPV::EditQtde, &kv::EntradaItemTexto::Qtde},
    {&TFormPV::EditPercDescAplicado, &kv::EntradaItemTexto::PercDescAplicado},
    {&TFormPV::EditPviVlST, &kv::EntradaItemTexto::PviVlST},
    {&TFormPV::EditPviVlIPI, &kv::EntradaItemTexto::PviVlIPI},
    {&TFormPV::EditPviVlFinalUnit, &kv::EntradaItemTexto::PviVlFinalUnit},
    {&TFormPV::EditPviVlFinal, &kv::EntradaItemTexto::PviVlFinal},
};

struct EditTotal {
    TEdit *TFormPV::*edit;
    QString kv::TotaisTelaPV::*campo;
};

const EditTotal kEditsTotais[] = {
    {&TFormPV::EditValorTabela, &kv::TotaisTelaPV::ValorTabela},
    {&TFormPV::EditTotalPercDesc, &kv::TotaisTelaPV::TotalPercDesc},
    {&TFormPV::EditSubTotal, &kv::TotaisTelaPV::SubTotal},
    {&TFormPV::EditVlST, &kv::TotaisTelaPV::VlST},
    {&TFormPV::EditVlIPI, &kv::TotaisTelaPV::VlIPI},
    {&TFormPV::EditVlTotal, &kv::TotaisTelaPV::VlTotal},
    {&TFormPV::EditQtdeItens, &kv::TotaisTelaPV::QtdeItens},
    {&TFormPV::EditFlexDisponivel, &kv::TotaisTelaPV::FlexDisponivel},
};

} // namespace tformpv

void TFormPV::ligaTela()
{
    using namespace tformpv;
    m_tela = std::make_unique<kv::TelaItensPV>(*m_pedidoPV, *m_entradaPV);
    for (const EditEntrada &e : kEditsEntrada)
        m_tela->LigaEntrada(this->*e.edit, e.campo);
    for (const EditTotal &t : kEditsTotais)
        m_tela->LigaTotal(this->*t.edit, t.campo);
    using kv::CampoPedidoPV;
    const std::pair<CampoPedidoPV, QWidget *> focos[] = {
        {CampoPedidoPV::ProCod, EditProCod},       {CampoPedidoPV::InfoAdicional, EditInfoAdicional},
        {CampoPedidoPV::VlVenda, EditVlVenda},     {CampoPedidoPV::Qtde, EditQtde},
        {CampoPedidoPV::PercDescAplicado, EditPercDescAplicado},
        {CampoPedidoPV::TotalPercDesc, EditTotalPercDesc}, {CampoPedidoPV::VlDesc, DBEdit17}};
    for (const auto &[campo, alvo] : focos)
        m_tela->LigaFoco(campo, alvo);
    m_tela->LeConfiguracao = [this] { sincronizaConfiguracao(); };
    m_tela->AposMostrar = [this] { bbDescQtde->SetEnabled(Editando() && !m_entradaPV->Faixas.isEmpty()); };
}

void TFormPV::sincronizaConfiguracao()
{
    using namespace tformpv;
    kv::ConfiguracaoPV &c = m_pedidoPV->Config;
    c.PermiteUVERepetida = PermiteUVERepetida;
    c.TravaProdutoSemEstoque = TravaProdutoSemEstoque;
    c.TravaProdutoSemEstoqueCont = TravaProdutoSemEstoqueCont;
    c.UsaCortes = UsaCortes;
    c.UsaAutorizacaoDesconto = UsaAutorizacaoDesconto;
    c.PermiteDescontoPVMax = PermiteDescontoPVMax;
    c.ClienteCalculaFlex = ClienteCalculaFlex;
    c.RCAUsaFlex = RCAUsaFlex;
    c.SaldoFlex = SaldoFlex;
    c.TipoEstoque = OperacaoAtual.status;
    c.LivroPreco = LivroPreco;
    c.LocalidadeCliente = LocalidadeCliente;
    c.PracaCliente = PracaCliente;
    kv::Decimal prazo;
    kv::Decimal::tryParseBr(EditPPPzMedio->Text().trimmed(), &prazo);
    c.PrazoMedio = prazo;
    c.FiltroProdutosRCA = FiltroProdutosRCA;
    c.Canal = Canal;
    m_entradaPV->ModoBusca = bbPro->Caption();
}

void TFormPV::sincronizaItens()
{
    m_tela->Le();
}

void TFormPV::mostraEntrada()
{
    m_tela->MostraEntrada();
}

void TFormPV::mostraTotais()
{
    m_tela->MostraTotais();
}

void TFormPV::focaItem(kv::CampoPedidoPV campo)
{
    m_tela->Foca(campo);
}

void TFormPV::itens(const std::function<void()> &passo)
{
    m_tela->Executa(passo);
}

void TFormPV::cicloModoBusca()
{
    const QString atual = bbPro->Caption();
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
}

bool TFormPV::cabecalhoCompleto()
{
    try {
        ValidaCabecalho();
        return true;
    } catch (const TExcecaoDataSet &e) {
        // The header's page shows the missing field; the product waits.
        PageControl1->SetActivePageIndex(0);
        Mensagem(e.message(), 4);
        EditProCod->Clear();
        if (e.Campo())
            e.Campo()->FocusControl();
        return false;
    }
}

void TFormPV::EditProCodExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (Editando() && cabecalhoCompleto())
        itens([this] { m_entradaPV->EditProCodExit(); });
}

void TFormPV::bbProClick(TObject *)
{
    if (cabecalhoCompleto() && Editando())
        itens([this] { m_entradaPV->BuscaProduto(QStringLiteral("procod"), QString()); });
}

void TFormPV::sbCestaClick(TObject *)
{
    itens([this] { kv::IncluiCestaPedido(*m_entradaPV); });
}

void TFormPV::DBGrid2DblClick(TObject *)
{
    itens([this] { m_entradaPV->DBGrid2DblClick(); });
}

void TFormPV::DBGrid2DrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, int State)
{
    const int linha = DBGrid2->DrawingRecNo();
    const auto valor = [&](const char *campo) {
        const TField *f = QueryPVI.FindField(QString::fromLatin1(campo));
        return f ? QueryPVI.ValueAt(linha, f) : QVariant();
    };
    DesenhaCelula(DBGrid2,
                  kv::EntradaItemPV::CorItem(valor("ultrapassaEstoqueDisponivel").toString(),
                                             valor("descpvcod").toInt(), valor("descpvparecer").toString()),
                  Rect, this, State, Column);
}

void TFormPV::EditQtdeKeyUp(TObject *, quint16 &Key)
{
    // 188 is the comma key: the number is not complete yet.
    itens([this, virgula = Key == 188] { m_entradaPV->EditQtdeKeyUp(virgula); });
}

void TFormPV::EditVlVendaExit(TObject *Sender)
{
    SaiCampo(Sender);
    const bool alterado = m_politicaDesconto->ValorAlterado();
    itens([this, alterado] { m_entradaPV->EditVlVendaExit(alterado); });
}

void TFormPV::EditPercDescAplicadoKeyUp(TObject *)
{
    const bool alterado = m_politicaDesconto->PercentualAlterado();
    itens([this, alterado] { m_entradaPV->EditPercDescAplicadoKeyUp(alterado); });
}

void TFormPV::EditPercDescAplicadoKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13) || ActiveControl() != EditPercDescAplicado)
        return;
    Key = QChar();
    AplicaItem();
}

void TFormPV::AplicaItem()
{
    itens([this] { m_entradaPV->AplicaItem(); });
}

void TFormPV::bbOrigemPrecoClick(TObject *)
{
    itens([this] { m_entradaPV->bbOrigemPrecoClick(); });
}

void TFormPV::bbDescQtdeClick(TObject *)
{
    itens([this] { m_entradaPV->bbDescQtdeClick(); });
}

void TFormPV::EditTotalPercDescEnter(TObject *Sender)
{
    EntraCampo(Sender);
    itens([this] { m_totaisPV->EditTotalPercDescEnter(); });
}

void TFormPV::EditTotalPercDescExit(TObject *Sender)
{
    SaiCampo(Sender);
    itens([this] { m_totaisPV->EditTotalPercDescExit(); });
}

void TFormPV::DBEdit17Enter(TObject *Sender)
{
    EntraCampo(Sender);
    itens([this] { m_totaisPV->DBEdit17Enter(); });
}

void TFormPV::DBEdit17Exit(TObject *Sender)
{
    SaiCampo(Sender);
    itens([this] { m_totaisPV->DBEdit17Exit(); });
}

void TFormPV::DBEdit17KeyPress(TObject *Sender, QChar &Key)
{
    auto *edit = dynamic_cast<TDBEdit *>(Sender);
    FiltraValor(Key, edit ? edit->Text() : QString(), false, false);
    if (Key != QChar(13) || !Editando())
        return;
    Key = QChar();
    try {
        ValidaCabecalho();
    } catch (const TExcecaoDataSet &e) {
        Mensagem(e.message(), 4);
        return;
    }
    SelectNext();
}

void TFormPV::DBEditVlFreteKeyUp(TObject *)
{
    if (!Editando())
        return;
    itens([this] { m_totaisPV->AtualizaTotaisCabecalho(DBEdit17->Text(), DBEditVlFrete->Text()); });
}

void TFormPV::tbImportPropClick(TObject *)
{
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    itens([this] { m_importacao->tbImportPropClick(); });
    // A refused header step discarded the pending header changes: the
    // stored order (its observations included) is shown again.
    if (!Editando() && pedido > 0) {
        AbrePedido(pedido, empresa);
        tbImportProp->SetEnabled(false);
    }
}

// --- helpers

TCriadorLookup *TFormPV::lookupDe(QWidget *codigo) const
{
    for (const auto &[campo, lookup] : m_lookups)
        if (campo == codigo)
            return lookup;
    return nullptr;
}

void TFormPV::executa(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // The silent abort has said what it had to.
    } catch (const TExcecaoDataSet &e) {
        Mensagem(e.message(), 4);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

// --- save

QString TFormPV::StatusAlvoGravacao() const
{
    const QString escolhido = DBRGStatus->Value();
    return escolhido.isEmpty() ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed() : escolhido;
}

bool TFormPV::PedidoNovo() const
{
    return QueryPV.State() == dsInsert || PedidoEmDigitacao;
}

void TFormPV::ValidaStatusGravacao(const QString &alvo)
{
    const QString recusa = kv::RecusaStatusGravacao(PedidoNovo(), alvo, StatusCarregado, CodigoPedido(), AlteraPedidoMapeado);
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

kv::CreditoFlexPedido TFormPV::creditoFlexPedido(const QString &alvo) const
{
    kv::CreditoFlexPedido p = m_pedidoPV->CreditoGravacao(alvo);
    p.tipoOperacao = OperacaoAtual.status;
    p.subTotal = TextoParaValor(EditSubTotal->Text());
    p.semDescontoQtdeNemPromocao = itemSemDescontoQtdeNemPromocao();
    p.clienteCalculaFlex = ClienteCalculaFlex;
    p.rcaUsaFlex = RCAUsaFlex;
    return p;
}

bool TFormPV::itemSemDescontoQtdeNemPromocao() const
{
    return EditDescQtdeCod->Text().trimmed().toInt() <= 0 && EditPromocao->Text().trimmed().toInt() <= 0;
}

kv::Decimal TFormPV::valorTotalMostrado() const
{
    return TextoParaValor(EditVlTotal->Text());
}

void TFormPV::ValidaCreditoEFlex(const QString &alvo)
{
    const kv::RecusaCreditoFlex r = kv::VerificaCreditoEFlex(creditoFlexPedido(alvo));
    if (r.conferiuFlex)
        SaldoFlex = r.saldoFlex;
    if (r.mensagem.isEmpty())
        return;
    if (r.flex)
        throw TExcecaoEdit(r.mensagem, EditPercDescAplicado, true);
    throw TExcecaoDataSet(r.mensagem, QueryPV.FieldByName(QStringLiteral("pvvltotal")), true);
}

void TFormPV::ValidaDocumentoConsumidor()
{
    const QString documento = QueryPV.FieldByName(QStringLiteral("pvecfcpf"))->AsString().trimmed();
    if (documento.isEmpty() || ValidaDocumento(documento, QStringLiteral("A")))
        return;
    throw TExcecaoEdit(QStringLiteral("CNPJ/CPF - Consumidor Final Inválido."), DBEditECFCPF, true);
}

void TFormPV::executaGravacao()
{
    if (!Editando())
        return;
    const QString alvo = StatusAlvoGravacao();
    if (QWidget *foco = QApplication::focusWidget(); foco && foco->window() == this)
        ConfereCodigo(foco, [this](QObject *s, quint8 tipo, QString &sql) {
            sql = MontaSQLBusca(qobject_cast<QWidget *>(s), tipo);
        });
    ValidaPlanoNegociado();
    ValidaParcelasNegociadas();
    kv::ValidaCobrancaPlano(inteiro("pvtccod"), inteiro("pvplpgcod"));
    ValidaStatusGravacao(alvo);
    m_pedidoPV->ValidaCodigosGravacao();
    const std::pair<TDBEdit *, const char *> codigos[] = {{DBEditOPNF, "Informe a operação de venda."},
                                                          {DBEditPP, "Informe o Plano de Pagamento."},
                                                          {DBEditTC, "Informe o Tipo de Cobrança."}};
    for (const auto &[edit, mensagem] : codigos)
        if (edit->Text().trimmed().isEmpty())
            throw TExcecaoEdit(QString::fromUtf8(mensagem), edit, true);
    m_pedidoPV->ValidaItensGravacao();
    if (alvo != QLatin1String("AP"))
        ValidaCreditoEFlex(alvo);
    ValidaDocumentoConsumidor();
    m_pedidoPV->ValidaIndiceOperacao();
    ValidaCabecalho();
    // The programmed date is the header's one required field at the save
    // only: every other write of the header posts it as it is.
    m_pedidoPV->VerificaObrigatoriosGravacao(&DsPV);

    kv::GravacaoPedido g;
    m_pedidoPV->PreparaGravacao(g, alvo);
    g.novo = PedidoNovo();
    g.alteraMapeado = AlteraPedidoMapeado;
    g.usaAutorizacaoDesconto = UsaAutorizacaoDesconto;
    g.usaBloqueioSeparacao =
        RetornaValor(QStringLiteral("select conf_usa_bloq_pv from conf where confempparcod = :0"), CodigoEmpresa)
            .toString()
        == QLatin1String("S");
    g.tipoNotaOperacao = OperacaoAtual.tipoOperacao;
    g.descontoDoPedido = DescontoGravado;
    g.credito = creditoFlexPedido(alvo);
    kv::ContextoAtendimento &a = g.atendimento;
    a.tipoOperacao = OperacaoAtual.status;
    a.statusCarregado = StatusCarregado;
    a.travaEstoque = TravaProdutoSemEstoque;
    a.travaEstoqueContabil = TravaProdutoSemEstoqueCont;
    // "Vl. Total" beyond the served value: ST, IPI and insurance.
    g.valorTotalExtra = TextoParaValor(EditVlST->Text()) + TextoParaValor(EditVlIPI->Text()) + a.seguro;
    const QString observacoes[3] = {MemoObsPed->Text(), MemoObsMapa->Text(), MemoObsNF->Text()};
    for (int i = 0; i < 3; ++i) {
        g.observacoes[i] = observacoes[i];
        g.observacoesCarregadas[i] = ObservacoesCarregadas[i];
    }

    kv::PassosGravacao passos;
    passos.confirma = [](const QString &pergunta) { return Mensagem(pergunta, 16) == mrYes; };
    passos.informa = [](const QString &informacao) { Mensagem(informacao, 8); };
    passos.aplica = [this](const kv::GravacaoPedido &gravacao) { aplicaGravacao(gravacao); };
    // What the save computed in the screen's caches is computed again on a
    // second attempt.
    m_tela->Grava(g, passos, DBGrid2, SaldoFlex, this);
    for (int i = 0; i < 3; ++i)
        ObservacoesCarregadas[i] = g.observacoesCarregadas[i];
    QueryPV.CommitUpdates();
    QueryPVI.CommitUpdates();
    QPvPlpg.CommitUpdates();
    PageControl1->SetActivePageIndex(0);
    const int pedido = g.pedido;
    AbrePedido(pedido, g.empresa);
    StatusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    PedidoEmDigitacao = false;
    if (g.bloqueouAutorizacao)
        Mensagem(QStringLiteral("Pedido bloqueado pois existem descontos especiais ainda não autorizados."), 8);
}

void TFormPV::aplicaGravacao(const kv::GravacaoPedido &g)
{
    m_pedidoPV->AplicaGravacao(g);
    if (QPvPlpg.Active()) {
        if (tformpv::editando(QPvPlpg))
            QPvPlpg.Post();
        if (QPvPlpg.UpdatesPending()) {
            // Written as the page shows them: renumbered instalments would
            // meet their old numbers if written one by one.
            ExecutaSQL(QStringLiteral("delete from pvplpg where pvplpgpvcod = :0"), g.pedido);
            const TField *campos[] = {QPvPlpg.FieldByName(QStringLiteral("pvplpgparc")),
                                      QPvPlpg.FieldByName(QStringLiteral("pvplpgtccod")),
                                      QPvPlpg.FieldByName(QStringLiteral("pvplpgv")),
                                      QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"))};
            for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha)
                ExecutaSQL(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgv, "
                                          "pvplpgdtvenc) values (:0, :1, :2, cast(:3 as numeric), :4)"),
                           QVariantList{g.pedido, QPvPlpg.ValueAt(linha, campos[0]), QPvPlpg.ValueAt(linha, campos[1]),
                                        kv::ValorDecimal(QPvPlpg.ValueAt(linha, campos[2])).toVariant(),
                                        QPvPlpg.ValueAt(linha, campos[3])});
        }
    }
}

// --- status, block and authorisation

void TFormPV::DBRadioGroupStaClick(TObject *)
{
    if (DBRGStatus->ReadOnly() || !Editando())
        return;
    const int indice = DBRGStatus->ItemIndex();
    if (indice > 2) {
        Mensagem(QStringLiteral("Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente"), 4);
        defineCampo("pvsta", StatusCarregado);
        const int volta = DBRGStatus->Values().indexOf(StatusCarregado);
        const QList<QAbstractButton *> botoes = DBRGStatus->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : botoes)
            if (b->text() == DBRGStatus->Items().value(volta))
                kv::FocaSePossivel(b);
        return;
    }
    const int cliente = Cliente();
    if (cliente <= 0)
        return;
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    try {
        const kv::ClientePedido c = kv::LeClientePedido(cliente);
        if (c.bloqueado == QLatin1String("S"))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") + c.observacaoBloqueio, campoCliente, true);
        // Approving counts the instalments a guarantor answers for too.
        if (c.bloqueioAutomatico == QLatin1String("S") && indice == 2)
            recusaPendenciaCliente(c, true);
        if (RetornaValor(QStringLiteral("select clibloq from cli where cliparcod = :0"), cliente).toString()
            == QLatin1String("S"))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado."), campoCliente, true);
        const int padrao =
            RetornaValor(QStringLiteral("select conf_cli_pvvarejo from conf where confempparcod = :0"), CodigoEmpresa)
                .toInt();
        Paginas[3]->SetTabVisible(cliente != padrao);
        Paginas[4]->SetTabVisible(cliente != padrao);
    } catch (const TExcecaoDataSet &e) {
        // The choice stays; the save looks at it again.
        if (e.Campo())
            e.Campo()->FocusControl();
        if (!e.message().isEmpty())
            Mensagem(e.message(), 8);
    }
}

void TFormPV::bbDetalheBloqueioClick(TObject *)
{
    executa([this] { m_tela->DetalhaBloqueio([this] { AbrePedido(CodigoPedido(), EmpresaPedido()); }); });
}

void TFormPV::tbAutorizacaoClick(TObject *)
{
    m_tela->AutorizaPorLogin();
}

// --- negotiated plan

void TFormPV::EditPlpgNumParcKeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
}

void TFormPV::EditPlpgNumParcExit(TObject *)
{
    const QDateTime agora = RelogioEstacao ? RelogioEstacao() : QDateTime::currentDateTime();
    EditDtVenc->SetText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    if (EditPlpgIntervalo->Text().trimmed().isEmpty())
        EditPlpgIntervalo->SetText(QStringLiteral("30"));
}

void TFormPV::EditDtVencKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13))
        return;
    Key = QChar();
    executa([this] { GeraParcelasPlano(); });
}

void TFormPV::gbPlanoNegociadoExit(TObject *)
{
    limpaGeracaoPlano();
}

void TFormPV::limpaGeracaoPlano()
{
    for (TEdit *e : {EditPlpgNumParc, EditPlpgTC, EditPlpgTCDes, EditPlpgIntervalo, EditDtVenc})
        e->Clear();
}

void TFormPV::GeraParcelasPlano()
{
    if (!Editando())
        return;
    bool numero = false;
    int quantidade = EditPlpgNumParc->Text().trimmed().toInt(&numero);
    if (!numero)
        quantidade = 0;
    int intervalo = EditPlpgIntervalo->Text().trimmed().toInt(&numero);
    if (!numero)
        intervalo = 30;
    const int cobranca = EditPlpgTC->Text().trimmed().toInt(&numero);
    if (!numero)
        throw Exception(QStringLiteral("'") + EditPlpgTC->Text() + QStringLiteral("' is not a valid integer value"));
    const QDate primeiro = QDate::fromString(EditDtVenc->Text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (quantidade > 0 && !primeiro.isValid())
        throw Exception(QStringLiteral("'") + EditDtVenc->Text() + QStringLiteral("' is not a valid date"));
    const QString descricao =
        RetornaValor(QStringLiteral("Select tcdes from tc where tccod = :0 "), cobranca).toString();
    GerandoParcelas = true;
    struct Fim {
        TFormPV *f;
        ~Fim() { f->GerandoParcelas = false; }
    } fim{this};
    if (!QPvPlpg.Active())
        QPvPlpg.Open();
    if (tformpv::editando(QPvPlpg))
        QPvPlpg.Post();
    while (QPvPlpg.RecordCount() > std::max(quantidade, 0)) {
        QPvPlpg.Last();
        QPvPlpg.Delete();
    }
    const std::vector<Parcela> parcelas = kv::GeraParcelasNegociadas(quantidade, intervalo, primeiro, valorTotalMostrado());
    QPvPlpg.First();
    for (int i = 0; i < int(parcelas.size()); ++i) {
        if (i < QPvPlpg.RecordCount()) {
            QPvPlpg.SetRecNo(i + 1);
            QPvPlpg.Edit();
        } else {
            QPvPlpg.Append();
        }
        QPvPlpg.FieldByName(QStringLiteral("pvplpgpvcod"))->SetAsInteger(CodigoPedido());
        QPvPlpg.FieldByName(QStringLiteral("pvplpgtccod"))->SetAsInteger(cobranca);
        QPvPlpg.FieldByName(QStringLiteral("tcdes"))->SetAsString(descricao);
        QPvPlpg.FieldByName(QStringLiteral("pvplpgparc"))->SetAsInteger(i + 1);
        QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetValue(parcelas[size_t(i)].valor.toVariant());
        QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"))->SetValue(parcelas[size_t(i)].vencimento);
        QPvPlpg.Post();
    }
    limpaGeracaoPlano();
    mostraTotaisPlano(false);
}

kv::Decimal TFormPV::totalLancadoPlano(bool semAtual) const
{
    kv::Decimal total;
    if (!QPvPlpg.Active())
        return total;
    const TField *valor = QPvPlpg.FieldByName(QStringLiteral("pvplpgv"));
    for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha)
        if (!semAtual || linha != QPvPlpg.RecNo())
            total += kv::ValorDecimal(QPvPlpg.ValueAt(linha, valor));
    return total;
}

void TFormPV::mostraTotaisPlano(bool semAtual)
{
    const kv::Decimal lancado = totalLancadoPlano(semAtual);
    LabelTotalLancado->SetCaption(tformpv::dinheiro(lancado));
    LabelDiferenca->SetCaption(tformpv::dinheiro(valorTotalMostrado() - lancado));
}

void TFormPV::QPvPlpgNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("pvplpgpvcod"))->SetAsInteger(CodigoPedido());
    DataSet->FieldByName(QStringLiteral("pvplpgparc"))->SetAsInteger(DataSet->RecordCount() + 1);
}

void TFormPV::QPvPlpgAfterEdit(TDataSet *)
{
    mostraTotaisPlano(true);
}

void TFormPV::QPvPlpgBeforePost(TDataSet *DataSet)
{
    if (DataSet->State() != dsEdit || RedistribuindoParcelas)
        return;
    const TField *valor = DataSet->FieldByName(QStringLiteral("pvplpgv"));
    if (kv::ValorDecimal(valor->Value()) != kv::ValorDecimal(valor->OldValue()))
        PlanoValorEditado = true;
}

void TFormPV::QPvPlpgAfterPost(TDataSet *DataSet)
{
    mostraTotaisPlano(false);
    if (PlanoValorEditado && !GerandoParcelas)
        RedistribuiParcelas(DataSet->FieldByName(QStringLiteral("pvplpgparc"))->AsInteger());
}

void TFormPV::QPvPlpgBeforeDelete(TDataSet *)
{
    mostraTotaisPlano(true);
}

void TFormPV::QPvPlpgAfterDelete(TDataSet *)
{
    mostraTotaisPlano(false);
    const int restantes = QPvPlpg.RecordCount();
    if (restantes <= 0 || GerandoParcelas)
        return;
    // What is left shares the total again, numbered from 1.
    const std::vector<kv::Decimal> valores = DivideParcelas(valorTotalMostrado(), restantes);
    RedistribuindoParcelas = true;
    struct Fim {
        TFormPV *f;
        ~Fim() { f->RedistribuindoParcelas = false; }
    } fim{this};
    const int posicao = std::min(QPvPlpg.RecNo(), restantes);
    for (int linha = 1; linha <= restantes; ++linha) {
        QPvPlpg.SetRecNo(linha);
        QPvPlpg.Edit();
        QPvPlpg.FieldByName(QStringLiteral("pvplpgparc"))->SetAsInteger(linha);
        QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetValue(valores[size_t(linha - 1)].toVariant());
        QPvPlpg.Post();
    }
    QPvPlpg.SetRecNo(std::max(posicao, 1));
}

void TFormPV::RedistribuiParcelas(int parcela)
{
    RedistribuindoParcelas = true;
    PlanoValorEditado = false;
    const int posicao = QPvPlpg.RecNo();
    DBGridPvPlpg->SetEnabled(false);
    struct Fim {
        TFormPV *f;
        int posicao;
        ~Fim()
        {
            f->RedistribuindoParcelas = false;
            f->QPvPlpg.SetRecNo(posicao);
            f->DBGridPvPlpg->SetEnabled(true);
        }
    } fim{this, posicao};
    std::vector<kv::Decimal> valores;
    const TField *valor = QPvPlpg.FieldByName(QStringLiteral("pvplpgv"));
    for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha)
        valores.push_back(kv::ValorDecimal(QPvPlpg.ValueAt(linha, valor)));
    const std::vector<kv::Decimal> novos = kv::RedistribuiParcelas(valores, parcela, valorTotalMostrado());
    for (int linha = parcela + 1; linha <= int(novos.size()); ++linha) {
        if (novos[size_t(linha - 1)] == valores[size_t(linha - 1)])
            continue;
        QPvPlpg.SetRecNo(linha);
        QPvPlpg.Edit();
        QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetValue(novos[size_t(linha - 1)].toVariant());
        QPvPlpg.Post();
    }
}

void TFormPV::DBGridPvPlpgCellClick(TColumn *Column)
{
    if (!Column || Column->FieldName().compare(QLatin1String("botaodelete"), Qt::CaseInsensitive) != 0
        || !Editando() || !QPvPlpg.Active() || QPvPlpg.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa parcela?"), 16) != mrYes)
        return;
    QPvPlpg.Delete();
    if (!QPvPlpg.IsEmpty())
        DBGridPvPlpg->SetSelectedIndex(0);
}

void TFormPV::ValidaPlanoNegociado()
{
    const bool negociado = kv::PlanoNegociado(inteiro("pvplpgcod"));
    if (negociado && tformpv::editando(QPvPlpg))
        QPvPlpg.Post();
    const int parcelas = QPvPlpg.Active() ? QPvPlpg.RecordCount() : 0;
    const QString recusa = kv::RecusaPlanoNegociado(negociado, parcelas, totalLancadoPlano(false), valorTotalMostrado());
    if (recusa.isEmpty())
        return;
    PageControl1->SetActivePageIndex(2);
    throw Exception(recusa);
}

void TFormPV::ValidaParcelasNegociadas()
{
    if (!QPvPlpg.Active() || QPvPlpg.IsEmpty())
        return;
    const QDate hoje = DataHoraServidor().date();
    DBGridPvPlpg->SetEnabled(false);
    struct Fim {
        TDBGrid *g;
        ~Fim() { g->SetEnabled(true); }
    } fim{DBGridPvPlpg};
    for (int linha = 1; linha <= QPvPlpg.RecordCount(); ++linha) {
        const auto valor = [&](const char *c) {
            return QPvPlpg.ValueAt(linha, QPvPlpg.FieldByName(QString::fromLatin1(c)));
        };
        const int cobranca = valor("pvplpgtccod").toInt();
        const QVariant vencimento = valor("pvplpgdtvenc");
        const QVariant quantia = valor("pvplpgv");
        const kv::RecusaParcela r = kv::VerificaParcelaNegociada(
            cobranca, vencimento.isNull() ? QDate() : vencimento.toDate(), kv::ValorDecimal(quantia), quantia.isNull(),
            cobranca > 0 ? kv::DocumentoCobranca(cobranca) : QString(), hoje);
        if (r.mensagem.isEmpty())
            continue;
        QPvPlpg.SetRecNo(linha);
        PageControl1->SetActivePageIndex(2);
        throw TExcecaoDataSet(r.mensagem, QPvPlpg.FieldByName(r.campo), true);
    }
}

// --- commands

void TFormPV::tbImprPedClick(TObject *)
{
    executa([this] {
        if (Editando())
            throw Exception(QStringLiteral("É necessário gravar os dados antes de imprimir."));
        if (!QueryPV.Active() || QueryPV.IsEmpty() || QueryPV.FieldByName(QStringLiteral("pvcod"))->IsNull())
            throw Exception(QStringLiteral("Busque um pedido!"));
        GerenciadorImpressao(QStringLiteral("PEDIDO_VENDA"),
                             kv::ParametrosImpressaoPedido(CodigoPedido(), CodigoUsuario, CodigoEmpresa));
    });
}

void TFormPV::tbMapearClick(TObject *)
{
    executa([this] {
        const int pedido = CodigoPedido();
        const QString recusa = kv::RecusaMapeamentoPedido(
            pedido, QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvbloq"))->AsString()
                                                           : QString(),
            QueryPV.Active() && !QueryPV.IsEmpty() ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString()
                                                   : QString());
        if (!recusa.isEmpty())
            throw Exception(recusa);
        // A failure of the print stops here, before the status.
        GerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"), kv::ParametrosMapaPedido(pedido));
        const int empresa = EmpresaPedido();
        try {
            kv::MarcaPedidoMapeado(pedido, empresa);
        } catch (...) {
            AbrePedido(pedido, empresa);
            throw;
        }
        AbrePedido(pedido, empresa);
        StatusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    });
}

void TFormPV::tbMontarCarregamentoRotaClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormCar"));
}

void TFormPV::tbMontarCarregamentoPedidoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormCarPV"));
}

void TFormPV::tbFaturarPedidoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormFatPed"));
}
