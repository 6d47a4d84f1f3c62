#pragma once
// The reply to a batch submission, with the receipt of the batch.

#include "dfe/core/ConversaoFiscal.h"

#include <QDateTime>
#include <QString>

class TInfRec
{
public:
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0;
};

class TretEnvDFe
{
public:
    QString XmlResposta;

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    int cStat = 0;
    int cUF = 0;
    QString verAplic;
    QString xMotivo;
    TInfRec infRec;

    bool LerXml();
};
