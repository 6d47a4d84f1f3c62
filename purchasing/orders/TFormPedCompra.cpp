/*
 * Builds and runs the purchase order maintenance screen. The constructor lays out a title, a code
 * panel, a totals footer and five tabs, and each montaX method builds one tab. CriarDataSource
 * then creates the TDMPC data module and the kv::PedidoCompra rules object on it, and binds the
 * edits and grids to its sources. Every handler afterwards goes through m_dm and m_pedido, so
 * CriarDataSource must have run first. The state and record callbacks enable controls and refill
 * the descriptions. On the search tab, QProd lists the suggested products; its cached "presente"
 * mark paints rows green for products already in the order. The payment tab copies its edits into
 * m_pedido->Painel, lets the rules confirm the instalment, and copies the result back.
 */
#include "purchasing/orders/TFormPedCompra.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFrameValorMinMax.h"
#include "core/TGridCustomizado.h"
#include "core/TPainelResizer.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/orders/SugestaoCompra.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/orders/TFormPedCompraIncluiPCI.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "shell/AbrirRotina.h"

#include <QApplication>
#include <QEvent>
#include <QVariantList>

// The destructor resets this pointer only when it points at the instance being destroyed.
TFormPedCompra *FormPedCompra = nullptr;

namespace formpedcompra {

// Same order as the tabs the constructor creates: header, search, items, payment, orders to
// arrive.
enum Aba { Cabecalho, Busca, Itens, Pagamento, PedidosAChegar };

// A folded filter box shows its caption alone: its controls appear as soon
// as it unfolds.
class FiltrosDobraveis : public QObject
{
public:
    // The box is the QObject parent, so the filter is deleted with it. aplica runs at once so the
    // controls match the box's height from the start.
    FiltrosDobraveis(QWidget *caixa, int recolhido, std::vector<QWidget *> controles)
        : QObject(caixa), m_caixa(caixa), m_recolhido(recolhido), m_controles(std::move(controles))
    {
        caixa->installEventFilter(this);
        aplica();
    }
    // Returns false so the resize still reaches the box and its other handlers; only resize events
    // recompute visibility.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            aplica();
        return false;
    }

private:
    void aplica()
    {
        // The controls show only when the box is taller than the folded height. With the 12 that
        // montaBusca passes, a box folded to 12 hides them and one at 174 shows them.
        const bool ver = m_caixa->height() > m_recolhido;
        for (QWidget *w : m_controles)
            w->setVisible(ver);
    }
    QWidget *m_caixa;
    int m_recolhido;
    std::vector<QWidget *> m_controles;
};

// Code lookup for operations: description plus status of code :0, excluding situation 'I', nature
// 'E' only, and only the listed type codes. kOperacaoBusca applies the same filter to a
// description pattern and sorts by description.
const char *const kOperacaoCodigo =
    "select opnfdes || ' - ' || opnfsta from opnf where (opnfcod = :0) and opnfsit <> 'I' and (opnfnat = 'E') and "
    "(opnftopnfcod in ('CO','BO','CI','MP','IN'))";
const char *const kOperacaoBusca =
    "select opnfcod as Codigo, opnfdes || ' - ' || opnfsta as \"Descrição\" from opnf where opnfsit <> 'I' and "
    "(opnfnat = 'E') and (opnftopnfcod in ('CO','BO','CI','MP','IN')) and opnfdes like :0 order by \"Descrição\"";
// Only plans marked plpgdisp = 'S' are accepted or offered.
const char *const kPlanoCodigo = "select plpgdes from plpg where plpgcod = :0 and (plpgdisp = 'S')";
const char *const kPlanoBusca =
    "select plpgcod as Codigo, plpgdes as \"Descrição\" from plpg where plpgdes like :0 and (plpgdisp = 'S') order by "
    "plpgdes";
// The search offers only charge types with tcdispcompra = 'S'. The code lookups pair it with
// kv::kSQLCobranca.
const char *const kCobrancaBusca =
    "select tccod as Codigo, tcdes as \"Descrição\" from tc where tcdes like :0 and (tcdispcompra = 'S') order by "
    "tcdes";
// Carriers are suppliers of type 'TR' whose partner is not in situation 'I'.
const char *const kTransportadoraCodigo =
    "select pardes from forn join par on forparcod= :0 and fortforcod = 'TR' and forparcod=parcod and parsit<>'I'";
const char *const kTransportadoraBusca =
    "select parcod as Codigo, pardes as \"Descrição\" from forn join par on forparcod=parcod and fortforcod = 'TR' "
    "and parsit<>'I' where pardes like :0 order by pardes";
// The descriptions of the order on show (:0 company, :1 order).
const char *const kDescricoes =
    "Select (select pardes from par where parcod = pcforparcod), (select pardes from par where parcod = pcrepparcod), "
    "(select cast(pardddcel||parcel as varchar(50)) as cel from par where parcod = pcrepparcod), (select "
    "cast(pardddfone||parfone as varchar(50)) as fone from par where parcod = pcrepparcod), (select paremail as email "
    "from par where parcod = pcrepparcod), (select opnfdes from opnf where opnfcod = pcopnfcod), (select plpgdes from "
    "plpg where plpgcod = pcplpgcod), (select tcdes from tc where tccod = pctccod) From pc where pcempparcod = :0 and "
    "pccod = :1";

// Reads a named field of the current row as an integer. The name is taken as Latin-1, so only
// plain ASCII field names fit.
int inteiro(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

// Puts the caption at (x, y) and the bound edit 16 pixels below it. A caption at y = 8 gets its
// edit at y = 24; leitura makes the edit read-only.
TDBEdit *editDoCampo(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const char *rotulo, int x,
                     int y, int largura, bool leitura = false)
{
    kv::RotuloEm(pai, rotulo, x, y);
    TDBEdit *e = kv::EditDoCampo(pai, fonte, nome, campo, x, y + 16, largura);
    e->SetReadOnly(leitura);
    return e;
}

} // namespace formpedcompra

using formpedcompra::inteiro;

