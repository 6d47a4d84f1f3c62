#pragma once
// Company 10's reserved stock as stored and as the server counts it from its
// sales orders and open production orders: "product=quantity" for every
// product that holds some, in product order.

#include "tests/support/TestDatabase.h"

#include <QString>

namespace kv::test {

inline QString ReservasCesta(const TestDatabase &tdb)
{
    return tdb.scalar(QStringLiteral("select string_agg(estprocod || '=' || trim_scale(estqtderes), ',' order by "
                                     "estprocod) from est where estempparcod = 10 and estqtderes <> 0"));
}

inline QString ReservasContadasCesta(const TestDatabase &tdb)
{
    return tdb.scalar(QStringLiteral("select string_agg(procod || '=' || trim_scale(q), ',' order by procod) from "
                                     "(select procod, sum(qtde) q from f_reserva_linhas(10) group by procod) r where "
                                     "q <> 0"));
}

} // namespace kv::test
