/*
 * Drives the basket sales-order screen: it builds a header (seller, customer, payment plan,
 * collection, operation), basket rows with their pricing and discounts, order totals, and tabs
 * with customer and seller information. `m_estado` (browsing, inserting, editing) is the state
 * that `habilita` reads to enable controls. `m_pedido` holds the order being shown or typed.
 * `CarregaPedido` fills every field from the database, and `tbNovoClick` starts a blank order.
 * `AdicionaCesta` adds or replaces a row in `m_pedido.cestas`, then `totaliza` and `mostraCestas`
 * redraw it. `tbGravarClick` reads the header through `leCabecalho` and saves through
 * `kv::GravaPedidoCesta`, putting the typed state back when the save is refused. Each header code
 * field has a `TCriadorLookup` whose statement is rebuilt from the other fields at each request.
 */
#include "sales/baskets/TFormPVCB.h"

#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasTexto.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/AcoesPedidoCesta.h"
#include "sales/baskets/BuscaPedidoCesta.h"
#include "sales/baskets/ImportacaoProducaoCesta.h"
#include "sales/baskets/ImpressaoPedidoCesta.h"
#include "sales/baskets/ReservaPedidoCesta.h"
#include "sales/baskets/TFormPVCBBusca.h"
#include "sales/baskets/TFormPVCBBuscaPro.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

#include <QVariantList>

// The destructor resets this global to null, but only when it still points at the instance being
// destroyed.
TFormPVCB *FormPVCB = nullptr;
// `clienteEscolhido` calls this hook with the customer code when it refuses a customer with
// pending debts, and only when the hook has been set.
std::function<void(int cliente)> TFormPVCB::AbrirAnaliseCliente;

namespace {

using kv::Decimal;


// Forwards to `kv::EditSimples` unchanged; `leitura` is passed through as given.
TEdit *editPVCB(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura = false)
{
    return kv::EditSimples(pai, nome, x, y, largura, leitura);
}

// A header code field: its editPVCB, search button and description.
struct CampoCodigoPVCB {
    TEdit *codigo;
    TBitBtn *botao;
    TEdit *descricao;
};

// Lays out one code field from a single corner: the label at (x, y), then 18 pixels lower the
// 70-wide code edit, the search button 74 to the right and the description 102 to the right. For
// example, x=8 and y=48 give the code at (8,66), the button at (82,66) and a 300-wide description
// at (110,66).
CampoCodigoPVCB campoPVCB(QWidget *pai, const char *nome, const char *botao, const char *descricao, const char *rotulo, int x,
                int y, int largura = 300)
{
    kv::RotuloEm(pai, rotulo, x, y);
    CampoCodigoPVCB c;
    c.codigo = editPVCB(pai, nome, x, y + 18, 70);
    c.botao = kv::BotaoBusca(pai, botao, x + 74, y + 18);
    c.descricao = kv::CaixaDescricao(pai, descricao, x + 102, y + 18, largura);
    return c;
}

// The default mask gives two decimals with no thousands separator; callers pass "#,##0.00" where
// grouping is wanted.
QString formataPVCB(const Decimal &d, const char16_t *mascara = u"#0.00")
{
    return d.format(mascara);
}

// The three product search modes, in the order `AvancaModoBusca` cycles them; the constructor only
// restores a saved caption that is one of these.
const char *const modosBuscaPVCB[] = {"Pro.", "Ref.", "C.B."};

} // namespace

TFormPVCB::TFormPVCB(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPVCB"));
    SetCaption(QStringLiteral("Pedido de Venda Cesta Básica"));
    resize(1000, 700);
    SetKeyPreview(true);

    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 0, 1000, 40);
    // Pairs each toolbar member pointer with its object name and caption, so one loop creates
    // every button and fills the members in array order.
    const struct {
        TToolButton **botao;
        const char *nome, *titulo;
    } botoes[] = {{&tbNovo, "tbNovo", "&Novo"},
                  {&tbAlterar, "tbAlterar", "&Alterar"},
                  {&tbGravar, "tbGravar", "&Gravar"},
                  {&tbExcluir, "tbExcluir", "&Excluir"},
                  {&tbImportarOP, "tbImportarOP", "Importar Proposta"},
                  {&tbBuscar, "tbBuscar", "&Buscar"},
                  {&tbImprimir, "tbImprimir", "&Impr.&Pedido"},
                  {&tbMapear, "tbMapear", "Impr.&Mapa"},
                  {&tbReservar, "tbReservar", "Reservar"},
                  {&tbAjuda, "tbAjuda", "A&juda"},
                  {&tbSair, "tbSair", "&Sair"}};
    for (const auto &b : botoes)
        *b.botao = new TToolButton(ToolBar1, QString::fromLatin1(b.nome), QString::fromUtf8(b.titulo));
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbImportarOP->OnClick = [this](TObject *s) { tbImportarOPClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbMapear->OnClick = [this](TObject *s) { tbMapearClick(s); };
    tbReservar->OnClick = [this](TObject *s) { tbReservarClick(s); };
    // Going through `Close` lets `OnCloseQuery` stop the exit while an order is being typed.
    tbSair->OnClick = [this](TObject *) { Close(); };

    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(4, 44, 220, 24);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(4, 72, 990, 440);
    const char *const abas[] = {"Pedido",
                                "Itens do Pedido",
                                "Itens da Cesta Básica",
                                "Débito/Crédito do Vendedor",
                                "Extrato Financeiro do Cliente",
                                "Histórico de Compras do Cliente",
                                "Mensagem de Gravação"};
    // The tab indices are fixed by this array: `MostraInformacao` loads data for pages 3, 4 and 5,
    // and `focaCampo` switches between pages 0 and 1.
    for (int i = 0; i < 7; ++i)
        Paginas[i] = new TTabSheet(PageControl1, QString::fromUtf8(abas[i]));

    // All four builders run before the settings read, because `bbPro` (created in `montaItens`)
    // gets its saved caption below and `habilita` touches controls on every page.
    montaCabecalho();
    montaItens();
    montaTotais();
    montaInformacoes();

    // Settings of the company and the user.
    const QVariantList conf =
        RetornaValor(QStringLiteral("select conf_usa_cortes, conf_altera_pp, conf_usa_qtde_frac, "
                                    "conftravaprodutosemestoque from conf where confempparcod = :0"),
                     CodigoEmpresa)
            .toList();
    // A setting is on only when its trimmed text is "S"; a missing settings row yields empty
    // values, so every flag stays off.
    m_usaCortes = conf.value(0).toString().trimmed() == QLatin1String("S");
    m_alteraPP = conf.value(1).toString().trimmed() == QLatin1String("S");
    m_qtdeFrac = conf.value(2).toString().trimmed() == QLatin1String("S");
    m_travaEstoque = conf.value(3).toString().trimmed() == QLatin1String("S");
    // Restores the product search mode saved by the destructor; an unknown saved value leaves the
    // default "Pro." caption.
    const QString modo = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    for (const char *m : modosBuscaPVCB)
        if (modo == QLatin1String(m))
            bbPro->SetCaption(modo);

    // With key preview on, the Down arrow cycles the product search mode from any control. Escape
    // while typing an order asks before dropping the changes. Both keys are zeroed so they go no
    // further.
    OnKeyDown = [this](TObject *s, quint16 &key, TShiftState shift) {
        if (key == VK_DOWN) {
            AvancaModoBusca();
            key = 0;
            return;
        }
        if (key == VK_ESCAPE && Editando()) {
            key = 0;
            if (kv::confirmaDesistencia())
                Cancela();
            return;
        }
        FormKeyDown(s, key, shift);
    };
    // Enter in the operation code or the quantity is left to those fields' own handlers, which
    // validate the operation or add the basket, instead of the form's default Enter handling.
    OnKeyPress = [this](TObject *s, QChar &key) {
        // The operation code and the quantity handle Enter themselves.
        if (key == QChar(13) && (DBEdit8->Focused() || EditQtde->Focused()))
            return;
        FormKeyPress(s, key);
    };
    // Loading code 0 blanks every field, so the screen opens with no order shown.
    OnShow = [this](TObject *s) {
        FormShow(s);
        CarregaPedido(0);
    };
    // The form closes freely when nothing is being typed. On "yes" it closes only if the save took
    // the form out of edit mode; a refused save restores `m_estado`, which keeps the form open.
    // "No" cancels, and any other answer cancels the close.
    OnCloseQuery = [this](TObject *, bool &pode) {
        if (!Editando())
            return;
        switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
        case mrYes:
            tbGravarClick(tbGravar);
            pode = !Editando();
            break;
        case mrNo:
            Cancela();
            break;
        default:
            pode = false;
        }
    };
    // Only an alteration (`Estado::Editando`) holds the in-use mark that `tbAlterarClick` obtains,
    // so only then is it released; a new order never took one.
    OnClose = [this](TObject *s, TCloseAction &a) {
        if (m_pedido.codigo > 0 && m_estado == Estado::Editando)
            MarcaRegistroEmUso(false, QStringLiteral("pedido"), m_pedido.codigo, 0);
        FormClose(s, a);
    };
    habilita();
}

TFormPVCB::~TFormPVCB()
{
    // Persists the current search mode so the next instance starts in it.
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), bbPro->Caption());
    if (FormPVCB == this)
        FormPVCB = nullptr;
}

void TFormPVCB::DefineModo(const QVariant &modo)
{
    // An empty mode keeps the channel already set.
    if (!modo.toString().isEmpty())
        m_canal = modo.toString();
}

