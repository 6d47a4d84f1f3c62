#pragma once
// The CT-e event: one request (TInfEvento with its detail TDetEvento) and
// the authority's answer to it (TRetInfEvento). The request writer
// (TEventoCTe.h) writes them, the reply reader (TRetEventoCTe.h) fills them.
// Fields are named after the XML tags; money is kv::DecimalFixo; date-times
// carry no zone (the writer adds the offset of the state of the event).
//
// These are the CT-e's own classes: the NF-e event classes of the same names
// live outside the namespace cte and never meet them.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/ListaPropria.h"
#include "dfe/cte/ConteudoCTe.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace cte {

// The lists of the event model: owning lists that copy their items, since
// the CT-e component copies its events into the writer of each sending.
template <typename T>
class ListaEvento : public kv::ListaPropria<T>
{
public:
    ListaEvento() = default;
    ListaEvento(const ListaEvento &outra) : kv::ListaPropria<T>() { copiar(outra); }
    ListaEvento &operator=(const ListaEvento &outra)
    {
        if (this != &outra) {
            this->Clear();
            copiar(outra);
        }
        return *this;
    }

private:
    void copiar(const ListaEvento &outra)
    {
        for (const T &item : outra)
            *this->New() = item;
    }
};

// One change of a correction letter.
class TInfCorrecaoCollectionItem
{
public:
    QString grupoAlterado;
    QString campoAlterado;
    QString valorAlterado;
    // The item whose group was changed; 0 when not given.
    int nroItemAlterado = 0;
};
using TInfCorrecaoCollection = ListaEvento<TInfCorrecaoCollectionItem>;

// One kind of cash of a GTV.
class TInfEspecieCollectionItem
{
public:
    TtpEspecie tpEspecie{};
    kv::DecimalFixo vEspecie;
};
using TInfEspecieCollection = ListaEvento<TInfEspecieCollectionItem>;

// A party of a GTV, or the issuer of an MDF-e related event.
class TInfRemDest
{
public:
    QString CNPJCPF;
    QString IE;
    QString UF;
    QString xNome;
};

class TInfGTVCollectionItem
{
public:
    QString nDoc;
    QString id;
    QString serie;
    QString subserie;
    QDate dEmi;
    // Check digit.
    int nDV = 0;
    // A quantity, written with four places.
    kv::DecimalFixo qCarga;
    TInfEspecieCollection infEspecie;
    TInfRemDest rem;
    TInfRemDest dest;
    QString placa;
    QString UF;
    QString RNTRC;
};
using TInfGTVCollection = ListaEvento<TInfGTVCollectionItem>;

// An NF-e delivered (44-digit key).
class TInfEntregaCollectionItem
{
public:
    QString chNFe;
};
using TInfEntregaCollection = ListaEvento<TInfEntregaCollectionItem>;

// The MDF-e of the events that the authority records about one.
class TMDFe
{
public:
    QString chMDFe;
    TModal modal{};
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

// The payment a payment-link event ties to the CT-e: the document's linked
// payment (nPag and idTransacao written as attributes).
using Tpgto = TpgtoCollectionItem;

// The detail of an event. The writer writes, for each event type, the
// fields that type uses; the reader reads every field whose tag it finds.
class TDetEvento
{
public:
    // The conditions of use of the CT-e correction letter: the fixed text
    // (572 characters, no accents) that the event schema accepts.
    static QString CondicaoUsoCTe();

    // Filled by the reader; the writer writes TInfEvento::DescEvento().
    QString descEvento;
    QString nProt;
    QString xJust;
    // Written as "xObs".
    QString xOBS;
    kv::DecimalFixo vICMS;
    kv::DecimalFixo vICMSST;
    kv::DecimalFixo vTPrest;
    kv::DecimalFixo vCarga;
    // The EPEC's service taker.
    Ttoma toma{};
    // The taker's state; the delivery events take their offset from it too.
    QString UF;
    QString CNPJCPF;
    // Registration, or "ISENTO".
    QString IE;
    TModal modal{};
    QString UFIni;
    QString UFFim;
    // Carried; the writer always writes the normal kind.
    TtpCTe tpCTe{};
    QDateTime dhEmi;
    QString xRegistro;
    QString nDoc;
    TInfCorrecaoCollection infCorrecao;
    TInfGTVCollection infGTV;
    QDateTime dhEntrega;
    QString xNome;
    double latitude = 0;
    double longitude = 0;
    // 28 characters.
    QString hashEntrega;
    QDateTime dhHashEntrega;
    TInfEntregaCollection infEntrega;
    QString nProtCE;
    QDateTime dhTentativaEntrega;
    int nTentativa = 0;
    TtpMotivo tpMotivo{};
    // Written only for the fourth reason.
    QString xJustMotivo;
    QString hashTentativaEntrega;
    QDateTime dhHashTentativaEntrega;
    QString nProtIE;
    // Read only: the events the authority records about MDF-e and passages.
    TMDFe MDFe;
    // XML emit.
    TInfRemDest emit_;
    int cUFTransito = 0;
    int cUnidFiscal = 0;
    QString xUnidFiscal;
    QDateTime dhPass;
    QString CPFFunc;
    QString xFunc;
    QString tpTransm;
    QString tpSentido;
    QString placa;
    QString chMDFe;
    QString SegCodBarras;
    Tpgto pgto;
    QString nProtVincPgto;

    // Always the fixed conditions of use, whatever was assigned.
    QString getxCondUso() const { return CondicaoUsoCTe(); }
    void setxCondUso(const QString &) {}
};

// One event request.
class TInfEvento
{
public:
    // "ID" + event code + key + sequence, made by the writer.
    QString Id;
    TRURoTipoAmbiente tpAmb{};
    // The author's document; empty takes the issuer's from the key.
    QString CNPJ;
    // 44 digits; a prefix such as "CTe" is tolerated.
    QString chCTe;
    QDateTime dhEvento;
    TdfTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    // Filled by the reader from the attribute "versaoEvento".
    QString versaoEvento;
    TDetEvento detEvento;

    // The stored authority code or, when it is 0, the state code of the
    // key's first two digits (0 when they are no number).
    int getcOrgao() const;
    void setcOrgao(int valor) { m_cOrgao = valor; }
    // The six-digit code of tpEvento (dfTpEventoToStr).
    QString TipoEvento() const;
    // The fixed description of tpEvento; empty for a type without one.
    QString DescEvento() const;

private:
    int m_cOrgao = 0;
};

// The authority's answer to one event.
class TRetInfEvento
{
public:
    QString Id;
    TRURoTipoAmbiente tpAmb{};
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chCTe;
    TdfTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QDateTime dhRegEvento;
    QString nProt;
    // The answer's infEvento as read; the CT-e component puts the processed
    // event there, and the path of its file in NomeArquivo.
    QString XML;
    QString NomeArquivo;
};

class TRetInfeventoCollectionItem
{
public:
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = kv::ListaPropria<TRetInfeventoCollectionItem>;

// The fixed description of a CT-e event type, without accents ("Carta de
// Correcao"); empty for a type without one.
QString DescricaoTipoEventoCTe(TdfTpEvento tipo);

// The child of detEvento that holds the detail of a type, with the field id
// of its descEvento where the writer writes that type (null for the types
// that are only read, the authority's own events).
struct DetalheEventoCTe
{
    TdfTpEvento tipo;
    const char *elemento;
    const char *idDescricao;
};
// Null for a type without a detail element.
const DetalheEventoCTe *DetalheDoEventoCTe(TdfTpEvento tipo);

} // namespace cte
