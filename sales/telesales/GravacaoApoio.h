#pragma once
// The save of a telesales attendance, without the window: in one
// transaction the customer when it is being edited, the order when it has
// items (an empty order started by "&Novo" is cancelled), the prospect
// moved to sales area 2 when an approved order of his is changed, the
// partner activated, the visit of the attendance (realised, attempted or
// rescheduled) with the customer's last visit, and the next visit.
//
// The question about the customer's maximum payment plan and the
// next-visit dialog are asked before the transaction starts, so that no
// row stays locked while the attendant answers; inside the transaction the
// customer's open visit is looked for again and a visit opened meanwhile
// turns the scheduling into the warning. Messages owed after the save (the
// warning, the cuts report) are returned for after the commit.
//
// A failure anywhere rolls everything back, shows its message (a refusal
// has shown its own) and leaves the customer and the order in edit with
// what was typed, the order's in-use mark still held, for another attempt.

#include "platform/db/Decimal.h"
#include "sales/orders/PosGravacaoPedidoVarejo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class CadastroApoio;
class TDataSource;

namespace kv {

struct EstadoGravacaoApoio;

// "Status da Visita".
enum class StatusVisitaApoio { Nenhum = -1, Reagendar = 0, Realizada = 1, Tentativa = 2 };

struct AtendimentoApoio {
    CadastroApoio *cadastro = nullptr;
    TDataSource *pedido = nullptr;
    TDataSource *itens = nullptr;
    EstadoGravacaoApoio *estadoPedido = nullptr;
    // Owner of the save's transaction (the form).
    const void *dono = nullptr;

    // "Tipo de Atendimento" ("Ativo", "Passivo"; empty when none chosen).
    QString tipoAtendimento;
    StatusVisitaApoio statusVisita = StatusVisitaApoio::Nenhum;
    // Whether "Situação" has a selection.
    bool situacaoEscolhida = false;
    // The leading code of "Canal Atendimento" (0 when none).
    int canalAtendimento = 0;
    QString obsVisita;
    // The visit being attended (0 when none).
    int visitaAtendida = 0;
    // The customer's accumulated sales and the user's visit criteria.
    Decimal valorVendido;
    int criterioVisita = 0;

    // --- given back
    // Whether the order was posted, and its cuts report.
    bool pedidoGravado = false;
    ResultadoGravacaoPV cortes;
    // Warnings to show once the save has committed.
    QStringList avisos;
};

// The first working day `dias` after `agora` (at least one day ahead), at
// the same time of day.
QDateTime DataProximaVisitaApoio(const QDateTime &agora, int dias);
// The days until the next visit by the criteria table for the criteria and
// the customer's sales: 1 when no rule matches or a rule gives 0.
int PrazoProximaVisitaApoio(int criterio, const Decimal &valorVendido);

// The whole save. True when committed; false after a refusal or failure
// (its message shown, everything rolled back and kept for another attempt).
bool GravaAtendimentoApoio(AtendimentoApoio &a);

}  // namespace kv
