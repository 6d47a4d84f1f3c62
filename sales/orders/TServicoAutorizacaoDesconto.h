#pragma once
// Discount authorisation requests (`descpv`): when a seller gives an order or
// an item more discount than the rules allow, or takes an order below its
// minimum value, the order is kept and waits for an answer. The order screens
// and the counter sale write and query the requests through this service;
// the special authorisation screen answers them.
//
// A request is pending while nobody answered it (answering user 0). It ends
// approved ("A"), denied ("N") or granted at the order screen ("CONCESSAO",
// no letter). A new request for the same order ("P") or the same line ("I")
// replaces the old one, answered or not.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

class TServicoAutorizacaoDesconto
{
public:
    TServicoAutorizacaoDesconto() = delete;

    // Inserts one request and returns its key. A minimum value given makes it
    // a request "POR PEDIDO"; otherwise a product makes it "POR PRODUTO".
    static int RequisitaAutorizacao(int pedido, int produto, const kv::Decimal &descontoTabela,
                                    const kv::Decimal &descontoSolicitado, const kv::Decimal &valorMinimo,
                                    const kv::Decimal &valorSolicitado, bool requisicaoItem, int sequencia);
    // The order's earlier order-level request goes, the new one comes, in one
    // transaction (the caller's when one is open).
    static int RequisitaAutorizacaoPedido(int pedido, const kv::Decimal &descontoTabela,
                                          const kv::Decimal &descontoSolicitado, const kv::Decimal &valorMinimo,
                                          const kv::Decimal &valorSolicitado);
    // The same for one line of the order.
    static int RequisitaAutorizacaoItem(int pedido, int produto, int sequencia, const kv::Decimal &descontoTabela,
                                        const kv::Decimal &descontoSolicitado);
    // A grant at the order screen: the answering user and time, no letter.
    static void ConcedeAutorizacao(int chave, int usuario);
    static void ExcluiAutorizacoes(int chave);
    static void ExcluiAutorizacoesPedido(int pedido);
    static void ExcluiAutorizacoesProduto(int pedido, int produto);
    // The key of the order-level request still open (unanswered or denied);
    // 0 when none.
    static int AutorizacaoPedidoPendente(int pedido);
    static bool TemAutorizacaoItemPendente(int pedido);
    // 2 when a request is pending, else 1 when one was denied, else 0.
    // Grants at the order screen count in none; an item request counts only
    // while its product is one of the order's lines.
    static int SituacaoAutorizacoesPedido(int pedido);
};

namespace kv {

// The answer of the special authorisation screen to the requests of one
// order: each key gets the letter, the user, the server's time and the note
// (empty for an approval); then the order is released ("N", no notes) when
// none of its requests is pending or denied, or kept blocked ("S") with the
// notes of the denials; its status becomes "MP" on the counter channel "BL",
// "AA" on any other, and its three totals the sum of its lines; an order the
// clerk blocked for separation ("AB") stays "AB", since the answer settles
// the discount's hold only. The status
// moves only from "AA", "MP" or "AB" and while no other user has the order
// open: otherwise the answer is refused with a message saying so (the
// order's status or who holds it), and nothing is written.
//
// One transaction that first locks the order's rows and only then writes and
// counts, so an answer always sees every answer committed before it: two
// managers answering the two pending requests of one order at once leave it
// released. Nothing is written when the list is empty or a denial has no
// note (the screen's refusals). Returns the order.
int RespondeRequisicoesDesconto(const QList<int> &chaves, bool aprova, const QString &observacao);

} // namespace kv
