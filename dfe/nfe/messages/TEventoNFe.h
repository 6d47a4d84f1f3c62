#pragma once
// The event model of the NF-e (an act recorded against an authorised
// invoice: correction letter, cancellation, manifestations, EPEC, delivery
// proofs, the tax-reform events...) and the writer of the batch `envEvento`.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/core/TRURoXmlWriter.h"
#include "dfe/core/TSignature.h"
#include "dfe/nfe/ConversaoNFe.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An owning list: New adds an item made with its sub-objects and returns it.
template <typename T>
class TListaEvento
{
public:
    TListaEvento() = default;
    // A copy holds copies of the items, never the same ones.
    TListaEvento(const TListaEvento &outra)
    {
        for (const auto &item : outra.m_itens)
            m_itens.push_back(std::make_unique<T>(*item));
    }
    TListaEvento &operator=(const TListaEvento &outra)
    {
        if (this != &outra) {
            TListaEvento copia(outra);
            m_itens.swap(copia.m_itens);
        }
        return *this;
    }
    TListaEvento(TListaEvento &&) noexcept = default;
    TListaEvento &operator=(TListaEvento &&) noexcept = default;

    T &New()
    {
        m_itens.push_back(std::make_unique<T>());
        return *m_itens.back();
    }
    T &Items(int i) const { return *m_itens.at(static_cast<std::size_t>(i)); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_itens;
};

struct TDestEvento
{
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
};

struct TitemPedidoCollectionItem
{
    double qtdeItem = 0;
    int numItem = 0;
};

struct TautXMLEventoCollectionItem
{
    QString CNPJCPF;
};

struct TdetPagCollectionItem
{
    TdfIndicadorPagamento indPag = ipNenhum;
    TdfFormaPagamento tPag{};
    QString xPag;
    double vPag = 0;
    QDate dPag;
    QString CNPJPag;
    QString UFPag;
    QString CNPJIF;
    TdfBandeiraCartao tBand{};
    QString cAut;
    QString CNPJReceb;
    QString UFReceb;
};

struct TCredPresValor
{
    double pCredPres = 0;
    double vCredPres = 0;
};

struct TgCredPresCollectionItem
{
    int nItem = 0;
    double vBCCredPres = 0;
    TCredPresValor gIBSCredPres;
    TCredPresValor gCBSCredPres;
};

struct TgCreditoCollectionItem
{
    int nItem = 0;
    double vCredIBS = 0;
    double vCredCBS = 0;
};

// The item groups of the tax-reform events: values of IBS and CBS and the
// quantity and unit of the stock they concern (`vIBS`/`vCBS` of the stock
// record only for the loss borne by the supplier).
struct TControleEstoqueEvento
{
    double quantidade = 0;
    QString unidade;
    double vIBS = 0;
    double vCBS = 0;
};

struct TgItemEstoqueCollectionItem
{
    int nItem = 0;
    double vIBS = 0;
    double vCBS = 0;
    TControleEstoqueEvento gControleEstoque;
};

// An item endorsed for export as the event carries it: the item of the
// distribution model with the framing codes (enquad/cEnq, up to four) that
// the current layout adds.
struct TitemAverbadoEvento : TitensAverbadosCollectionItem
{
    QStringList cEnq;
};

class TDetEvento
{
public:
    // The standard condition of use of the correction letter.
    static QString CondicaoUsoPadrao();
    // The same text with its accents, the other one the schema accepts.
    static QString CondicaoUsoPadraoAcentuada();

