#pragma once
// Small routines around the NF-e that several screens call: the check of a
// supplier's access key, the removal of the "NFe" prefix of a document Id
// and the storing of an authorisation protocol in table nfe. Whether an
// operation issues NF-e is OperacaoEmiteNFe of core/RotinasDominio.

#include "dfe/core/ConversaoFiscal.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TNFeConsulta;

// True when the key has exactly 44 characters and the last one is the
// check digit of the first 43; no digit is computed for another length.
bool ValidaChaveNFe(const QString &Chave);

// The text from its 4th character on; empty for 3 characters or fewer.
QString RetiraPrefixoChave(const QString &Texto);

// Stores the authorisation protocol of the invoice's nfe row, the receipt
// time as "YYYY-MM-DD hh:mm:ss". Runs in the caller's transaction; a
// database error reaches the caller.
void GravaProtocoloNFe(int Nota, const QString &Ambiente, const QString &VersaoAplicativo, int IdProtocolo,
                       const QString &Motivo, const QString &Protocolo, const QString &CStat,
                       const QString &DigestValue, const QDateTime &Recebimento);

// 110, 301 and 302: the authority denied the use of the note.
bool StatusDenegacao(int CStat);
// Why a situation answer may not be stored for the note of that key,
// ending "; nada foi gravado.": a denial must name the key, an answer
// carrying an authorisation protocol must have it name the key with status
// 100 or 150 and a number, and a cancellation it carries must name the key.
// Nothing for those, and for an answer without any protocol.
std::optional<QString> RecusaSituacaoNFe(const TNFeConsulta &Consulta, const QString &Chave);
// A protocol's receipt time as the rows keep it, "yyyy-MM-dd hh:mm:ss", and
// as the screens show its date, "dd/MM/yyyy".
QString DataHoraProtocolo(const QDateTime &Recebimento);
QString DataExibidaProtocolo(const QDateTime &Recebimento);
// The environment's code as the rows keep it: "1" production, "2"
// homologation.
QString CodigoAmbiente(TRURoTipoAmbiente Ambiente);
