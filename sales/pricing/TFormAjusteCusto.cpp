/*
 * Builds the cost adjustment screen. A filter tab holds twelve code filters, a choice about NCM
 * presence, a text search and a row limit. A products tab holds a grid over QueryProdutos in which
 * only the two new-cost columns can be edited. tbSelecionarClick gathers the filters through
 * Filtros, has kv::MontaSelecaoAjusteCusto build the query, opens it and switches to the products
 * tab. bbAplicarClick hands the cached edits to kv::AplicaAjusteCusto and, once that succeeds,
 * drops the cache and closes the list, so the next adjustment starts with a new selection.
 */
#include "sales/pricing/TFormAjusteCusto.h"

#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

// Global handle to the open screen; the destructor clears it only while it still points at the
// instance being destroyed.
TFormAjusteCusto *FormAjusteCusto = nullptr;

namespace {

const int kAjudaAjusteCusto = 0;

} // namespace

TFormAjusteCusto::TFormAjusteCusto(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAjusteCusto"));
    SetCaption(QStringLiteral("Ajuste de Custos"));
    SetKeyPreview(true);
    resize(900, 620);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("AJUSTE DE CUSTOS [v15.01.23.02]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltro = new TTabSheet(PageControl1, QStringLiteral("Filtro"));
    TabProdutos = new TTabSheet(PageControl1, QStringLiteral("Produtos"));

    using kv::ProvedorFixo;
    // One row per code filter. Each row gives the FiltroCodigo member as a pointer-to-member, its
    // widget name and its label. It also gives the SQL that describes one typed code and the SQL
    // that searches by description; both take :0. A new filter needs a member in the header, a row
    // here and a field copied in Filtros().
    const struct {
        kv::FiltroCodigo TFormAjusteCusto::*filtro;
        const char *nome, *rotulo, *porCodigo, *busca;
    } filtros[] = {
        {&TFormAjusteCusto::Fornecedor, "FForCod", "Fornecedor",
         "select pardes as fornecedor,parfan from par join fpe on fpeforparcod = parcod and fpeforparcod =:0",
         "select distinct fpeforparcod,pardes as fornecedor,parfan as Fantasia,parcnpjcpf as CNPJ from par join fpe on "
         "fpeforparcod = parcod and pardes like :0 order by fornecedor"},
        {&TFormAjusteCusto::Departamento, "FDepCod", "Departamento", "select deppdes from depp where deppcod = :0",
         "select deppcod,deppdes from depp where deppdes like :0 order by deppdes"},
        {&TFormAjusteCusto::Secao, "FSecpCod", "Seção", "select secpdes from secp where secpcod = :0",
         "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp where (secpdes like :0) order by "
         "secpdes"},
        {&TFormAjusteCusto::Categoria, "FCatCod", "Categoria", "select catdes from cat where catcod = :0",
         "select catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"},
        {&TFormAjusteCusto::SubCategoria, "FScatCod", "SubCategoria", "select scatdes from scat where scatcod=:0",
         "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by scatdes"},
        {&TFormAjusteCusto::NCM, "FNCMCod", "NCM", "select ncmdes from ncm join pro on proncm = ncmnum where ncmnum = :0;",
         "select distinct ncmnum as Codigo,ncmdes as Descrição from ncm join pro on proncm = ncmnum where ncmdes like "
         ":0 order by ncmdes;"},
        {&TFormAjusteCusto::GrupoTrib, "FGTCod", "Grupo Trib.", "select gtdes from gt where gtcod=:0;",
         "select gtcod as Codigo,gtdes as Descrição from gt where gtdes like :0 order by gtdes;"},
        {&TFormAjusteCusto::CSTPis, "FCSTPISCod", "CST Pis/Cofins",
         "select cast(cstpiscofins_descricao as varchar(254)) from cstpiscofins where cstpiscofins_cod = :0;",
         "select distinct cstpiscofins_cod as Codigo,cast(cstpiscofins_descricao as varchar(254)) as Descrição from "
         "cstpiscofins where cstpiscofins_descricao like :0 order by cstpiscofins_descricao ;"},
        {&TFormAjusteCusto::CatComissao, "FCECod", "Cat. Comissão", "select cedes from ce where cecod=:0;",
         "select cecod,cedes from ce where cedes like :0 order by cedes;"},
        {&TFormAjusteCusto::Aplicacao, "FApCod", "Aplicação", "select appdes from app where appcod = :0",
         "select appcod as Codigo, appdes as Descricao from app where appdes like :0 order by appdes"},
        {&TFormAjusteCusto::Familia, "FFamCod", "Família", "select famdes from fam where famcod = :0",
         "select famcod, famdes from fam where famdes like :0 order by famdes"},
        {&TFormAjusteCusto::Empresa, "EmpCod", "Empresa",
         "select pardes from emp join par on parcod = empparcod where parcod = :0",
         "select parcod as Codigo, pardes as Razao, parfan as Fantasia from par join emp on empparcod = parcod where "
         "pardes like :0 order by pardes"},
    };
    // Filters stack 28 pixels apart starting at 8, so the twelfth one (Empresa) lands at 8 + 11 ×
    // 28 = 316.
    int y = 8;
    for (const auto &f : filtros) {
        const QString nome = QString::fromLatin1(f.nome);
        // The result of kv::CriaFiltroCodigo is assigned through the member pointer. Its code
        // editor is then named "Edit" plus the row's name, for example "EditFForCod" for the
        // supplier.
        this->*f.filtro = kv::CriaFiltroCodigo(TabFiltro, nome, QString::fromUtf8(f.rotulo), y,
                                              ProvedorFixo(QString::fromUtf8(f.porCodigo), QString::fromUtf8(f.busca)),
                                              false);
        (this->*f.filtro).codigo->SetName(QStringLiteral("Edit") + nome);
        y += 28;
    }
    // NCM and CST codes are not numbers.
    for (kv::FiltroCodigo *texto : {&NCM, &CSTPis})
        if (auto *lookup = texto->codigo->findChild<TCriadorLookup *>())
            lookup->SoDigitos = false;

    // The right-hand column holds the options that are not code filters. cbNCM passes its item
    // index, not its text, as f.possuiNCM, so reordering "Indiferente/Sim/Não" changes what the
    // selection receives.
    kv::RotuloEm(TabFiltro, QStringLiteral("Possui NCM"), 560, 12, 100);
    cbNCM = new TComboBox(TabFiltro);
    cbNCM->SetName(QStringLiteral("cbNCM"));
    cbNCM->SetItems({QStringLiteral("Indiferente"), QStringLiteral("Sim"), QStringLiteral("Não")});
    cbNCM->SetItemIndex(0);
    cbNCM->SetBounds(670, 8, 120, 22);
    auto *busca = new TGroupBox(TabFiltro, QStringLiteral("Busca Avançada"));
    busca->SetBounds(560, 40, 300, 90);
    kv::RotuloEm(busca, QStringLiteral("Trecho"), 8, 24, 60);
    EditFBusca = new TEdit(busca);
    EditFBusca->SetName(QStringLiteral("EditFBusca"));
    EditFBusca->SetBounds(70, 20, 220, 22);
    kv::RotuloEm(busca, QStringLiteral("Campo"), 8, 56, 60);
    CBFCampo = new TComboBox(busca);
    CBFCampo->SetName(QStringLiteral("CBFCampo"));
    // As with cbNCM, the index of the chosen item is passed as f.campo, so the order of these four
    // entries is part of the contract with the selection.
    CBFCampo->SetItems({QStringLiteral("Descrição Produto"), QStringLiteral("Embalagem"), QStringLiteral("NCM"),
                        QStringLiteral("Nat. Receita")});
    CBFCampo->SetItemIndex(0);
    CBFCampo->SetBounds(70, 52, 220, 22);
    kv::RotuloEm(TabFiltro, QStringLiteral("Limitar Número de Registros"), 560, 146, 200);
    EditNumRegistros = new TEdit(TabFiltro);
    EditNumRegistros->SetName(QStringLiteral("EditNumRegistros"));
    EditNumRegistros->SetBounds(760, 142, 100, 22);
    // The limit starts at 1000, and key presses are screened by FiltraValor in the handler below.
    // Filtros passes the text on unchanged.
    EditNumRegistros->SetText(QStringLiteral("1000"));

    QueryProdutos.SetName(QStringLiteral("QueryProdutos"));
    QueryProdutos.SetDatabase(vuzov);
    // The typed costs stay in the list; the apply writes them itself.
    QueryProdutos.SetCachedUpdates(true);
    // Each row is handed to kv::MarcaAlteracaoCusto before it is posted into the cache, ahead of
    // the pending check and the apply that work on QueryProdutos.
    QueryProdutos.BeforePost = [](TDataSet *d) { kv::MarcaAlteracaoCusto(d); };
    DsProdutos.SetDataSet(&QueryProdutos);
    DBGrid1 = new TDBGrid(TabProdutos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(&DsProdutos);
    DBGrid1->SetBounds(4, 4, 880, 470);
    // Column order matters: the loop below unlocks only indexes 6 and 7 (ncustoreal,
    // ncustocompra). Inserting a column ahead of them would unlock the wrong pair.
    kv::AdicionaColunas(DBGrid1, {{"procod", "Cod.Prod.", 70},
                                  {"proref", "Referencia", 80},
                                  {"prodes", "Descrição Produto", 240},
                                  {"uvedes", "Embalagem", 100},
                                  {"estcustoreal", "Custo Real", 80},
                                  {"estcustocompra", "Custo Compra", 80},
                                  {"ncustoreal", "Novo Custo Real", 90},
                                  {"ncustocompra", "Novo Custo Compra", 100},
                                  {"estempparcod", "Empresa", 60},
                                  {"empdes", ".", 200}});
    // Editable columns are painted clWhite and the rest clInfoBk, so the user can see which costs
    // can be typed.
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
        const bool novo = i == 6 || i == 7;
        DBGrid1->Columns(i)->SetReadOnly(!novo);
        DBGrid1->Columns(i)->SetColor(novo ? clWhite : clInfoBk);
    }
    // The four cost fields show two decimals with thousands grouping, so 1234.5 displays as
    // 1,234.50 in the locale's separators.
    for (const char *campo : {"estcustoreal", "estcustocompra", "ncustoreal", "ncustocompra"})
        QueryProdutos.AddField(QString::fromLatin1(campo), ftFloat)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    bbAplicar = new TButton(TabProdutos, QStringLiteral("&Aplicar"));
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetBounds(4, 480, 120, 30);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    // The help button and F1 in FormKeyDown open the same help context.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaAjusteCusto); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbAplicar->OnClick = [this](TObject *s) { bbAplicarClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // The row-limit edit screens each key press against its current text before the character is
    // accepted.
    EditNumRegistros->OnKeyPress = [this](TObject *, QChar &k) {
        FiltraValor(k, EditNumRegistros->Text(), false, false);
    };
}

TFormAjusteCusto::~TFormAjusteCusto()
{
    if (FormAjusteCusto == this)
        FormAjusteCusto = nullptr;
}

// Every time the screen is shown, the Empresa filter is reset to the session's company code and
// name and the filter tab comes to the front. A company typed in an earlier showing is therefore
// replaced.
void TFormAjusteCusto::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    Empresa.codigo->SetText(QString::number(CodigoEmpresa));
    Empresa.descricao->SetText(NomeEmpresa());
    PageControl1->SetActivePage(TabFiltro);
}

