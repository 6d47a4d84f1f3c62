#pragma once
// The invoice print dispatcher: invoices printed on pre-printed forms are
// grouped by the layout code that the company gives their operation and
// handed, layout by layout, to that layout's routine with one statement that
// yields the layout's invoices.

#include "core/SelecaoNotasImpressao.h"
#include "core/StatusNotaFiscal.h"

#include <QChar>
#include <QString>
#include <QStringList>

class TDataSet;

namespace kv {

// The print of invoices recorded one by one (MarcaNotaImpressa): the open
// history row of the invoice's status closed, the status 'IM' when the note
// is empty, and an 'IM' history row with the note; a first print of an
// invoice printed already writes nothing. One transaction per invoice, so a
// failure leaves that invoice as it was; the others are recorded all the
// same, since they came out, and Conclui raises the failures together, each
// with its invoice and the reason.
class RegistroNotasImpressas
{
public:
    explicit RegistroNotasImpressas(const QString &nota) : m_nota(nota) {}
    void Marca(const ChaveNF &nota);
    void Conclui();

private:
    QString m_nota;
    QStringList m_falhas;
};

// Every invoice of the statement gets the print recorded, as above. Called
// once the output came out.
void MarcaNotasImpressas(const QString &sql, const QString &nota);
// The same over the rows of an open dataset (from its first row), for a
// print that records exactly the invoices it printed.
void MarcaNotasImpressas(TDataSet &notas, const QString &nota);
// The key of the invoice on the dataset's current row (columns nfempparcod,
// nfparcod, nfnum, nfserie), for recording one invoice's print.
ChaveNF ChaveNotaImpressao(const TDataSet &notas);

// The dispatcher itself, with the twelve arguments of the core routine.
void DespachaNotaFiscal(const QString &empresa, const QString &condicao1, const QString &condicaoItem,
                        const QString &condicao2, const QString &condicao3, QChar natureza,
                        const QString &impressora, const QString &nota, const QString &filtroImpressas,
                        const QString &statusCarregamento, bool perguntaNovamente, bool imprimeRascunhos);

} // namespace kv
