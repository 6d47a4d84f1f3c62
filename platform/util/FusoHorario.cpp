/*
 * Produces the "+hh:mm" text written beside fiscal date-times. offsetUTC picks a zone by mode: the
 * workstation's zone, the state's zone through the fhZonas table and zonaDaUF, or no zone at all
 * for a manual text. It then formats that zone's offset at the given date and time with
 * formatarOffsetUTC, so the zone's daylight-saving rules for that date apply.
 */
#include "platform/util/FusoHorario.h"

#include <QTimeZone>

#include <cstdlib>

namespace {

struct FhZona
{
    const char *uf;
    const char *zona;
};

// One zone per state: the zone of its capital.
const FhZona fhZonas[] = {
    {"AC", "America/Rio_Branco"}, {"AL", "America/Maceio"},     {"AP", "America/Belem"},
    {"AM", "America/Manaus"},     {"BA", "America/Bahia"},      {"CE", "America/Fortaleza"},
    {"DF", "America/Sao_Paulo"},  {"ES", "America/Sao_Paulo"},  {"GO", "America/Sao_Paulo"},
    {"MA", "America/Fortaleza"},  {"MT", "America/Cuiaba"},     {"MS", "America/Campo_Grande"},
    {"MG", "America/Sao_Paulo"},  {"PA", "America/Belem"},      {"PB", "America/Fortaleza"},
    {"PR", "America/Sao_Paulo"},  {"PE", "America/Recife"},     {"PI", "America/Fortaleza"},
    {"RJ", "America/Sao_Paulo"},  {"RN", "America/Fortaleza"},  {"RS", "America/Sao_Paulo"},
    {"RO", "America/Porto_Velho"}, {"RR", "America/Boa_Vista"}, {"SC", "America/Sao_Paulo"},
    {"SP", "America/Sao_Paulo"},  {"SE", "America/Maceio"},     {"TO", "America/Araguaina"}};

} // namespace

namespace kv {

QString zonaDaUF(const QString &uf)
{
    const QString sigla = uf.trimmed().toUpper();
    for (const FhZona &z : fhZonas) {
        // The abbreviation is compared after trimming and upper-casing, so " sp" finds the SP
        // entry.
        if (sigla == QLatin1StringView(z.uf))
            return QString::fromLatin1(z.zona);
    }
    return QString();
}

QString formatarOffsetUTC(int segundos)
{
    const QChar sinal = segundos < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // Leftover seconds are dropped: -12600 gives 210 minutes, written "-03:30".
    const int minutos = std::abs(segundos) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sinal)
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString offsetUTC(const QDateTime &momento, ModoFusoHorario modo, const QString &uf,
                  const QString &textoManual)
{
    if (modo == ModoFusoHorario::Manual)
        return textoManual;
    QTimeZone zona = QTimeZone::systemTimeZone();
    if (modo == ModoFusoHorario::UF) {
        const QString id = zonaDaUF(uf);
        if (!id.isEmpty()) {
            // A zone id that the system's zone database lacks leaves the workstation's zone in
            // place.
            const QTimeZone daUF(id.toLatin1());
            if (daUF.isValid())
                zona = daUF;
        }
    }
    // The moment is a wall-clock time in that zone, not an instant.
    const QDateTime naZona(momento.date(), momento.time(), zona);
    return formatarOffsetUTC(zona.offsetFromUtc(naZona));
}

} // namespace kv
