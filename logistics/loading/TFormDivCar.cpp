/*
 * Lets the user correct the quantity actually loaded for each product and packaging of a loading,
 * and then save it. The loading row lives in the data module's QCar. abreListas opens three
 * queries with that row's code and the company. QueryItens sums the items per product and
 * packaging. QueryIPV holds the order items in cached updates, filtered to the selected product
 * row. QPviLote holds the lots, filtered to the current item row. Typed quantities wait in
 * m_alteracoes until Gravar checks them against the item and lot sums, saves through the kv
 * routines and reopens the loading.
 */
#include "logistics/loading/TFormDivCar.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "logistics/loading/ConfCega.h"
#include "logistics/loading/Divergencias.h"
#include "logistics/loading/TDMCarregamento.h"
#include "logistics/loading/TelasDivergencia.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"


// The destructor clears this only while it still points at that form, so another instance's
// pointer is never nulled.
TFormDivCar *FormDivCar = nullptr;

namespace divcar {

// Reads a named column of the current row as an integer; the name passes as Latin-1, so column
// names must be plain ASCII.
int inteiro(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsInteger();
}

// Same lookup as inteiro, but as a kv::Decimal, which keeps quantities and prices in decimal
// arithmetic.
kv::Decimal decimal(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsDecimal();
}

// Builds one read-only, info-coloured box of the loading header, with its label at y 44 and the
// box at y 62. It uses the given x and width, so the seven header fields line up in one row.
TEdit *campoCarregamento(QWidget *pai, const char *nome, const QString &rotulo, int x, int largura)
{
    kv::RotuloEm(pai, rotulo, x, 44, largura);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, 62, largura, 22);
    e->SetReadOnly(true);
    e->SetColor(clInfoBk);
    return e;
}

} // namespace divcar

