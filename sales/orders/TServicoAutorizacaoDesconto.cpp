/*
 * Writes and reads the descpv discount requests. The order and item request functions each run in
 * a local transaction that first deletes the earlier request of the same order or line, then
 * inserts a row keyed from the sequence. Grants, deletions and queries are single statements. The
 * answer function runs in one transaction: it locks the order, writes the answer, counts what
 * remains, moves the status through MudaStatusPedido, then writes the block flag, notes and
 * totals.
 */
#include "sales/orders/TServicoAutorizacaoDesconto.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/PedidoCarregado.h"

#include <QStringList>
#include <QVariantList>

#include <exception>

namespace autorizacaodesconto {

// The transaction owner of the service's own multi-statement writes.
const int dono = 0;

// Starts a transaction under the address of dono and commits once the action returns. Any
// exception rolls back and is rethrown unchanged. The action must return a value, because its
// result is kept and returned.
template <class F>
auto emTransacao(F &&acao)
{
    TControleTransacao::IniciarTransacao(&dono);
    try {
        auto resultado = acao();
        TControleTransacao::ConfirmarTransacao(&dono);
        return resultado;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

// The minimum value is tested before the product. Product 5 with minimum 100 gives "POR PEDIDO",
// product 5 with minimum 0 gives "POR PRODUTO", and neither gives the plain text.
QString textoAcao(int produto, const kv::Decimal &valorMinimo)
{
    if (valorMinimo > kv::Decimal())
        return QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO POR PEDIDO");
    if (produto > 0)
        return QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO POR PRODUTO");
    return QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO");
}

// Requests of the order still open in the order screens' sense: unanswered
// or denied.
const char *const sqlAbertas = "select descpvcod from descpv where (coalesce(descpvparecerusuparcod,0) = 0 or "
                               "descpvparecer = 'N') and descpvpvcod = :0 ";

}  // namespace autorizacaodesconto

int TServicoAutorizacaoDesconto::RequisitaAutorizacao(int pedido, int produto, const kv::Decimal &descontoTabela,
                                                      const kv::Decimal &descontoSolicitado,
                                                      const kv::Decimal &valorMinimo,
                                                      const kv::Decimal &valorSolicitado, bool requisicaoItem,
                                                      int sequencia)
{
    try {
        // The key is drawn from the sequence before the insert, so it can be stored in descpvcod
        // and returned to the caller.
        const int chave = RetornaValor(QStringLiteral("select nextval('descpv_descpvcod_seq')")).toInt();
        // The answering user starts at 0, which sqlAbertas and the status counts treat as
        // unanswered. Decimals travel as variants and are cast to numeric in SQL.
        ExecutaSQL(QStringLiteral("insert into descpv (descpvcod, descpvcadusuparcod, descpvcadhorario, descpvacao, "
                                  "descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, descpvdesctab, "
                                  "descpvdescsolicitado, descpvvlmin, descpvvlminsolicitado, descpvparecerusuparcod) "
                                  "values (:0, :1, :2, :3, :4, :5, :6, :7, cast(:8 as numeric), cast(:9 as numeric), "
                                  "cast(:10 as numeric), cast(:11 as numeric), 0)"),
                   QVariantList{chave, CodigoUsuario, DataHoraServidor(),
                                autorizacaodesconto::textoAcao(produto, valorMinimo),
                                requisicaoItem ? QStringLiteral("I") : QStringLiteral("P"), pedido, produto, sequencia,
                                descontoTabela.toVariant(), descontoSolicitado.toVariant(), valorMinimo.toVariant(),
                                valorSolicitado.toVariant()});
        return chave;
    } catch (const EAbort &) {
        // EAbort passes through unchanged, so a silent abort is not turned into a message.
        throw;
    } catch (const std::exception &e) {
        // The callers show the server's message as it came.
        throw Exception(QString::fromUtf8(e.what()));
    }
}

int TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(int pedido, const kv::Decimal &descontoTabela,
                                                            const kv::Decimal &descontoSolicitado,
                                                            const kv::Decimal &valorMinimo,
                                                            const kv::Decimal &valorSolicitado)
{
    return autorizacaodesconto::emTransacao([&] {
        // Every order-level row ('P') of the order is deleted, answered or not.
        ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod =:0       and descpvtipo = 'P' "), pedido);
        return RequisitaAutorizacao(pedido, 0, descontoTabela, descontoSolicitado, valorMinimo, valorSolicitado,
                                    false, 0);
    });
}

int TServicoAutorizacaoDesconto::RequisitaAutorizacaoItem(int pedido, int produto, int sequencia,
                                                          const kv::Decimal &descontoTabela,
                                                          const kv::Decimal &descontoSolicitado)
{
    return autorizacaodesconto::emTransacao([&] {
        // Only the rows of the same product and sequence with type 'I' are deleted.
        ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod =:0       and descpvpviprocod = :1       and "
                                  "descpvpviseq = :2       and descpvtipo = 'I' "),
                   QVariantList{pedido, produto, sequencia});
        // Item requests pass zero minimum values, so textoAcao picks "POR PRODUTO" whenever the
        // product is above 0.
        return RequisitaAutorizacao(pedido, produto, descontoTabela, descontoSolicitado, kv::Decimal(),
                                    kv::Decimal(), true, sequencia);
    });
}

