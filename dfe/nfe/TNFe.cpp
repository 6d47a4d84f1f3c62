/*
 * Gives the issuer and recipient addresses the country name BRASIL, with its code, when a note is
 * built.
 */
#include "dfe/nfe/TNFe.h"

TNFe::TNFe()
{
    emit_.enderEmit.cPais = 1058;
    emit_.enderEmit.xPais = QStringLiteral("BRASIL");
    dest.enderDest.cPais = 1058;
    dest.enderDest.xPais = QStringLiteral("BRASIL");
}
