#pragma once
// Reader of what comes back about a CT-e event: the authority's answer
// (retEventoCTe), the processed event (procEventoCTe: the signed request,
// named eventoCTe or evento, with the answer) and a bare request (eventoCTe
// or evento). The request goes into InfEvento and its signature into
// signature, every answer into retEvento in document order.

#include "dfe/core/TSignature.h"
#include "dfe/cte/messages/EventoCTe.h"

#include <QString>

class TRURoXmlNode;

namespace cte {

class TRetEventoCTe
{
public:
    // Carried for the caller; never filled here.
    qint64 idLote = 0;
    // The "versao" of a processed event.
    QString versao;
    // Of the last answer read.
    TRURoTipoAmbiente tpAmb{};
    // Carried; never filled here.
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    // Carried for the caller (the situation query keeps the processed
    // event's text there).
    QString XML;
    // The document to read.
    QString XmlRetorno;
    // Why the last reading failed.
    QString MsgErro;

    // False, with the reason in MsgErro, for an empty text, one that does
    // not parse or that the parser refuses, a processed event without its
    // request, a document that is no CT-e event, or a value that does not
    // convert; what was read before the failure stays. A second reading
    // adds its answers and detail items to those already there.
    bool LerXml();

private:
    void lerRequisicao(const TRURoXmlNode &evento);
    void lerDetalhe(const TRURoXmlNode &detalhe);
    void lerRetorno(const TRURoXmlNode &inf);
};

} // namespace cte
