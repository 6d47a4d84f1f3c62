/*
 * Runs the counter sale order screen: the pv header sits in QueryPV with cached updates and its
 * items in QueryPVI, with pages for the representative's debit and credit, the customer's titles
 * and past invoices. The item rules live in PedidoPV, TotaisPV, EntradaItemBalcao and TelaItensPV,
 * built in the constructor over the two queries, and every entry step passes through itens(). A
 * new header is written right after its insert; changing a stored order first marks it for this
 * user, and cancelling or closing releases the mark. The save validates, lets TelaItensPV write,
 * commits, then creates the loading, reloads, sends to separation and prints the map.
 */
#include "sales/counter_order/TFormPVBalcao.h"

#include "core/CamposCodigo.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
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
#include "sales/counter_order/CabecalhoBalcao.h"
#include "sales/counter_order/EntradaItemBalcao.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/counter_order/GravacaoBalcao.h"
#include "sales/counter_order/TFormInfoGrupoCliente.h"
#include "sales/counter_order/TFormPVBalcaoBusca.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVImgPro.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/orders/pv/ComandosPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/TelaItensPV.h"
#include "sales/pricing/GradePrecificacao.h"
#include "sales/orders/pv/TotaisPV.h"
#include "shell/InformacoesGerais.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMConf.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QVariantList>

#include <iterator>

TFormPVBalcao *FormPVBalcao = nullptr;

// Set from outside the form. While it is empty, VerificaPendenciasFinanceiras shows a
// routine-unavailable message instead, and DBRadioGroupStaClick shows nothing.
std::function<void(int cliente)> TFormPVBalcao::AbrirAnaliseCliente;

namespace tformpvbalcao {

// Windows virtual-key codes; F5 to F9 are consecutive, which FormKeyDown uses to pick a page.
constexpr quint16 VK_F5 = 116;
constexpr quint16 VK_F9 = 120;
constexpr quint16 VK_F11 = 122;

// The header columns the screen writes; the observations have statements of
// their own and descpvcod comes from the join.
const char *const kColunasPV[] = {
    "pvcod",       "pvnumped",     "pvcadusuparcod", "pvcadhorario", "pvaltusuparcod", "pvalthorario",
    "pvempparcod", "pvcanal",      "pvsta",          "pvsit",        "pvcliparcod",    "pvnomecliente",
    "pvecfcpf",    "pvrcaparcod",  "pvsupparcod",    "pvopnfcod",    "pvplpgcod",      "pvtccod",
    "pvvltotal",   "pvvltotalate", "pvvltotalatecar", "pvvldesc",    "pvvlfrete",      "pvvlseguro",
    "pvindice",    "pvdtprog",     "pvcarcod",       "pvbloq",       "pvtipofrete",    "pvdescpvcod",
    "pvcol",       "pvrcaauxparcod", "pvpedcli",     "pvecfnumserie", "pvfvcodrem",    "pvtmecod",
    "pvusuparcodalterando"};

// A read-only edit is also taken out of the tab order and painted clBtnFace, so the cursor visits
// only typed fields; pass false for an editable one.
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

// Buttons share the edits' height of 22 so they line up with the code fields they follow.
TBitBtn *botao(QWidget *pai, const char *nome, const QString &titulo, int x, int y, int largura = 24)
{
    auto *b = new TBitBtn(pai, titulo);
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 22);
    return b;
}

TLabel *rotulo(QWidget *pai, const char *titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo, x, y);
}

// Two decimals with thousands grouping, as every money edit of the screen shows.
QString dinheiro(const kv::Decimal &valor)
{
    return kv::TextoFormatado(valor, "#,##0.00");
}

// The entry row's edits and the texts of its rules, the product code first:
// its change handler clears the texts that follow.
struct EditEntrada {
    // Each pair binds a screen edit to one text field of the entry row; ligaTela hands every pair
    // to TelaItensPV::LigaEntrada.
    TEdit *TFormPVBalcao::*edit;
    QString kv::EntradaItemTexto::*campo;
};
const EditEntrada kEditsEntrada[] = {
    {&TFormPVBalcao::EditProCod, &kv::EntradaItemTexto::ProCod},
    {&TFormPVBalcao::EditProDes, &kv::EntradaItemTexto::ProDes},
    {&TFormPVBalcao::EditEmbDes, &kv::EntradaItemTexto::EmbDes},
    {&TFormPVBalcao::EditUn, &kv::EntradaItemTexto::Un},
    {&TFormPVBalcao::EditMaster, &kv::EntradaItemTexto::Master},
    {&TFormPVBalcao::EditUVECod, &kv::EntradaItemTexto::UVECod},
    {&TFormPVBalcao::EditEstoqueGerencial, &kv::EntradaItemTexto::EstoqueGerencial},
    {&TFormPVBalcao::EditEstoqueContabil, &kv::EntradaItemTexto::EstoqueContabil},
    {&TFormPVBalcao::EditEstoqueReservado, &kv::EntradaItemTexto::EstoqueReservado},
    {&TFormPVBalcao::EditVlProduto, &kv::EntradaItemTexto::VlProduto},
    {&TFormPVBalcao::EditPromocao, &kv::EntradaItemTexto::Promocao},
    {&TFormPVBalcao::EditDescQtdeCod, &kv::EntradaItemTexto::DescQtdeCod},
    {&TFormPVBalcao::EditPercDesc, &kv::EntradaItemTexto::PercDesc},
    {&TFormPVBalcao::EditPercAum, &kv::EntradaItemTexto::PercAum},
    {&TFormPVBalcao::EditVlUnit, &kv::EntradaItemTexto::VlUnit},
    {&TFormPVBalcao::EditVlVenda, &kv::EntradaItemTexto::VlVenda},
    {&TFormPVBalcao::EditQtde, &kv::EntradaItemTexto::Qtde},
    {&TFormPVBalcao::EditPercDescAplicado, &kv::EntradaItemTexto::PercDescAplicado},
    {&TFormPVBalcao::EditPviVlFinal, &kv::EntradaItemTexto::PviVlFinal},
};

struct EditTotal {
    TEdit *TFormPVBalcao::*edit;
    QString kv::TotaisTelaPV::*campo;
};
// Each footer edit is bound to one text of the screen totals through TelaItensPV::LigaTotal.
const EditTotal kEditsTotais[] = {
    {&TFormPVBalcao::EditValorTabela, &kv::TotaisTelaPV::ValorTabela},
    {&TFormPVBalcao::EditTotalPercDesc, &kv::TotaisTelaPV::TotalPercDesc},
    {&TFormPVBalcao::EditSubTotal, &kv::TotaisTelaPV::SubTotal},
    {&TFormPVBalcao::EditVlST, &kv::TotaisTelaPV::VlST},
    {&TFormPVBalcao::EditVlTotal, &kv::TotaisTelaPV::VlTotal},
    {&TFormPVBalcao::EditQtdeItens, &kv::TotaisTelaPV::QtdeItens},
};

} // namespace tformpvbalcao

