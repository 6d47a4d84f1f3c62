#pragma once
// The process-wide time-zone setting of the fiscal date-times: which UTC
// offset follows a date-time written with its zone (dhEmi, dhSaiEnt, dhCont,
// dhRecbto). The NF-e component copies its time-zone configuration here
// before a build; until then the workstation's zone is used.

#include "platform/util/FusoHorario.h"

#include <QDateTime>
#include <QString>

class TTimeZoneConf;

namespace kv {

// The time-zone configuration of a document component made the setting;
// each component does it before a build.
void aplicarFusoHorarioDFe(const TTimeZoneConf &configuracao);

void definirFusoHorarioDFe(ModoFusoHorario modo, const QString &textoManual = QString());
ModoFusoHorario modoFusoHorarioDFe();

// The offset ("-03:00") of the wall-clock moment for a document of the state
// `uf` under the current setting.
QString offsetUTCDFe(const QDateTime &momento, const QString &uf);

// "yyyy-mm-ddThh:nn:ss" followed by that offset; empty for no date.
QString dataHoraComFusoDFe(const QDateTime &momento, const QString &uf);

} // namespace kv
