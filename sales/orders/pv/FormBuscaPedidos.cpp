/*
 * Builds and runs the order search dialog. It creates the filter controls: the client, loading and
 * seller code filters, the invoice number, the operation boxes and a two-date period. When a
 * filter changes it reopens QueryBusca with the statement SqlBuscaPedidos builds from Filtro().
 * The search column index is held through a reference to the caller's integer, so it carries over
 * between uses. Typing in the grid reorders the statement on that column and binds a new pattern.
 * Taking a row either calls AbrePedido or reopens QueryPedido with the order and company codes,
 * and then closes the dialog with mrOk.
 */
#include "sales/orders/pv/FormBuscaPedidos.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

namespace kv {

// The clock can be replaced, and FormCreate's default period (the seven days ending on the
// returned date) follows whatever it returns.
std::function<QDateTime()> FormBuscaPedidos::Relogio = [] { return QDateTime::currentDateTime(); };

// m_colunaBusca is bound to the caller's integer, so every change of search column is written back
// to the caller; 300 and the text-column flag go to FormBusca.
FormBuscaPedidos::FormBuscaPedidos(bool &colunaTexto, int &colunaBusca, QWidget *parent)
    : FormBusca(300, colunaTexto, parent), m_colunaBusca(colunaBusca)
{
    QueryBusca.SetName(QStringLiteral("QueryBusca"));
    QueryBusca.SetDatabase(vuzov);
    DsBusca.SetDataSet(&QueryBusca);
    DBGridB->SetDataSource(&DsBusca);
    // After each open, the two total columns get a grouped two-decimal display format; FindField
    // lets a statement without them open without error.
    QueryBusca.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"pvvltotal", "pvvltotalate"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
}

FormBuscaPedidos::~FormBuscaPedidos() = default;

TEdit *FormBuscaPedidos::CriaEdit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    // A read-only edit is also taken out of the tab order, so keyboard navigation skips
    // display-only fields.
    if (somenteLeitura)
        e->SetTabStop(false);
    return e;
}

TCheckBox *FormBuscaPedidos::CriaCaixa(QWidget *pai, const char *nome, const char *titulo, int x, int y,
                                       bool marcada)
{
    auto *c = new TCheckBox(pai, QString::fromUtf8(titulo));
    c->SetName(QString::fromLatin1(nome));
    // The width grows with the caption: 8 pixels per byte of the UTF-8 title plus 24 for the box,
    // so "GC" gives 40.
    c->SetBounds(x, y, 8 * int(qstrlen(titulo)) + 24, 20);
    c->SetChecked(marcada);
    return c;
}

void FormBuscaPedidos::CriaRotulo(QWidget *pai, const char *titulo, int x, int y)
{
    (new TLabel(pai, QString::fromUtf8(titulo)))->SetBounds(x, y, 8 * int(qstrlen(titulo)) + 8, 15);
}

void FormBuscaPedidos::CriaFiltroCodigo(QWidget *pai, const char *nome, const char *titulo, int x, int y,
                                        const char *botao, const char *descricao, TEdit *&codigo, TBitBtn *&busca,
                                        TEdit *&texto)
{
    // CodigoComBusca returns the code edit, its button and its description edit; they are renamed
    // and handed back through the reference parameters, so the form's members point at them.
    const CodigoBusca c = CodigoComBusca(pai, nome, titulo, x, y);
    c.botao->SetName(QString::fromLatin1(botao));
    c.descricao->SetName(QString::fromLatin1(descricao));
    codigo = c.codigo;
    busca = c.botao;
    texto = c.descricao;
}

QWidget *FormBuscaPedidos::CriaGrupoFiltro(int altura)
{
    GroupBoxFiltro = new TGroupBox(this, QStringLiteral("Filtro"));
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    GroupBoxFiltro->SetAlign(alTop);
    GroupBoxFiltro->SetHeight(altura);
    return GroupBoxFiltro;
}

void FormBuscaPedidos::CriaFiltrosCodigo(QWidget *g, const char *carregamento)
{
    // The three code filters are stacked 42 pixels apart (16, 58, 100), and the client filter has
    // the read-only EditDevFan beside it.
    CriaFiltroCodigo(g, "EditDev", "Cliente", 8, 16, "bbDev", "EditDevDes", EditDev, bbDev, EditDevDes);
    EditDevFan = CriaEdit(g, "EditDevFan", 328, 32, 150, true);
    CriaFiltroCodigo(g, "EditCarCod", carregamento, 8, 58, "bbCar", "EditCarMotDes", EditCarCod, bbCar,
                     EditCarMotDes);
    CriaFiltroCodigo(g, "EditRca", "Vendedor", 8, 100, "bbRCA", "EditRcaDes", EditRca, bbRCA, EditRcaDes);
    CriaRotulo(g, "Nota", 340, 58);
    EditNota = CriaEdit(g, "EditNota", 340, 74, 90, false);
}

