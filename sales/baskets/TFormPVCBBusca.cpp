/*
 * Lists the company's basket orders for choosing one. The status boxes and the customer, seller,
 * loading and invoice fields together make a filter, and Selecionar rebuilds the statement from
 * it. Selecionar runs again on each box click, on leaving the invoice field and on a lookup
 * choice. Typing in a column re-targets the statement at that column through AlteraSQL and
 * m_colunaSQL; a title click re-sorts by it and reopens with every number. Enter or a double click
 * sets Escolhido and ends the dialog with mrOk, and the caller then reads pvcod and pvempparcod
 * from the current row.
 */
#include "sales/baskets/TFormPVCBBusca.h"

#include "core/EstadoInterface.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/BuscaPedidoCesta.h"

bool TFormPVCBBusca::ColunaTexto = false;

namespace {

// Row colour for a status text, compared exactly: "VENDA" gives clTeal, while "venda" or any
// status not listed gives clBlack, which the draw handler takes as "keep the default look".
TColor corStatusPVCB(const QString &status)
{
    const struct {
        const char *nome;
        TColor cor;
    } cores[] = {{"ORÇAMENTO", clMaroon}, {"VENDA", clTeal}, {"SEPARANDO", 0x0080FF},
                 {"NO CAIXA", clGreen},   {"FATURADO", clGray}};
    for (const auto &c : cores)
        if (status == QString::fromUtf8(c.nome))
            return c.cor;
    return clBlack;
}

} // namespace

