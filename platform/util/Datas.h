#pragma once
// Date and date-time reading and the zero date of the fiscal model.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv {

// 30 December 1899, the zero date: a date-time at that day means "not
// informed", and so does a null QDate / QDateTime.
QDate dataZero();
bool ehDataZero(const QDate &d);
bool ehDataZero(const QDateTime &dt);

// A date, optionally followed by a blank and a time "hh:nn[:ss[.zzz]]", in
// a format made of DD, MM and YYYY joined by one separator ("DD/MM/YYYY",
// "MM/DD/YYYY", "YYYY/MM/DD"). A two-digit year is taken in 1950 to 2049.
// Raises kv::EConvertError for a text that is no such date or time.
QDateTime lerDataHoraFormato(const QString &s, const QString &formato);

// The date reader of the fiscal layouts: "2024-03-15", "2024-03-15T10:20:30",
// "2024-03-15T10:20:30-03:00", "2024-03-15 10:20", "20240315", "202403",
// "03/2024"; "Z" and any zone offset are ignored, so the wall-clock time as
// written is returned. An empty text or the year 0000 gives a null
// QDateTime. Raises kv::EConvertError for any other text.
QDateTime lerDataHoraDFe(const QString &s);

} // namespace kv