void TFormPVCB::montaCabecalho()
{
    QWidget *p = Paginas[0];
    LabelRCA = kv::RotuloEm(p, "R.C.A.", 8, 4);
    // The R.C.A. field gets an empty label because `LabelRCA` is already placed at the same spot.
    const CampoCodigoPVCB rca = campoPVCB(p, "DBEdit1", "bbRCA", "EditRCADes", "", 8, 4);
    DBEdit1 = rca.codigo, bbRCA = rca.botao, EditRCADes = rca.descricao;
    const CampoCodigoPVCB cli = campoPVCB(p, "DBEdit4", "bbCli", "EditCliDes", "Cliente", 8, 48);
    DBEdit4 = cli.codigo, bbCli = cli.botao, EditCliDes = cli.descricao;
    sbCli = kv::BotaoMais(p, "sbCli", 412, 66);
    EditCNPJCPFDes = editPVCB(p, "EditCNPJCPFDes", 440, 66, 130, true);
    EditFantDes = editPVCB(p, "EditFantDes", 574, 66, 180, true);
    kv::RotuloEm(p, "Limite", 760, 48);
    EditLimDes = editPVCB(p, "EditLimDes", 760, 66, 90, true);
    kv::RotuloEm(p, "Disponível", 854, 48);
    EditLimDispDes = editPVCB(p, "EditLimDispDes", 854, 66, 90, true);
    const CampoCodigoPVCB pp = campoPVCB(p, "DBEdit7", "bbPP", "EditCPDes", "Plano de Pagamento", 8, 92);
    DBEdit7 = pp.codigo, bbPP = pp.botao, EditCPDes = pp.descricao;
    const CampoCodigoPVCB tc = campoPVCB(p, "DBEdit6", "bbTC", "EditTCDes", "Cobrança", 8, 136);
    DBEdit6 = tc.codigo, bbTC = tc.botao, EditTCDes = tc.descricao;
    const CampoCodigoPVCB op = campoPVCB(p, "DBEdit8", "bbOPNF", "EditOPNFDes", "Operação", 8, 180);
    DBEdit8 = op.codigo, bbOPNF = op.botao, EditOPNFDes = op.descricao;
    kv::RotuloEm(p, "Programado P/", 440, 92);
    DBEditProgramado = editPVCB(p, "DBEditProgramado", 440, 110, 90);
    kv::RotuloEm(p, "Ped.Cliente", 540, 92);
    DBEditPedCli = editPVCB(p, "DBEditPedCli", 540, 110, 160);
    DBEditPedCli->SetMaxLength(40);
    // The radio order maps to freight codes "0", "1", "2" and "9" in `leCabecalho` and
    // `CarregaPedido`; -1 starts with no choice.
    RadioTipoFrete = kv::EscolhaEm(p, "RadioTipoFrete", "Tipo de Frete",
                                   {QStringLiteral("Emitente"), QStringLiteral("Destinatário"),
                                    QStringLiteral("Terceiros"), QStringLiteral("Sem Frete")},
                                   -1, 440, 140, 260, 2);
    // The radio order maps to statuses "AP", "AA", "MP" and "MT" in `CarregaPedido`; only the
    // first two are written back by `leCabecalho`.
    RadioTipoPedido = kv::EscolhaEm(p, "RadioTipoPedido", "Tipo Pedido",
                                    {QStringLiteral("Orçamento"), QStringLiteral("Venda"), QStringLiteral("Separando"),
                                     QStringLiteral("No caixa")},
                                    1, 710, 92, 240, 2);
    CheckBloqueado = kv::CaixaEm(p, "CheckBloqueado", "Bloqueado", 710, 180, 100);

    PanelObs = new TPanel(p);
    PanelObs->SetName(QStringLiteral("PanelObs"));
    PanelObs->SetBounds(8, 228, 960, 180);
    PageControl2 = new TPageControl(PanelObs);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetBounds(4, 4, 950, 170);
    const struct {
        TMemo **memo;
        const char *nome, *titulo;
    } memos[] = {{&MemoObsNF, "MemoObsNF", "Observação da Nota Fiscal"},
                 {&MemoObsPed, "MemoObsPed", "Observação do Pedido"},
                 {&MemoObsMapa, "MemoObsMapa", "Observação do Mapeamento"}};
    // Each memo sits in its own tab, in the order NF, order, map; `CarregaPedido` retitles
    // `PageControl2` pages by this same index order.
    for (const auto &m : memos) {
        auto *aba = new TTabSheet(PageControl2, QString::fromUtf8(m.titulo));
        *m.memo = new TMemo(aba);
        (*m.memo)->SetName(QString::fromLatin1(m.nome));
        (*m.memo)->SetBounds(2, 2, 940, 130);
    }

    // The screen's own handlers are bound first: the lookup binders keep
    // them and call the button's when a code field is left holding text.
    bbRCA->OnClick = [this](TObject *s) {
        // A new R.C.A. clears the customer and the fields that come from it, and reloads the
        // product clause for that seller.
        if (Editando() && m_lookupRCA->ExecutarLookup(s))
            rcaEscolhido();
    };
    bbCli->OnClick = [this](TObject *s) {
        if (!Editando())
            return;
        // The customer lookup statement is built from the R.C.A. code, so a customer cannot be
        // searched before a seller is given.
        if (codigoDe(DBEdit1) <= 0) {
            Mensagem(QStringLiteral("Informe o R.C.A.."), 4);
            DBEdit4->Clear();
            DBEdit1->SetFocus();
            return;
        }
        if (m_lookupCli->ExecutarLookup(s))
            clienteEscolhido();
    };
    // Plan and collection lookups are filtered by customer. Without one, this guard clears the
    // dependent code field, shows the message and sends focus to the customer field.
    const auto exigeCliente = [this](TEdit *codigo, const QString &texto) {
        if (codigoDe(DBEdit4) > 0)
            return true;
        Mensagem(texto, 4);
        codigo->Clear();
        DBEdit4->SetFocus();
        return false;
    };
    bbPP->OnClick = [this, exigeCliente](TObject *s) {
        // The plan is searched only when the company setting allows it to change and a customer is
        // present.
        if (planoAlteravel() && exigeCliente(DBEdit7, QStringLiteral("Informe o cliente."))
            && m_lookupPP->ExecutarLookup(s))
            planoEscolhido();
    };
    bbTC->OnClick = [this, exigeCliente](TObject *s) {
        // `s` is the button on a click and the code field when the lookup runs on exit;
        // `cobrancaEscolhida` runs the boleto checks only on the exit path.
        const bool botao = s == bbTC;
        if (Editando()
            && exigeCliente(DBEdit6, botao ? QStringLiteral("Informe o cliente") : QStringLiteral("Informe o cliente."))
            && m_lookupTC->ExecutarLookup(s))
            cobrancaEscolhida(botao);
    };
    bbOPNF->OnClick = [this](TObject *s) {
        // Leaving the field validates nothing: only Enter and the button do.
        if (Editando() && s == bbOPNF && m_lookupOPNF->ExecutarLookup(s))
            operacaoEscolhida();
    };
    // Only digits and backspace reach the operation field. Enter validates while editing; an empty
    // code skips the lookup but still reloads the operation type and moves on to the product code.
    DBEdit8->OnKeyPress = [this](TObject *, QChar &k) {
        if (k != QChar(13)) {
            if (!k.isDigit() && k != QChar(8))
                k = QChar(0);
            return;
        }
        if (!Editando())
            return;
        k = QChar(0);
        if (DBEdit8->Text().trimmed().isEmpty() || m_lookupOPNF->ExecutarLookup(DBEdit8)) {
            operacaoEscolhida();
            EditProCod->SetFocus();
        }
    };
    // The statements follow what the header already has.
    const auto provedor = [this](std::function<kv::SqlCampoCesta()> sql) {
        // Tipo 1 asks for the by-code statement and any other value for the search statement.
        // Calling `sql()` at each request rebuilds the statement from the fields' values at that
        // moment.
        return [sql](QObject *, quint8 tipo, QString &texto) {
            const kv::SqlCampoCesta s = sql();
            texto = tipo == 1 ? s.porCodigo : s.busca;
        };
    };
    m_lookupRCA = new TCriadorLookup(DBEdit1, {EditRCADes}, bbRCA,
                                     provedor([this] { return kv::SqlRCACesta(codigoDe(DBEdit4)); }));
    m_lookupCli = new TCriadorLookup(DBEdit4, {EditCliDes}, bbCli,
                                     provedor([this] { return kv::SqlClienteCesta(codigoDe(DBEdit1)); }));
    m_lookupPP = new TCriadorLookup(DBEdit7, {EditCPDes}, bbPP,
                                    provedor([this] { return kv::SqlPlanoCesta(codigoDe(DBEdit4)); }));
    m_lookupTC = new TCriadorLookup(DBEdit6, {EditTCDes}, bbTC,
                                    provedor([this] { return kv::SqlCobrancaCesta(codigoDe(DBEdit4)); }));
    // The operation list depends on whether the order already has basket rows, on the loaded
    // operation type and on `m_sufixo`, which `clienteEscolhido` sets from the customer's document
    // length.
    m_lookupOPNF = new TCriadorLookup(DBEdit8, {EditOPNFDes}, bbOPNF, provedor([this] {
                                          return kv::SqlOperacaoCesta(!m_pedido.cestas.isEmpty(), m_tipoOperacao,
                                                                      m_sufixo);
                                      }));
    // Customer search rows whose clibloq column is "S" are shown highlighted with the given value.
    m_lookupCli->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), 255);
}