// The data module is created with this form as its parent. It holds QCar, the loading row read by
// mostraCarregamento and abreListas.
TFormDivCar::TFormDivCar(QWidget *parent) : TFormBase(parent), m_dm(new TDMCarregamento(this))
{
    SetName(QStringLiteral("FormDivCar"));
    SetCaption(QStringLiteral("Lançamento de Divergências - Carregamento"));
    SetKeyPreview(true);
    resize(900, 700);
    kv::PainelTituloPedido(this, Banner);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbAjuda, "tbAjuda"},
                                {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               56, 36);

    kv::PreparaLista(QueryItens, DsItens, "QueryItens");
    // One row per product and packaging of the loading: pviqtdeate is what the orders attend and
    // qtde is what the loading carries, both summed over items with an attended quantity above
    // zero. :0 is the loading and :1 the company. Rows sort by the "Endereçamento" column, then by
    // description and code.
    QueryItens.SQL.SetText(QStringLiteral(
        "select pviprocod as procod, prodes, sum(pviqtdeate) as pviqtdeate, sum(pviqtdeatecar) as qtde, uvedes as "
        "proemb, estendresumido, pviuvecod as uvecod from pv join pvi on pvipvcod = pvcod and pvipvempparcod = "
        "pvempparcod and pviqtdeate > 0 join pro on procod = pviprocod join uve on uvecod = pviuvecod and uveprocod = "
        "pviprocod left join est on estprocod = pviprocod and estempparcod = pvempparcod where pvcarcod = :0 and "
        "pvempparcod = :1 group by pviprocod, prodes, uvedes, estendresumido, pviuvecod "
        "order by estendresumido, prodes, pviprocod"));

    // Each line by its own key: an order may hold two lines of one product
    // and packaging.
    kv::PreparaLista(QueryIPV, DsIPV, "QueryIPV");
    // Typing in the items grid starts an edit of the current row, and posting that edit passes
    // through QueryIPVBeforePost.
    DsIPV.AutoEdit = true;
    QueryIPV.SQL.SetText(QStringLiteral(
        "select pvipvcod, pvipvempparcod, pviseq, pviprocod, pvsta, pvcadhorario, pviqtde, pviqtdeate, pviqtdeatecar, "
        "pviuvecod, pvivltotal, pvivlven, pvialtusuparcod, pvialthorario, pviacao from pv join pvi on pvipvcod = pvcod "
        "and pvipvempparcod = pvempparcod where pvcarcod = :0 and pvempparcod = :1 and pviqtdeate > 0 "
        "order by pvipvcod, pviseq"));
    // Edits stay in the query's cache until the save. UsIPV writes each changed row, found by its
    // old order, company and sequence values, and sets only the loaded quantity, the total and the
    // change stamps.
    QueryIPV.SetCachedUpdates(true);
    QueryIPV.SetUpdateObject(&UsIPV);
    UsIPV.ModifySQL.SetText(QStringLiteral(
        "update pvi set pviqtdeatecar = :pviqtdeatecar, pvivltotal = :pvivltotal, pvialtusuparcod = :pvialtusuparcod, "
        "pvialthorario = :pvialthorario, pviacao = :pviacao where pvipvcod = :OLD_pvipvcod and pvipvempparcod = "
        ":OLD_pvipvempparcod and pviseq = :OLD_pviseq"));
    // Only existing items can be changed from the grid: inserting or deleting a row is cancelled
    // silently.
    QueryIPV.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryIPV.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryIPV.BeforePost = [this](TDataSet *d) { QueryIPVBeforePost(d); };
    // Shows only the items whose product and packaging match the selected product row. With no
    // product row, both current codes are 0.
    QueryIPV.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = divcar::inteiro(*d, "pviprocod") == produtoAtual()
                 && divcar::inteiro(*d, "pviuvecod") == embalagemAtual();
    };

    kv::PreparaLotesDivergencia(QPviLote, DsPviLote, UsPviLote,
                                QStringLiteral("join pv on pvcod = pvilotepvipvcod and pvempparcod = pvilotepvempparcod "
                                               "join lote on lotecod = pvilotelotecod where pvcarcod = :0 and "
                                               "pvempparcod = :1 order by pvilotepvipvcod, pviloteprocod, "
                                               "pviloteuvecod, pvilotelotecod"));
    // A lot passes only when it belongs to the current item row, matched by order, product and
    // packaging. With QueryIPV closed or empty no lot passes, and mostraLotes hides the lots box.
    QPviLote.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = QueryIPV.Active() && !QueryIPV.IsEmpty()
                 && divcar::inteiro(*d, "pvilotepvipvcod") == divcar::inteiro(QueryIPV, "pvipvcod")
                 && divcar::inteiro(*d, "pviloteprocod") == divcar::inteiro(QueryIPV, "pviprocod")
                 && divcar::inteiro(*d, "pviloteuvecod") == divcar::inteiro(QueryIPV, "pviuvecod");
    };

    GroupCarregamento = new TGroupBox(this, QStringLiteral("Carregamento"));
    GroupCarregamento->SetName(QStringLiteral("GroupCarregamento"));
    GroupCarregamento->SetBounds(4, 72, 890, 92);
    PanelCodigo = new TPanel(GroupCarregamento, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 18, 160, 22);
    EditData = divcar::campoCarregamento(GroupCarregamento, "EditData", QStringLiteral("Data"), 8, 130);
    EditQtdePv = divcar::campoCarregamento(GroupCarregamento, "EditQtdePv", QStringLiteral("Qt. Pedidos"), 144, 80);
    EditValor = divcar::campoCarregamento(GroupCarregamento, "EditValor", QStringLiteral("Valor"), 230, 110);
    EditPeso = divcar::campoCarregamento(GroupCarregamento, "EditPeso", QStringLiteral("Peso"), 346, 100);
    EditSta = divcar::campoCarregamento(GroupCarregamento, "EditSta", QStringLiteral("Status"), 452, 50);
    EditEntregas = divcar::campoCarregamento(GroupCarregamento, "EditEntregas", QStringLiteral("Qt.Entregas"), 508, 80);
    EditVolume = divcar::campoCarregamento(GroupCarregamento, "EditVolume", QStringLiteral("Volume"), 594, 80);

    kv::RotuloEm(this, QStringLiteral("Localizar Produto"), 8, 170, 120);
    EditLocalizar = new TEdit(this);
    EditLocalizar->SetName(QStringLiteral("EditLocalizar"));
    EditLocalizar->SetBounds(8, 188, 100, 22);
    kv::RotuloEm(this, QStringLiteral("Qtde. Atendida"), 120, 170, 120);
    EditQtdeAtendida = new TEdit(this);
    EditQtdeAtendida->SetName(QStringLiteral("EditQtdeAtendida"));
    EditQtdeAtendida->SetBounds(120, 188, 100, 22);
    CheckRatear = new TCheckBox(this, QStringLiteral("Ratear nos Itens"));
    CheckRatear->SetName(QStringLiteral("CheckRatear"));
    CheckRatear->SetBounds(232, 188, 140, 22);
    // Spreading is on by default, so a typed product quantity is divided over its items unless the
    // user unticks the box.
    CheckRatear->SetChecked(true);
    CheckRatear->setToolTip(QStringLiteral("Se marcado o sistema automaticamente corrige a qtde. de todos os pedidos."));

    DBGridProdutos = kv::GradeLista(this, "DBGridProdutos", DsItens, alNone, 0);
    DBGridProdutos->SetBounds(4, 216, 890, 200);
    kv::AdicionaColunas(DBGridProdutos, {{"procod", "Código", 70},
                                         {"prodes", "Descrição", 330},
                                         {"pviqtdeate", "Qtde. Atendida Pedido", 130},
                                         {"qtde", "Qtde. Atendida Car.", 130},
                                         {"proemb", "Embalagem", 90},
                                         {"estendresumido", "Endereçamento", 110}});
    DBGridItens = kv::GradeLista(this, "DBGridItens", DsIPV, alNone, 0);
    DBGridItens->SetBounds(4, 422, 600, 270);
    kv::AdicionaColunas(DBGridItens, {{"pvipvcod", "Pedido", 80},
                                      {"pvsta", "Status", 50},
                                      {"pvcadhorario", "Data e Hora", 130},
                                      {"pviqtde", "Qtde. Pedida", 90},
                                      {"pviqtdeate", "Qtde. Atend. Pedido", 120},
                                      {"pviqtdeatecar", "Qtde. Atend. Carregamento", 150}});
    GroupLotes = new TGroupBox(this, QStringLiteral("Lotes"));
    GroupLotes->SetName(QStringLiteral("GroupLotes"));
    GroupLotes->SetBounds(610, 422, 284, 270);
    DBGridLotes = kv::GradeLista(GroupLotes, "DBGridLotes", DsPviLote, alClient, 0);
    kv::AdicionaColunas(DBGridLotes, {{"pvilotelotecod", "Código", 60},
                                      {"lotedes", "Descrição", 100},
                                      {"pviloteqtde", "Qtde", 60},
                                      {"pviloteqtdeatecar", "Qtde. Atendida Car.", 110}});

    (new TCompCtrl(EditLocalizar))->AceitarDigitos();
    // Enter jumps to the typed product; the key is cleared so it goes no further.
    EditLocalizar->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            LocalizarProduto();
        }
    };
    // Remembers the text on entering the field, so an Enter without a change does not spread
    // again.
    EditQtdeAtendida->OnEnter = [this](TObject *) { m_textoQtde = EditQtdeAtendida->Text(); };
    EditQtdeAtendida->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            InformarQtdeAtendida();
            return;
        }
        FiltraValor(k, EditQtdeAtendida->Text(), false, false);
    };
    // The next Enter spreads again, even with the same quantity.
    CheckRatear->OnClick = [this](TObject *) { m_textoQtde.clear(); };

    // A product scroll refreshes the quantity box and both filters; an item scroll refreshes only
    // the lots.
    QueryItens.AfterScroll = [this](TDataSet *) { mostraProduto(); };
    QueryIPV.AfterScroll = [this](TDataSet *) { mostraLotes(); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(93); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // The product and quantity fields keep their Enter.
        if (ActiveControl() != EditLocalizar && ActiveControl() != EditQtdeAtendida)
            FormKeyPress(s, k);
    };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Starts in view mode; with no loading open, Alterar stays disabled.
    modo(false);
}

