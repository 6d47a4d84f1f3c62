#pragma once
// Values of the fiscal files' INI texts, written the same way whatever the
// locale: date-times as yyyymmddhhnnss, amounts with "," as the decimal (the
// printers' reduction texts may carry "." too).

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

namespace kv {

// yyyymmddhhnnss; '' for a null date-time.
QString TextoDataHoraPaf(const QDateTime &dt);
// yyyymmddhhnnss with missing parts as 0; null when it does not parse.
QDateTime LerDataHoraPaf(const QString &texto);
// "," or "." as the decimal ("." between thousands when "," is there);
// `padrao` when the text is no number.
Decimal LerNumeroPaf(const QString &texto, const Decimal &padrao = Decimal());
// `padrao` when the text is no whole number.
int LerInteiroPaf(const QString &texto, int padrao = 0);

} // namespace kv