TFormPVBalcao::TFormPVBalcao(QWidget *parent) : TFormBase(parent)
{
    using namespace tformpvbalcao;
    SetName(QStringLiteral("FormPVBalcao"));
    SetCaption(QStringLiteral("Pedido de Venda Balcão"));
    // The form sees keys before the focused control, so FormKeyDown gets the function keys from
    // any field.
    SetKeyPreview(true);
    resize(1010, 690);

    PanelTitulo = new TPanel(this, QStringLiteral("PEDIDO DE VENDA BALCÃO [v24.03.04.1]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);

    blo = new TToolBar(this);
    blo->SetName(QStringLiteral("blo"));
    blo->SetAlign(alTop);
    blo->SetShowCaptions(true);
    blo->SetButtonSize(78, 36);
    auto proprio = [this](const char *nome, const char *titulo) {
        return new TToolButton(blo, QString::fromLatin1(nome), QString::fromUtf8(titulo));
    };
    tbNovo = kv::BotaoPadrao(blo, "tbNovo");
    tbAlterar = kv::BotaoPadrao(blo, "tbAlterar");
    tbGravar = kv::BotaoPadrao(blo, "tbGravar");
    tbExcluir = kv::BotaoPadrao(blo, "tbExcluir");
    tbBuscar = kv::BotaoPadrao(blo, "tbBuscar");
    tbImprPedido = proprio("tbImprPedido", "Impr.Pedido");
    tbMapearPedido = proprio("tbMapearPedido", "Impr.Mapear");
    tbAutorizacao = proprio("tbAutorizacao", "Autorização [F12]");
    tbCaixaBalcao = proprio("tbCaixaBalcao", "Caixa Balcão");
    tbSair = kv::BotaoPadrao(blo, "tbSair");
    // Shown in carregaConfiguracao only for a user with rights to the counter cash desk.
    tbCaixaBalcao->SetVisible(false);

    // The top strip.
    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelTopo"));
    topo->SetAlign(alTop);
    topo->SetHeight(44);
    rotulo(topo, "Cliente", 4, 2);
    // The top strip repeats the customer while any page is shown; its code is never typed here.
    DBEditTopoCli = kv::EditDoCampo(topo, &DsPV, "DBEditTopoCli", "pvcliparcod", 4, 18, 70);
    DBEditTopoCli->SetReadOnly(true);
    DBEditTopoCli->SetTabStop(false);
    EditTopoCliDes = texto(topo, "EditTopoCliDes", 76, 18, 280);
    rotulo(topo, "Fantasia", 360, 2);
    EditTopoFantasia = texto(topo, "EditTopoFantasia", 360, 18, 200);
    rotulo(topo, "Tabela de Preço", 564, 2);
    Editlpdes = texto(topo, "Editlpdes", 564, 18, 200);
    rotulo(topo, "Data do Pedido", 768, 2);
    DBEditDataPedido = kv::EditDoCampo(topo, &DsPV, "DBEditDataPedido", "pvcadhorario", 768, 18, 140);
    DBEditDataPedido->SetReadOnly(true);
    DBEditDataPedido->SetTabStop(false);
    DBEditDataPedido->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };

    auto *totais = new TPanel(this);
    totais->SetName(QStringLiteral("PanelTotais"));
    totais->SetAlign(alBottom);
    totais->SetHeight(44);
    montaTotais(totais);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const paginas[] = {"Pedido (F5)", "Itens do Pedido (F6)", "Débito/Crédito do Vendedor  (F7)",
                                   "Extrato Financeiro do Cliente (F8)", "Histórico de Compras do Cliente (F9)"};
    // The five pages, index 0 to 4, are the ones F5 to F9 select in FormKeyDown.
    for (int i = 0; i < 5; ++i) {
        Paginas[i] = new TTabSheet(PageControl1, QString::fromUtf8(paginas[i]));
        Paginas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // The datasets.
    QueryPV.SetName(QStringLiteral("QueryPV"));
    QueryPV.SetDatabase(vuzov);
    QueryPV.SQL.SetText(kv::SqlPedidoPV());
    // Header changes stay in the query until CommitUpdates after the save; QueryPVAfterCancel
    // drops them with CancelUpdates.
    QueryPV.SetCachedUpdates(true);
    QStringList colunas;
    for (const char *c : kColunasPV)
        colunas << QString::fromLatin1(c);
    // pvcod is the key of every update and delete UsPV writes.
    kv::DefineAtualizacao(UsPV, QStringLiteral("pv"), colunas, {QStringLiteral("pvcod")});
    QueryPV.SetUpdateObject(&UsPV);
    DsPV.SetDataSet(&QueryPV);
    // Typing in a data edit does not start an edit by itself: only tbNovo and tbAlterar put the
    // row in insert or edit.
    DsPV.AutoEdit = false;

    // The items page's rules work on the order row and its items; they give
    // the items their statement, update object and row events.
    m_pedido = std::make_unique<kv::PedidoPV>(QueryPV, QueryPVI);
    // Read at call time, so the rules see the status of the last read or the last accepted status
    // change.
    m_pedido->StatusCarregado = [this] { return StatusAnterior; };
    // Code and company are read before the release and the reload; clearing PedidoNovo makes a
    // later Desistir reopen this order instead of abandoning it.
    m_pedido->PedidoIndisponivel = [this] {
        // Another workstation moved the order: it is shown as stored, and
        // the mark is given back.
        const int pedido = CodigoPedido();
        const int empresa = EmpresaPedido();
        kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
        PedidoNovo = false;
        AbrePedido(pedido, empresa);
        habilitaEstado();
    };
    m_totais = std::make_unique<kv::TotaisPV>(*m_pedido);
    m_totais->DescontoBalcao = true;
    m_entrada = std::make_unique<kv::EntradaItemBalcao>(*m_pedido, *m_totais);
    // The entry row's product search opens the counter dialog modally and learns whether a product
    // was chosen.
    m_entrada->AbreBusca = [this](const QString &coluna, const QString &texto) { return BuscaProduto(coluna, texto); };
    QueryPVI.SetDatabase(vuzov);
    m_entrada->ConfiguraItensBalcao(QueryPVI, UsPVI);
    DsPVI.SetDataSet(&QueryPVI);

    for (TQuery *q : {&QueryExt, &QueryNF, &QueryNFI, &QDescQtde, &ExecutarSQL})
        q->SetDatabase(vuzov);
    QueryExt.SetName(QStringLiteral("QueryExt"));
    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNFI.SetName(QStringLiteral("QueryNFI"));
    QDescQtde.SetName(QStringLiteral("QDescQtde"));
    DsExt.SetDataSet(&QueryExt);
    DsNF.SetDataSet(&QueryNF);
    DsNFI.SetDataSet(&QueryNFI);
    DsDescQtde.SetDataSet(&QDescQtde);

    // The layout must exist before ligaTela and ligaItens, which store and wire these widget
    // pointers; the lookups wait for carregaConfiguracao.
    montaCabecalho(Paginas[0]);
    montaItens(Paginas[1]);
    montaInformacoes();
    ligaTela();
    ligaItens();

    QueryPV.OnNewRecord = [this](TDataSet *d) { QueryPVNewRecord(d); };
    // Money is shown "#,##0.00".
    QueryPV.AfterOpen = [](TDataSet *d) {
        for (const char *nome : {"pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvvldesc", "pvvlfrete", "pvvlseguro"})
            if (TField *f = d->FindField(QString::fromLatin1(nome)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    // Fills the code on a first write and the alteration stamps on later ones.
    QueryPV.BeforePost = [this](TDataSet *d) { QueryPVBeforePost(d); };
    QueryPV.AfterCancel = [this](TDataSet *d) { QueryPVAfterCancel(d); };
    // Every state change of the header, a line's write included, refreshes the enabling.
    DsPV.OnStateChange = [this](TDataSource *s) { DsPVStateChange(s); };

    // Configuration is read on create, after the constructor, so every widget and rule object
    // exists when it is applied.
    OnCreate = [this](TObject *s) {
        TFormBase::FormCreate(s);
        carregaConfiguracao();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnActivate = [this](TObject *) { TrazMensagemFrente(this); };
    // The search mode is kept between sessions; carregaConfiguracao reads it back.
    OnDestroy = [this](TObject *) { GravaRegistro(QStringLiteral("pv_bbpro_Caption"), bbPro->Caption()); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbCaixaBalcao->OnClick = [this](TObject *s) { tbCaixaBalcaoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    PageControl1->OnChange = [this](TObject *s) { PageControl1Change(s); };
    QueryNF.AfterScroll = [this](TDataSet *d) { QueryNFAfterScroll(d); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    // Only a choice the user makes runs the status rules: the group also
    // follows the field whenever the order is shown or written.
    if (auto *escolhas = DBRadioGroupSta->findChild<QButtonGroup *>())
        connect(escolhas, &QButtonGroup::idClicked, this,
                [this] { kv::guarded(this, [this] { DBRadioGroupStaClick(DBRadioGroupSta); }); });
    tbImprPedido->OnClick = [this](TObject *s) { tbImprPedidoClick(s); };
    tbMapearPedido->OnClick = [this](TObject *s) { tbMapearPedidoClick(s); };
    tbAutorizacao->OnClick = [this](TObject *s) { tbAutorizacaoClick(s); };
    // Opens the discount block's details for a stored order only; habilitaEstado enables it by
    // code.
    bbDetalheBloqueio->OnClick = [this](TObject *s) { bbDetalheBloqueioClick(s); };
}

TFormPVBalcao::~TFormPVBalcao()
{
    if (FormPVBalcao == this)
        FormPVBalcao = nullptr;
}

void TFormPVBalcao::DefineModo(const QVariant &modo)
{
    const QString canal = modo.toString().trimmed();
    // An empty or blank mode means the counter, 'BL'; any other text is trimmed and kept, so " VE
    // " gives "VE".
    Canal = canal.isEmpty() ? QStringLiteral("BL") : canal;
}

// --- layout

void TFormPVBalcao::montaTotais(QWidget *faixa)
{
    using namespace tformpvbalcao;
    // Left to right as the counter has them; "Itens.Ate" is filled by no
    // field.
    LabelIndice = rotulo(faixa, "Índice", 4, 2);
    DBEditIndice = kv::EditDoCampo(faixa, &DsPV, "DBEditIndice", "pvindice", 4, 18, 50);
    rotulo(faixa, "Itens", 58, 2);
    EditQtdeItens = texto(faixa, "EditQtdeItens", 58, 18, 40);
    rotulo(faixa, "Itens.Ate", 102, 2);
    EditQtdeItensAte = texto(faixa, "EditQtdeItensAte", 102, 18, 50);
    rotulo(faixa, "Peso", 156, 2);
    EditPesoTotal = texto(faixa, "EditPesoTotal", 156, 18, 70);
    rotulo(faixa, "%Desc", 230, 2);
    EditTotalPercDesc = texto(faixa, "EditTotalPercDesc", 230, 18, 56, false);
    rotulo(faixa, "(R$)Desc", 290, 2);
    DBEditVlDesc = kv::EditDoCampo(faixa, &DsPV, "DBEditVlDesc", "pvvldesc", 290, 18, 80);
    rotulo(faixa, "Vl. Tabela", 374, 2);
    EditValorTabela = texto(faixa, "EditValorTabela", 374, 18, 84);
    rotulo(faixa, "(+)Frete", 462, 2);
    DBEditVlFrete = kv::EditDoCampo(faixa, &DsPV, "DBEditVlFrete", "pvvlfrete", 462, 18, 70);
    rotulo(faixa, "(+)Seguro", 536, 2);
    DBEdit18 = kv::EditDoCampo(faixa, &DsPV, "DBEdit18", "pvvlseguro", 536, 18, 70);
    rotulo(faixa, "Sub-Total", 610, 2);
    EditSubTotal = texto(faixa, "EditSubTotal", 610, 18, 84);
    rotulo(faixa, "(+)ST", 698, 2);
    EditVlST = texto(faixa, "EditVlST", 698, 18, 70);
    rotulo(faixa, "Vl. Total", 772, 2);
    EditVlTotal = texto(faixa, "EditVlTotal", 772, 18, 90);
    rotulo(faixa, "Total.Atendido", 866, 2);
    DBEdit19 = kv::EditDoCampo(faixa, &DsPV, "DBEdit19", "pvvltotalate", 866, 18, 100);
    DBEdit19->SetTabStop(false);
    // The subtotal stands out from the other read-only totals.
    EditSubTotal->SetColor(clInfoBk);
    // The same hint on discount, freight and insurance, the three typed money fields of the
    // footer.
    for (TDBEdit *e : {DBEditVlDesc, DBEditVlFrete, DBEdit18})
        e->SetHint(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos Itens da Nota Fiscal"));
    // The index stays hidden until bbOPNFClick finds an operation of status 'G'.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelIndice, DBEditIndice})
        w->setVisible(false);
}

void TFormPVBalcao::montaCabecalho(QWidget *pagina)
{
    using namespace tformpvbalcao;
    auto *p = new TPanel(pagina);
    p->SetName(QStringLiteral("PanelCabecalho"));
    p->SetBounds(0, 0, 1000, 300);
    rotulo(p, "Empresa", 8, 2);
    DBEditEmpCod = kv::EditDoCampo(p, &DsPV, "DBEditEmpCod", "pvempparcod", 8, 18, 70);
    bbEmp = botao(p, "bbEmp", QStringLiteral("..."), 80, 18);
    EditEmpDes = texto(p, "EditEmpDes", 106, 18, 270);
    LabelRCA = rotulo(p, "Vendedor", 390, 2);
    DBEditRcaCod = kv::EditDoCampo(p, &DsPV, "DBEditRcaCod", "pvrcaparcod", 390, 18, 70);
    bbRCA = botao(p, "bbRCA", QStringLiteral("..."), 462, 18);
    EditRCADes = texto(p, "EditRCADes", 488, 18, 250);

    rotulo(p, "Cliente", 8, 44);
    DBEditCliCod = kv::EditDoCampo(p, &DsPV, "DBEditCliCod", "pvcliparcod", 8, 60, 70);
    bbCli = botao(p, "bbCli", QStringLiteral("..."), 80, 60);
    EditCliDes = texto(p, "EditCliDes", 106, 60, 270);
    // Opens the customer register; enabled only while editing and for a user with rights to it.
    sbCli = botao(p, "sbCli", QStringLiteral("+"), 378, 60);
    rotulo(p, "Nome Fantasia", 408, 44);
    EditFantDes = texto(p, "EditFantDes", 408, 60, 200);
    rotulo(p, "CNPJ/CPF", 612, 44);
    EditCNPJCPF = texto(p, "EditCNPJCPF", 612, 60, 126);
    rotulo(p, "Limite de crédito", 8, 86);
    EditLimite = texto(p, "EditLimite", 8, 102, 120);
    rotulo(p, "Limite Disponível", 132, 86);
    EditLimiteDisp = texto(p, "EditLimiteDisp", 132, 102, 120);

    rotulo(p, "Consumidor Final (Quando venda para cliente não carteira)", 8, 128);
    DBEditNomeCliente = kv::EditDoCampo(p, &DsPV, "DBEditNomeCliente", "pvnomecliente", 8, 144, 400);
    rotulo(p, "CNPJ/CPF - Consumidor Final ", 480, 128);
    DBEditECFCPF = kv::EditDoCampo(p, &DsPV, "DBEditECFCPF", "pvecfcpf", 480, 144, 180);
    // A consumer's name of up to 80 characters and a document of up to 14, the digits of a CNPJ.
    DBEditNomeCliente->SetMaxLength(80);
    DBEditECFCPF->SetMaxLength(14);

    rotulo(p, "Operação da Nota Fiscal", 8, 170);
    DBEditOpnfCod = kv::EditDoCampo(p, &DsPV, "DBEditOpnfCod", "pvopnfcod", 8, 186, 60);
    bbOPNF = botao(p, "bbOPNF", QStringLiteral("..."), 70, 186);
    EditOPNFDes = texto(p, "EditOPNFDes", 96, 186, 280);
    rotulo(p, "Plano", 390, 170);
    DBEditPPCod = kv::EditDoCampo(p, &DsPV, "DBEditPPCod", "pvplpgcod", 390, 186, 60);
    bbPP = botao(p, "bbPP", QStringLiteral("..."), 452, 186);
    EditPPDes = texto(p, "EditPPDes", 478, 186, 260);
    // Hidden, but filled with the plan's average term whenever the plan description is.
    EditPPPzMedio = texto(p, "EditPPPzMedio", 0, 0, 10);
    EditPPPzMedio->SetVisible(false);
    rotulo(p, "Cobrança", 8, 212);
    DBEditTCCod = kv::EditDoCampo(p, &DsPV, "DBEditTCCod", "pvtccod", 8, 228, 60);
    bbTC = botao(p, "bbTC", QStringLiteral("..."), 70, 228);
    EditTCDes = texto(p, "EditTCDes", 96, 228, 280);
    // Kept by the form, never shown: the programmed date and the customer's
    // order number.
    DBEditProgramado = kv::EditDoCampo(p, &DsPV, "DBEditProgramado", "pvdtprog", 0, 0, 10);
    DBEditPedCli = kv::EditDoCampo(p, &DsPV, "DBEditPedCli", "pvpedcli", 0, 0, 10);
    DBEditProgramado->SetVisible(false);
    DBEditPedCli->SetVisible(false);

    DBRadioGroupSta = new TDBRadioGroup(p, QStringLiteral("Situação"));
    DBRadioGroupSta->SetName(QStringLiteral("DBRadioGroupSta"));
    DBRadioGroupSta->SetBounds(750, 2, 240, 100);
    DBRadioGroupSta->SetColumns(2);
    // Item order matters: DBRadioGroupStaClick lets the user pick only index 0 ('AP') or 1 ('AA');
    // the others are shown, never chosen here.
    DBRadioGroupSta->SetItems({QStringLiteral("Orçamento"), QStringLiteral("Aprovado"), QStringLiteral("Separando"),
                               QStringLiteral("No caixa"), QStringLiteral("Faturado")});
    DBRadioGroupSta->SetValues({QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT"),
                                QStringLiteral("FT")});
    DBRadioGroupSta->SetDataSource(&DsPV);
    DBRadioGroupSta->SetDataField(QStringLiteral("pvsta"));
    // Writable only while editing, as habilitaEstado sets it.
    DBRadioGroupSta->SetReadOnly(true);
    DBRGTipoFrete = new TDBRadioGroup(p, QStringLiteral("Tipo de Frete"));
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetBounds(750, 106, 240, 72);
    DBRGTipoFrete->SetColumns(2);
    DBRGTipoFrete->SetItems({QStringLiteral("Emitente"), QStringLiteral("Destinatário"), QStringLiteral("Terceiros"),
                             QStringLiteral("Sem Frete")});
    DBRGTipoFrete->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")});
    DBRGTipoFrete->SetDataSource(&DsPV);
    DBRGTipoFrete->SetDataField(QStringLiteral("pvtipofrete"));
    GroupBoxBloqueio = new TGroupBox(p, QStringLiteral("Bloqueio"));
    GroupBoxBloqueio->SetName(QStringLiteral("GroupBoxBloqueio"));
    GroupBoxBloqueio->SetBounds(750, 182, 240, 52);
    DBCBBloq = new TDBCheckBox(GroupBoxBloqueio, QStringLiteral("Bloqueado"));
    DBCBBloq->SetName(QStringLiteral("DBCBBloq"));
    DBCBBloq->SetBounds(8, 22, 100, 20);
    DBCBBloq->SetDataSource(&DsPV);
    DBCBBloq->SetDataField(QStringLiteral("pvbloq"));
    DBCBBloq->SetValueChecked(QStringLiteral("S"));
    DBCBBloq->SetValueUnchecked(QStringLiteral("N"));
    // Shown, never typed: the block comes from the save and from discount authorisations.
    DBCBBloq->SetReadOnly(true);
    bbDetalheBloqueio = botao(GroupBoxBloqueio, "bbDetalheBloqueio", QStringLiteral("Detalhes"), 120, 20, 100);

    PageControlObs = new TPageControl(pagina);
    PageControlObs->SetName(QStringLiteral("PageControlObs"));
    PageControlObs->SetBounds(4, 304, 990, 150);
    const struct {
        TMemo *TFormPVBalcao::*memo;
        const char *nome, *titulo;
    } obs[] = {{&TFormPVBalcao::MemoObsNF, "MemoObsNF", "Observação da Nota Fiscal"},
               {&TFormPVBalcao::MemoObsPed, "MemoObsPed", "Observação do Pedido"},
               {&TFormPVBalcao::MemoObsMap, "MemoObsMap", "Obeservação do Mapeamento"},
               {&TFormPVBalcao::MemoObsCX, "MemoObsCX", "Observação do Caixa"}};
    for (const auto &o : obs) {
        auto *aba = new TTabSheet(PageControlObs, QString::fromUtf8(o.titulo));
        auto *m = new TMemo(aba);
        m->SetName(QString::fromLatin1(o.nome));
        m->SetBounds(2, 2, 980, 116);
        m->SetReadOnly(true);
        // Accents are taken from every key typed in the observations, and carregaObservacoes
        // removes them from stored text as well.
        m->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
        // Each memo is stored into its member through the member pointer, so the table alone
        // decides which member gets which page.
        this->*o.memo = m;
    }
    PageControlObs->SetActivePageIndex(0);
    // Entering the order page puts the cursor on the consumer's name.
    Paginas[0]->OnEnter = [this](TObject *s) { TabSheet1Enter(s); };
}

void TFormPVBalcao::montaItens(QWidget *pagina)
{
    using namespace tformpvbalcao;
    GroupBox1 = new TGroupBox(pagina, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(0, 0, 1000, 104);
    // Its caption, cycled by bbsetaClick, is the search mode: "Pro." code, "Ref." reference,
    // "C.B." barcode.
    bbPro = new TSpeedButton(GroupBox1, QStringLiteral("Pro."));
    bbPro->setObjectName(QStringLiteral("bbPro"));
    bbPro->SetBounds(8, 26, 36, 22);
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    EditProCod = texto(GroupBox1, "EditProCod", 46, 26, 110, false);
    bbseta = botao(GroupBox1, "bbseta", QStringLiteral("v"), 158, 26, 16);
    sbCesta = botao(GroupBox1, "sbCesta", QStringLiteral("Cesta"), 176, 26, 48);
    EditProDes = texto(GroupBox1, "EditProDes", 226, 26, 300);
    EditEmbDes = texto(GroupBox1, "EditEmbDes", 528, 26, 130);
    EditUn = texto(GroupBox1, "EditUn", 660, 26, 40);
    EditMaster = texto(GroupBox1, "EditMaster", 702, 26, 60);
    EditEstoqueGerencial = texto(GroupBox1, "EditEstoqueGerencial", 764, 26, 110);
    EditEstoqueContabil = texto(GroupBox1, "EditEstoqueContabil", 876, 26, 110);
    EditVlProduto = texto(GroupBox1, "EditVlProduto", 8, 68, 80);
    bbOrigemPreco = botao(GroupBox1, "bbOrigemPreco", QStringLiteral("?"), 90, 68, 22);
    EditPromocao = texto(GroupBox1, "EditPromocao", 114, 68, 70);
    EditDescQtdeCod = texto(GroupBox1, "EditDescQtdeCod", 186, 68, 70);
    bbDescQtde = botao(GroupBox1, "bbDescQtde", QStringLiteral("%"), 258, 68, 22);
    EditPercDesc = texto(GroupBox1, "EditPercDesc", 282, 68, 60);
    EditPercAum = texto(GroupBox1, "EditPercAum", 344, 68, 60);
    EditVlUnit = texto(GroupBox1, "EditVlUnit", 406, 68, 80);
    // With EditVlVenda, EditQtde and EditProCod, one of the four typed fields of the entry row.
    EditPercDescAplicado = texto(GroupBox1, "EditPercDescAplicado", 488, 68, 80, false);
    EditVlVenda = texto(GroupBox1, "EditVlVenda", 570, 68, 90, false);
    EditQtde = texto(GroupBox1, "EditQtde", 662, 68, 90, false);
    EditPviVlFinal = texto(GroupBox1, "EditPviVlFinal", 754, 68, 110);
    for (TEdit *e : {EditProDes, EditEmbDes})
        e->SetCharCase(ecUpperCase);
    const struct {
        TEdit *e;
        const char *titulo;
    } titulos[] = {{EditProCod, "Produto"},
                   {EditEmbDes, "Embalagem"},
                   {EditUn, "Un"},
                   {EditMaster, "Master"},
                   {EditEstoqueGerencial, "Est. Loja 1"},
                   {EditEstoqueContabil, "Est. Loja 2"},
                   {EditVlProduto, "Vl.Produto"},
                   {EditPromocao, "Promoção"},
                   {EditDescQtdeCod, "Desc Qtde"},
                   {EditPercDesc, "%Desc"},
                   {EditPercAum, "%Aum"},
                   {EditVlUnit, "Vl.Unit"},
                   {EditPercDescAplicado, "%Desc.Apl"},
                   {EditVlVenda, "Vl.Venda"},
                   {EditQtde, "Quantidade"},
                   {EditPviVlFinal, "Vl.Final"}};
    // Each title is placed 16 pixels above its edit, read from the edit's own position, so moving
    // an edit moves its title.
    for (const auto &t : titulos)
        kv::RotuloEm(GroupBox1, t.titulo, t.e->Left(), t.e->Top() - 16);
    // Kept by the screen, never shown.
    EditUVECod = texto(GroupBox1, "EditUVECod", 0, 0, 10);
    EditEstoqueReservado = texto(GroupBox1, "EditEstoqueReservado", 0, 0, 10);
    for (TEdit *e : {EditUVECod, EditEstoqueReservado})
        e->SetVisible(false);
    // Leaving the entry row clears it; see GroupBox1Exit.
    GroupBox1->OnExit = [this](TObject *s) { GroupBox1Exit(s); };

    DBGrid2 = kv::GradeLista(pagina, "DBGrid2", DsPVI, alNone, 0);
    DBGrid2->SetBounds(0, 106, 1000, 330);
    // The debit/credit column shows only for a representative who works
    // with it (ConfiguraDebitoCreditoRCA).
    const std::pair<const char *, const char *> colunas[] = {
        {"pviprocod", "Código"},     {"prodes", "Produto"},   {"pviuvedes", "Embalagem"}, {"pviuveun", "Un"},
        {"marcasdes", "Marca"},      {"pviqtde", "Qtde"},     {"pviqtdeate", "Qtde.Atend"}, {"percdesc", "%Desc"},
        {"vldesc", "Vl.Desc"},       {"pvivltab", "Vl.Tab"},  {"pvivlven", "Vl.Venda"},   {"pvivltotal", "Vl.Total"},
        {"vldebcred", "Vl Déb/Créd"}, {"vlunit", "Vl.Unit"},   {"vlFinal", "Vl.Final"}};
    for (const auto &[campo, titulo] : colunas)
        DBGrid2->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    // Indices follow the list above: 11 is pvivltotal, shown bold, and 12 is vldebcred, kept in
    // ColunaDebCred. A column inserted before them shifts both.
    DBGrid2->Columns(11)->Font()->SetStyle(fsBold);
    ColunaDebCred = DBGrid2->Columns(12);
    // Shown by ConfiguraDebitoCreditoRCA only for a representative who uses debit and credit.
    ColunaDebCred->SetVisible(false);
}

void TFormPVBalcao::montaInformacoes()
{
    const struct {
        TDBGrid *TFormPVBalcao::*grade;
        int pagina;
        const char *nome;
        TDataSource TFormPVBalcao::*fonte;
        QRect lugar;
    } grades[] = {{&TFormPVBalcao::DBGridExt, 3, "DBGridExt", &TFormPVBalcao::DsExt, {0, 0, 1000, 440}},
                  {&TFormPVBalcao::DBGridNF, 4, "DBGridNF", &TFormPVBalcao::DsNF, {0, 0, 1000, 220}},
                  {&TFormPVBalcao::DBGridNFI, 4, "DBGridNFI", &TFormPVBalcao::DsNFI, {0, 224, 1000, 216}}};
    for (const auto &g : grades) {
        // Page 3 holds the customer's titles, page 4 the invoices over their items.
        TDBGrid *grade = kv::GradeLista(Paginas[g.pagina], g.nome, this->*g.fonte, alNone, 0);
        grade->SetBounds(g.lugar.x(), g.lugar.y(), g.lugar.width(), g.lugar.height());
        this->*g.grade = grade;
    }

    using namespace tformpvbalcao;
    QWidget *dc = Paginas[2];
    rotulo(dc, "Limite Especial", 8, 8);
    EditLimiteRCA = texto(dc, "EditLimiteRCA", 8, 24, 110);
    rotulo(dc, "Dt.Definição", 124, 8);
    // Shows the representative's definition date; a date set while the
    // order is edited reads the tab again.
    DTPrca_d_debcred = new TDateTimePicker(dc);
    DTPrca_d_debcred->SetName(QStringLiteral("DTPrca_d_debcred"));
    DTPrca_d_debcred->SetBounds(124, 24, 100, 22);
    // A minimum date with a blank special text shows an empty field for a representative without a
    // definition date; CarregaDebitoCreditoRCA sets the minimum in that case.
    DTPrca_d_debcred->setMinimumDate(QDate(1900, 1, 1));
    DTPrca_d_debcred->setSpecialValueText(QStringLiteral(" "));
    DTPrca_d_debcred->SetDate(DTPrca_d_debcred->minimumDate());
    DTPrca_d_debcred->SetEnabled(false);
    DTPrca_d_debcred->OnChange = [this](TObject *s) { DTPrca_d_debcredChange(s); };
    CheckUsaDebCred = new TCheckBox(dc, QStringLiteral("Usa Débito/Crédito"));
    CheckUsaDebCred->setObjectName(QStringLiteral("CheckUsaDebCred"));
    CheckUsaDebCred->SetBounds(240, 24, 160, 20);
    CheckUsaDebCred->SetEnabled(false);
    const char *const grupos[] = {"Pedido", "Faturado", "Devolvido"};
    const char *const colunas[] = {"Vlr Tab.", "Vlr Ven.", "R$ Déb/Créd", "% Déb/Créd"};
    for (int g = 0; g < 3; ++g) {
        auto *caixa = new TGroupBox(dc, QString::fromUtf8(grupos[g]));
        caixa->SetName(QStringLiteral("GroupBoxDC%1").arg(g));
        caixa->SetBounds(8 + g * 330, 56, 320, 70);
        for (int c = 0; c < 4; ++c) {
            rotulo(caixa, colunas[c], 6 + c * 78, 16);
            // Row g is the pedido, faturado or devolvido group and column c the value, so
            // CarregaDebitoCreditoRCA fills cell [g][c] from result column g*4+c. texto gives
            // every cell the same name, so each is renamed with its indices.
            EditDebCred[g][c] = texto(caixa, "EditDebCred", 6 + c * 78, 34, 74);
            EditDebCred[g][c]->SetName(QStringLiteral("EditDebCred%1%2").arg(g).arg(c));
        }
    }
    const struct {
        TEdit *TFormPVBalcao::*edit;
        const char *nome, *titulo;
    } linha[] = {{&TFormPVBalcao::EditDebCredPedido, "EditDebCredPedido", "Déb/Créd Pedido"},
                 {&TFormPVBalcao::EditDebCredFaturado, "EditDebCredFaturado", "Déb/Créd Faturado"},
                 {&TFormPVBalcao::EditDebCredDevolvido, "EditDebCredDevolvido", "Déb/Créd Devolvido"},
                 {&TFormPVBalcao::EditSaldo, "EditSaldo", "Saldo"}};
    // The four summary edits sit 140 pixels apart on one row.
    for (int i = 0; i < 4; ++i) {
        rotulo(dc, linha[i].titulo, 8 + i * 140, 134);
        this->*linha[i].edit = texto(dc, linha[i].nome, 8 + i * 140, 150, 130);
    }
}

// --- creation, show and close

void TFormPVBalcao::carregaConfiguracao()
{
    // The three rights are the ones HabilitaBotoes receives in habilitaEstado.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const QString modo = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    // An empty stored mode starts the search by code.
    bbPro->SetCaption(modo.isEmpty() ? QStringLiteral("Pro.") : modo);
    PageControl1->SetActivePageIndex(0);
    PageControlObs->SetActivePageIndex(0);
    // One read of the company's flags; sim(i) follows the select list, 0 conf_usa_cortes through 6
    // conf_pv_altera_rca.
    const QVariantList conf = RetornaValor(QStringLiteral(R"(select conf_usa_cortes, conf_altera_pp,
  confusasolicitautorizdesc, conftravaprodutosemestoque, conftravaprodutosemestoquecont, confbloqgrupocliente,
  conf_pv_altera_rca
from conf where confempparcod = :0)"),
                                           CodigoEmpresa)
                                  .toList();
    // Only "S" after trimming is true; null or a missing value is false.
    const auto sim = [&conf](int i) { return conf.value(i).toString().trimmed() == QLatin1String("S"); };
    UsaCortes = sim(0);
    AlteraPlano = sim(1);
    UsaAutorizacaoDesconto = sim(2);
    TravaProdutoSemEstoque = sim(3);
    TravaProdutoSemEstoqueCont = sim(4);
    BloqueiaGrupoCliente = sim(5);
    AlteraRCA = sim(6);
    FormatoQuantidadeGrade(DBGrid2);
    // Whether this user may change an order already mapped; passed to every stored-status refusal
    // and to the save.
    AlteraPedidoMapeado = ModeloPrivAcaoUsuario::AlteraPedidoMapeado();
    AutorizaDescontoEspecial =
        ExisteRegistro(QStringLiteral("select 1 from priv where privusulogin = :0 and upper(privmenuform) like "
                                      "'%FORMAUTORIZDESCESPECIAL%'"),
                       LoginUsuario);
    // Built again by tbNovoClick for each new order.
    Controle = std::make_unique<TPVControle>(this);
    // The debit/credit page only for a representative who works with it
    // (ConfiguraDebitoCreditoRCA).
    Paginas[2]->SetTabVisible(false);
    PodeCadastrarCliente = kv::TemDireitoRotina(QStringLiteral("formcli"));
    tbCaixaBalcao->SetVisible(kv::TemDireitoRotina(QStringLiteral("formcaixabalcao")));
    // Here and not in the constructor; ligaLookups returns at once if it already ran.
    ligaLookups();

    // The newest counter order this user left being typed is offered back;
    // refused, it is abandoned.
    const kv::PedidoDigitado digitado = kv::PedidoEmDigitacaoDoUsuario(CodigoEmpresa, CodigoUsuario, true);
    // Cleared first, so a refused or missing order leaves nothing for RecuperaPedidoEmDigitacao at
    // show time.
    PedidoEmDigitacao = 0;
    EmpresaPedidoEmDigitacao = 0;
    if (digitado.pedido <= 0)
        return;
    // Accepted: the order is only remembered here; FormShow opens it.
    if (Mensagem(kv::PerguntaRecuperacaoPedido(digitado.pedido, digitado.empresa), 16) == mrYes) {
        PedidoEmDigitacao = digitado.pedido;
        EmpresaPedidoEmDigitacao = digitado.empresa;
        return;
    }
    // Refused: the typed order is abandoned and the screen starts empty.
    kv::AbandonaPedidoDigitado(digitado.pedido, digitado.empresa);
}

void TFormPVBalcao::FormShow(TObject *)
{
    TrazMensagemFrente(this);
    // The form is prepared, then a recovered order is opened and taken for change, then the
    // enabling follows the result.
    IniciaForm(this, &DsPV);
    RecuperaPedidoEmDigitacao();
    habilitaEstado();
}

void TFormPVBalcao::RecuperaPedidoEmDigitacao()
{
    if (PedidoEmDigitacao <= 0)
        return;
    AbrePedido(PedidoEmDigitacao, EmpresaPedidoEmDigitacao);
    // tbAlterarClick may refuse and say why; the order then stays shown without edit.
    tbAlterarClick(tbAlterar);
}

void TFormPVBalcao::AbrePedido(int pedido, int empresa)
{
    QueryPV.Close();
    // Parameter 0 is the order, 1 its company; AbrePedido(0, 0) opens an empty result that
    // tbNovoClick inserts into.
    QueryPV.Params[0].SetAsInteger(pedido);
    QueryPV.Params[1].SetAsInteger(empresa);
    QueryPV.Open();
    // Called here so descriptions, items and totals follow every open.
    QueryPVAfterScroll(&QueryPV);
}

void TFormPVBalcao::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Read before FechaForm handles QueryPV, so the release below gets the order that was shown.
    const int pedido = CodigoPedido();
    FechaForm(this, &QueryPV);
    kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
    QueryPVI.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormPVBalcao::tbSairClick(TObject *)
{
    Close();
}

// --- keys

void TFormPVBalcao::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    using namespace tformpvbalcao;
    if (Key >= VK_F5 && Key <= VK_F9) {
        // Page index from the key: F7 (118) gives 118 - 116 = 2, the debit/credit page.
        const int pagina = Key - VK_F5;
        // Cleared before the visibility check, so the key of a hidden page is swallowed too.
        Key = 0;
        if (!Paginas[pagina]->TabVisible())
            return;
        PageControl1->SetActivePageIndex(pagina);
        // The items page puts the cursor on the product code.
        if (pagina == 1)
            kv::FocaSePossivel(EditProCod);
        return;
    }
    switch (Key) {
    case VK_ESCAPE:
        Key = 0;
        // Outside editing Escape closes the screen; while editing it asks to give up.
        if (!Editando()) {
            Close();
            return;
        }
        // EAbort passes in silence and other errors are shown; the enabling is refreshed either
        // way.
        try {
            Desistir();
        } catch (const EAbort &) {
        } catch (const kv::BaseException &e) {
            Mensagem(e.message(), 4);
        }
        habilitaEstado();
        return;
    case VK_F1:
        Application().HelpContext(54);
        return;
    case VK_DOWN:
        // Unlike the function keys, Key is not cleared here.
        bbsetaClick(bbseta);
        return;
    case VK_F11:
        Key = 0;
        AbreImagemProduto();
        return;
    case VK_F12:
        Key = 0;
        // Only while the order is in edit, the state in which habilitaEstado enables the button.
        if (tbAutorizacao->Enabled())
            tbAutorizacao->Click();
        return;
    default:
        return;
    }
}

void TFormPVBalcao::FormKeyPress(TObject *Sender, QChar &Key)
{
    QWidget *ativo = QApplication::focusWidget();
    // These two fields keep their keys: EditQtde handles Enter itself to add the line.
    if (ativo == EditQtde || ativo == DBEditPedCli)
        return;
    TeclaPressionada(Sender, Key);
}

void TFormPVBalcao::bbsetaClick(TObject *)
{
    const QString atual = bbPro->Caption();
    // Cycles "Pro." to "Ref." to "C.B." and back; any other caption goes to "Pro.".
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
}

void TFormPVBalcao::AbreImagemProduto()
{
    // The entry row's code first, else the grid's current line.
    int produto = EditProCod->Text().trimmed().toInt();
    if (produto <= 0 && QueryPVI.Active() && !QueryPVI.IsEmpty())
        produto = QueryPVI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
    if (produto <= 0) {
        Mensagem(QStringLiteral("Selecione um produto na busca de produto ou no grid de Itens do Pedido"), 4);
        return;
    }
    TFormPVImgPro imagem;
    imagem.MostraImagemProduto(produto);
}

void TFormPVBalcao::TabSheet1Enter(TObject *)
{
    kv::FocaSePossivel(DBEditNomeCliente);
}

// --- state

bool TFormPVBalcao::Editando() const
{
    return m_pedido->Editando();
}

int TFormPVBalcao::inteiro(const char *campo) const
{
    // Field access goes through PedidoPV, which reads and writes the header row of QueryPV.
    return m_pedido->Inteiro(campo);
}

void TFormPVBalcao::defineCampo(const char *campo, const QVariant &valor)
{
    m_pedido->Define(campo, valor);
}

int TFormPVBalcao::CodigoPedido() const
{
    return m_pedido->Codigo();
}

int TFormPVBalcao::EmpresaPedido() const
{
    return m_pedido->Empresa();
}

int TFormPVBalcao::Cliente() const
{
    return inteiro("pvcliparcod");
}

bool TFormPVBalcao::PossuiItens() const
{
    return m_pedido->PossuiItens();
}

void TFormPVBalcao::AtualizarValorDesconto(const kv::Decimal &valor)
{
    // Outside editing the discount is left as stored.
    if (Editando())
        defineCampo("pvvldesc", valor.toVariant());
}

void TFormPVBalcao::DsPVStateChange(TDataSource *)
{
    habilitaEstado();
}

void TFormPVBalcao::HabilitaCabecalho()
{
    const bool edita = Editando();
    // Open means inserting, or editing when the company lets the plan change (conf_altera_pp).
    const bool aberto = QueryPV.State() == dsInsert || (QueryPV.State() == dsEdit && AlteraPlano);
    bool promocao = false;
    // The scan stops at the first promotional line, which locks operation, plan and charge; it
    // moves QueryPVI's current row to the row after that line, or to the end.
    if (QueryPVI.Active())
        for (QueryPVI.First(); !QueryPVI.Eof() && !promocao; QueryPVI.Next())
            promocao = QueryPVI.FieldByName(QStringLiteral("pvipromcod"))->AsInteger() > 0;
    for (TControl *c : std::initializer_list<TControl *>{DBEditOpnfCod, bbOPNF, DBEditPPCod, bbPP, DBEditTCCod, bbTC})
        c->SetEnabled(aberto && !promocao);
    // Who sells is fixed with the header too: the company only while it is
    // open and the order has no items.
    for (TControl *c : std::initializer_list<TControl *>{DBEditEmpCod, bbEmp})
        c->SetEnabled(aberto && !PossuiItens());
    // The generic customer ('*') may still be replaced. Read once per
    // customer: the enabling follows every state change, also those of a
    // line's write inside its transaction, where a read failing in a
    // control's handler would be shown and dropped.
    if (const int cliente = Cliente(); cliente != m_clienteLido) {
        // Read only when the customer differs from the last one read; 0 gives false without a
        // query.
        m_clienteGenerico =
            cliente > 0
            && RetornaValor(QStringLiteral("select parcnpjcpf from par where parcod = :0"), cliente).toString().trimmed()
                   == QLatin1String("*");
        m_clienteLido = cliente;
    }
    for (TControl *c : std::initializer_list<TControl *>{DBEditCliCod, bbCli})
        c->SetEnabled(aberto || m_clienteGenerico);
    EditTotalPercDesc->SetEnabled(edita);
    bbRCA->SetEnabled(true);
    // A representative set by default (RCAPadrao) stays fixed.
    DBEditRcaCod->SetEnabled(aberto && !RCAPadrao);
}

void TFormPVBalcao::habilitaEstado()
{
    const bool edita = Editando();
    // Empty when no order row is shown.
    const QString status = QueryPV.Active() && !QueryPV.IsEmpty()
                               ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()
                               : QString();
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
    HabilitaCabecalho();
    DBEditPPCod->SetReadOnly(edita && !AlteraPlano);
    // Keeps only what HabilitaCabecalho, run just above, allowed; the two calls must stay in this
    // order.
    bbPP->SetEnabled(edita && AlteraPlano && bbPP->Enabled());
    bbDetalheBloqueio->SetEnabled(CodigoPedido() > 0);
    sbCli->SetEnabled(edita && PodeCadastrarCliente);
    // Only an existing order in edit can be authorised, not one being inserted.
    tbAutorizacao->SetEnabled(QueryPV.State() == dsEdit);
    DBRadioGroupSta->SetReadOnly(!edita);
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMap, MemoObsCX})
        m->SetReadOnly(!edita);
    // Typed fields are painted clWindow while editing, derived ones clInfoBk.
    for (TEdit *e : {EditProCod, EditVlVenda, EditPercDescAplicado, EditQtde}) {
        e->SetEnabled(edita);
        e->SetColor(edita ? clWindow : clBtnFace);
    }
    for (TEdit *e : {EditProDes, EditEmbDes, EditUn, EditMaster, EditEstoqueGerencial, EditEstoqueContabil,
                     EditVlProduto, EditPromocao, EditDescQtdeCod, EditPercDesc, EditPercAum, EditVlUnit,
                     EditPviVlFinal}) {
        e->SetEnabled(edita);
        e->SetColor(edita ? clInfoBk : clBtnFace);
    }
    for (TControl *c : std::initializer_list<TControl *>{bbPro, bbseta, sbCesta, bbOrigemPreco})
        c->SetEnabled(edita);
    // The quantity-discount button needs bands loaded for the current product.
    bbDescQtde->SetEnabled(edita && !m_entrada->Faixas.isEmpty());
    const bool carregado = QueryPV.Active() && !QueryPV.IsEmpty() && CodigoPedido() > 0;
    // Mapping needs a stored order, not in edit, not blocked, and in neither 'AP' nor 'EX'.
    tbMapearPedido->SetEnabled(!edita && carregado
                               && QueryPV.FieldByName(QStringLiteral("pvbloq"))->AsString().trimmed()
                                      != QLatin1String("S")
                               && status != QLatin1String("AP") && status != QLatin1String("EX"));
    tbImprPedido->SetEnabled(!edita && carregado && status != QLatin1String("EX"));
    // The cash desk needs no loaded order, only the screen out of edit and not on an 'EX' order.
    tbCaixaBalcao->SetEnabled(!edita && status != QLatin1String("EX"));
}

void TFormPVBalcao::GroupBox1Exit(TObject *)
{
    // The row is cleared, shown empty, and the header enabling is refreshed, since an added item
    // locks the company.
    m_entrada->LimpaEntrada();
    mostraEntrada();
    HabilitaCabecalho();
}

void TFormPVBalcao::carregaObservacoes()
{
    // Read from the table, not from QueryPV: the observations are outside kColunasPV.
    const QVariantList l =
        RetornaValor(QStringLiteral("select pvobsnf, pvobsped, pvobsmapa, pvobscx from pv where pvcod = :0 and "
                                    "pvempparcod = :1"),
                     QVariantList{CodigoPedido(), EmpresaPedido()})
            .toList();
    const QList<TMemo *> memos{MemoObsNF, MemoObsPed, MemoObsMap, MemoObsCX};
    const char *const titulos[] = {"Observação da Nota Fiscal", "Observação do Pedido", "Obeservação do Mapeamento",
                                   "Observação do Caixa"};
    for (int i = 0; i < memos.size(); ++i) {
        // Without a code every memo is cleared; stored text loses its accents.
        memos[i]->SetText(CodigoPedido() > 0 ? RemoveAcentos(l.value(i).toString()) : QString());
        // The cash desk's page keeps its caption.
        const bool nova = i < 3 && !memos[i]->Text().isEmpty();
        PageControlObs->Pages(i)->SetCaption(QString::fromUtf8(titulos[i])
                                             + (nova ? QStringLiteral(" - NOVA OBSERVAÇÃO") : QString()));
    }
    // Any of the first three observations filled gives the page control its mark color.
    const bool marcada = !MemoObsNF->Text().isEmpty() || !MemoObsPed->Text().isEmpty() || !MemoObsMap->Text().isEmpty();
    PageControlObs->SetColor(marcada ? TColor(0x0000FFFF) : clBtnFace);
    // In the order of the save's observation columns.
    const TMemo *ordem[] = {MemoObsPed, MemoObsMap, MemoObsNF, MemoObsCX};
    // Handed to the save as g.observacoesCarregadas and refreshed from it after the save.
    for (int i = 0; i < 4; ++i)
        ObservacoesCarregadas[i] = ordem[i]->Text();
}

// What a loaded order shows: the descriptions of its codes, its items and
// observations.
void TFormPVBalcao::QueryPVAfterScroll(TDataSet *)
{
    const struct {
        TEdit *edit;
        const char *sql;
        const char *campo;
    } descricoes[] = {
        {EditEmpDes, "select pardes from par where parcod = :0", "pvempparcod"},
        {EditRCADes, "select pardes from par where parcod = :0", "pvrcaparcod"},
        {EditCliDes, "select pardes from par where parcod = :0", "pvcliparcod"},
        {EditFantDes, "select parfan from par where parcod = :0", "pvcliparcod"},
        {EditOPNFDes, "select opnfdes from opnf where opnfcod = :0", "pvopnfcod"},
        {EditPPDes, "select plpgdes from plpg where plpgcod = :0", "pvplpgcod"},
        {EditPPPzMedio, "select plpgpzmedio from plpg where plpgcod = :0", "pvplpgcod"},
        {EditTCDes, "select tcdes from tc where tccod = :0", "pvtccod"},
    };
    for (const auto &d : descricoes) {
        const int codigo = inteiro(d.campo);
        // A code of 0 or less clears the description without a query.
        d.edit->SetText(codigo > 0 ? RetornaValor(QString::fromUtf8(d.sql), codigo).toString() : QString());
    }
    EditTopoCliDes->SetText(EditCliDes->Text());
    EditTopoFantasia->SetText(EditFantDes->Text());
    const int cliente = Cliente();
    EditCNPJCPF->SetText(cliente > 0 ? FormataCNPJCPF(RetornaValor(QStringLiteral("select parcnpjcpf from par where "
                                                                                  "parcod = :0"),
                                                                   cliente)
                                                          .toString()
                                                          .trimmed())
                                     : QString());
    // 0 without a customer, which leaves the price book description empty.
    LivroPrecoCliente = cliente > 0 ? kv::LivroPrecoBalcao(cliente, EmpresaPedido()) : 0;
    Editlpdes->SetText(LivroPrecoCliente > 0 ? kv::DescricaoLivroPreco(LivroPrecoCliente) : QString());
    // The customer's place, route, square and flex flag go to the item rules through
    // LeConfiguracao.
    if (cliente > 0) {
        const kv::ClientePedido c = kv::LeClientePedido(cliente);
        LocalidadeCliente = c.localidade;
        AreaCliente = c.rota;
        PracaCliente = c.praca;
        CalculaDebitoCreditoCliente = c.calculaFlex;
        FiltroVendaCPF = kv::FiltroOperacaoCPF(c.documento);
    }
    CarregaOperacao(inteiro("pvopnfcod"), Operacao);
    // The status as read, expected by the status change and the save; empty for a row without a
    // code.
    StatusAnterior = inteiro("pvcod") > 0 ? QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()
                                          : QString();
    carregaObservacoes();
    QueryPVI.Close();
    QueryPVI.Params[0].SetAsInteger(CodigoPedido());
    QueryPVI.Params[1].SetAsInteger(EmpresaPedido());
    QueryPVI.Open();
    // Controle exists only from carregaConfiguracao on; an open before that skips the item load.
    if (Controle)
        Controle->CarregarItens(CodigoPedido());
    // The order's gross weight, each line's share rounded to cents.
    m_pedido->PesoTotal = kv::ValorDecimal(RetornaValor(
        QStringLiteral("select coalesce(sum(round(pviqtde * coalesce(uvepesobruto,0),2)),0) from pvi join uve on "
                       "uveprocod = pviprocod and uvecod = pviuvecod where pvipvcod = :0 and pvipvempparcod = :1"),
        QVariantList{CodigoPedido(), EmpresaPedido()}));
    // The weight is a sum of per-line rounded weights: 3 × 1.255 gives 3.77 and 2 × 0.5 gives
    // 1.00, so 4.77.
    m_pedido->MostraPesoTotal();
    // Debit and credit are set up only for an order with a representative.
    if (inteiro("pvrcaparcod") > 0)
        ConfiguraDebitoCreditoRCA();
    // The entry row and grid are read before the totals, which use them.
    sincronizaItens();
    m_totais->TotalizaItens();
    mostraTotais();
}

// --- a new order

void TFormPVBalcao::tbNovoClick(TObject *)
{
    // Each new order gets its own Controle.
    Controle = std::make_unique<TPVControle>(this);
    PageControl1->SetActivePageIndex(0);
    // Insert needs an open dataset; an empty result is opened for it.
    if (!QueryPV.Active())
        AbrePedido(0, 0);
    // Insert runs QueryPVNewRecord, which fills the defaults.
    QueryPV.Insert();
    EditValorTabela->SetText(QStringLiteral("0,00"));
    EditSubTotal->SetText(QStringLiteral("0,00"));
    EditTotalPercDesc->Clear();
    // Until a customer with a CNPJ is chosen, only the operations allowed
    // for a private person are offered.
    FiltroVendaCPF = kv::FiltroOperacaoCPF(QString());
    // The new header is written through PedidoPV right after the insert, so QueryPVBeforePost
    // gives it its code; Desistir later abandons this stored order if the user gives up.
    GravaCabecalhoPedido();
    QueryPVAfterScroll(&QueryPV);
    HabilitaCabecalho();
    // May fill representative, customer, operation, plan and charge from the company's counter
    // defaults.
    CarregaPadroesBalcao();
    CarregaOperacao(inteiro("pvopnfcod"), Operacao);
    const struct {
        const char *campo;
        TDBEdit *edit;
    } ordem[] = {{"pvrcaparcod", DBEditRcaCod}, {"pvcliparcod", DBEditCliCod}, {"pvopnfcod", DBEditOpnfCod},
                 {"pvplpgcod", DBEditPPCod},    {"pvtccod", DBEditTCCod},       {"pvempparcod", DBEditEmpCod}};
    // The cursor goes to the first empty field in this order: a representative set and no customer
    // puts it on the customer code.
    for (const auto &o : ordem)
        if (inteiro(o.campo) <= 0) {
            kv::FocaSePossivel(o.edit);
            break;
        }
    // Set after the defaults, so those writes do not count as a new order's.
    PedidoNovo = true;
    // A new order expects the status its defaults gave, 'AP' or 'AA'.
    StatusAnterior = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    habilitaEstado();
}

void TFormPVBalcao::QueryPVNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("pvrcaparcod")));
    m_pedido->PesoTotal = kv::Decimal();
    for (TEdit *e : {EditEmpDes, EditRCADes, EditCliDes, EditFantDes, EditCNPJCPF, EditLimite, EditLimiteDisp,
                     EditOPNFDes, EditPPDes, EditPPPzMedio, EditTCDes, EditTopoCliDes, EditTopoFantasia, Editlpdes})
        e->Clear();
    // conf_usa_pv_orc "S" starts new orders as a quote ('AP'), anything else as approved ('AA').
    const bool orcamento =
        RetornaValor(QStringLiteral("select conf_usa_pv_orc from conf where confempparcod = :0"), CodigoEmpresa)
            .toString()
            .trimmed()
        == QLatin1String("S");
    defineCampo("pvsta", orcamento ? QStringLiteral("AP") : QStringLiteral("AA"));
    defineCampo("pvsit", StatusPedidoToStr(spDigitando));
    defineCampo("pvcanal", QStringLiteral("BL"));
    defineCampo("pvempparcod", CodigoEmpresa);
    for (const char *c : {"pvcod", "pvcol", "pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvvlfrete", "pvvlseguro"})
        defineCampo(c, 0);
    // The programmed date is the server's clock, not the workstation's.
    defineCampo("pvdtprog", DataHoraServidor());
    defineCampo("pvbloq", QStringLiteral("N"));
    defineCampo("pvtipofrete", QStringLiteral("0"));
}

void TFormPVBalcao::QueryPVBeforePost(TDataSet *DataSet)
{
    TField *codigo = DataSet->FieldByName(QStringLiteral("pvcod"));
    // Also new when the cached row is still an insert, as after a first write that failed.
    const bool novo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    if (novo) {
        // A header whose first write failed keeps the number it was given.
        if (codigo->AsInteger() <= 0) {
            // One number is both the key and the order number.
            const int numero = kv::NovoCodigoPedido();
            codigo->SetAsInteger(numero);
            defineCampo("pvnumped", numero);
            defineCampo("pvcadusuparcod", CodigoUsuario);
            defineCampo("pvcadhorario", DataHoraServidor());
        }
        // A new header gets no alteration stamp.
        return;
    }
    // Every later post stamps the user and the server's time.
    defineCampo("pvaltusuparcod", CodigoUsuario);
    defineCampo("pvalthorario", DataHoraServidor());
}

void TFormPVBalcao::GravaCabecalhoPedido()
{
    m_pedido->GravaPedidoEItens();
}

void TFormPVBalcao::CarregaPadroesBalcao()
{
    const kv::PadroesBalcao p = kv::LePadroesBalcao(EmpresaPedido());
    RCAPadrao = false;
    // The representative comes from the company default; else, when the company does not let it
    // change, from the logged user if he is a representative; else it is left for the user.
    // RCAPadrao keeps the field closed.
    if (p.representante > 0) {
        defineCampo("pvrcaparcod", p.representante);
        EditRCADes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), p.representante)
                                .toString());
        RCAPadrao = true;
    } else if (!AlteraRCA) {
        if (ExisteRegistro(QStringLiteral("select rcaparcod from rca where rcaparcod = :0"), CodigoUsuario)) {
            defineCampo("pvrcaparcod", CodigoUsuario);
            EditRCADes->SetText(
                RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), CodigoUsuario).toString());
            RCAPadrao = true;
        } else {
            // Not a representative: the field stays empty and the user must fill it.
            Mensagem(QStringLiteral("O usuário logado não é Vendedor"), 4);
        }
    }
    if (inteiro("pvrcaparcod") > 0)
        ConfiguraDebitoCreditoRCA();
    if (p.cliente > 0) {
        defineCampo("pvcliparcod", p.cliente);
        const QVariantList l =
            RetornaValor(QStringLiteral("select pardes, parfan from par where parcod = :0"), p.cliente).toList();
        EditCliDes->SetText(l.value(0).toString());
        EditFantDes->SetText(l.value(1).toString());
        EditTopoCliDes->SetText(EditCliDes->Text());
        EditTopoFantasia->SetText(EditFantDes->Text());
    }
    if (p.operacao > 0) {
        defineCampo("pvopnfcod", p.operacao);
        EditOPNFDes->SetText(
            RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), p.operacao).toString());
    }
    // Without a customer the plan, charge and price book wait; the cursor goes to the customer
    // code.
    if (Cliente() <= 0) {
        kv::FocaSePossivel(DBEditCliCod);
        HabilitaCabecalho();
        return;
    }
    if (p.plano > 0) {
        defineCampo("pvplpgcod", p.plano);
        const QVariantList l =
            RetornaValor(QStringLiteral("select plpgdes, plpgpzmedio from plpg where plpgcod = :0"), p.plano).toList();
        EditPPDes->SetText(l.value(0).toString());
        EditPPPzMedio->SetText(l.value(1).toString());
    }
    if (p.cobranca > 0) {
        defineCampo("pvtccod", p.cobranca);
        EditTCDes->SetText(RetornaValor(QStringLiteral("select tcdes from tc where tccod = :0"), p.cobranca).toString());
    }
    LivroPrecoCliente = kv::LivroPrecoBalcao(Cliente(), EmpresaPedido());
    Editlpdes->SetText(LivroPrecoCliente > 0 ? kv::DescricaoLivroPreco(LivroPrecoCliente) : QString());
    HabilitaCabecalho();
    // With the customer set the cursor goes to the consumer's name.
    kv::FocaSePossivel(DBEditNomeCliente);
}

