#pragma once
// The situation query of one invoice by its access key: the request
// consSitNFe and the reader of its answer retConsSitNFe.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TProcDFe.h"
#include "dfe/nfe/messages/TRetEventoNFe.h"

#include <QDateTime>
#include <QString>

class TConsSitNFe
{
public:
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString chNFe;
    QString versao;

    void GerarXml(QString &xml) const;
};

class TRetCancNFe
{
public:
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QDateTime dhRecbto;
    int cStat = 0;
    int cUF = 0;
    QString chNFe;
    QString verAplic;
    QString nProt;
    QString xMotivo;
};

struct TRetEventoNFeCollectionItem
{
    TRetEventoNFe RetEventoNFe;
};

class TRetConsSitNFe
{
public:
    // The protocol holder is made with the given document text or path.
    explicit TRetConsSitNFe(const QString &documento = QString());

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chNFe;
    TProcDFe protNFe;
    TRetCancNFe retCancNFe;
    QString nRec;
    QString XmlProtNFe;
    TListaEvento<TRetEventoNFeCollectionItem> procEventoNFe;
    QString TextoXml;

    bool LerXml();
};