// The queries and data sources are members, so they are destroyed before the base class deletes
// the child grids. The grids are therefore detached first, and the scroll hooks that capture this
// are cleared.
TFormDivCar::~TFormDivCar()
{
    for (TDBGrid *g : {DBGridProdutos, DBGridItens, DBGridLotes})
        g->SetDataSource(nullptr);
    QueryItens.AfterScroll = nullptr;
    QueryIPV.AfterScroll = nullptr;
    if (FormDivCar == this)
        FormDivCar = nullptr;
}

// The procod of the selected product row, or 0 when QueryItens is closed or empty; the rest of the
// form takes 0 as no product.
int TFormDivCar::produtoAtual() const
{
    return QueryItens.Active() && !QueryItens.IsEmpty() ? divcar::inteiro(QueryItens, "procod") : 0;
}

int TFormDivCar::embalagemAtual() const
{
    return QueryItens.Active() && !QueryItens.IsEmpty() ? divcar::inteiro(QueryItens, "uvecod") : 0;
}

// Linear search of the pending quantities by product and packaging; returns null when the user has
// set nothing for that pair.
TFormDivCar::Alteracao *TFormDivCar::alteracao(int produto, int embalagem)
{
    for (Alteracao &a : m_alteracoes)
        if (a.produto == produto && a.embalagem == embalagem)
            return &a;
    return nullptr;
}

