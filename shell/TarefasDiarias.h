#pragma once
// What the main form does once a day: blocking the customers without
// purchases (once per program folder, the day kept in
// "confclisemvenda.ini") and the notice of the payables due today (once in
// all, as an internal message).

#include <QDate>
#include <QString>

namespace kv {

// Blocks the customers whose last purchase is older than the company's
// number of days, unless this program folder did it today. `hoje` is the
// workstation's date.
void bloqueiaCliSemVenda(const QDate &hoje);
// Posts "Boletos em Aberto" to the current user when payables of the company
// fall due today, unless such a message was posted today to anyone.
void enviaContasAPagar();
// Whether the user holds the special right to receive that notice.
bool RecebeAvisoContasAPagar();

} // namespace kv