void FormBuscaPedidos::CriaOperacoes(QWidget *g, int x, int y, bool c)
{
    GroupBoxOperacao = new TGroupBox(g, QStringLiteral("Operação"));
    GroupBoxOperacao->SetName(QStringLiteral("GroupBoxOperacao"));
    GroupBoxOperacao->SetBounds(x, y, 210, 44);
    // G and GC start checked; C starts as the caller asks.
    CBG = CriaCaixa(GroupBoxOperacao, "CBG", "G", 8, 18, true);
    CBGC = CriaCaixa(GroupBoxOperacao, "CBGC", "GC", 70, 18, true);
    CBC = CriaCaixa(GroupBoxOperacao, "CBC", "C", 140, 18, c);
}

void FormBuscaPedidos::CriaPeriodo(QWidget *g, int x, int y, int largura)
{
    GroupBoxPeriodo = new TGroupBox(g, QStringLiteral("Período"));
    GroupBoxPeriodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    GroupBoxPeriodo->SetBounds(x, y, largura, 28);
    const std::pair<TDateTimePicker **, const char *> datas[] = {{&DTPVenc1, "DTPVenc1"}, {&DTPVenc2, "DTPVenc2"}};
    int xData = 8;
    for (const auto &[data, nome] : datas) {
        *data = new TDateTimePicker(GroupBoxPeriodo);
        (*data)->SetName(QString::fromLatin1(nome));
        (*data)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*data)->SetBounds(xData, 4, 110, 22);
        // Each picker is 110 wide and the step is 116, leaving a 6-pixel gap: the first picker
        // sits at 8, the second at 124.
        xData += 116;
    }
}

void FormBuscaPedidos::CriaSelecionar(QWidget *g, const QString &titulo, int x, int y)
{
    bbSelecionar = new TBitBtn(g, titulo);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(x, y, 110, 28);
}

void FormBuscaPedidos::CriaColunas(std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    // Columns are added in list order, so a column's index is its position in the list, and
    // m_colunaBusca stores that index.
    for (const auto &[campo, titulo] : colunas)
        DBGridB->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
}

