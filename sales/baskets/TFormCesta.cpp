/*
 * Maintains a basket product and its composition. QueryCesta (the base class's QueryCadastro)
 * reads one product row by code. QueryItens holds that basket's items in cached updates, joined
 * with each item's description and available stock in the current company. Items typed in the code
 * and quantity line are appended or edited only in that cache. The save hands the items on screen,
 * plus the list read at load for an existing basket, to kv::GravaCesta and reopens the basket by
 * the code it returns. A deletion confirmed by the base class is carried out in AfterDelete with
 * the code remembered in m_excluindo.
 */
#include "sales/baskets/TFormCesta.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/LimiteDigitacao.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/CestaBasica.h"

#include <memory>
#include <utility>

// Global instance pointer; the destructor clears it only when it still points at this form.
TFormCesta *FormCesta = nullptr;

TFormCesta::TFormCesta(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormCesta"));
    SetCaption(QStringLiteral("Manutenção de Cesta Básica"));
    resize(760, 520);
    PanelTitulo->SetCaption(QStringLiteral("MONTAGEM CESTA BÁSICA [v24.11.05.01]"));
    TabSheet2->SetCaption(QStringLiteral("Cesta Básica"));
    tbAtualizar->SetVisible(false);

    QWidget *g = GroupBoxCadastro;
    kv::RotuloEm(g, "Descrição", 120, 12);
    DBEditDes = kv::EditDoCampo(g, &DsCesta, "DBEditDes", "prodes", 120, 30, 500);
    GroupBoxItens = new TGroupBox(g, QStringLiteral("Itens da Cesta Básica"));
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens->SetBounds(120, 60, 600, 336);
    const kv::CodigoBusca pro = kv::CodigoComBusca(GroupBoxItens, "EditProCod", "Produto", 8, 16);
    EditProCod = pro.codigo;
    EditProDes = pro.descricao;
    bbPro = pro.botao;
    kv::LimitaDigitacao(EditProCod, 3);
    kv::RotuloEm(GroupBoxItens, "Qtde", 480, 16);
    EditQt = new TEdit(GroupBoxItens);
    EditQt->SetName(QStringLiteral("EditQt"));
    EditQt->SetBounds(480, 34, 80, 21);
    DBGridItens = kv::GradeEm(GroupBoxItens, "DBGridItens", &DsItens, 8, 64, 580, 230,
                              {{"cbiitemprocod", "Código"}, {"prodes", "Produto"}, {"cbiqtde", "Qtde"}});
    kv::RotuloEm(GroupBoxItens, "Núm.Itens", 8, 302);
    EditNumItens = new TEdit(GroupBoxItens);
    EditNumItens->SetName(QStringLiteral("EditNumItens"));
    EditNumItens->SetBounds(80, 300, 80, 21);
    EditNumItens->SetReadOnly(true);

    QueryCesta.SQL.SetText(QStringLiteral("select *\nfrom pro\nwhere procod=:0"));
    // The composition is shown and typed here; the save writes it by key.
    QueryItens.SetDatabase(vuzov);
    QueryItens.SetCachedUpdates(true);
    // Param :0 is the company whose stock is shown and :1 is the basket code. estdisp is free
    // stock in whole packages, e.g. estqtde 100 with 10 reserved and the rest 0 at uvemult 12
    // gives trunc(90/12) = 7. The left joins keep an item whose stock or packaging row is missing.
    QueryItens.SQL.SetText(QStringLiteral(
        "select cbicbprocod, cbiitemprocod, cbiqtde, cast(prodes as varchar(80)) as prodes, "
        "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as estdisp "
        "from cbi left join pro on procod=cbiitemprocod left join est on procod=estprocod and estempparcod=:0 "
        "left join uve on procod=uveprocod and uvetipo='P' where cbicbprocod=:1 order by prodes"));
    DsItens.SetDataSet(&QueryItens);

    // The company code is pasted into both lookup texts as a number, so both only see that
    // company's stock rows.
    const QString empresa = QString::number(CodigoEmpresa);
    // The first query resolves a typed code to its description; the second lists products by
    // description pattern. Both take only products with a stock row of the application whose sigla
    // is 'RE' and a packaging of type 'P'.
    new TCriadorLookup(
        EditProCod, {EditProDes}, bbPro,
        ProvedorSQL(
            QStringLiteral("select prodes from est join app on estappcod=appcod and appsigla='RE' join pro on "
                           "estprocod=procod join marcas on promarcascod=marcascod join uve on estprocod=uveprocod "
                           "and uvetipo='P' where procod=:0 and estempparcod = ")
                + empresa + QStringLiteral(" "),
            QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as Descrição, uvedes as "
                           "\"Embalagem\", trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) "
                           "as \"Estoque\", uveun as \"Un\", uvemult as \"Mult\" from est join app on estappcod=appcod "
                           "and appsigla='RE' join pro on estprocod=procod join marcas on promarcascod=marcascod join "
                           "uve on estprocod=uveprocod and uvetipo='P' where prodes like :0 and estempparcod = ")
                + empresa + QStringLiteral(" order by prodes ")));
    // Leaving the code with a product that is already an item asks what to
    // do. A code that is no product, its lookup closed without a choice,
    // gives the field back what it held on entry.
    auto naEntrada = std::make_shared<std::pair<QString, QString>>();
    // Any OnEnter handler already set is kept and runs before the snapshot is taken.
    const TNotifyEvent entrada = EditProCod->OnEnter;
    // naEntrada is shared by this handler and OnExit, so OnExit can see what the field held when
    // it was entered.
    EditProCod->OnEnter = [this, entrada, naEntrada](TObject *s) {
        if (entrada)
            entrada(s);
        *naEntrada = {EditProCod->Text(), EditProDes->Text()};
    };
    const TNotifyEvent saida = EditProCod->OnExit;
    EditProCod->OnExit = [this, saida, naEntrada](TObject *s) {
        // The lookup closed without a choice puts the focus back here,
        // which enters the field again with the code typed.
        const std::pair<QString, QString> antes = *naEntrada;
        // antes is copied before this call because the previous handler can put the focus back,
        // and OnEnter then overwrites *naEntrada with the typed code.
        if (saida)
            saida(s);
        // A non-empty code with an empty description means nothing was resolved. Both fields get
        // their entry values back, and the snapshot is restored because the re-entry overwrote it.
        if (!EditProCod->Text().trimmed().isEmpty() && EditProDes->Text().isEmpty()) {
            EditProCod->SetText(antes.first);
            EditProDes->SetText(antes.second);
            *naEntrada = antes;
            return;
        }
        // An empty code or a resolved product goes on to the duplicate check.
        TratarItemNoPedido();
    };
    // Enter in the quantity adds the line: the form's Enter-to-next-field
    // leaves it alone.
    IsentaTeclaPressionada(EditQt);
    // Leaving the whole item group drops a half-typed entry line.
    GroupBoxItens->OnExit = [this](TObject *) { limpaEntrada(); };
    EditQt->OnKeyPress = [this](TObject *, QChar &k) {
        // Character 13 is blanked so nothing else handles it, and the line is added at once.
        if (k == QChar(13)) {
            k = QChar();
            IncluirItem();
            return;
        }
        FiltraValor(k, EditQt->Text(), false, false);
    };
    // A double-click only loads the row's code into the code field. Leaving that field later runs
    // the duplicate question through OnExit.
    DBGridItens->OnDblClick = [this](TObject *) {
        if (QueryItens.IsEmpty())
            return;
        EditProCod->SetText(QueryItens.FieldByName(QStringLiteral("cbiitemprocod"))->AsString());
        EditProCod->SetFocus();
    };

    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *) {
        Listagem(&DsCesta, QStringLiteral("Cestas"),
                 QStringLiteral("select cesta_id,cesta_descricao from cesta order by cesta_descricao"));
    };
    QueryCesta.OnNewRecord = [this](TDataSet *d) { QueryCestaNewRecord(d); };
    QueryCesta.AfterScroll = [this](TDataSet *d) { QueryCestaAfterScroll(d); };
    QueryCesta.AfterDelete = [this](TDataSet *d) { QueryCestaAfterDelete(d); };
    // QueryCesta gets no AfterPost handler. The save cancels the header edit instead of posting
    // it.
    QueryCesta.AfterPost = nullptr;
    // Every state change also switches item entry, so items can only be typed while the basket is
    // inserted or edited.
    DsCesta.OnStateChange = [this](TDataSource *s) {
        DsCadastroStateChange(s);
        habilitaItens();
    };
    habilitaItens();
}