// --- change and abandon

void TFormPVBalcao::DBRadioGroupStaClick(TObject *)
{
    // Ignored outside editing: the group also changes when a row is shown or written.
    if (DBRadioGroupSta->ReadOnly() || !Editando())
        return;
    const QString escolhido = DBRadioGroupSta->Value();
    // Puts the field back to the status last read or accepted.
    const auto volta = [this] { defineCampo("pvsta", StatusAnterior); };
    // Only 'AP' and 'AA' may be chosen; any other choice is put back.
    if (DBRadioGroupSta->ItemIndex() > 1) {
        Mensagem(QStringLiteral("Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente"), 4);
        volta();
        return;
    }
    const int cliente = Cliente();
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    try {
        if (cliente > 0) {
            const kv::ClientePedido c = kv::LeClientePedido(cliente);
            // A blocked customer refuses any choice.
            if (c.bloqueado == QLatin1String("S"))
                throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") + c.observacaoBloqueio, campoCliente,
                                      true);
            // Only moving to 'AA' checks a customer with automatic block for pendencies.
            if (c.bloqueioAutomatico == QLatin1String("S") && escolhido == QLatin1String("AA")) {
                const QString pendencia =
                    kv::PendenciaFinanceiraCliente(cliente, kv::DiasAtrasoEmpresa(EmpresaPedido()), true);
                // A pendency passes only for a customer in negotiation whose user answers yes;
                // otherwise it is shown, the analysis opens when set, and an empty exception
                // reaches the catch below.
                if (!pendencia.isEmpty()
                    && !(c.negociacao == QLatin1String("S")
                         && Mensagem(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado "
                                                    "para aceitar pedidos nessa situação. Deseja continuar?"),
                                     16)
                                == mrYes)) {
                    Mensagem(pendencia, 4);
                    if (AbrirAnaliseCliente)
                        AbrirAnaliseCliente(cliente);
                    throw TExcecaoDataSet(QString(), campoCliente, true);
                }
            }
            // The company's default counter customer has no statement or history page.
            const bool padrao = cliente == kv::LePadroesBalcao(EmpresaPedido()).cliente;
            Paginas[3]->SetTabVisible(!padrao);
            Paginas[4]->SetTabVisible(!padrao);
        }
        // The same status or an unsaved order writes nothing; the field carries the choice to the
        // save.
        if (escolhido == StatusAnterior || CodigoPedido() <= 0)
            return;
        // Written by the one status change, only from the status this screen
        // read: an order another workstation moved meanwhile stays as it
        // left it.
        kv::MudancaStatusPedido m;
        m.empresa = EmpresaPedido();
        m.pedido = CodigoPedido();
        m.statusCarregado = StatusAnterior;
        m.status = escolhido;
        m.usuario = CodigoUsuario;
        const kv::ResultadoMudancaStatus r = kv::MudaStatusPedido(m);
        // Accepted: the save then expects the new status.
        if (r.mudou) {
            StatusAnterior = escolhido;
            return;
        }
        volta();
        // Another user's live hold, else what the stored status refuses.
        QString recusa = r.titular > 0 && r.titular != CodigoUsuario
                             ? kv::MensagemPedidoEmUso(kv::NomeTitularPedido(r.titular))
                             : recusaGravado(CodigoPedido(), QStringLiteral("alteração"));
        // Neither another user's hold nor the stored status explains the refusal: the stored
        // status is named.
        if (recusa.isEmpty())
            recusa = QStringLiteral("A situação do pedido foi alterada por outra estação: ") + r.status
                     + QStringLiteral(".");
        Mensagem(recusa, 4);
    } catch (const TExcecaoDataSet &e) {
        // The choice stays; the save looks at it again.
        if (e.Campo())
            e.Campo()->FocusControl();
        if (!e.message().isEmpty())
            Mensagem(e.message(), 8);
    }
}

