#pragma once
// The product list of the label print screen: rows of product, packaging and
// number of labels, kept in memory only, one row per product and packaging;
// each row knows whether the layout's view holds the product.

#include "core/GanchosImpressao.h"

#include <QList>
#include <QString>

namespace kv {

struct LinhaImprEtiq {
    int procod = 0;
    int uvecod = 0;
    QString presente; // "S" when the layout's view has a row for the product
    int qtde = 0;
};

class ListaImprEtiq
{
public:
    // Adds the product and packaging with its count, or replaces the count
    // of the row already listed for them; `view` is the layout's view name
    // as stored (a name that is not a view marks the product as absent).
    void Adiciona(int procod, int uvecod, int qtde, const QString &view);
    void Exclui(int linha);
    const QList<LinhaImprEtiq> &Linhas() const { return m_linhas; }
    // The print items in list order: the product code and its count.
    QList<TZebraItem> Itens() const;

private:
    QList<LinhaImprEtiq> m_linhas;
};

// The interval typed in seconds as milliseconds; what is not a whole number
// counts as one second.
int IntervaloEtiquetasMs(const QString &segundos);

} // namespace kv
