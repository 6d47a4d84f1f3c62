#pragma once
// Customer cheques handed to a bank in custody, and taken out again. A
// cheque in custody is a receivable of type 'CRC' or 'CRO' in 'CS'; its
// value is credited to the register through the titles' cash posting,
// which the reversal cancels with a debit. Window-less: the custody and
// custody reversal screens call it.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kv {

// A marked cheque as the custody screen holds it after the user's edits.
struct ChequeCustodia {
    int codigo = 0;            // doccod (current company)
    QString status;            // docsta when listed
    Decimal valor, desconto, juros;
    QString numero;            // docnum
    QString notaFiscal;
    int cobranca = 0, banco = 0, conta = 0, centroCusto = 0;
    QString agencia, contaCorrente, observacao;
    QDateTime pagamento;       // docdpag
};

// True when `parte` is more than 10 % of `valor` (the write-off question).
bool ExcedeDezPorCento(const Decimal &parte, const Decimal &valor);

// Puts the cheques in custody in one transaction at the server time
// `agora`: each goes to 'CS' with the screen's edits and one history row,
// and the cash posting credits register `caixa`, one movement per cheque or
// one for all of them (`agrupar`; with `outrasCobrancas` only the cheques
// whose collection type posts to the cash book join the group). A cheque
// that is no longer open as listed (another workstation put it in custody
// meanwhile) refuses the whole custody, naming it. Any failure rolls back
// and is raised again (the silent abort after a missing configuration).
void GravaCustodia(const std::vector<ChequeCustodia> &cheques, int caixa, bool agrupar, bool outrasCobrancas,
                   const QDateTime &agora);

// Takes one cheque of the current company out of custody in a transaction
// of its own, at the server time `agora`. The competence is the custody
// movement's reconciliation date when `mesmaCompetencia`, else
// `competencia`. Returns the warning of a cheque that stays in custody (its
// register closed on the competence day, or no reversal account), empty
// when it was reversed; raises when it is no longer in custody or the
// database refuses, with nothing written.
QString EstornaCustodia(int documento, bool mesmaCompetencia, const QDateTime &competencia,
                        const QDateTime &agora);

} // namespace kv
