#pragma once
// The steps of an order's life in the order entry screen that touch the
// database apart from its header dataset: the order a user left being typed
// and offered back to him, abandoning such an order, the checks before a
// change or an exclusion (the status read again, the rights, the holder, a
// live order referring to it), taking an order for a change and giving it
// back. Window-less; the screen shows what they answer.

#include <QString>

namespace kv {

// The latest order (highest code) of the company that the user created and
// left in situation "DIGITANDO": not excluded nor invoiced, with a
// customer; a counter order (channel "BL") for the counter screen, any
// other for the order entry screen. Zero code when there is none.
struct PedidoDigitado {
    int pedido = 0;
    int empresa = 0;
};
PedidoDigitado PedidoEmDigitacaoDoUsuario(int empresa, int usuario, bool balcao = false);

// The recovery question for that order: code, company and customer with
// their codes, the total and "esta em digitação, deseja recuperar?".
QString PerguntaRecuperacaoPedido(int pedido, int empresa);

// An order being typed that the user gives up: its discount requests go and
// its status becomes "EX" through the one status change, which releases its
// reservation, together or not at all. An order invoiced or excluded
// meanwhile, or one another user has open, is left as it is.
void AbandonaPedidoDigitado(int pedido, int empresa);

// Why a change (Alterar) or an exclusion of an order in the stored status is
// refused, given the user's rights to alter mapped and assembled orders;
// empty when allowed.
QString RecusaAlteracaoPedido(const QString &status, bool alteraMapeado, bool alteraMontado);
QString RecusaExclusaoPedido(const QString &status, bool alteraMapeado, bool alteraMontado);
// The same for a counter order, whose 'MT' is "at the cash desk" and never
// refused; `acao` is "alteração" or "exclusão".
QString RecusaPedidoBalcao(const QString &status, bool alteraMapeado, const QString &acao);
// "Pedido já foi excluído.": an order excluded meanwhile.
QString PedidoJaExcluido();
// The stored status of the order, read again.
QString StatusGravadoPedido(int pedido);
// A live order that refers to this one ("É necessário primeiro excluir ...");
// empty when none does.
QString RecusaPedidoReferenciado(int pedido);

// Takes the order for a change by the user: the in-use mark (kept when the
// user holds it already), then, unless `situacaoDigitando` is false (the
// counter order keeps its situation), the situation "DIGITANDO". When
// another user holds it nothing changes and the answer names him; empty
// when taken.
QString TomaPedidoParaAlteracao(int pedido, int usuario, bool situacaoDigitando = true);

// The abandon of a change of a stored order: the collection type must suit
// the plan's average term ("Cobrança inválida para esse plano de
// pagamento"); the situation becomes "APROVADO".
void DesisteAlteracaoPedido(int pedido, int plano, int cobranca);
// The situation "APROVADO" of an order whose header was cancelled. Only that
// column is written: the status the screen still shows may be older than
// the stored one (an order just abandoned is "EX" and stays so).
void MarcaPedidoAprovado(int pedido);

} // namespace kv
