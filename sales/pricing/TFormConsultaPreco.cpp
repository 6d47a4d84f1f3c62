/*
 * Lists, for one price book, each product's 'P' packaging with its book price, unit price and
 * markup over purchase cost, and that price under each of eight payment-plan columns. The
 * constructor builds a panel of code filters, a stock combo and a grid bound to Query1 through
 * DataSource1. On Selecionar the filters are validated first. SQLConsulta then builds a statement
 * with a numbered parameter for each code that is not 0, and the same codes are bound in the same
 * order before the query opens. The grid's columns are rebuilt after each opening, and Exportar
 * hands the last opened Query1 to the export routine.
 */
#include "sales/pricing/TFormConsultaPreco.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"

#include <exception>

TFormConsultaPreco *FormConsultaPreco = nullptr;

namespace {

// Number of payment-plan columns. SQLConsulta emits coldes1..coldes8 and preco1..preco8 and the
// grid adds one column per plan, while the display-format list in tbSelecionarClick names preco1
// to preco8 by hand.
constexpr int kColunas = 8;

// The optional filters in the order they narrow the statement: the code
// edit and the condition it adds, each code bound as a parameter.
struct Condicao {
    kv::FiltroCodigo TFormConsultaPreco::*filtro;
    const char *texto;
};
// SQLConsulta and tbSelecionarClick both take the supplier first and then walk this table, so the
// parameter numbers and the bound codes line up. With supplier, brand and family chosen, the
// supplier is :1, the brand :2 and the family :3.
const Condicao condicoes[] = {
    {&TFormConsultaPreco::EditMarcas, " and promarcascod = "},
    {&TFormConsultaPreco::EditDeppCod, " and prodeppcod = "},
    {&TFormConsultaPreco::EditSecpCod, " and prosecpcod = "},
    {&TFormConsultaPreco::EditCatCod, " and procatcod = "},
    {&TFormConsultaPreco::EditSCatCod, " and proscatcod = "},
    {&TFormConsultaPreco::EditFam, " and profamcod = "},
    {&TFormConsultaPreco::EditProCod, " and procod = "},
};

// The code typed into a filter, 0 for an empty one (the filters were read
// by kv::FiltrosLegiveis first).
int codigo(const kv::FiltroCodigo &f)
{
    return kv::CodigoDoFiltro(f);
}

} // namespace