    QString descEvento;
    QString xCorrecao;
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TdfTipoAutor tpAutor = taEmpresaEmitente;
    QString verAplic;
    QDateTime dhEmi;
    TTipoNF tpNF = tnfSaida;
    QString IE;
    TDestEvento dest;
    double vNF = 0;
    double vICMS = 0;
    double vST = 0;
    TListaEvento<TitemPedidoCollectionItem> itemPedido;
    QString idPedidoCancelado;
    QString chNFeRef;
    QDateTime dhEntrega;
    QString nDoc;
    QString xNome;
    double latGPS = 0;
    double longGPS = 0;
    QString hashComprovante;
    QDateTime dhHashComprovante;
    QString nProtEvento;
    TListaEvento<TautXMLEventoCollectionItem> autXML;
    TdfTipoAutorizacao tpAutorizacao = tauNenhum;
    QDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TdfTipoMotivoInsucesso tpMotivo = tmRecebedorNaoEncontrado;
    QString xJustMotivo;
    QString hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega;
    QString UF;
    TListaEvento<TdetPagCollectionItem> detPag;
    QString tpEventoAut;
    TListaEvento<TgCredPresCollectionItem> gCredPres;
    TListaEvento<TgItemEstoqueCollectionItem> gPerecimento;
    TListaEvento<TgItemEstoqueCollectionItem> gImobilizacao;
    TListaEvento<TgItemEstoqueCollectionItem> gConsumoComb;
    TListaEvento<TgCreditoCollectionItem> gCredito;
    TListaEvento<TgItemEstoqueCollectionItem> gConsumoZFM;
    TListaEvento<TgItemEstoqueCollectionItem> gPerecimentoForn;
    TListaEvento<TgItemEstoqueCollectionItem> gItemNaoFornecido;
    QDate dPrevEntrega;
    // The items endorsed for export (the federal revenue's event 790700).
    TListaEvento<TitemAverbadoEvento> itensAverbados;

    QString getxCondUso() const { return m_xCondUso; }
    // An empty text stores the standard condition.
    void setxCondUso(const QString &texto);
    TIndAceitacao getindAceitacao() const { return m_indAceitacao; }
    void setindAceitacao(TIndAceitacao valor) { m_indAceitacao = valor; }

private:
    QString m_xCondUso;
    TIndAceitacao m_indAceitacao = ia0;
};

class TInfEvento
{
public:
    QString Id;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString CNPJ;
    QString chNFe;
    QDateTime dhEvento;
    TdfTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    // The stored state code, or the one of the access key when it is 0.
    int getcOrgao() const;
    void setcOrgao(int valor) { m_cOrgao = valor; }
    QString TipoEvento() const;
    QString DescEvento() const;

private:
    int m_cOrgao = 0;
};

class TRetInfEvento
{
public:
    QString Id;
    QString CaminhoArquivo;
    TRURoTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TdfTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
    QStringList chNFePend;
    QString XML;
};

struct TInfEventoCollectionItem
{
    TInfEvento InfEvento;
    TSignature signature;
    // Filled by the event-sending service from the authority's answer.
    TRetInfEvento retInfEvento;
};

class TEventoNFe : public TRURoXmlWriter
{
public:
    qint64 idLote = 0;
    TListaEvento<TInfEventoCollectionItem> Evento;
    QString Versao;
    QString XmlGerado;

    bool GerarXml() override;

protected:
    std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() override;

private:
    TRURoXmlNodePtr gerarInfEvento(TInfEvento &ev);
    TRURoXmlNodePtr gerarDetEvento(const TInfEvento &ev);
    void gerarDocumentoAutor(TRURoXmlNode &pai, const QString &documento, const char *idCNPJ,
                             const char *idCPF, const char *alertaCNPJ, const char *alertaCPF);
    void gerarAutor(TRURoXmlNode &det, const TDetEvento &d, const char *id1, const char *id2, const char *id3,
                    bool autorFixo);
    void gerarEPEC(TRURoXmlNode &det, const TInfEvento &ev);
    void gerarItensEstoque(TRURoXmlNode &det, const TListaEvento<TgItemEstoqueCollectionItem> &lista,
                           const char *tag, const char *idV1, const char *idV2, const char *qtdTag,
                           const char *unTag, const char *idQ, const char *idU, int maxQ, bool valoresNoEstoque);
    void alertaMaximo(const QString &tag, int quantos, int maximo);
    void gerarAverbacao(TRURoXmlNode &det, const TInfEvento &ev);
};

// The description of an NF-e event type ("Carta de Correcao" for the
// correction letter); empty for the types without one.
QString DescricaoTipoEventoNFe(TdfTpEvento tipo);

// "yyyy-mm-ddThh:nn:ss" followed by the UTC offset of the state of that code
// at that moment (codes 90 and 91, the national authorities, count as DF).
QString DataHoraEventoComFuso(const QDateTime &momento, int codigoUF);
QString DataHoraEventoComFuso(const QDateTime &momento, const QString &uf);
