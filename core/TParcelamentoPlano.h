#pragma once
// The instalments a payment plan prescribes for a total: numbered from 1,
// each due the plan's number of days after the server's current moment (as
// the company spreads instalments: on working days, holidays counted, when
// its configuration says so), the total split in cents with the remainder
// on the first. A screen that proposes instalments makes one, copies its
// list into its own grid and drops it.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <vector>

struct TParcela {
    int Numero = 0;
    // Carries the time of day of the base.
    QDateTime Vencimento;
    kv::Decimal Valor;
};

class TParcelamentoPlano
{
public:
    // Records plan and total, takes the server's moment as the base, reads
    // the plan's condition, takes the session's working-day rules and the
    // invoicing run's additional days (kv::DiasAdicionaisVencimento), and
    // calculates. A condition item that is not a whole number raises the
    // conversion's own error.
    TParcelamentoPlano(int plano, const kv::Decimal &valor);

    std::vector<TParcela> Parcelas;
    int Plano = 0;
    // The plan's days, ';'-separated; ends with ';' once calculated.
    QString Condicao;
    int Quantidade = 0;
    kv::Decimal Valor;
    QDateTime DataBase;
    // The session's instalment rules (ParcelaDiaSemana, ParcelaFeriado) as
    // they stood when the plan was made.
    bool DiaUtil = false;
    bool Feriados = false;

    // The instalments again from the fields. A plan without days (an
    // unknown plan has none) gives no instalment.
    void Calcular();
};