// Hides the listing, copy and help buttons inherited from the CRUD base. It then builds the panels
// and tabs and wires the toolbar, keyboard and state callbacks.
TFormPedCompra::TFormPedCompra(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormPedCompra"));
    SetCaption(QStringLiteral("Manutenção de Pedidos de Compra"));
    resize(1000, 680);
    for (TToolButton *b : {tbListagem, tbCopiar, tbAjuda})
        b->SetVisible(false);
    tbImprimir->SetHint(QStringLiteral("Imprime Pedido de Compra em Destaque"));

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("MANUTENÇÃO DE PEDIDOS DE COMPRA"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(26);

    // Footer totals bound to pcvltotal and pesototal. Their data source is null here and is set in
    // CriarDataSource.
    auto *rodape = new TPanel(this);
    rodape->SetName(QStringLiteral("PanelTotais"));
    rodape->SetAlign(alBottom);
    rodape->SetHeight(30);
    kv::RotuloEm(rodape, "Valor Produtos:", 8, 8);
    DBEditVlTotal = kv::EditDoCampo(rodape, nullptr, "DBEditVlTotal", "pcvltotal", 110, 4, 120);
    kv::RotuloEm(rodape, "Peso Total (kg):", 260, 8);
    DBEditPesoTotal = kv::EditDoCampo(rodape, nullptr, "DBEditPesoTotal", "pesototal", 370, 4, 120);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // Pointer, name and caption for each tab, created in this order, which is the order of
    // formpedcompra::Aba.
    const struct {
        TTabSheet **aba;
        const char *nome, *titulo;
    } abas[] = {{&TabCabecalho, "TabCabecalho", "Cabecalho"},
                {&TabBusca, "TabBusca", "Itens/Busca"},
                {&TabItens, "TabItens", "Itens/Inseridos"},
                {&TabPagamento, "TabPagamento", "Pagamento"},
                {&TabPedidosAChegar, "TabPedidosAChegar", "Pedidos a Chegar"}};
    for (const auto &a : abas) {
        *a.aba = new TTabSheet(PageControl1, QString::fromUtf8(a.titulo));
        (*a.aba)->SetName(QString::fromLatin1(a.nome));
    }
    // Stays hidden until MostrarPedidosAChegar(true) hides every other tab and shows this one.
    TabPedidosAChegar->SetTabVisible(false);
    montaCabecalho(TabCabecalho);
    montaBusca(TabBusca);
    montaItens(TabItens);
    montaPagamento(TabPagamento);
    montaPedidosAChegar(TabPedidosAChegar);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    // Ctrl+F is handled in FormKeyDown before the base handler.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    // Enter does not move on from the due date, the days or the search text:
    // there it stores the instalment or lists the products.
    OnKeyPress = [this](TObject *s, QChar &k) {
        QWidget *foco = QApplication::focusWidget();
        // The focus is tested at each key press, so every other field still gets the form's Enter
        // handling.
        if (foco != EditParcVenc && foco != DBEditQtdeDias && foco != EditBusca)
            FormKeyPress(s, k);
    };
    // The CRUD state object reports mode changes (enabling controls) and record changes (reloading
    // descriptions and lists).
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { mudouEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { mudouRegistro(d); };
}

TFormPedCompra::~TFormPedCompra()
{
    // A second instance being destroyed leaves another instance's global pointer alone.
    if (FormPedCompra == this)
        FormPedCompra = nullptr;
}

void TFormPedCompra::montaCabecalho(QWidget *pagina)
{
    using formpedcompra::editDoCampo;
    // All header edits are created without a data source; CriarDataSource binds them to DsPC.
    DBEditDtProg = editDoCampo(pagina, nullptr, "DBEditDtProg", "pcdtprog", "Dt. Previsão Entrega", 8, 8, 100);
    // nome + 6 skips the six characters "DBEdit", so every name passed must start with them.
    // "DBEditFornecedor" gives button "bbFornecedor" at x 92 and description "EditFornecedorDes"
    // at x 120, both 16 pixels below the caption.
    const auto codigo = [pagina](const char *nome, const char *campo, const char *rotulo, int y, TBitBtn *&botao,
                                 TEdit *&descricao) {
        TDBEdit *e = formpedcompra::editDoCampo(pagina, nullptr, nome, campo, rotulo, 8, y, 80);
        botao = kv::BotaoBusca(pagina, (QByteArray("bb") + (nome + 6)).constData(), 92, y + 16);
        descricao = kv::CaixaDescricao(pagina, (QByteArray("Edit") + (nome + 6) + "Des").constData(), 120, y + 16, 320);
        return e;
    };
    // Code rows are 40 pixels apart, starting at y 48.
    DBEditFornecedor = codigo("DBEditFornecedor", "pcforparcod", "Fornecedor", 48, bbFornecedor, EditFornecedorDes);
    DBEditOperacao = codigo("DBEditOperacao", "pcopnfcod", "Operação", 88, bbOperacao, EditOperacaoDes);
    DBEditPlano = codigo("DBEditPlano", "pcplpgcod", "Plano", 128, bbPlano, EditPlanoDes);
    DBEditCobranca = codigo("DBEditCobranca", "pctccod", "Cobrança", 168, bbCobranca, EditCobrancaDes);
    DBEditRepresentante =
        codigo("DBEditRepresentante", "pcrepparcod", "Representante", 208, bbRepresentante, EditRepresentanteDes);
    // Its click, set in ligaLookups, opens the routine "formrep" to register representatives.
    bbRepresentanteMais = kv::BotaoMais(pagina, "bbRepresentanteMais", 444, 224);
    kv::RotuloEm(pagina, "Celular", 8, 248);
    EditRepCel = kv::CaixaDescricao(pagina, "EditRepCel", 8, 264, 130);
    kv::RotuloEm(pagina, "Fone", 144, 248);
    EditRepFone = kv::CaixaDescricao(pagina, "EditRepFone", 144, 264, 130);
    kv::RotuloEm(pagina, "Email", 280, 248);
    EditRepEmail = kv::CaixaDescricao(pagina, "EditRepEmail", 280, 264, 240);
    DBEditStatus = editDoCampo(pagina, nullptr, "DBEditStatus", "pcsta", "Status", 480, 8, 50, true);
    DBEditDtLanc = editDoCampo(pagina, nullptr, "DBEditDtLanc", "pccadhorario", "Dt.Lançamento", 540, 8, 140, true);
    // Shows "CIF"/"FOB" and stores 'C' or 'F' in pctipofrete.
    DBRGTipoFrete = new TDBRadioGroup(pagina, QStringLiteral("Tipo de Frete"));
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    DBRGTipoFrete->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRGTipoFrete->SetDataField(QStringLiteral("pctipofrete"));
    DBRGTipoFrete->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRGTipoFrete->SetBounds(480, 48, 200, 60);
    kv::RotuloEm(pagina, "Obs.:", 8, 296);
    // Not data-bound: mudouRegistro loads its text from CarregarObservacao, and tbGravarClick
    // hands the text to Gravar.
    MemoObs = new TMemo(pagina);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 312, 520, 120);

    GroupTotais = new TGroupBox(pagina, QStringLiteral("Totais"));
    GroupTotais->SetName(QStringLiteral("GroupTotais"));
    GroupTotais->SetBounds(700, 8, 280, 250);
    // The totals' edit names are "DBEdit" plus the field, as in "DBEditpcvlfrete". Eight rows 28
    // pixels apart starting at 20 put the last row at 216, inside the box's 250.
    const std::pair<TDBEdit **, std::pair<const char *, const char *>> totais[] = {
        {&DBEditFrete, {"pcvlfrete", "Frete:"}},          {&DBEditIPI, {"pcivlipitotal", "IPI:"}},
        {&DBEditST, {"pcvlst", "ST:"}},                   {&DBEditOutrasDesp, {"pcvloutrasdesp", "Outras Desp.:"}},
        {&DBEditICMS, {"pcvlicms", "ICMS:"}},             {&DBEditPisCofins, {"pcvlpiscofins", "Pis/Cofins"}},
        {&DBEditDesconto, {"pcvldesc", "Desconto:"}},     {&DBEditDespForn, {"pcvldespforn", "Desp. Forn.:"}}};
    int y = 20;
    for (const auto &[edit, campo] : totais) {
        kv::RotuloEm(GroupTotais, campo.second, 8, y + 3);
        *edit = kv::EditDoCampo(GroupTotais, nullptr, (QByteArray("DBEdit") + campo.first).constData(), campo.first,
                                120, y, 140);
        (*edit)->SetReadOnly(true);
        y += 28;
    }

    // Kept for the orders that name one; not shown.
    EditTransportadora = kv::EditSimples(pagina, "EditTransportadora", 0, 0, 10);
    // Size 10 at the origin and hidden; the carrier lookup is still wired in ligaLookups.
    EditTransportadoraDes = kv::CaixaDescricao(pagina, "EditTransportadoraDes", 0, 0, 10);
    bbTransportadora = kv::BotaoBusca(pagina, "bbTransportadora", 0, 0);
    DBEditQtdeDias = kv::EditDoCampo(pagina, nullptr, "DBEditQtdeDias", "pcqtdedias", 0, 0, 10);
    for (QWidget *w : std::initializer_list<QWidget *>{EditTransportadora, EditTransportadoraDes, bbTransportadora,
                                                        DBEditQtdeDias})
        w->setVisible(false);
}

void TFormPedCompra::montaBusca(QWidget *pagina)
{
    // Starts at 174 pixels high. The resizer below folds it to 12 and back, and Ctrl+F toggles it.
    GroupFiltros = new TGroupBox(pagina, QStringLiteral("Filtros ( Ctrl + F )"));
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetAlign(alTop);
    GroupFiltros->SetHeight(174);
    // Copies the code edit, search button and description box made by kv::CodigoComBusca into the
    // given members.
    const auto nivel = [this](const char *nome, const char *rotulo, int x, int y, TEdit *&codigo, TBitBtn *&botao,
                              TEdit *&descricao) {
        const kv::CodigoBusca c = kv::CodigoComBusca(GroupFiltros, nome, rotulo, x, y);
        codigo = c.codigo;
        botao = c.botao;
        descricao = c.descricao;
    };
    // These four levels are chained by the departmentalisation lookup created in ligaLookups.
    nivel("EditDep", "Departamento", 8, 18, EditDep, bbDep, EditDepDes);
    nivel("EditSec", "Seção", 340, 18, EditSec, bbSec, EditSecDes);
    nivel("EditCat", "Categoria", 8, 58, EditCat, bbCat, EditCatDes);
    nivel("EditSCat", "SubCategoria", 340, 58, EditSCat, bbSCat, EditSCatDes);
    nivel("EditProduto", "Produto", 8, 98, EditProduto, bbProduto, EditProdutoDes);
    kv::RotuloEm(GroupFiltros, "Fornecedor", 680, 18);
    cbFornecedor = kv::ComboLista(GroupFiltros, "cbFornecedor",
                                  {QStringLiteral("Principal"), QStringLiteral("Alternativo"),
                                   QStringLiteral("Principal/Alternativo")},
                                  680, 34, 160);
    // Defaults to "Principal/Alternativo". FiltroLista turns no selection (-1) into 0.
    cbFornecedor->SetItemIndex(2);
    kv::RotuloEm(GroupFiltros, "Ordem", 680, 58);
    // The fourth item is empty. FiltroLista maps no selection to 3, that item. The default is
    // "Giro do Dia".
    cbOrdem = kv::ComboLista(GroupFiltros, "cbOrdem",
                             {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Giro do Dia "),
                              QString()},
                             680, 74, 160);
    cbOrdem->SetItemIndex(2);
    cbDecrescente = new TCheckBox(GroupFiltros, QStringLiteral("Decrescente"));
    cbDecrescente->SetName(QStringLiteral("cbDecrescente"));
    cbDecrescente->SetBounds(850, 74, 110, 20);
    cbDecrescente->SetChecked(true);
    kv::RotuloEm(GroupFiltros, "Condição", 680, 98);
    cbCondicao = kv::ComboLista(GroupFiltros, "cbCondicao",
                                {QStringLiteral("Todos"), QStringLiteral("com sugestão de Compra"),
                                 QStringLiteral("com excesso")},
                                680, 114, 200);
    kv::RotuloEm(GroupFiltros, "Estoque Mínimo", 340, 98);
    FrameEstoqueMinimo = new TFrameValorMinMax(GroupFiltros);
    FrameEstoqueMinimo->SetName(QStringLiteral("FrameEstoqueMinimo"));
    FrameEstoqueMinimo->SetBounds(340, 114, 330, 30);
    FrameSugestao = new TFrameValorMinMax(GroupFiltros);
    FrameSugestao->SetName(QStringLiteral("FrameSugestao"));
    FrameSugestao->SetBounds(340, 140, 330, 30);
    // Hidden and left out of the fold list, so unfolding never shows it. Its condition still goes
    // into FiltroLista.
    FrameSugestao->setVisible(false);
    std::vector<QWidget *> controles;
    // The list is taken once, here, so only the direct children existing now follow the fold.
    for (QWidget *w : GroupFiltros->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != FrameSugestao)
            controles.push_back(w);
    // The resizer and the fold filter use the same folded height, 12, so a box folded to its
    // caption hides its controls.
    m_filtros = std::make_unique<TPainelResizer>(GroupFiltros, 12, 174);
    new formpedcompra::FiltrosDobraveis(GroupFiltros, 12, std::move(controles));

    GroupBusca = new TGroupBox(pagina, QStringLiteral("Busca"));
    GroupBusca->SetName(QStringLiteral("GroupBusca"));
    GroupBusca->SetAlign(alTop);
    GroupBusca->SetHeight(52);
    EditBusca = kv::EditSimples(GroupBusca, "EditBusca", 8, 20, 400);
    // The search text is typed in upper case.
    EditBusca->SetCharCase(ecUpperCase);
    bbSelPro = new TBitBtn(GroupBusca, QStringLiteral("&Selecionar"));
    bbSelPro->SetName(QStringLiteral("bbSelPro"));
    bbSelPro->SetBounds(416, 18, 100, 26);

    GroupFicha = new TGroupBox(pagina, QStringLiteral("Ficha Técnica do Produto"));
    GroupFicha->SetName(QStringLiteral("GroupFicha"));
    GroupFicha->SetAlign(alBottom);
    GroupFicha->SetHeight(170);
    // Each half shows one packaging: the fields of the product packaging,
    // then those of the supplier's.
    struct Ficha {
        const char *rotulo, *unidade, *fornecedor;
    };
    // Ten fields per half: first the product packaging's field, then the supplier's. Term,
    // duration and margin read the same field in both halves.
    const Ficha ficha[] = {{"Prazo Forn.", "forpze", "forpze"},
                           {"Ideal", "qtideal", "for_qtideal"},
                           {"Disponível", "est_qtdisp", "for_est_qtdisp"},
                           {"A Chegar", "est_qtcompra", "for_est_qtcompra"},
                           {"Excesso", "qtexesso", "for_qtexesso"},
                           {"Sugestão", "qtsug", "for_qtsug"},
                           {"Giro(Diário)", "est_girodia", "for_est_girodia"},
                           {"Mínimo", "est_qtmin", "for_est_qtmin"},
                           {"Duração", "est_duracaodisp", "est_duracaodisp"},
                           {"Margem", "formargsegest", "formargsegest"}};
    const char *const vendas[][2] = {{"qtant3", "for_qtant3"},
                                     {"qtant2", "for_qtant2"},
                                     {"qtant1", "for_qtant1"},
                                     {"qtatual", "for_qtatual"}};
    // Field i sits at cx = 8 + 94·(i mod 5), cy = 14 + 38·(i div 5). For i = 7 ("Mínimo") that is
    // (196, 52), with its edit 15 pixels lower. Edits are named DBEditUn0–9 or DBEditFor0–9.
    const auto metade = [&](const char *titulo, int x, bool fornecedor, TGroupBox *&grupo, TButton *&sugestao) {
        grupo = new TGroupBox(GroupFicha, QString::fromUtf8(titulo));
        grupo->SetBounds(x, 14, 484, 152);
        for (int i = 0; i < 10; ++i) {
            const int cx = 8 + 94 * (i % 5), cy = 14 + 38 * (i / 5);
            kv::RotuloEm(grupo, ficha[i].rotulo, cx, cy);
            const char *campo = fornecedor ? ficha[i].fornecedor : ficha[i].unidade;
            TDBEdit *e = kv::EditDoCampo(grupo, &DsProd,
                                         (QByteArray(fornecedor ? "DBEditFor" : "DBEditUn") + QByteArray::number(i))
                                             .constData(),
                                         campo, cx, cy + 15, 70);
            e->SetReadOnly(true);
        }
        sugestao = new TButton(grupo, QStringLiteral("..."));
        sugestao->SetName(fornecedor ? QStringLiteral("bbSugestaoFornecedor") : QStringLiteral("bbSugestaoUnidade"));
        // x 80, y 67 sits just right of the "Sugestão" edit (i = 5: x 8, width 70, y 52 + 15).
        sugestao->SetBounds(8 + 94 * 0 + 72, 14 + 38 + 15, 20, 22);
        kv::RotuloEm(grupo, "Qtde. Venda em Dias", 8, 92);
        // Four sales edits in a row at y 124, named DBEditUnVenda0–3 or DBEditForVenda0–3, read
        // from the matching column of vendas.
        for (int i = 0; i < 4; ++i) {
            TDBEdit *e = kv::EditDoCampo(grupo, &DsProd,
                                         (QByteArray(fornecedor ? "DBEditForVenda" : "DBEditUnVenda")
                                          + QByteArray::number(i))
                                             .constData(),
                                         vendas[i][fornecedor ? 1 : 0], 8 + 94 * i, 124, 70);
            e->SetReadOnly(true);
        }
    };
    metade("Unidade", 8, false, GroupFichaUnidade, bbSugestaoUnidade);
    metade("Embalagem de Fornecedor", 500, true, GroupFichaFornecedor, bbSugestaoFornecedor);
    // "90-", "60-", "30-" and the current month, each with its month's name.
    const char *const dias[] = {"90-", "60-", "30-", ""};
    // The labels exist only in the "Unidade" half, above its sales edits. bbSelProClick appends
    // each month's description from QProd.
    for (int i = 0; i < 4; ++i) {
        LabelMeses[i] = new TLabel(GroupFichaUnidade, QString::fromLatin1(dias[i]));
        LabelMeses[i]->SetBounds(8 + 94 * i, 108, 90, 15);
    }

    QProd.SetName(QStringLiteral("QProd"));
    QProd.SetDatabase(vuzov);
    // Read-only for the database; the marks of the order's products change
    // in the cache only.
    QProd.SetCachedUpdates(true);
    DsProd.SetDataSet(&QProd);
    // With AutoEdit off, the grid does not put QProd in edit mode. Only marcaPresente edits it.
    DsProd.AutoEdit = false;
    // Created at a dummy 10×10 size, then alClient makes it fill what the filter, search and sheet
    // groups leave.
    DBGrid_ListaProdutos = kv::GradeEm(pagina, "DBGrid_ListaProdutos", &DsProd, 0, 0, 10, 10,
                                       {{"fpecodproforn", "Cód. Fornecedor"},
                                        {"est_pro_cod", "Código"},
                                        {"est_pro_des", "Descrição"},
                                        {"est_uve_des", "Embalagem"},
                                        {"est_uve_un", "Master"},
                                        {"for_qtsug", "Qtde. Sugerida"},
                                        {"for_est_vlultentr", "Vl Ult. Entrada"},
                                        {"for_est_qtultentr", "Qtde Ult. Entrada"},
                                        {"est_dtultentr", "Dt. Ult Entrada"},
                                        {"for_est_custocompra", "Custo Compra"}});
    DBGrid_ListaProdutos->SetAlign(alClient);
    // A row is drawn green when the drawing record's "presente" is "S". FindField lets a result
    // without that column draw every row black.
    DBGrid_ListaProdutos->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna,
                                                    TGridDrawState estado) {
        const TField *presente = QProd.FindField(QStringLiteral("presente"));
        const bool noPedido =
            presente && QProd.ValueAt(DBGrid_ListaProdutos->DrawingRecNo(), presente).toString() == QLatin1String("S");
        DesenhaCelula(DBGrid_ListaProdutos, noPedido ? clGreen : clBlack, rect, this, estado, coluna);
    };
    DBGrid_ListaProdutos->OnDblClick = [this](TObject *s) { DBGrid_ListaProdutosDblClick(s); };
    // Enter in the grid acts as a double click; clearing k stops further handling of the key.
    DBGrid_ListaProdutos->OnKeyPress = [this](TObject *s, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            DBGrid_ListaProdutosDblClick(s);
        }
    };
    DBGrid_ListaProdutos->OnTitleClick = [](TColumn *coluna) { LocalizaNaColuna(coluna); };

    bbSelPro->OnClick = [this](TObject *s) { bbSelProClick(s); };
    // Enter lists the products with the current filters; other keys go to TeclaPressionada.
    EditBusca->OnKeyPress = [this](TObject *s, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            bbSelProClick(s);
        } else {
            TeclaPressionada(s, k);
        }
    };
    // The search text is cleared on leaving, so the next listing has no text unless it is typed
    // again.
    EditBusca->OnExit = [this](TObject *s) {
        SaiCampo(s);
        EditBusca->Clear();
    };
    // Both buttons show the open orders for the product on the current QProd row.
    for (TButton *b : {bbSugestaoUnidade, bbSugestaoFornecedor})
        b->OnClick = [this](TObject *) { MostrarPedidosAChegar(true); };
}

