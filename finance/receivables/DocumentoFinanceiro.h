#pragma once
// The vocabulary of the financial documents (doc), titles (cpr) and
// instalments (cprpg) that every money screen reads and writes: the kinds
// with their side, the statuses and their groups, the invoice label the
// lists show, and the three tables written by position (the document
// history docs, the links cde and the customer credits clicred), whose
// column order the schema keeps for these statements.

#include "core/GanchosReceber.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

// 'BA', or settled without a write-off movement ('AN', 'CS'). The
// database's f_doc_baixado (db/130-cash.sql) answers the same for the
// statements and server functions; a test compares the two.
bool StatusBaixado(const QString &status);
// 'AN' (advanced) and 'CS' (cheque in custody).
bool StatusBaixadoSemCaixa(const QString &status);
// Every settled status, those StatusBaixado answers for: a document in one
// holds money in the cash, and leaves only through its own reversal.
QStringList StatusBaixados();
// Whether a renegotiation (of receivables, vouchers or payables) may take a
// document in the status: not settled, and not renegotiated or cancelled
// already. A returned document ('DD') still carries its debt and may be.
bool StatusRenegociavel(const QString &status);
// Whether a document in the status is no longer live: cancelled ('EX'),
// replaced by a renegotiation ('RN') or returned for good ('DD'). A
// write-off refuses it, as it refuses one written off already ('BA'), and the
// write-off lists leave all four out.
bool StatusEncerrado(const QString &status);
// StatusDocumentoBaixado (" ('AN','BA','CS')  ", for "docsta in ") is
// shared with the document programs below this library: core/GanchosReceber.h.

namespace kv {

// Document statuses (doc.docsta).
namespace StatusDoc {
inline const QString Lancado = QStringLiteral("LA");
inline const QString Baixado = QStringLiteral("BA");
inline const QString Antecipado = QStringLiteral("AN");
inline const QString Custodia = QStringLiteral("CS");
inline const QString AguardaCompensacao = QStringLiteral("AC");
inline const QString Reapresentado = QStringLiteral("RE");
inline const QString DevolvidoReapresentavel = QStringLiteral("DR");
inline const QString Devolvido = QStringLiteral("DD");
inline const QString Renegociado = QStringLiteral("RN");
inline const QString Cancelado = QStringLiteral("EX");
} // namespace StatusDoc

// Instalment statuses (cprpg.cprpgsta).
namespace StatusParcela {
inline const QString Aberta = QStringLiteral("A");
inline const QString Efetivada = QStringLiteral("E");
inline const QString Cancelada = QStringLiteral("X");
inline const QString Dividida = QStringLiteral("D");
inline const QString Baixada = QStringLiteral("B");
} // namespace StatusParcela

// The side texts of the money screens and of the document data module.
inline const QString LadoReceber = QStringLiteral("RECEBER");
inline const QString LadoPagar = QStringLiteral("PAGAR");

// "PAGAR" for the kinds 'CPO', 'CPF' and 'CPC', "RECEBER" for every other
// kind: the side decides the direction of a document's cash postings.
QString LadoDocumento(const QString &tipo);
// The caption the screens give a document or title kind ("Contas A Receber
// de Cliente"); empty for the voucher kinds, which have none, and unknown
// kinds.
QString DescricaoTipoDocumento(const QString &tipo);

// The invoice label of a document in the write-off, reversal and selection
// lists: the invoice number followed by the instalment text ("-" between
// them for 'CRC' and 'CRO', two blanks for 'CPF' and 'CPO') when the
// instalment text is not blank; the invoice number alone otherwise.
QString NotaFiscalDocumento(const QString &tipo, const QString &notaFiscal, const QString &parcela);

// The cash-movement kind of the abbreviation ('BR', 'EF' ...). A missing
// kind would post its movement as kind 0, which no statement or report finds
// again: the posting is refused instead, naming the abbreviation.
int TipoMovimentoCaixa(const QString &sigla);

// "insert into docs values (:0,:1,:2,:3,:4)": company, document, status,
// status time, user.
void InsereHistoricoDocumento(int empresa, int documento, const QString &status, const QDateTime &quando,
                              int usuario);
// "insert into cde values (:0,:1,:2,:3)": the instalment (company, title,
// instalment) and the document.
void VinculaParcelaDocumento(int empresa, int titulo, int parcela, int documento);
// "insert into clicred values (:0,...,:7)": code (from seq_clicred), customer,
// amount, time, user, 'C' credit created or 'D' credit used, remark and the
// document.
void InsereCreditoCliente(int codigo, int cliente, const QVariant &valor, const QDateTime &quando, int usuario,
                          const QString &tipo, const QString &observacao, int documento);

// Locks the company's documents of those codes, lower codes first: the
// order every batch locks documents in, so that two workstations changing
// overlapping sets wait for each other instead of each holding a part.
// Their statuses by code (a code not found is missing).
std::map<int, QString> BloqueiaDocumentos(int empresa, const QList<int> &codigos);

// Runs the step in one transaction owned by `dono` (joining the caller's
// when one is open): committed when it returns, rolled back when it raises.
void NaTransacao(const void *dono, const std::function<void()> &passo);

} // namespace kv