// Lists only loadings of the current company with status MP or MT. The distinct is needed because
// the join with pv gives one row per order. The typed text is matched with like against the code
// as text. When the search returns false nothing changes; otherwise the search has worked on the
// data module's DsCar, and abreListas reloads from it.
void TFormDivCar::tbNovoClick(TObject *)
{
    if (!Pesquisa(QStringLiteral("select distinct carcod, carempparcod as \"Emp\", carnum as \"Número\", carsta as "
                                 "\"Sta\", carcadhorario as \"Data/Hora\", cast(carobs as varchar(50)) as "
                                 "\"Observação\", cast(m.parfan as varchar(50)) as \"Motorista\", cast(veides as "
                                 "varchar(20)) as \"Veículo\" from car join pv on pvcarcod = carcod and pvempparcod = "
                                 "carempparcod left join par m on m.parcod = carmotparcod left join vei on veicod = "
                                 "carveicod where cast(carcod as varchar(254)) like :0 and carsta in ('MP','MT') and "
                                 "carempparcod = ")
                      + QString::number(CodigoEmpresa) + QStringLiteral(" order by carcod desc"),
                  &m_dm->DsCar, nullptr, true))
        return;
    abreListas();
}

// Closing before the new parameters makes Open run the query again. The loading may not exist, in
// which case QCar is empty and the lists stay closed.
void TFormDivCar::AbreCarregamento(int carregamento)
{
    m_dm->QCar.Close();
    m_dm->QCar.Params[0].SetAsInteger(carregamento);
    m_dm->QCar.Params[1].SetAsInteger(CodigoEmpresa);
    m_dm->QCar.Open();
    abreListas();
}

