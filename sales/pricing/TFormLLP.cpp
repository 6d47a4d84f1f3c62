/*
 * Builds the price-quotation screen in code: filters for book, supplier, product, channel and
 * contributor status sit above a grid bound to Query1. Selecting reads the book's price columns,
 * builds one statement with a text column v1..vN for each of them, opens it with the pattern "%"
 * and adds matching grid columns. Title clicks and column changes choose the search column shown
 * in the status bar. Keys typed in the grid build up a search text in status panel 1. The product
 * field resolves its hidden packaging code when it loses focus, either directly or through a
 * search.
 */
#include "sales/pricing/TFormLLP.h"

#include "core/DialogosBusca.h"
#include "core/ExportaDados.h"
#include "core/FiltrosTecla.h"
#include "core/FormBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/pricing/LivroPreco.h"

#include <QDir>
#include <Qt>

TFormLLP *FormLLP = nullptr;

namespace {

// The description expression is used in the quotation's select list and LIKE filter and in the
// product lookups. The product search's WHERE clause repeats the concatenation without the cast.
const char *const descricaoProduto = "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))";

// A code typed into a field, as the integer it names (0 for anything else),
// so typed text never reaches a statement.
int inteiro(const TEdit *edit)
{
    return edit->Text().trimmed().toInt();
}

} // namespace

TFormLLP::TFormLLP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormLLP"));
    SetCaption(QStringLiteral("Cotação de Preço"));
    SetKeyPreview(true);
    resize(900, 600);

    ToolBar2 = kv::CriaTituloEBarra(this, QStringLiteral("COTAÇÃO DE PREÇO"), PanelTitulo);
    ToolButton1 = new TToolButton(ToolBar2, QStringLiteral("ToolButton1"), QStringLiteral("Exportar"));

    auto *filtros = new TPanel(this);
    filtros->SetName(QStringLiteral("PanelFiltros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(130);
    Livro = kv::CriaFiltroCodigo(
        filtros, QStringLiteral("Livro"), QStringLiteral("Livro"), 8,
        kv::ProvedorLivro(),
        false);
    auto *rotuloProduto = new TLabel(filtros, QStringLiteral("Produto"));
    rotuloProduto->SetBounds(8, 39, 110, 16);
    EditProduto = new TEdit(filtros);
    EditProduto->SetName(QStringLiteral("EditProduto"));
    EditProduto->SetBounds(120, 36, 70, 22);
    EditEmbalagem = new TEdit(filtros);
    EditEmbalagem->SetName(QStringLiteral("EditEmbalagem"));
    // The hidden packaging code is set only by the product lookup or the exit handler. SQLCotacao
    // reads it as the ssegcod filter whenever a product is given.
    EditEmbalagem->SetVisible(false);
    bbProduto = new TBitBtn(filtros);
    bbProduto->SetName(QStringLiteral("bbProduto"));
    bbProduto->SetBounds(194, 36, 24, 22);
    EditProdutoDes = new TEdit(filtros);
    EditProdutoDes->SetName(QStringLiteral("EditProdutoDes"));
    EditProdutoDes->SetBounds(222, 36, 300, 22);
    EditProdutoDes->SetReadOnly(true);
    Fornecedor = kv::CriaFiltroCodigo(
        filtros, QStringLiteral("Forn"), QStringLiteral("Fornecedor"), 64,
        kv::ProvedorFornecedor(),
        false);
    RGCanal = new TRadioGroup(filtros, QStringLiteral("Canal de Atendimento"));
    RGCanal->SetName(QStringLiteral("RGCanal"));
    RGCanal->SetItems({QStringLiteral("Telemarketing"), QStringLiteral("Balcão"),
                       QStringLiteral("Força de Vendas (Paml)")});
    RGCanal->SetItemIndex(0);
    RGCanal->SetBounds(540, 4, 200, 84);
    CheckContribuinte = new TCheckBox(filtros);
    CheckContribuinte->SetName(QStringLiteral("CheckContribuinte"));
    CheckContribuinte->SetCaption(QStringLiteral("Contribuinte"));
    CheckContribuinte->SetChecked(true);
    CheckContribuinte->SetBounds(540, 94, 120, 20);
    bbSel = new TBitBtn(filtros);
    bbSel->SetName(QStringLiteral("bbSel"));
    bbSel->SetCaption(QStringLiteral("Selecionar"));
    bbSel->SetBounds(750, 90, 120, 28);

    DBGrid1 = kv::CriaGradeConsulta(this, Query1, DataSource1);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    bbSel->OnClick = [this](TObject *s) { bbSelClick(s); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    bbProduto->OnClick = [this](TObject *s) { bbProdutoClick(s); };
    // The text held on entry lets EditProdutoExit skip its lookups when the product was left
    // unchanged.
    EditProduto->OnEnter = [this](TObject *) { m_produtoEntrada = EditProduto->Text(); };
    EditProduto->OnExit = [this](TObject *s) { EditProdutoExit(s); };
    EditProduto->OnKeyPress = [](TObject *, QChar &key) { SoNumero(key); };
    // Storing the clicked column's index makes a later column-enter event for that same column
    // return early, so the search set here is kept.
    DBGrid1->OnTitleClick = [this](TColumn *coluna) {
        kv::SegueTipoColuna(m_colunaTexto, kv::BuscaPorTitulo(&Query1, StatusBar1, coluna));
        m_colunaVista = coluna->Index();
    };
    DBGrid1->OnColEnter = [this](TObject *) {
        // A reopened query selects its column again: no change of the
        // search column, and the typed text stays.
        if (DBGrid1->SelectedIndex() == m_colunaVista)
            return;
        m_colunaVista = DBGrid1->SelectedIndex();
        kv::SegueTipoColuna(m_colunaTexto, kv::MostraColunaBusca(StatusBar1, DBGrid1->Columns(m_colunaVista)));
    };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
}

TFormLLP::~TFormLLP() = default;

void TFormLLP::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The logged-in user's name is appended in upper case after the base show handling has run.
    SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QStringLiteral("]"));
}

