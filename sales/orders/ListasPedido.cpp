/*
 * Sets up read-only lookup lists: an SQL provider for a table joined to `par`, a query bound to
 * the session database with its data source, a read-only grid over that source, and a two-decimal
 * money format for numeric fields.
 */
#include "sales/orders/ListasPedido.h"

#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "sales/pricing/FiltrosPreco.h"

namespace kv {

// The first statement finds `pardes` by exact code; the second searches by description pattern,
// returning Codigo and Descricao ordered by description.
TProvedorSQL ProvedorPapel(const char *tabela, const char *chave)
{
    return ProvedorFixo(QStringLiteral("select pardes from %1 join par on parcod = %2 where %2 = :0")
                            .arg(QLatin1String(tabela), QLatin1String(chave)),
                        QStringLiteral("select %2 as Codigo, pardes as Descricao from %1 join par on parcod = %2 "
                                       "where pardes like :0 order by pardes")
                            .arg(QLatin1String(tabela), QLatin1String(chave)));
}

void PreparaLista(TQuery &consulta, TDataSource &fonte, const char *nome)
{
    consulta.SetName(QString::fromLatin1(nome));
    consulta.SetDatabase(vuzov);
    fonte.SetDataSet(&consulta);
    // Stops grid typing from putting the query into edit state.
    fonte.AutoEdit = false;
}

TDBGrid *GradeLista(QWidget *pai, const char *nome, TDataSource &fonte, TAlign alinhamento, int altura)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetAlign(alinhamento);
    // A zero or negative height leaves the grid's default height.
    if (altura > 0)
        g->SetHeight(altura);
    g->SetReadOnly(true);
    g->SetDataSource(&fonte);
    return g;
}

void FormataValores(TQuery &consulta)
{
    // Only float, BCD and currency fields are formatted; integer and text fields keep their own
    // display.
    for (TField *f : consulta.Fields())
        if (f->DataType() == ftFloat || f->DataType() == ftBCD || f->DataType() == ftCurrency)
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

} // namespace kv
