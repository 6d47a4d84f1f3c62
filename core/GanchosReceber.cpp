/*
 * Defines the receivables hooks, each an empty std::function until the receivables subsystem
 * assigns it, and the wrappers that screens call. Each wrapper passes through gancho, which raises
 * that the routine is not available while its hook is empty, so no wrapper returns a made-up
 * result. Once a hook is registered, the call goes straight to that implementation with the same
 * arguments.
 */
#include "core/GanchosReceber.h"

#include "core/GanchosImpressao.h"

QString StatusDocumentoBaixado()
{
    // The spacing is part of the text, so a caller's "docsta in " followed by this text forms a
    // complete SQL list condition.
    return QStringLiteral(" ('AN','BA','CS')  ");
}

namespace kv {

std::function<void(int, int, int, TDataSource *)> EfetivarComBaixaHook;
std::function<void(int, int, int, TDataSource *, TDataSource *)> EfetivarComRenegociacaoHook;
std::function<void(int, int, int, bool, TDataSource *)> EfetivarContasHook;
std::function<void(int, int, const QDateTime &)> MarcarComoEfetivadaHook;
std::function<void(int, int)> ReativarParcelasHook;
std::function<void(int, int)> CancelaTituloHook;
std::function<int(const TituloReceber &)> GravaTituloReceberHook;

int GravaTituloReceber(const TituloReceber &titulo)
{
    // The name only labels the refusal message; the code returned is whatever the registered
    // implementation gives.
    return gancho(GravaTituloReceberHook, "GravaTituloReceber")(titulo);
}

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

void EfetivarContas(int tipoDocumento, int caixa, int carregamento, bool baixa, TDataSource *parcelas)
{
    gancho(EfetivarContasHook, "EfetivarContas")(tipoDocumento, caixa, carregamento, baixa, parcelas);
}

void MarcarComoEfetivada(int tipoDocumento, int documento, const QDateTime &quando)
{
    gancho(MarcarComoEfetivadaHook, "MarcarComoEfetivada")(tipoDocumento, documento, quando);
}

void ReativarParcelas(int titulo, int empresa)
{
    gancho(ReativarParcelasHook, "ReativarParcelas")(titulo, empresa);
}

void CancelaTitulo(int titulo, int empresa)
{
    gancho(CancelaTituloHook, "CancelaTitulo")(titulo, empresa);
}

} // namespace kv