void TFormPedCompra::montaItens(QWidget *pagina)
{
    GroupItens = new TGroupBox(pagina, QStringLiteral("Itens do Pedido"));
    GroupItens->SetName(QStringLiteral("GroupItens"));
    GroupItens->SetAlign(alClient);
    // Bound to DsPCI in CriarDataSource; a double click offers to change or delete the current
    // item.
    DBGridItens = kv::GradeEm(GroupItens, "DBGridItens", nullptr, 8, 20, 960, 460,
                              {{"pciprocod", "Cod"},
                               {"prodes", "Produto"},
                               {"pesototal", "Peso.Entr."},
                               {"pciuvedes", "Emb.Entr."},
                               {"pciqtde", "Qtde.Entr."},
                               {"pciuvemult", "Mult.Entr."},
                               {"pcivl", "Valor Unit."},
                               {"vltotal", "Valor Total"}});
    DBGridItens->OnDblClick = [this](TObject *) { AlterarExcluirItem(); };
}

void TFormPedCompra::montaPagamento(QWidget *pagina)
{
    // Bound to DsPCPg in CriarDataSource. The edits below are not data-bound: their text passes
    // through m_pedido->Painel.
    DBGridParcelas = kv::GradeEm(pagina, "DBGridParcelas", nullptr, 8, 8, 600, 300,
                                 {{"pcpgcod", "Parcela"},
                                  {"pcpgtccod", "Cobrança"},
                                  {"tcdes", "Descrição"},
                                  {"pcpgvl", "Valor"},
                                  {"pcpgdtvenc", "Dt. Venc."}});
    DBGridParcelas->OnDblClick = [this](TObject *s) { DBGridParcelasDblClick(s); };
    kv::RotuloEm(pagina, "Parcela", 8, 316);
    EditParcela = kv::EditSimples(pagina, "EditParcela", 8, 332, 60);
    kv::RotuloEm(pagina, "Tipo de Cobrança", 76, 316);
    EditTC = kv::EditSimples(pagina, "EditTC", 76, 332, 60);
    bbTC = kv::BotaoBusca(pagina, "bbTC", 140, 332);
    EditTCDes = kv::CaixaDescricao(pagina, "EditTCDes", 168, 332, 200);
    kv::RotuloEm(pagina, "Valor", 376, 316);
    EditParcValor = kv::EditSimples(pagina, "EditParcValor", 376, 332, 100);
    kv::RotuloEm(pagina, "Vencimento", 484, 316);
    EditParcVenc = new TMaskEdit(pagina);
    EditParcVenc->SetName(QStringLiteral("EditParcVenc"));
    // Day, month and year digits. ";1" keeps the slashes in Text(), and '_' marks blank positions.
    EditParcVenc->SetEditMask(QStringLiteral("99/99/9999;1;_"));
    EditParcVenc->SetBounds(484, 332, 100, 22);

    // Only digits, backspace and Enter reach the instalment number; the value edit also takes a
    // comma.
    EditParcela->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QChar(8) && k != QChar(13))
            k = QChar();
    };
    EditParcValor->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QLatin1Char(',') && k != QChar(8) && k != QChar(13))
            k = QChar();
    };
    EditParcela->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // Remembers the number on entry so EditParcelaExit acts only when it was changed.
        m_parcelaEntrada = EditParcela->Text();
    };
    EditParcela->OnExit = [this](TObject *s) { EditParcelaExit(s); };
    EditParcVenc->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            // Enter confirms the instalment instead of moving on (the form handler skips this
            // field).
            k = QChar();
            ConfirmarParcela();
        }
    };
}

