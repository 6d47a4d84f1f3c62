// The order entry screen's controls, its datasets and the events they are
// wired to; what the events do is in TFormPV.cpp.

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
#include "platform/ui/DigitacaoDecimal.h"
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
#include "sales/orders/pv/ConsultasPV.h"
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

namespace tformpv {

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

// Builds a QStringList from the first n C strings, read as Latin-1; paired with std::size so the
// count follows the array.
QStringList lista(const char *const *nomes, size_t n)
{
    QStringList l;
    for (size_t i = 0; i < n; ++i)
        l << QString::fromLatin1(nomes[i]);
    return l;
}

// Converts the title to UTF-8 bytes for the shared label helper.
TLabel *rotulo(QWidget *pai, const QString &titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo.toUtf8().constData(), x, y);
}

// A plain edit 22 pixels high. Read-only is the default: such edits leave the Tab order and take
// the button-face color, marking them as display-only; pass false for an edit the user types in.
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

// A data-aware edit bound to coluna of fonte.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, int x, int y, int largura)
{
    return kv::EditDoCampo(pai, fonte, nome, coluna, x, y, largura);
}

// A button 22 pixels high, 24 wide unless a width is given.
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
// Columns are added in the order given; an empty list adds none.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource &fonte, const QRect &lugar, Colunas colunas = {})
{
    TDBGrid *g = kv::GradeLista(pai, nome, fonte, alNone, 0);
    // Created with alNone so these explicit bounds take effect.
    g->SetBounds(lugar.x(), lugar.y(), lugar.width(), lugar.height());
    for (const auto &[campo, titulo] : colunas)
        g->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    return g;
}

} // namespace tformpv

