/*
 * Opens the summary query and the chart query built by SqlResumoTitulos and SqlGraficoResumo. It
 * labels the summary grid's columns and draws one bar per document status. Both paths reopen their
 * query from scratch with positional parameters, so they can be called again after every filter
 * change.
 */
#include "finance/receivables/PaginaResumo.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>

namespace {

// Closing first lets the same query object be reopened with new SQL. The values are bound by
// position, in the order the SQL builder appended them.
void AbreComParametros(TQuery &consulta, const QString &sql, const QVariantList &parametros)
{
    consulta.Close();
    consulta.SQL.SetText(sql);
    for (int i = 0; i < parametros.size(); ++i)
        consulta.Params[i].SetValue(parametros[i]);
    consulta.Open();
}

} // namespace

namespace kv {

void AbreResumoTitulos(const FiltroResumo &filtro, TQuery &resumo)
{
    QVariantList parametros;
    const QString sql = SqlResumoTitulos(filtro, parametros);
    AbreComParametros(resumo, sql, parametros);
    const struct {
        const char *campo;
        const char *rotulo;
        int largura;
    } colunas[] = {{"tipocob", "Cob", 5},  {"tcdes", ".", 30},     {"ano", "Ano", 0},
                   {"mes", "Mês", 0},      {"dia", "Dia", 0},      {"valor_aberto", "Valor em Aberto", 15},
                   {"valor_recebido", "Valor Pago", 15}};
    // FindField skips any column the current SQL lacks, so one table serves every summary shape. A
    // width of 0 keeps the default width, and only the "valor" columns get the money format.
    for (const auto &c : colunas)
        if (TField *campo = resumo.FindField(QString::fromLatin1(c.campo))) {
            campo->SetDisplayLabel(QString::fromUtf8(c.rotulo));
            if (c.largura)
                campo->SetDisplayWidth(c.largura);
            if (QByteArray(c.campo).startsWith("valor"))
                campo->SetDisplayFormat(QStringLiteral("#,#0.00"));
        }
}

TotaisResumo DesenhaGraficoResumo(const FiltroResumo &filtro, TQuery &grafico, QChartView *vista)
{
    QVariantList parametros;
    const QString sql = SqlGraficoResumo(filtro, parametros);
    AbreComParametros(grafico, sql, parametros);
    QChart *chart = vista->chart();
    // The old series and axes are cleared so that a redraw does not stack bars on the previous
    // ones.
    chart->removeAllSeries();
    for (QAbstractAxis *eixo : chart->axes())
        chart->removeAxis(eixo);
    auto *serie = new QBarSeries(chart);
    for (grafico.First(); !grafico.Eof(); grafico.Next()) {
        // Each row becomes its own bar set, named by docsta and holding one value, all under the
        // single category "Total do Resumo".
        auto *barra = new QBarSet(grafico.FieldByName(QStringLiteral("docsta"))->AsString(), serie);
        *barra << grafico.FieldByName(QStringLiteral("total"))->AsFloat();
        serie->append(barra);
    }
    serie->setLabelsVisible(true);
    chart->addSeries(serie);
    auto *eixo = new QBarCategoryAxis(chart);
    eixo->append(QStringLiteral("Total do Resumo"));
    chart->addAxis(eixo, Qt::AlignBottom);
    serie->attachAxis(eixo);
    // The totals are computed from the chart query after it is drawn.
    return TotaisGrafico(&grafico);
}

} // namespace kv
