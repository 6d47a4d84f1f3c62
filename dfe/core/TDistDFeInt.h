#pragma once
// The document distribution service: the request (distDFeInt) for the
// documents and events of interest to a taxpayer, by sequence number (NSU)
// or by key, and the reply (retDistDFeInt) whose compressed documents
// (docZip) are unpacked, summarised and given the download folder and file
// name under which the caller may store them.

#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TRURoDFe;

class TDistDFeInt
{
public:
    // ElementoEnvolvente encloses the request when not empty (nfeDadosMsg);
    // GrupoConsultaChave and ElementoChave name the key query (consChNFe,
    // chNFe).
    TDistDFeInt(const QString &Versao, const QString &AtributoNamespace, const QString &ElementoEnvolvente,
                const QString &GrupoConsultaChave, const QString &ElementoChave, bool EnviarcUFAutor);

    TRURoTipoAmbiente tpAmb = taHomologacao;
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chDFe;

    // CNPJCPF is normalised in place: 11 characters make a CPF, 14 a CNPJ.
    QString GerarXML();

private:
    QString m_versao;
    QString m_atributoNamespace;
    QString m_elementoEnvolvente;
    QString m_grupoConsultaChave;
    QString m_elementoChave;
    bool m_enviarcUFAutor;
};

// Summary of a document.
class TresDFe
{
public:
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QDateTime dhEmi;
    TTipoNF tpNF = tnfEntrada;
    kv::DecimalFixo vNF;
    QString digVal;
    QDateTime dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = sit1;
};

// Summary of an event.
class TresEvento
{
public:
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento;
    TdfTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto;
    QString nProt;
};

class TDetEventoCTe
{
public:
    QString chCTe;
    TModal modal = mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

class TDetEventoEmit
{
public:
    QString CNPJ;
    QString IE;
    QString xNome;
};

class TitensAverbadosCollectionItem
{
public:
    QDateTime dhEmbarque;
    QDateTime dhAverbacao;
    QString nDue;
    int nItem = 0;
    int nItemDue = 0;
    double qItem = 0;
    int motAlteracao = 0;
};

class TprocEvento_DetEvento
{
public:
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    int tpAutor = 0;
    QString verAplic;
    TDetEventoCTe CTe;
    // The "emit" group; the name itself is taken by Qt.
    TDetEventoEmit emit_;
    std::vector<TitensAverbadosCollectionItem> itensAverbados;
};

class TprocEvento_RetInfEvento
{
public:
    QString Id;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TdfTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QDateTime dhRegEvento;
    QString nProt;
};

class TprocEvento
{
public:
    QString Id;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    // CNPJ or CPF of the author.
    QString CNPJ;
    QString chDFe;
    QDateTime dhEvento;
    TdfTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

class TdocZipCollectionItem
{
public:
    QString NSU;
    TSchemaDFe schema = schresNFe;
    // The content as received (Base64 of a gzip or zlib stream).
    QString InfZip;
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    // The document with the UTF-8 declaration in front.
    QString XML;
    // Download folder + "/" + file name.
    QString NomeArq;
    // Why the document was not read (it unpacks to more than the limit);
    // XML and NomeArq stay empty then.
    QString MsgErro;
};

class TdocZipCollection
{
public:
    int Count() const { return static_cast<int>(m_itens.size()); }
    TdocZipCollectionItem *GetItem(int Index) const { return m_itens.at(static_cast<std::size_t>(Index)).get(); }
    TdocZipCollectionItem *New();
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TdocZipCollectionItem>> m_itens;
};

class TRetDistDFeInt
{
public:
    // The component gives the download folders; SufixoTag is "NFe" or "CTe".
    TRetDistDFeInt(TRURoDFe *AOwner, const QString &SufixoTag);

    QString XmlResposta;

    QString versao;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp;
    QString ultNSU;
    QString maxNSU;
    TdocZipCollection docZip;
    // The most bytes one document may unpack to: a small compressed text can
    // unpack to gigabytes.
    qint64 TamanhoMaximoDocumento;

    // Why the reply could not be read whole, naming what failed; empty when
    // it was.
    QString MsgErro;

    // Creates the download folders while reading. False on any failure
    // (invalid XML, unknown schema, bad Base64 or compression, a folder that
    // cannot be made), with MsgErro set and ultNSU and maxNSU left empty, so
    // that nobody goes on past the documents not read; the documents read
    // before it stay. A document refused alone (oversized, or refused by the
    // guarded parser) is no failure of the reply: its item carries MsgErro.
    bool LerXml();

private:
    TRURoDFe *m_owner;
    QString m_sufixo;
};

// The log lines of a distribution answer and the message of a failed
// call, the same for every document kind.
QString MensagemLogDistribuicao(const TRetDistDFeInt &r);
QString MensagemErroDistribuicao();

namespace kv {
// The bytes of a gzip or zlib stream; raises kv::BaseException for data
// that is neither. Unpacking stops past tamanhoMaximo bytes: with excedeu
// given it is set and nothing is returned, otherwise that raises too.
QByteArray descompactar(const QByteArray &dados, qint64 tamanhoMaximo, bool *excedeu = nullptr);
// The data as a gzip stream.
QByteArray compactarGzip(const QByteArray &dados);
} // namespace kv
