#pragma once
// Typed dates: the text a user keys into a date field ("1/2/26") normalised
// to day/month/year and checked before it reaches a dataset.

#include <QString>

// "1/2/26" gives "01/02/2026": blanks removed, day and month on two digits,
// a short year read as 2000 + year (a three-digit year from 100 on is kept).
QString FormataData(const QString &texto);
// True for an empty text or an empty mask; otherwise the normalised date
// must exist, else the warning "A data está incorreta." is shown and the
// result is False.
bool ValidaData(const QString &texto);
// February has 29 days in every year divisible by 4.
int DiasDoMes(int mes, int ano);