void TFormPVCB::montaItens()
{
    QWidget *p = Paginas[1];
    GroupBoxEntrada = new TGroupBox(p, QString());
    GroupBoxEntrada->SetName(QStringLiteral("GroupBoxEntrada"));
    GroupBoxEntrada->SetBounds(4, 4, 970, 130);
    QWidget *g = GroupBoxEntrada;
    kv::RotuloEm(g, "Produto", 8, 8);
    EditProCod = editPVCB(g, "EditProCod", 8, 26, 90);
    bbPro = new TBitBtn(g, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(100, 26, 40, 22);
    // The arrow button cycles the search mode like the Down key does.
    bbseta = new TBitBtn(g, QStringLiteral("v"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(142, 26, 20, 22);
    EditProDes = editPVCB(g, "EditProDes", 166, 26, 300, true);
    kv::RotuloEm(g, "Embalagem", 470, 8);
    EditEmbDes = editPVCB(g, "EditEmbDes", 470, 26, 120, true);
    kv::RotuloEm(g, "Un", 594, 8);
    EditUn = editPVCB(g, "EditUn", 594, 26, 40, true);
    kv::RotuloEm(g, "Master", 638, 8);
    EditMaster = editPVCB(g, "EditMaster", 638, 26, 50, true);
    // The hidden packaging code is, together with the product code, the key a basket row is
    // matched by; searches and reloads fill it.
    EditUVECod = editPVCB(g, "EditUVECod", 692, 26, 40, true);
    EditUVECod->SetVisible(false);
    const struct {
        TEdit **e;
        const char *nome, *rotulo;
        bool leitura;
    } valores[] = {{&EditVlProduto, "EditVlProduto", "Vl.Produto", true},
                   {&EditVlVenda, "EditVlVenda", "Vl.Venda", false},
                   {&EditPercDescAplicado, "EditPercDescAplicado", "%Desc.Aplicado", false},
                   {&EditVlUnit, "EditVlUnit", "Vl.Unit", true},
                   {&EditEstoque, "EditEstoque", "Estoque", true},
                   {&EditPercDesc, "EditPercDesc", "%Desc", true},
                   {&EditPercAum, "EditPercAum", "%Aum", true},
                   {&EditAppSigla, "EditAppSigla", "Sigla", true},
                   {&EditQtde, "EditQtde", "Quantidade", false}};
    // Nine fields 96 pixels apart from x=8 leave the last at 776 and x at 872 after the loop, so
    // the price-origin button lands at 872 and the basket button at 966.
    int x = 8;
    for (const auto &v : valores) {
        kv::Rotulo(g, QString::fromUtf8(v.rotulo), x, 56);
        *v.e = editPVCB(g, v.nome, x, 74, 90, v.leitura);
        x += 96;
    }
    bbOrigemPreco = new TBitBtn(g, QStringLiteral("Origem Preço"));
    bbOrigemPreco->SetName(QStringLiteral("bbOrigemPreco"));
    bbOrigemPreco->SetBounds(x, 72, 90, 24);
    sbCesta = new TSpeedButton(g, QStringLiteral("Cesta"));
    sbCesta->SetName(QStringLiteral("sbCesta"));
    sbCesta->SetBounds(x + 94, 72, 50, 24);
    // The add-basket dialog adds to an order's item rows; this order keeps
    // its basket in one row of its own and explodes it at the save.
    sbCesta->SetVisible(false);

    DBGrid2 = new TStringGrid(p);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(4, 140, 970, 260);
    // Twelve columns, matching the twelve cells `mostraCestas` writes per row.
    DBGrid2->SetColCount(12);
    DBGrid2->SetTitles({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Embalagem"),
                        QStringLiteral("Un"), QStringLiteral("Qtde"), QStringLiteral("Qtde.Ate"),
                        QStringLiteral("Vl.Tab"), QStringLiteral("%Desc"), QStringLiteral("Vl.Desc"),
                        QStringLiteral("Vl.Unit"), QStringLiteral("Vl.Venda"), QStringLiteral("Total")});

    QWidget *c = Paginas[2];
    DBGridComponentes = new TStringGrid(c);
    DBGridComponentes->SetName(QStringLiteral("DBGridComponentes"));
    DBGridComponentes->SetBounds(4, 4, 970, 360);
    // Seven columns, matching the seven cells `mostraComponentes` writes per component.
    DBGridComponentes->SetColCount(7);
    DBGridComponentes->SetTitles({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Embalagem"),
                                  QStringLiteral("Un"), QStringLiteral("Qtde"), QStringLiteral("%Desc"),
                                  QStringLiteral("Vl.Venda")});
    kv::RotuloEm(c, "Nº Itens", 4, 370);
    EditNumItens = editPVCB(c, "EditNumItens", 60, 368, 60, true);
    kv::RotuloEm(c, "Total Cesta", 130, 370);
    EditTotalCesta = editPVCB(c, "EditTotalCesta", 210, 368, 100, true);

    MemoResposta = new TMemo(Paginas[6]);
    MemoResposta->SetName(QStringLiteral("MemoResposta"));
    MemoResposta->SetBounds(4, 4, 970, 400);
    MemoResposta->SetReadOnly(true);

    EditProCod->OnEnter = [this](TObject *) { EditProCod->SelectAll(); };
    // The product's details are cleared only when the user types, so values set by code (search,
    // reload, import) are not wiped when their `SetText` fires this event.
    EditProCod->OnChange = [this](TObject *) {
        if (!EditProCod->Focused())
            return;
        for (TEdit *e : {EditProDes, EditEmbDes, EditUVECod, EditMaster})
            e->Clear();
    };
    // A space opens the product search. In "Pro." mode the code is numeric, so only digits,
    // backspace and Enter pass; the other modes take any text.
    EditProCod->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            k = QChar(0);
            BuscaProduto();
        } else if (bbPro->Caption() == QLatin1String("Pro.") && !k.isDigit() && k != QChar(8) && k != QChar(13)) {
            k = QChar(0);
        }
    };
    EditProCod->OnExit = [this](TObject *) { ProdutoSaida(); };
    bbPro->OnClick = [this](TObject *) { BuscaProduto(); };
    bbseta->OnClick = [this](TObject *) { AvancaModoBusca(); };
    // Values and quantities take a point as the decimal comma, as every
    // value field does; a whole quantity is refused when the basket is added.
    const auto filtroValor = [](TEdit *e, bool menos) {
        return [e, menos](TObject *, QChar &k) { FiltraValor(k, e->Text(), menos, false); };
    };
    EditVlVenda->OnKeyPress = filtroValor(EditVlVenda, false);
    EditPercDescAplicado->OnKeyPress = filtroValor(EditPercDescAplicado, true);
    // Enter in the quantity adds the basket; every other key goes through the value filter.
    EditQtde->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar(0);
            AdicionaCesta();
        } else {
            FiltraValor(k, EditQtde->Text(), false, false);
        }
    };
    // Typing a sale price recomputes the applied discount against the table value, then the unit
    // value as sale price over the divisor (1 when the divisor is not positive). For example, a
    // sale of 12.00 with divisor 6 shows 2.00. It does nothing without a loaded price or with a
    // zero table value.
    EditVlVenda->OnExit = [this](TObject *) {
        if (!m_preco || valorDe(EditVlProduto) <= Decimal())
            return;
        if (EditVlVenda->Text().trimmed().isEmpty())
            EditVlVenda->SetText(QStringLiteral("0"));
        EditPercDescAplicado->SetText(
            formataPVCB(kv::DescontoAplicadoCesta(valorDe(EditVlProduto), valorDe(EditVlVenda))));
        const Decimal div = m_preco->divUnit > Decimal() ? m_preco->divUnit : Decimal(1);
        EditVlUnit->SetText(formataPVCB((valorDe(EditVlVenda) / div).round(2)));
    };
    // The inverse of the sale-price exit: a typed discount gives the sale price from the table
    // value, then the unit value by the same divisor rule.
    EditPercDescAplicado->OnExit = [this](TObject *) {
        if (!m_preco || valorDe(EditVlProduto) <= Decimal())
            return;
        if (EditPercDescAplicado->Text().trimmed().isEmpty())
            EditPercDescAplicado->SetText(QStringLiteral("0"));
        EditVlVenda->SetText(
            formataPVCB(kv::VendaDoDescontoCesta(valorDe(EditVlProduto), valorDe(EditPercDescAplicado))));
        const Decimal div = m_preco->divUnit > Decimal() ? m_preco->divUnit : Decimal(1);
        EditVlUnit->SetText(formataPVCB((valorDe(EditVlVenda) / div).round(2)));
    };
    // Checks the header and product in order and stops at the first missing one; only when all are
    // present does it show the loaded price's own origin message.
    bbOrigemPreco->OnClick = [this](TObject *) {
        const struct {
            bool falta;
            const char *texto;
        } faltas[] = {{codigoDe(DBEdit1) <= 0, "Selecione o RCA."},
                      {codigoDe(DBEdit4) <= 0, "Selecione o Cliente."},
                      {codigoDe(DBEdit7) <= 0, "Selecione o plano de pagamento."},
                      {codigoDe(EditProCod) <= 0, "Selecione o Produto."},
                      {codigoDe(EditUVECod) <= 0, "Selecione a Embalagem."}};
        for (const auto &f : faltas)
            if (f.falta) {
                Mensagem(QString::fromUtf8(f.texto), 4);
                return;
            }
        if (m_preco)
            Mensagem(m_preco->mensagem, 8);
    };
    // A double-click puts the first row's product and packaging back in the entry fields and lets
    // `linhaExistente` ask whether to alter or delete it.
    DBGrid2->OnDblClick = [this](TObject *) {
        if (Editando() && !m_pedido.cestas.isEmpty()) {
            const kv::LinhaCestaPedido &l = m_pedido.cestas.first();
            EditProCod->SetText(QString::number(l.produto));
            EditUVECod->SetText(QString::number(l.embalagem));
            linhaExistente();
        }
    };
}

void TFormPVCB::montaTotais()
{
    auto *t = new TPanel(this);
    t->SetName(QStringLiteral("PanelTotais"));
    t->SetBounds(4, 516, 990, 60);
    const struct {
        TEdit **e;
        const char *nome, *rotulo;
        bool leitura;
    } totais[] = {{&EditVlDesc, "EditVlDesc", "%Desc", false},
                  {&EditDescValor, "EditDescValor", "(R$)Desc", false},
                  {&EditSubTotal, "EditSubTotal", "Sub.Total", true},
                  {&EditFrete, "EditFrete", "(+)Frete", false},
                  {&EditSeguro, "EditSeguro", "(+)Seguro", false},
                  {&EditTotal, "EditTotal", "Total", true},
                  {&EditTotalAte, "EditTotalAte", "Total.Atendido", true},
                  {&EditIndice, "EditIndice", "Índice", false},
                  {&EditFlexSaldo, "EditFlexSaldo", "Saldo", true},
                  {&EditFlexDisponivel, "EditFlexDisponivel", "Disponível", true}};
    // Ten total fields, laid 96 pixels apart from x=4.
    int x = 4;
    for (const auto &c : totais) {
        kv::Rotulo(t, QString::fromUtf8(c.rotulo), x, 4);
        *c.e = editPVCB(t, c.nome, x, 22, 90, c.leitura);
        x += 96;
    }
    EditTotal->SetColor(clInfoBk);
    EditTotal->SetTabStop(false);

    auto *strip = new TPanel(this);
    strip->SetName(QStringLiteral("PanelTopo"));
    strip->SetBounds(4, 580, 990, 30);
    EditClides2 = editPVCB(strip, "EditClides2", 4, 4, 360, true);
    Editlpcod = editPVCB(strip, "Editlpcod", 368, 4, 50, true);
    Editlpdes = editPVCB(strip, "Editlpdes", 422, 4, 200, true);
    EditOP = editPVCB(strip, "EditOP", 626, 4, 80, true);
    EditProposta = editPVCB(strip, "EditProposta", 710, 4, 80, true);

    // Remembering the text on entry lets the exit handlers skip work when nothing changed and put
    // the old value back when a discount is refused.
    EditVlDesc->OnEnter = [this](TObject *) { m_percLembrado = EditVlDesc->Text(); };
    EditVlDesc->OnExit = [this](TObject *) { AplicaDescontoPercentual(); };
    EditDescValor->OnEnter = [this](TObject *) { m_valorLembrado = EditDescValor->Text(); };
    EditDescValor->OnExit = [this](TObject *) { AplicaDescontoValor(); };
    // Each filter reads its own edit's text, captured by the lambda, so one loop serves all five
    // fields.
    for (TEdit *e : {EditVlDesc, EditDescValor, EditFrete, EditSeguro, EditIndice})
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
}

int TFormPVCB::codigoDe(TEdit *e) const
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(e->Text());
}

Decimal TFormPVCB::valorDe(TEdit *e) const
{
    // A text that is no number is refused where it is taken, never read as 0.
    return TextoParaValor(e->Text());
}

