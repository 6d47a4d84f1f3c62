#pragma once
// What a situation query may store of the authorisation protocol its answer
// carries: only a protocol of the very document asked (its 44-digit key)
// that grants the use, with a protocol number. Anything else is refused
// with the reason, and the caller then writes nothing.

#include <QString>

#include <initializer_list>
#include <optional>

namespace kv {

// How the refusals name the kind of document: "outro CT-e" / "do CT-e",
// "outra NF-e" / "da NF-e".
struct NomeDocumentoFiscal {
    const char *outro;
    const char *doDocumento;
};

// The refusal of a protocol naming another key than the key asked, whose
// digits must be 44; nothing when its digits are those of the key asked.
std::optional<QString> RecusaChaveProtocolo(const NomeDocumentoFiscal &nome, const QString &chavePedida,
                                            const QString &chaveProtocolo);
// The refusal of the protocol (key, status, reason and number as the answer
// gives them) for the key asked; nothing when it names that key, its status
// is one of `autorizados` and it has a number.
std::optional<QString> RecusaProtocoloSituacao(const NomeDocumentoFiscal &nome, const QString &chavePedida,
                                               const QString &chaveProtocolo, int status, const QString &motivo,
                                               const QString &numero, std::initializer_list<int> autorizados);

} // namespace kv