void TFormPedCompra::montaPedidosAChegar(QWidget *pagina)
{
    LabelProdutoAChegar = new TLabel(pagina);
    LabelProdutoAChegar->SetName(QStringLiteral("LabelProdutoAChegar"));
    LabelProdutoAChegar->SetBounds(8, 8, 700, 18);
    QPedidosAChegar.SetName(QStringLiteral("QPedidosAChegar"));
    QPedidosAChegar.SetDatabase(vuzov);
    DsPedidosAChegar.SetDataSet(&QPedidosAChegar);
    DBGridPedidosAChegar = kv::GradeEm(pagina, "DBGridPedidosAChegar", &DsPedidosAChegar, 8, 32, 700, 300,
                                       {{"pccod", "Pedido"},
                                        {"pcforparcod", "Fornecedor"},
                                        {"pardes", ""},
                                        {"pcdtprog", "Dt. Programação"},
                                        {"pciqtde", "Qtde"},
                                        {"pciuvemult", "Mult"},
                                        {"qtde", "Qtde Total"}});
    // Restores the usual tabs and returns to the search tab.
    bbOKAChegar = new TBitBtn(pagina, QStringLiteral("&OK"));
    bbOKAChegar->SetName(QStringLiteral("bbOKAChegar"));
    bbOKAChegar->SetBounds(8, 340, 90, 28);
    bbOKAChegar->OnClick = [this](TObject *) { MostrarPedidosAChegar(false); };
}

