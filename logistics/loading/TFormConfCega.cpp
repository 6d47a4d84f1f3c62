/*
 * Analyses a blind check of either a loading or a single order, then releases it. A check chosen
 * through the search fills the header, the product grid and the item grid. The product grid
 * compares each product's counted quantity with its order lines, and the item grid is filtered to
 * the lines of the current product. The counted quantity is spread over those lines into the
 * cached pviqtdeatecar, which the user may then correct; each order of a loading also needs a
 * volume, while an order uses the single volume field. Releasing validates volumes and products,
 * asks for confirmation, hands lines and volumes to the model and commits the cached edits.
 */
#include "logistics/loading/TFormConfCega.h"
#include "core/RotinasNumero.h"
#include "logistics/loading/TFormLancConfCega.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"
#include "shell/ControleAcesso.h"

TFormConfCega *FormConfCega = nullptr;

namespace {

// The label sits 18 pixels above the read-only editor and is 40 pixels wider. A caller that needs
// input turns read-only off afterwards, as done for EditPvVol.
TEdit *campoAnalise(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura)
{
    (new TLabel(pai, rotulo))->SetBounds(x, y - 18, largura + 40, 16);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(true);
    return e;
}

// The loading's orders (type 1) or the order (type 0) of the check, as a
// condition on pv; the company is :emp, the code :cod.
QString condicaoAlvo(bool carregamento)
{
    return carregamento ? QStringLiteral("pvcarcod = :cod") : QStringLiteral("pvcod = :cod");
}

// A null field or a value that does not convert gives the default Decimal, which the comparisons
// and sums below use in place of the value.
kv::Decimal decimalDe(const TField *f)
{
    kv::Decimal d;
    return f->IsNull() || !kv::Decimal::fromVariant(f->Value(), &d) ? kv::Decimal() : d;
}

} // namespace

