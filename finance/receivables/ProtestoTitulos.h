#pragma once
// Protest of open receivable documents and the return of documents in a
// protest state to 'LA', without a window: the protest screens hand their
// marked rows here. Whether a document counts as protested is decided by its
// protest date alone; its status never changes on a protest.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

// One marked row of the protest grid, as typed.
struct LinhaProtesto {
    int Documento = 0;
    QString Parceiro;  // the debtor's name, for the refusal message
    Decimal Valor;     // the document's face value (docv)
    std::optional<Decimal> ValorProtesto;
    QString Orgao;
    std::optional<QDate> DataProtesto;
    std::optional<int> Carteira;
};

// The refusal of marked rows that lack protest data: per row, "* Na linha
// "<partner>":" and one "      -informe o campo: <label>" per missing field;
// empty when every row is complete. The protest date is required too: a row
// saved without it would not count as protested.
QString FaltasProtesto(const std::vector<LinhaProtesto> &linhas);

// Records the protest of the rows, writing exactly amount, office, date, the
// user's employee code and portfolio of each document, in one transaction
// owned by `dono`. Refused as FaltasProtesto says, and "Selecione ao menos um
// título." when the rows add up to nothing, and a document no longer open
// (written off, renegotiated or cancelled meanwhile) refuses the whole;
// nothing is written then.
void GravaProtesto(const void *dono, const std::vector<LinhaProtesto> &linhas, int funcionario);

// Undoes the protest of the documents: date, user, amount and office
// cleared, the portfolio and the status kept; one transaction.
void EstornaProtesto(const void *dono, const std::vector<int> &documentos);

// The letter's "P_DOCCOD": "0" and ",<code>" for each document in order.
QString ParametroCartaProtesto(const std::vector<int> &documentos);
// Shows the letter "th_carta_protesto" of the documents on the local
// viewer; "Selecione ao menos um título." when there is none.
void ImprimeCartaProtesto(const std::vector<int> &documentos);

// A row of the reversal of protest states: the document, and the protest
// amount and office as the grid holds them (written for every row given).
struct LinhaEstornoProtesto {
    int Documento = 0;
    int Empresa = 0;
    bool Marcada = false;
    Decimal Valor;  // docv, for the "nothing marked" refusal
    std::optional<Decimal> ValorProtesto;
    QString Orgao;
};

// Returns the marked documents in 'EP', 'PT' or 'NE' to 'LA' with the day and
// user of their 'LA' history row (01/01/1500 and 0 without one) and deletes
// their history rows in those three states, in one transaction owned by
// `dono`. A marked document that is no longer in a protest state (another
// workstation returned it) is refused and nothing is written.
void EstornaEstadosProtesto(const void *dono, const std::vector<LinhaEstornoProtesto> &linhas);

} // namespace kv