void TFormLLP::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE)
        Close();
    else if (Key == VK_F1)
        Application().HelpContext(0);
}

// The radio index is clamped to 0..2 before indexing the table, so "no item selected" (-1) falls
// back to tp_tl. For example, Balcão (index 1) with Contribuinte unchecked gives "tp_bl_ncontr".
QString TFormLLP::TabelaCanal() const
{
    static const char *const tabelas[] = {"tp_tl", "tp_bl", "tp_av"};
    const int canal = qBound(0, RGCanal->ItemIndex(), 2);
    return QString::fromLatin1(tabelas[canal]) + (CheckContribuinte->Checked() ? QString() : QStringLiteral("_ncontr"));
}

QString TFormLLP::SQLCotacao(const QList<QPair<QString, int>> &colunas) const
{
    // The company code is a number and goes straight into the statement text. So do the column,
    // supplier and product codes below, which are all ints.
    const QString empresa = QString::number(CodigoEmpresa);
    QString sql = QStringLiteral("select procod,proref,") + QLatin1String(descricaoProduto) +
                  QStringLiteral(" as des,uveun,estqtde as Qtde,estqtdeRes as Reservada,estqtdebloq as Bloqueada, ") +
                  ExpressaoEstoqueDisponivel() + QStringLiteral(" as qtdeDisp ");
    // Each price column becomes text through to_char and is named by its position. With colunas =
    // [("30d", 4), ("60d", 7)], tp_cl_4 becomes v1 and tp_cl_7 becomes v2. bbSelClick relies on
    // these names when it adds the grid columns.
    for (int n = 0; n < colunas.size(); ++n)
        sql += QStringLiteral(",cast(to_char(tp_cl_%1,'99999999.99') as varchar(254)) as v%2")
                   .arg(colunas[n].second)
                   .arg(n + 1);
    sql += QStringLiteral(" from pro join est on estprocod=procod and estdisplp='S' and estempparcod=") + empresa +
           QStringLiteral(" join seg on segcod=prosegcod join marcas on marcascod=promarcascod "
                          "join uve on uveestprocod=procod and uveestempparcod=") +
           empresa +
           QStringLiteral(" and uvecom='S' and uvediv>0 "
                          "join sseg on ssegcod=uvessegcod ");
    // This text starts with "and", so it becomes part of the ON condition of the sseg join just
    // before it. It must stay between that join and the next one. It is added only when the
    // supplier code is nonzero, and it matches either of the two supplier-product tables.
    if (const int fornecedor = kv::CodigoDoFiltro(Fornecedor))
        sql += QStringLiteral("and (exists (select 1 from fpe where fpeprocod=procod and fpeforparcod=%1) or exists "
                              "(select 1 from fae where faeprocod=procod and faeforparcod=%1)) ")
                   .arg(fornecedor);
    // A book code of 0 would be accepted here; bbSelClick refuses that case before calling this.
    sql += QStringLiteral("join tabelas_preco on tp_lp_codigo=") + QString::number(kv::CodigoDoFiltro(Livro)) +
           QStringLiteral(" and tp_pro_codigo=estprocod and tp_disp = 'S' ");
    sql += QStringLiteral("join ") + TabelaCanal() +
           QStringLiteral(" on tp_cl_lpcod=tp_lp_codigo and tp_cl_procod = procod and tp_cl_ssegcod = ssegcod ");
    // The only parameter is :0, the LIKE pattern on the description. bbSelClick binds it to "%".
    sql += QStringLiteral("where ") + QLatin1String(descricaoProduto) + QStringLiteral(" like :0 ");
    // The product filter also pins the packaging. An empty hidden packaging field gives 0 for
    // ssegcod.
    if (const int produto = inteiro(EditProduto))
        sql += QStringLiteral("and procod = %1 and ssegcod = %2 ").arg(produto).arg(inteiro(EditEmbalagem));
    // At most 100 rows are returned, ordered by segment, brand and packaging sequence.
    sql += QStringLiteral("order by segdes,marcasdes,uveseq limit 100 ");
    return sql;
}

