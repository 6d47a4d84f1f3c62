#pragma once
// What the readings of a supplier's NF-e into an entry share: the note's
// values as the program's decimals, its times as the wall clock wrote them,
// the refusal of a document type declaration, and the entry CFOP the
// supplier's CFOP reverses to.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

namespace kv {
class DecimalFixo;
}

namespace kv::xmlnota {

// The note's four decimals as the program's decimal.
Decimal dec(const DecimalFixo &v);
// The shortest decimal form with a decimal comma ("2,5", "12").
QString curto(const Decimal &v);
// A date-time of the note as its wall clock says, whatever the offset it
// was written with: the columns hold local times.
QDateTime relogioDaNota(const QDateTime &dh);
// No date: the field reads the zero date ("30/12/1899") or nothing.
bool semData(const QDateTime &dh);
// The component reads only the note's own element, so a document type
// declaration before it would pass unread: a supplier's file never has one,
// and one that does is refused whole.
void recusaDeclaracaoTipo(const QString &arquivo);
// The entry CFOP of the supplier's CFOP in the company (cfop_reverso); 0
// when none.
int cfopEntrada(int empresa, int fornecedor, const QString &cfop);

} // namespace kv::xmlnota