// ColunaTexto is one static flag shared by every instance and passed to the base search form;
// AlteraSQL updates it through SegueTipoColuna.
TFormPVCBBusca::TFormPVCBBusca(QWidget *parent) : kv::FormBusca(150, ColunaTexto, parent)
{
    SetName(QStringLiteral("FormPVCBBusca"));
    SetCaption(QStringLiteral("Busca Pedido Cesta Básica"));
    resize(1000, 500);

    PanelFiltros = new TPanel(this);
    PanelFiltros->SetName(QStringLiteral("PanelFiltros"));
    PanelFiltros->SetHeight(96);
    PanelFiltros->SetAlign(alTop);
    const struct {
        TCheckBox **caixa;
        const char *nome, *titulo;
        bool marcada;
    } caixas[] = {{&cbVenda, "cbVenda", "Venda", true},
                  {&cbOrcamento, "cbOrcamento", "Orçamento", false},
                  {&cbSeparando, "cbSeparando", "Separando", true},
                  {&cbNoCaixa, "cbNoCaixa", "No Caixa", true},
                  {&cbFaturado, "cbFaturado", "Faturado", false}};
    // The boxes sit 104 pixels apart (x = 8, 112, 216, 320, 424); Venda, Separando and No Caixa
    // start checked, so a first listing leaves out quotes and invoiced orders.
    int x = 8;
    for (const auto &c : caixas) {
        *c.caixa = new TCheckBox(PanelFiltros, QString::fromUtf8(c.titulo));
        (*c.caixa)->SetName(QString::fromLatin1(c.nome));
        (*c.caixa)->SetBounds(x, 6, 100, 18);
        (*c.caixa)->SetChecked(c.marcada);
        (*c.caixa)->OnClick = [this](TObject *) { Selecionar(); };
        x += 104;
    }
    const kv::CodigoBusca cli = kv::CodigoComBusca(PanelFiltros, "EditCli", "Cliente", 8, 28);
    EditCli = cli.codigo, EditCliDes = cli.descricao, bbCli = cli.botao;
    const kv::CodigoBusca rca = kv::CodigoComBusca(PanelFiltros, "EditRCA", "Vendedor", 340, 28);
    EditRCA = rca.codigo, EditRCADes = rca.descricao, bbRCA = rca.botao;
    const kv::CodigoBusca car = kv::CodigoComBusca(PanelFiltros, "EditCar", "Carregamento", 672, 28);
    EditCar = car.codigo, EditCarDes = car.descricao, bbCar = car.botao;
    kv::RotuloEm(PanelFiltros, "Nota", 540, 4);
    EditNota = new TEdit(PanelFiltros);
    EditNota->SetName(QStringLiteral("EditNota"));
    EditNota->SetBounds(580, 4, 80, 21);

    const char *const colunas[][2] = {
        {"pvcod", "Número"},       {"pvempparcod", "Filial"},  {"pvcadhorario", "Dt.Lan"}, {"cliente", "Cliente"},
        {"pvvltotal", "Total"},    {"pvvltotalate", "Vl.Atendido"}, {"cob", "Cob"},       {"plpg", "Pl.Pg"},
        {"pvsta", "Posição"},      {"fantasia", "Fantasia"},  {"rca", "Vendedor"},        {"localidade", "Localidade"},
        {"cidade", "Cidade"},      {"uf", "UF"}};
    for (const auto &c : colunas)
        DBGridB->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    QueryLoc.SetDatabase(vuzov);
    DsLoc.SetDataSet(&QueryLoc);
    DBGridB->SetDataSource(&DsLoc);

    // A code checked on leaving its field, or chosen in its lookup, lists again.
    const auto provedor = [](QString (*sql)(bool)) {
        return [sql](QObject *, quint8 tipo, QString &texto) { texto = sql(tipo == 1); };
    };
    m_lookupCli = new TCriadorLookup(EditCli, {EditCliDes}, bbCli, provedor(kv::SqlClienteBuscaPedidoCesta));
    m_lookupRCA = new TCriadorLookup(EditRCA, {EditRCADes}, bbRCA, provedor(kv::SqlVendedorBuscaPedidoCesta));
    m_lookupCar = new TCriadorLookup(EditCar, {EditCarDes}, bbCar, provedor(kv::SqlCarregamentoBuscaPedidoCesta));
    // Reads the lookup through the member's address when clicked, then re-lists so the chosen code
    // filters at once.
    const auto filtro = [this](TCriadorLookup **lookup) {
        return [this, lookup](TObject *s) {
            (*lookup)->ExecutarLookup(s);
            Selecionar();
        };
    };
    bbCli->OnClick = filtro(&m_lookupCli);
    bbRCA->OnClick = filtro(&m_lookupRCA);
    bbCar->OnClick = filtro(&m_lookupCar);
    // Only digits, backspace, Enter and comma reach the invoice field; any other key is cleared to
    // a null char.
    EditNota->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QChar(8) && k != QChar(13) && k != QLatin1Char(','))
            k = QChar(0);
    };
    EditNota->OnExit = [this](TObject *) { Selecionar(); };
    DoCreate();
}

TFormPVCBBusca::~TFormPVCBBusca()
{
    // DsLoc is a member of this class and is destroyed before the base form that holds DBGridB, so
    // the grid is detached from it first.
    DBGridB->SetDataSource(nullptr);
}

int TFormPVCBBusca::codigo(TEdit *edit) const
{
    // A code typed, 0 when empty; one that is no whole number is refused.
    return TextoParaInteiro(edit->Text());
}

// Both read the current row of QueryLoc, so they hold the chosen order only after Escolhido is set
// and before the query is closed.
int TFormPVCBBusca::pvcod() const
{
    return QueryLoc.FieldByName(QStringLiteral("pvcod"))->AsInteger();
}

int TFormPVCBBusca::pvempparcod() const
{
    return QueryLoc.FieldByName(QStringLiteral("pvempparcod"))->AsInteger();
}

void TFormPVCBBusca::Selecionar(const QString &padrao)
{
    kv::FiltroBuscaPedidoCesta f;
    f.venda = cbVenda->Checked();
    f.orcamento = cbOrcamento->Checked();
    f.separando = cbSeparando->Checked();
    f.noCaixa = cbNoCaixa->Checked();
    f.faturado = cbFaturado->Checked();
    f.cliente = codigo(EditCli);
    f.vendedor = codigo(EditRCA);
    f.carregamento = codigo(EditCar);
    f.nota = codigo(EditNota);
    // The query is closed before its text changes. m_colunaSQL goes back to -1 so that the next
    // typed key re-targets the new statement. Parameters are bound only after the text is set,
    // with the same filter and restriction that built it.
    QueryLoc.Close();
    QueryLoc.SQL.SetText(kv::SqlBuscaPedidoCesta(f, m_restrito));
    m_colunaSQL = -1;
    kv::LigaBuscaPedidoCesta(QueryLoc, f, m_restrito);
    kv::LigaPadrao(QueryLoc, padrao);
    AbreTabela(&QueryLoc);
}

