#pragma once
// Customer cheques the bank returned unpaid, and returned cheques presented
// again. Returning a written-off, advanced or custody cheque reopens it
// ('LA') under the returned-cheque collection type with its reason and
// return date, takes what it paid (face less discount plus interest) back
// out of the register that held it with a 'CHDV' debit, never more than the
// movement that received it still holds, blocks the customer and hands the
// cheque to the screen's register. Re-presenting moves a cheque returned as
// presentable ('DR') to 'RE', due again today. Window-less: the two screens
// call it.

#include <QDateTime>
#include <QString>

#include <vector>

namespace kv {

// A marked cheque as the returned-cheque screen holds it.
struct ChequeDevolvido {
    int codigo = 0;          // doccod (current company)
    QString status;          // 'BA', 'AN' or 'CS' when listed
    QString numero;          // docnum
    int motivo = 0;          // doctdvchcod
    QDateTime devolucao;     // doccheqdevdt, editable per row
};

// The returned-cheque collection type and movement type, or the
// information message of the one missing.
struct ConfiguracaoDevolucao {
    int cobranca = 0;
    int tipoMovimento = 0;
    QString recusa;
};
ConfiguracaoDevolucao LeConfiguracaoDevolucao();

// The first marked cheque without a return reason, as its information
// message; empty when every one has one.
QString RecusaMotivoDevolucao(const std::vector<ChequeDevolvido> &cheques);

// Returns the cheques in one transaction at the server time `agora`, the
// screen's register `caixa` taking them over. The cheques are locked in
// code order before any movement. Each cheque must still have
// the status it was listed with, and both its holder and `caixa` must be
// open on its return day; otherwise the whole return is rolled back and
// the refusal raised, naming the cheque.
void DevolveCheques(const std::vector<ChequeDevolvido> &cheques, int caixa, const QDateTime &agora);

// Re-presents the cheques (doccod of the current company, each still 'DR')
// in one transaction at the server time `agora`; a cheque no longer 'DR'
// rolls back the whole batch, naming it.
void ReapresentaCheques(const std::vector<int> &documentos, const QDateTime &agora);

} // namespace kv