QString TFormPVBalcao::recusaGravado(int pedido, const QString &acao) const
{
    // Empty when the stored status, with this user's right over mapped orders, allows the action.
    return kv::RecusaPedidoBalcao(kv::StatusGravadoPedido(pedido), AlteraPedidoMapeado, acao);
}

void TFormPVBalcao::tbExcluirClick(TObject *)
{
    const int pedido = CodigoPedido();
    // No code, nothing to exclude.
    if (pedido <= 0)
        return;
    const QString recusa = recusaGravado(pedido, QStringLiteral("exclusão"));
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), 1) != mrYes)
        return;
    // Read before the exclusion dialog can change the row.
    const int empresa = EmpresaPedido();
    {
        // The order and its counter loading go in the routine registered
        // for this origin, in one transaction.
        TFormExc exclusao;
        exclusao.Origem = QStringLiteral("formpvbalcao");
        exclusao.Fonte = &DsPV;
        exclusao.ShowModal();
    }
    // The exclusion recounted the order's products in its own transaction.
    AbrePedido(pedido, empresa);
    habilitaEstado();
    // Disabled after habilitaEstado, which may have enabled it, so the excluded order cannot be
    // excluded again from this screen.
    tbExcluir->SetEnabled(false);
}

void TFormPVBalcao::tbImprPedidoClick(TObject *)
{
    imprime(QStringLiteral("PEDIDO_BALCAO"));
}

