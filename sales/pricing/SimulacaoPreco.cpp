/*
 * Builds one statement that prices every sale packaging of a product in a book from a base price,
 * together with the eight payment-plan prices derived from it, and shows the result in a read-only
 * grid. CriaGradeSimulacao ties the query to the database and data source and lays out the
 * columns. AbreSimulacaoPreco sets the statement and its parameters and opens it. TitulosSimulacao
 * then copies the plan titles from the first row onto the grid. The last eight grid columns must
 * be the eight prices, because TitulosSimulacao finds them by counting back from the end.
 */
#include "sales/pricing/SimulacaoPreco.h"

#include "core/Sessao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"

#include <QString>

namespace simulacaopreco {

// One plan per column: the first of type 'P' by code, so the title and the
// factor of a column always come from the same plan. A factor of 0 or less
// leaves the price as it is.
const char *const Planos = R"(with planos as (
 select distinct on (plpgcol) plpgcol,
  cast('C'||cast(plpgcol as varchar(2))||' - '||lpad(cast(plpgpzmedio as varchar(10)),2,'0') as varchar(10)) as coldes,
  case when plpgpercfin > 0 then plpgpercfin else 1 end as fator
 from plpg where plpgtipo = 'P' and plpgcol between 1 and 8
 order by plpgcol, plpgcod)
)";

// Every packaging for sale of the product, at the base price times its
// multiplier, raised or lowered by its price difference.
const char *const Embalagens = R"(select lpcod, lpdes, procod, prodes, uvecod, uvedes, uvemult, uvedivunit,
 estcustocompra,
 round((cast(:base as numeric) * coalesce(uvemult, 1)) * (1 + (coalesce(uvepercdifpreco, 0) / 100)), 4) as preco
 from pro
 join uve on uveprocod = procod and uvedispven = 'S'
 join lp on lpcod = :livro
 join est on estprocod = procod and lpempparcod = estempparcod
 where procod = :produto)";

// For each column n it adds the pair coldesN/precoN and a left join to the plan of column n. For n
// = 3 this gives "p3.coldes as coldes3, s.preco * p3.fator as preco3" and "left join planos p3 on
// p3.plpgcol = 3". The left join keeps every packaging row when no plan exists for a column, and
// coldes3 and preco3 are then null.
QString sql()
{
    QString colunas;
    QString juncoes;
    for (int n = 1; n <= kv::ColunasSimulacao; ++n) {
        const QString i = QString::number(n);
        colunas += QStringLiteral(",\n p%1.coldes as coldes%1, s.preco * p%1.fator as preco%1").arg(i);
        juncoes += QStringLiteral("\n left join planos p%1 on p%1.plpgcol = %1").arg(i);
    }
    // A divisor of 0 would stop the whole simulation: the unit price is then left empty.
    return QString::fromLatin1(Planos)
           + QStringLiteral("select s.lpcod, s.lpdes, s.procod, s.prodes, s.uvecod, s.uvedes, s.uvemult, s.preco,\n"
                            " s.preco / nullif(s.uvedivunit, 0) as precounit,\n"
                            " case when s.estcustocompra > 0 then round((s.preco - s.estcustocompra) / "
                            "s.estcustocompra * 100, 2) else 0.0 end as markup")
           + colunas + QStringLiteral("\nfrom (") + QString::fromLatin1(Embalagens) + QStringLiteral(") s")
           + juncoes + QStringLiteral("\norder by s.procod, s.uvemult");
}

} // namespace simulacaopreco

namespace kv {

// The statement is rebuilt and reopened on every call. The display formats are set after Open, on
// the fields of the opened result, so each reopen sets them again.
void AbreSimulacaoPreco(TQuery &q, qlonglong livro, qlonglong produto, const Decimal &base)
{
    q.Close();
    q.SQL.SetText(simulacaopreco::sql());
    // The base is bound as currency and then cast to numeric inside the statement.
    q.ParamByName(QStringLiteral("base"))->SetAsCurrency(base);
    q.ParamByName(QStringLiteral("livro"))->SetAsLargeInt(livro);
    q.ParamByName(QStringLiteral("produto"))->SetAsLargeInt(produto);
    q.Open();
    for (int n = 1; n <= ColunasSimulacao; ++n)
        q.FieldByName(QStringLiteral("preco%1").arg(n))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *campo : {"preco", "precounit", "markup"})
        q.FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

TDBGrid *CriaGradeSimulacao(QWidget *pai, const QString &nome, TQuery &q, TDataSource &ds, bool completa)
{
    q.SetName(QStringLiteral("QuerySim"));
    q.SetDatabase(vuzov);
    ds.SetDataSet(&q);
    ds.AutoEdit = false;
    auto *grid = new TDBGrid(pai);
    grid->SetName(nome);
    grid->SetDataSource(&ds);
    grid->SetReadOnly(true);
    grid->AddColumn(QStringLiteral("uvedes"))->Title()->SetCaption(QStringLiteral("Embalagem"));
    grid->AddColumn(QStringLiteral("uvemult"))->Title()->SetCaption(QStringLiteral("Mult"));
    if (completa) {
        grid->AddColumn(QStringLiteral("preco"))->Title()->SetCaption(QStringLiteral("Preço Base"));
        grid->AddColumn(QStringLiteral("precounit"))->Title()->SetCaption(QStringLiteral("Preço Unit"));
        grid->AddColumn(QStringLiteral("markup"))->Title()->SetCaption(QStringLiteral("Markup"));
    }
    for (int n = 1; n <= ColunasSimulacao; ++n)
        grid->AddColumn(QStringLiteral("preco%1").arg(n));
    return grid;
}

void TitulosSimulacao(TDBGrid *grid, TDataSet &q)
{
    // Titles come from the first row, so the cursor moves there first.
    q.First();
    // The price columns are always the last eight. With completa the grid has 2 + 3 + 8 = 13
    // columns and primeira is 5; without it the grid has 10 columns and primeira is 2.
    const int primeira = grid->ColumnCount() - ColunasSimulacao;
    for (int n = 1; n <= ColunasSimulacao; ++n) {
        const QString titulo =
            q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("coldes%1").arg(n))->AsString();
        grid->Columns(primeira + n - 1)->Title()->SetCaption(titulo);
    }
}

} // namespace kv
