/*
 * Builds and drives the item-exchange screen, where a loading is found, its products and order
 * items are listed, and substitutes typed for the current order item are held in a cached dataset
 * that the database never fills. Four queries form a chain: a move on QueryCar reloads QueryItens
 * and QueryIPV, QueryIPV is filtered to the selected product and packaging, and QueryPVISt is
 * filtered to the selected order item. Entering a substitute resolves its product and packaging
 * and shows the stock left after the pending substitutions. Enter in the quantity then posts the
 * substitute and records it in m_pendentes. The save collects every substitute in the order of the
 * loading's items and passes them, with the orders' statuses, to kv::GravaTrocaItens.
 */
#include "logistics/loading/TFormTrocaItem.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TextoControles.h"
#include "logistics/loading/EntradaProduto.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

TFormTrocaItem *FormTrocaItem = nullptr;

namespace trocaitem {

// Reads a field of the current row as an integer; the filters and the save compare keys through
// it.
int inteiro(TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsInteger();
}

// A whole number typed; 0 for anything else.
int quantidadeDigitada(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Example: " 12 " gives 12, while "1,5", "abc" or an empty text give 0, so an empty quantity
    // later fails the greater-than-zero check.
    return ok ? n : 0;
}

} // namespace trocaitem

// Builds the widgets and wires the query chain, then ends in browse mode with Alterar off, since
// no loading is open yet.
TFormTrocaItem::TFormTrocaItem(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormTrocaItem"));
    SetCaption(QStringLiteral("Trocar Itens do Carregamento"));
    SetKeyPreview(true);

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("TROCA DE ITENS"));
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                                QStringLiteral("Altera dados do registro"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                               QStringLiteral("Grava as alterações"));
    tbBuscar = new TToolButton(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                               QStringLiteral("Busca registro"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    // Each query is bound to its data source before it gets its SQL. Parameters :0 and :1 of
    // QueryItens and QueryIPV are the loading and the company, and carregaListas fills them.
    kv::PreparaLista(QueryCar, DsCar, "QueryCar");
    kv::PreparaLista(QueryItens, DsItens, "QueryItens");
    kv::PreparaLista(QueryIPV, DsIPV, "QueryIPV");
    kv::PreparaLista(QueryPVISt, DsPVISt, "QueryPVISt");
    // Parameters are the loading code and the company; AbreCarregamento sets both.
    QueryCar.SQL.SetText(QStringLiteral("select carcod,carempparcod, carsta, carveicod,carparcod,carmotparcod from car "
                                        "where carcod =:0 and carempparcod =:1"));
    // One row per product and sale packaging among the loading's orders with a served quantity
    // above zero. ssegcod is selected so that QueryIPV's filter can match the packaging as well as
    // the product.
    QueryItens.SQL.SetText(QStringLiteral(
        "select pviprocod as procod,Cast(segdes||' '||marcasdes as varchar(254)) as prodes,sum(pviqtdeate) as "
        "pviqtdeate,sum(pviqtdeatecar) as qtde,ssegdes as proemb,estend,ssegcod from pv join pvi on pvcarcod = :0 "
        "and pvempparcod = :1 and pvipvcod = pvcod and pvipvempparcod = pvempparcod and pviqtdeate>0 join est on "
        "estprocod = pviprocod and estempparcod = pvipvempparcod join pro on procod = pviprocod join seg on segcod = "
        "prosegcod join marcas on marcascod = promarcascod join sseg on ssegcod = pviuvessegcod group by "
        "pviprocod,segdes,marcasdes,ssegdes,estend,ssegcod order by estend,prodes,pviprocod"));
    // One row per order item with a served quantity above zero; pvsdhi is the latest
    // status-history time with status 'L'. It is opened unfiltered so carregaListas can collect
    // every item, and only then filtered to the product shown.
    QueryIPV.SQL.SetText(QStringLiteral(
        "select pvipvcod,pvipvempparcod,pviprocod,pvsta,(select max(pvsdhi) from pvs where pvspvcod = pvcod and "
        "pvspvempparcod = pvempparcod and pvspvsta = 'L') as pvsdhi,pviqtde,pviqtdeate,pviqtdeatecar,pviuvessegcod "
        "from pv join pvi on pvcarcod = :0 and pvempparcod = :1 and pvipvcod = pvcod and pvipvempparcod = "
        "pvempparcod and pviqtdeate>0 order by pvipvcod,pviprocod,pviuvessegcod"));
    // Grouped by the description's own columns: "prodes" would name the
    // product table's column, not the description.
    // The substitutes live only here until the save reads them.
    QueryPVISt.SQL.SetText(QStringLiteral(
        "select cast(0 as integer) as pvipvcod, cast(0 as integer) as pviprocod, cast(0 as integer) as pviuvessegcod, "
        "cast('' as varchar(254)) as prodes, cast('' as varchar(2)) as pviuveun, cast(0 as numeric) as pviuvemult, "
        "cast(0 as integer) as pviqtde, cast(0 as integer) as pviprocodst, cast(0 as integer) as pviuvessegcodst "
        "where false"));
    // Cached updates keep appends, edits and deletes in memory. The 'where false' statement
    // returns no rows, so each open starts with an empty list.
    QueryPVISt.SetCachedUpdates(true);

    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelListas"));
    topo->SetAlign(alTop);
    topo->SetHeight(300);
    DBGridItens = kv::GradeLista(topo, "DBGridItens", DsItens, alLeft, 0);
    DBGridItens->SetWidth(560);
    kv::AdicionaColunas(DBGridItens, {{"procod", "Código", 70},
                                      {"prodes", "Descrição", 260},
                                      {"proemb", "Embalagem", 90},
                                      {"estend", "Endereçamento", 110}});
    DBGridIPV = kv::GradeLista(topo, "DBGridIPV", DsIPV, alClient, 0);
    kv::AdicionaColunas(DBGridIPV,
                        {{"pvipvcod", "Pedido", 80}, {"pviqtdeate", "Qtde.", 70}, {"pviqtdeatecar", "Qtde. Atend. Car.", 110}});

    GroupBoxSubst = new TGroupBox(this, QStringLiteral("Ítens Substitutos"));
    GroupBoxSubst->SetName(QStringLiteral("GroupBoxSubst"));
    GroupBoxSubst->SetAlign(alClient);
    auto *painel = new TPanel(GroupBoxSubst);
    painel->SetName(QStringLiteral("PanelEntrada"));
    painel->SetAlign(alTop);
    painel->SetHeight(50);
    kv::RotuloEm(painel, QStringLiteral("Produto"), 8, 4, 60);
    EditPro = new TEdit(painel);
    EditPro->SetName(QStringLiteral("EditPro"));
    EditPro->SetBounds(8, 22, 70, 22);
    bbPro = new TBitBtn(painel);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(80, 22, 24, 22);
    EditProDes = new TEdit(painel);
    EditProDes->SetName(QStringLiteral("EditProDes"));
    EditProDes->SetBounds(106, 22, 400, 22);
    EditProDes->SetReadOnly(true);
    EditEmb = new TEdit(painel);
    EditEmb->SetName(QStringLiteral("EditEmb"));
    EditEmb->setVisible(false);
    kv::RotuloEm(painel, QStringLiteral("Estoque"), 514, 4, 60);
    EditEstoque = new TEdit(painel);
    EditEstoque->SetName(QStringLiteral("EditEstoque"));
    EditEstoque->SetBounds(514, 22, 80, 22);
    EditEstoque->SetReadOnly(true);
    kv::RotuloEm(painel, QStringLiteral("Quantidade"), 602, 4, 80);
    EditQtde = new TEdit(painel);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->SetBounds(602, 22, 80, 22);
    DBGridPVISt = kv::GradeLista(GroupBoxSubst, "DBGridPVISt", DsPVISt, alClient, 0);
    kv::AdicionaColunas(DBGridPVISt, {{"pviprocod", "Produto", 70}, {"prodes", ".", 400}, {"pviqtde", "Qtde.", 70}});

    (new TCompCtrl(EditPro))->AceitarDigitos();
    (new TCompCtrl(EditQtde))->AceitarNumeros();
    // Space in the product input runs the same lookup as bbPro.
    EditPro->OnKeyPress = [this](TObject *, QChar &k) { EspacoBusca(EditPro, k, nullptr, bbPro); };
    // The code is remembered on entry, so EditProExit resolves it only when it has changed.
    EditPro->OnEnter = [this](TObject *) { m_produtoEntrada = EditPro->Text(); };
    EditPro->OnExit = [this](TObject *s) { EditProExit(s); };
    // Enter is consumed here so it never reaches the form's key handler, and it adds the
    // substitute.
    EditQtde->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            AdicionaSubstituto();
        }
    };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };

    // The items follow the product, the substitutes follow the item.
    QueryIPV.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // An order item passes only when its product and packaging match the selected product row;
        // when there is no product row, nothing passes.
        aceita = QueryItens.Active() && !QueryItens.IsEmpty()
                 && trocaitem::inteiro(*d, "pviprocod") == trocaitem::inteiro(QueryItens, "procod")
                 && trocaitem::inteiro(*d, "pviuvessegcod") == trocaitem::inteiro(QueryItens, "ssegcod");
    };
    QueryPVISt.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // A substitute passes only when its order and its replaced product and packaging match the
        // current order item.
        aceita = temItemAtual() && trocaitem::inteiro(*d, "pvipvcod") == trocaitem::inteiro(QueryIPV, "pvipvcod")
                 && trocaitem::inteiro(*d, "pviprocodst") == trocaitem::inteiro(QueryIPV, "pviprocod")
                 && trocaitem::inteiro(*d, "pviuvessegcodst") == trocaitem::inteiro(QueryIPV, "pviuvessegcod");
    };
    // The filter is re-applied on each product move, but not while carregaListas has it switched
    // off.
    QueryItens.AfterScroll = [this](TDataSet *) {
        if (QueryIPV.Active() && QueryIPV.Filtered())
            QueryIPV.ApplyFilter();
    };
    // The substitutes follow each move through the order items.
    QueryIPV.AfterScroll = [this](TDataSet *) {
        if (QueryPVISt.Active())
            QueryPVISt.ApplyFilter();
    };
    // Every move of the loading row rebuilds the lists.
    QueryCar.AfterScroll = [this](TDataSet *) { carregaListas(); };

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // The quantity keeps its Enter: it adds the substitute.
        if (ActiveControl() != EditQtde)
            TeclaPressionada(s, k);
    };
    // The form starts in browse mode with an empty input panel.
    modoEdicao(false);
    tbAlterar->SetEnabled(false);
}