void TFormPVBalcao::tbMapearPedidoClick(TObject *)
{
    imprime(QStringLiteral("MAPA_SEP_PED"));
}

void TFormPVBalcao::imprime(const QString &operacao)
{
    const int pedido = CodigoPedido();
    // A new order without a code has nothing to print.
    if (pedido < 1) {
        Mensagem(QStringLiteral("Selecione pelo menos um pedido"), 8);
        return;
    }
    try {
        // EAbort passes in silence; other errors are shown and the screen goes on.
        GerenciadorImpressao(operacao, kv::ParametrosMapaPedido(pedido));
    } catch (const EAbort &) {
        // Nothing to print for this document.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormPVBalcao::tbAutorizacaoClick(TObject *)
{
    m_tela->AutorizaPorLogin();
}

void TFormPVBalcao::bbDetalheBloqueioClick(TObject *)
{
    try {
        // After the details the order is reopened, since they may have changed its block.
        m_tela->DetalhaBloqueio([this] { AbrePedido(CodigoPedido(), EmpresaPedido()); });
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    habilitaEstado();
}

void TFormPVBalcao::tbAlterarClick(TObject *)
{
    const int pedido = CodigoPedido();
    if (pedido <= 0)
        return;
    // The stored status is checked first; only an order it allows is marked.
    const QString recusa = recusaGravado(pedido, QStringLiteral("alteração"));
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    // The mark is one conditional statement: of two users at once, the
    // second finds it taken.
    const QString titular = kv::TomaPedidoParaAlteracao(pedido, CodigoUsuario, false);
    // Non-empty names why the order cannot be taken, as another user holding it.
    if (!titular.isEmpty()) {
        Mensagem(titular, 8);
        return;
    }
    // The row goes into edit only after the mark succeeded.
    QueryPV.Edit();
    habilitaEstado();
}

void TFormPVBalcao::Desistir()
{
    // Any answer but yes keeps the order in edit.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != mrYes)
        return;
    // Taken before Cancel, which runs QueryPVAfterCancel and changes the row shown.
    const bool novo = PedidoNovo;
    const int pedido = CodigoPedido();
    const int empresa = EmpresaPedido();
    // A new order is abandoned by its code before its insert is cancelled.
    if (novo)
        kv::AbandonaPedidoDigitado(pedido, empresa);
    QueryPV.Cancel();
    PedidoNovo = false;
    // An abandoned order is gone from the screen; a changed one is shown as
    // it is stored.
    AbrePedido(novo ? 0 : pedido, novo ? 0 : empresa);
}

void TFormPVBalcao::QueryPVAfterCancel(TDataSet *)
{
    const int pedido = CodigoPedido();
    if (pedido > 0) {
        // Nothing of the cancelled header may reach the database later.
        QueryPV.CancelUpdates();
        // The mark taken for the change is given back.
        kv::LiberaPedidoDoUsuario(pedido, CodigoUsuario);
    }
    // Only the buttons here; the full enabling follows DsPV's state change.
    HabilitaBotoes(&DsPV, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormPVBalcao::tbBuscarClick(TObject *)
{
    {
        TFormPVBalcaoBusca busca;
        // The dialog opens the chosen order through this form's AbrePedido.
        busca.AbrePedido = [this](int pedido, int empresa) { AbrePedido(pedido, empresa); };
        // mrOk only means an order was chosen; a cancelled search leaves PedidoNovo as it was.
        if (busca.ShowModal() == mrOk)
            PedidoNovo = false;
    }
    // Refreshed whether or not an order was chosen.
    CarregaDebitoCreditoRCA();
}

void TFormPVBalcao::tbCaixaBalcaoClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormCaixaBalcao"));
}

// --- header lookups

namespace tformpvbalcao {

struct LookupCabecalho {
    TDBEdit *TFormPVBalcao::*edit;
    kv::CampoBalcao campo;
};
// An edit not listed here gets no lookup SQL from SQLLookup.
const LookupCabecalho kLookups[] = {
    {&TFormPVBalcao::DBEditEmpCod, kv::CampoBalcao::Empresa},
    {&TFormPVBalcao::DBEditRcaCod, kv::CampoBalcao::Representante},
    {&TFormPVBalcao::DBEditCliCod, kv::CampoBalcao::Cliente},
    {&TFormPVBalcao::DBEditTCCod, kv::CampoBalcao::Cobranca},
    {&TFormPVBalcao::DBEditPPCod, kv::CampoBalcao::Plano},
    {&TFormPVBalcao::DBEditOpnfCod, kv::CampoBalcao::Operacao},
};

} // namespace tformpvbalcao

kv::CampoBalcao TFormPVBalcao::campoDe(QWidget *edit, bool *achou) const
{
    for (const auto &l : tformpvbalcao::kLookups)
        if (this->*l.edit == edit) {
            *achou = true;
            return l.campo;
        }
    *achou = false;
    // Meaningless while achou is false; SQLLookup checks it before use.
    return kv::CampoBalcao::Empresa;
}

QString TFormPVBalcao::SQLLookup(QWidget *edit, quint8 tipo) const
{
    bool achou = false;
    const kv::CampoBalcao campo = campoDe(edit, &achou);
    if (!achou)
        return QString();
    kv::EstadoCabecalhoBalcao e;
    // An order without a company looks up under the logged company.
    e.empresa = EmpresaPedido() > 0 ? EmpresaPedido() : CodigoEmpresa;
    e.cliente = Cliente();
    e.plano = inteiro("pvplpgcod");
    e.tipoOperacao = Operacao.status;
    e.possuiItens = PossuiItens();
    e.filtroCPF = FiltroVendaCPF;
    // The header's state at the moment of the lookup decides the SQL, so a new plan or operation
    // changes what later lookups offer.
    return kv::SQLLookupBalcao(campo, tipo, e);
}

TCriadorLookup *TFormPVBalcao::lookupDe(QWidget *codigo) const
{
    for (const auto &[edit, lookup] : m_lookups)
        if (edit == codigo)
            return lookup;
    return nullptr;
}

void TFormPVBalcao::ligaLookups()
{
    // Returns after the first call, so each edit gets one lookup.
    if (!m_lookups.empty())
        return;
    const struct {
        QWidget *codigo;
        QList<QWidget *> alvos;
        TButton *botao;
        std::function<void(TObject *)> seguimento;
    } lookups[] = {
        {DBEditEmpCod, {EditEmpDes}, bbEmp, {}},
        {DBEditPPCod, {EditPPDes, EditPPPzMedio}, bbPP, [this](TObject *s) { bbPPClick(s); }},
        {DBEditTCCod, {EditTCDes}, bbTC, [this](TObject *s) { bbTCClick(s); }},
        {DBEditRcaCod, {EditRCADes}, bbRCA, [this](TObject *s) { bbRCAClick(s); }},
        {DBEditCliCod, {EditCliDes, EditFantDes}, bbCli, [this](TObject *s) { bbCliClick(s); }},
        {DBEditOpnfCod, {EditOPNFDes}, bbOPNF, [this](TObject *s) { bbOPNFClick(s); }},
    };
    for (const auto &l : lookups) {
        if (l.seguimento)
            l.botao->OnClick = l.seguimento;
        // Every lookup asks SQLLookup when it runs, with the edit it belongs to.
        auto *lookup = new TCriadorLookup(l.codigo, l.alvos, l.botao, [this](QObject *s, quint8 tipo, QString &sql) {
            sql = SQLLookup(qobject_cast<QWidget *>(s), tipo);
        });
        m_lookups.emplace_back(l.codigo, lookup);
    }
    // Blocked customers (clibloq 'S') are highlighted in the customer lookup.
    lookupDe(DBEditCliCod)->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), TColor(255));
    sbCli->OnClick = [this](TObject *s) { sbCliClick(s); };
    for (TDBEdit *e : {DBEditNomeCliente, DBEditECFCPF}) {
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
        e->OnExit = [](TObject *s) { SaiCampo(s); };
    }
}

void TFormPVBalcao::bbCliClick(TObject *Sender)
{
    try {
        // A representative is required before the customer.
        ValidarCampo::NaoNuloMaiorQueZero(QueryPV.FieldByName(QStringLiteral("pvrcaparcod")),
                                          QStringLiteral("Informe o R.C.A.."));
        TCriadorLookup *lookup = lookupDe(DBEditCliCod);
        // False means nothing was chosen; the customer's checks are skipped.
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        // CarregaCliente checks the customer and clears it on refusal.
        CarregaCliente();
        HabilitaCabecalho();
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        // Any other error clears the customer while editing and is shown.
        if (Editando())
            defineCampo("pvcliparcod", QVariant());
        Mensagem(e.message(), 4);
    }
}

void TFormPVBalcao::bbRCAClick(TObject *Sender)
{
    TCriadorLookup *lookup = lookupDe(DBEditRcaCod);
    if (!lookup || !lookup->ExecutarLookup(Sender))
        return;
    ConfiguraDebitoCreditoRCA();
}

void TFormPVBalcao::bbPPClick(TObject *Sender)
{
    try {
        ValidarCampo::NaoNulo(QueryPV.FieldByName(QStringLiteral("pvcliparcod")), QStringLiteral("Informe o Cliente"));
        TCriadorLookup *lookup = lookupDe(DBEditPPCod);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        // A new plan clears the charge, chosen afterwards for that plan.
        defineCampo("pvtccod", QVariant());
        EditTCDes->Clear();
    } catch (const TExcecaoDataSet &e) {
        // A refused plan is cleared and the cursor goes back to it.
        defineCampo("pvplpgcod", QVariant());
        kv::FocaSePossivel(DBEditPPCod);
        Mensagem(e.message(), 4);
    }
}

void TFormPVBalcao::bbTCClick(TObject *Sender)
{
    try {
        ValidarCampo::NaoNulo(QueryPV.FieldByName(QStringLiteral("pvcliparcod")), QStringLiteral("Informe o Cliente"));
        ValidarCampo::NaoNulo(QueryPV.FieldByName(QStringLiteral("pvplpgcod")),
                              QStringLiteral("Informe o Plano de Pagamento"));
        TCriadorLookup *lookup = lookupDe(DBEditTCCod);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        const int cobranca = inteiro("pvtccod");
        // For a 'BO' charge the customer's minimum is clidespbol times the plan's instalments:
        // 3.50 × 3 shows 10.50.
        if (RetornaValor(QStringLiteral("select tctdoc from tc where tccod = :0"), cobranca).toString().trimmed()
            == QLatin1String("BO")) {
            const kv::Decimal minimo =
                kv::ValorDecimal(RetornaValor(QStringLiteral("select clidespbol from cli where cliparcod = :0"),
                                              Cliente()))
                * kv::Decimal(NumeroParcelasPlanoPagamento(inteiro("pvplpgcod")));
            if (minimo > kv::Decimal())
                Mensagem(QStringLiteral("Valor mínimo para boleto: ") + kv::TextoFormatado(minimo, "#,#00.00"), 8);
        }
        // May clear the charge; the pendency check runs only if it is still set.
        ValidaComissaoCobranca();
        if (inteiro("pvtccod") > 0) {
            const kv::ClientePedido c = kv::LeClientePedido(Cliente());
            if (c.bloqueioAutomatico == QLatin1String("S"))
                VerificaPendenciasFinanceiras(c.negociacao);
        }
    } catch (const TExcecaoDataSet &e) {
        defineCampo("pvtccod", QVariant());
        EditTCDes->Clear();
        kv::FocaSePossivel(DBEditTCCod);
        Mensagem(e.message(), 4);
    }
}

void TFormPVBalcao::bbOPNFClick(TObject *Sender)
{
    try {
        ValidarCampo::NaoNulo(QueryPV.FieldByName(QStringLiteral("pvcliparcod")), QStringLiteral("Informe o cliente."));
        TCriadorLookup *lookup = lookupDe(DBEditOpnfCod);
        if (!lookup || !lookup->ExecutarLookup(Sender))
            return;
        CarregaOperacao(inteiro("pvopnfcod"), Operacao);
        // Only an operation of status 'G' shows the index; any other writes it as 0.
        const bool indice = Operacao.status == QLatin1String("G");
        LabelIndice->SetVisible(indice);
        DBEditIndice->SetVisible(indice);
        if (!indice)
            defineCampo("pvindice", 0);
    } catch (const TExcecaoDataSet &e) {
        defineCampo("pvopnfcod", QVariant());
        EditOPNFDes->Clear();
        // The cursor goes to the customer, the field validated first.
        kv::FocaSePossivel(DBEditCliCod);
        Mensagem(e.message(), 4);
    }
}

void TFormPVBalcao::sbCliClick(TObject *)
{
    // The customer register opens with the rights of this routine.
    if (DMConf && DMConf->QMenu.Active())
        DMConf->QMenu.Locate(QStringLiteral("menuform"), QStringLiteral("formpvbalcao"), loCaseInsensitive);
    // When the customer register already exists and the order is being inserted, the customer is
    // cleared before the register is shown.
    if (kv::TelaExiste(QStringLiteral("TFormCli")) && QueryPV.State() == dsInsert) {
        defineCampo("pvcliparcod", QVariant());
        EditCliDes->Clear();
    }
    kv::MostraTela(QStringLiteral("TFormCli"));
}

void TFormPVBalcao::CarregaCliente()
{
    const int cliente = Cliente();
    // No customer, nothing to check.
    if (cliente <= 0)
        return;
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    try {
        const kv::ClientePedido c = kv::LeClientePedido(cliente);
        LocalidadeCliente = c.localidade;
        AreaCliente = c.rota;
        PracaCliente = c.praca;
        CalculaDebitoCreditoCliente = c.calculaFlex;
        // The customer's plan is written before the checks; a refusal below clears it with the
        // customer in LimpaCliente.
        if (c.plano > 0) {
            defineCampo("pvplpgcod", c.plano);
            EditPPDes->SetText(c.planoDescricao);
            EditPPPzMedio->SetText(c.planoPrazoMedio.toString());
        }
        if (c.bloqueado == QLatin1String("S"))
            throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") + c.observacaoBloqueio, campoCliente, true);
        // Automatic block checks pendencies and may clear the charge.
        if (c.bloqueioAutomatico == QLatin1String("S"))
            VerificaPendenciasFinanceiras(c.negociacao);
        // May throw with an empty message after the group window, which clears the customer in
        // silence.
        if (BloqueiaGrupoCliente)
            VerificaGrupoCliente();
        // Only when the first charge is not 'BO' is the charge taken from the customer's plan, and
        // a customer without one is refused.
        if (kv::DocumentoPrimeiraCobranca(cliente) != QLatin1String("BO"))
            DefineCobrancaCliente();
        LivroPrecoCliente = kv::LivroPrecoBalcao(cliente, EmpresaPedido());
        // A customer needs a price book for the counter.
        if (LivroPrecoCliente < 1)
            throw TExcecaoDataSet(QStringLiteral("Cliente sem livro de preço vinculado."), campoCliente, true);
        Editlpdes->SetText(kv::DescricaoLivroPreco(LivroPrecoCliente));
        ValidaUFLivroPreco();
        EditCNPJCPF->SetText(FormataCNPJCPF(c.documento));
        EditLimite->SetText(tformpvbalcao::dinheiro(
            kv::ValorDecimal(RetornaValor(QStringLiteral("select clilim from cli where cliparcod = :0"), cliente))));
        // The available limit with 0 for the current order.
        EditLimiteDisp->SetText(tformpvbalcao::dinheiro(LimiteDisponivel(cliente, 0)));
        EditFantDes->SetText(c.fantasia);
        if (c.operacao > 0) {
            defineCampo("pvopnfcod", c.operacao);
            EditOPNFDes->SetText(
                RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), c.operacao).toString());
            CarregaOperacao(c.operacao, Operacao);
        }
        FiltroVendaCPF = kv::FiltroOperacaoCPF(c.documento);
        EditTopoCliDes->SetText(EditCliDes->Text());
        EditTopoFantasia->SetText(EditFantDes->Text());
        // The default counter customer has no statement or history pages.
        const bool padrao = cliente == kv::LePadroesBalcao(EmpresaPedido()).cliente;
        Paginas[3]->SetTabVisible(!padrao);
        Paginas[4]->SetTabVisible(!padrao);
    } catch (const EAbort &) {
        throw;
    } catch (const TExcecaoDataSet &e) {
        // An empty message was already told; the customer is cleared either way.
        if (!e.message().isEmpty())
            Mensagem(e.message(), 8);
        LimpaCliente();
        kv::FocaSePossivel(DBEditCliCod);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 8);
        LimpaCliente();
    }
}