void TServicoAutorizacaoDesconto::ConcedeAutorizacao(int chave, int usuario)
{
    // The letter in descpvparecer is left as it was. Setting the answering user is what takes the
    // row out of the unanswered case.
    ExecutaSQL(QStringLiteral("update descpv set descpvacao = 'CONCESSAO', descpvparecerusuparcod = :0, "
                              "descpvparecerhorario = :1 where descpvcod = :2"),
               QVariantList{usuario, DataHoraServidor(), chave});
}

void TServicoAutorizacaoDesconto::ExcluiAutorizacoes(int chave)
{
    ExecutaSQL(QStringLiteral("delete from descpv where descpvcod = :0"), chave);
}

void TServicoAutorizacaoDesconto::ExcluiAutorizacoesPedido(int pedido)
{
    ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod = :0"), pedido);
}

void TServicoAutorizacaoDesconto::ExcluiAutorizacoesProduto(int pedido, int produto)
{
    ExecutaSQL(QStringLiteral("delete from descpv where descpvpvcod = :0 and descpvpviprocod = :1 "),
               QVariantList{pedido, produto});
}

int TServicoAutorizacaoDesconto::AutorizacaoPedidoPendente(int pedido)
{
    // An order-level request is one whose product and sequence are both null or 0. The lowest open
    // key is returned.
    return RetornaValor(QString::fromLatin1(autorizacaodesconto::sqlAbertas) +
                            QStringLiteral("and coalesce(descpvpviprocod,0) = 0 and coalesce(descpvpviseq,0) = 0 "
                                           "order by descpvcod limit 1"),
                        pedido)
        .toInt();
}

bool TServicoAutorizacaoDesconto::TemAutorizacaoItemPendente(int pedido)
{
    // An item request needs both a product and a sequence above 0.
    return RetornaValor(QString::fromLatin1(autorizacaodesconto::sqlAbertas) +
                            QStringLiteral("and descpvpviprocod > 0 and descpvpviseq > 0 limit 1"),
                        pedido)
               .toInt() > 0;
}

int TServicoAutorizacaoDesconto::SituacaoAutorizacoesPedido(int pedido)
{
    // An item request whose product left the order no longer counts; the
    // order may exist in several companies under one code, so the order and
    // its lines are tested, not joined.
    const QVariantList n =
        RetornaValor(QStringLiteral("select count(case when descpvparecerusuparcod > 0 and descpvparecer = 'A' then 1 end), "
                                    "count(case when descpvparecerusuparcod > 0 and descpvparecer = 'N' then 1 end), "
                                    "count(case when coalesce(descpvparecerusuparcod,0) = 0 then 1 end) "
                                    "from descpv where descpvpvcod = :0 "
                                    "and exists (select 1 from pv where pvcod = descpvpvcod) "
                                    "and (coalesce(descpvpviprocod,0) = 0 or exists (select 1 from pvi where "
                                    "pvipvcod = descpvpvcod and pviprocod = descpvpviprocod))"),
                     pedido)
            .toList();
    // A pending request outranks a denied one. For example, one approved, one denied and none
    // pending gives 1.
    if (n.value(2).toInt() > 0)
        return 2;
    if (n.value(1).toInt() > 0)
        return 1;
    return 0;
}

