#pragma once
// The CT-e situation query (consSitCTe) and the reader of the authority's
// answer to it (retConsSitCTe): the status, the CT-e's authorisation protocol, the
// answer to a cancellation and every processed event registered for it.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/ListaPropria.h"
#include "dfe/core/TProcDFe.h"
#include "dfe/cte/messages/TRetEventoCTe.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace cte {

// The situation query of one CT-e (consSitCTe).
class TConsSitCTe
{
public:
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString chCTe;
    QString versao;

    // No XML declaration and no whitespace between the elements; the key
    // is escaped, never spliced raw.
    QString GerarXML() const;
};

class TRetCancCTe
{
public:
    TRURoTipoAmbiente tpAmb{};
    QDateTime dhRecbto;
    // 0 when the answer held no cancellation.
    int cStat = 0;
    int cUF = 0;
    QString chCTe;
    QString verAplic;
    // The cancellation protocol.
    QString nProt;
    QString xMotivo;
};

class TRetEventoCTeCollectionItem
{
public:
    TRetEventoCTe RetEventoCTe;
};
using TRetEventoCTeCollection = kv::ListaPropria<TRetEventoCTeCollectionItem>;

class TRetConsSitCTe
{
public:
    // The path or text of the CT-e, handed to the protocol holder.
    explicit TRetConsSitCTe(const QString &documento = QString());

    QString versao;
    TRURoTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chCTe;
    // Filled for the statuses that carry a protocol.
    TProcDFe protCTe;
    TRetCancCTe retCancCTe;
    QString nRec;
    // The protCTe element as it stands in the answer.
    QString XMLprotCTe;
    // Absent until the first reading; every reading makes a new one.
    std::unique_ptr<TRetEventoCTeCollection> procEventoCTe;
    // The answer to read.
    QString XmlRetorno;
    // Why the last reading failed.
    QString MsgErro;

    // False, with the reason in MsgErro, for an empty text, one that does
    // not parse or that the parser refuses, or a protocol of an unknown
    // environment; what was read before stays. A processed event that its
    // own reader refuses stays in the list with what that reader got.
    bool LerXml();
};

} // namespace cte
