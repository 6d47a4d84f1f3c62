/*
 * Maps TSituacaoCPR to its stored letter and back. For unknown values the two directions are not
 * inverse: the empty text from an unknown code reads back as authorised.
 */
#include "finance/payables/TiposCPR.h"

QString SituacaoCPRParaTexto(int situacao)
{
    switch (situacao) {
    case sitAutorizada:
        return QStringLiteral("A");
    case sitPendente:
        return QStringLiteral("P");
    default:
        return QString();
    }
}

int SituacaoCPRDeTexto(const QString &texto)
{
    return texto.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0 ? sitPendente : sitAutorizada;
}
