/*
 * Checks an answer's protocol in a fixed order, key then status then number, and returns only the
 * first refusal found.
 */
#include "dfe/core/ProtocoloSituacao.h"

#include "platform/util/Texto.h"

#include <algorithm>

namespace kv {

std::optional<QString> RecusaChaveProtocolo(const NomeDocumentoFiscal &nome, const QString &chavePedida,
                                            const QString &chaveProtocolo)
{
    // Only digits are compared, so punctuation in either key does not matter; a requested key
    // whose digit count is not 44 is always refused.
    const QString pedida = somenteDigitos(chavePedida);
    if (pedida.size() != 44 || somenteDigitos(chaveProtocolo) != pedida)
        return QStringLiteral("O protocolo da resposta é de %1 (chave %2)")
            .arg(QString::fromUtf8(nome.outro), chaveProtocolo);
    return std::nullopt;
}

std::optional<QString> RecusaProtocoloSituacao(const NomeDocumentoFiscal &nome, const QString &chavePedida,
                                               const QString &chaveProtocolo, int status, const QString &motivo,
                                               const QString &numero, std::initializer_list<int> autorizados)
{
    if (auto recusa = RecusaChaveProtocolo(nome, chavePedida, chaveProtocolo))
        return recusa;
    // The status must be one of the listed codes; an empty list refuses every status.
    if (std::find(autorizados.begin(), autorizados.end(), status) == autorizados.end())
        return QStringLiteral("O protocolo da resposta não autoriza o uso %1: %2 - %3")
            .arg(QString::fromUtf8(nome.doDocumento))
            .arg(status)
            .arg(motivo);
    if (numero.trimmed().isEmpty())
        return QStringLiteral("A resposta não traz o número do protocolo de autorização");
    return std::nullopt;
}

} // namespace kv
