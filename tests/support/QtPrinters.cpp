/*
 * Gives GoogleTest a printer for each of these Qt types, so failure messages show text: strings
 * and byte arrays in quotes, dates and times in ISO form.
 */
#include "tests/support/QtPrinters.h"

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QDate &d, std::ostream *os) { *os << d.toString(Qt::ISODate).toStdString(); }
void PrintTo(const QTime &t, std::ostream *os) { *os << t.toString(Qt::ISODateWithMs).toStdString(); }
void PrintTo(const QDateTime &dt, std::ostream *os) { *os << dt.toString(Qt::ISODateWithMs).toStdString(); }
void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }
// The type name comes first, so int 5 and string "5" print apart.
void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
