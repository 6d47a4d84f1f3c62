#pragma once
// Lets GoogleTest print Qt values plainly in failure messages.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <ostream>

void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QDate &d, std::ostream *os);
void PrintTo(const QTime &t, std::ostream *os);
void PrintTo(const QDateTime &dt, std::ostream *os);
void PrintTo(const QVariant &v, std::ostream *os);
void PrintTo(const QByteArray &b, std::ostream *os);