TFormCesta::~TFormCesta()
{
    if (FormCesta == this)
        FormCesta = nullptr;
}

// Returns 0 when the query is closed or has no procod field. A new record also reads 0, because
// QueryCestaNewRecord sets it.
int TFormCesta::cestaAtual() const
{
    const TField *f = QueryCesta.Active() ? QueryCesta.FindField(QStringLiteral("procod")) : nullptr;
    return f ? f->AsInteger() : 0;
}

void TFormCesta::habilitaItens()
{
    const bool editando = DsCesta.State() == dsInsert || DsCesta.State() == dsEdit;
    GroupBoxItens->SetEnabled(editando);
    bbPro->SetEnabled(editando);
}

void TFormCesta::limpaEntrada()
{
    EditProCod->Clear();
    EditProDes->Clear();
    EditQt->Clear();
}

// The count of cached rows, shown with the "#,##0" pattern; a closed query shows 0.
void TFormCesta::CalcularSumario()
{
    EditNumItens->SetText(kv::Decimal(QueryItens.Active() ? QueryItens.RecordCount() : 0).format(u"#,##0"));
}

// A new basket gets code 0, which cestaAtual and the save treat as not yet stored.
void TFormCesta::QueryCestaNewRecord(TDataSet *DataSet)
{
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("prodes")));
    DataSet->FieldByName(QStringLiteral("procod"))->SetAsInteger(0);
}

