#pragma once
// The transport control of invoices: the outgoing sales invoices of the
// session's company under the chosen filters, and a new driver for a set of
// them.

#include "sales/orders/ConsultaPedido.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kv {

struct FiltroNotasTransporte {
    // The company whose invoices are listed (invoice numbers are per company).
    int empresa = 0;
    // Typed texts; empty when not given.
    QString numero, serie, cliente, motorista, carregamento;
    // 0 "Dt. Lançamento", 1 "Dt. Emissão", 2 "Dt. Saída".
    int tipoData = 0;
    bool qualquerData = false;
    QDate de, ate;
    // 0 "Maior ou igual a :", 1 "Inferior a   :", 2 "Entre :".
    int tipoValor = 0;
    QString valor1, valor2;
    // 0 "Dt. Lançamento", 1 "Dt. Emissão", 2 "Dt. Saída", 3 "Parceiro",
    // 4 "Carregamento".
    int ordenacao = 0;
    bool crescente = true;
};

// The list: check (the mark), nfempparcod, nfnum, nfserie, nfparcod,
// cliente, nfdemi, nfvc, nfpvcarcod and mot (the driver's name), of the
// outgoing ('S') invoices of sales operations ('VE') not deleted.
SqlComParametros SqlNotasTransporte(const FiltroNotasTransporte &filtro);

// The lookup of the loadings of `empresa`'s invoices that still have open
// instalments (their own company's titles), with their driver, newest
// first; :0 is the typed beginning of the loading's code.
QString SqlCarregamentosParcelasAbertas(int empresa);

// An invoice as the driver change identifies it.
struct NotaTransporte {
    // The invoice's key: its number, series and customer may be another
    // invoice's too (an entry the customer numbered, one deleted).
    int codigo = 0;
    int numero = 0;
    int empresa = 0;
    QString serie;
    int cliente = 0;
};

// Records the driver on every invoice given, each by its key (`codigo`),
// all or none, in one transaction owned by `dono`.
void AlteraMotoristaNotas(int motorista, const std::vector<NotaTransporte> &notas, const void *dono);

} // namespace kv
