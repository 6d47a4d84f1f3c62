#pragma once
// The open titles of customers as the order screens show them: the figures
// of each debtor (first and last purchase, largest purchase and delay,
// overdue sum), the document with its delay, and the interest the
// receivables' server function computes. Shared by the customer statement
// of the order entry screen and the customer-group analysis.

#include <QString>

namespace kv {

// Whether the server has the interest function of the receivables
// ("f_calc_juros", company, due date, value, kind).
bool JurosDisponiveis();

// The select-list columns after the debtor's code and name, over `doc`
// (its debtor `docdevparcod`), `cli` and `tc`: clidpcomp, cliducomp,
// maior_compra, maior_atraso, vencido, clibloq, clibloqobs, docdvenc,
// docdlan, docsta, tctdoc, docv, atraso, juros, montante, docbancod, docag,
// doccc, docavalistaparcod. Without the interest function the two interest
// columns are empty instead of failing inside the server.
QString ColunasExtratoCliente(bool comJuros);

} // namespace kv
