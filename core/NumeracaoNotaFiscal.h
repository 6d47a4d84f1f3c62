#pragma once
// Invoice numbers and series: each company keeps one sequence per print
// layout (table el), and an operation reaches its layout through the
// company's link eol. The server function f_elseqserie advances the sequence
// inside the caller's transaction, so a rollback gives the number back and
// no two committed invoices of a sequence share a number.

#include <QString>

namespace kv {

struct NumeroSerieNF {
    int numero = 0;
    QString serie;
};

// The answer of f_elseqserie, "number;series": the integer before the first
// ";" and everything after it ("1234;" has an empty series). An answer
// without ";" or whose number is not an integer raises.
NumeroSerieNF LeRespostaNumeracao(const QString &resposta);

enum class TravaNumeracao {
    // "LOCK TABLE el IN ACCESS EXCLUSIVE MODE" first: held until the
    // caller's transaction ends, so the invoicing runs of all workstations
    // number one after the other. Taking it again in the same transaction
    // does not wait.
    Tabela,
    // The server function alone (its row lock still keeps numbers unique).
    Nenhuma,
};

// The next number and series of the company's sequence of the operation's
// layout, drawn in the caller's transaction (the table lock needs one). A
// company and operation without a layout, or a layout without a sequence,
// raise EDBEngineError with the server's message naming them.
NumeroSerieNF NumeraNotaFiscal(int empresa, int operacao, TravaNumeracao trava = TravaNumeracao::Tabela);

} // namespace kv
