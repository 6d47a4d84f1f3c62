#include "core/GanchosFaturamento.h"

#include "core/GanchosImpressao.h"
#include "platform/db/Exceptions.h"

namespace kv {

std::function<bool(int, int, int, int, int, const QString &, const QString &, bool)> FaturaPedidosHook;
bool EfetivacaoAutomaticaFaturamento = true;

} // namespace kv

bool FaturaPedidos(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                   const QString &filtro, const QString &modo, bool anuncia)
{
    if (!kv::FaturaPedidosHook)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("FaturaPedidos")));
    return kv::FaturaPedidosHook(carregamento, empresa, transportadora, veiculo, motorista, filtro, modo, anuncia);
}
