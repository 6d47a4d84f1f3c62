#pragma once
// What is done with a loading once assembled, apart from the screens:
// orders loaded directly, orders and invoices taken out, the dispatch and
// the bulk correction of the invoices' loading data. Each runs in one
// transaction with the loading's row locked first.

#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// ------------------------------------------------------------ dispatch

// A refusal of the dispatch, shown to the user; a database failure is not
// one.
class ERecusaExpedicao : public Exception
{
public:
    using Exception::Exception;
};

// The loading has a dispatch row ('AT') in its history.
bool CarregamentoExpedido(int carregamento, int empresa);
// The loadings a dispatch is offered: invoiced and mapped some time, never
// dispatched, not deleted.
QString SqlBuscaExpedicao(int empresa);
// In its own transaction (plain "begin" and "commit"): the history rows of
// the loading's current status end now, an 'AT' row "Carregamento
// Expedido." of the user starts, and the loading becomes 'AT'. Under the
// loading's lock the dispatch is tested again: a loading dispatched
// meanwhile gives "Este carregamento já foi Expedido.", one deleted or not
// ready "Este carregamento não está mais disponível para expedição."
// (ERecusaExpedicao). Any failure rolls back and is raised.
void ExpedeCarregamento(int carregamento, int empresa, int usuario);

// ------------------------------------------------------------ removing

// A refusal of taking orders out, shown to the user.
class ERecusaRetirada : public Exception
{
public:
    using Exception::Exception;
};

// Takes the orders out of the loading (RetiraPedidoDoCarregamento): an
// assembled one back to 'AA' ('AB' where the company's orders pass through
// blocking) through the one status change, one excluded meanwhile keeping
// its status; invoiced ones and those no longer on it are left. When no
// order is left the loading becomes 'EX'. One transaction, the loading
// locked first and tested again, then the orders and their stock rows: a
// loading no longer assembled ('MT'; mapped or deleted meanwhile) is
// refused with ERecusaRetirada, an order another user has open with
// ERecusaLiberacaoPedido naming him, and nothing changes. True when the
// loading was deleted.
bool RetiraPedidosCarregamento(int carregamento, int empresa, const QList<ChavePedido> &pedidos);

// The invoices of the loading that a removal is offered (those with an open
// receivable instalment), nfcod first.
QString SqlNotasRetiraveis();
// Takes the invoices (by nfcod) out of the loading with their carrier,
// vehicle, driver and ordering, and the loading off the first order of each
// invoice's items; an invoice no longer on the loading or without an open
// instalment is left. When no invoice is left, the loading's current
// history rows end, it becomes 'EX' and an 'EX' row of the user tells why.
// One transaction, the loading locked first. True when it was deleted.
bool RetiraNotasCarregamento(int carregamento, int empresa, int usuario, const QList<int> &notas);

// ------------------------------------------------------------ loading by order

// Inside the save's transaction, after the new loading was written: locks
// the orders (in one order on every workstation), tests each again (still
// 'AA', unblocked, in no loading, not open at another user's screen;
// EPedidosIndisponiveis names those taken meanwhile, and why), locks their
// products' stock rows and makes them 'MT' through the one status change
// (their reservations recounted), on the loading, stamped with the user and
// the loading's creation time.
void VinculaPedidosLivres(int carregamento, int usuario, const QDateTime &horario, QList<ChavePedido> pedidos);

// ------------------------------------------------------------ administration

// The filters of the administration's invoice list; an empty value
// filters nothing.
struct FiltroAdministracao {
    // The invoices' date: 0 launch, 1 issue, 2 exit; none for any date.
    int tipoData = 0;
    std::optional<QDate> de, ate;
    std::optional<QDate> dataCarregamento;
    std::optional<int> nota, pedido, carregamento;
    bool semCarregamento = false;
    std::optional<int> rca, cliente, operacao, veiculo, transportadora, motorista;
    // 0 entry, 1 exit, 2 both.
    int natureza = 1;
    // 0 loading, 1 partner, 2 number, 3 series.
    int ordem = 0;
    bool decrescente = false;
};
// The invoice list: invoices without a loading and invoices with one whose
// customer has a delivery municipality, every filter a bound parameter
// (its values appended to `valores`).
QString SqlAdministracaoNotas(const FiltroAdministracao &f, QVariantList &valores);

// What the administration applies to the marked invoices; an empty value
// applies nothing of its kind.
struct AplicacaoNotas {
    std::optional<int> transportadora;
    std::optional<int> motorista;
    std::optional<int> veiculo;
    std::optional<int> carregamento;
    // The status the screen read for `carregamento` (of the company).
    QString statusCarregamento;
    bool semCarregamento = false;
    bool novoCarregamento = false;
};
// An invoice, its company and its order (0 when none).
struct NotaAdministrada {
    int nfcod = 0;
    int empresa = 0;
    int pvcod = 0;
};
// In one transaction (the caller's when open): with a new loading, creates
// it 'FT' for the company with the driver and vehicle given (numbered, the
// user and the workstation's time), and applies it; then the invoices in
// the order given. A loading given is locked first and must still be the
// company's, as the screen read it (RecusaCarregamentoCarregado) and not
// excluded; each invoice is then locked, in code order, and must still be
// live and, with a loading given, of the loading's company. Any refusal
// writes nothing. Returns the new loading's code (0 when none).
int AplicaAdministracaoNotas(const AplicacaoNotas &a, const QList<NotaAdministrada> &notas, int empresa,
                             const QDateTime &agora);

} // namespace kv
