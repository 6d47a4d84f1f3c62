#include "core/GanchosReceber.h"

#include "core/GanchosImpressao.h"
#include "platform/db/Exceptions.h"

namespace kv {

std::function<void(int, int, int, TDataSource *)> EfetivarComBaixaHook;
std::function<void(int, int, int, TDataSource *, TDataSource *)> EfetivarComRenegociacaoHook;

void EfetivarComBaixa(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas)
{
    if (!EfetivarComBaixaHook)
        throw Exception(RotinaIndisponivel(QStringLiteral("EfetivarComBaixa")));
    EfetivarComBaixaHook(tipoDocumento, caixa, carregamento, parcelas);
}

void EfetivarComRenegociacao(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas,
                             TDataSource *documentos)
{
    if (!EfetivarComRenegociacaoHook)
        throw Exception(RotinaIndisponivel(QStringLiteral("EfetivarComRenegociacao")));
    EfetivarComRenegociacaoHook(tipoDocumento, caixa, carregamento, parcelas, documentos);
}

} // namespace kv