// Queries, their SQL and their guards are set up first, then the header groups and grids, then the
// scroll and button handlers. The form starts in the search state.
TFormConfCega::TFormConfCega(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConfCega"));
    SetCaption(QStringLiteral("Análise de Conferência Cega"));
    resize(820, 640);
    ToolBar1 = kv::BarraPadrao(this, {{&tbBuscar, "tbBuscar"}, {&tbLiberar, "tbGravar"}, {&tbAjuda, "tbAjuda"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               56, 36);
    // The save button's place, as "Liberar".
    tbLiberar->SetName(QStringLiteral("tbLiberar"));
    tbLiberar->SetCaption(QStringLiteral("&Liberar"));
    kv::PainelTituloPedido(this, Banner);

    kv::PreparaLista(QueryConfCega, DSConfCega, "QueryConfCega");
    // Only the current company's checks: the release writes the loading and
    // its orders with the current company.
    QueryConfCega.SQL.SetText(QStringLiteral("select * from confcega where cccod = :0 and ccempparcod = ")
                              + QString::number(CodigoEmpresa) + QStringLiteral(" and ccsta <> 'EX'"));
    // The check code starts at 0 and AbrirConferencia replaces it. The company stays fixed in the
    // SQL text.
    QueryConfCega.Params[0].SetAsInteger(0);
    // The model is built once on DSConfCega, and its loading-or-order mode is read only here.
    // Every query below is fixed to that mode for the life of the form.
    m_modelo = kv::CriaModelo<kv::ModeloConfCega>(&DSConfCega);
    const bool car = m_modelo->PorCarregamento();

    kv::PreparaLista(QueryCCI, DSCCI, "QueryCCI");
    // Gives one row per product and packaging. qtde_separada is the counted quantity, null when
    // the product was not counted. dif is 'S' when the count, taken as 0 when null, differs from
    // the summed pviqtdeatecar: a count of 10 against lines loaded with 6 and 4 gives 'N', and
    // against 6 and 3 gives 'S'.
    QueryCCI.SQL.SetText(
        QStringLiteral("select uvecodbar, pviprocod, pviuvecod, cciqtde as qtde_separada, "
                       "sum(pviqtdeate) as qtde_romaneio, case when coalesce(cciqtde, 0) <> sum(pviqtdeatecar) "
                       "then 'S' else 'N' end as dif, prodes, uvedes from confcega ")
        + (car ? QStringLiteral("join car on carcod = cccarcod and carempparcod = ccempparcod "
                                "join pv on pvcarcod = carcod and pvempparcod = carempparcod ")
               : QStringLiteral("join pv on pvcod = ccpvcod and pvempparcod = ccempparcod "))
        + QStringLiteral("join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
                         "join pro on procod = pviprocod join uve on uvecod = pviuvecod and uveprocod = pviprocod "
                         "left join cci on ccicccod = cccod and cciccempparcod = ccempparcod and cciprocod = pviprocod "
                         "and cciuvecod = pviuvecod where cccod = :cc and ccempparcod = :emp "
                         "group by uvecodbar, pviprocod, pviuvecod, cciqtde, prodes, uvedes order by prodes, uvedes"));
    kv::PreparaLista(QueryIPV, DSIPV, "QueryIPV");
    // AutoEdit lets typing in the item grid put the current line into edit.
    DSIPV.AutoEdit = true;
    // Ordered by order and line so that the first item, which absorbs the
    // rest of a spread, is the same on every opening; each item is its
    // line: an order may hold two lines of one product.
    QueryIPV.SQL.SetText(QStringLiteral("select pvipvcod, pvipvempparcod, pviseq, pviprocod, pvsta, pviqtde, pviqtdeate, "
                                        "pviqtdeatecar, pviuvecod from pv join pvi on pvipvcod = pvcod and "
                                        "pvipvempparcod = pvempparcod where pviqtdeate > 0 and pvempparcod = :emp and ")
                         + condicaoAlvo(car) + QStringLiteral(" order by pvipvcod, pviseq"));
    // The loaded quantities stay here until the release writes them.
    QueryIPV.SetCachedUpdates(true);
    // Lines can be edited but never inserted or deleted, so the lines match the orders' lines.
    QueryIPV.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryIPV.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryIPV.BeforePost = [this](TDataSet *d) { QueryIPVBeforePost(d); };
    // Keeps only the lines of the current product and packaging. While QueryCCI is closed or
    // empty, no line passes.
    QueryIPV.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = QueryCCI.Active() && !QueryCCI.IsEmpty()
                 && d->FieldByName(QStringLiteral("pviprocod"))->AsInteger()
                        == QueryCCI.FieldByName(QStringLiteral("pviprocod"))->AsInteger()
                 && d->FieldByName(QStringLiteral("pviuvecod"))->AsInteger()
                        == QueryCCI.FieldByName(QStringLiteral("pviuvecod"))->AsInteger();
    };
    kv::PreparaLista(QPvVolume, DsPvVolume, "QPvVolume");
    DsPvVolume.AutoEdit = true;
    // One row per order that has something served, with a volume starting at 0 for the user to
    // fill. Like the lines, these rows are cached and cannot be inserted or deleted.
    QPvVolume.SQL.SetText(QStringLiteral("select pvcod as pvipvcod, 0 as volume from pv where pvempparcod = :emp and ")
                          + condicaoAlvo(car)
                          + QStringLiteral(" and exists (select 1 from pvi where pvipvcod = pvcod and "
                                           "pvipvempparcod = pvempparcod and pviqtdeate > 0) order by pvcod"));
    QPvVolume.SetCachedUpdates(true);
    QPvVolume.BeforeInsert = [](TDataSet *) { Abort(); };
    QPvVolume.BeforeDelete = [](TDataSet *) { Abort(); };

    GroupCarregamento = new TGroupBox(this, QStringLiteral("Carregamento"));
    GroupCarregamento->SetBounds(4, 76, 810, 64);
    EditCarData = campoAnalise(GroupCarregamento, "EditCarData", QStringLiteral("Data"), 8, 36, 120);
    EditCarQtdePv = campoAnalise(GroupCarregamento, "EditCarQtdePv", QStringLiteral("Qtde. de Pedidos"), 134, 36, 90);
    EditCarQtdeEntrega = campoAnalise(GroupCarregamento, "EditCarQtdeEntrega", QStringLiteral("Qtde. de Entregas"), 230, 36, 90);
    EditCarValor = campoAnalise(GroupCarregamento, "EditCarValor", QStringLiteral("Valor"), 326, 36, 100);
    EditCarPeso = campoAnalise(GroupCarregamento, "EditCarPeso", QStringLiteral("Peso"), 432, 36, 100);
    EditCarSta = campoAnalise(GroupCarregamento, "EditCarSta", QStringLiteral("Status"), 538, 36, 50);
    GroupPedido = new TGroupBox(this, QStringLiteral("Pedido"));
    GroupPedido->SetBounds(4, 76, 810, 64);
    EditCliCod = campoAnalise(GroupPedido, "EditCliCod", QStringLiteral("Cliente"), 8, 36, 60);
    EditCliDes = campoAnalise(GroupPedido, "EditCliDes", QString(), 70, 36, 250);
    EditPvData = campoAnalise(GroupPedido, "EditPvData", QStringLiteral("Data"), 326, 36, 120);
    EditPvValor = campoAnalise(GroupPedido, "EditPvValor", QStringLiteral("Valor"), 452, 36, 100);
    EditPvSta = campoAnalise(GroupPedido, "EditPvSta", QStringLiteral("Status"), 558, 36, 50);
    EditPvVol = campoAnalise(GroupPedido, "EditPvVol", QStringLiteral("Volume"), 614, 36, 60);
    // The order volume is the only header field the user types into.
    EditPvVol->SetReadOnly(false);
    // Digits and comma only.
    EditPvVol->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QLatin1Char(',') && k != QChar(8))
            k = QChar();
    };
    // Both groups share the same place, so only the one for the form's mode is shown. The volume
    // grid is shown only in loading mode.
    GroupCarregamento->SetVisible(car);
    GroupPedido->SetVisible(!car);

    GroupConferencia = new TGroupBox(this, QStringLiteral("Conferência"));
    GroupConferencia->SetBounds(4, 144, 810, 64);
    PanelCodigo = new TPanel(GroupConferencia, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 30, 120, 26);
    EditCCData = campoAnalise(GroupConferencia, "EditCCData", QStringLiteral("Data"), 134, 36, 100);
    EditCCSta = campoAnalise(GroupConferencia, "EditCCSta", QStringLiteral("Status"), 240, 36, 50);
    EditFunCod = campoAnalise(GroupConferencia, "EditFunCod", QStringLiteral("Funcionário"), 296, 36, 60);
    EditFunDes = campoAnalise(GroupConferencia, "EditFunDes", QString(), 358, 36, 250);

    DBGridProdutos = kv::GradeLista(this, "DBGridProdutos", DSCCI, alNone, 0);
    DBGridProdutos->SetBounds(4, 214, 810, 180);
    kv::AdicionaColunas(DBGridProdutos, {{"uvecodbar", "Cód. Barras", 110},
                                         {"pviprocod", "Produto", 60},
                                         {"prodes", ".", 280},
                                         {"uvedes", "Embalagem", 80},
                                         {"qtde_romaneio", "Qtde. Romaneio", 100},
                                         {"qtde_separada", "Qtde. Separada", 100}});
    // Rows whose count differs from what is loaded are drawn in red.
    DBGridProdutos->OnDrawColumnCell = [this](TObject *, const QRect &r, int col, TColumn *c, TGridDrawState s) {
        const bool dif = QueryCCI.FieldByName(QStringLiteral("dif"))->AsString() == QLatin1String("S");
        DBGridProdutos->Canvas()->Font()->SetColor(dif ? clRed : clBlack);
        DBGridProdutos->DefaultDrawColumnCell(r, col, c, s);
    };
    DBGridItens = kv::GradeLista(this, "DBGridItens", DSIPV, alNone, 0);
    DBGridItens->SetBounds(4, 400, 810, 110);
    kv::AdicionaColunas(DBGridItens, {{"pvipvcod", "Pedido", 80},
                                      {"pvsta", "Status", 60},
                                      {"pviqtde", "Qtde. Pedida", 100},
                                      {"pviqtdeate", "Qtde. Atend. Pedido", 130},
                                      {"pviqtdeatecar", "Qtde. Atend. Carregamento", 160}});
    DBGridVolumes = kv::GradeLista(this, "DBGridVolumes", DsPvVolume, alNone, 0);
    DBGridVolumes->SetBounds(4, 516, 400, 110);
    kv::AdicionaColunas(DBGridVolumes, {{"pvipvcod", "Pedido", 80}, {"volume", "Volume", 80}});
    DBGridVolumes->SetVisible(car);

    QueryConfCega.AfterScroll = [this](TDataSet *d) { QueryConfCegaAfterScroll(d); };
    QueryCCI.AfterScroll = [this](TDataSet *d) { QueryCCIAfterScroll(d); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbLiberar->OnClick = [this](TObject *s) { tbLiberarClick(s); };
    tbSair->OnClick = [this](TObject *) { close(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    DefinirEstado(1);
}

TFormConfCega::~TFormConfCega()
{
    // Clears the global pointer only if it still refers to this form.
    if (FormConfCega == this)
        FormConfCega = nullptr;
}

void TFormConfCega::DefinirEstado(int estado)
{
    // State 2 is the analysis: search is off, release is on and the grids are writable. Any other
    // value is the search state. In the item grid only column 4, pviqtdeatecar, is ever editable,
    // and the order column of the volume grid is always read-only. The editable column takes the
    // window color only during analysis.
    const bool analise = estado == 2;
    tbBuscar->SetEnabled(!analise);
    tbLiberar->SetEnabled(analise);
    DBGridItens->SetReadOnly(!analise);
    DBGridVolumes->SetReadOnly(!analise);
    for (int i = 0; i < DBGridItens->ColumnCount(); ++i)
        DBGridItens->Columns(i)->SetReadOnly(i != 4);
    DBGridItens->Columns(4)->SetColor(analise ? clWindow : clInfoBk);
    DBGridVolumes->Columns(0)->SetReadOnly(true);
    DBGridVolumes->Columns(1)->SetColor(analise ? clWindow : clInfoBk);
}

void TFormConfCega::AbrirConferencia(int cccod)
{
    // Reopens the check list for the given code; the company filter built into its SQL stays.
    QueryConfCega.Close();
    QueryConfCega.Params[0].SetAsInteger(cccod);
    QueryConfCega.Open();
}

void TFormConfCega::MostrarCabecalho()
{
    kv::MostraCabecalhoConfCega(*m_modelo, {EditCarData, EditCarQtdePv, EditCarQtdeEntrega, EditCarValor, EditCarPeso,
                                            EditCarSta, EditCliCod, EditCliDes, EditPvData, EditPvValor, EditPvSta});
}

void TFormConfCega::QueryConfCegaAfterScroll(TDataSet *DataSet)
{
    // With no check, the check code and target fall back to 0 and the company to the current one,
    // so the lists below still get valid parameters.
    const bool vazio = DataSet->IsEmpty();
    const int cccod = vazio ? 0 : DataSet->FieldByName(QStringLiteral("cccod"))->AsInteger();
    const int empresa = vazio ? CodigoEmpresa : DataSet->FieldByName(QStringLiteral("ccempparcod"))->AsInteger();
    const int codigo = vazio ? 0
                             : DataSet->FieldByName(m_modelo->PorCarregamento() ? QStringLiteral("cccarcod")
                                                                                : QStringLiteral("ccpvcod"))
                                   ->AsInteger();
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + (vazio ? QString() : QString::number(cccod)));
    if (!vazio) {
        EditCCData->SetText(DataSet->FieldByName(QStringLiteral("ccdata"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        EditCCSta->SetText(DataSet->FieldByName(QStringLiteral("ccsta"))->AsString());
        EditFunCod->SetText(DataSet->FieldByName(QStringLiteral("ccfunparcod"))->AsString());
        EditFunDes->SetText(RetornaValor(QStringLiteral("Select (select pardes from par where parcod=ccfunparcod) as "
                                                        "funcionario From confcega Where cccod = :0 and ccempparcod = :1"),
                                         QVariantList{cccod, empresa})
                                .toString());
        MostrarCabecalho();
    }
    // QueryIPV is reopened and filtered before QueryCCI. Because its filter reads QueryCCI, no
    // line passes until QueryCCI is open on a product.
    for (TQuery *q : {&QueryIPV, &QPvVolume}) {
        q->Close();
        q->ParamByName(QStringLiteral("emp"))->SetAsInteger(empresa);
        q->ParamByName(QStringLiteral("cod"))->SetAsInteger(codigo);
        q->Open();
    }
    QueryIPV.SetFiltered(true);
    // QueryCCI is reopened last, keyed by the check and its company.
    QueryCCI.Close();
    QueryCCI.ParamByName(QStringLiteral("cc"))->SetAsInteger(cccod);
    QueryCCI.ParamByName(QStringLiteral("emp"))->SetAsInteger(empresa);
    QueryCCI.Open();
}

void TFormConfCega::QueryCCIAfterScroll(TDataSet *)
{
    // Re-runs the line filter so the item grid follows the product under the cursor.
    if (QueryIPV.Active())
        QueryIPV.ApplyFilter();
}

void TFormConfCega::QueryIPVBeforePost(TDataSet *DataSet)
{
    // A null loaded quantity is accepted. Any other value must lie between 0 and the line's served
    // quantity: with pviqtdeate 5, a value of 6 or -1 is refused, Abort cancels the post and the
    // focus returns to the item grid.
    const TField *car = DataSet->FieldByName(QStringLiteral("pviqtdeatecar"));
    if (car->IsNull())
        return;
    if (decimalDe(car).sign() < 0) {
        Mensagem(QStringLiteral("A quantidade não pode ser negativa."), 4);
        DBGridItens->setFocus();
        Abort();
    }
    if (decimalDe(DataSet->FieldByName(QStringLiteral("pviqtdeate"))) < decimalDe(car)) {
        Mensagem(QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido."), 4);
        DBGridItens->setFocus();
        Abort();
    }
}

// Switches the filter off to reach every line of the product and packaging, and calls f with
// QueryIPV on each match in query order. It then filters again and moves to the first line, so the
// caller's position in QueryIPV is lost.
template <class F> void TFormConfCega::paraCadaItem(int produto, int embalagem, F f)
{
    QueryIPV.SetFiltered(false);
    for (QueryIPV.First(); !QueryIPV.Eof(); QueryIPV.Next())
        if (QueryIPV.FieldByName(QStringLiteral("pviprocod"))->AsInteger() == produto
            && QueryIPV.FieldByName(QStringLiteral("pviuvecod"))->AsInteger() == embalagem)
            f();
    QueryIPV.SetFiltered(true);
    QueryIPV.First();
}

void TFormConfCega::RatearQuantidades()
{
    // For each product, the served quantities of its lines are gathered in order and
    // RateiaConferencia splits the counted quantity over them. The second pass writes the i-th
    // share to the i-th line; both passes walk the same lines in the same order, which keeps
    // shares and lines paired. When no split is returned, the lines keep their values.
    for (QueryCCI.First(); !QueryCCI.Eof(); QueryCCI.Next()) {
        const int produto = QueryCCI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
        const int embalagem = QueryCCI.FieldByName(QStringLiteral("pviuvecod"))->AsInteger();
        std::vector<kv::Decimal> atendidas;
        paraCadaItem(produto, embalagem,
                     [&] { atendidas.push_back(decimalDe(QueryIPV.FieldByName(QStringLiteral("pviqtdeate")))); });
        const auto rateio = kv::RateiaConferencia(decimalDe(QueryCCI.FieldByName(QStringLiteral("qtde_separada"))), atendidas);
        if (!rateio)
            continue;
        std::size_t i = 0;
        paraCadaItem(produto, embalagem, [&] {
            QueryIPV.Edit();
            QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar"))->SetValue((*rateio)[i++].toVariant());
            QueryIPV.Post();
        });
    }
    // Returns to the first product so the item grid starts on it.
    QueryCCI.First();
}

kv::ProdutoAnalisado TFormConfCega::produtoAtual()
{
    // separada stays empty when the product was not counted. rateada stays empty until some line
    // has a loaded quantity: lines with 3 and null give 3, and all nulls give none.
    kv::ProdutoAnalisado p;
    p.produto = QueryCCI.FieldByName(QStringLiteral("pviprocod"))->AsInteger();
    p.descricao = QueryCCI.FieldByName(QStringLiteral("prodes"))->AsString();
    p.embalagem = QueryCCI.FieldByName(QStringLiteral("uvedes"))->AsString();
    if (!QueryCCI.FieldByName(QStringLiteral("qtde_separada"))->IsNull())
        p.separada = decimalDe(QueryCCI.FieldByName(QStringLiteral("qtde_separada")));
    p.romaneio = decimalDe(QueryCCI.FieldByName(QStringLiteral("qtde_romaneio")));
    paraCadaItem(p.produto, QueryCCI.FieldByName(QStringLiteral("pviuvecod"))->AsInteger(), [&] {
        const TField *f = QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar"));
        if (!f->IsNull())
            p.rateada = p.rateada.value_or(kv::Decimal()) + decimalDe(f);
    });
    return p;
}

bool TFormConfCega::ValidarProduto()
{
    // An empty message from ValidaProdutoAnalisado means the product passes; otherwise the message
    // is shown and the caller stops.
    const QString erro = kv::ValidaProdutoAnalisado(produtoAtual());
    if (erro.isEmpty())
        return true;
    Mensagem(erro, 4);
    return false;
}

QList<kv::TPedidoVolume> TFormConfCega::ListaVolumes()
{
    QList<kv::TPedidoVolume> volumes;
    // A volume still being typed is posted first so it is counted. The cursor ends past the last
    // order.
    if (QPvVolume.State() == dsEdit)
        QPvVolume.Post();
    for (QPvVolume.First(); !QPvVolume.Eof(); QPvVolume.Next())
        volumes.append({QPvVolume.FieldByName(QStringLiteral("pvipvcod"))->AsInteger(),
                        QPvVolume.FieldByName(QStringLiteral("volume"))->AsInteger()});
    return volumes;
}

bool TFormConfCega::ValidarVolumes()
{
    // An order needs only the typed volume. A loading sends its whole list to ValidaVolumes, and
    // on an error the cursor moves to the first order with a volume below 1 so the user sees which
    // one failed.
    if (!m_modelo->PorCarregamento()) {
        if (!EditPvVol->Text().trimmed().isEmpty())
            return true;
        Mensagem(QStringLiteral("Preencha o Volume do Pedido."), 4);
        EditPvVol->setFocus();
        return false;
    }
    const QList<kv::TPedidoVolume> volumes = ListaVolumes();
    const QString erro = kv::ValidaVolumes(volumes);
    if (erro.isEmpty())
        return true;
    for (const kv::TPedidoVolume &v : volumes)
        if (v.Volume < 1) {
            QPvVolume.Locate(QStringLiteral("pvipvcod"), v.Pedido, 0);
            break;
        }
    Mensagem(erro, 4);
    return false;
}

void TFormConfCega::tbBuscarClick(TObject *)
{
    // A chosen check switches to analysis and spreads the counts at once; a cancelled search
    // returns to the search state.
    if (Pesquisa(m_modelo->SqlBusca, &DSConfCega, nullptr, true)) {
        DefinirEstado(2);
        RatearQuantidades();
    } else {
        DefinirEstado(1);
    }
}

void TFormConfCega::tbLiberarClick(TObject *)
{
    if (!QueryConfCega.Active() || QueryConfCega.IsEmpty())
        return;
    // A pending line edit is posted so its own checks run before the release checks.
    if (QueryIPV.State() == dsEdit)
        QueryIPV.Post();
    if (!ValidarVolumes())
        return;
    // Stops at the first product that fails, leaving the cursor on that product.
    for (QueryCCI.First(); !QueryCCI.Eof(); QueryCCI.Next())
        if (!ValidarProduto())
            return;
    // The release asks for confirmation, and any other answer stops here.
    if (ConfirmaComSenha(QStringLiteral("Tem certeza que deseja liberar essa conferência?")) != 6)
        return;
    const bool car = m_modelo->PorCarregamento();
    QList<kv::ItemLiberado> itens;
    // Every line is sent, unfiltered. A line with no loaded quantity leaves qtdeAteCar unset.
    QueryIPV.SetFiltered(false);
    for (QueryIPV.First(); !QueryIPV.Eof(); QueryIPV.Next()) {
        kv::ItemLiberado i;
        i.pedido = QueryIPV.FieldByName(QStringLiteral("pvipvcod"))->AsInteger();
        i.seq = QueryIPV.FieldByName(QStringLiteral("pviseq"))->AsInteger();
        if (!QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar"))->IsNull())
            i.qtdeAteCar = decimalDe(QueryIPV.FieldByName(QStringLiteral("pviqtdeatecar")));
        itens.append(i);
    }
    QueryIPV.SetFiltered(true);
    try {
        // A count that is no whole number is refused, never stored as 0.
        const int volumePedido = TextoParaInteiro(EditPvVol->Text());
        // The per-order volumes are sent only in loading mode.
        m_modelo->Liberar(itens, car ? ListaVolumes() : QList<kv::TPedidoVolume>{}, volumePedido, Banner);
        // After the model has written the lines, the cached edits are committed and the lists
        // closed, so the form holds no check until the next search.
        QueryIPV.CommitUpdates();
        QueryConfCega.Close();
        QueryCCI.Close();
        Mensagem(car ? QStringLiteral("Carregamento Liberado com sucesso.") : QStringLiteral("Pedido Liberado com sucesso."),
                 8);
    } catch (const kv::BaseException &e) {
        Mensagem((car ? QStringLiteral("Problema ao liberar Carregamento. ") : QStringLiteral("Problema ao liberar Pedido. "))
                     + e.message(),
                 4);
    }
    // The release button goes off even after a failure, so another try needs a new search.
    tbLiberar->SetEnabled(false);
}