void TFormPVBalcao::LimpaCliente()
{
    // Customer, charge and plan go together, since the charge and plan were set for the customer.
    for (const char *c : {"pvcliparcod", "pvtccod", "pvplpgcod"})
        defineCampo(c, QVariant());
    for (TEdit *e : {EditCliDes, EditCNPJCPF, EditLimite, EditLimiteDisp, EditFantDes, EditTCDes, EditPPDes,
                     EditPPPzMedio, EditTopoCliDes, EditTopoFantasia, Editlpdes})
        e->Clear();
    LivroPrecoCliente = 0;
    // The remembered code is forgotten, so the next code typed is looked up again.
    CodigoLembrado.clear();
}

void TFormPVBalcao::VerificaPendenciasFinanceiras(const QString &negociacao)
{
    const int cliente = Cliente();
    // Status and charge decide whether pendencies are checked at all.
    if (!kv::VerificaBloqueioAutomatico(QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), inteiro("pvtccod")))
        return;
    // Every overdue instalment counts here, a guaranteed one too.
    const QString pendencia =
        kv::PendenciaFinanceiraCliente(cliente, kv::DiasAtrasoEmpresa(EmpresaPedido()), true);
    if (pendencia.isEmpty())
        return;
    // A customer in negotiation goes on when the user answers yes.
    if (negociacao == QLatin1String("S")
        && Mensagem(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para aceitar "
                                   "pedidos nessa situação. Deseja continuar?"),
                    16)
               == mrYes)
        return;
    Mensagem(pendencia, 4);
    if (AbrirAnaliseCliente)
        AbrirAnaliseCliente(cliente);
    else
        Mensagem(kv::RotinaIndisponivel(QStringLiteral("Análise do Cliente")), 8);
    // Refused: the charge is cleared, the customer stays.
    defineCampo("pvtccod", QVariant());
    EditTCDes->Clear();
}

void TFormPVBalcao::VerificaGrupoCliente()
{
    TFormInfoGrupoCliente grupo;
    grupo.CarregaGrupoCliente(Cliente());
    // Without pendencies the window is never shown.
    if (!grupo.TemPendencias())
        return;
    grupo.ShowModal();
    // Goes on only when the group was not blocked and the user answers yes.
    if (!grupo.ClientesBloqueados
        && Mensagem(QStringLiteral("Deseja continuar com a venda para esse cliente?"), 16) == mrYes)
        return;
    // The empty message tells CarregaCliente to clear the customer without a second message.
    throw TExcecaoDataSet(QString(), QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
}

void TFormPVBalcao::DefineCobrancaCliente()
{
    const int cliente = Cliente();
    const kv::ClientePedido c = kv::LeClientePedido(cliente);
    const int cobranca = kv::CobrancaClientePlano(cliente, c.plano);
    // No charge for the customer's plan refuses the customer.
    if (cobranca <= 0)
        throw TExcecaoDataSet(QStringLiteral("Esse cliente não possui Cobrança configurada"),
                              QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
    defineCampo("pvtccod", cobranca);
    EditTCDes->SetText(RetornaValor(QStringLiteral("select tcdes from tc where tccod = :0"), cobranca).toString());
}

void TFormPVBalcao::ValidaUFLivroPreco()
{
    try {
        kv::VerificaUFLivroPreco(LivroPrecoCliente, Cliente());
    } catch (const TExcecaoDataSet &) {
        throw;
    } catch (const kv::BaseException &e) {
        // Other errors are rethrown on the customer field, so CarregaCliente clears the customer.
        throw TExcecaoDataSet(e.message(), QueryPV.FieldByName(QStringLiteral("pvcliparcod")), true);
    }
}

void TFormPVBalcao::ValidaComissaoCobranca()
{
    if (RCAComissaoConfigurada(inteiro("pvrcaparcod"), inteiro("pvtccod")))
        return;
    // Does not throw: the charge is cleared and bbTCClick goes on with no charge set.
    Mensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão para a "
                            "categoria deste R.C.A. e deste tipo de cobrança!"),
             8);
    defineCampo("pvtccod", QVariant());
    EditTCDes->Clear();
    kv::FocaSePossivel(DBEditTCCod);
}

void TFormPVBalcao::ConfiguraDebitoCreditoRCA()
{
    const int rca = inteiro("pvrcaparcod");
    if (rca <= 0)
        return;
    const QVariantList r =
        RetornaValor(QStringLiteral("select rcausadebcred, rca_d_debcred from rca where rcaparcod = :0"), rca).toList();
    RCAUsaDebitoCredito = r.value(0).toString().trimmed() == QLatin1String("S");
    // Zero unless the representative uses debit and credit.
    SaldoRCA = kv::Decimal();
    if (RCAUsaDebitoCredito) {
        // A missing definition date is only a warning.
        if (r.value(1).isNull())
            Mensagem(QStringLiteral("Este RCA está configurado para usar Débito e Crédito, mas a Data de Débito e "
                                    "Crédito não foi definida."),
                     8);
        // The balance is read from f_calc_debcred for this company and representative.
        SaldoRCA = kv::ValorDecimal(RetornaValor(QStringLiteral("select dc_saldo from "
                                                                "f_calc_debcred(:0,:1,null,null,null) where "
                                                                "dc_rca_cod = :2"),
                                                 QVariantList{EmpresaPedido(), rca, rca}));
    }
    // The page and the grid column follow the flag.
    Paginas[2]->SetTabVisible(RCAUsaDebitoCredito);
    ColunaDebCred->SetVisible(RCAUsaDebitoCredito);
    MontaFiltroProdutosRCA();
}

void TFormPVBalcao::MontaFiltroProdutosRCA()
{
    FiltroProdutosRCA = kv::FiltroProdutosRCA(inteiro("pvrcaparcod"));
}

void TFormPVBalcao::ValidaDadosNFe()
{
    const QString rotuloRCA = QStringLiteral("Informe o ") + LabelRCA->Caption() + QStringLiteral(".");
    const struct {
        const char *campo;
        QString mensagem;
    } obrigatorios[] = {{"pvrcaparcod", rotuloRCA},
                    {"pvcliparcod", QStringLiteral("Informe o Cliente.")},
                    {"pvopnfcod", QStringLiteral("Informe a Operação da Nota Fiscal.")},
                    {"pvplpgcod", QStringLiteral("Informe o Plano de Pagamento.")},
                    {"pvtccod", QStringLiteral("Informe a Cobrança.")}};
    // Checked in this order; the first missing field throws.
    for (const auto &e : obrigatorios)
        ValidarCampo::NaoNuloMaiorQueZero(QueryPV.FieldByName(QString::fromLatin1(e.campo)), e.mensagem);
    TField *campoCliente = QueryPV.FieldByName(QStringLiteral("pvcliparcod"));
    // Only NF-e operations check the customer for it.
    if (OperacaoEmiteNFe(inteiro("pvopnfcod"))) {
        const QString recusa = kv::RecusaClienteNFe(Cliente());
        if (!recusa.isEmpty())
            throw TExcecaoDataSet(recusa, campoCliente, true);
    }
    // The operation, company and customer UF rule applies to every operation.
    const QString uf = kv::RecusaUFNFCe(inteiro("pvopnfcod"), EmpresaPedido(), Cliente());
    if (!uf.isEmpty())
        throw TExcecaoDataSet(uf, campoCliente, true);
}

// --- the entry row