void TFormDivCar::abreListas()
{
    // Drops the pending quantities and the remembered text, since they belong to the previous
    // loading.
    m_alteracoes.clear();
    m_textoQtde.clear();
    // Lots close first and products last, the reverse of the open order below.
    for (TQuery *q : {&QPviLote, &QueryIPV, &QueryItens})
        q->Close();
    mostraCarregamento();
    if (m_dm->QCar.Active() && !m_dm->QCar.IsEmpty()) {
        const int carregamento = divcar::inteiro(m_dm->QCar, "carcod");
        // All three queries share the parameters :0 (loading) and :1 (company).
        for (TQuery *q : {&QueryIPV, &QPviLote, &QueryItens}) {
            q->Params[0].SetAsInteger(carregamento);
            q->Params[1].SetAsInteger(CodigoEmpresa);
        }
        QueryIPV.SetFiltered(true);
        QPviLote.SetFiltered(true);
        // Items and lots open before the products, because a scroll of QueryItens runs
        // mostraProduto, which filters the items and then the lots by the current item row.
        QueryIPV.Open();
        QPviLote.Open();
        QueryItens.Open();
    }
    // Also runs with no loading open, clearing the product fields and hiding the lots box.
    mostraProduto();
    modo(false);
}

// Fills the header from QCar, whose Qtde, Valor, Peso, Entregas and Volume columns are totals.
// Every box is blanked when no loading is open.
void TFormDivCar::mostraCarregamento()
{
    TQuery &car = m_dm->QCar;
    const bool tem = car.Active() && !car.IsEmpty();
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + (tem ? car.FieldByName(QStringLiteral("carcod"))->AsString()
                                                                 : QString()));
    const std::pair<TEdit *, const char *> campos[] = {{EditData, "carcadhorario"}, {EditQtdePv, "Qtde"},
                                                       {EditValor, "Valor"},         {EditPeso, "Peso"},
                                                       {EditSta, "carsta"},          {EditEntregas, "Entregas"},
                                                       {EditVolume, "Volume"}};
    for (const auto &[edit, campo] : campos)
        edit->SetText(tem ? car.FieldByName(QLatin1String(campo))->DisplayText() : QString());
}

// Shows the selected product code and its quantity: the pending typed value if there is one,
// otherwise the loaded sum, formatted with no decimals. Afterwards m_textoQtde matches the box, so
// InformarQtdeAtendida ignores an unchanged Enter.
void TFormDivCar::mostraProduto()
{
    const int produto = produtoAtual();
    EditLocalizar->SetText(produto ? QString::number(produto) : QString());
    if (!produto) {
        EditQtdeAtendida->Clear();
    } else {
        const Alteracao *a = alteracao(produto, embalagemAtual());
        EditQtdeAtendida->SetText((a ? a->qtde : divcar::decimal(QueryItens, "qtde")).format(u"#,##0"));
    }
    m_textoQtde = EditQtdeAtendida->Text();
    // Reapplying the filter moves QueryIPV to the new product's items, and mostraLotes then
    // follows with the lots of the item now current.
    if (QueryIPV.Active())
        QueryIPV.ApplyFilter();
    mostraLotes();
}

void TFormDivCar::mostraLotes()
{
    if (QPviLote.Active())
        QPviLote.ApplyFilter();
    // The lots box shows only when the current item has lots.
    GroupLotes->SetVisible(QPviLote.Active() && !QPviLote.IsEmpty());
}

// Alter mode enables save and the quantity box and disables Novo, Sair and Alterar; Alterar also
// needs at least one product. View mode turns the quantity box back to the info colour.
void TFormDivCar::modo(bool alterando)
{
    m_alterando = alterando;
    const bool temProdutos = QueryItens.Active() && !QueryItens.IsEmpty();
    tbNovo->SetEnabled(!alterando);
    tbSair->SetEnabled(!alterando);
    tbAlterar->SetEnabled(!alterando && temProdutos);
    tbGravar->SetEnabled(alterando);
    EditQtdeAtendida->setEnabled(alterando);
    EditQtdeAtendida->SetColor(alterando ? clWhite : clInfoBk);
    kv::ModoDivergencia(this, {DBGridItens, DBGridLotes}, alterando);
}

void TFormDivCar::tbAlterarClick(TObject *)
{
    if (QueryItens.Active() && !QueryItens.IsEmpty())
        modo(true);
}

