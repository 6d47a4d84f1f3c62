/*
 * Keeps the time-zone mode and manual text in one mutex-guarded static. definirFusoHorarioDFe
 * writes it, either directly or through aplicarFusoHorarioDFe, which maps a component's detection
 * mode onto it. offsetUTCDFe copies both values under the lock and hands them, with the state, to
 * offsetUTC. dataHoraComFusoDFe builds the dated text on top of that offset.
 */
#include "dfe/core/FusoHorarioDFe.h"

#include "dfe/core/TConfiguracoes.h"
#include "platform/util/Datas.h"

#include <mutex>

namespace {

struct FhdConfiguracao
{
    std::mutex trava;
    kv::ModoFusoHorario modo = kv::ModoFusoHorario::Sistema;
    QString textoManual;
};

FhdConfiguracao &fhdConfiguracao()
{
    // A function-local static is built on its first call, so the setting exists whenever any of
    // these functions first runs.
    static FhdConfiguracao c;
    return c;
}

} // namespace

namespace kv {

void definirFusoHorarioDFe(ModoFusoHorario modo, const QString &textoManual)
{
    FhdConfiguracao &c = fhdConfiguracao();
    const std::lock_guard<std::mutex> guarda(c.trava);
    c.modo = modo;
    c.textoManual = textoManual;
}

ModoFusoHorario modoFusoHorarioDFe()
{
    FhdConfiguracao &c = fhdConfiguracao();
    const std::lock_guard<std::mutex> guarda(c.trava);
    return c.modo;
}

QString offsetUTCDFe(const QDateTime &momento, const QString &uf)
{
    FhdConfiguracao &c = fhdConfiguracao();
    ModoFusoHorario modo;
    QString manual;
    {
        // Both values are copied together under the lock, so a concurrent change cannot pair one
        // mode with another text, and the lock is released before offsetUTC runs.
        const std::lock_guard<std::mutex> guarda(c.trava);
        modo = c.modo;
        manual = c.textoManual;
    }
    return offsetUTC(momento, modo, uf, manual);
}

QString dataHoraComFusoDFe(const QDateTime &momento, const QString &uf)
{
    // An invalid or zero date gives empty text, never a date with an offset.
    if (!momento.isValid() || ehDataZero(momento))
        return QString();
    return momento.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           momento.time().toString(QStringLiteral("HH:mm:ss")) + offsetUTCDFe(momento, uf);
}

void aplicarFusoHorarioDFe(const TTimeZoneConf &configuracao)
{
    switch (configuracao.ModoDeteccao) {
    case tzSistema:
        definirFusoHorarioDFe(ModoFusoHorario::Sistema);
        break;
    case tzDFe:
        definirFusoHorarioDFe(ModoFusoHorario::UF);
        break;
    case tzManual:
        definirFusoHorarioDFe(ModoFusoHorario::Manual, configuracao.TimeZoneStr);
        break;
    }
}

} // namespace kv
