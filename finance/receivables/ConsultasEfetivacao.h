#pragma once
// The statements of the settlement screen, built with their values bound
// (each appends its values, in order, to `valores`):
//
// - the loadings with documents to settle, one row per loading summed over
//   its source documents (invoices of outgoing operations, the service
//   invoices and CT-e their invoices carry), with the instalment counts and
//   values, and "PENDENTE" while any document has more than its settled part;
// - the documents of one loading, with their situation;
// - the three summaries of a loading (by the documents' collection type, by
//   the collection type of the documents they were split into, and by
//   operation);
// - the open instalments of the chosen documents.
//
// Per document: with titles, the count and values of its instalments not
// cancelled ('X'), those settled ('E') and those open ('A'); without titles
// one "instalment" of the document's value, settled once it is stamped.

#include "finance/receivables/TServicoEfetivacao.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace kv {

// Tab 0's filters; 0 leaves one out. Situation 0 pending, 1 settled, any
// other all.
struct FiltroCarregamentosEf {
    int carregamento = 0; // one loading only (0 all)
    int empresa = 0;
    int situacao = 0;
    int numeroNota = 0;
    int cliente = 0;
};
QString SQLCarregamentosEfetivacao(const FiltroCarregamentosEf &filtro, QVariantList &valores);

// Tab 1's filters: the loading, the company of tab 0 (0 all); situation 0
// "PENDENTE", 1 "EFETIVADO", 2 "CANCELADO", other all; origin 1 NF, 2 SE,
// 3 CT, other all; the documents' collection type (0 all).
struct FiltroDocumentosEf {
    int carregamento = 0;
    int empresa = 0;
    int situacao = 0;
    int origem = 0;
    int cobranca = 0;
};
QString SQLDocumentosEfetivacao(const FiltroDocumentosEf &filtro, QVariantList &valores);

// The summaries of the loading's documents that are not cancelled.
QString SQLResumoCobrancaEfetivacao(int carregamento, int empresa, QVariantList &valores);
QString SQLResumoDesdobradoEfetivacao(int carregamento, int empresa, QVariantList &valores);
QString SQLResumoOperacaoEfetivacao(int carregamento, int empresa, QVariantList &valores);

// The open instalments of the titles of the kind's documents given.
QString SQLParcelasEfetivacao(TTipoEfetivacao tipo, const QList<int> &documentos, QVariantList &valores);

} // namespace kv
