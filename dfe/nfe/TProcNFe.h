#pragma once
// The authorisation protocol of one NF-e, as the tax authority returned it,
// and the texts the processed document nfeProc is assembled from.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TGerador.h"

#include <QDateTime>
#include <QString>

class TProcNFe
{
public:
    // Alert list and output text of the nfeProc assembly.
    TGerador Gerador;
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;
    TRURoTipoAmbiente tpAmb = taProducao;
    // Its first two letters name the authorising state ("SV" for the
    // contingency authorisers).
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // Layout version of protNFe and nfeProc as text ("4.00").
    QString versao;
    int cMsg = 0;
    QString xMsg;
    QString XML_NFe;
    QString XML_Prot;
};
