/*
 * Lists the products of the company's configured price book, with stock, base and unit prices, IPI
 * rate and price with IPI, for a typed text and a stock choice. Listar builds the statement and
 * opens it. Typing in the grid then narrows the open list on the current column: the statement is
 * rewritten once per column and the pattern is rebound on each key. A title click hands the search
 * to the core's title search. m_texto and kv::UltimaColunaBusca carry the search from key to key,
 * and Listar resets both. The core's query pointer is set on construction and cleared on
 * destruction.
 */
#include "sales/pricing/TFormListaPrecoProduto.h"

#include "core/EstadoInterface.h"
#include "core/FormBusca.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

TFormListaPrecoProduto *FormListaPrecoProduto = nullptr;

namespace {

// Longest parameter text: the edit box stops at it, and Listar cuts the text to it again before
// building the pattern.
constexpr int kTamanhoParametro = 60;

} // namespace

TFormListaPrecoProduto::TFormListaPrecoProduto(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormListaPrecoProduto"));
    SetCaption(QStringLiteral("Lista de Preço por Produto"));
    resize(1000, 600);

    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelTopo"));
    topo->SetAlign(alTop);
    topo->SetHeight(56);
    auto *rotulo = new TLabel(topo, QStringLiteral("Parâmetro"));
    rotulo->SetBounds(8, 4, 300, 16);
    EditParametro = new TEdit(topo);
    EditParametro->SetName(QStringLiteral("EditParametro"));
    EditParametro->SetBounds(8, 22, 400, 24);
    EditParametro->SetCharCase(ecUpperCase);
    EditParametro->setMaxLength(kTamanhoParametro);
    rgEstoque = new TRadioGroup(topo, QStringLiteral("Estoque"));
    rgEstoque->SetName(QStringLiteral("rgEstoque"));
    rgEstoque->SetColumns(3);
    rgEstoque->SetItems({QStringLiteral("Todos"), QStringLiteral("Com Estoque"), QStringLiteral("Sem Estoque")});
    rgEstoque->SetItemIndex(0);
    rgEstoque->SetBounds(420, 2, 360, 48);

    DBGrid1 = kv::CriaGradeConsulta(this, QueryListaPreco, DataSourceListaPreco);
    QueryListaPreco.SetName(QStringLiteral("QueryListaPreco"));
    kv::AdicionaColunas(DBGrid1, {{"procod", "Cód.Produto", 70},
                                  {"proref", "Referência", 80},
                                  {"prodesreduzida", "Produto", 220},
                                  {"uvecodbar", "Cód.Barras", 110},
                                  {"uvedes", "Embalagem", 100},
                                  {"uveun", "UN", 40},
                                  {"uvedispven", "Disp.Venda", 60},
                                  {"estqtde", "Qt.Estoque", 70},
                                  {"vlbase", "Preço", 70},
                                  {"vlunit", "Preço.Unit", 70},
                                  {"aliipi", "Aliq.IPI", 60},
                                  {"vl", "Preço c/Imp", 80}});
    // Visibility comes from the company's conf row, where a null setting counts as 'S' and only a
    // stored 'N' hides the column; column 3 is the bar code and column 10 the IPI rate in the list
    // above.
    const int empresa = CodigoEmpresa;
    auto exibe = [empresa](const char *coluna) {
        return RetornaValor(QStringLiteral("select coalesce(%1,'S') from conf where confempparcod = :0")
                                .arg(QString::fromLatin1(coluna)),
                            empresa)
                   .toString() != QLatin1String("N");
    };
    if (!exibe("conf_exibe_ean_tabela_preco"))
        DBGrid1->Columns(3)->SetVisible(false);
    if (!exibe("conf_exibe_ipi_tabela_preco"))
        DBGrid1->Columns(10)->SetVisible(false);

    // The core's title search works on this screen's query while it exists.
    kv::ConsultaListaPreco = &QueryListaPreco;

    EditParametro->OnKeyPress = [this](TObject *s, QChar &k) { EditParametroKeyPress(s, k); };
    rgEstoque->OnClick = [this](TObject *) { Listar(); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
}

// Each global is cleared only while it still points at this screen, so a newer screen's
// registration survives this one's destruction.
TFormListaPrecoProduto::~TFormListaPrecoProduto()
{
    if (kv::ConsultaListaPreco == &QueryListaPreco)
        kv::ConsultaListaPreco = nullptr;
    if (FormListaPrecoProduto == this)
        FormListaPrecoProduto = nullptr;
}

// Enter is swallowed and lists; every other key goes on to the edit box.
void TFormListaPrecoProduto::EditParametroKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13))
        return;
    Key = QChar();
    Listar();
}