void TFormAjusteCusto::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // The grid keeps Esc and Enter for its own editing.
    if (DBGrid1->hasFocus())
        return;
    // F1 is handled here. Every other key goes to the base form only when the grid does not have
    // focus.
    if (Key == VK_F1)
        Application().HelpContext(kAjudaAjusteCusto);
    else
        TFormBase::FormKeyDown(Sender, Key, Shift);
}

// While the grid has focus, key presses skip the base form so that the cell editor receives them
// unchanged.
void TFormAjusteCusto::FormKeyPress(TObject *Sender, QChar &Key)
{
    if (!DBGrid1->hasFocus())
        TFormBase::FormKeyPress(Sender, Key);
}

kv::FiltrosAjusteCusto TFormAjusteCusto::Filtros() const
{
    // The filters are copied as raw text, empty when left blank, and no number check is done here.
    // Only the search text is upper-cased, so "parafuso" is passed as "PARAFUSO".
    kv::FiltrosAjusteCusto f;
    f.fornecedor = Fornecedor.codigo->Text();
    f.departamento = Departamento.codigo->Text();
    f.secao = Secao.codigo->Text();
    f.categoria = Categoria.codigo->Text();
    f.subcategoria = SubCategoria.codigo->Text();
    f.ncm = NCM.codigo->Text();
    f.grupoTributario = GrupoTrib.codigo->Text();
    f.cstPisCofins = CSTPis.codigo->Text();
    f.categoriaComissao = CatComissao.codigo->Text();
    f.aplicacao = Aplicacao.codigo->Text();
    f.familia = Familia.codigo->Text();
    f.empresa = Empresa.codigo->Text();
    f.possuiNCM = cbNCM->ItemIndex();
    f.trecho = EditFBusca->Text().toUpper();
    f.campo = CBFCampo->ItemIndex();
    f.limite = EditNumRegistros->Text();
    return f;
}