void TFormPVCB::habilita()
{
    const bool editando = Editando();
    const bool inserindo = m_estado == Estado::Inserindo;
    // Without a rights provider the rights are empty strings, so new, alter, delete and import
    // stay disabled; each right is on only when its trimmed text is "S".
    const kv::DireitosRotina direitos = kv::DireitosRotinaAtual ? kv::DireitosRotinaAtual() : kv::DireitosRotina{};
    const auto pode = [](const QString &s) { return s.trimmed() == QLatin1String("S"); };
    tbNovo->SetEnabled(!editando && pode(direitos.privi));
    tbAlterar->SetEnabled(!editando && m_pedido.codigo > 0 && pode(direitos.priva));
    tbGravar->SetEnabled(editando);
    tbBuscar->SetEnabled(!editando);
    tbSair->SetEnabled(true);
    const bool mostrado = !editando && m_pedido.codigo > 0;
    // A deleted order (status "EX") cannot be deleted again.
    tbExcluir->SetEnabled(mostrado && m_pedido.status != QLatin1String("EX") && pode(direitos.prive));
    for (TToolButton *b : {tbImprimir, tbMapear, tbReservar})
        b->SetEnabled(mostrado);
    tbImportarOP->SetEnabled(!editando && pode(direitos.privi));
    tbAjuda->SetEnabled(false);
    // The seller and customer can change only on a new order with no basket row yet, since the
    // row's prices and the product clause were derived from them.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, DBEdit4, bbRCA, bbCli})
        dynamic_cast<TControl *>(w)->SetEnabled(inserindo && m_pedido.cestas.isEmpty());
    // The plan comes from the customer; the company's setting alone lets
    // the seller change it, on a new order as on an alteration.
    DBEdit7->SetReadOnly(!planoAlteravel());
    bbPP->SetEnabled(planoAlteravel());
    for (TControl *c : std::initializer_list<TControl *>{bbOPNF, bbTC, sbCli, DBEdit6, DBEdit8, DBEditProgramado,
                                                         DBEditPedCli, RadioTipoFrete, RadioTipoPedido,
                                                         CheckBloqueado})
        c->SetEnabled(editando);
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa})
        m->SetReadOnly(!editando);
    for (TControl *c : std::initializer_list<TControl *>{EditProCod, EditVlVenda, EditPercDescAplicado, EditQtde,
                                                         bbPro, bbseta, bbOrigemPreco, EditVlDesc, EditDescValor,
                                                         EditFrete, EditSeguro, EditIndice})
        c->SetEnabled(editando);
    // Read-only display fields share the info background colour; they are enabled with the form
    // but cannot be typed into.
    for (TEdit *e : {EditProDes, EditEmbDes, EditUn, EditMaster, EditEstoque, EditVlUnit, EditVlProduto, EditAppSigla,
                     EditPercDesc, EditPercAum}) {
        e->SetEnabled(editando);
        e->SetColor(clInfoBk);
    }
}

// Starts a blank order: fresh `m_pedido`, server date as the programmed date, no remembered notes
// or loaded price, and the logged user as seller.
void TFormPVCB::tbNovoClick(TObject *)
{
    if (Editando())
        return;
    PageControl1->SetActivePageIndex(0);
    m_pedido = kv::PedidoCestaGravacao();
    m_pedido.programado = DataHoraServidor().date();
    m_lembradas = {};
    m_preco.reset();
    m_estado = Estado::Inserindo;
    for (TEdit *e : {DBEdit1, EditRCADes, DBEdit7, EditCPDes, DBEdit6, EditTCDes, DBEditPedCli, EditFrete, EditSeguro,
                     EditIndice, EditVlDesc, EditDescValor})
        e->Clear();
    limpaCliente();
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa, MemoResposta})
        m->SetText(QString());
    // The operation shown is the default carried by a fresh `PedidoCestaGravacao`.
    DBEdit8->SetText(QString::number(m_pedido.operacao));
    DBEditProgramado->SetText(m_pedido.programado.toString(QStringLiteral("dd/MM/yyyy")));
    RadioTipoFrete->SetItemIndex(-1);
    RadioTipoPedido->SetItemIndex(1);
    CheckBloqueado->SetChecked(false);
    PanelCodigo->SetCaption(QStringLiteral(" Código => 0"));
    if (TStatusPanel *peso = StatusBar1->Panels(2))
        peso->SetText(QString());
    EditSubTotal->SetText(QStringLiteral("0,00"));
    EditTotal->SetText(QStringLiteral("0,00"));
    EditTotalAte->SetText(QStringLiteral("0,00"));
    mostraCestas();
    // Counter mode: the logged user sells.
    const int usuario = CodigoUsuario;
    DBEdit1->SetText(QString::number(usuario));
    EditRCADes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), usuario).toString());
    m_clausulaRCA = kv::ClausulaProdutosRCACesta(usuario);
    carregaOperacao();
    // Until a customer is chosen, the operation list is restricted as for a CPF customer.
    m_sufixo = QStringLiteral(" and eol_vende_cpf = 'S' ");
    // The seller's flex balance comes from a database function for type "FCC"; `mostraDisponivel`
    // then shows it minus the order's discount.
    m_flex = kv::ValorDecimal(RetornaValor(QStringLiteral("select f_calc_debcred(:0,:1,:2)"),
                                           QVariantList{CodigoEmpresa, usuario, QStringLiteral("FCC")}));
    EditFlexSaldo->SetText(formataPVCB(m_flex, u"#,##0.00"));
    mostraDisponivel();
    habilita();
    DBEdit4->SetFocus();
}

void TFormPVCB::tbAlterarClick(TObject *)
{
    if (Editando() || m_pedido.codigo <= 0)
        return;
    try {
        // The call may refuse the alteration by throwing; the form then stays in browse mode and
        // only shows the message.
        kv::AlteraPedidoCesta(m_pedido.codigo, CodigoEmpresa, FuncionarioUsuario().toInt());
    } catch (const Exception &e) {
        Mensagem(e.Message(), 8);
        return;
    }
    m_estado = Estado::Editando;
    habilita();
}

void TFormPVCB::Cancela()
{
    // Releases the in-use mark taken by `tbAlterarClick`; a new order took none.
    if (m_estado == Estado::Editando && m_pedido.codigo > 0)
        MarcaRegistroEmUso(false, QStringLiteral("pedido"), m_pedido.codigo, 0);
    // An alteration reloads the stored order, discarding the typed changes; a new order reloads
    // code 0, which blanks the screen.
    const int codigo = m_estado == Estado::Editando ? m_pedido.codigo : 0;
    m_estado = Estado::Navegando;
    CarregaPedido(codigo);
}

