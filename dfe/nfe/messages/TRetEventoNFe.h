#pragma once
// Reader of what comes back about events: the authority's answer to a batch
// (retEnvEvento), a processed event (procEventoNFe), the batch itself
// (envEvento), a single evento, and the NFeDFe wrapper of a processed event.

#include "dfe/nfe/messages/TEventoNFe.h"

class TRURoXmlNode;

struct TRetInfEventoCollectionItem
{
    TRetInfEvento RetInfEvento;
};

class TRetEventoNFe
{
public:
    qint64 idLote = 0;
    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cOrgao = 0;
    QString xMotivo;
    TListaEvento<TRetInfEventoCollectionItem> retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    QString XmlEvento;
    QString TextoXml;
    // Why the last reading failed.
    QString MsgErro;

    // False, with the reason in MsgErro, for an empty text, a document that
    // is no NF-e event, or any error while reading (what was read before
    // stays); a second reading adds to what is there.
    bool LerXml();

private:
    void lerInfEvento(const TRURoXmlNode *evento);
    void lerDetEvento(const TRURoXmlNode *det);
    void lerRetorno(const TRURoXmlNode &no);
};
