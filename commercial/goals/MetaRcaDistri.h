#pragma once
// The monthly goals of a seller by business line: the business lines the
// company's configuration names (companies, departments or distributions),
// each with a billing and a mix target and their prizes for one month, and
// the spread of each line's month over its working days.

#include "platform/db/Decimal.h"

#include <QString>

#include <vector>

class TDataSet;

namespace kv {

// The business lines of the kind (0 companies, 1 departments, 2
// distributions with a supplier) with the month's stored goal of seller
// :0, month :1, year :2 and kind :3 of company :4; empty for another kind.
QString SqlNegociosMeta(int tipoMeta);

// A month's figure spread over its days: each day the figure divided by the
// days, to cents with halves to even, the first day taking what the rounding
// left over, so that the days add up to the figure. Empty for no days.
std::vector<Decimal> DivideMetaDias(const Decimal &valor, int dias);

// Which month of which seller a save writes.
struct MesMetaNegocio {
    int rca = 0;
    int mes = 0;
    int ano = 0;
    int tipoMeta = 0;
    // The count the screen shows, stored with each line.
    int diasUteis = 0;
};

// The statement that waits for, then holds until the end of the
// transaction, the lock of the company's month that every save takes.
QString SqlTravaMesMeta(int empresa, int ano, int mes);

// Writes every line of the list for the current company's month, in the
// caller's transaction: first it waits for any other save of the company's
// month (a transaction lock), then for each line replaces the month's
// metarcadistri row and its meta_dia rows, one per working day
// (DiasUteisDoMes) with the figures spread over them; a percentage prize is
// repeated on every day, any other prize spread like the figures.
void GravaMetasNegocio(TDataSet &lista, const MesMetaNegocio &mes);

} // namespace kv