void TFormPVCB::leCabecalho()
{
    // Copies the header fields into `m_pedido` just before a save; until then `m_pedido`'s header
    // keeps its loaded values.
    m_pedido.rca = codigoDe(DBEdit1);
    m_pedido.cliente = codigoDe(DBEdit4);
    m_pedido.plano = codigoDe(DBEdit7);
    m_pedido.cobranca = codigoDe(DBEdit6);
    m_pedido.operacao = codigoDe(DBEdit8);
    m_pedido.programado = QDate::fromString(DBEditProgramado->Text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    m_pedido.pedidoCliente = DBEditPedCli->Text();
    m_pedido.bloqueado = CheckBloqueado->Checked() ? QStringLiteral("S") : QStringLiteral("N");
    const char *const fretes[] = {"0", "1", "2", "9"};
    const int frete = RadioTipoFrete->ItemIndex();
    // With no freight choice (index -1) the code stored is "C".
    m_pedido.tipoFrete = frete >= 0 && frete < 4 ? QString::fromLatin1(fretes[frete]) : QStringLiteral("C");
    // Only the first two order types set the status; "Separando" and "No caixa" leave the loaded
    // status as it was.
    if (RadioTipoPedido->ItemIndex() == 0)
        m_pedido.status = QStringLiteral("AP");
    else if (RadioTipoPedido->ItemIndex() == 1)
        m_pedido.status = QStringLiteral("AA");
    m_pedido.frete = valorDe(EditFrete);
    m_pedido.seguro = valorDe(EditSeguro);
    m_pedido.indice = valorDe(EditIndice);
    m_pedido.percDesc = valorDe(EditVlDesc);
    m_pedido.observacoes = {MemoObsPed->Text(), MemoObsMapa->Text(), MemoObsNF->Text()};
}

void TFormPVCB::focaCampo(const QString &campoPVCB)
{
    // Maps the field name carried by a save refusal to a control: the total and discount names
    // select page 1, every other name page 0. Only three names move the focus.
    PageControl1->SetActivePageIndex(campoPVCB == QLatin1String("pvvltotal") || campoPVCB == QLatin1String("pvvldesc") ? 1 : 0);
    if (campoPVCB == QLatin1String("pvtccod"))
        DBEdit6->SetFocus();
    else if (campoPVCB == QLatin1String("pvvldesc"))
        EditDescValor->SetFocus();
    else if (campoPVCB == QLatin1String("pvvltotal"))
        EditTotal->SetFocus();
}

void TFormPVCB::tbGravarClick(TObject *)
{
    if (!Editando())
        return;
    // A typed code the header does not know stops the save.
    const struct {
        TEdit *codigo;
        TCriadorLookup *lookup;
        const char *rotulo;
    } codigos[] = {{DBEdit1, m_lookupRCA, "R.C.A."},   {DBEdit4, m_lookupCli, "Cliente"},
                   {DBEdit7, m_lookupPP, "Plano de Pagamento"}, {DBEdit6, m_lookupTC, "Cobrança"},
                   {DBEdit8, m_lookupOPNF, "Operação"}};
    // Only the focused code field is checked, because it has not been left yet and its lookup's
    // exit check has not run.
    for (const auto &c : codigos)
        if (c.codigo->Focused() && !c.codigo->Text().trimmed().isEmpty()
            && !ExisteRegistro(c.lookup->SQLPorCodigo(), codigoDe(c.codigo))) {
            Mensagem(QStringLiteral("Código \"%1\" inexistente!").arg(QString::fromUtf8(c.rotulo)), 4);
            return;
        }
    leCabecalho();
    // A save that does not go through gives the order back as typed.
    kv::TelaDigitada digitada(this, {});
    digitada.Guarda(m_pedido);
    digitada.Guarda(m_lembradas);
    digitada.Guarda(m_estado);
    PageControl1->SetActivePageIndex(0);
    try {
        QStringList faltas;
        // The save returns the new or existing order code and fills `faltas` with messages
        // gathered while it ran.
        const int codigo = kv::GravaPedidoCesta(m_pedido, m_lembradas, this, &faltas);
        digitada.Gravada();
        m_estado = Estado::Navegando;
        CarregaPedido(codigo);
        // Said once the save is over, from what it served.
        if (!faltas.isEmpty())
            Mensagem(faltas.join(QStringLiteral("\r\n")), 8);
    } catch (const kv::ERecusaPedidoCesta &e) {
        // A refusal names a field, so the form goes back to the typed state and moves focus to
        // that field before showing why.
        digitada.Restaura();
        focaCampo(e.Campo());
        Mensagem(e.Message(), 4);
    } catch (const EAbort &) {
        // Silent.
    } catch (const Exception &e) {
        digitada.Restaura();
        Mensagem(e.Message(), 4);
    }
}

void TFormPVCB::tbBuscarClick(TObject *)
{
    if (Editando())
        return;
    // The search dialog is modal; only an OK with a chosen row loads that order.
    TFormPVCBBusca busca(this);
    if (busca.ShowModal() == mrOk && busca.Escolhido)
        CarregaPedido(busca.pvcod());
}

void TFormPVCB::CarregaPedido(int codigo)
{
    kv::PedidoCestaCarregado c;
    // A code of 0, or one not found, leaves `c` default-built, so every field below is blanked.
    const bool existe = codigo > 0 && kv::CarregaPedidoCesta(codigo, c);
    m_estado = Estado::Navegando;
    m_pedido = c.pedido;
    m_lembradas = existe ? c.pedido.observacoes : kv::ObservacoesPedidoCesta();
    m_preco.reset();
    const kv::PedidoCestaGravacao &p = m_pedido;
    // Zero or negative codes show as empty text instead of "0".
    const auto num = [](int v) { return v > 0 ? QString::number(v) : QString(); };
    DBEdit1->SetText(num(p.rca));
    EditRCADes->SetText(c.rcaDes);
    DBEdit4->SetText(num(p.cliente));
    EditCliDes->SetText(c.clienteDes);
    EditClides2->SetText(c.clienteDes);
    const QString doc = SoDigitos(c.documento);
    EditCNPJCPFDes->SetText(doc.isEmpty() ? QString() : FormataCNPJCPF(doc));
    EditFantDes->SetText(c.fantasia);
    EditLimDes->SetText(existe ? formataPVCB(c.limite, u"#,##0.00") : QString());
    EditLimDispDes->Clear();
    DBEdit7->SetText(num(p.plano));
    EditCPDes->SetText(c.planoDes);
    DBEdit6->SetText(num(p.cobranca));
    EditTCDes->SetText(c.cobrancaDes);
    DBEdit8->SetText(existe ? num(p.operacao) : QString());
    EditOPNFDes->SetText(c.operacaoDes);
    DBEditProgramado->SetText(p.programado.isValid() ? p.programado.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    DBEditPedCli->SetText(p.pedidoCliente);
    CheckBloqueado->SetChecked(p.bloqueado == QLatin1String("S"));
    const QStringList fretes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")};
    // A code not in the list gives index -1, which leaves no radio chosen.
    RadioTipoFrete->SetItemIndex(fretes.indexOf(p.tipoFrete));
    const QStringList status{QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP"), QStringLiteral("MT")};
    RadioTipoPedido->SetItemIndex(existe ? status.indexOf(p.status) : -1);
    MemoObsPed->SetText(m_lembradas.pedido);
    MemoObsMapa->SetText(m_lembradas.mapa);
    MemoObsNF->SetText(m_lembradas.nota);
    const struct {
        TMemo *memo;
        const char *titulo;
    } obs[] = {{MemoObsNF, "Observação da Nota Fiscal"},
               {MemoObsPed, "Observação do Pedido"},
               {MemoObsMapa, "Observação do Mapeamento"}};
    bool algumaObs = false;
    // Tabs holding a note get a suffix, and the notes panel turns yellow when any note exists, so
    // notes stand out on load.
    for (int i = 0; i < 3; ++i) {
        const bool tem = !obs[i].memo->Text().isEmpty();
        algumaObs = algumaObs || tem;
        PageControl2->Pages(i)->SetCaption(QString::fromUtf8(obs[i].titulo)
                                           + (tem ? QStringLiteral(" - NOVA OBSERVAÇÃO") : QString()));
    }
    PanelObs->SetColor(algumaObs ? clYellow : clBtnFace);
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QString::number(p.codigo));
    Editlpcod->SetText(existe ? QString::number(c.livro) : QString());
    Editlpdes->SetText(c.livroDes);
    m_livro = c.livro;
    EditOP->SetText(num(p.producao));
    MemoResposta->SetText(c.resposta);
    EditSubTotal->SetText(formataPVCB(c.subtotal, u"#,#0.00"));
    EditTotal->SetText(formataPVCB(p.vltotal, u"#,##0.00"));
    EditDescValor->SetText(existe ? formataPVCB(p.vldesc, u"#,##0.00") : QString());
    EditFrete->SetText(existe ? formataPVCB(p.frete, u"#,##0.00") : QString());
    EditSeguro->SetText(existe ? formataPVCB(p.seguro, u"#,##0.00") : QString());
    EditIndice->SetText(existe ? formataPVCB(p.indice, u"#,##0.00") : QString());
    EditTotalAte->SetText(formataPVCB(kv::TotalizaCestas(p.cestas).atendido, u"#,##0.00"));
    // The percentage is rebuilt from stored values as discount over (total + discount) × 100. For
    // example, a total of 90 and a discount of 10 give 10/100 × 100 = 10.00.
    if (existe && c.subtotal > Decimal() && p.vldesc > Decimal())
        EditVlDesc->SetText(formataPVCB((p.vldesc / (p.vltotal + p.vldesc) * Decimal(100)).round(2)));
    else
        EditVlDesc->Clear();
    // Keeps `percDesc` equal to what the field now shows, empty being 0.
    m_pedido.percDesc = valorDe(EditVlDesc);
    carregaOperacao();
    mostraCestas();
    limpaEntrada();
    habilita();
}

void TFormPVCB::carregaOperacao()
{
    // Reads the status type of the operation in the code field; an empty field queries code 0.
    m_tipoOperacao =
        RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod=:0"), codigoDe(DBEdit8)).toString().trimmed();
}

void TFormPVCB::limpaCliente()
{
    // Plan, collection and price book come from the customer, so they are cleared with it.
    for (TEdit *e : {DBEdit4, EditCliDes, EditCNPJCPFDes, EditFantDes, EditLimDes, EditLimDispDes, EditClides2,
                     DBEdit6, EditTCDes, DBEdit7, EditCPDes, Editlpcod, Editlpdes})
        e->Clear();
    m_livro = 0;
}

void TFormPVCB::rcaEscolhido()
{
    limpaCliente();
    m_clausulaRCA = kv::ClausulaProdutosRCACesta(codigoDe(DBEdit1));
}

void TFormPVCB::clienteEscolhido()
{
    const int cliente = codigoDe(DBEdit4);
    // An empty customer also restores the CPF-only operation restriction.
    if (cliente <= 0) {
        limpaCliente();
        m_sufixo = QStringLiteral(" and eol_vende_cpf = 'S' ");
        return;
    }
    const kv::ClienteCesta c = kv::LeClienteCesta(cliente);
    const auto recusa = [this] {
        limpaCliente();
        DBEdit4->SetFocus();
    };
    // A customer with pending debts is refused unless it allows negotiation and the user confirms.
    // On refusal the client-analysis hook opens when it is set.
    if (c.situacao == kv::ClienteCesta::Pendente
        && !(c.negociacao
             && Mensagem(QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para aceitar "
                                        "pedidos nessa situação. Deseja continuar?"),
                         16)
                    == mrYes)) {
        Mensagem(c.motivo, 4);
        if (AbrirAnaliseCliente)
            AbrirAnaliseCliente(cliente);
        recusa();
        return;
    }
    if (c.situacao == kv::ClienteCesta::Bloqueado) {
        Mensagem(QStringLiteral("Cliente Bloqueado."), 8);
        recusa();
        return;
    }
    // The customer's plan fills the field only when it has one; otherwise the typed plan stays.
    if (c.plano > 0) {
        DBEdit7->SetText(QString::number(c.plano));
        EditCPDes->SetText(c.planoDes);
    }
    const QString doc = SoDigitos(c.documento);
    EditCNPJCPFDes->SetText(doc.isEmpty() ? QString() : FormataCNPJCPF(doc));
    EditLimDes->SetText(formataPVCB(c.limite, u"#,##0.00"));
    EditLimDispDes->SetText(formataPVCB(c.disponivel, u"#,##0.00"));
    EditFantDes->SetText(c.fantasia);
    DBEdit6->SetText(c.cobranca > 0 ? QString::number(c.cobranca) : QString());
    EditTCDes->SetText(c.cobrancaDes);
    // The customer's price book is read through a database function for this company; `lePreco`
    // and `planoEscolhido` price with it.
    m_livro = RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{cliente, CodigoEmpresa})
                  .toInt();
    Editlpcod->SetText(QString::number(m_livro));
    Editlpdes->SetText(RetornaValor(QStringLiteral("select lpdes from lp where lpcod =:0"), m_livro).toString());
    // More than 11 digits is taken as a company document (CNPJ) and lifts the CPF-only operation
    // filter; a CPF or an empty document keeps it.
    m_sufixo = doc.size() > 11 ? QString() : QStringLiteral(" and eol_vende_cpf = 'S' ");
    EditClides2->SetText(EditCliDes->Text());
}

void TFormPVCB::planoEscolhido()
{
    // Re-pricing the basket for another plan is left to the user: he is
    // asked, and on yes the row's prices are read again for the new plan.
    if (m_pedido.cestas.isEmpty())
        return;
    if (Mensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de pagamento "
                                "selecionado?"),
                 16)
        != mrYes)
        return;
    // Only the first basket row is repriced.
    kv::LinhaCestaPedido &l = m_pedido.cestas.first();
    const auto preco = kv::PrecoProdutoCesta(m_livro, codigoDe(DBEdit1), codigoDe(DBEdit4), codigoDe(DBEdit7),
                                             codigoDe(DBEdit6), l.produto, l.embalagem);
    if (!preco)
        return;
    // The row keeps its applied discount against the new table price.
    const Decimal desconto = kv::DescontoAplicadoCesta(l.vltab, l.vlven);
    l.vltab = preco->vltab;
    l.vlven = kv::VendaDoDescontoCesta(l.vltab, desconto);
    l.vltotal = (l.vlven * l.qtde).round(2);
    // The order-level discount is dropped, since `totaliza` rebuilds the totals with no discount.
    EditVlDesc->Clear();
    EditDescValor->Clear();
    totaliza();
    mostraCestas();
}

