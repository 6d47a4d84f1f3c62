#pragma once
// The statement of the screens that pick a customer's outgoing invoices for
// a document that refers to them (a CT-e, a service invoice). Typed numbers
// and codes are bound, never written into the statement.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

struct FiltroNotasIncluir {
    QString statusOperacao;  // the document's operation's opnfsta
    QList<int> ligadas;      // invoices the document already lists
    int cliente = 0;
    int empresa = 0;
    bool qualquerData = false;
    int tipoData = 0;        // 0 emission, 1 entry, 2 departure
    QDate de, ate;
    int numeroDe = 0;        // applied when above 0
    int numeroAte = 0;
    std::optional<int> carregamento;
    // Only invoices no service invoice refers to.
    bool semServico = false;
};
struct ConsultaNotasIncluir {
    QString sql;
    QVariantList parametros;
};
// The customer's outgoing invoices of the company, of managerial operations
// for a managerial document ("G"), else authorised invoices of "GC" and "C"
// operations neither voided nor denied; never cancelled ones; each marked
// "S" in jaSelecionada when already listed.
ConsultaNotasIncluir SqlNotasIncluir(const FiltroNotasIncluir &f);

} // namespace kv