void FormBuscaPedidos::LigaFiltros(std::initializer_list<TCheckBox *> outras)
{
    // The three code filters share one wiring: enter, change, key filter, exit with validation and
    // the search button.
    ligaFiltroCodigo(EditDev, {EditDevDes, EditDevFan}, bbDev);
    ligaFiltroCodigo(EditRca, {EditRcaDes}, bbRCA);
    ligaFiltroCodigo(EditCarCod, {EditCarMotDes}, bbCar);
    EditNota->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Leaving the invoice edit reselects at once, with no check for an unchanged value.
    EditNota->OnExit = [this](TObject *s) {
        SaiCampo(s);
        SelecionarPedidos();
    };
    // Every checkbox, including the ones the caller passes, reselects on each click.
    for (TCheckBox *c : {cbAP, cbAA, cbMP, cbMT, cbFT, CBG, CBGC, CBC, cbBloq})
        c->OnClick = [this](TObject *) { SelecionarPedidos(); };
    for (TCheckBox *c : outras)
        c->OnClick = [this](TObject *) { SelecionarPedidos(); };
    bbSelecionar->OnClick = [this](TObject *) { SelecionarPedidos(); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

FiltroBuscaPedido FormBuscaPedidos::FiltroComum() const
{
    FiltroBuscaPedido f;
    f.cliente = EditDev->Text();
    f.carregamento = EditCarCod->Text();
    f.vendedor = EditRca->Text();
    f.nota = EditNota->Text();
    const struct {
        TCheckBox *caixa;
        const char *codigo;
        QStringList FiltroBuscaPedido::*lista;
    } caixas[] = {{cbAP, "AP", &FiltroBuscaPedido::status},  {cbAA, "AA", &FiltroBuscaPedido::status},
                  {cbMP, "MP", &FiltroBuscaPedido::status},  {cbMT, "MT", &FiltroBuscaPedido::status},
                  {cbFT, "FT", &FiltroBuscaPedido::status},  {CBG, "G", &FiltroBuscaPedido::operacoes},
                  {CBGC, "GC", &FiltroBuscaPedido::operacoes}, {CBC, "C", &FiltroBuscaPedido::operacoes}};
    // Each checked box adds its code to its list in table order; for example, AP and FT checked
    // with only G gives status [AP, FT] and operacoes [G].
    for (const auto &c : caixas)
        if (c.caixa->Checked())
            (f.*c.lista) << QString::fromLatin1(c.codigo);
    f.somenteBloqueado = cbBloq->Checked();
    f.de = DTPVenc1->Date();
    f.ate = DTPVenc2->Date();
    return f;
}

void FormBuscaPedidos::FormCreate(TObject *)
{
    if (!ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros()) {
        // A seller sees only his own sales.
        EditRca->SetText(QString::number(CodigoUsuario));
        // The user's own code is validated as if it had been typed, which fills its description;
        // the field and its button are then locked.
        ValidaCodigo(nullptr, EditRca, {EditRcaDes}, MontaSQLBuscaFiltro(EditRca, 1), MontaSQLBuscaFiltro(EditRca, 2),
                     bbRCA, true, true);
        EditRca->SetReadOnly(true);
        bbRCA->SetEnabled(false);
    }
    // With the clock on the 15th, the period runs from the 8th to the 15th.
    const QDateTime agora = Relogio();
    DTPVenc2->SetDate(agora.date());
    DTPVenc1->SetDate(agora.date().addDays(-7));
}

void FormBuscaPedidos::FormShow(TObject *)
{
    PiscaJanela();
    SelecionarPedidos();
}

void FormBuscaPedidos::SelecionarPedidos()
{
    // The query is closed before its statement is replaced.
    QueryBusca.Close();
    QueryBusca.SQL.SetText(SqlBuscaPedidos(Filtro()));
    // An index the current grid does not have falls back to the first column; for example, a
    // stored 5 on a four-column grid becomes 0.
    if (m_colunaBusca < 0 || m_colunaBusca >= DBGridB->ColumnCount())
        m_colunaBusca = 0;
    // DefineColunaBusca reorders the statement on the chosen column before the open, and the "%"
    // pattern is then bound for the first listing.
    DefineColunaBusca(DBGridB->Columns(m_colunaBusca));
    LigaPadrao(QueryBusca, QStringLiteral("%"));
    AbreTabela(&QueryBusca);
    TColumn *coluna = DBGridB->Columns(m_colunaBusca);
    // After the open, the column's type again decides whether typed keys are treated as text, and
    // the status bar names the column.
    SegueTipoColuna(m_colunaTexto, MostraColunaBusca(StatusBar1, coluna));
    focaColunaBusca();
}

void FormBuscaPedidos::DefineColunaBusca(TColumn *coluna)
{
    // A missing column, or one without a field, leaves the statement and the stored index as they
    // were.
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    SegueTipoColuna(m_colunaTexto, TipoColuna(coluna->Field()));
    QueryBusca.SQL.SetText(ReconstroiBusca(QueryBusca.SQL.Text(), coluna->FieldName(),
                                           ReconstrucaoBusca::DigitacaoL2L4, OrdemDecrescente));
    m_colunaBusca = coluna->Index();
}

void FormBuscaPedidos::focaColunaBusca()
{
    if (DBGridB->SelectedIndex() != m_colunaBusca)
        DBGridB->SetSelectedIndex(m_colunaBusca);
}

void FormBuscaPedidos::DBGridBKeyPress(TObject *, QChar &Key)
{
    // FiltraTeclaBusca may null a key that does not suit the column's type; a nulled key stops
    // here, after the grid's own key has been cleared.
    FiltraTeclaBusca(Key, m_colunaTexto, false);
    const QChar tecla = Key;
    // The grid is read-only: every key is the search's.
    Key = QChar();
    if (tecla.isNull())
        return;
    // Enter takes the current row just as a double click does; Escape closes the query and the
    // dialog.
    if (tecla == QChar(13)) {
        DBGridBDblClick(DBGridB);
        return;
    }
    if (tecla == QChar(27)) {
        QueryBusca.Close();
        Close();
        return;
    }
    // The key is added to the search text before the reopen, so the pattern includes it.
    SetTextoBusca(DigitaTextoBusca(TextoBusca(), tecla));
    // An empty list has no current cell: the search stays in its column.
    const bool vazia = !QueryBusca.Active() || QueryBusca.IsEmpty();
    TColumn *atual = DBGridB->Columns(vazia ? m_colunaBusca : DBGridB->SelectedIndex());
    // Controls stay disabled through the close and reopen; the catch enables them again before
    // rethrowing, so a failed open does not leave the grid frozen.
    QueryBusca.DisableControls();
    try {
        // When the user has moved to another column, the search follows it and the statement is
        // reordered there.
        if (atual && atual->Index() != m_colunaBusca)
            DefineColunaBusca(atual);
        const QString campo = DBGridB->Columns(m_colunaBusca)->FieldName();
        QueryBusca.Close();
        LigaPadrao(QueryBusca, PadraoBusca(TextoBusca(), m_colunaTexto, campo));
        QueryBusca.Open();
    } catch (...) {
        QueryBusca.EnableControls();
        throw;
    }
    QueryBusca.EnableControls();
    focaColunaBusca();
}

void FormBuscaPedidos::DBGridBDblClick(TObject *)
{
    // Nothing happens without a row, or when there is neither a callback nor a query to receive
    // it.
    if (!QueryBusca.Active() || QueryBusca.IsEmpty() || (!QueryPedido && !AbrePedido))
        return;
    const int pedido = QueryBusca.FieldByName(QStringLiteral("pvcod"))->AsInteger();
    const int empresa = QueryBusca.FieldByName(QStringLiteral("pvempparcod"))->AsInteger();
    // AbrePedido takes precedence when both are set; otherwise QueryPedido's first two parameters
    // receive the order and the company.
    if (AbrePedido) {
        AbrePedido(pedido, empresa);
    } else {
        QueryPedido->Close();
        QueryPedido->Params[0].SetAsInteger(pedido);
        QueryPedido->Params[1].SetAsInteger(empresa);
        QueryPedido->Open();
    }
    SetModalResult(mrOk);
}

void FormBuscaPedidos::DBGridBTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    // The base class handles the click first; the clicked column then becomes the search column.
    FormBusca::DBGridBTitleClick(Column);
    m_colunaBusca = Column->Index();
}

void FormBuscaPedidos::DBGridBDrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column,
                                             TGridDrawState State)
{
    const TField *situacao = QueryBusca.FindField(QStringLiteral("pvsit"));
    // Each cell is coloured by pvsit of the record being drawn, not the current one; without that
    // column CorSituacao gets an empty text.
    const QString texto = situacao ? QueryBusca.ValueAt(DBGridB->DrawingRecNo(), situacao).toString() : QString();
    DesenhaCelula(DBGridB, CorSituacao(texto), Rect, this, State, Column);
}