// The items are reopened for the current company and basket. The snapshot is taken here, before
// anything is typed, so m_itensLidos holds the composition as read.
void TFormCesta::QueryCestaAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    QueryItens.Close();
    QueryItens.Params[0].SetValue(CodigoEmpresa);
    QueryItens.Params[1].SetValue(cestaAtual());
    QueryItens.Open();
    m_itensLidos = itensNaTela();
    CalcularSumario();
}

// Pending header changes are dropped before the reopen so they do not carry over to the basket
// loaded next.
void TFormCesta::abreCesta(int procod)
{
    QueryCesta.CancelUpdates();
    QueryCesta.Close();
    QueryCesta.Params[0].SetValue(procod);
    QueryCesta.Open();
    // An empty basket does not scroll: the screen is emptied here.
    if (QueryCesta.IsEmpty())
        QueryCestaAfterScroll(&QueryCesta);
}

// Collects the cached rows in query order, by description. It leaves the cursor on the first row,
// so the grid's current row moves.
QList<kv::ItemCesta> TFormCesta::itensNaTela()
{
    QList<kv::ItemCesta> itens;
    for (QueryItens.First(); QueryItens.Active() && !QueryItens.Eof(); QueryItens.Next())
        itens.append({QueryItens.FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger(),
                      QueryItens.FieldByName(QStringLiteral("cbiqtde"))->AsDecimal()});
    if (QueryItens.Active())
        QueryItens.First();
    return itens;
}

// Acts only when the typed code is already an item. Locate leaves the cursor on that item for the
// choice. A non-numeric code becomes 0 through toInt.
void TFormCesta::TratarItemNoPedido()
{
    const QString codigo = EditProCod->Text().trimmed();
    if (codigo.isEmpty() || !QueryItens.Active()
        || !QueryItens.Locate(QStringLiteral("cbiitemprocod"), codigo.toInt()))
        return;
    const QString escolha = RegistroExistente();
    // "mrAlterar" puts the item into the entry line. Enter in the quantity then finds it through
    // Locate in IncluirItem and edits it in place.
    if (escolha == QLatin1String("mrAlterar")) {
        EditProDes->SetText(QueryItens.FieldByName(QStringLiteral("prodes"))->AsString());
        EditQt->SetText(QueryItens.FieldByName(QStringLiteral("cbiqtde"))->AsDecimal().toString());
        EditQt->SetFocus();
        return;
    }
    // "mrExcluir" removes the item from the cache only. Any other answer just clears the entry
    // line.
    if (escolha == QLatin1String("mrExcluir")) {
        QueryItens.Delete();
        CalcularSumario();
    }
    limpaEntrada();
}