// Builds the screen top to bottom: title, toolbar, top strip, totals strip, page control,
// datasets, then the page builders, and finally wires the dataset and form events. The order
// matters: the builders bind edits to DsPV, DsPVI, DsPVPlpg and DsExt, so the data sources get
// their datasets first. ligaItens needs the controls the builders create. montaInformacoes copies
// DBEdit17's hint, so montaTotais must run before it.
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
    // The screen's own toolbar buttons, with their captions; the others come from the shared
    // standard-button helper by name.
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
    // Proposal import starts disabled.
    tbImportProp->SetEnabled(false);

    // The top strip.
    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelTopo"));
    topo->SetAlign(alTop);
    topo->SetHeight(44);
    rotulo(topo, QStringLiteral("Cliente"), 4, 2);
    // The top strip repeats the customer code of the header page, bound to the same pvcliparcod,
    // but read-only and out of the Tab order.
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
    // Builds DBEdit17 among the totals; montaInformacoes later copies its hint.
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
    // Paginas[0] to Paginas[6] follow the captions above; the builders below address pages by
    // these indexes.
    for (int i = 0; i < 7; ++i) {
        Paginas[i] = new TTabSheet(PageControl1, QString::fromUtf8(paginas[i]));
        Paginas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // The datasets.
    QueryPV.SetName(QStringLiteral("QueryPV"));
    QueryPV.SetDatabase(vuzov);
    QueryPV.SQL.SetText(kv::SqlPedidoPV());
    // With cached updates, changes stay in the dataset until applied; UsPV writes the header
    // columns listed in kColunasPV, keyed by pvcod.
    QueryPV.SetCachedUpdates(true);
    kv::DefineAtualizacao(UsPV, QStringLiteral("pv"), lista(kColunasPV, std::size(kColunasPV)), {QStringLiteral("pvcod")});
    QueryPV.SetUpdateObject(&UsPV);
    DsPV.SetDataSet(&QueryPV);
    // With AutoEdit off, typing in a bound edit does not switch the order row into edit state.
    DsPV.AutoEdit = false;

    // The items page's rules work on the order row and its items; they give
    // the items their statement, writing object, calculated columns and row
    // events.
    m_pedidoPV = std::make_unique<kv::PedidoPV>(QueryPV, QueryPVI);
    // The rules read StatusCarregado through this callback, so each call sees the screen's current
    // value.
    m_pedidoPV->StatusCarregado = [this] { return StatusCarregado; };
    m_pedidoPV->PedidoIndisponivel = [this] {
        // Another workstation moved the order: it is shown as stored, and
        // the mark is given back.
        const int pedido = CodigoPedido();
        const int empresa = EmpresaPedido();
        kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
        PedidoEmDigitacao = false;
        AbrePedido(pedido, empresa);
    };
    // Created in dependency order: totals over the order, item entry over both, import over the
    // entry. Each one is given a reference to the objects created before it.
    m_totaisPV = std::make_unique<kv::TotaisPV>(*m_pedidoPV);
    m_entradaPV = std::make_unique<kv::EntradaItemPV>(*m_pedidoPV, *m_totaisPV);
    m_importacao = std::make_unique<kv::ImportacaoPropostaPV>(*m_entradaPV);
    QueryPVI.SetDatabase(vuzov);
    m_entradaPV->ConfiguraItens(QueryPVI, UsPVI);
    DsPVI.SetDataSet(&QueryPVI);

    QPvPlpg.SetName(QStringLiteral("QPvPlpg"));
    QPvPlpg.SetDatabase(vuzov);
    QPvPlpg.SQL.SetText(kv::SQLParcelasNegociadasPV());
    QPvPlpg.SetCachedUpdates(true);
    // Negotiated installments are written to pvplpg, keyed by order code and installment number,
    // with cached updates like the header.
    kv::DefineAtualizacao(UsPvPlpg, QStringLiteral("pvplpg"),
                          {QStringLiteral("pvplpgpvcod"), QStringLiteral("pvplpgparc"), QStringLiteral("pvplpgdtvenc"),
                           QStringLiteral("pvplpgtccod"), QStringLiteral("pvplpgv")},
                          {QStringLiteral("pvplpgpvcod"), QStringLiteral("pvplpgparc")});
    QPvPlpg.SetUpdateObject(&UsPvPlpg);
    DsPVPlpg.SetDataSet(&QPvPlpg);

    // No update object is set for any of these.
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
    // pvivltab shows two decimals; quantity, sale value and total follow FormatoPreco. FindField
    // lets a statement without one of these columns skip it.
    QueryPVI.AfterOpen = [this](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("pvivltab")))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (const char *c : {"pviqtde", "pvivlven", "pvivltotal"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(FormatoPreco);
    };
    // Each move in the invoice list reloads that invoice's items. Both grids are disabled while
    // QueryNFI is closed, given the items statement with the current nfcod as parameter 0 and
    // reopened, then enabled again.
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
    // The statement's money columns show two decimals; a column the query lacks is skipped.
    QueryExt.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"docv", "juros", "montante", "maior_compra", "vencido"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };

    // Base creation runs first, then the screen's stored configuration is loaded.
    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        carregaConfiguracao();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnActivate = [this](TObject *) { TrazMensagemFrente(this); };
    // Stores the product search mode shown on bbPro under pv_bbpro_Caption when the form is
    // destroyed.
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
    // The installments dataset's row events go to their named handlers.
    QPvPlpg.OnNewRecord = [this](TDataSet *d) { QPvPlpgNewRecord(d); };
    QPvPlpg.AfterEdit = [this](TDataSet *d) { QPvPlpgAfterEdit(d); };
    QPvPlpg.BeforePost = [this](TDataSet *d) { QPvPlpgBeforePost(d); };
    QPvPlpg.AfterPost = [this](TDataSet *d) { QPvPlpgAfterPost(d); };
    QPvPlpg.BeforeDelete = [this](TDataSet *d) { QPvPlpgBeforeDelete(d); };
    QPvPlpg.AfterDelete = [this](TDataSet *d) { QPvPlpgAfterDelete(d); };
}

// Lays out the eleven totals in one row, labels at y 2 and edits at y 18, each column starting 4
// pixels after the previous one ends. Example: %Desc at x 4 (width 60), (R$)Desc at 68 (90), Vl
// Tabela at 162 (100), (+)Seguro at 266.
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
    // xs[i] belongs to colunas[i], and each edit's width repeats its column's width, so a change
    // to one needs the same change to the other. The percentage is the only plain edit here the
    // user types in; discount, insurance, index and freight are bound to the order row.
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
    // The three money fields are limited to 8 characters and share one hint.
    for (TDBEdit *e : {DBEdit17, DBEditVlSeguro, DBEditVlFrete}) {
        e->SetMaxLength(8);
        e->SetHint(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal"));
    }
}

