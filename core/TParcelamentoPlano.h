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
    // the plan's condition and the company's working-day rules, and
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
    // conf_parcdiasemana and conf_parcferiado of the current company.
    bool DiaUtil = false;
    bool Feriados = false;

    // The days the invoicing run adds to the due dates of the invoice it is
    // building; 0 until it sets them.
    static int DiasAdicionais;

    // The instalments again from the fields. A plan without days (an
    // unknown plan has none) gives no instalment.
    void Calcular();
};
