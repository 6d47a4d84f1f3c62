/*
 * Reverses payable write-offs by delegating to the shared reversal routine. Each single reversal
 * runs in a transaction owned by this file's key, and the batch form hands that same key to the
 * shared loop.
 */
#include "finance/payables/EstornoBaixaPagar.h"

#include "core/TControleTransacao.h"
#include "finance/receivables/EstornoBaixaReceber.h"

namespace estornobaixapagar {

// One owner for each document's transaction.
const char kEstornoPagar = 0;

} // namespace estornobaixapagar

namespace kv {

void EstornaBaixaPagar(int documento, int empresa, const QDateTime &agoraEstacao)
{
    TControleTransacao::IniciarTransacao(&estornobaixapagar::kEstornoPagar);
    try {
        // "D" is passed as the movement kind the shared reversal works on for payables.
        EstornaBaixaNaTransacao(documento, empresa, agoraEstacao, QStringLiteral("D"));
        TControleTransacao::ConfirmarTransacao(&estornobaixapagar::kEstornoPagar);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&estornobaixapagar::kEstornoPagar);
        throw;
    }
}

void EstornaBaixasPagar(const std::vector<std::pair<int, int>> &documentos, const QDateTime &agoraEstacao,
                        const std::function<void(int)> &aoEstornar)
{
    // The shared loop opens and closes one transaction per document or per grouped movement under
    // this file's owner key.
    EstornaBaixas(&estornobaixapagar::kEstornoPagar, documentos, agoraEstacao, aoEstornar);
}

} // namespace kv
