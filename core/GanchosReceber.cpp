#include "core/GanchosReceber.h"

#include "core/GanchosImpressao.h"

namespace kv {

std::function<void(int, int, int, TDataSource *)> EfetivarComBaixaHook;
std::function<void(int, int, int, TDataSource *, TDataSource *)> EfetivarComRenegociacaoHook;

void EfetivarComBaixa(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas)
{
    gancho(EfetivarComBaixaHook, "EfetivarComBaixa")(tipoDocumento, caixa, carregamento, parcelas);
}

void EfetivarComRenegociacao(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas,
                             TDataSource *documentos)
{
    gancho(EfetivarComRenegociacaoHook, "EfetivarComRenegociacao")(tipoDocumento, caixa, carregamento, parcelas,
                                                                   documentos);
}

} // namespace kv