// Builds the Pedido page in stacked areas. The upper panel holds seller, customer, company, status
// and the automatic block; the lower panel holds billing, plan, operation, schedule date, customer
// order, freight type and reference invoice. Below come the delivery address, the final-consumer
// panel and the observation tabs. Code edits are bound to DsPV, and the description edits beside
// them are plain edits filled by the lookups wired in ligaLookups.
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
    // Two-column status group bound to pvsta.
    DBRGStatus = new TDBRadioGroup(superior, QStringLiteral("Situação"));
    DBRGStatus->SetName(QStringLiteral("DBRGStatus"));
    DBRGStatus->SetBounds(750, 2, 240, 96);
    DBRGStatus->SetColumns(2);
    DBRGStatus->SetDataSource(&DsPV);
    DBRGStatus->SetDataField(QStringLiteral("pvsta"));
    // Shows pvbloq, with S for checked and N for unchecked. It is read-only, so the automatic
    // block cannot be changed here.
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
    // The plan's average term is hidden but is still a target of the plan lookup.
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
    // Freight type is stored as 0, 1, 2 or 9 in pvtipofrete, one code per caption in the same
    // order.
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
    // Ten delivery-address edits placed left to right from x 88, each 2 pixels after the previous
    // one; an entry with an empty title gets no label of its own and sits under the preceding one.
    const struct {
        const char *nome, *titulo;
        int largura;
    } endereco[] = {{"EditEndRua", "Rua", 170},       {"EditEndBai", "Bairro", 110},
                    {"EditEndInstituicao", "Instituição", 100}, {"EditEndLocCod", "Localidade", 40},
                    {"EditEndLocDes", "", 100},        {"EditEndMunCod", "Município", 50},
                    {"EditEndMunDes", "", 100},        {"EditEndUF", "UF", 30},
                    {"EditEndCEP", "CEP", 70},         {"EditEndFone", "Fone", 90}};
    int x = 88;
    // EditsEndereco[i] follows this order, and the address lookup in ligaLookups lists its targets
    // in the same order.
    for (int i = 0; i < 10; ++i) {
        if (*endereco[i].titulo)
            rotulo(GBEndEntrega, QString::fromUtf8(endereco[i].titulo), x, 14);
        EditsEndereco[i] = texto(GBEndEntrega, endereco[i].nome, x, 30, endereco[i].largura);
        x += endereco[i].largura + 2;
    }

    // Shares y 330 with PanelObs and starts hidden.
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
    // The memos are read-only; their text is set in code, for example from an imported proposal.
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
    // Both page controls open on their first page.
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
        // Ignores other keys, and ignores Enter when the order is not being edited.
        if (k != QChar(13) || !Editando())
            return;
        // Clearing the key keeps Enter from reaching the edit.
        k = QChar();
        try {
            // On a header validation error its message is shown and focus stays here; otherwise
            // the Items page opens and focus moves to the next control.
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

// Builds the Itens do Pedido page: the entry row in GroupBox1, hidden helper edits, the items grid
// over DsPVI and two colored legends.
void TFormPV::montaItens(QWidget *pagina)
{
    using namespace tformpv;
    // The item entry row: product and packaging above, prices, quantity and
    // taxes below.
    GroupBox1 = new TGroupBox(pagina, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(0, 0, 1000, 104);
    // The caption also serves as the product search mode: while it reads "Pro.", the code edit
    // accepts digits only.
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
    // Additional information is typed in upper case, with accents stripped as each key is pressed.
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
    // Each label goes 16 pixels above its edit's Top at the same Left: y 10 on the first row, 52
    // on the second. EditProDes and the buttons have no label.
    for (const auto &t : titulos)
        rotulo(GroupBox1, QString::fromUtf8(t.titulo), t.e->Left(), t.e->Top() - 16);
    // Kept by the screen, never shown.
    EditUVECod = texto(GroupBox1, "EditUVECod", 0, 0, 10);
    EditPviSeq = texto(GroupBox1, "EditPviSeq", 0, 0, 10);
    EditEstoqueReservado = texto(GroupBox1, "EditEstoqueReservado", 0, 0, 10);
    EditPropCod = texto(GroupBox1, "EditPropCod", 0, 0, 10);
    for (TEdit *e : {EditUVECod, EditPviSeq, EditEstoqueReservado, EditPropCod})
        e->SetVisible(false);
    // Leaving the entry row runs GroupBox1Exit; the order rules reach the same handler through
    // SaiEntrada.
    GroupBox1->OnExit = [this](TObject *s) { GroupBox1Exit(s); };

    // The grid starts at y 106, just below the 104-high entry row.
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

// Builds the Plano Negociado page: a generator row with billing, first due date, number of
// installments and interval, then the installments grid over QPvPlpg and the total and difference
// labels.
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
                 {nullptr, "EditDtVenc", "Dt. Venc.", 330, 90},
                 {&EditPlpgNumParc, "EditPlpgNumParc", "Qt. Parcelas", 424, 80},
                 {&EditPlpgIntervalo, "EditPlpgIntervalo", "Intervalo", 508, 60}};
    // An entry with a member pointer gets a plain typed edit; the one with nullptr becomes the
    // masked due-date edit.
    for (const auto &e : edits) {
        rotulo(gbPlanoNegociado, QString::fromUtf8(e.titulo), e.x, 14);
        if (e.e) {
            *e.e = texto(gbPlanoNegociado, e.nome, e.x, 30, e.largura, false);
            continue;
        }
        // The first due date is typed through its mask.
        EditDtVenc = new TMaskEdit(gbPlanoNegociado);
        EditDtVenc->SetName(QString::fromLatin1(e.nome));
        EditDtVenc->SetBounds(e.x, 30, e.largura, 22);
        // In the mask, the 1 keeps the slashes in the text and '_' marks each blank position.
        EditDtVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    }
    bbPlpgTC = botao(gbPlanoNegociado, "bbPlpgTC", QStringLiteral("..."), 70, 30);
    EditPlpgTCDes = texto(gbPlanoNegociado, "EditPlpgTCDes", 96, 30, 230);
    // Up to 999 installments and a four-digit interval.
    EditPlpgNumParc->SetMaxLength(3);
    EditPlpgIntervalo->SetMaxLength(4);
    for (TEdit *e : {EditPlpgNumParc, EditPlpgIntervalo})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditPlpgNumParc->OnKeyPress = [this](TObject *s, QChar &k) { EditPlpgNumParcKeyPress(s, k); };
    // SaiCampo runs before the installment handler.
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
    // Installment number, description and delete column are read-only, so only billing code, due
    // date and value are typed.
    DBGridPvPlpg->Columns(0)->SetReadOnly(true);
    DBGridPvPlpg->Columns(2)->SetReadOnly(true);
    DBGridPvPlpg->Columns(5)->SetReadOnly(true);
    DBGridPvPlpg->Columns(5)->SetWidth(30);
    // Cell clicks run through kv::guarded, and DesenhaColunaExclusao draws the botaodelete column.
    DBGridPvPlpg->OnCellClick = [this](TColumn *c) { kv::guarded(this, [this, c] { DBGridPvPlpgCellClick(c); }); };
    kv::DesenhaColunaExclusao(DBGridPvPlpg, QStringLiteral("botaodelete"));
    // On leaving the billing column while the installment row is in edit or insert state, the
    // typed code is checked and tcdes is filled, using the header's installment-billing statements
    // for tipo 1 and 2. Any other column, or a row that is only being browsed, returns at once.
    DBGridPvPlpg->OnColExit = [this](TObject *) {
        TField *campo = DBGridPvPlpg->SelectedField();
        if (!campo || campo->FieldName().compare(QLatin1String("pvplpgtccod"), Qt::CaseInsensitive) != 0
            || (QPvPlpg.State() != dsEdit && QPvPlpg.State() != dsInsert))
            return;
        ValidaCodigoGrade(DBGridPvPlpg, {QPvPlpg.FieldByName(QStringLiteral("tcdes"))},
                          kv::SQLBuscaCabecalhoPV(kv::CampoBuscaPV::CobrancaParcela, 1, {}),
                          kv::SQLBuscaCabecalhoPV(kv::CampoBuscaPV::CobrancaParcela, 2, {}), true);
    };
    // Values show two decimals; the due date edits through a two-digit-year mask, while the
    // generator's first due date uses four digits.
    QPvPlpg.AfterOpen = [](TDataSet *ds) {
        if (TField *f = ds->FindField(QStringLiteral("pvplpgv")))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        if (TField *f = ds->FindField(QStringLiteral("pvplpgdtvenc")))
            f->SetEditMask(QStringLiteral("!99/99/00;1;_"));
    };
    rotulo(pagina, QStringLiteral("Total Lançado: "), 620, 70);
    // Both value labels start empty, with fixed 150-wide bounds and object names of their own.
    LabelTotalLancado = rotulo(pagina, QString(), 720, 70);
    LabelTotalLancado->SetBounds(720, 70, 150, 15);
    LabelTotalLancado->setObjectName(QStringLiteral("LabelTotalLancado"));
    rotulo(pagina, QStringLiteral("Diferença:"), 620, 90);
    LabelDiferenca = rotulo(pagina, QString(), 720, 90);
    LabelDiferenca->SetBounds(720, 90, 150, 15);
    LabelDiferenca->setObjectName(QStringLiteral("LabelDiferenca"));
}

// Builds pages 3 to 6: the seller's debit and credit with the flexible discount, the customer
// statement, the purchase history and the saving message memo.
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
    // Placed in the group but hidden.
    EditPedidoFlex = texto(dc, "EditPedidoFlex", 240, 30, 110);
    EditPedidoFlex->SetVisible(false);
    auto *fx = new TGroupBox(flex, QStringLiteral("Flexível"));
    fx->SetName(QStringLiteral("GBFlexivel"));
    fx->SetBounds(8, 80, 400, 64);
    rotulo(fx, QStringLiteral("Flex.Pedido"), 8, 14);
    // Flex.Pedido edits the same pvvldesc as DBEdit17 on the totals strip and copies its hint,
    // which is why montaTotais runs first.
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
    // Each statement field is a read-only edit bound to DsExt, with its label above it at y 4.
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
    // Each open title is colored from its own row's atraso and docavalistaparcod, read at the row
    // being drawn rather than the current record; a column the query lacks counts as 0. The two
    // labels below name the colors used.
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
    // Its text is built for f_calc_juros, and it starts hidden.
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
    // The invoice number, order code and customer order filters accept digits only and use the
    // shared enter and exit handlers.
    for (TEdit *e : {EditHCNFnum, EditHCPvCod, EditHCPedCli}) {
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
    // Selecionar loads the invoices; each move among them then loads that invoice's items through
    // QueryNF.AfterScroll.
    bbSelAb->OnClick = [this](TObject *) { CarregaHistoricoCompras(); };
    DBGridNF = grade(hist, "DBGridNF", DsNF, {8, 68, 980, 200},
                     {{"nfdemi", "Emissão"}, {"nfnum", "Nota"}, {"nfserie", "Série"}, {"nfvc", "Valor"},
                      {"nfsta", "Sta"}, {"opnfdes", "Operação"}, {"rca_des", "Vendedor"}, {"tcdes", "Cobrança"},
                      {"plpgdes", "Plano"}});
    // No columns are listed for the invoice items grid.
    DBGridNFI = grade(hist, "DBGridNFI", DsNFI, {8, 272, 980, 170});

    // Page 6.
    MemoMensagemGravacao = new TMemo(Paginas[6]);
    MemoMensagemGravacao->SetName(QStringLiteral("MemoMensagemGravacao"));
    MemoMensagemGravacao->SetBounds(8, 8, 980, 400);
    MemoMensagemGravacao->SetReadOnly(true);
}

// Creates one lookup per code control, giving it the controls it fills, its button and an optional
// follow-up. Every lookup gets its statements from MontaSQLBusca for the control and the tipo it
// asks for. Each lookup is kept in m_lookups with its code control, which lookupDe uses to find it
// again.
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
    // In the customer lookup, customers whose clibloq is S are marked with the highlight color
    // given here.
    lookupDe(DBEditCli)->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), TColor(255));
    // If the customer screen already exists and an order is being inserted, the order's customer
    // code and description are cleared; the customer screen is shown either way.
    bbCliNovo->OnClick = [this](TObject *) {
        if (kv::TelaExiste(QStringLiteral("TFormCli")) && QueryPV.State() == dsInsert) {
            defineCampo("pvcliparcod", QVariant());
            EditCliDes->Clear();
        }
        kv::MostraTela(QStringLiteral("TFormCli"));
    };
}