TFormTrocaItem::~TFormTrocaItem()
{
    // The global pointer is cleared only when it points to this instance.
    if (FormTrocaItem == this)
        FormTrocaItem = nullptr;
}

void TFormTrocaItem::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    resize(910, 660);
    // The company's reserved and blocked stock are put right before any
    // figure is shown.
    ExecutaSQL(QStringLiteral("select f_corrige_res(:0)"), CodigoEmpresa);
    ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0)"), CodigoEmpresa);
}

void TFormTrocaItem::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The queries close from the substitutes up to the loading.
    for (TQuery *q : {&QueryPVISt, &QueryIPV, &QueryItens, &QueryCar})
        q->Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormTrocaItem::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState)
{
    // Escape closes the form while browsing. While editing, it asks first and, on confirmation,
    // leaves edit mode, which clears the input panel; substitutes already listed stay.
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (!m_editando)
            Close();
        else if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            modoEdicao(false);
        return;
    }
    // F1 opens help in either mode.
    if (Key == VK_F1)
        Application().HelpContext(0);
    (void)Sender;
}

bool TFormTrocaItem::temItemAtual() const
{
    return QueryIPV.Active() && !QueryIPV.IsEmpty();
}

// Builds the key of the substitution being typed. The order and the replaced product and packaging
// come from the current order item, and the substitute's product and packaging come from the
// inputs, where non-numeric text gives 0. With no current item, the default key is returned.
kv::ChaveSubstituicao TFormTrocaItem::chaveAtual() const
{
    kv::ChaveSubstituicao c;
    if (!temItemAtual())
        return c;
    // The const_cast is needed because the field reader takes a non-const dataset.
    auto &ipv = const_cast<TQuery &>(QueryIPV);
    c.substituto.pedido = trocaitem::inteiro(ipv, "pvipvcod");
    c.substituto.produto = EditPro->Text().trimmed().toInt();
    c.substituto.embalagem = EditEmb->Text().trimmed().toInt();
    c.produtoSubstituido = trocaitem::inteiro(ipv, "pviprocod");
    c.embalagemSubstituida = trocaitem::inteiro(ipv, "pviuvessegcod");
    return c;
}

