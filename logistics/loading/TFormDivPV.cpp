/*
 * Lets the user correct, for each item of one sales order, the quantity actually loaded and its
 * lots, then save them together with the order's loaded value. QueryPV holds the order. Each
 * scroll of it reopens QueryPVI (items) and QPviLote (every lot of the order) with the same order
 * and company keys, and QPviLote's record filter narrows the lot grid to the current item. Both
 * child queries cache their edits until Gravar checks lot totals against items and writes
 * everything through kv::GravaDivergenciaPedido. The m_alterando flag, set by modo, gates the
 * toolbar, the grids, the key handler and the close prompt.
 */
#include "logistics/loading/TFormDivPV.h"

#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "logistics/loading/Divergencias.h"
#include "logistics/loading/TelasDivergencia.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

// The destructor clears this only while it still points at this instance.
TFormDivPV *FormDivPV = nullptr;

namespace divpv {

// Reads a field of the dataset's current record as an integer. The lot filter and the save use it
// to match lot rows to the current item and to pass order keys.
int inteiro(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo))->AsInteger();
}

} // namespace divpv

TFormDivPV::TFormDivPV(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormDivPV"));
    SetCaption(QStringLiteral("Divergência do Pedido"));
    SetKeyPreview(true);
    resize(820, 640);
    kv::PainelTituloPedido(this, Banner);
    ToolBar1 = kv::BarraAlteraPedido(this, tbAlterar, tbGravar, tbBuscar, tbAjuda, tbSair);

    kv::PreparaLista(QueryPV, DsPV, "QueryPV");
    // Parameters are positional, with :0 as the order code and :1 as the company, and are set by
    // index. The item and lot queries take the same pair.
    QueryPV.SQL.SetText(QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1"));

    // Each line by its own key: an order may hold two lines of one product.
    kv::PreparaLista(QueryPVI, DsPVI, "QueryPVI");
    // AutoEdit lets a keystroke in the item grid start editing the row. Whether the grid takes
    // input at all is switched by kv::ModoDivergencia through modo.
    DsPVI.AutoEdit = true;
    QueryPVI.SQL.SetText(QStringLiteral(
        "select pvipvempparcod,pvipvcod,pviseq,pviprocod,pviqtdeate,pviqtdeatecar,pviuvecod,pviuveun,pviuvemult,"
        "pviuvedes,pvivltotal,pvivlven,prodes,proref from pvi join pro on procod = pviprocod "
        "where pvipvcod=:0 and pvipvempparcod=:1 order by pviseq"));
    QueryPVI.SetCachedUpdates(true);
    QueryPVI.SetUpdateObject(&UsPVI);
    // Only the loaded quantity and the line total are sent, keyed by the old company, order and
    // sequence, so edits to any other column never reach pvi.
    UsPVI.ModifySQL.SetText(QStringLiteral(
        "update pvi set pviqtdeatecar = :pviqtdeatecar, pvivltotal = :pvivltotal where pvipvempparcod = "
        ":OLD_pvipvempparcod and pvipvcod = :OLD_pvipvcod and pviseq = :OLD_pviseq"));
    // Aborting inserts and deletes keeps the item list as the order has it: the user changes
    // quantities but can never add or drop lines.
    QueryPVI.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryPVI.BeforeDelete = [](TDataSet *) { Abort(); };
    QueryPVI.BeforePost = [this](TDataSet *d) { QueryPVIBeforePost(d); };

    // The lots of the whole order are loaded once per order, with the same :0/:1 pair as the
    // items.
    kv::PreparaLotesDivergencia(QPviLote, DsPviLote, UsPviLote,
                                QStringLiteral("join lote on lotecod = pvilotelotecod where pvilotepvipvcod = :0 and "
                                               "pvilotepvempparcod = :1 order by pviloteprocod, pviloteuvecod, "
                                               "pvilotelotecod"));
    // A lot row passes only when it has the current item's product and unit, and nothing passes
    // while QueryPVI is closed or empty. The test reads QueryPVI's current row, so the filter must
    // be reapplied after each item scroll, which mostraLotes does.
    QPviLote.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = QueryPVI.Active() && !QueryPVI.IsEmpty()
                 && divpv::inteiro(*d, "pviloteprocod") == divpv::inteiro(QueryPVI, "pviprocod")
                 && divpv::inteiro(*d, "pviloteuvecod") == divpv::inteiro(QueryPVI, "pviuvecod");
    };

    GroupPedido = new TGroupBox(this, QStringLiteral("Pedido"));
    GroupPedido->SetName(QStringLiteral("GroupPedido"));
    GroupPedido->SetAlign(alTop);
    GroupPedido->SetHeight(170);
    PanelCodigo = new TPanel(GroupPedido, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(10, 20, 200, 24);
    kv::RotuloEm(GroupPedido, QStringLiteral("Cliente"), 10, 52, 110);
    DBEditCli = kv::CampoPedido(GroupPedido, &DsPV, "DBEditCli", "pvcliparcod", 120, 50, 70);
    EditCliDes = kv::CaixaDescricao(GroupPedido, "EditCliDes", 194, 50, 330);
    kv::RotuloEm(GroupPedido, QStringLiteral("C.N.P.J./C.P.F."), 530, 52, 100);
    EditCNPJCPFDes = kv::CaixaDescricao(GroupPedido, "EditCNPJCPFDes", 640, 50, 150);
    kv::RotuloEm(GroupPedido, QStringLiteral("R.C.A."), 10, 80, 110);
    DBEditRCA = kv::CampoPedido(GroupPedido, &DsPV, "DBEditRCA", "pvrcaparcod", 120, 78, 70);
    EditRCADes = kv::CaixaDescricao(GroupPedido, "EditRCADes", 194, 78, 330);
    kv::RotuloEm(GroupPedido, QStringLiteral("Operação"), 10, 108, 110);
    DBEditOpnf = kv::CampoPedido(GroupPedido, &DsPV, "DBEditOpnf", "pvopnfcod", 120, 106, 70);
    EditOPNFDes = kv::CaixaDescricao(GroupPedido, "EditOPNFDes", 194, 106, 330);
    kv::RotuloEm(GroupPedido, QStringLiteral("Canal de Atend."), 10, 136, 110);
    DBEditCanal = kv::CampoPedido(GroupPedido, &DsPV, "DBEditCanal", "pvcanal", 120, 134, 40);
    kv::RotuloEm(GroupPedido, QStringLiteral("Valor"), 200, 136, 60);
    DBEditValor = kv::CampoPedido(GroupPedido, &DsPV, "DBEditValor", "pvvltotal", 250, 134, 110);
    kv::RotuloEm(GroupPedido, QStringLiteral("Valor Car"), 380, 136, 70);
    DBEditValorCar = kv::CampoPedido(GroupPedido, &DsPV, "DBEditValorCar", "pvvltotalatecar", 450, 134, 110);

    GroupItens = new TGroupBox(this, QStringLiteral("Itens"));
    GroupItens->SetName(QStringLiteral("GroupItens"));
    GroupItens->SetAlign(alClient);
    DBGridItens = kv::GradeLista(GroupItens, "DBGridItens", DsPVI, alClient, 0);
    kv::AdicionaColunas(DBGridItens, {{"pviprocod", "Código", 60},
                                      {"proref", "Referência", 80},
                                      {"prodes", "Descrição", 240},
                                      {"pviuvedes", "Embalagem", 90},
                                      {"pviuveun", "Un", 40},
                                      {"pviuvemult", "Mult", 50},
                                      {"pviqtdeate", "Qtde.Ate", 80},
                                      {"pviqtdeatecar", "Qtde.Ate.Car", 90}});
    GroupLotes = new TGroupBox(this, QStringLiteral("Lotes"));
    GroupLotes->SetName(QStringLiteral("GroupLotes"));
    GroupLotes->SetAlign(alBottom);
    GroupLotes->SetHeight(140);
    DBGridLotes = kv::GradeLista(GroupLotes, "DBGridLotes", DsPviLote, alClient, 0);
    kv::AdicionaColunas(DBGridLotes, {{"pvilotelotecod", "Código", 60},
                                      {"lotedes", "Descrição", 240},
                                      {"pviloteqtde", "Qtde", 80},
                                      {"pviloteqtdeatecar", "Qtde. Atendida Car.", 120}});

    QueryPV.AfterScroll = [this](TDataSet *d) { QueryPVAfterScroll(d); };
    // On an empty result the scroll handler is called here, so the descriptions clear and the
    // child queries reopen with order 0 instead of keeping the previous order's rows.
    QueryPV.AfterOpen = [this](TDataSet *d) {
        if (d->IsEmpty())
            QueryPVAfterScroll(d);
    };
    QueryPVI.AfterScroll = [this](TDataSet *) { mostraLotes(); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(93); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // The order opens empty until one is searched.
    AbrePedido(0);
}

TFormDivPV::~TFormDivPV()
{
    // The queries are members and are destroyed after this body. Detaching the grids and clearing
    // the handlers that capture this keeps their teardown from calling back into the form.
    for (TDBGrid *g : {DBGridItens, DBGridLotes})
        g->SetDataSource(nullptr);
    QueryPV.AfterOpen = nullptr;
    QueryPV.AfterScroll = nullptr;
    QueryPVI.AfterScroll = nullptr;
    if (FormDivPV == this)
        FormDivPV = nullptr;
}

void TFormDivPV::AbrePedido(int pedido)
{
    // Closing first makes the new parameters take effect on open. The company is always the
    // session's CodigoEmpresa, and order 0 gives the blank screen.
    QueryPV.Close();
    QueryPV.Params[0].SetAsInteger(pedido);
    QueryPV.Params[1].SetAsInteger(CodigoEmpresa);
    QueryPV.Open();
}

void TFormDivPV::tbBuscarClick(TObject *)
{
    // Lists orders of the session's company whose pvsta is 'MP', matched by client name. The
    // company is written into the text with arg, and :0 is left for Pesquisa to fill. The chosen
    // order lands in DsPV.
    Pesquisa(QStringLiteral("select distinct pvcod, pvempparcod as \"Empresa\", pvcliparcod as \"CódCli\", pardes as "
                            "\"Descrição\", parfan as \"Fantasia\", pvcanal, pvvltotalate from pv join par on "
                            "parcod = pvcliparcod where pardes like :0 and pvempparcod = %1 and pvsta = 'MP' "
                            "order by pardes desc")
                 .arg(CodigoEmpresa),
             &DsPV, nullptr, true);
}

void TFormDivPV::QueryPVAfterScroll(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    // With no order, order 0 and the session's company are used as keys, so the description lookup
    // and both child queries come back empty.
    const bool vazio = DataSet->IsEmpty();
    const QVariant pedido = vazio ? QVariant(0) : DataSet->FieldByName(QStringLiteral("pvcod"))->Value();
    const QVariant empresa = vazio ? QVariant(CodigoEmpresa) : DataSet->FieldByName(QStringLiteral("pvempparcod"))->Value();
    PreencheControles(QStringLiteral("select (select pardes from par where parcod=pvcliparcod) as cli, (select "
                                     "parcnpjcpf from par where parcod=pvcliparcod) as cnpj, (select pardes from par "
                                     "where parcod=pvrcaparcod) as rca, (select opnfdes from opnf where "
                                     "opnfcod=pvopnfcod) as opnf from pv where pvcod = :0 and pvempparcod = :1"),
                      QVariantList{pedido, empresa}, {EditCliDes, EditCNPJCPFDes, EditRCADes, EditOPNFDes});
    if (!EditCNPJCPFDes->Text().isEmpty())
        EditCNPJCPFDes->SetText(FormataCNPJCPF(EditCNPJCPFDes->Text()));
    // Each child query is closed before its parameters change; for example, order 1234 of company
    // 1 puts (1234, 1) on both.
    for (TQuery *q : {&QPviLote, &QueryPVI}) {
        q->Close();
        q->Params[0].SetValue(pedido);
        q->Params[1].SetValue(empresa);
    }
    // Lots open first, while QueryPVI is still closed, so the filter rejects every row. Once the
    // items open, mostraLotes reapplies the filter against the first item. Moving to another order
    // always ends alter mode.
    QPviLote.SetFiltered(true);
    QPviLote.Open();
    QueryPVI.Open();
    mostraLotes();
    modo(false);
}

void TFormDivPV::mostraLotes()
{
    if (QPviLote.Active())
        QPviLote.ApplyFilter();
    // The lot group is shown only when at least one lot matches the current item.
    GroupLotes->SetVisible(QPviLote.Active() && !QPviLote.IsEmpty());
}

void TFormDivPV::modo(bool alterando)
{
    m_alterando = alterando;
    // Alter needs an open, non-empty item list. Search and Exit are off while altering, so another
    // order can't be loaded over unsaved edits.
    tbAlterar->SetEnabled(!alterando && QueryPVI.Active() && !QueryPVI.IsEmpty());
    tbGravar->SetEnabled(alterando);
    tbBuscar->SetEnabled(!alterando);
    tbSair->SetEnabled(!alterando);
    kv::ModoDivergencia(this, {DBGridItens, DBGridLotes}, alterando);
}

void TFormDivPV::tbAlterarClick(TObject *)
{
    if (QueryPVI.Active() && !QueryPVI.IsEmpty())
        modo(true);
}

void TFormDivPV::QueryPVIBeforePost(TDataSet *DataSet)
{
    // Rejects a negative value and any value above the order's served quantity, such as 12 against
    // a pviqtdeate of 10. Abort cancels the post and the row stays in edit.
    const kv::Decimal carregada = DataSet->FieldByName(QStringLiteral("pviqtdeatecar"))->AsDecimal();
    if (carregada.sign() < 0) {
        Mensagem(QStringLiteral("A quantidade não pode ser negativa."), 4);
        Abort();
    }
    if (carregada > DataSet->FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal()) {
        Mensagem(QStringLiteral("A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no "
                                "pedido."),
                 4);
        Abort();
    }
    // The line total is loaded quantity times unit price, rounded half-even to 2 places: 0.5 ×
    // 2.25 = 1.125 becomes 1.12, not 1.13.
    DataSet->FieldByName(QStringLiteral("pvivltotal"))
        ->SetAsDecimal(carregada.multiply(DataSet->FieldByName(QStringLiteral("pvivlven"))->AsDecimal(), 2,
                                          kv::Rounding::HalfEven));
}

void TFormDivPV::tbGravarClick(TObject *)
{
    // The save runs only in alter mode and only when the confirmation returns 6.
    if (m_alterando && Mensagem(QStringLiteral("Tem certeza que deseja prosseguir?"), 16) == 6)
        Gravar();
}

bool TFormDivPV::Gravar()
{
    try {
        // Posting a pending edit here runs QueryPVIBeforePost, so an invalid quantity stops the
        // save before the lot check.
        QueryPVI.CheckBrowseMode();
        QPviLote.CheckBrowseMode();
        QList<kv::ItemLotes> itens;
        const TBookmark atual = QueryPVI.GetBookmark();
        QueryPVI.DisableControls();
        // Walks every item with the controls disabled. kv::SomaLotesItem sums the lots for that
        // order, product and unit, and any item it returns nothing for is left out of the check.
        for (QueryPVI.First(); !QueryPVI.Eof(); QueryPVI.Next()) {
            const auto lotes =
                kv::SomaLotesItem(QPviLote, divpv::inteiro(QueryPVI, "pvipvcod"), divpv::inteiro(QueryPVI, "pviprocod"),
                                  divpv::inteiro(QueryPVI, "pviuvecod"));
            if (lotes)
                itens.append({QueryPVI.FieldByName(QStringLiteral("prodes"))->AsString(),
                              QueryPVI.FieldByName(QStringLiteral("pviqtdeatecar"))->AsDecimal(), *lotes});
        }
        // Returns the user to the row they were on and re-filters the lots for it before any error
        // is raised.
        QueryPVI.GotoBookmark(atual);
        QueryPVI.EnableControls();
        mostraLotes();
        const QString erro = kv::MensagemLotesDivergentes(itens);
        if (!erro.isEmpty())
            throw Exception(erro);
        // Lots are stamped with the user and server time before the write, so the stamp is saved
        // along with them.
        kv::CarimbaLotesAlterados(QPviLote, CodigoUsuario, DataHoraServidor());
        kv::GravaDivergenciaPedido({divpv::inteiro(QueryPV, "pvempparcod"), divpv::inteiro(QueryPV, "pvcod"),
                                    QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), CodigoUsuario},
                                   {&QueryPVI, &QPviLote}, this);
    } catch (const EAbort &) {
        // An Abort from validation passes on unchanged, with no message shown and no return value.
        throw;
    } catch (const std::exception &e) {
        // Nothing was written: the changes stay for a correction and
        // another save.
        MostrarExcecao(this, e);
        return false;
    }
    // The order shows its new loaded value; the items as saved.
    recarrega();
    return true;
}

void TFormDivPV::recarrega()
{
    // Reopening with the same parameters refetches the order and, through AfterScroll, its items
    // and lots, which also leaves alter mode.
    QueryPV.Close();
    QueryPV.Open();
}

void TFormDivPV::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    kv::TeclaDivergencia(this, Key, m_alterando, [this] { recarrega(); });
}

void TFormDivPV::FormClose(TObject *Sender, TCloseAction &Action)
{
    // kv::ConfirmaFechamento gets the alter flag, Gravar as the save and an empty discard. A false
    // answer sets caNone, so the form stays open.
    if (!kv::ConfirmaFechamento(m_alterando, [this] { return Gravar(); }, [] {})) {
        Action = caNone;
        return;
    }
    for (TQuery *q : {&QPviLote, &QueryPVI, &QueryPV})
        q->Close();
    TFormBase::FormClose(Sender, Action);
}
