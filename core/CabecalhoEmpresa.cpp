/*
 * Builds the place-and-date line of printed reports from the current company's city, which is read
 * from the database on every call, and the given moment.
 */
#include "core/CabecalhoEmpresa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include <QLocale>

namespace kv {

QString DataComCidade(const QDateTime &momento, bool comHora)
{
    // The city comes from joining par to mun on the company's code, so it follows CodigoEmpresa at
    // the time of the call.
    const QString cidade =
        RetornaValor(QStringLiteral("select mundes from par join mun on parcod=:0 and parmuncod=muncod"), CodigoEmpresa)
            .toString();
    // Month names in Portuguese whatever the workstation's language.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // "dd" pads the day to two digits, and the month is written out in full.
    QString texto = cidade + QStringLiteral(", ") + momento.toString(QStringLiteral("dd")) + QStringLiteral(" de ")
                    + br.monthName(momento.date().month(), QLocale::LongFormat) + QStringLiteral(" de ")
                    + momento.toString(QStringLiteral("yyyy"));
    if (comHora)
        texto += QStringLiteral(" às ") + momento.toString(QStringLiteral("hh:mm:ss"));
    return texto;
}

} // namespace kv
