#pragma once
// Employee vouchers without a window: a voucher is a 'CRV' receivable title
// with one instalment, one 'LA' document (its history row and link) and one
// debit movement of kind 'VL' out of a register, all written in one
// transaction. Altering retires the document and its movement and creates
// new ones; deleting removes title, instalment, links, shares and movement
// and leaves the document 'EX'.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv {

// What the voucher screen edits.
struct DadosVale {
    int Titulo = 0;  // 0 for a new voucher
    int Empresa = 0;
    QString Grupo;   // 'FUN', 'RCA' or 'MOT'
    int Parceiro = 0;
    int Conta = 0;
    int CentroCusto = 0;
    Decimal Valor;
    QString Observacao;
    int Cobranca = 0;
    QDate Vencimento;
    int Caixa = 0;  // fixed once the voucher exists
    QDate Conciliacao;
};

// The default due date: the first day of the month after `hoje`.
QDate VencimentoPadraoVale(const QDate &hoje);

// Saves the voucher in one transaction owned by `dono`; its title code.
// `operacao` is the screen's operation time (issue, entry, the movement and
// its status row). Refused before writing: no 'VL' movement kind, no
// collection type, an amount not above zero, no register, no cost centre.
// An existing voucher is locked and refused when one of its documents was
// settled meanwhile ('AN', 'BA', 'CS'), with the alteration's message.
int GravaVale(const void *dono, const DadosVale &vale, const QDateTime &operacao, int usuario);

// The alteration's refusal when the voucher has a settled document or was
// renegotiated; empty when it may be altered.
QString RecusaAlteracaoVale(int titulo, int empresa);

// Deletes the voucher in one transaction owned by `dono`, its documents
// locked first; one with a written-off document, or renegotiated, is refused
// and nothing is written.
void ExcluiVale(const void *dono, int titulo, int empresa, int usuario);

} // namespace kv