void TFormTrocaItem::tbBuscarClick(TObject *)
{
    // Lists loadings that are not 'EX', have at least one 'MP' entry in their status history and
    // no 'FT' entry. When Pesquisa returns false, the screen is left as it was.
    if (!Pesquisa(QStringLiteral("select carcod,carempparcod,carsta from car where cast(carcod as varchar(254)) like "
                                 ":0 and carsta<>'EX' and ((Select count(carscarsta) from cars where carscarcod = "
                                 "carcod and carscarempparcod = carempparcod and (carscarsta = 'MP')) > 0) and ((Select "
                                 "count(carscarsta) from cars where carscarcod = carcod and carscarempparcod = "
                                 "carempparcod and (carscarsta = 'FT')) = 0) order by carcod desc"),
                  &DsCar, nullptr, true))
        return;
    modoEdicao(false);
}

void TFormTrocaItem::AbreCarregamento(int carregamento, int empresa)
{
    // The query is closed first so its parameters can be changed.
    QueryCar.Close();
    QueryCar.Params[0].SetAsInteger(carregamento);
    QueryCar.Params[1].SetAsInteger(empresa);
    AbreTabela(&QueryCar);
    // With no row found, carregaListas closes the previous loading's lists and stops at its
    // emptiness check.
    if (QueryCar.IsEmpty())
        carregaListas();
    // Also refreshes the toolbar, so Alterar follows whether a loading was found.
    modoEdicao(false);
}