void TFormLLP::bbSelClick(TObject *)
{
    // The book and the supplier are one code each: a text that is no code
    // or a list is refused, its field focused, before anything is listed.
    if (!kv::FiltrosLegiveis({&Livro, &Fornecedor}, true))
        return;
    if (kv::CodigoDoFiltro(Livro) == 0) {
        Mensagem(QStringLiteral("Selecione o livro de preço"), 8);
        return;
    }
    // This runs before the book's columns are read and before the quotation statement is built.
    kv::RefazTabelasPrecoSePreciso();
    QList<QPair<QString, int>> colunas;
    {
        // Ordering by clpqtdedias fixes the v-numbers and the order of the grid columns. The block
        // ends the query's lifetime before Query1 is rebuilt.
        auto q = AbreConsulta(QStringLiteral("select clpdes,lpclpclpcod from lpclp join clp on lpclpclpcod=clpcod and "
                                             "lpclplpcod=:0 order by clpqtdedias"),
                              kv::CodigoDoFiltro(Livro));
        for (; !q->Eof(); q->Next())
            colunas << qMakePair(q->Fields()[0]->AsString(), q->Fields()[1]->AsInteger());
    }
    // The query is closed and the grid columns are cleared before the statement changes, so no
    // column of the previous quotation survives into the new one.
    Query1.Close();
    DBGrid1->ClearColumns();
    Query1.SQL.SetText(SQLCotacao(colunas));
    kv::LigaPadrao(Query1, QStringLiteral("%"));
    Query1.Open();
    kv::AdicionaColunas(DBGrid1, {{"procod", "Produto", 60},
                                  {"proref", "Referencia", 80},
                                  {"des", "Descrição", 350},
                                  {"uveun", "UN", 40},
                                  {"qtde", "Estoque", 60},
                                  {"reservada", "Est.Res.", 60},
                                  {"bloqueada", "Est.Bloq.", 60},
                                  {"qtdedisp", "Est. Disp.", 60}});
    // These names must match the v%2 aliases in SQLCotacao: the same n gives the same n + 1.
    for (int n = 0; n < colunas.size(); ++n) {
        TColumn *c = DBGrid1->AddColumn(QStringLiteral("v%1").arg(n + 1));
        c->Title()->SetCaption(colunas[n].first);
        c->SetWidth(60);
        c->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The search state is reset to the first column, including the shared UltimaColunaBusca, so a
    // new quotation does not keep a search column from the previous one.
    DBGrid1->SetSelectedIndex(0);
    m_colunaVista = 0;
    kv::UltimaColunaBusca = 0;
    kv::SegueTipoColuna(m_colunaTexto, kv::MostraColunaBusca(StatusBar1, DBGrid1->Columns(0)));
}

void TFormLLP::DBGrid1KeyPress(TObject *, QChar &Key)
{
    // Keys are ignored until a quotation has been opened.
    if (!Query1.Active())
        return;
    // Escape closes the query and then the form, so the grid never receives the key.
    if (Key == QChar(27)) {
        Query1.Close();
        Close();
        return;
    }
    // The filter may clear the key, which returns here. Enter (13) is passed on to the grid
    // untouched.
    kv::FiltraTeclaBusca(Key, m_colunaTexto, false);
    if (Key.isNull() || Key == QChar(13))
        return;
    TStatusPanel *painel = StatusBar1->Panels(1);
    const QString texto = kv::DigitaTextoBusca(painel->Text(), Key);
    painel->SetText(texto);
    // Clearing Key keeps the grid from acting on the character that has just been added to the
    // search text.
    Key = QChar();
    // The typed text is searched anywhere in the column, whatever its kind.
    kv::BuscaDigitada(Query1, DBGrid1, texto, kv::ReconstrucaoBusca::DigitacaoL2L4, m_colunaTexto);
}

void TFormLLP::ToolButton1Click(TObject *)
{
    // The export works from Query1, so it covers the rows of the quotation that is currently open.
    kv::ExportaLista(Query1, QStringLiteral("Cotação de Preço "));
}

void TFormLLP::bbProdutoClick(TObject *)
{
    const QString sql = QStringLiteral("Select procod as Código,uvessegcod as Embalagem,") +
                        QLatin1String(descricaoProduto) +
                        QStringLiteral(" as Descrição,proref as Referencia,estqtde as Qtde from pro join seg on "
                                       "segcod=prosegcod join est on estprocod=procod and estempparcod=") +
                        QString::number(CodigoEmpresa) + QStringLiteral(" ") +
                        QStringLiteral("join uve on estprocod=uveestprocod and estempparcod=uveestempparcod ") +
                        QStringLiteral("join sseg on ssegcod=uvessegcod and uvecom = 'S' ") +
                        QStringLiteral("join marcas on marcascod=promarcascod ") +
                        QStringLiteral("where (segdes||' '||marcasdes||' '||ssegdes) like :0 ") +
                        QStringLiteral("order by Descrição limit 60");
    // Both code fields and the description field are handed to the search. When it succeeds, the
    // entry text is updated so the exit handler does not run a second lookup for the same product.
    if (Localiza(nullptr, {EditProduto, EditEmbalagem}, {EditProdutoDes}, sql, false, true, false))
        m_produtoEntrada = EditProduto->Text();
}

void TFormLLP::EditProdutoExit(TObject *)
{
    // Nothing happens when the text equals what was there on entry or after the last successful
    // lookup.
    if (EditProduto->Text() == m_produtoEntrada)
        return;
    m_produtoEntrada = EditProduto->Text();
    const int produto = inteiro(EditProduto);
    // A cleared or non-numeric product also clears its packaging and description.
    if (produto == 0) {
        EditEmbalagem->Clear();
        EditProdutoDes->Clear();
        return;
    }
    // If a packaging is already set, only the description is fetched. Parameter :0 is the
    // packaging and :1 is the product.
    if (!EditEmbalagem->Text().isEmpty()) {
        EditProdutoDes->SetText(
            RetornaValor(QStringLiteral("select ") + QLatin1String(descricaoProduto) +
                             QStringLiteral(" from pro join seg on segcod=prosegcod join marcas on "
                                            "marcascod=promarcascod join sseg on ssegcod=:0 where procod=:1"),
                         QVariantList{inteiro(EditEmbalagem), produto})
                .toString());
        return;
    }
    const QString embalagens = QStringLiteral("select procod as Código,uvessegcod as Embalagem,") +
                               QLatin1String(descricaoProduto) +
                               QStringLiteral(" as Descrição,uveun as Unidade,uvemult as Multiplicador,proref as "
                                              "Referencia,uvecodbar as Barras from pro join seg on segcod=prosegcod "
                                              "join marcas on marcascod=promarcascod join uve on uveestprocod=procod "
                                              "and uveestempparcod=%1 and uvecom='S' join sseg on ssegcod=uvessegcod "
                                              "where procod=%2 ")
                                   .arg(CodigoEmpresa)
                                   .arg(produto);
    auto q = AbreConsulta(embalagens);
    // The number of sellable packagings picks the path. With 0, the general product search opens.
    // With 1, its packaging (column 1) and description (column 2) are filled in directly. With
    // more than one, a search limited to this product opens.
    const int quantas = q->RecordCount();
    if (quantas == 0) {
        bbProdutoClick(EditProduto);
    } else if (quantas == 1) {
        EditEmbalagem->SetText(q->Fields()[1]->AsString());
        EditProdutoDes->SetText(q->Fields()[2]->AsString());
    } else {
        Localiza(nullptr, {EditProduto, EditEmbalagem}, {EditProdutoDes},
                 embalagens + QStringLiteral("and (segdes||' '||marcasdes||' '||ssegdes) like :0 order by Descrição"),
                 false, true, false);
    }
}