void TFormPVBalcao::ligaItens()
{
    EditProCod->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // The code at entry; EditProCodExit compares against it, so leaving an unchanged code
        // looks nothing up.
        m_codigoEntrada = EditProCod->Text();
        SaiCampoCodigo(EditProCod, {EditProDes, EditUVECod, EditEmbDes, EditMaster});
    };
    EditProCod->OnChange = [this](TObject *) {
        // Any change clears the product's texts, the unit included.
        VerificaCodigoAlterado(EditProCod, {EditProDes, EditUVECod, EditEmbDes, EditMaster, EditUn});
    };
    EditProCod->OnKeyPress = [this](TObject *, QChar &k) {
        // Space opens the search in the current mode.
        EspacoBusca(EditProCod, k, &QueryPV, bbPro);
        // Codes are numbers; references and barcodes take any key.
        if (bbPro->Caption() == QLatin1String("Pro."))
            SoNumero(k);
    };
    EditProCod->OnExit = [this](TObject *s) { EditProCodExit(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    sbCesta->OnClick = [this](TObject *s) { sbCestaClick(s); };
    bbOrigemPreco->OnClick = [this](TObject *s) { bbOrigemPrecoClick(s); };
    bbDescQtde->OnClick = [this](TObject *s) { bbDescQtdeClick(s); };
    // Quantity, sale value and applied discount are wired together; Enter in the quantity adds the
    // line through IncluiItem.
    LigaValoresItem(EditQtde, EditVlVenda, EditPercDescAplicado, *m_entrada,
                    [this](const std::function<void()> &passo) { itens(passo); }, [this] { IncluiItem(); });

    // The footer: the order discount as a percentage or a value, spread
    // over the lines; freight and insurance only change the totals.
    EditTotalPercDesc->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // Every footer step runs through itens, like the entry row's.
        itens([this] { m_totais->EditTotalPercDescEnter(); });
    };
    EditTotalPercDesc->OnExit = [this](TObject *s) {
        SaiCampo(s);
        itens([this] {
            m_totais->EditTotalPercDescExit();
            // The footer's %Desc is recomputed after the discount is spread.
            totalizaRodape();
        });
    };
    EditTotalPercDesc->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    DBEditVlDesc->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        itens([this] { m_totais->DBEdit17Enter(); });
    };
    DBEditVlDesc->OnExit = [this](TObject *s) {
        SaiCampo(s);
        itens([this] {
            m_totais->DBEdit17Exit();
            totalizaRodape();
        });
    };
    for (TDBEdit *e : {DBEditVlDesc, DBEditVlFrete, DBEdit18})
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    DBEdit19->OnExit = [this](TObject *s) {
        SaiCampo(s);
        DBEdit19Exit(s);
    };
    for (TDBEdit *e : {DBEditVlFrete, DBEdit18})
        e->OnExit = [this](TObject *s) {
            SaiCampo(s);
            // Freight and insurance only re-total the footer.
            AtualizaTotais();
        };

    // The grid: a line served short in red, a line whose discount request
    // was denied in maroon; a double click takes a line back into the entry
    // row.
    DBGrid2->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *coluna, TGridDrawState estado) {
        // The row being drawn, not the current one.
        const int linha = DBGrid2->DrawingRecNo();
        const auto valor = [&](const char *campo) {
            const TField *f = QueryPVI.FindField(QString::fromLatin1(campo));
            return f ? QueryPVI.ValueAt(linha, f) : QVariant();
        };
        const TColor cor = kv::EntradaItemPV::CorItem(valor("ultrapassaEstoqueDisponivel").toString(),
                                                      valor("descpvcod").toInt(), valor("descpvparecer").toString());
        // A debit/credit other than zero gets its mark: up for a credit,
        // down for a debit.
        const kv::Decimal debcred = coluna == ColunaDebCred ? kv::ValorDecimal(valor("vldebcred")) : kv::Decimal();
        // Only the debit/credit column can carry a mark.
        const bool marca = debcred != kv::Decimal();
        // Up and green for a credit, down and red for a debit.
        kv::DesenhaCelulaComMarca(DBGrid2, r, coluna, estado, cor,
                                  !marca ? QString() : debcred > kv::Decimal() ? QStringLiteral("\u25B2")
                                                                               : QStringLiteral("\u25BC"),
                                  debcred > kv::Decimal() ? TColor(0x008000) : clRed, this);
    };
    DBGrid2->OnDblClick = [this](TObject *) {
        // A line is taken back only while editing.
        if (Editando())
            itens([this] { m_entrada->DBGrid2DblClick(); });
    };

    kv::PedidoPV &pedido = *m_pedido;
    // PedidoPV clears the entry row as leaving the group box does.
    pedido.SaiEntrada = [this] { GroupBox1Exit(GroupBox1); };
    // Panel 2 of the status bar and the footer's weight field are updated together.
    pedido.MostraPeso = [this](const QString &texto) {
        StatusBar1->Panels(2)->SetText(texto);
        EditPesoTotal->SetText(kv::TextoNumero(m_pedido->PesoTotal));
    };
}

void TFormPVBalcao::ligaTela()
{
    using namespace tformpvbalcao;
    // Needs m_pedido and m_entrada, built before it in the constructor.
    m_tela = std::make_unique<kv::TelaItensPV>(*m_pedido, *m_entrada);
    for (const EditEntrada &e : kEditsEntrada)
        m_tela->LigaEntrada(this->*e.edit, e.campo);
    for (const EditTotal &t : kEditsTotais)
        m_tela->LigaTotal(this->*t.edit, t.campo);
    using kv::CampoPedidoPV;
    const std::pair<CampoPedidoPV, QWidget *> focos[] = {
        {CampoPedidoPV::ProCod, EditProCod},
        // The counter's row has no additional information: a loaded price
        // goes on to the applied percentage.
        {CampoPedidoPV::InfoAdicional, EditPercDescAplicado},
        {CampoPedidoPV::PercDescAplicado, EditPercDescAplicado},
        {CampoPedidoPV::VlVenda, EditVlVenda},
        {CampoPedidoPV::Qtde, EditQtde},
        {CampoPedidoPV::TotalPercDesc, EditTotalPercDesc},
        {CampoPedidoPV::VlDesc, DBEditVlDesc}};
    // After a step, the cursor goes to the widget bound to the field PedidoPV names.
    for (const auto &[campo, alvo] : focos)
        m_tela->LigaFoco(campo, alvo);
    // Copies the screen's current flags into the rules' configuration each time it is called; the
    // average term is read from the plan each time.
    m_tela->LeConfiguracao = [this] {
        kv::ConfiguracaoPV &c = m_pedido->Config;
        c.TravaProdutoSemEstoque = TravaProdutoSemEstoque;
        c.TravaProdutoSemEstoqueCont = TravaProdutoSemEstoqueCont;
        c.UsaCortes = UsaCortes;
        c.UsaAutorizacaoDesconto = UsaAutorizacaoDesconto;
        c.ClienteCalculaFlex = CalculaDebitoCreditoCliente;
        c.RCAUsaFlex = RCAUsaDebitoCredito;
        c.SaldoFlex = SaldoRCA;
        c.TipoEstoque = Operacao.status;
        c.LivroPreco = LivroPrecoCliente;
        c.LocalidadeCliente = LocalidadeCliente;
        c.PracaCliente = PracaCliente;
        c.PrazoMedio = kv::ValorDecimal(
            RetornaValor(QStringLiteral("select plpgpzmedio from plpg where plpgcod = :0"), inteiro("pvplpgcod")));
        c.FiltroProdutosRCA = FiltroProdutosRCA;
        c.Canal = QStringLiteral("BL");
        m_entrada->AutorizaDescontoEspecial = AutorizaDescontoEspecial;
        m_entrada->StatusGravado = StatusAnterior;
        m_entrada->ModoBusca = bbPro->Caption();
    };
    // The quantity-discount button follows the bands after every display.
    m_tela->AposMostrar = [this] { bbDescQtde->SetEnabled(Editando() && !m_entrada->Faixas.isEmpty()); };
}

void TFormPVBalcao::sincronizaItens()
{
    m_tela->Le();
}

void TFormPVBalcao::mostraEntrada()
{
    m_tela->MostraEntrada();
}

void TFormPVBalcao::mostraTotais()
{
    m_tela->MostraTotais();
}

void TFormPVBalcao::focaItem(kv::CampoPedidoPV campo)
{
    m_tela->Foca(campo);
}

void TFormPVBalcao::itens(const std::function<void()> &passo)
{
    // Every entry and total step runs through TelaItensPV::Executa.
    m_tela->Executa(passo);
}

bool TFormPVBalcao::cabecalhoCompleto()
{
    try {
        ValidaDadosNFe();
        return true;
    } catch (const TExcecaoDataSet &e) {
        // The header's page shows the missing field; the product waits.
        PageControl1->SetActivePageIndex(0);
        // The product code is cleared until the header is complete.
        EditProCod->Clear();
        if (e.Campo())
            e.Campo()->FocusControl();
        Mensagem(e.message(), 4);
        return false;
    }
}

void TFormPVBalcao::EditProCodExit(TObject *Sender)
{
    SaiCampo(Sender);
    // An unchanged code leaves at once.
    if (EditProCod->Text() == m_codigoEntrada)
        return;
    m_codigoEntrada = EditProCod->Text();
    // No lookup without a complete header or outside editing.
    if (!cabecalhoCompleto() || !Editando())
        return;
    itens([this] { m_entrada->EditProCodExit(); });
    // Taken again after the step, which may have changed the field.
    m_codigoEntrada = EditProCod->Text();
}

void TFormPVBalcao::bbProClick(TObject *)
{
    // An empty text in the "procod" column opens the whole list.
    if (cabecalhoCompleto() && Editando())
        itens([this] { m_entrada->BuscaProduto(QStringLiteral("procod"), QString()); });
}

void TFormPVBalcao::LigaValoresItem(TEdit *qtde, TEdit *vlVenda, TEdit *percDesc, kv::EntradaItemBalcao &entrada,
                                    const std::function<void(const std::function<void()> &)> &executa,
                                    const std::function<void()> &incluir)
{
    for (TEdit *e : {qtde, vlVenda, percDesc})
        e->OnEnter = [](TObject *s) { EntraCampo(s); };
    qtde->OnExit = [](TObject *s) { SaiCampo(s); };
    qtde->OnKeyPress = [qtde, incluir](TObject *, QChar &k) {
        // Enter adds the line only when the quantity has the focus; the key is swallowed.
        if (k == QChar(13) && QApplication::focusWidget() == qtde) {
            k = QChar();
            incluir();
            return;
        }
        SoNumero(k);
    };
    // Every key released recalculates the quantity step; entrada is a member of the form, so the
    // handlers' reference to it stays valid.
    qtde->OnKeyUp = [&entrada, executa](TObject *, quint16 &, TShiftState) {
        executa([&entrada] { entrada.EditQtdeKeyUp(false); });
    };
    vlVenda->OnKeyPress = [vlVenda](TObject *, QChar &k) { FiltraValor(k, vlVenda->Text(), false, false); };
    // The true flag marks the field as a percentage for FiltraValor.
    percDesc->OnKeyPress = [percDesc](TObject *, QChar &k) { FiltraValor(k, percDesc->Text(), true, false); };
    for (TEdit *e : {vlVenda, percDesc})
        e->OnKeyUp = [&entrada, executa](TObject *, quint16 &, TShiftState) {
            executa([&entrada] { entrada.CalculaImpostosItem(); });
        };
    // Leaving the sale value or the discount runs its own step in the entry rules.
    vlVenda->OnExit = [&entrada, executa](TObject *s) {
        SaiCampo(s);
        executa([&entrada] { entrada.SaiValorVenda(); });
    };
    percDesc->OnExit = [&entrada, executa](TObject *s) {
        SaiCampo(s);
        executa([&entrada] { entrada.SaiPercentualAplicado(); });
    };
}

bool TFormPVBalcao::BuscaProduto(const QString &coluna, const QString &texto)
{
    TFormPVBalcaoBuscaPro busca;
    busca.FormPedido = this;
    busca.TextoBusca = texto;
    busca.ColunaBusca = coluna;
    busca.EmpresaBusca = EmpresaPedido();
    // Representative, customer, plan, charge and product filter narrow the search.
    busca.Pedido = {inteiro("pvrcaparcod"), Cliente(), inteiro("pvplpgcod"), inteiro("pvtccod"), FiltroProdutosRCA};
    busca.ShowModal();
    // Whether the user chose a product.
    return busca.Escolhido;
}

void TFormPVBalcao::ProdutoDaBusca(TDataSet &linha)
{
    const auto texto = [&linha](const char *campo) {
        return linha.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
    };
    EditProCod->SetText(texto("procod"));
    EditProDes->SetText(texto("prodes").toUpper());
    EditUVECod->SetText(texto("uvecod"));
    EditEmbDes->SetText(texto("uvedes").toUpper());
    EditUn->SetText(texto("uveun"));
    EditMaster->SetText(kv::TextoNumero(linha.FieldByName(QStringLiteral("proembmaster"))->AsDecimal()));
    // The code is the product's now: leaving its field looks nothing up.
    m_codigoEntrada = EditProCod->Text();
    // Then the rules check whether the product is already in the order.
    itens([this] { m_entrada->VerificaItemExistente(); });
}

void TFormPVBalcao::MostraEntradaItem()
{
    mostraEntrada();
}

void TFormPVBalcao::sbCestaClick(TObject *)
{
    itens([this] { kv::IncluiCestaPedido(*m_entrada); });
}

void TFormPVBalcao::bbOrigemPrecoClick(TObject *)
{
    itens([this] { m_entrada->bbOrigemPrecoClick(); });
}

void TFormPVBalcao::bbDescQtdeClick(TObject *)
{
    itens([this] { m_entrada->bbDescQtdeClick(); });
}

void TFormPVBalcao::calculaSTIPI()
{
    itens([this] { m_entrada->CalculaImpostosItem(); });
}

// --- items and totals

void TFormPVBalcao::IncluiItem()
{
    if (!Editando())
        return;
    itens([this] {
        if (m_entrada->AplicaItem())
            m_pedido->Foco = kv::CampoPedidoPV::ProCod;
    });
    // Refreshed since an item locks the company.
    HabilitaCabecalho();
}

void TFormPVBalcao::AtualizaTotais()
{
    itens([this] { totalizaRodape(); });
}

void TFormPVBalcao::totalizaRodape()
{
    m_totais->TotalizaItens();
    if (Editando())
        m_totais->AtualizaTotaisCabecalho();
    // "%Desc" shows the order discount over the table value with two decimals.
    const kv::Decimal tabela = TextoParaValor(m_pedido->Totais.ValorTabela);
    const kv::Decimal desconto = m_pedido->Valor("pvvldesc");
    if (desconto > kv::Decimal() && tabela > kv::Decimal())
        m_pedido->Totais.TotalPercDesc = kv::TextoFormatado(desconto * kv::Decimal(100) / tabela, "#,##0.00");
}

void TFormPVBalcao::DBEdit19Exit(TObject *)
{
    if (!Editando())
        return;
    // The table value less the served total typed is the order discount,
    // spread over the lines as a discount typed in "(R$)Desc".
    itens([this] {
        const kv::Decimal digitado = m_pedido->Valor("pvvltotalate");
        m_totais->DBEdit17Enter();
        // The table value less the total typed is the discount: 500 less 450 gives 50, spread as
        // if typed in "(R$)Desc".
        m_pedido->Define("pvvldesc", (TextoParaValor(m_pedido->Totais.ValorTabela) - digitado).toVariant());
        m_totais->DBEdit17Exit();
        totalizaRodape();
    });
}

// --- the save

QString TFormPVBalcao::StatusAlvo() const
{
    // The status the user chose, the one the save aims at.
    return QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
}