void TFormTrocaItem::carregaListas()
{
    // All three lists are closed first, so a closed or empty QueryCar leaves every list closed.
    for (TQuery *q : {&QueryPVISt, &QueryIPV, &QueryItens})
        q->Close();
    if (!QueryCar.Active() || QueryCar.IsEmpty())
        return;
    const int carregamento = trocaitem::inteiro(QueryCar, "carcod");
    for (TQuery *q : {&QueryItens, &QueryIPV}) {
        q->Params[0].SetAsInteger(carregamento);
        q->Params[1].SetAsInteger(CodigoEmpresa);
    }
    // With the filter off, the loop below sees every order item, not only those of the first
    // product.
    QueryIPV.SetFiltered(false);
    AbreTabela(&QueryItens);
    AbreTabela(&QueryIPV);
    // Substitutes are opened filtered so their grid shows only the current item's rows; the list
    // is empty at this point.
    QueryPVISt.SetFiltered(true);
    AbreTabela(&QueryPVISt);
    // Records each order, product and packaging of the loading; the set drops duplicates. The save
    // passes this set on to GravaTrocaItens.
    for (QueryIPV.First(); !QueryIPV.Eof(); QueryIPV.Next())
        m_itensCarregamento.insert({trocaitem::inteiro(QueryIPV, "pvipvcod"), trocaitem::inteiro(QueryIPV, "pviprocod"),
                                    trocaitem::inteiro(QueryIPV, "pviuvessegcod")});
    QueryIPV.SetFiltered(true);
    QueryIPV.ApplyFilter();
}