void FormBuscaPedidos::ligaFiltroCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao)
{
    codigo->OnEnter = [this, codigo, descricoes](TObject *) {
        SaiCampoCodigo(codigo, descricoes);
        EntraCampo(codigo);
        // The code is stored without leading zeros, so "0042" and "42" count as the same value on
        // exit.
        m_codigoEntrada = TiraZerosEsquerda(codigo->Text());
    };
    codigo->OnChange = [codigo, descricoes](TObject *) { VerificaCodigoAlterado(codigo, descricoes); };
    codigo->OnKeyPress = [codigo, botao](TObject *, QChar &k) {
        EspacoBusca(codigo, k, nullptr, botao);
        if (!k.isNull())
            SoNumero(k);
    };
    codigo->OnExit = [this, codigo, descricoes, botao](TObject *) {
        SaiCampo(codigo);
        // An unchanged code keeps its descriptions through GuardaTextos and does not reselect.
        if (TiraZerosEsquerda(codigo->Text()) == m_codigoEntrada) {
            GuardaTextos(Edits(descricoes), QStringLiteral("p"));
            return;
        }
        m_codigoEntrada = TiraZerosEsquerda(codigo->Text());
        // A changed code is validated, which fills its descriptions, and the list is then selected
        // again.
        ValidaCodigo(nullptr, codigo, descricoes, MontaSQLBuscaFiltro(codigo, 1), MontaSQLBuscaFiltro(codigo, 2),
                     botao, true, true);
        SelecionarPedidos();
    };
    botao->OnClick = [this, codigo, descricoes](TObject *) {
        // The button's search reselects only when Localiza returns true.
        if (Localiza(nullptr, {codigo}, descricoes, MontaSQLBuscaFiltro(codigo, 2), true, true, true))
            SelecionarPedidos();
    };
}

} // namespace kv