TFormConsultaPreco::TFormConsultaPreco(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConsultaPreco"));
    SetCaption(QStringLiteral("Cotação de Preço"));
    resize(960, 640);

    ToolBar2 = kv::CriaTituloEBarra(this, QStringLiteral("CONSULTA DE PREÇOS [v16.09.29.01]"), PanelTitulo);
    tbSelecionar = new TToolButton(ToolBar2, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbExportar = new TToolButton(ToolBar2, QStringLiteral("tbExportar"), QStringLiteral("Exportar"));
    tbAjuda = new TToolButton(ToolBar2, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar2, QStringLiteral("tbSair"), QStringLiteral("Sair"));

    auto *filtros = new TPanel(this);
    filtros->SetName(QStringLiteral("PanelFiltros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(290);
    using kv::CriaCamposFiltro;
    using kv::CriaFiltroCodigo;
    using kv::ProvedorFixo;
    EditLP = CriaFiltroCodigo(filtros, QStringLiteral("LP"), QStringLiteral("Livro Base"), 8, kv::ProvedorLivro(),
                              false);
    EditFornCod =
        CriaFiltroCodigo(filtros, QStringLiteral("FornCod"), QStringLiteral("Fornecedor"), 36, kv::ProvedorFornecedor(),
                         false);
    EditDeppCod = CriaCamposFiltro(filtros, QStringLiteral("DeppCod"), QStringLiteral("Departamento"), 64);
    EditSecpCod = CriaCamposFiltro(filtros, QStringLiteral("SecpCod"), QStringLiteral("Seção"), 92);
    EditCatCod = CriaCamposFiltro(filtros, QStringLiteral("CatCod"), QStringLiteral("Categoria"), 120);
    EditSCatCod = CriaCamposFiltro(filtros, QStringLiteral("SCatCod"), QStringLiteral("SubCategoria"), 148);
    // Built only after all four level filters exist, since it is handed their code, description
    // and button widgets.
    m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
        EditDeppCod.codigo, EditDeppCod.descricao, EditDeppCod.botao, EditSecpCod.codigo, EditSecpCod.descricao,
        EditSecpCod.botao, EditCatCod.codigo, EditCatCod.descricao, EditCatCod.botao, EditSCatCod.codigo,
        EditSCatCod.descricao, EditSCatCod.botao);
    EditMarcas = CriaFiltroCodigo(
        filtros, QStringLiteral("Marcas"), QStringLiteral("Marcas"), 176,
        ProvedorFixo(QStringLiteral("select marcasdes from marcas where marcascod = :0"),
                     QStringLiteral("select marcascod, marcasdes as Descrição from marcas where marcasdes like :0 "
                                    "order by marcasdes")),
        false);
    EditFam = CriaFiltroCodigo(
        filtros, QStringLiteral("Fam"), QStringLiteral("Família"), 204,
        ProvedorFixo(QStringLiteral("select famdes from fam where famcod = :0"),
                     QStringLiteral("select famcod, famdes as Descrição from fam where famdes like :0 order by famdes")),
        false);
    // The company is the session's integer, never typed text.
    const QString empresa = QString::number(CodigoEmpresa);
    // Both product statements join est on the session company, so only products with a stock row
    // there are found.
    EditProCod = CriaFiltroCodigo(
        filtros, QStringLiteral("ProCod"), QStringLiteral("Produto"), 232,
        ProvedorFixo(QStringLiteral("select uvecod as Cod_Embalagem, prodes as Descrição ,uvedes as Embalagem, proref "
                                    "as Referência from pro join uve on procod = uveprocod and uvetipo = 'P' join est "
                                    "on estprocod = procod and estempparcod = ") +
                         empresa + QStringLiteral(" where procod =:0 order by Descrição"),
                     QStringLiteral("select procod as Código,uvecod as Cod_Embalagem ,prodes as Descrição,uvedes as "
                                    "Embalagem ,proref as Referência from pro join uve on procod = uveprocod and "
                                    "uvetipo = 'P' join est on estprocod = procod and estempparcod = ") +
                         empresa + QStringLiteral(" where prodes like :0 order by Descrição")),
        false);
    cbEstoque = new TComboBox(filtros);
    cbEstoque->SetName(QStringLiteral("cbEstoque"));
    cbEstoque->SetItems({QStringLiteral("Todos"), QStringLiteral("Com Estoque"), QStringLiteral("Sem Estoque")});
    cbEstoque->SetItemIndex(0);
    cbEstoque->SetBounds(540, 8, 160, 22);
    CheckDisponiveis = new TCheckBox(filtros);
    CheckDisponiveis->SetName(QStringLiteral("CheckDisponiveis"));
    CheckDisponiveis->SetCaption(QStringLiteral("Apenas disponíveis p/ Venda"));
    CheckDisponiveis->SetBounds(540, 36, 220, 20);

    DBGrid1 = kv::CriaGradeConsulta(this, Query1, DataSource1);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormConsultaPreco::~TFormConsultaPreco() = default;

QString TFormConsultaPreco::SQLConsulta() const
{
    QString colunasExternas, colunasInternas;
    // Each plan column n adds one pair of columns to the outer select and one pair to the inner
    // select. The inner subselects do not depend on the product, so every row carries the same
    // label and factor. Where no 'P' plan has column n, both come back null and so does precoN.
    // Label example: column 3 with plpgpzmedio 7 reads 'C3 - 07'.
    for (int n = 1; n <= kColunas; ++n) {
        colunasExternas += QStringLiteral(",coldes%1,preco*percfincol%1 as preco%1").arg(n);
        // The first 'P' plan of the column by code, so the choice is stable.
        colunasInternas +=
            QStringLiteral(",(select cast('C%1 - '||lpad(coalesce(plpgpzmedio,0)::text,2,'0') as varchar(10)) from plpg "
                           "where plpgtipo = 'P' and plpgcol = %1 order by plpgcod limit 1) as coldes%1"
                           ",(select case when plpgpercfin > 0 then plpgpercfin else 1 end from plpg "
                           "where plpgtipo = 'P' and plpgcol = %1 order by plpgcod limit 1) as percfincol%1")
                .arg(n);
    }
    // The inner select computes preco once, and the outer select derives the rest from it.
    // Example: precovlvendaatual 10, uvemult 12 and no uvepercdifpreco give 10*12*1 = 120.0000. A
    // plan factor of 1.1 then gives preco1 132, and a plan whose percfin is 0 or less multiplies
    // by 1. A purchase cost of 100 gives markup (120-100)/100*100 = 20.00; a cost of 0 or less
    // gives markup 0.
    QString sql = QStringLiteral("select lpcod,lpdes,procod,prodes,uvecod,uvedes,uvemult,preco,"
                                 // A packaging without a divisor has no unit price rather than
                                 // failing the whole list on a division by zero.
                                 "(preco/nullif(uvedivunit,0)) as precounit,case when estcustocompra > 0 then round((preco-estcustocompra)/"
                                 "estcustocompra*100,2) else 0.0 end as markup") +
                  colunasExternas +
                  QStringLiteral(" from (select lpcod,lpdes,procod,prodes,uvecod,uvedes,uvemult,uvedivunit,"
                                 "estcustocompra,round((precovlvendaatual * uvemult)*(1+(coalesce(uvepercdifpreco,0)/"
                                 "100)),4) as preco") +
                  colunasInternas +
                  QStringLiteral(" from pro join uve on uveprocod = procod and uvedispven = 'S' and uvetipo = 'P' "
                                 "join lp on lpcod = :0 join preco on precoprocod = procod and precolpcod = lpcod "
                                 "join est on procod = estprocod and lpempparcod = estempparcod");
    // Numbering starts at 1 because :0 is taken by the book.
    int parametro = 1;
    // The supplier filter is a join rather than a condition, so it goes before the where clause
    // and takes the first optional number.
    if (codigo(EditFornCod) != 0)
        sql += QStringLiteral(" join fpe on fpeprocod = procod and fpeempparcod = estempparcod and fpeforparcod = :%1")
                   .arg(parametro++);
    // 'where true' lets every condition below begin with ' and', whether or not any is added.
    sql += QStringLiteral(" where true");
    for (const Condicao &c : condicoes)
        if (codigo(this->*c.filtro) != 0)
            sql += QLatin1String(c.texto) + QStringLiteral(":%1").arg(parametro++);
    // Index 0 adds no stock condition.
    if (cbEstoque->ItemIndex() == 1)
        sql += QStringLiteral(" and estqtde > 0 ");
    else if (cbEstoque->ItemIndex() == 2)
        sql += QStringLiteral(" and estqtde <= 0 ");
    if (CheckDisponiveis->Checked())
        sql += QStringLiteral(" and uvedispven = 'S' ");
    // Closes the inner select, whose columns the outer select reaches through the alias simulado.
    return sql + QStringLiteral(") simulado order by procod,uvemult");
}

// FiltrosLegiveis runs first because codigo relies on the filters having been read by it. A
// rejected filter ends the click with Query1 and the grid untouched.
void TFormConsultaPreco::tbSelecionarClick(TObject *)
{
    // A code typed that is no number is refused, its field focused, before
    // the list is touched.
    if (!kv::FiltrosLegiveis({&EditLP, &EditFornCod, &EditMarcas, &EditDeppCod, &EditSecpCod, &EditCatCod,
                              &EditSCatCod, &EditFam, &EditProCod},
                             true))
        return;
    // The book is the one required filter: without it, the lpcod = :0 join has nothing to match.
    if (codigo(EditLP) == 0) {
        Mensagem(QStringLiteral("Selecione o livro de preço"), 4);
        return;
    }
    // The parameters follow the statement: the book, then each code chosen
    // in the order the conditions were added.
    QList<int> codigos{codigo(EditLP)};
    // Same order in which SQLConsulta adds its parameters: supplier, then the condicoes table.
    if (codigo(EditFornCod) != 0)
        codigos << codigo(EditFornCod);
    for (const Condicao &c : condicoes)
        if (codigo(this->*c.filtro) != 0)
            codigos << codigo(this->*c.filtro);
    try {
        // The query is closed and the grid's columns dropped before the new text is set, so the
        // grid is rebuilt from the fields of this opening only.
        Query1.Close();
        DBGrid1->ClearColumns();
        Query1.SQL.SetText(SQLConsulta());
        // Parameters are named by their position, so codigos[i] binds to :i.
        for (int i = 0; i < codigos.size(); ++i)
            Query1.ParamByName(QString::number(i))->SetAsInteger(codigos[i]);
        AbreTabela(&Query1);
    } catch (const std::exception &e) {
        // A failed opening leaves the query closed and the grid without columns, and the error
        // text is shown as a warning.
        Query1.Close();
        Mensagem(QString::fromUtf8(e.what()), 4);
        return;
    }
    // Display formats are set after opening because the fields belong to the opened result.
    for (const char *campo : {"preco", "precounit", "preco1", "preco2", "preco3", "preco4", "preco5", "preco6",
                              "preco7", "preco8"})
        Query1.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    kv::AdicionaColunas(DBGrid1, {{"procod", "Produto", 60},
                                  {"prodes", "Descrição", 300},
                                  {"uvedes", "Embalagem", 100},
                                  {"uvemult", "Mult.", 50},
                                  {"preco", "Preço Base", 80},
                                  {"precounit", "Preço Unit", 80}});
    for (int n = 1; n <= kColunas; ++n) {
        TColumn *c = DBGrid1->AddColumn(QStringLiteral("preco%1").arg(n));
        // The header of plan column n is read from coldesN of the current row. That value is the
        // same on every row, so any row gives the plan's label.
        c->Title()->SetCaption(Query1.FieldByName(QStringLiteral("coldes%1").arg(n))->AsString());
        c->SetWidth(70);
    }
}

void TFormConsultaPreco::tbExportarClick(TObject *)
{
    // Exports whatever Query1 last returned, under this title.
    kv::ExportaLista(Query1, QStringLiteral("Consulta de Preço "));
}