// The data module is owned by the form, and the rules object is built on it. DsPC is returned as
// the screen's main source.
TDataSource *TFormPedCompra::CriarDataSource()
{
    m_dm = new TDMPC(this);
    m_pedido = std::make_unique<kv::PedidoCompra>(*m_dm);
    for (TDBEdit *e : {DBEditVlTotal, DBEditPesoTotal, DBEditDtProg, DBEditFornecedor, DBEditOperacao, DBEditPlano,
                       DBEditCobranca, DBEditRepresentante, DBEditStatus, DBEditDtLanc, DBEditFrete, DBEditST,
                       DBEditOutrasDesp, DBEditICMS, DBEditPisCofins, DBEditDesconto, DBEditDespForn, DBEditQtdeDias})
        e->SetDataSource(&m_dm->DsPC);
    // The value and weight totals were built without read-only; status and launch date get it
    // again after binding.
    for (TDBEdit *e : {DBEditVlTotal, DBEditPesoTotal, DBEditStatus, DBEditDtLanc})
        e->SetReadOnly(true);
    // Unlike the other totals, this edit follows the items source, so it shows the current item
    // row's pcivlipitotal.
    DBEditIPI->SetDataSource(&m_dm->DsPCI);
    DBRGTipoFrete->SetDataSource(&m_dm->DsPC);
    DBGridItens->SetDataSource(&m_dm->DsPCI);
    DBGridParcelas->SetDataSource(&m_dm->DsPCPg);
    ligaLookups();
    // The item form shares the data module. Each saved item re-disables supplier/operation, marks
    // the product green and refreshes m_produtos.
    m_formItem = new TFormPedCompraIncluiPCI(*m_dm, this);
    m_formItem->OnItemGravado = [this](int produto) { ItemGravado(produto); };
    return &m_dm->DsPC;
}

void TFormPedCompra::ligaLookups()
{
    using namespace formpedcompra;
    const auto provedor = [](const char *codigo, const char *busca) {
        return ProvedorSQL(QString::fromUtf8(codigo), QString::fromUtf8(busca));
    };
    // Header lookups are also stored in m_lookups, which tbGravarClick checks through
    // ConfereCodigoFocado. The instalment's charge type and the carrier lookups are not.
    m_lookupFornecedor = new TCriadorLookup(DBEditFornecedor, {EditFornecedorDes}, bbFornecedor,
                                            provedor(kv::kSQLFornecedorCodigo, kv::kSQLFornecedorBusca));
    m_lookups.emplace_back(DBEditFornecedor, provedor(kv::kSQLFornecedorCodigo, kv::kSQLFornecedorBusca));
    new TCriadorLookup(DBEditOperacao, {EditOperacaoDes}, bbOperacao, provedor(kOperacaoCodigo, kOperacaoBusca));
    m_lookups.emplace_back(DBEditOperacao, provedor(kOperacaoCodigo, kOperacaoBusca));
    new TCriadorLookup(DBEditPlano, {EditPlanoDes}, bbPlano, provedor(kPlanoCodigo, kPlanoBusca));
    m_lookups.emplace_back(DBEditPlano, provedor(kPlanoCodigo, kPlanoBusca));
    new TCriadorLookup(DBEditCobranca, {EditCobrancaDes}, bbCobranca, provedor(kv::kSQLCobranca, kCobrancaBusca));
    m_lookups.emplace_back(DBEditCobranca, provedor(kv::kSQLCobranca, kCobrancaBusca));
    new TCriadorLookup(EditTC, {EditTCDes}, bbTC, provedor(kv::kSQLCobranca, kCobrancaBusca));
    new TCriadorLookup(EditTransportadora, {EditTransportadoraDes}, bbTransportadora,
                       provedor(kTransportadoraCodigo, kTransportadoraBusca));
    // The representatives of the order's supplier, as it stands when asked.
    const TProvedorSQL representantes = [this](QObject *, quint8 tipo, QString &sql) {
        const int fornecedor = m_dm->QueryPC.Active() ? inteiro(m_dm->QueryPC, "pcforparcod") : 0;
        const QString base = QStringLiteral("from rep join par on repparcod = parcod and parsit <> 'I' join fornrep on "
                                            "fornrep_repparcod = repparcod and fornrep_forparcod = %1 ")
                                 .arg(fornecedor);
        if (tipo == 1)
            sql = QStringLiteral("select pardes, cast(pardddcel||parcel as varchar(50)) as cel, "
                                 "cast(pardddfone||parfone as varchar(50)) as fone, paremail as email ")
                  + base + QStringLiteral("where repparcod= :0");
        else if (tipo == 2)
            sql = QStringLiteral("select parcod as Codigo, pardes as \"Descrição\", cast(pardddcel||parcel as "
                                 "varchar(50)) as cel, cast(pardddfone||parfone as varchar(50)) as fone, paremail as "
                                 "email, parcnpjcpf as \"CPF\" ")
                  + base + QStringLiteral("where pardes like :0 order by pardes");
    };
    m_lookupRepresentante = new TCriadorLookup(
        DBEditRepresentante, {EditRepresentanteDes, EditRepCel, EditRepFone, EditRepEmail}, bbRepresentante,
        representantes);
    m_lookups.emplace_back(DBEditRepresentante, representantes);
    // The supplier's products, as he stands when asked.
    const TProvedorSQL produtos = [this](QObject *s, quint8 tipo, QString &sql) {
        // Delegates to the shared product provider with the order's current supplier and company.
        const int fornecedor = m_dm->QueryPC.Active() ? inteiro(m_dm->QueryPC, "pcforparcod") : 0;
        kv::ProvedorProdutoFornecedor(fornecedor, m_dm->Empresa())(s, tipo, sql);
    };
    m_lookupProduto = new TCriadorLookup(EditProduto, {EditProdutoDes}, bbProduto, produtos);
    // With no supplier (code ≤ 0) the search is refused and the stale description cleared.
    bbProduto->OnClick = [this](TObject *s) {
        if (inteiro(m_dm->QueryPC, "pcforparcod") <= 0) {
            Mensagem(QStringLiteral("Selecione o fornecedor."), 8);
            EditProdutoDes->Clear();
            return;
        }
        m_lookupProduto->ExecutarLookup(s);
    };
    m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
        EditDep, EditDepDes, bbDep, EditSec, EditSecDes, bbSec, EditCat, EditCatDes, bbCat, EditSCat, EditSCatDes,
        bbSCat);
    // Each of the six header edits gets its own TCompCtrl.
    for (TDBEdit *e : {DBEditDtProg, DBEditFornecedor, DBEditOperacao, DBEditPlano, DBEditCobranca,
                       DBEditRepresentante})
        new TCompCtrl(e);

    // Supplier defaults load only when the lookup reports a choice.
    bbFornecedor->OnClick = [this](TObject *s) { bbFornecedorClick(s); };
    bbRepresentante->OnClick = [this](TObject *s) { bbRepresentanteClick(s); };
    bbRepresentanteMais->OnClick = [](TObject *) { AbrirRotina(QStringLiteral("formrep")); };
}