void TFormCesta::IncluirItem()
{
    int produto = 0;
    kv::Decimal qtde;
    // RecusaItemCesta validates and parses both fields. A non-empty result is the refusal text,
    // and focus goes to the quantity when that text mentions "Qtde", otherwise to the code.
    const QString recusa = kv::RecusaItemCesta(EditProCod->Text(), EditQt->Text(), &produto, &qtde);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        (recusa.contains(QLatin1String("Qtde")) ? EditQt : EditProCod)->SetFocus();
        return;
    }
    // An existing item is edited, so this path never adds the same product twice. A new one is
    // appended under cestaAtual(), which is 0 for an unsaved basket.
    if (QueryItens.Locate(QStringLiteral("cbiitemprocod"), produto)) {
        QueryItens.Edit();
    } else {
        QueryItens.Append();
        QueryItens.FieldByName(QStringLiteral("cbicbprocod"))->SetAsInteger(cestaAtual());
        QueryItens.FieldByName(QStringLiteral("cbiitemprocod"))->SetAsInteger(produto);
    }
    QueryItens.FieldByName(QStringLiteral("cbiqtde"))->SetAsDecimal(qtde);
    // The description is copied from the entry line so the grid shows the name without a requery.
    QueryItens.FieldByName(QStringLiteral("prodes"))->SetAsString(EditProDes->Text());
    QueryItens.Post();
    CalcularSumario();
    limpaEntrada();
    EditProCod->SetFocus();
}

// Checks run in this order: items first, then a non-blank description. Saving a basket with no
// items is refused before anything else.
void TFormCesta::tbGravarClick(TObject *)
{
    if (QueryItens.IsEmpty()) {
        Mensagem(QStringLiteral("Cesta não possui itens!"), 4);
        return;
    }
    const QString descricao = DBEditDes->Text().trimmed();
    if (descricao.isEmpty()) {
        Mensagem(QStringLiteral("Informe a descrição da cesta básica!"), 4);
        DBEditDes->SetFocus();
        return;
    }
    // For an existing basket the list read at load goes along, so the writer can compare it; a new
    // basket passes none.
    const QList<kv::ItemCesta> itens = itensNaTela();
    int procod = 0;
    try {
        procod = kv::GravaCesta(cestaAtual(), descricao, itens,
                                cestaAtual() > 0 ? std::optional(m_itensLidos) : std::nullopt);
    } catch (const kv::BaseException &e) {
        // Nothing was written: the basket stays as typed, to be saved again.
        Mensagem(e.message(), 4);
        return;
    }
    // After a successful write the header edit and the cached items are discarded. Reopening by
    // the returned code then reloads the items and a new snapshot through AfterScroll.
    QueryCesta.Cancel();
    QueryItens.CancelUpdates();
    abreCesta(procod);
    Mensagem(QStringLiteral("Cesta %1 - %2 gravada com sucesso.").arg(procod).arg(descricao), 8);
}

// An unsaved basket (code 0) has nothing to delete.
void TFormCesta::tbExcluirClick(TObject *)
{
    const int procod = cestaAtual();
    if (procod <= 0)
        return;
    // Asked first, checked again under the basket's lock when deleting.
    if (kv::CestaEmUso(procod)) {
        Mensagem(kv::RecusaExclusaoCesta(), 8);
        return;
    }
    // Kept because the deleted record can no longer give its code in AfterDelete.
    m_excluindo = procod;
    ConfirmaExclusao(&DsCesta, DBEditDes->Text(), QStringLiteral("a Cesta"));
}

// ExcluiCesta either returns a refusal or throws, and both are handled alike: the message is shown
// and the basket is reopened so it reappears. Otherwise opening code 0 empties the screen.
void TFormCesta::QueryCestaAfterDelete(TDataSet *)
{
    const int procod = m_excluindo;
    QString recusa;
    try {
        recusa = kv::ExcluiCesta(procod);
    } catch (const kv::BaseException &e) {
        recusa = e.message();
    }
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 8);
        abreCesta(procod);
        return;
    }
    abreCesta(0);
}

// Searches by description among products with a stock row in the current company whose application
// sigla is 'CB', and loads the chosen one into DsCesta.
void TFormCesta::tbBuscarClick(TObject *)
{
    Pesquisa(QStringLiteral("select procod, prodes from pro join est on procod=estprocod and estempparcod=")
                 + QString::number(CodigoEmpresa)
                 + QStringLiteral(" join app on estappcod=appcod where appsigla='CB' and prodes like :0 "
                                  "order by prodes"),
             &DsCesta, DBEditDes, true);
}
