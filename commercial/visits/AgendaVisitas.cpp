/*
 * Schedules visits for a set of customers and moves the dates of open visits, each batch inside
 * one NumaTransacaoVisitas call. AgendaVisitas sorts the customer codes and removes duplicates,
 * then for each customer locks its cli row, looks up its lowest-coded open visit and either
 * updates that visit or inserts a new one. ReagendaVisitas changes the date only of visits that
 * have no realisation date and adds up how many rows changed. Both pass dates to SQL as text built
 * by momento.
 */
#include "commercial/visits/AgendaVisitas.h"

#include "commercial/visits/Transacao.h"
#include "core/SqlHelpers.h"
#include "registers/RotinasCadastros.h"

#include <algorithm>

namespace kv {

namespace {

// Gives the date and time to the second with no milliseconds, e.g. "yyyy-MM-dd HH:mm:ss".
QString momento(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

void AgendaVisitas(QList<int> clientes, const NovaVisita &v)
{
    // Sorting makes the customer rows get locked in ascending code order. Removing duplicates
    // means a customer passed twice is handled once, so it cannot get two new visits in the same
    // call.
    std::sort(clientes.begin(), clientes.end());
    clientes.erase(std::unique(clientes.begin(), clientes.end()), clientes.end());
    const QString natureza = QString(v.natureza);
    NumaTransacaoVisitas([&] {
        for (const int cliente : clientes) {
            // The row lock is taken before the search for an open visit, so the search runs while
            // this transaction holds the customer's row.
            RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod=:0 for update"), cliente);
            const int aberta = RetornaValor(QStringLiteral("select visitas_cod from visitas where "
                                                           "visitas_cliparcod=:0 and (visitas_data_realizacao is "
                                                           "null) order by visitas_cod limit 1"),
                                            cliente)
                                   .toInt();
            // A code of 0, which is also the result when no row is found, takes the insert branch
            // and creates a new visit.
            if (aberta == 0)
                ExecutaComValores(QStringLiteral("insert into visitas (visitas_cliparcod,visitas_data_agendamento,"
                                                 "visitas_cod_vendedor,visitas_obs,visitas_tipo,visitas_nat,"
                                                 "visitas_funparcod) values (:0,:1,:2,:3,:4,:5,:6)"),
                                  {cliente, momento(v.agendamento), v.vendedor, v.texto, QStringLiteral("N"),
                                   natureza, v.vendedor});
            else
                ExecutaComValores(QStringLiteral("update visitas set visitas_data_agendamento=:0,"
                                                 "visitas_cod_vendedor=:1,visitas_obs=:2,visitas_tipo=:3,"
                                                 "visitas_nat=:4 where visitas_cod=:5"),
                                  {momento(v.agendamento), v.vendedor, v.texto, QStringLiteral("N"), natureza,
                                   aberta});
        }
    });
}

int ReagendaVisitas(const QList<int> &visitas, const QDateTime &agendamento)
{
    int movidas = 0;
    NumaTransacaoVisitas([&] {
        for (const int visita : visitas)
            movidas += int(ExecutaComValores(QStringLiteral("update visitas set visitas_data_agendamento=:0 where "
                                                            "visitas_cod=:1 and visitas_data_realizacao is null "),
                                             {momento(agendamento), visita}));
    });
    return movidas;
}

} // namespace kv