void TFormPVBalcao::tbGravarClick(TObject *)
{
    try {
        if (Mensagem(QStringLiteral("Tem certeza que deseja gravar este pedido?"), 16) == mrYes)
            GravaPedidoBalcao();
    } catch (const EAbort &) {
        // Said what it had to.
    } catch (const TExcecaoDataSet &e) {
        // Dataset and edit exceptions go to their fields and pages; EAbort was already told.
        TratarExcecaoDataSet(e, PageControl1);
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    // Enabling follows the result, whether the save succeeded or not.
    habilitaEstado();
}

kv::CreditoFlexPedido TFormPVBalcao::creditoFlexPedido(const QString &alvo) const
{
    kv::CreditoFlexPedido p = m_pedido->CreditoGravacao(alvo);
    p.tipoOperacao = Operacao.status;
    p.subTotal = TextoParaValor(EditSubTotal->Text());
    // True only when neither a quantity-discount nor a promotion code is in the entry row.
    p.semDescontoQtdeNemPromocao =
        EditDescQtdeCod->Text().trimmed().toInt() <= 0 && EditPromocao->Text().trimmed().toInt() <= 0;
    p.clienteCalculaFlex = CalculaDebitoCreditoCliente;
    p.rcaUsaFlex = RCAUsaDebitoCredito;
    p.limiteLiberado = AutorizaDescontoEspecial;
    return p;
}

bool TFormPVBalcao::ValidaCreditoPedido(const QString &alvo)
{
    kv::CreditoFlexPedido p = creditoFlexPedido(alvo);
    kv::RecusaCreditoFlex r = kv::VerificaCreditoEFlex(p);
    bool requisitou = false;
    // Over the credit limit and not a flex refusal.
    if (!r.mensagem.isEmpty() && !r.flex) {
        // Over the limit: without authorisation requests the save stops;
        // with them the user may ask for one, and the order is then saved
        // held by it.
        TField *total = QueryPV.FieldByName(QStringLiteral("pvvltotal"));
        // Without authorisation requests the save stops.
        if (!UsaAutorizacaoDesconto)
            throw TExcecaoDataSet(r.mensagem, total, true);
        const kv::Decimal disponivel = kv::LimiteDisponivelGravacao(Cliente());
        const QString pergunta =
            QStringLiteral("Valor do pedido ultrapassa o limite de crédito disponivel para esse cliente.\r\nValor do "
                           "pedido: ")
            + kv::TextoFormatado(p.subTotal, "#,##0.00") + QStringLiteral("\r\nValor limite de crédito: ")
            + kv::TextoFormatado(disponivel, "#,##0.00")
            + QStringLiteral("\r\nDeseja requisitar autorização para esse pedido?");
        // No request wanted: the save stops.
        if (Mensagem(pergunta, 16) != mrYes)
            throw TExcecaoDataSet(r.mensagem, total, true);
        // An order-level request: the credit available as its limit, the
        // order's value as what is asked.
        itens([&] { m_totais->RequisitaAutorizacaoCabecalho(kv::Decimal(), disponivel, p.subTotal); });
        // After the request the check runs again with the limit freed; requisitou tells the caller
        // to free it in the save too.
        requisitou = true;
        p.limiteLiberado = true;
        r = kv::VerificaCreditoEFlex(p);
    }
    // The flex balance the check computed replaces the screen's.
    if (r.conferiuFlex)
        SaldoRCA = r.saldoFlex;
    // A remaining refusal points at the applied discount.
    if (!r.mensagem.isEmpty())
        throw TExcecaoEdit(r.mensagem, EditPercDescAplicado, true);
    return requisitou;
}

void TFormPVBalcao::ValidaConsumidorFinal()
{
    const QVariantList conf =
        RetornaValor(QStringLiteral("select conf_cli_pvvarejo, conf_apel_obrig_pvvarejo from conf where "
                                    "confempparcod = :0"),
                     EmpresaPedido())
            .toList();
    // The company's retail customer, when the name is required, needs the consumer's name.
    if (Cliente() == conf.value(0).toInt() && conf.value(1).toString().trimmed() == QLatin1String("S")
        && QueryPV.FieldByName(QStringLiteral("pvnomecliente"))->AsString().trimmed().isEmpty())
        throw TExcecaoDataSet(QStringLiteral("É necessário informar o Consumidor Final."),
                              QueryPV.FieldByName(QStringLiteral("pvnomecliente")), true);
    const QString documento = QueryPV.FieldByName(QStringLiteral("pvecfcpf"))->AsString().trimmed();
    // The document is checked only when typed.
    if (!documento.isEmpty() && !ValidaDocumento(documento, QStringLiteral("A")))
        throw TExcecaoDataSet(QStringLiteral("CNPJ/CPF - Consumidor Final Inválido."),
                              QueryPV.FieldByName(QStringLiteral("pvecfcpf")), true);
}

bool TFormPVBalcao::aposGravacao(const QString &passo, const std::function<void()> &f, const QString &pendente)
{
    try {
        // The order is already committed: errors are reported, not rethrown.
        f();
        return true;
    } catch (const EAbort &) {
        // The print manager's silent abort: nothing to print.
        return true;
    } catch (const kv::BaseException &e) {
        // The pendente text tells the user what to do next.
        Mensagem(QStringLiteral("O pedido foi gravado, mas falhou: ") + passo + QStringLiteral(".\r\n") + e.message()
                     + (pendente.isEmpty() ? QString() : QStringLiteral("\r\n") + pendente),
                 4);
        return false;
    }
}

void TFormPVBalcao::GravaPedidoBalcao()
{
    if (!Editando())
        return;
    // Read before anything can change the field.
    const QString alvo = StatusAlvo();
    // A typed code still in focus is confirmed against its lookup before the save.
    if (QWidget *foco = QApplication::focusWidget(); foco && foco->window() == this)
        ConfereCodigo(foco, [this](QObject *s, quint8 tipo, QString &sql) {
            sql = SQLLookup(qobject_cast<QWidget *>(s), tipo);
        });
    kv::ValidaCobrancaPlano(inteiro("pvtccod"), inteiro("pvplpgcod"));
    // The move from the read status to the target must be allowed.
    const QString status = kv::RecusaStatusGravacao(PedidoNovo, alvo, StatusAnterior, CodigoPedido(), AlteraPedidoMapeado);
    if (!status.isEmpty())
        throw Exception(status);
    m_pedido->ValidaCodigosGravacao();
    m_pedido->ValidaItensGravacao();
    bool limiteLiberado = AutorizaDescontoEspecial;
    // A quote skips credit, consumer and index checks.
    if (alvo != QLatin1String("AP")) {
        // Either the special-discount right or a request frees the limit.
        limiteLiberado = ValidaCreditoPedido(alvo) || limiteLiberado;
        ValidaConsumidorFinal();
        m_pedido->ValidaIndiceOperacao();
    }
    ValidaDadosNFe();
    m_pedido->VerificaObrigatoriosGravacao(&DsPV);

    kv::GravacaoPedido g;
    // Fills g with the order's data and items and returns the table value used below.
    const kv::Decimal valorTabela = m_pedido->PreparaGravacao(g, alvo);
    g.novo = PedidoNovo;
    g.alteraMapeado = AlteraPedidoMapeado;
    g.usaAutorizacaoDesconto = UsaAutorizacaoDesconto && alvo != QLatin1String("AP");
    g.verificaValorMinimo = false;
    g.marcaBloqueioAutomatico = false;
    // The discount request stored on the row, read again.
    g.descontoDoPedido = kv::ValorDecimal(RetornaValor(QStringLiteral("select pvdescpvcod from pv where pvcod = :0 "
                                                                      "and pvempparcod = :1"),
                                                       QVariantList{g.pedido, g.empresa}))
                             .toInt();
    g.credito = creditoFlexPedido(alvo);
    // Overrides the flag creditoFlexPedido set with the combined result.
    g.credito.limiteLiberado = limiteLiberado;
    kv::ContextoAtendimento &a = g.atendimento;
    a.tipoOperacao = Operacao.status;
    a.statusCarregado = StatusAnterior;
    a.atendidoSoZeraOrcamento = true;
    // The locks as the company has them now.
    const QVariantList travas = RetornaValor(QStringLiteral("select conftravaprodutosemestoque, "
                                                            "conftravaprodutosemestoquecont, conf_usa_bloq_pv from conf "
                                                            "where confempparcod = :0"),
                                             CodigoEmpresa)
                                    .toList();
    // The stock locks read now, not at the screen's start.
    a.travaEstoque = travas.value(0).toString().trimmed() == QLatin1String("S");
    a.travaEstoqueContabil = travas.value(1).toString().trimmed() == QLatin1String("S");
    // Checked on the items PreparaGravacao gathered.
    const QString valores = kv::RecusaValoresPedidoBalcao(g.itens, g.credito.desconto, valorTabela);
    if (!valores.isEmpty())
        throw Exception(valores);
    // The order Ped, Map, NF, CX matches ObservacoesCarregadas.
    const QString observacoes[4] = {MemoObsPed->Text(), MemoObsMap->Text(), MemoObsNF->Text(), MemoObsCX->Text()};
    for (int i = 0; i < 4; ++i) {
        g.observacoes[i] = RemoveAcentos(observacoes[i]);
        g.observacoesCarregadas[i] = ObservacoesCarregadas[i];
    }
    // The separation question is asked before the transaction: no lock
    // waits for the user's answer.
    const bool bloqueiaSeparacao =
        travas.value(2).toString().trimmed() == QLatin1String("S") && alvo != QLatin1String("AP")
        && Mensagem(QStringLiteral("Deseja gravar pedido de venda bloqueado para separação?"), 16) == mrYes;
    g.usaBloqueioSeparacao = bloqueiaSeparacao;

    kv::PassosGravacao passos;
    // The answer given above; no prompt inside the write.
    passos.confirma = [bloqueiaSeparacao](const QString &) { return bloqueiaSeparacao; };
    passos.aplica = [this](const kv::GravacaoPedido &gravacao) {
        m_pedido->AplicaGravacao(gravacao);
        PageControl1->SetActivePageIndex(0);
    };
    // The write itself; an exception here skips the commits and every step below.
    m_tela->Grava(g, passos, DBGrid2, SaldoRCA, this);
    // The cached changes are committed only after Grava returned.
    QueryPV.CommitUpdates();
    QueryPVI.CommitUpdates();
    for (int i = 0; i < 4; ++i)
        ObservacoesCarregadas[i] = g.observacoesCarregadas[i];
    PedidoNovo = false;
    MensagemDescontosPendentes = g.bloqueouAutorizacao
                                     ? QStringLiteral("Pedido bloqueado pois existem descontos especiais ainda não "
                                                      "autorizados.")
                                     : QString();

    // After the commit: what fails is told, the save stands.
    const int pedido = g.pedido;
    const int empresa = g.empresa;
    // Read before the reload below.
    const QString canal = QueryPV.FieldByName(QStringLiteral("pvcanal"))->AsString();
    Mensagem(QStringLiteral("Pedido %1 gravado com sucesso.").arg(pedido), 8);
    if (g.totais.cortou)
        Mensagem(kv::MensagemCorteRestricao(), 8);
    if (g.totais.cortouEstoque)
        Mensagem(QStringLiteral("Houve cortes em alguns produtos, verifique a guia de itens para mais informações."),
                 8);
    // Separation needs the loading that was due: without it the order
    // stays approved, and its next save creates the loading.
    const bool carregou = aposGravacao(
        QStringLiteral("o carregamento do pedido"),
        [&] { kv::CriaCarregamentoBalcao(pedido, empresa, canal, alvo, g.status); },
        QStringLiteral("O pedido não foi enviado para separação: grave-o novamente para criar o carregamento."));
    // The save recounted its products' reservations in its transaction:
    // nothing here waits for another workstation's recount of the company.
    aposGravacao(QStringLiteral("a exibição do pedido"), [&] { AbrePedido(pedido, empresa); });
    // Told after the reload, so the message follows the order as stored.
    if (!MensagemDescontosPendentes.isEmpty())
        Mensagem(MensagemDescontosPendentes, 8);
    if (!carregou)
        return;
    bool separou = false;
    aposGravacao(QStringLiteral("o envio para separação"), [&] {
        // From the status the save left: an order another workstation moved
        // since is not sent.
        const QString recusa = kv::EnviaParaSeparacao(pedido, empresa, g.status, Editando());
        if (!recusa.isEmpty()) {
            Mensagem(recusa, 8);
            return;
        }
        separou = true;
        // Reloaded to show 'MP'.
        AbrePedido(pedido, empresa);
    });
    if (!separou)
        return;
    aposGravacao(QStringLiteral("a impressão do mapa de separação"), [&] {
        // Read again from the database; separation may have left it elsewhere.
        const QString agora = kv::StatusGravadoPedido(pedido);
        const bool bloqueado =
            RetornaValor(QStringLiteral("select pvbloq from pv where pvcod = :0 and pvempparcod = :1"),
                         QVariantList{pedido, empresa})
                .toString()
                .trimmed()
            == QLatin1String("S");
        // Only an order that went to separation has a map to print.
        if (agora == QLatin1String("MP") && !bloqueado)
            GerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"), kv::ParametrosMapaPedido(pedido));
    });
}

// --- display: the representative's debit and credit, the customer's titles
// and invoices

void TFormPVBalcao::PageControl1Change(TObject *)
{
    try {
        const int pagina = PageControl1->ActivePageIndex();
        if (pagina == 2) {
            // The debit/credit page reads on each visit.
            CarregaDebitoCreditoRCA();
        } else if (pagina == 3) {
            // Rebuilt on each visit, with interest only when the server has the function. The
            // inner join on tc leaves out titles without a charge type, and only the listed
            // statuses are shown.
            QueryExt.Close();
            QueryExt.SQL.SetText(QStringLiteral("select parcod,pardes, ") + kv::ColunasExtratoCliente(kv::JurosDisponiveis())
                                 + QStringLiteral(R"( from doc join par on docdevparcod=parcod join cli on docdevparcod=cliparcod join tc on doctccod=tccod
where docsta in ('LA','DD','DR','RE','EP','PT') and docdevparcod=:0 order by docdvenc)"));
            // The customer of the order on screen.
            QueryExt.Params[0].SetAsInteger(Cliente());
            QueryExt.Open();
        } else if (pagina == 4) {
            // The items close before their invoice query reopens.
            QueryNFI.Close();
            QueryNF.Close();
            QueryNF.SQL.SetText(QStringLiteral(
                "select nfempparcod,parcod,pardes,nfdtemi as nfdemi, nfnum,nfserie,nfvl as nfvc,nfsta,nfopnfcod,opnfdes,"
                "opnftopnfcod from nf join opnf on nfopnfcod=opnfcod join par on nfparcod=parcod where nfparcod=:0 "
                "order by nfdtemi desc"));
            QueryNF.Params[0].SetAsInteger(Cliente());
            QueryNF.Open();
        }
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormPVBalcao::QueryNFAfterScroll(TDataSet *)
{
    QueryNFI.Close();
    // No invoice: the items stay closed.
    if (QueryNF.IsEmpty())
        return;
    // The unit value is the line's value over its quantity.
    QueryNFI.SQL.SetText(QStringLiteral(
        "select procod,prodes, nfiuveun as nfipuveun,nfiqtde,(nfivl/nfiqtde) as v_un,nfivl as nfivt from nfi join pro "
        "on nfiprocod=procod where nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3"));
    QueryNFI.Params[0].SetAsInteger(QueryNF.FieldByName(QStringLiteral("parcod"))->AsInteger());
    QueryNFI.Params[1].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger());
    QueryNFI.Params[2].SetAsString(QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
    QueryNFI.Params[3].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfempparcod"))->AsInteger());
    QueryNFI.Open();
}

void TFormPVBalcao::DTPrca_d_debcredChange(TObject *)
{
    // Only while editing.
    if (Editando())
        CarregaDebitoCreditoRCA();
}

void TFormPVBalcao::CarregaDebitoCreditoRCA()
{
    const int rca = inteiro("pvrcaparcod");
    if (rca <= 0)
        return;
    const QVariantList r =
        RetornaValor(QStringLiteral("select rca_d_debcred, rcadclimite, rcausadebcred from rca where rcaparcod = :0"),
                     rca)
            .toList();
    {
        // Showing the date is no change of it.
        const QSignalBlocker semAviso(DTPrca_d_debcred);
        const QDate data = r.value(0).toDate();
        // An invalid or null date shows the minimum, which the blank special text displays as
        // empty.
        DTPrca_d_debcred->SetDate(data.isValid() ? data : DTPrca_d_debcred->minimumDate());
    }
    EditLimiteRCA->SetText(tformpvbalcao::dinheiro(kv::ValorDecimal(r.value(1))));
    CheckUsaDebCred->setChecked(r.value(2).toString().trimmed() == QLatin1String("S"));
    const std::unique_ptr<TQuery> q = AbreConsulta(QStringLiteral(R"(select dc_pv_vltab, dc_pv_vl, dc_pv_vldebcred, dc_pv_percdebcred,
  dc_fat_vltab, dc_fat_vl, dc_fat_vldebcred, dc_fat_percdebcred,
  dc_devol_vltab, dc_devol_vl, dc_devol_vldebcred, dc_devol_percdebcred,
  dc_bonif_vltab, dc_bonif_vl, dc_bonif_vldebcred, dc_bonif_percdebcred,
  dc_troca_vltab, dc_troca_vl, dc_troca_vldebcred, dc_troca_percdebcred, dc_saldo, dc_vlextra
from f_calc_debcred(:0,:1,null,null,null) where dc_rca_cod = :2)"),
                                                       QVariantList{EmpresaPedido(), rca, rca});
    // With no row every value is zero.
    const auto valor = [&q](int i) { return q->Eof() ? kv::Decimal() : q->Fields()[i]->AsDecimal(); };
    // Cell [g][c] gets column g*4+c: faturado (1), R$ Déb/Créd (2) is column 6, dc_fat_vldebcred.
    // Columns 12 to 19, bonif and troca, are not shown.
    for (int grupo = 0; grupo < 3; ++grupo)
        for (int coluna = 0; coluna < 4; ++coluna)
            EditDebCred[grupo][coluna]->SetText(tformpvbalcao::dinheiro(valor(grupo * 4 + coluna)));
    // Columns 2, 6 and 10 repeat the R$ Déb/Créd of each group.
    EditDebCredPedido->SetText(tformpvbalcao::dinheiro(valor(2)));
    EditDebCredFaturado->SetText(tformpvbalcao::dinheiro(valor(6)));
    EditDebCredDevolvido->SetText(tformpvbalcao::dinheiro(valor(10)));
    const kv::Decimal saldo = valor(20);
    EditSaldo->SetText(tformpvbalcao::dinheiro(saldo));
    // A negative balance in red.
    EditSaldo->Font()->SetColor(saldo < kv::Decimal() ? clRed : clBlack);
}