void TFormPVCB::cobrancaEscolhida(bool peloBotao)
{
    const int cobranca = codigoDe(DBEdit6);
    // On the exit path it shows the boleto-minimum notice and checks commissions only for boleto
    // collections; a button choice always checks the commission.
    if (!peloBotao) {
        const QString aviso = kv::AvisoMinimoBoletoCesta(cobranca, codigoDe(DBEdit4), codigoDe(DBEdit7));
        const bool boleto =
            RetornaValor(QStringLiteral("select tctdoc from tc where tccod=:0"), cobranca).toString().trimmed()
            == QLatin1String("BO");
        if (!aviso.isEmpty())
            Mensagem(aviso, 8);
        if (!boleto)
            return;
    }
    // Without a commission setup for this seller and collection, the collection is cleared and
    // focus returns to it.
    if (!RCAComissaoConfigurada(codigoDe(DBEdit1), cobranca)) {
        Mensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão para "
                                "a categoria deste R.C.A. e deste tipo de cobrança!"),
                 8);
        DBEdit6->Clear();
        EditTCDes->Clear();
        DBEdit6->SetFocus();
    }
}

void TFormPVCB::operacaoEscolhida()
{
    carregaOperacao();
}

void TFormPVCB::AvancaModoBusca()
{
    const QString atual = bbPro->Caption();
    // Cycles "Pro." → "Ref." → "C.B." → "Pro."; any other caption resets to "Pro.".
    for (int i = 0; i < 3; ++i)
        if (atual == QLatin1String(modosBuscaPVCB[i])) {
            bbPro->SetCaption(QString::fromLatin1(modosBuscaPVCB[(i + 1) % 3]));
            return;
        }
    bbPro->SetCaption(QStringLiteral("Pro."));
}

bool TFormPVCB::recusaSemRCAOuCliente()
{
    // Returns true when it refused: the seller is checked before the customer, and the product
    // code is cleared so the refused entry does not linger.
    const char *falta = codigoDe(DBEdit1) <= 0   ? "Informe o R.C.A. deste pedido"
                        : codigoDe(DBEdit4) <= 0 ? "Informe o cliente deste pedido"
                                                 : nullptr;
    if (!falta)
        return false;
    Mensagem(QString::fromUtf8(falta), 4);
    EditProCod->Clear();
    EditProCod->SetFocus();
    return true;
}

void TFormPVCB::BuscaProduto()
{
    if (!Editando() || recusaSemRCAOuCliente())
        return;
    TFormPVCBBuscaPro busca(this);
    busca.Termos = {codigoDe(DBEdit1), codigoDe(DBEdit4), codigoDe(DBEdit7), codigoDe(DBEdit6), m_clausulaRCA};
    // A chosen product fills the entry, then `linhaExistente` may offer the row already in the
    // order before the price is read. A cancel clears both codes.
    if (busca.ShowModal() == mrOk && busca.Escolhido) {
        EditProCod->SetText(QString::number(busca.procod()));
        EditProDes->SetText(busca.prodes());
        EditUVECod->SetText(QString::number(busca.uvecod()));
        EditEmbDes->SetText(busca.uvedes());
        EditUn->SetText(busca.uveun());
        EditMaster->SetText(busca.proembmaster());
        linhaExistente();
        lePreco();
    } else {
        EditProCod->Clear();
        EditUVECod->Clear();
        EditProCod->SetFocus();
    }
}

void TFormPVCB::ProdutoSaida()
{
    if (!Editando())
        return;
    const QString texto = EditProCod->Text().trimmed();
    if (texto.isEmpty()) {
        EditProDes->Clear();
        EditEmbDes->Clear();
        return;
    }
    if (recusaSemRCAOuCliente())
        return;
    // With a packaging already known (from a search or a row), only the descriptions are reread
    // for that pair.
    if (codigoDe(EditUVECod) > 0) {
        const kv::ProdutoCesta p = kv::ProdutoEmbalagemCesta(codigoDe(EditProCod), codigoDe(EditUVECod));
        EditProDes->SetText(p.descricao);
        EditEmbDes->SetText(p.embalagemDes);
        EditUn->SetText(p.unidade);
        EditMaster->SetText(p.master);
    } else {
        const kv::ProdutoCesta p = kv::ProcuraProdutoCesta(bbPro->Caption(), texto, m_clausulaRCA);
        // A product not found, or one with more than one packaging, falls back to the search
        // dialog so a single packaging can be chosen.
        if (p.produto <= 0 || p.embalagens != 1) {
            BuscaProduto();
            return;
        }
        EditProCod->SetText(QString::number(p.produto));
        EditProDes->SetText(p.descricao);
        EditUVECod->SetText(QString::number(p.embalagem));
        EditEmbDes->SetText(p.embalagemDes);
        EditUn->SetText(p.unidade);
        EditMaster->SetText(p.master);
    }
    linhaExistente();
    lePreco();
}

void TFormPVCB::lePreco()
{
    m_preco = kv::PrecoProdutoCesta(m_livro, codigoDe(DBEdit1), codigoDe(DBEdit4), codigoDe(DBEdit7),
                                    codigoDe(DBEdit6), codigoDe(EditProCod), codigoDe(EditUVECod));
    // Without a price for this combination the price fields are blanked; the exit handlers then do
    // nothing, since `m_preco` is empty.
    if (!m_preco) {
        for (TEdit *e : {EditVlProduto, EditVlVenda, EditPercDescAplicado, EditEstoque, EditVlUnit, EditAppSigla})
            e->Clear();
        return;
    }
    const kv::PrecoCestaPedido &p = *m_preco;
    EditAppSigla->SetText(p.appsigla);
    EditVlProduto->SetText(formataPVCB(p.vltab));
    EditVlVenda->SetText(formataPVCB(p.vlvenArredondado));
    EditPercDescAplicado->SetText(p.vltab > Decimal() ? formataPVCB(kv::DescontoAplicadoCesta(p.vltab, p.vlvenArredondado))
                                                      : QStringLiteral("0,00"));
    // A quantity the user already typed is kept; otherwise it starts at 1.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditEstoque->SetText(p.estoqueDisponivel.toString());
    EditPercDesc->SetText(formataPVCB(p.percDesc));
    EditPercAum->SetText(formataPVCB(p.percAum));
    EditVlUnit->SetText(formataPVCB(p.divUnit > Decimal() ? (p.vlvenArredondado / p.divUnit).round(2) : p.vlvenArredondado));
    EditVlVenda->SetFocus();
}

void TFormPVCB::linhaExistente()
{
    const int produto = codigoDe(EditProCod), embalagem = codigoDe(EditUVECod);
    int i = -1;
    // Takes the last row matching product and packaging; an empty product never matches.
    for (int r = 0; r < m_pedido.cestas.size(); ++r)
        if (m_pedido.cestas[r].produto == produto && m_pedido.cestas[r].embalagem == embalagem)
            i = r;
    if (produto <= 0 || i < 0)
        return;
    // The dialog answers with "mrAlterar", "mrExcluir" or anything else, which only clears the
    // entry.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        const kv::LinhaCestaPedido &l = m_pedido.cestas[i];
        EditEmbDes->SetText(l.embalagemDes);
        EditUn->SetText(l.unidade);
        EditVlUnit->SetText(formataPVCB(kv::ValorUnitarioCesta(l)));
        EditAppSigla->SetText(l.appsigla);
        EditVlProduto->SetText(formataPVCB(l.vltab));
        EditVlVenda->SetText(formataPVCB(l.vlven));
        const auto perc = kv::PercDescCesta(l);
        EditPercDescAplicado->SetText(perc ? formataPVCB(*perc) : QString());
        EditQtde->SetText(l.qtde.toString());
        EditVlVenda->SetFocus();
    } else if (escolha == QLatin1String("mrExcluir")) {
        const kv::LinhaCestaPedido l = m_pedido.cestas.takeAt(i);
        // Removing the row subtracts its weight (quantity × gross packaging weight), each side
        // rounded to four places before the subtraction.
        m_peso = m_peso.round(4) - (l.qtde * kv::PesoBrutoEmbalagemCesta(l.produto, l.embalagem)).round(4);
        if (TStatusPanel *p = StatusBar1->Panels(2))
            p->SetText(QStringLiteral("PESO TOTAL: ") + m_peso.toString());
        totaliza();
        mostraCestas();
        limpaEntrada();
    } else {
        limpaEntrada();
    }
}

void TFormPVCB::AdicionaCesta()
{
    if (!Editando())
        return;
    kv::EntradaCesta e;
    e.produto = codigoDe(EditProCod);
    e.embalagem = codigoDe(EditUVECod);
    e.valorProduto = valorDe(EditVlProduto);
    e.vendaVazia = EditVlVenda->Text().trimmed().isEmpty();
    e.descontoVazio = EditPercDescAplicado->Text().trimmed().isEmpty();
    // A typed sale price with an empty discount counts the discount as 0.
    if (e.descontoVazio && !e.vendaVazia)
        EditPercDescAplicado->SetText(QStringLiteral("0"));
    e.valorVenda = valorDe(EditVlVenda);
    e.descontoAplicado = valorDe(EditPercDescAplicado);
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("0"));
    e.quantidade = valorDe(EditQtde);
    // A comma in the quantity is passed so the check can refuse a fraction when fractional
    // quantities are off.
    e.quantidadeTemVirgula = EditQtde->Text().contains(QLatin1Char(','));
    e.quantidadeFracionada = m_qtdeFrac;
    e.estoque = valorDe(EditEstoque);
    if (m_preco) {
        e.percDescLivro = m_preco->percDesc;
        e.percAumLivro = m_preco->percAum;
    }
    e.tipoOperacao = m_tipoOperacao;
    e.travaSemEstoque = m_travaEstoque;
    e.usaCortes = m_usaCortes;
    const QString recusa = kv::RecusaEntradaCesta(e, m_pedido.cestas);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        // The focus is chosen from the start or content of the refusal text, so it follows the
        // wording produced by `RecusaEntradaCesta`.
        TEdit *foco = recusa.startsWith(QLatin1String("Informe o produto")) || recusa.contains(QLatin1String("apenas uma"))
                          ? EditProCod
                      : recusa.startsWith(QLatin1String("Aumento")) ? EditPercDescAplicado
                      : recusa.startsWith(QLatin1String("Informe o valor")) ? EditVlVenda
                                                                            : EditQtde;
        foco->SetFocus();
        return;
    }
    kv::LinhaCestaPedido l;
    int existente = -1;
    // Re-adding the same product and packaging replaces the row: its weight and the row are
    // removed, and the new row is appended at the end.
    for (int r = 0; r < m_pedido.cestas.size(); ++r)
        if (m_pedido.cestas[r].produto == e.produto && m_pedido.cestas[r].embalagem == e.embalagem)
            existente = r;
    const Decimal pesoUnit = kv::PesoBrutoEmbalagemCesta(e.produto, e.embalagem);
    if (existente >= 0) {
        m_peso -= m_pedido.cestas[existente].qtde * pesoUnit;
        m_pedido.cestas.removeAt(existente);
    }
    l.produto = e.produto;
    l.embalagem = e.embalagem;
    l.embalagemDes = EditEmbDes->Text();
    l.unidade = EditUn->Text();
    l.appsigla = EditAppSigla->Text().trimmed();
    l.qtde = e.quantidade;
    l.vltab = e.valorProduto;
    l.vlven = e.valorVenda;
    // The row total is quantity × sale price rounded to cents. For example, 3 × 12.35 = 37.05.
    l.vltotal = (l.qtde * l.vlven).round(2);
    // Multiple and costs come only from a loaded price; without one they keep the defaults of a
    // new row.
    if (m_preco) {
        l.mult = m_preco->mult;
        l.custoCompra = m_preco->custoCompra;
        l.custoReal = m_preco->custoReal;
    }
    m_pedido.cestas << l;
    m_peso += l.qtde * pesoUnit;
    if (TStatusPanel *p = StatusBar1->Panels(2))
        p->SetText(QStringLiteral("PESO TOTAL: ") + m_peso.toString());
    limpaEntrada();
    totaliza();
    mostraCestas();
    habilita();
    EditProCod->SetFocus();
}

