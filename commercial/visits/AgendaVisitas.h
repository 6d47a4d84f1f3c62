#pragma once
// Writing the visits the screens schedule and reschedule: all the marked
// rows in one transaction, so a failure leaves every visit as it was.

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// What the scheduling writes into each visit.
struct NovaVisita {
    QDateTime agendamento;
    int vendedor = 0;  // the current user's employee partner code
    QString texto;
    QChar natureza;  // 'I' or 'E'
};

// For each customer: its open visit takes the new date, seller, text, type
// 'N' and nature; a customer without one gets one new visit (code and launch
// time from the database). Each customer's row is locked first, in code
// order, and the open visit looked for again under that lock, so two
// workstations scheduling the same customer leave one open visit.
void AgendaVisitas(QList<int> clientes, const NovaVisita &visita);

// Moves the scheduled date of the visits given that are still open; a visit
// realised meanwhile is left as it is. The number of visits moved.
int ReagendaVisitas(const QList<int> &visitas, const QDateTime &agendamento);

} // namespace kv