void TFormDivCar::LocalizarProduto()
{
    // toInt turns empty or non-numeric text into 0.
    const int codigo = EditLocalizar->Text().trimmed().toInt();
    if (codigo == produtoAtual())
        return;
    // Locate by procod alone stops at the first matching row, so a product with two packagings
    // lands on the first in sort order. An unknown code warns the user and puts the current code
    // back.
    if (!QueryItens.Active() || !QueryItens.Locate(QStringLiteral("procod"), codigo)) {
        Mensagem(QStringLiteral("Não existe este produto pertencentes a este carregamento."), 8);
        EditLocalizar->SetText(produtoAtual() ? QString::number(produtoAtual()) : QString());
    }
}

// Walks every item of one product and packaging with the filter switched off, so it reaches them
// whatever product is selected. It calls f on each, in the query's order of order code and
// sequence. The filter state is restored, and the cursor is left on the first visible item rather
// than where it was.
template <class F> void TFormDivCar::paraCadaItem(int produto, int embalagem, F f)
{
    const bool filtrado = QueryIPV.Filtered();
    QueryIPV.SetFiltered(false);
    for (QueryIPV.First(); !QueryIPV.Eof(); QueryIPV.Next())
        if (divcar::inteiro(QueryIPV, "pviprocod") == produto && divcar::inteiro(QueryIPV, "pviuvecod") == embalagem)
            f();
    QueryIPV.SetFiltered(filtrado);
    QueryIPV.First();
}

void TFormDivCar::InformarQtdeAtendida()
{
    // Needs alter mode, a selected product, and text different from what was last shown or
    // applied.
    if (!m_alterando || !produtoAtual() || EditQtdeAtendida->Text() == m_textoQtde)
        return;
    const int produto = produtoAtual();
    const int embalagem = embalagemAtual();
    // An emptied field is no quantity: it would empty every order; nor is a
    // text that is no number.
    if (EditQtdeAtendida->Text().trimmed().isEmpty() || !kv::TextoNumerico(EditQtdeAtendida->Text())) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Qtde. Atendida")), 4);
        EditQtdeAtendida->SetText(m_textoQtde);
        EditQtdeAtendida->setFocus();
        return;
    }
    const kv::Decimal q = TextoParaValor(EditQtdeAtendida->Text());
    std::vector<kv::Decimal> atendidas;
    // Collects the attended quantities in walk order. RateiaDivergencia returns one value per
    // entry, so rateio[i] belongs to the i-th item of the second walk, which visits the same rows
    // in the same order. A refusal shows its message and restores the old text, with nothing
    // recorded.
    paraCadaItem(produto, embalagem, [&] { atendidas.push_back(divcar::decimal(QueryIPV, "pviqtdeate")); });
    std::vector<kv::Decimal> rateio;
    try {
        rateio = kv::RateiaDivergencia(q, atendidas);
    } catch (const kv::ERecusaQuantidade &e) {
        Mensagem(e.message(), 4);
        EditQtdeAtendida->SetText(m_textoQtde);
        EditQtdeAtendida->setFocus();
        return;
    }
    // The typed quantity becomes the target even when spreading is off. In that case the items
    // must be typed so that their loaded quantities add up to it, or confereSomas stops the save.
    if (Alteracao *a = alteracao(produto, embalagem))
        a->qtde = q;
    else
        m_alteracoes.append({produto, embalagem, q});
    if (CheckRatear->Checked()) {
        std::size_t i = 0;
        // Each Post passes through QueryIPVBeforePost, which checks the share against the attended
        // quantity and recomputes the item total. The pair already has a pending entry, so none is
        // added there.
        paraCadaItem(produto, embalagem, [&] {
            QueryIPV.Edit();
            QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsDecimal(rateio[i++]);
            QueryIPV.Post();
        });
    }
    // Recording the applied text makes a second Enter with the same text do nothing.
    m_textoQtde = EditQtdeAtendida->Text();
}