// Wires the item entry row and the bottom totals strip, and gives the order, entry and import
// objects their callbacks into this screen.
void TFormPV::ligaItens()
{
    using kv::EntradaItemPV;
    EditProCod->OnEnter = [this](TObject *) {
        SaiCampoCodigo(EditProCod, {EditProDes, EditUVECod, EditEmbDes, EditMaster});
    };
    // Each change passes the code edit and its five dependent edits to VerificaCodigoAlterado.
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
    // The arrow cycles the search mode that bbPro's caption shows.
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
    // Quantities, prices and percentages take the keypad's point as the
    // decimal comma, before their key filters.
    for (TEdit *e : {EditQtde, EditVlVenda, EditPercDescAplicado, EditTotalPercDesc, EditFlexSaldo, EditFlexDisponivel})
        kv::MarcaDigitacaoDecimal(e);
    // Quantity accepts digits only; each key release then runs EditQtdeKeyUp with the key.
    EditQtde->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    EditQtde->OnKeyUp = [this](TObject *s, quint16 &k, TShiftState) { EditQtdeKeyUp(s, k); };
    // The sale value's key filter is given the text typed so far.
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
    // Both pvvldesc edits share one enter and one exit handler; discount and freight share one key
    // filter.
    for (TDBEdit *e : {DBEdit17, DBEdit20}) {
        e->OnEnter = [this](TObject *s) { DBEdit17Enter(s); };
        e->OnExit = [this](TObject *s) { DBEdit17Exit(s); };
    }
    for (TDBEdit *e : {DBEdit17, DBEditVlFrete})
        e->OnKeyPress = [this](TObject *s, QChar &k) { DBEdit17KeyPress(s, k); };
    DBEditVlFrete->OnEnter = [](TObject *s) { EntraCampo(s); };
    for (TDBEdit *e : {DBEditVlFrete, DBEditVlSeguro}) {
        e->OnExit = [](TObject *s) { SaiCampo(s); };
        // Freight and insurance go through one key-release handler.
        e->OnKeyUp = [this](TObject *s, quint16 &, TShiftState) { DBEditVlFreteKeyUp(s); };
    }

    kv::PedidoPV &pedido = *m_pedidoPV;
    pedido.SaiEntrada = [this] { GroupBox1Exit(GroupBox1); };
    pedido.MostraPeso = [this](const QString &texto) { StatusBar1->Panels(2)->SetText(texto); };
    // Lets the user pick a proposal from lista through the free search, which writes the choice
    // into the hidden EditPropCod. A cancelled search gives 0; otherwise the trimmed text is
    // converted to an int, and text that is not a number also gives 0.
    m_importacao->EscolheProposta = [this](const QString &lista, const QString &) {
        EditPropCod->Clear();
        if (!LocalizaLivre({EditPropCod}, {}, lista, false, true, true))
            return 0;
        return EditPropCod->Text().trimmed().toInt();
    };
    // Shows the chosen code in the top strip and the proposal's observations in the memos, then
    // reloads the price book before running VerificaUFLivroPreco on it and the customer.
    m_importacao->AplicaCabecalho = [this](const kv::PropostaPV &proposta) {
        EditProposta->SetText(EditPropCod->Text());
        MemoObsNF->SetText(proposta.observacao);
        MemoObsPed->SetText(proposta.observacaoPedido);
        CarregaLivroPreco();
        kv::VerificaUFLivroPreco(LivroPreco, Cliente());
    };
    // After an import the Items page opens, with the product search back in code mode.
    m_importacao->MostraItens = [this] {
        PageControl1->SetActivePageIndex(1);
        bbPro->SetCaption(QStringLiteral("Pro."));
    };
}