void TFormTrocaItem::modoEdicao(bool editando)
{
    m_editando = editando;
    // Alterar needs an open loading with a row.
    const bool carregamento = QueryCar.Active() && !QueryCar.IsEmpty();
    for (QWidget *w : {static_cast<QWidget *>(EditPro), static_cast<QWidget *>(bbPro), static_cast<QWidget *>(EditQtde)})
        w->setEnabled(editando);
    for (TEdit *e : {EditPro, EditQtde})
        e->SetColor(editando ? clWhite : clBtnFace);
    tbGravar->SetEnabled(editando);
    tbAlterar->SetEnabled(!editando && carregamento);
    tbBuscar->SetEnabled(!editando);
    tbAjuda->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    // Leaving edit mode always clears the input panel.
    if (!editando)
        limpaPainel();
}

void TFormTrocaItem::limpaPainel()
{
    for (TEdit *e : {EditPro, EditProDes, EditEmb, EditEstoque, EditQtde})
        e->Clear();
    m_produtoEntrada.clear();
    // The multiplier is reset to 1 so a previous packaging's multiplier is not reused.
    m_multiplicador = 1;
    m_unidade.clear();
}

void TFormTrocaItem::tbAlterarClick(TObject *)
{
    // Without a loading there is nothing to edit.
    if (!QueryCar.Active() || QueryCar.IsEmpty())
        return;
    modoEdicao(true);
    kv::FocaSePossivel(EditPro);
}

void TFormTrocaItem::bbProClick(TObject *)
{
    if (!m_editando)
        return;
    // Localiza fills the product, packaging and description inputs. The entry goes on only when a
    // packaging came back, and m_produtoEntrada is then updated so the next exit does not resolve
    // the same code again.
    if (Localiza(nullptr, {EditPro, EditEmb}, {EditProDes}, kv::SqlListaProdutosVenda(CodigoEmpresa, false), true, true,
                 true)
        && !EditEmb->Text().isEmpty())
        completaEntrada();
    m_produtoEntrada = EditPro->Text();
}

void TFormTrocaItem::EditProExit(TObject *)
{
    // The focus leaving for a lookup's dialog is no exit.
    if (!m_editando || PesquisaAberta || EditPro->Text() == m_produtoEntrada)
        return;
    // The dependent fields are cleared before resolving, so a failed resolve leaves nothing from
    // the previous product.
    EditEmb->Clear();
    EditProDes->Clear();
    EditEstoque->Clear();
    const bool completo = kv::ResolveProdutoEmbalagem(EditPro, EditEmb, EditProDes, CodigoEmpresa,
                                                      kv::SqlListaProdutosVenda(CodigoEmpresa, false));
    m_produtoEntrada = EditPro->Text();
    // The stock check runs only when the resolve reports success.
    if (completo)
        completaEntrada();
}

void TFormTrocaItem::completaEntrada()
{
    // Without a current order item there is nothing to attach a substitute to.
    if (!temItemAtual())
        return;
    // A substitute already listed for this item: change it, remove it or
    // leave it.
    const kv::ChaveSubstituicao chave = chaveAtual();
    // For a key that is already listed: "mrAlterar" reloads its packaging and quantity into the
    // inputs and goes on to the stock check. "mrExcluir" registers a zero quantity in m_pendentes
    // and deletes the row. Any other choice only clears the panel.
    if (QueryPVISt.Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                          QVariantList{chave.substituto.produto, chave.substituto.embalagem})) {
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            EditEmb->SetText(QueryPVISt.FieldByName(QStringLiteral("pviuvessegcod"))->AsString());
            EditQtde->SetText(QueryPVISt.FieldByName(QStringLiteral("pviqtde"))->AsString());
        } else {
            if (escolha == QLatin1String("mrExcluir")) {
                m_pendentes.Registra(chave, kv::Decimal());
                QueryPVISt.Delete();
            }
            limpaPainel();
            return;
        }
    }
    mostraEstoque();
}

