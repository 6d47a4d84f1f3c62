#pragma once
// The visit screens as the folders below them reach them: the next-visit
// dialog that the telesales attendance opens while saving, and the visit
// viewer. Registered at start by the visits subsystem; until then each
// raises that it is not available in this version.

#include <QChar>
#include <QDateTime>
#include <QString>

#include <functional>

namespace kv {

// What the next-visit dialog gives back: the moment and the text as they
// stand, the first letter of the type ('N', 'R', 'P'; none when no type was
// chosen) and whether "OK" closed it (its checks passed) or the window's own
// close button did (the moment and the type unchecked).
struct ProximaVisita {
    QDateTime agendamento;
    QString texto;
    QChar tipo;
    bool confirmada = false;
};

extern std::function<ProximaVisita(const QDateTime &proposta, const QString &texto)> AgendaProximaVisitaHook;
extern std::function<void(int visita, QChar modo)> MostraVisitaHook;

// Asks for the next visit, proposing the moment (its time of day included)
// and, when given, the text.
ProximaVisita AgendaProximaVisita(const QDateTime &proposta, const QString &texto = QString());
// Shows the visit in the viewer, mode 'G' (supervisor) or 'V' (seller).
void MostraVisita(int visita, QChar modo);

} // namespace kv