void TFormListaPrecoProduto::Listar()
{
    // The company is the session's integer; the typed text and the narrowing
    // pattern are parameters. The price with IPI comes first in the list so
    // that its alias is found before the longer ones that start like it.
    const QString empresa = QString::number(CodigoEmpresa);
    // Two parameters: :1 is the typed text between wildcards and goes to f_preco, and :0 filters
    // the description and starts as '%', so the first open keeps every row the book gives; typing
    // 'caneta' binds '%CANETA%' to :1.
    QString sql =
        QStringLiteral("select procod, proref, prodes, prodesreduzida, uvecodbar, uvedes, uveun, uvemult, uvedispven, "
                       "estqtde, fprvlven+(fprvlven*fprindiceipi) as vl, fprvlven as vlbase, "
                       "fprvlven/nullif(uvemult,0) as vlunit, estaliqipi as aliipi "
                       "from f_preco((select conflpcod from conf where confempparcod=") +
        empresa +
        QStringLiteral("), null, null, null, null, :1, 200) join pro on procod = fprprocod "
                       "join uve on fprprocod = uveprocod and fprembcod = uvecod "
                       "join est on fprprocod=estprocod and estempparcod=") +
        empresa;
    // 'where true' gives the later ' and ...' a clause to join when all stock is chosen; 'Com
    // Estoque' keeps a quantity above zero, 'Sem Estoque' zero or below.
    if (rgEstoque->ItemIndex() == 1)
        sql += QStringLiteral(" where estqtde>0");
    else if (rgEstoque->ItemIndex() == 2)
        sql += QStringLiteral(" where estqtde<=0");
    else
        sql += QStringLiteral(" where true");
    sql += QStringLiteral(" and cast(prodes as varchar(254)) like :0 order by procod desc");

    QueryListaPreco.Close();
    QueryListaPreco.SQL.SetText(sql);
    QueryListaPreco.ParamByName(QStringLiteral("1"))->SetAsString(
        QLatin1Char('%') + EditParametro->Text().toUpper().left(kTamanhoParametro) + QLatin1Char('%'));
    QueryListaPreco.ParamByName(QStringLiteral("0"))->SetAsString(QStringLiteral("%"));
    // The statement filters by the description, which no column shows: the
    // first typing rewrites it for its column.
    kv::UltimaColunaBusca = -1;
    m_texto.clear();
    StatusBar1->Panels(1)->SetText(QString());
    AbreTabela(&QueryListaPreco);
    // The formats are set on the opened query's fields, again on every listing.
    for (const char *campo : {"vlbase", "vlunit", "vl"})
        QueryListaPreco.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    if (QueryListaPreco.IsEmpty())
        Mensagem(QStringLiteral("Não existem produtos com estes parâmetros, tente outros filtros."), 4);
}

void TFormListaPrecoProduto::DBGrid1KeyPress(TObject *, QChar &Key)
{
    QChar tecla = Key;
    // The key never reaches the grid itself.
    Key = QChar();
    if (!QueryListaPreco.Active())
        return;
    // A list narrowed to nothing has no current cell: the search stays on
    // the column it was on.
    const int coluna =
        QueryListaPreco.IsEmpty() && kv::UltimaColunaBusca >= 0 ? kv::UltimaColunaBusca : DBGrid1->SelectedIndex();
    TColumn *col = DBGrid1->Columns(coluna);
    if (!col)
        return;
    kv::SegueTipoColuna(m_colunaTexto, kv::TipoColuna(col->Field()));
    // The column's data kind decides which keys the filter lets through and how the pattern is
    // built; Enter, and keys the filter turns to null, end here without touching the list.
    kv::FiltraTeclaBusca(tecla, m_colunaTexto, false);
    if (tecla.isNull() || tecla == QChar(13))
        return;
    if (tecla == QChar(27)) {
        Close();
        return;
    }
    m_texto = kv::DigitaTextoBusca(m_texto, tecla);
    StatusBar1->Panels(1)->SetText(m_texto);
    // The statement is rewritten only when the search moves to another column, and further keys on
    // the same column only rebind the pattern; Listar sets the column to -1, so the first key
    // after a listing always rewrites.
    if (coluna != kv::UltimaColunaBusca) {
        QueryListaPreco.SQL.SetText(kv::ReconstroiBusca(QueryListaPreco.SQL.Text(), col->FieldName(),
                                                        kv::ReconstrucaoBusca::DigitacaoL2L4, OrdemDecrescente));
        kv::UltimaColunaBusca = coluna;
    }
    // Each key reruns the statement with the whole typed text as the pattern, then puts the
    // selection back on the searched column.
    QueryListaPreco.Close();
    kv::LigaPadrao(QueryListaPreco, kv::PadraoBusca(m_texto, m_colunaTexto, col->FieldName()));
    AbreTabela(&QueryListaPreco);
    DBGrid1->SetSelectedIndex(coluna);
}

void TFormListaPrecoProduto::DBGrid1TitleClick(TColumn *Column)
{
    if (!QueryListaPreco.Active())
        return;
    m_texto.clear();
    kv::SegueTipoColuna(m_colunaTexto, kv::BuscaPorTitulo(&QueryListaPreco, StatusBar1, Column));
}