bool TFormPedCompra::Editando() const
{
    // False until CriarDataSource has made the data module.
    return m_dm && m_dm->Editando();
}

void TFormPedCompra::mudouEstado(TEstadoTela estado)
{
    // Every state except tetConsulta enables the editing controls.
    const bool edicao = estado != tetConsulta;
    for (QWidget *w : std::initializer_list<QWidget *>{
             bbRepresentante, bbPlano, bbCobranca, bbTC, bbTransportadora, GroupFiltros, GroupBusca,
             DBGrid_ListaProdutos, GroupFicha, GroupItens, EditParcela, EditTC, EditParcValor, EditParcVenc})
        w->setEnabled(edicao);
    MemoObs->SetReadOnly(!edicao);
    // Printing needs consultation mode and a stored order number above 0.
    tbImprimir->SetEnabled(!edicao && m_dm && m_dm->Pedido() > 0);
    // With no rules object yet, supplier and operation count as free.
    HabilitarFornecedorOperacao(!m_pedido || !m_pedido->PossuiItens());
}

void TFormPedCompra::HabilitarFornecedorOperacao(bool itensVazio)
{
    // Supplier and operation can change only while editing an order with no items. One item
    // disables them, and deleting the last one enables them again.
    const bool livre = Editando() && itensVazio;
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditFornecedor, bbFornecedor, DBEditOperacao, bbOperacao})
        w->setEnabled(livre);
}

void TFormPedCompra::mudouRegistro(TDataSet *)
{
    // An inactive or empty order yields 0, which leaves m_operacao at its default.
    const int operacao = m_dm->QueryPC.Active() && !m_dm->QueryPC.IsEmpty() ? inteiro(m_dm->QueryPC, "pcopnfcod") : 0;
    m_operacao = DadosOperacao();
    if (operacao > 0)
        CarregaOperacao(operacao, m_operacao);
    ListarProdutosPedido();
    MemoObs->SetText(m_pedido->CarregarObservacao());
    // Fills the eight boxes in the column order of kDescricoes: supplier, representative's name,
    // mobile, phone and email, operation, plan, charge type.
    PreencheControles(QString::fromUtf8(formpedcompra::kDescricoes), QVariantList{m_dm->Empresa(), m_dm->Pedido()},
                      {EditFornecedorDes, EditRepresentanteDes, EditRepCel, EditRepFone, EditRepEmail,
                       EditOperacaoDes, EditPlanoDes, EditCobrancaDes});
    // Closes the product list so the previous order's list and marks are not shown.
    QProd.Close();
    tbImprimir->SetEnabled(!Editando() && m_dm->Pedido() > 0);
}

void TFormPedCompra::ListarProdutosPedido()
{
    m_produtos = m_pedido->ListarProdutosPedido();
}

void TFormPedCompra::preencheDescricao(TEdit *descricao, const char *sql, int codigo)
{
    // A code of 0 or less clears the description without a query.
    descricao->SetText(codigo > 0 ? RetornaValor(QString::fromUtf8(sql), codigo).toString() : QString());
}

void TFormPedCompra::recusaCabecalho(const QString &mensagem, QWidget *campo)
{
    // Used by the tab checks: back to the header, focus on the missing field, then the message.
    PageControl1->SetActivePage(TabCabecalho);
    if (campo)
        campo->setFocus();
    Mensagem(mensagem, 4);
}

void TFormPedCompra::tbNovoClick(TObject *)
{
    kv::ComAviso([this] {
        PageControl1->SetActivePage(TabCabecalho);
        // The rules start the new order first; the operation code is then cleared and focused as
        // the first field.
        m_pedido->Novo();
        MemoObs->Clear();
        LimpaCodigo(m_dm->QueryPC.FieldByName(QStringLiteral("pcopnfcod")));
        DBEditOperacao->SetFocus();
        // The order's product list is reset to the text "0" instead of the previous order's list.
        m_produtos = QStringLiteral("0");
        // Resets the supplier filter to "Principal/Alternativo".
        cbFornecedor->SetItemIndex(2);
    });
}

void TFormPedCompra::tbAlterarClick(TObject *)
{
    kv::ComAviso([this] { m_pedido->Alterar(); });
}

// Steps in order: editing only; an offer to fill the representative; confirmation; the focused
// code checked against its lookup; then the save.
void TFormPedCompra::tbGravarClick(TObject *)
{
    if (!Editando())
        return;
    // Answering anything but yes saves without a representative.
    if (inteiro(m_dm->QueryPC, "pcrepparcod") <= 0
        && Mensagem(QStringLiteral("O campo \"Representante\" não foi preenchido.\r\nDeseja informar?"), 16) == mrYes) {
        PageControl1->SetActivePage(TabCabecalho);
        DBEditRepresentante->SetFocus();
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), 16) != mrYes)
        return;
    if (!kv::ConfereCodigoFocado(this, m_lookups))
        return;
    kv::ComAviso(
        [this] {
            // The three queries are handed to TelaDigitada, which is told Gravada only when Gravar
            // returns true.
            kv::TelaDigitada digitada(this, {&m_dm->QueryPC, &m_dm->QueryPCI, &m_dm->QueryPCPg});
            if (m_pedido->Gravar(MemoObs->Text(), EditCobrancaDes->Text()))
                digitada.Gravada();
        },
        PageControl1);
}

