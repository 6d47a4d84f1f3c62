#pragma once
// Typed dates: the text a user keys into a date field ("1/2/26") normalised
// to day/month/year and checked before it reaches a dataset.

#include <QDate>
#include <QDateTime>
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

namespace kv {

// Whether an invoice's exit date falls on a day before its issue date. The
// two compare by day: an issue date carrying the time of day (a new invoice
// is issued "now") does not put a same-day exit typed without a time before
// it. An empty date on either side is never "before"; whether a date is
// required is the save's question.
bool SaidaAntesDaEmissao(const QDate &emissao, const QDate &saida);
bool SaidaAntesDaEmissao(const QDateTime &emissao, const QDateTime &saida);

// Whether a document's date falls on a day after today's ("não pode ser
// posterior à data atual"): by day, so that a date of today carrying a later
// time of day, or compared with a registration time earlier today, is not
// "after". An empty date on either side is never "after".
bool DataPosteriorAoDia(const QDateTime &data, const QDateTime &hoje);

} // namespace kv
