#pragma once
// The authorisation protocol of one NF-e, as the tax authority returned it,
// and the texts the processed document nfeProc is assembled from.
//
// GerarXML joins a signed NF-e with its protocol: from the texts XML_NFe and
// XML_Prot when either is given, otherwise from the NF-e file PathNFe and a
// protocol taken from a receipt answer (PathRetConsReciNFe), a situation
// answer (PathRetConsSitNFe) or the object's own fields. Every problem is an
// alert line in Gerador.ListaDeAlertas; the result is true, and the text is
// in Gerador.ArquivoFormatoXML, only when there is none.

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

    // Never raises; on false the output is empty.
    bool GerarXML();
};