// Reads the substitute's stock and keeps its multiplier and unit for the post. The figure shown
// comes from FiguraEstoque, given the available stock, the multiplier, the units pending for that
// product across all items, and the units pending under this exact key.
void TFormTrocaItem::mostraEstoque()
{
    const kv::ChaveSubstituicao chave = chaveAtual();
    const kv::EstoqueSubstituto estoque =
        kv::LeEstoqueSubstituto(CodigoEmpresa, chave.substituto.produto, chave.substituto.embalagem);
    m_multiplicador = estoque.multiplicador;
    m_unidade = estoque.unidade;
    const int figura = kv::FiguraEstoque(estoque.disponivel, estoque.multiplicador,
                                         m_pendentes.UnidadesDoProduto(chave.substituto.produto),
                                         m_pendentes.Unidades(chave));
    EditEstoque->SetText(QString::number(figura));
    // A zero figure refuses the product: a warning appears, the panel is cleared and focus returns
    // to the product.
    if (figura == 0) {
        Mensagem(QStringLiteral("Não existe estoque deste produto."), 4);
        limpaPainel();
        kv::FocaSePossivel(EditPro);
    }
}

void TFormTrocaItem::AdicionaSubstituto()
{
    // Works only in edit mode and with an order item selected.
    if (!m_editando || !temItemAtual())
        return;
    if (EditPro->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto."), 4);
        kv::FocaSePossivel(EditPro);
        return;
    }
    if (EditEmb->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a embalagem de venda."), 4);
        kv::FocaSePossivel(EditPro);
        return;
    }
    // Whole packages only: the item and the reservation take the same
    // quantity.
    const int quantidade = trocaitem::quantidadeDigitada(EditQtde->Text());
    const int figura = trocaitem::quantidadeDigitada(EditEstoque->Text());
    // The quantity is compared with the figure shown, and both are parsed the same way, so an
    // empty or non-numeric stock field reads as 0 and any positive quantity is refused.
    if (quantidade > figura) {
        Mensagem(kv::QuantidadeMaiorQueDisponivel(), 4);
        kv::FocaSePossivel(EditQtde);
        return;
    }
    // Example: an empty quantity reads as 0. The field is set to "0" and selected, and the zero
    // check below then warns.
    if (EditQtde->Text().trimmed().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->selectAll();
    }
    if (quantidade <= 0) {
        Mensagem(QStringLiteral("A quantidade deve ser maior que zero!"), 8);
        kv::FocaSePossivel(EditQtde);
        return;
    }
    if (figura < quantidade) {
        Mensagem(QStringLiteral("Estoque insuficiente!"), 8);
        kv::FocaSePossivel(EditQtde);
        return;
    }
    const kv::ChaveSubstituicao chave = chaveAtual();
    // If the current item already lists this product and packaging, that row is edited instead of
    // a second one being added.
    if (QueryPVISt.Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                          QVariantList{chave.substituto.produto, chave.substituto.embalagem}))
        QueryPVISt.Edit();
    else
        QueryPVISt.Append();
    auto campo = [this](const char *nome) { return QueryPVISt.FieldByName(QLatin1String(nome)); };
    campo("pvipvcod")->SetAsInteger(chave.substituto.pedido);
    campo("pviprocod")->SetAsInteger(chave.substituto.produto);
    campo("prodes")->SetAsString(EditProDes->Text());
    campo("pviuvessegcod")->SetAsInteger(chave.substituto.embalagem);
    // The unit is cut to two characters to fit the dataset's varchar(2) column.
    campo("pviuveun")->SetAsString(m_unidade.left(2));
    campo("pviuvemult")->SetValue(m_multiplicador.toVariant());
    campo("pviqtde")->SetAsInteger(quantidade);
    campo("pviprocodst")->SetAsInteger(chave.produtoSubstituido);
    campo("pviuvessegcodst")->SetAsInteger(chave.embalagemSubstituida);
    // The pending units are the packages times the multiplier; for example, 3 packages with a
    // multiplier of 12 register 36 units.
    m_pendentes.Registra(chave, kv::Decimal(quantidade) * m_multiplicador);
    QueryPVISt.Post();
    limpaPainel();
    kv::FocaSePossivel(EditPro);
}