void TFormPedCompra::tbExcluirClick(TObject *)
{
    // Only a stored order (number above 0) outside editing can be deleted.
    if (m_dm->Pedido() <= 0 || Editando())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido de compra?"), 16) != mrYes)
        return;
    kv::ComAviso([this] {
        // The number is captured before deletion; the order is then reopened by that number.
        const int pedido = m_dm->Pedido();
        m_pedido->Excluir();
        m_dm->ReabrirPedido(pedido);
    });
}

void TFormPedCompra::tbBuscarClick(TObject *)
{
    // Lists only the session company's orders with status 'AA'. The order number is compared as
    // text against :0, newest first.
    PesquisarSQL(QStringLiteral("select pccod,pccadhorario,pcvltotal, pf.pardes as Fornecedor, pr.pardes as "
                                "Representante from pc left join par as pf on pcforparcod = pf.parcod left join par "
                                "as pr on pcrepparcod = pr.parcod where pcempparcod = ")
                     + QString::number(CodigoEmpresa)
                     + QStringLiteral(" and cast(pccod as varchar(254)) like :0 and pcsta = 'AA' order by pccod desc "),
                 &m_dm->DsPC, nullptr, true);
}

void TFormPedCompra::tbImprimirClick(TObject *)
{
    if (Editando() || m_dm->Pedido() <= 0)
        return;
    kv::ComAviso([this] {
        // Order 123 gives the parameter text "P_PCCOD=123" for the "PEDIDO_COMPRA" report.
        GerenciadorImpressao(QStringLiteral("PEDIDO_COMPRA"), QStringLiteral("P_PCCOD=") + QString::number(m_dm->Pedido()));
    });
}

void TFormPedCompra::PageControl1Change(TObject *)
{
    // Outside editing every tab opens freely.
    if (!Editando())
        return;
    TTabSheet *aba = PageControl1->ActivePage();
    const TDataSet &pc = m_dm->QueryPC;
    if (aba == TabBusca) {
        // The search tab needs a supplier and an operation; without either the header comes back
        // with focus on the missing one.
        if (inteiro(pc, "pcforparcod") <= 0)
            return recusaCabecalho(QStringLiteral("Selecione o Fornecedor."), DBEditFornecedor);
        if (inteiro(pc, "pcopnfcod") <= 0)
            return recusaCabecalho(QStringLiteral("Selecione a operação."), DBEditOperacao);
        DBGrid_ListaProdutos->setFocus();
    } else if (aba == TabPagamento) {
        // The payment tab needs a charge type and then regenerates the instalments each time it is
        // shown.
        if (inteiro(pc, "pctccod") <= 0)
            return recusaCabecalho(QStringLiteral("Selecione o Tipo de Cobrança."), DBEditCobranca);
        GerarParcelas();
    }
}

void TFormPedCompra::bbFornecedorClick(TObject *Sender)
{
    if (m_lookupFornecedor->ExecutarLookup(Sender))
        CarregarPadroesFornecedor();
}

void TFormPedCompra::CarregarPadroesFornecedor()
{
    // The rules report whether defaults were loaded. Only then are the descriptions refreshed,
    // since the plan and charge type changed in the dataset, not through their lookups.
    if (!Editando() || !m_pedido->CarregarPadroesFornecedor())
        return;
    const TDataSet &pc = m_dm->QueryPC;
    preencheDescricao(EditCobrancaDes, kv::kSQLCobranca, inteiro(pc, "pctccod"));
    preencheDescricao(EditPlanoDes, formpedcompra::kPlanoCodigo, inteiro(pc, "pcplpgcod"));
    // Focus goes to the freight type next.
    DBRGTipoFrete->setFocus();
}

void TFormPedCompra::bbRepresentanteClick(TObject *Sender)
{
    // Representatives depend on the supplier, so none can be picked before it.
    if (inteiro(m_dm->QueryPC, "pcforparcod") <= 0) {
        Mensagem(QStringLiteral("Selecione o Fornecedor"), 4);
        return;
    }
    if (!m_lookupRepresentante->ExecutarLookup(Sender))
        return;
    // After a representative is picked, the screen moves to the search tab and lists the
    // supplier's products.
    PageControl1->SetActivePage(TabBusca);
    bbSelProClick(Sender);
}

void TFormPedCompra::GerarParcelas()
{
    kv::ComAviso([this] { m_pedido->GerarParcelas(EditCobrancaDes->Text()); });
}

void TFormPedCompra::painelParaRegras()
{
    kv::PainelParcelaPedido &p = m_pedido->Painel;
    // The texts go over as typed; parsing and checks belong to the rules.
    p.Parcela = EditParcela->Text();
    p.Cobranca = EditTC->Text();
    p.CobrancaDes = EditTCDes->Text();
    p.Valor = EditParcValor->Text();
    p.Vencimento = EditParcVenc->Text();
}

void TFormPedCompra::regrasParaPainel()
{
    const kv::PainelParcelaPedido &p = m_pedido->Painel;
    EditParcela->SetText(p.Parcela);
    EditTC->SetText(p.Cobranca);
    EditTCDes->SetText(p.CobrancaDes);
    EditParcValor->SetText(p.Valor);
    EditParcVenc->SetText(p.Vencimento);
}

void TFormPedCompra::focaParcela()
{
    using C = kv::CampoParcelaPedido;
    // Focus goes where the rules left it; Nenhum leaves it unchanged.
    switch (m_pedido->Foco) {
    case C::Parcela:
        EditParcela->SetFocus();
        break;
    case C::Cobranca:
        EditTC->SetFocus();
        break;
    case C::Valor:
        EditParcValor->SetFocus();
        break;
    case C::Vencimento:
        EditParcVenc->SetFocus();
        break;
    case C::Nenhum:
        break;
    }
}

void TFormPedCompra::ConfirmarParcela()
{
    if (!Editando())
        return;
    // The panel goes in, the rules confirm with the server's time, and the panel comes back. The
    // copy back and focus also run when ComAviso reports an error.
    painelParaRegras();
    kv::ComAviso([this] { m_pedido->ConfirmarParcela(DataHoraServidor()); });
    regrasParaPainel();
    focaParcela();
}

void TFormPedCompra::LimparPainelParcela()
{
    m_pedido->LimparPainel();
    regrasParaPainel();
}

void TFormPedCompra::EditParcelaExit(TObject *Sender)
{
    SaiCampo(Sender);
    const QString texto = EditParcela->Text().trimmed();
    // Nothing happens when not editing, for an empty number, or for the number the edit had on
    // entry.
    if (!Editando() || texto.isEmpty() || texto == m_parcelaEntrada.trimmed())
        return;
    kv::ComAviso([this, &texto] {
        const int numero = StrToInt(texto);
        // Locate also makes that instalment the current row. A number not yet stored is left for
        // ConfirmarParcela to create.
        if (!m_dm->QueryPCPg.Active() || !m_dm->QueryPCPg.Locate(QStringLiteral("pcpgcod"), numero))
            return;
        // The user chooses between changing and deleting. Changing loads the instalment into the
        // panel; deleting removes it and returns focus to the number.
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            m_pedido->CarregarParcela(numero);
            regrasParaPainel();
        } else if (escolha == QLatin1String("mrExcluir")) {
            m_pedido->ExcluirParcela(numero);
            regrasParaPainel();
            EditParcela->SetFocus();
        }
    });
    // Updated so leaving again without a change does not ask again.
    m_parcelaEntrada = EditParcela->Text();
}

