/*
 * Holds the invoicing context as one function-local static, created on first use. It also keeps a
 * two-slot registry of open invoicing screens, indexed by the TelaDeFaturamento value.
 */
#include "invoicing/run/ContextoFaturamento.h"

namespace contextofaturamento {

kv::TelaFaturamento *telas[2] = {nullptr, nullptr};

}  // namespace contextofaturamento

namespace kv {

ContextoFaturamento &ContextoFaturamentoAtual()
{
    static ContextoFaturamento contexto;
    return contexto;
}

void CarregaOperacaoFaturamento(int codigo)
{
    ContextoFaturamento &c = ContextoFaturamentoAtual();
    // Code 0 never counts as already loaded, so it is read again every time. Any other code equal
    // to the loaded one returns at once.
    if (c.operacao.codigo != 0 && c.operacao.codigo == codigo)
        return;
    DadosOperacao operacao;
    CarregaOperacao(codigo, operacao);
    // An unknown code loads empty values; it still counts as loaded.
    operacao.codigo = codigo;
    c.operacao = operacao;
}

void EsqueceOperacaoFaturamento()
{
    ContextoFaturamentoAtual().operacao = DadosOperacao{};
}

void RegistraTelaFaturamento(TelaDeFaturamento tipo, TelaFaturamento *tela)
{
    // The enum values Carregamento 0 and Pedidos 1 index the two slots; registering again simply
    // replaces the pointer.
    contextofaturamento::telas[int(tipo)] = tela;
}

TelaFaturamento *TelaFaturamentoRegistrada(TelaDeFaturamento tipo)
{
    return contextofaturamento::telas[int(tipo)];
}

TelaFaturamento *TelaFaturamentoAberta()
{
    if (TelaFaturamento *t = TelaFaturamentoRegistrada(TelaDeFaturamento::Carregamento))
        return t;
    return TelaFaturamentoRegistrada(TelaDeFaturamento::Pedidos);
}

} // namespace kv
