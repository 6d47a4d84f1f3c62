/*
 * Defines the invoicing hook and the engine's two process-wide settings, which start with
 * automatic settling on and no added days; FaturaPedidos hands its arguments to what kv::gancho
 * returns and answers its result.
 */
#include "core/GanchosFaturamento.h"

#include "core/GanchosImpressao.h"

namespace kv {

std::function<bool(int, int, int, int, int, const QString &, const QString &, bool)> FaturaPedidosHook;
bool EfetivacaoAutomaticaFaturamento = true;
int DiasAdicionaisVencimento = 0;

} // namespace kv

bool FaturaPedidos(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                   const QString &filtro, const QString &modo, bool anuncia)
{
    return kv::gancho(kv::FaturaPedidosHook, "FaturaPedidos")(carregamento, empresa, transportadora, veiculo,
                                                              motorista, filtro, modo, anuncia);
}