void TFormAjusteCusto::tbSelecionarClick(TObject *)
{
    // A cost still in the cell editor is finished first so it counts in the pending check. A
    // closed query has no edit to finish.
    if (QueryProdutos.Active())
        QueryProdutos.CheckBrowseMode();
    // Only costs pending from the current list trigger the question. Any answer other than 6 keeps
    // that list and its typed costs.
    if (kv::ExistemCustosPendentes(QueryProdutos) &&
        Mensagem(QStringLiteral("Algumas ações não foram aplicadas, tem certeza que deseja dispensá-las?"), 16) != 6)
        return;
    try {
        kv::MontaSelecaoAjusteCusto(QueryProdutos, Filtros(), CodigoEmpresa);
    } catch (const Exception &e) {
        // A typed filter that is not a number: the list stays as it was.
        Mensagem(e.Message(), 4);
        return;
    }
    // The query is opened only after the selection was built without error, and then the products
    // tab is shown.
    AbreTabela(&QueryProdutos);
    PageControl1->SetActivePage(TabProdutos);
}

void TFormAjusteCusto::bbAplicarClick(TObject *)
{
    // With no list open there is nothing to apply.
    if (!QueryProdutos.Active())
        return;
    // Any answer other than 6 leaves the typed costs untouched in the list.
    if (Mensagem(QStringLiteral("Tem certeza que deseja aplicar as modificações nos Custos?"), 16) != 6)
        return;
    // The row being edited is finished so its cost is part of the cached edits passed to the
    // apply.
    QueryProdutos.CheckBrowseMode();
    try {
        kv::AplicaAjusteCusto(QueryProdutos);
    } catch (const EAbort &) {
        // An abort propagates untouched instead of being shown as an error message.
        throw;
    } catch (const Exception &e) {
        // Nothing was written; the typed costs stay for another try.
        QueryProdutos.First();
        Mensagem(e.Message(), 4);
        return;
    }
    // The apply has already written the costs. Cancelling the cache keeps them from still counting
    // as pending, and closing makes the next adjustment start from a new selection.
    QueryProdutos.CancelUpdates();
    QueryProdutos.Close();
    Mensagem(QStringLiteral("Custo aplicado com sucesso."), 8);
}

void TFormAjusteCusto::DBGrid1TitleClick(TColumn *Column)
{
    // A title click searches within that column, using the column caption in the search prompt and
    // showing the not-found text when nothing matches.
    LocalizaNaColuna(Column, QStringLiteral("Busca de Produtos"), Column->Title()->Caption(),
                     QStringLiteral("Produto não encontrado."));
}