// Only rewrites the statement and records the column; it leaves the query closed, and each caller
// reopens it.
void TFormPVCBBusca::AlteraSQL(int coluna)
{
    TColumn *col = DBGridB->Columns(coluna);
    if (!col)
        return;
    QueryLoc.Close();
    QueryLoc.SQL.SetText(kv::AlteraSQLGrade(QueryLoc.SQL.Text(), col->FieldName(), OrdemDecrescente));
    m_colunaSQL = coluna;
    kv::SegueTipoColuna(ColunaTexto, kv::TipoColuna(col->Field()));
}

void TFormPVCBBusca::FormShow(TObject *)
{
    Escolhido = false;
    // The seller restriction must be known before Selecionar, which uses it both in the statement
    // text and in its bindings.
    m_restrito = kv::VendedorRestritoBuscaPedidoCesta(CodigoUsuario);
    SetTextoBusca(QString());
    Selecionar();
    DBGridB->SetSelectedIndex(0);
    DBGridBColEnter(DBGridB);
    PiscaJanela();
}

void TFormPVCBBusca::FormClose(TObject *, TCloseAction &)
{
    QueryLoc.Close();
}

void TFormPVCBBusca::DBGridBKeyPress(TObject *, QChar &Key)
{
    // The status column is a CASE expression: there is nothing to search in it.
    TColumn *col = DBGridB->Columns(DBGridB->SelectedIndex());
    if (col && col->FieldName() == QLatin1String("pvsta") && Key != QChar(13) && Key != QChar(27)) {
        Key = QChar(0);
        return;
    }
    const QChar tecla = DigitaEBusca(Key, m_colunaSQL, [this](const QString &campo) {
        return kv::AlteraSQLGrade(QueryLoc.SQL.Text(), campo, OrdemDecrescente);
    });
    // Enter takes the row through the double-click rule; Esc leaves without a choice and closes
    // the query.
    if (tecla == QChar(13))
        DBGridBDblClick(DBGridB);
    else if (tecla == QChar(27)) {
        Escolhido = false;
        QueryLoc.Close();
        Close();
    }
}

void TFormPVCBBusca::DBGridBDblClick(TObject *)
{
    // An inactive or empty list takes nothing, so Escolhido stays false and the dialog stays open.
    if (!QueryLoc.Active() || QueryLoc.IsEmpty())
        return;
    Escolhido = true;
    SetModalResult(mrOk);
}

void TFormPVCBBusca::DBGridBTitleClick(TColumn *Column)
{
    // The status column is never used for sorting, for the same reason it is skipped when typing.
    if (!Column || Column->FieldName() == QLatin1String("pvsta"))
        return;
    AlteraSQL(Column->Index());
    QueryLoc.Close();
    kv::LigaPadrao(QueryLoc, QStringLiteral("%"));
    AbreTabela(&QueryLoc);
    SetTextoBusca(QString());
    DBGridB->SetSelectedIndex(Column->Index());
    DBGridBColEnter(DBGridB);
}

void TFormPVCBBusca::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, TGridDrawState State)
{
    const TField *f = QueryLoc.FindField(QStringLiteral("pvsta"));
    if (!f)
        return;
    // The colour follows the status of the row being drawn, not the current row, so each line
    // keeps its own colour while scrolling.
    const TColor cor = corStatusPVCB(QueryLoc.ValueAt(DBGridB->DrawingRecNo(), f).toString());
    if (cor != clBlack)
        DesenhaCelula(DBGridB, cor, Rect, this, State, Column);
}