// Checks and completes each posted item. A null loaded quantity passes untouched. A negative
// value, or one above the item's attended quantity, aborts the post after a message.
void TFormDivCar::QueryIPVBeforePost(TDataSet *DataSet)
{
    const TField *car = DataSet->FieldByName(QStringLiteral("pviqtdeatecar"));
    if (car->IsNull())
        return;
    const kv::Decimal carregada = car->AsDecimal();
    if (carregada.sign() < 0) {
        Mensagem(QStringLiteral("A quantidade não pode ser negativa."), 4);
        Abort();
    }
    if (carregada > divcar::decimal(*DataSet, "pviqtdeate")) {
        Mensagem(QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido."), 4);
        Abort();
    }
    const int produto = divcar::inteiro(*DataSet, "pviprocod");
    const int embalagem = divcar::inteiro(*DataSet, "pviuvecod");
    // The first item edit of a pair with no pending quantity records a target so that confereSomas
    // checks the pair. The target is the product's loaded sum, or zero when that pair is not the
    // selected product.
    if (!alteracao(produto, embalagem)) {
        // Typed item by item: the product's quantity is what it loaded until
        // the user types another.
        const kv::Decimal qtde = produto == produtoAtual() && embalagem == embalagemAtual()
                                     ? divcar::decimal(QueryItens, "qtde")
                                     : kv::Decimal();
        m_alteracoes.append({produto, embalagem, qtde});
        EditQtdeAtendida->SetText(qtde.format(u"#,##0"));
        m_textoQtde = EditQtdeAtendida->Text();
    }
    // The total is loaded quantity times unit price, rounded half-even to 2 decimals: 3 × 1.255 =
    // 3.765 becomes 3.76.
    DataSet->FieldByName(QStringLiteral("pvivltotal"))
        ->SetAsDecimal(carregada.multiply(divcar::decimal(*DataSet, "pvivlven"), 2, kv::Rounding::HalfEven));
    DataSet->FieldByName(QStringLiteral("pvialtusuparcod"))->SetAsInteger(CodigoUsuario);
    // Stamps the change with the current user, the data module's station clock and a fixed action
    // text.
    DataSet->FieldByName(QStringLiteral("pvialthorario"))->SetValue(m_dm->RelogioEstacao());
    DataSet->FieldByName(QStringLiteral("pviacao"))->SetAsString(QStringLiteral("ALTERADO PELO LANCAMENTO DE DIVERGENCIAS"));
}

// Returns the first mismatch as a message, or empty text. First, every pending quantity must equal
// the sum of its items' loaded quantities. For example, a target of 10 against items of 6 and 3
// (sum 9) fails, and the product row is located so it stays selected.
QString TFormDivCar::confereSomas()
{
    for (const Alteracao &a : m_alteracoes) {
        kv::Decimal soma;
        paraCadaItem(a.produto, a.embalagem, [&] { soma += divcar::decimal(QueryIPV, "pviqtdeatecar"); });
        if (soma != a.qtde) {
            QueryItens.Locate(QStringLiteral("procod;uvecod"), QVariantList{a.produto, a.embalagem});
            return QStringLiteral("O valor atendido no produto: \"") + QueryItens.FieldByName(QStringLiteral("prodes"))->AsString()
                   + QStringLiteral("\" não confere com a soma dos valores atendidos nos pedidos.");
        }
    }
    // The lots of every item that has them, product by product; the first
    // product with a mismatch tells.
    QString mensagem;
    // Then, for each product row, the items that have lots are collected with their loaded
    // quantity and lot sums. The loop stops at the first message and leaves QueryItens on that
    // product.
    for (QueryItens.First(); !QueryItens.Eof(); QueryItens.Next()) {
        const QString descricao = QueryItens.FieldByName(QStringLiteral("prodes"))->AsString();
        QList<kv::ItemLotes> itens;
        // produtoAtual and embalagemAtual read the product row this loop is on.
        paraCadaItem(produtoAtual(), embalagemAtual(), [&] {
            const auto lotes = kv::SomaLotesItem(QPviLote, divcar::inteiro(QueryIPV, "pvipvcod"),
                                                 divcar::inteiro(QueryIPV, "pviprocod"),
                                                 divcar::inteiro(QueryIPV, "pviuvecod"));
            if (lotes)
                itens.append({descricao, divcar::decimal(QueryIPV, "pviqtdeatecar"), *lotes});
        });
        mensagem = kv::MensagemLotesDivergentes(itens);
        if (!mensagem.isEmpty())
            break;
    }
    return mensagem;
}

void TFormDivCar::tbGravarClick(TObject *)
{
    // Saves only in alter mode, and only when the confirmation answers 6.
    if (m_alterando && Mensagem(QStringLiteral("Tem certeza que deseja gravar as alterações no carregamento?"), 16) == 6)
        Gravar();
}

bool TFormDivCar::Gravar()
{
    try {
        // Posts any pending grid edit through QueryIPVBeforePost; its Abort leaves through the
        // EAbort handler.
        QueryIPV.CheckBrowseMode();
        QPviLote.CheckBrowseMode();
        // The checks move QueryItens. On success the bookmark brings the product back; on a
        // mismatch the faulty product stays selected for correction.
        const TBookmark produto = QueryItens.GetBookmark();
        QueryItens.DisableControls();
        const QString erro = confereSomas();
        if (erro.isEmpty())
            QueryItens.GotoBookmark(produto);
        QueryItens.EnableControls();
        // Reapplies the item and lot filters after the walks.
        mostraProduto();
        if (!erro.isEmpty())
            throw Exception(erro);
        // Lots are stamped with the user and the server time before the save routine runs.
        kv::CarimbaLotesAlterados(QPviLote, CodigoUsuario, DataHoraServidor());
        QList<int> produtos;
        // Each touched product appears once, even when it has several packagings.
        for (const Alteracao &a : m_alteracoes)
            if (!produtos.contains(a.produto))
                produtos << a.produto;
        // Hands over the loading code, company, status and user, with the changed products and
        // both cached queries.
        kv::GravaDivergenciaCarregamento({divcar::inteiro(m_dm->QCar, "carcod"), CodigoEmpresa,
                                          m_dm->QCar.FieldByName(QStringLiteral("carsta"))->AsString(), CodigoUsuario},
                                         produtos,
                                         {&QueryIPV, &QPviLote}, this);
    } catch (const EAbort &) {
        // Rethrown so that an Abort keeps its silent cancel and is not shown again as an error
        // here.
        throw;
    } catch (const std::exception &e) {
        // Nothing was written: the changes stay for a correction and
        // another save.
        MostrarExcecao(this, e);
        return false;
    }
    // A successful save reloads the loading from the database, which clears the pending quantities
    // and returns to view mode.
    AbreCarregamento(divcar::inteiro(m_dm->QCar, "carcod"));
    return true;
}

// Drops the row being edited and every cached change, then reloads the loading, or just resets the
// lists when none is open.
void TFormDivCar::cancela()
{
    for (TQuery *q : {&QueryIPV, &QPviLote})
        if (q->Active()) {
            q->Cancel();
            q->CancelUpdates();
        }
    if (m_dm->QCar.Active() && !m_dm->QCar.IsEmpty())
        AbreCarregamento(divcar::inteiro(m_dm->QCar, "carcod"));
    else
        abreListas();
}

void TFormDivCar::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // cancela is passed as the action for leaving alter mode without saving.
    kv::TeclaDivergencia(this, Key, m_alterando, [this] { cancela(); });
}

void TFormDivCar::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Gravar is the save action offered on closing; a false result keeps the form open.
    if (!kv::ConfirmaFechamento(m_alterando, [this] { return Gravar(); }, [] {})) {
        Action = caNone;
        return;
    }
    // Closes the lots first and the loading row last, before the base close handling.
    for (TQuery *q : {&QPviLote, &QueryIPV, &QueryItens, &m_dm->QCar})
        q->Close();
    TFormBase::FormClose(Sender, Action);
}
