#pragma once
// The batch-receipt query (consReci) and its reply with the protocols of
// the batch's documents.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TGerador.h"
#include "dfe/core/TLeitor.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TConsReciDFe
{
public:
    TConsReciDFe(const QString &Versao, const QString &AtributoNamespace, const QString &SufixoTag);

    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString nRec;
    TGerador Gerador;

    // The XML is the generator's text; false when a field rule was broken
    // (a receipt number that is not 15 digits), the XML being written all
    // the same.
    bool GerarXML();

private:
    QString m_versao;
    QString m_atributoNamespace;
    QString m_sufixoTag;
};

// The protocol of one document of the batch.
class TProtDFeCollectionItem
{
public:
    QString Id;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // The whole protocol element.
    QString XMLprotDFe;
    int cMsg = 0;
    QString xMsg;
};

class TProtDFeCollection
{
public:
    int Count() const { return static_cast<int>(m_itens.size()); }
    TProtDFeCollectionItem *GetItem(int Index) const { return m_itens.at(static_cast<std::size_t>(Index)).get(); }
    TProtDFeCollectionItem *New();
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TProtDFeCollectionItem>> m_itens;
};

class TRetConsReciDFe
{
public:
    explicit TRetConsReciDFe(const QString &SufixoTag);

    // The reply text is the reader's Arquivo.
    TLeitor Leitor;

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    // Filled only for a processed batch (cStat 104).
    TProtDFeCollection ProtDFe;

    bool LerXml();

private:
    QString m_sufixoTag;
};