void TFormTrocaItem::tbGravarClick(TObject *)
{
    // Saves only in edit mode with a loading row present.
    if (!m_editando || !QueryCar.Active() || QueryCar.IsEmpty())
        return;
    // The substitutes in the order of the loading's items, each once: an
    // order may hold the replaced item on two lines. The orders' statuses
    // as the list loaded them.
    std::vector<kv::SubstitutoTroca> substitutos;
    std::set<kv::ChaveSubstituicao> colhidos;
    std::map<int, QString> statusPedidos;
    // Holds the distinct products of the loading in the set's order.
    QList<int> produtos;
    for (const kv::ItemPedidoTroca &i : m_itensCarregamento)
        if (!produtos.contains(i.produto))
            produtos << i.produto;
    // Grid updates are suspended and both filters are switched off, so the nested loops walk every
    // order item and every substitute without repainting.
    QueryIPV.DisableControls();
    QueryPVISt.DisableControls();
    QueryIPV.SetFiltered(false);
    QueryPVISt.SetFiltered(false);
    // For each order item, every substitute is scanned, and only those naming that item are kept.
    // colhidos skips a key already taken; for example, when order 10 holds the replaced product on
    // two lines, its substitute is collected at the first line only.
    for (QueryIPV.First(); !QueryIPV.Eof(); QueryIPV.Next()) {
        statusPedidos[trocaitem::inteiro(QueryIPV, "pvipvcod")] =
            QueryIPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
        for (QueryPVISt.First(); !QueryPVISt.Eof(); QueryPVISt.Next()) {
            kv::SubstitutoTroca s;
            s.chave = {{trocaitem::inteiro(QueryPVISt, "pvipvcod"), trocaitem::inteiro(QueryPVISt, "pviprocod"),
                        trocaitem::inteiro(QueryPVISt, "pviuvessegcod")},
                       trocaitem::inteiro(QueryPVISt, "pviprocodst"),
                       trocaitem::inteiro(QueryPVISt, "pviuvessegcodst")};
            if (s.chave.substituto.pedido != trocaitem::inteiro(QueryIPV, "pvipvcod")
                || s.chave.produtoSubstituido != trocaitem::inteiro(QueryIPV, "pviprocod")
                || s.chave.embalagemSubstituida != trocaitem::inteiro(QueryIPV, "pviuvessegcod")
                || !colhidos.insert(s.chave).second)
                continue;
            s.unidade = QueryPVISt.FieldByName(QStringLiteral("pviuveun"))->AsString();
            s.multiplicador = QueryPVISt.FieldByName(QStringLiteral("pviuvemult"))->AsDecimal();
            s.quantidade = QueryPVISt.FieldByName(QStringLiteral("pviqtde"))->AsInteger();
            substitutos.push_back(s);
        }
    }
    // The filters and grids are restored before the save runs, so they are back whatever the
    // outcome.
    QueryIPV.SetFiltered(true);
    QueryPVISt.SetFiltered(true);
    QueryPVISt.EnableControls();
    QueryIPV.EnableControls();
    try {
        const kv::CarregamentoTroca carregado{trocaitem::inteiro(QueryCar, "carcod"),
                                              QueryCar.FieldByName(QStringLiteral("carsta"))->AsString().trimmed(),
                                              statusPedidos};
        kv::GravaTrocaItens(CodigoEmpresa, CodigoUsuario, carregado, substitutos, m_itensCarregamento, produtos,
                            this);
    } catch (const EAbort &) {
        // An abort is rethrown untouched; only kv::BaseException becomes a message.
        throw;
    } catch (const kv::BaseException &e) {
        // Nothing was written; the substitutes stay for another try.
        Mensagem(e.message(), 4);
        return;
    }
    // After a successful save, the collected items and pending units are dropped and the three
    // lists are closed. QueryCar stays open, and the form returns to browse mode.
    m_itensCarregamento.clear();
    m_pendentes.Limpa();
    for (TQuery *q : {&QueryPVISt, &QueryIPV, &QueryItens})
        q->Close();
    modoEdicao(false);
}