void TFormPVCB::limpaEntrada()
{
    for (TEdit *e : {EditProCod, EditProDes, EditEmbDes, EditUn, EditMaster, EditUVECod, EditVlProduto, EditVlVenda,
                     EditPercDescAplicado, EditVlUnit, EditEstoque, EditPercDesc, EditPercAum, EditAppSigla, EditQtde})
        e->Clear();
    // Dropping the price stops the value fields' exit handlers until a new product is priced.
    m_preco.reset();
}

void TFormPVCB::totaliza()
{
    const kv::TotaisCesta t = kv::TotalizaCestas(m_pedido.cestas);
    // Any change to the rows voids the order discount: the total becomes the subtotal, and the
    // discount fields reset.
    m_pedido.vltotal = t.subtotal;
    m_pedido.vldesc = Decimal();
    EditSubTotal->SetText(formataPVCB(t.subtotal, u"#,#0.00"));
    EditTotal->SetText(formataPVCB(t.subtotal, u"#,##0.00"));
    EditTotalAte->SetText(formataPVCB(t.atendido, u"#,##0.00"));
    EditDescValor->SetText(formataPVCB(Decimal(), u"#,##0.00"));
    EditVlDesc->Clear();
    mostraDisponivel();
}

void TFormPVCB::mostraDisponivel()
{
    // Shows the flex balance left after this order's discount. For example, 500.00 with a 30.00
    // discount shows 470.00.
    EditFlexDisponivel->SetText(formataPVCB(m_flex - m_pedido.vldesc, u"#,##0.00"));
}

void TFormPVCB::AplicaDescontoPercentual()
{
    if (!Editando())
        return;
    if (m_pedido.cestas.isEmpty()) {
        EditVlDesc->Clear();
        EditDescValor->Clear();
        return;
    }
    // Leaving the field unchanged does nothing, so merely tabbing through keeps the applied
    // discount.
    if (EditVlDesc->Text() == m_percLembrado)
        return;
    // The pre-discount subtotal is total plus current discount, so a new percentage replaces the
    // old one instead of compounding it.
    const Decimal subtotal = m_pedido.vltotal + m_pedido.vldesc;
    // The rows are discounted on a copy and committed only when the discount is accepted; a
    // refusal puts back the percentage typed before.
    QList<kv::LinhaCestaPedido> linhas = m_pedido.cestas;
    const kv::DescontoPedidoCesta d = kv::AplicaDescontoPercentualCesta(linhas, subtotal, valorDe(EditVlDesc));
    if (!d.recusa.isEmpty()) {
        Mensagem(d.recusa, 8);
        EditVlDesc->SetText(m_percLembrado);
        EditVlDesc->SetFocus();
        return;
    }
    m_pedido.cestas = linhas;
    m_pedido.vldesc = d.vldesc;
    m_pedido.vltotal = d.vltotal;
    m_percLembrado = EditVlDesc->Text();
    EditDescValor->SetText(formataPVCB(d.vldesc, u"#,##0.00"));
    EditTotal->SetText(formataPVCB(d.vltotal, u"#,##0.00"));
    mostraDisponivel();
    mostraCestas();
}

void TFormPVCB::AplicaDescontoValor()
{
    if (!Editando())
        return;
    if (EditDescValor->Text() == m_valorLembrado)
        return;
    // As with the percentage, the value is applied on a copy of the rows against the pre-discount
    // subtotal, and the equivalent percentage is shown back.
    const Decimal subtotal = m_pedido.vltotal + m_pedido.vldesc;
    QList<kv::LinhaCestaPedido> linhas = m_pedido.cestas;
    const kv::DescontoPedidoCesta d = kv::AplicaDescontoValorCesta(linhas, subtotal, valorDe(EditDescValor));
    if (!d.recusa.isEmpty()) {
        Mensagem(d.recusa, 8);
        // With no rows, a refusal clears the percentage instead of restoring the value.
        if (m_pedido.cestas.isEmpty()) {
            EditVlDesc->Clear();
        } else {
            EditDescValor->SetText(m_valorLembrado);
            EditDescValor->SetFocus();
        }
        return;
    }
    m_pedido.cestas = linhas;
    m_pedido.vldesc = d.vldesc;
    m_pedido.vltotal = d.vltotal;
    m_valorLembrado = EditDescValor->Text();
    EditVlDesc->SetText(formataPVCB(d.percentual, u"#,##0.00"));
    EditTotal->SetText(formataPVCB(d.vltotal, u"#,##0.00"));
    mostraDisponivel();
    mostraCestas();
}

void TFormPVCB::mostraCestas()
{
    DBGrid2->SetRowCount(m_pedido.cestas.size());
    // Quantities show two decimals only when fractional quantities are on.
    const QString formatoQtde = m_qtdeFrac ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
    for (int r = 0; r < m_pedido.cestas.size(); ++r) {
        const kv::LinhaCestaPedido &l = m_pedido.cestas[r];
        const auto perc = kv::PercDescCesta(l);
        const QString celulas[] = {QString::number(l.produto),
                                   kv::DescricaoProdutoCesta(l.produto),
                                   l.embalagemDes,
                                   l.unidade,
                                   l.qtde.format(formatoQtde),
                                   l.qtde.format(formatoQtde),
                                   formataPVCB(l.vltab, u"#,##0.00"),
                                   perc ? formataPVCB(*perc, u"#,##0.00") : QString(),
                                   formataPVCB(kv::ValorDescontoCesta(l), u"#,##0.00"),
                                   formataPVCB(kv::ValorUnitarioCesta(l), u"#,##0.00"),
                                   formataPVCB(l.vlven, u"#,##0.00"),
                                   formataPVCB(l.vltotal, u"#,##0.00")};
        for (int c = 0; c < 12; ++c)
            DBGrid2->SetCells(c, r, celulas[c]);
    }
    mostraComponentes();
}

void TFormPVCB::mostraComponentes()
{
    QList<kv::ComponentePedidoCesta> lista;
    if (!m_pedido.cestas.isEmpty()) {
        // The components are worked out on a copy whose header comes from the fields, because
        // `m_pedido`'s header is updated only at save.
        kv::PedidoCestaGravacao p = m_pedido;
        p.rca = codigoDe(DBEdit1);
        p.cliente = codigoDe(DBEdit4);
        p.plano = codigoDe(DBEdit7);
        p.cobranca = codigoDe(DBEdit6);
        lista = kv::ComponentesPedidoCesta(p, m_pedido.cestas.first());
    }
    DBGridComponentes->SetRowCount(lista.size());
    Decimal total;
    for (int r = 0; r < lista.size(); ++r) {
        const kv::ComponentePedidoCesta &c = lista[r];
        const QString celulas[] = {QString::number(c.produto), c.descricao, c.embalagemDes, c.unidade,
                                   c.qtdePorCesta.toString(), formataPVCB(c.percDescLivro, u"#,##0.00"),
                                   formataPVCB(c.vlvenLivro, u"#,##0.00")};
        for (int k = 0; k < 7; ++k)
            DBGridComponentes->SetCells(k, r, celulas[k]);
        // Each line value is rounded to cents before summing. For example, 2 × 3.335 adds 6.67.
        total += (c.qtdePorCesta * c.vlvenLivro).round(2);
    }
    EditNumItens->SetText(QString::number(lista.size()));
    EditTotalCesta->SetText(formataPVCB(total, u"#,##0.00"));
}

