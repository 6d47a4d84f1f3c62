/*
 * Maps the component's font choice to a family name, with Times New Roman for every unlisted
 * value.
 */
#include "dfe/nfe/danfe/TFonte.h"

TFonte::TFonte(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
    SetName(QStringLiteral("Fonte"));
}

QString TFonte::Familia() const
{
    switch (Nome) {
    case nfCourierNew: return QStringLiteral("Courier New");
    case nfArial: return QStringLiteral("Arial");
    case nfTimesNewRoman: break;
    }
    return QStringLiteral("Times New Roman");
}
