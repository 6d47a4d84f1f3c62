#pragma once
// The UTC offset written beside the fiscal date-times: the workstation's
// zone, the zone of a Brazilian state, or a fixed offset text.

#include <QDateTime>
#include <QString>

namespace kv {

enum class ModoFusoHorario {
    Sistema, // the workstation's zone
    UF,      // the zone of the state that issues the document
    Manual,  // a fixed offset text such as "-03:00"
};

// IANA zone of a state given by its two-letter abbreviation; empty for an
// unknown state.
QString zonaDaUF(const QString &uf);

// "-03:00" for -10800 seconds.
QString formatarOffsetUTC(int segundos);

// Offset of the wall-clock moment in the chosen mode. Manual returns the
// text as given; UF falls back to the workstation's zone for an unknown
// state.
QString offsetUTC(const QDateTime &momento, ModoFusoHorario modo, const QString &uf,
                  const QString &textoManual = QString());

} // namespace kv
