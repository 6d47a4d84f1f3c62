/*
 * Holds the visit hooks and their two wrappers, each calling through gancho, which raises that the
 * routine is unavailable until the visits subsystem registers it.
 */
#include "core/GanchosVisitas.h"

#include "core/GanchosImpressao.h"

namespace kv {

std::function<ProximaVisita(const QDateTime &, const QString &)> AgendaProximaVisitaHook;
std::function<void(int, QChar)> MostraVisitaHook;

ProximaVisita AgendaProximaVisita(const QDateTime &proposta, const QString &texto)
{
    return gancho(AgendaProximaVisitaHook, "AgendaProximaVisita")(proposta, texto);
}

void MostraVisita(int visita, QChar modo)
{
    gancho(MostraVisitaHook, "MostraVisita")(visita, modo);
}

} // namespace kv