void TFormPVCB::montaInformacoes()
{
    QWidget *dc = Paginas[3];
    kv::Rotulo(dc, QStringLiteral("Previsto"), 8, 8);
    EditPrevisto = editPVCB(dc, "EditPrevisto", 8, 26, 120, true);
    kv::Rotulo(dc, QStringLiteral("Acumulado"), 140, 8);
    EditAcumulado = editPVCB(dc, "EditAcumulado", 140, 26, 120, true);
    EditPedidoDC = editPVCB(dc, "EditPedidoDC", 272, 26, 120, true);
    EditPedidoDC->setVisible(false);

    // The three information queries share the `vuzov` connection and feed their grids through the
    // matching data sources.
    for (TQuery *q : {&QueryExt, &QueryNF, &QueryNFI})
        q->SetDatabase(vuzov);
    QueryExt.SetName(QStringLiteral("QueryExt"));
    QueryNF.SetName(QStringLiteral("QueryNF"));
    QueryNFI.SetName(QStringLiteral("QueryNFI"));
    DsExt.SetDataSet(&QueryExt);
    DsNF.SetDataSet(&QueryNF);
    DsNFI.SetDataSet(&QueryNFI);
    const auto grade = [](QWidget *pai, const char *nome, TDataSource &fonte, const QRect &lugar,
                          std::initializer_list<std::pair<const char *, const char *>> colunas) {
        TDBGrid *g = kv::GradeLista(pai, nome, fonte, alNone, 0);
        g->SetBounds(lugar.x(), lugar.y(), lugar.width(), lugar.height());
        for (const auto &[campo, titulo] : colunas)
            g->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
        return g;
    };
    DBGridExt = grade(Paginas[4], "DBGridExt", DsExt, {8, 8, 970, 400},
                      {{"docdvenc", "D.Venc"},
                       {"docdlan", "D.Lan"},
                       {"docsta", "Sta"},
                       {"tctdoc", "COB"},
                       {"docv", "Valor"},
                       {"atraso", "Atraso"},
                       {"juros", "Juros"},
                       {"montante", "Vl+Juros"},
                       {"docbancod", "Banco"},
                       {"docag", "Ag"},
                       {"doccc", "C.Corr"}});
    DBGridNF = grade(Paginas[5], "DBGridNF", DsNF, {8, 8, 970, 200},
                     {{"nfempparcod", "Empresa"},
                      {"parcod", "Cliente"},
                      {"pardes", "Razão Social"},
                      {"nfdemi", "D.Emissão"},
                      {"nfnum", "NF"},
                      {"nfserie", "Série"},
                      {"nfvc", "Valor"},
                      {"nfsta", "Sta"},
                      {"nfopnfcod", "Opnf.Cód"},
                      {"opnfdes", "Opnf.Descrição"},
                      {"opnftopnfcod", "Opnf.Tipo"}});
    DBGridNFI = grade(Paginas[5], "DBGridNFI", DsNFI, {8, 212, 970, 196},
                      {{"procod", "Produto.Cód"},
                       {"prodes", "Produto.Descrição"},
                       {"nfipuveun", "Un"},
                       {"nfiqtde", "Qtde"},
                       {"v_un", "Vl.Un"},
                       {"nfivt", "Valor"}});
    // Notes master-detail: each move in the notes grid reopens the items for that note's customer,
    // number, series and company. An empty notes list leaves the items closed.
    QueryNF.AfterScroll = [this](TDataSet *) {
        QueryNFI.Close();
        if (QueryNF.IsEmpty())
            return;
        QueryNFI.SQL.SetText(kv::SqlItensNotaCesta());
        QueryNFI.Params[0].SetAsInteger(QueryNF.FieldByName(QStringLiteral("parcod"))->AsInteger());
        QueryNFI.Params[1].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger());
        QueryNFI.Params[2].SetAsString(QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
        QueryNFI.Params[3].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfempparcod"))->AsInteger());
        AbreTabela(&QueryNFI);
    };
    // Changing tab loads that tab's data; only tabs 3 to 5 load anything.
    PageControl1->OnChange = [this](TObject *) { MostraInformacao(PageControl1->ActivePageIndex()); };
}

void TFormPVCB::MostraInformacao(int aba)
{
    // An unsaved order falls back to the customer and seller in the fields.
    const int cliente = m_pedido.cliente > 0 ? m_pedido.cliente : codigoDe(DBEdit4);
    if (aba == 3) {
        const int rca = m_pedido.rca > 0 ? m_pedido.rca : codigoDe(DBEdit1);
        const struct {
            TEdit *e;
            const char *tipo;
        } valores[] = {{EditPrevisto, "PDC"}, {EditAcumulado, "FCC"}, {EditPedidoDC, "DCP"}};
        // Each field shows the seller's debit/credit for one type code read by the same statement.
        for (const auto &v : valores)
            v.e->SetText(
                kv::ValorDecimal(RetornaValor(kv::SqlDebitoCreditoVendedor(),
                                              QVariantList{CodigoEmpresa, rca, QString::fromLatin1(v.tipo)}))
                    .format(u"#,##0.00"));
    } else if (aba == 4) {
        QueryExt.Close();
        QueryExt.SQL.SetText(kv::SqlExtratoCliente());
        QueryExt.Params[0].SetAsInteger(cliente);
        AbreTabela(&QueryExt);
    } else if (aba == 5) {
        // The items are closed before the notes reopen, so they never show a previous customer's
        // note.
        QueryNFI.Close();
        QueryNF.Close();
        QueryNF.SQL.SetText(kv::SqlHistoricoComprasCesta());
        QueryNF.Params[0].SetAsInteger(cliente);
        AbreTabela(&QueryNF);
    }
}

void TFormPVCB::tbExcluirClick(TObject *)
{
    if (Editando() || m_pedido.codigo <= 0)
        return;
    const int codigo = m_pedido.codigo;
    // The order is checked for deletion first; a non-empty reason blocks it before any
    // confirmation.
    const QString recusa = kv::RecusaExclusaoPedidoCesta(codigo, CodigoEmpresa);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), 16) != mrYes)
        return;
    // The orders' one deletion, through the reason dialog, on this order's
    // key.
    TQuery chave;
    // Opens a dataset on this order's key and hands it to the reason dialog, which performs the
    // deletion.
    kv::AbreChavePedidoCesta(chave, codigo, CodigoEmpresa);
    TDataSource fonte(&chave);
    {
        TFormExc exc(this);
        exc.Origem = QStringLiteral("formpv");
        exc.Fonte = &fonte;
        exc.ShowModal();
    }
    // Reloads the order so the screen shows its status after the dialog.
    CarregaPedido(codigo);
    tbExcluir->SetEnabled(false);
}

void TFormPVCB::tbImprimirClick(TObject *)
{
    if (Editando() || m_pedido.codigo <= 0)
        return;
    // The button stays disabled while printing and is enabled again afterwards, also when printing
    // fails.
    tbImprimir->SetEnabled(false);
    try {
        kv::ImpressaoPedidoCesta impressao;
        impressao.Imprime(m_pedido.codigo, CodigoEmpresa, EditCPDes->Text());
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
    tbImprimir->SetEnabled(true);
}

void TFormPVCB::tbMapearClick(TObject *)
{
    if (Editando() || m_pedido.codigo <= 0)
        return;
    try {
        kv::MapeiaPedidoCesta(m_pedido.codigo, CodigoEmpresa, m_pedido.status, FuncionarioUsuario().toInt());
    } catch (const Exception &e) {
        Mensagem(e.Message(), 8);
    }
}

void TFormPVCB::tbReservarClick(TObject *)
{
    if (Editando() || m_pedido.codigo <= 0)
        return;
    try {
        kv::ReservaPedidoCesta(m_pedido.codigo, CodigoEmpresa);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPVCB::tbImportarOPClick(TObject *)
{
    if (Editando())
        return;
    // Importing starts a fresh order, so an abort or error below cancels back to a blank screen.
    tbNovoClick(nullptr);
    EditOP->Clear();
    EditProposta->Clear();
    try {
        importaProducao();
    } catch (const EAbort &) {
        Cancela();
    } catch (const Exception &e) {
        if (!e.Message().isEmpty())
            Mensagem(e.Message(), 4);
        Cancela();
    }
}

void TFormPVCB::importaProducao()
{
    // A closed or empty choice aborts, which the caller turns into a cancel.
    if (!LocalizaLivre({EditProposta, EditOP}, {}, kv::SqlEscolhaProducaoCesta(CodigoEmpresa), false, true, false))
        throw EAbort();
    m_pedido.producao = codigoDe(EditOP);
    kv::ProducaoCestaImportada d;
    // When the production cannot be read, the new order stays open with only the production code
    // set.
    if (!kv::LeProducaoCesta(m_pedido.producao, CodigoEmpresa, d))
        return;
    const int rca = kv::RcaPrincipalCliente(d.cliparcod);

    // Fills the header in dependency order and runs each field's handler: the seller first
    // (clearing the customer), then the customer, collection and plan it enables.
    DBEdit1->SetText(QString::number(rca));
    EditRCADes->SetText(d.rcaDes);
    rcaEscolhido();
    DBEdit4->SetText(QString::number(d.cliparcod));
    EditCliDes->SetText(d.clienteDes);
    clienteEscolhido();
    const bool semCliente = codigoDe(DBEdit4) <= 0;
    if (semCliente) {
        Mensagem(QStringLiteral("Informe o cliente."), 4);
    } else {
        DBEdit6->SetText(QString::number(d.cobranca));
        EditTCDes->SetText(d.cobrancaDes);
        cobrancaEscolhida(false);
    }
    if (semCliente) {
        Mensagem(QStringLiteral("Informe o cliente."), 4);
    } else {
        DBEdit7->SetText(QString::number(d.plano));
        EditCPDes->SetText(d.planoDes);
        planoEscolhido();
    }
    MemoObsPed->SetText(d.obsPedido);
    MemoObsMapa->SetText(d.obsSeparacao);
    MemoObsNF->SetText(d.obsNota);

    PageControl1->SetActivePageIndex(1);
    bbPro->SetCaption(QStringLiteral("Pro."));
    const kv::ProdutoCesta pro = kv::ProdutoEmbalagemCesta(d.produto, d.embalagem);
    EditProCod->SetText(QString::number(d.produto));
    EditProDes->SetText(pro.descricao);
    EditUVECod->SetText(QString::number(d.embalagem));
    EditEmbDes->SetText(d.uvedes);
    EditUn->SetText(d.uveun);
    EditMaster->SetText(pro.master);
    EditEstoque->SetText(d.estoqueDisponivel.format(u"#,##0.00"));
    EditVlProduto->SetText(d.vltab.format(u"#,##0.00"));
    EditAppSigla->SetText(d.appsigla);
    EditVlVenda->SetText(d.vlven.format(u"#,##0.00"));
    for (TEdit *e : {EditVlDesc, EditPercDescAplicado, EditPercDesc, EditPercAum})
        e->SetText(d.percDesc.format(u"#,##0.00"));
    // The produced quantity is truncated to a whole number unless fractional quantities are on.
    EditQtde->SetText(m_qtdeFrac ? d.produzida.format(u"#,##0.00") : d.produzida.truncate(0).format(u"#,##0"));
    // The price row of the packaging: no book price, its divisor, multiple
    // and costs.
    kv::PrecoCestaPedido preco;
    preco.vltab = d.vltab;
    preco.vlvenArredondado = d.vlven;
    preco.percDesc = d.percDesc;
    preco.percAum = d.percDesc;
    preco.estoqueDisponivel = d.estoqueDisponivel;
    preco.divUnit = d.divUnit;
    preco.mult = d.mult;
    preco.custoCompra = d.custoCompra;
    preco.custoReal = d.custoReal;
    preco.appsigla = d.appsigla;
    // Setting `m_preco` lets `AdicionaCesta` copy the multiple and costs into the row, just as
    // after `lePreco`.
    m_preco = preco;
    EditVlUnit->SetText(
        (d.divUnit > Decimal() ? (d.vlven / d.divUnit).round(2) : d.vlven).format(u"#0.00"));
    // The row goes through the same checks as a typed entry; a refusal leaves the values in place
    // for the user to correct.
    AdicionaCesta();
    EditOP->SetText(QString::number(d.opcod));
    EditProposta->SetText(QString::number(d.cbpropcod));
}