void TFormPedCompra::DBGridParcelasDblClick(TObject *)
{
    if (!Editando() || !m_dm->QueryPCPg.Active() || m_dm->QueryPCPg.IsEmpty())
        return;
    // Cleared so the exit always acts, even when the panel already shows this instalment's number.
    m_parcelaEntrada.clear();
    EditParcela->SetText(QString::number(inteiro(m_dm->QueryPCPg, "pcpgcod")));
    EditParcelaExit(EditParcela);
}

kv::FiltroSugestao TFormPedCompra::FiltroLista() const
{
    kv::FiltroSugestao f;
    f.empresa = m_dm->Empresa();
    f.fornecedor = inteiro(m_dm->QueryPC, "pcforparcod");
    f.produtosPedido = m_produtos;
    f.tipoFornecedor = kv::TipoFornecedorSugestao(std::max(0, cbFornecedor->ItemIndex()));
    f.busca = EditBusca->Text();
    // The filters' code edits take digits only and are checked by their
    // lookups when left.
    const auto codigo = [](const TEdit *e) { return TextoParaInteiro(e->Text()); };
    f.departamento = codigo(EditDep);
    f.secao = codigo(EditSec);
    f.categoria = codigo(EditCat);
    f.subcategoria = codigo(EditSCat);
    f.produto = codigo(EditProduto);
    // -1 (no selection) becomes 3, the empty item.
    f.ordem = kv::OrdemSugestao(cbOrdem->ItemIndex() < 0 ? 3 : cbOrdem->ItemIndex());
    f.decrescente = cbDecrescente->Checked();
    f.condicao = kv::CondicaoSugestao(std::max(0, cbCondicao->ItemIndex()));
    f.condicaoMinimo = FrameEstoqueMinimo->CondicaoSQL(QStringLiteral("est_qtmin"), 0);
    f.condicaoSugestao = FrameSugestao->CondicaoSQL(QStringLiteral("qtsug"), 0);
    return f;
}

void TFormPedCompra::bbSelProClick(TObject *)
{
    // Nothing is listed until both the operation and the supplier are set.
    if (inteiro(m_dm->QueryPC, "pcopnfcod") <= 0 || inteiro(m_dm->QueryPC, "pcforparcod") <= 0)
        return;
    // Read before the listing; the grid takes focus only when no search text was typed.
    const bool semBusca = EditBusca->Text().trimmed().isEmpty();
    kv::ComAviso([this] {
        const kv::ConsultaSugestao c = kv::SQLSugestaoCompra(FiltroLista());
        kv::AbreComValores(QProd, c.sql, c.valores);
        // Each label becomes its prefix plus the month description from QProd's current row, e.g.
        // "30-" followed by des_mes_ant1.
        for (int i = 0; i < 4; ++i) {
            static const char *const meses[] = {"des_mes_ant3", "des_mes_ant2", "des_mes_ant1", "des_mes_atual"};
            static const char *const dias[] = {"90-", "60-", "30-", ""};
            LabelMeses[i]->SetCaption(QString::fromLatin1(dias[i])
                                      + QProd.FieldByName(QString::fromLatin1(meses[i]))->AsString());
        }
    });
    if (semBusca)
        DBGrid_ListaProdutos->setFocus();
}

void TFormPedCompra::marcaPresente(int produto, bool presente)
{
    // Nothing happens when the list is closed or the product is not in it; otherwise Locate moves
    // QProd's current row to it.
    if (!QProd.Active() || !QProd.Locate(QStringLiteral("est_pro_cod"), produto))
        return;
    QProd.Edit();
    // "S" paints the row green and a single space clears it. With cached updates the mark stays in
    // QProd's cache.
    QProd.FieldByName(QStringLiteral("presente"))->SetAsString(presente ? QStringLiteral("S") : QStringLiteral(" "));
    QProd.Post();
}

void TFormPedCompra::DBGrid_ListaProdutosDblClick(TObject *)
{
    if (!Editando() || !QProd.Active() || QProd.IsEmpty())
        return;
    const int produto = inteiro(QProd, "est_pro_cod");
    const int embalagem = inteiro(QProd, "est_uve_cod");
    // The product and packaging already in the order make the Locate'd item current. The items tab
    // then offers to change or delete it instead of adding a duplicate.
    if (m_dm->QueryPCI.Locate(QStringLiteral("pciprocod;pciuvecod"), QVariantList{produto, embalagem})) {
        PageControl1->SetActivePage(TabItens);
        AlterarExcluirItem();
        return;
    }
    kv::ComAviso([this] {
        // The item form is loaded from the current list row with the order's operation code.
        m_formItem->CarregarDaLista(QProd, false, m_operacao.codigo);
        m_formItem->ShowModal();
    });
}

void TFormPedCompra::AlterarExcluirItem()
{
    // Acts on the current item row, so a caller must position QueryPCI first.
    if (!Editando() || !m_dm->QueryPCI.Active() || m_dm->QueryPCI.IsEmpty())
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        kv::ComAviso([this] {
            m_formItem->CarregarDaLinha(m_dm->QueryPCI);
            m_formItem->ShowModal();
        });
    } else if (escolha == QLatin1String("mrExcluir")) {
        kv::ComAviso([this] {
            // The mark is cleared before RemoverItem, while the current row still is the item
            // being deleted.
            marcaPresente(inteiro(m_dm->QueryPCI, "pciprocod"), false);
            kv::RemoverItem(*m_dm);
            HabilitarFornecedorOperacao(!m_pedido->PossuiItens());
            ListarProdutosPedido();
        });
    }
}

void TFormPedCompra::ItemGravado(int produto)
{
    // Runs after the item form saves, with that item's product code.
    HabilitarFornecedorOperacao(!m_pedido->PossuiItens());
    marcaPresente(produto, true);
    ListarProdutosPedido();
}

void TFormPedCompra::MostrarPedidosAChegar(bool mostrar)
{
    if (mostrar) {
        // Needs a current product row; without one the tabs stay as they are.
        if (!QProd.Active() || QProd.IsEmpty())
            return;
        LabelProdutoAChegar->SetCaption(QProd.FieldByName(QStringLiteral("est_pro_cod"))->AsString()
                                        + QStringLiteral(" - ") + QProd.FieldByName(QStringLiteral("est_pro_des"))->AsString()
                                        + QStringLiteral(" - ") + QProd.FieldByName(QStringLiteral("est_uve_des"))->AsString());
        // When the query fails to open (ComAviso returns false), the tabs are left unchanged.
        if (!kv::ComAviso([this] {
                kv::AbreComValores(QPedidosAChegar, QString::fromUtf8(kv::kSQLPedidosAChegar),
                                   {m_dm->Empresa(), inteiro(QProd, "est_pro_cod")});
            }))
            return;
    }
    // Showing leaves only the orders-to-arrive tab visible; hiding shows every other tab again and
    // hides it.
    for (int i = 0; i < PageControl1->PageCount(); ++i)
        PageControl1->Pages(i)->SetTabVisible(mostrar == (PageControl1->Pages(i) == TabPedidosAChegar));
    PageControl1->SetActivePage(mostrar ? TabPedidosAChegar : TabBusca);
}

void TFormPedCompra::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // Ctrl+F folds or unfolds the filters and is not passed to the base handler.
    if (Key == quint16('F') && (Shift & ssCtrl)) {
        m_filtros->Alternar();
        return;
    }
    TFormBaseCRUD::FormKeyDown(Sender, Key, Shift);
}