namespace kv {

int RespondeRequisicoesDesconto(const QList<int> &chaves, bool aprova, const QString &observacao)
{
    // Both refusals happen before the transaction starts, so nothing is written.
    if (chaves.isEmpty())
        throw Exception(QStringLiteral("Selecione pelo menos um Item"));
    if (!aprova && observacao.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe uma observação do parecer"));
    QStringList lista;
    for (const int c : chaves)
        lista << QString::number(c);
    // The keys become an array literal: 12 and 15 give "{12,15}", which the queries cast to
    // integer[].
    const QString arranjo = u'{' + lista.join(u',') + u'}';

    return autorizacaodesconto::emTransacao([&] {
        // The order is taken from the lowest of the given keys.
        const int pedido = RetornaValor(QStringLiteral("select descpvpvcod from descpv where descpvcod = "
                                                       "any(cast(:0 as integer[])) order by descpvcod limit 1"),
                                        arranjo)
                               .toInt();
        // Every answer to this order waits here for the one before it to
        // commit, and then counts what that one wrote.
        const QVariantList linhaPedido =
            RetornaValor(QStringLiteral("select pvcanal, pvempparcod, coalesce(trim(pvsta),'') from pv where pvcod = :0 "
                                        "order by pvempparcod for update"),
                         pedido)
                .toList();
        // The channel is trimmed before it is compared with "BL". The status comes already
        // trimmed, and coalesced to empty, by the query.
        const QString canal = linhaPedido.value(0).toString().trimmed();
        const QString statusLido = linhaPedido.value(2).toString();
        // The note is written only for a denial. An approval stores an empty note.
        ExecutaSQL(QStringLiteral("update descpv set descpvparecer = :0, descpvparecerusuparcod = :1, "
                                  "descpvparecerhorario = :2, descpvparecerobs = :3 where descpvcod = "
                                  "any(cast(:4 as integer[]))"),
                   QVariantList{aprova ? QStringLiteral("A") : QStringLiteral("N"), CodigoUsuario,
                                DataHoraServidor(), aprova ? QString() : observacao, arranjo});
        // These counts run after the update above, over all of the order's requests, so they
        // include the ones just answered. The third column joins the denials as "product - note"
        // in key order; order-level denials have an empty product through the left join.
        const QVariantList r = RetornaValor(
                                   QStringLiteral(
                                       "select count(case when descpvparecerusuparcod > 0 and descpvparecer = 'N' "
                                       "then 1 end), count(case when coalesce(descpvparecerusuparcod,0) = 0 then 1 "
                                       "end), coalesce(string_agg(case when descpvparecer = 'N' then "
                                       "coalesce(prodes,'') || ' - ' || coalesce(descpvparecerobs,'') end, ' ' order "
                                       "by descpvcod),'') from descpv left join pro on procod = descpvpviprocod "
                                       "where descpvpvcod = :0"),
                                   pedido)
                                   .toList();
        // One request still pending or denied keeps the order blocked. For example, of two
        // requests, one approved now and one unanswered leaves r[1] at 1.
        const bool liberado = r.value(0).toInt() == 0 && r.value(1).toInt() == 0;
        // The answer settles the discount's hold only: the order keeps its
        // status (in separation, blocked for it or approved), but for an
        // approved counter order, which goes on to separation. The table of
        // moves names where a held order may wait: one handed over,
        // excluded or invoiced meanwhile, or open at a clerk's screen,
        // keeps its status and what it reserves, and nothing of the answer
        // is written.
        MudancaStatusPedido m;
        m.empresa = linhaPedido.value(1).toInt();
        m.pedido = pedido;
        m.statusCarregado = statusLido;
        // Channel "BL" with "AA" gives "MP". Channel "BL" with "AB" stays "AB", and any other
        // channel keeps the status it read.
        m.status = canal == QLatin1String("BL") && statusLido == QLatin1String("AA") ? QStringLiteral("MP")
                                                                                    : statusLido;
        m.rotina = RotinaStatusPedido::Desconto;
        m.usuario = CodigoUsuario;
        // The move is requested even when the status does not change, so the table of moves still
        // checks that the order is waiting and that no clerk has it open.
        const ResultadoMudancaStatus mudanca = MudaStatusPedido(m);
        // Throwing here, inside emTransacao, rolls back the answers written above. An order in use
        // shows the reason given by the move. Otherwise the message shows the current status, or
        // "-" when the order no longer exists.
        if (!mudanca.mudou)
            throw Exception(mudanca.recusa == RecusaStatusPedido::EmUso
                                ? mudanca.motivo
                                : QStringLiteral("O pedido %1 não aguarda mais a autorização: situação atual %2. "
                                                 "Nada foi gravado.")
                                      .arg(pedido)
                                      .arg(mudanca.existe ? mudanca.status : QStringLiteral("-")));
        // Written only to the company row read under the lock.
        ExecutaSQL(QStringLiteral("update pv set pvbloqobs = :0, pvbloq = :1 where pvcod = :2 and pvempparcod = :3"),
                   QVariantList{liberado ? QString() : r.value(2).toString(),
                                liberado ? QStringLiteral("N") : QStringLiteral("S"), pedido, m.empresa});
        // Sums the lines of that company only. With no lines, SQL's sum is null and null goes to
        // all three totals.
        const QVariant total = RetornaValor(
            QStringLiteral("select sum(pvivltotal) from pvi where pvipvcod = :0 and pvipvempparcod = :1"),
            QVariantList{pedido, m.empresa});
        ExecutaSQL(QStringLiteral("update pv set pvvltotal = cast(:0 as numeric), pvvltotalate = cast(:1 as "
                                  "numeric), pvvltotalatecar = cast(:2 as numeric) where pvcod = :3 and "
                                  "pvempparcod = :4"),
                   QVariantList{total, total, total, pedido, m.empresa});
        return pedido;
    });
}

}  // namespace kv
