/*
 * Keeps the label print list. Adiciona asks the layout's view, resolved by
 * IdentificadorViewEtiqueta and kept to the company, whether the product has a row, then updates
 * or appends. Exclui drops a row by index, and Itens maps the rows to print items.
 */
#include "printing/labels/ListaImprEtiq.h"

#include "core/SqlHelpers.h"
#include "printing/labels/ModeloLayEtiq.h"

namespace kv {

void ListaImprEtiq::Adiciona(int procod, int uvecod, int qtde, const QString &view)
{
    QString presente;
    const QString identificador = IdentificadorViewEtiqueta(view);
    // An unresolved view name skips the query, so presente stays empty.
    if (!identificador.isEmpty()) {
        QString sql = QStringLiteral("select 'S' as presente from ") + identificador + QStringLiteral(" where procod =:0");
        QVariantList parametros{procod};
        RestringeEmpresaEtiqueta(identificador, sql, parametros);
        presente = RetornaValor(sql + QStringLiteral(" limit 1"), parametros).toString();
    }
    for (LinhaImprEtiq &l : m_linhas) {
        // A repeated product and packaging keeps its place in the list, with its presence and
        // count replaced.
        if (l.procod == procod && l.uvecod == uvecod) {
            l.presente = presente;
            l.qtde = qtde;
            return;
        }
    }
    m_linhas.append({procod, uvecod, presente, qtde});
}

void ListaImprEtiq::Exclui(int linha)
{
    if (linha >= 0 && linha < m_linhas.size())
        m_linhas.removeAt(linha);
}

QList<TZebraItem> ListaImprEtiq::Itens() const
{
    QList<TZebraItem> itens;
    for (const LinhaImprEtiq &l : m_linhas)
        itens.append({QString::number(l.procod), l.qtde});
    return itens;
}

int IntervaloEtiquetasMs(const QString &segundos)
{
    bool ok = false;
    const int s = segundos.trimmed().toInt(&ok);
    // "2" gives 2000, "abc" or "" gives 1000, and "-3" gives -3000.
    return (ok ? s : 1) * 1000;
}

} // namespace kv
