#pragma once
// The writer of one CT-e event request, the "eventoCTe" document that the
// CT-e component signs over "infEvento" and sends. Only the first event of
// the list is written. Nothing in the content makes it fail: values out of
// their rules are written as they are and reported in ListaDeAlertas.

#include "dfe/core/TRURoXmlWriter.h"
#include "dfe/core/TSignature.h"
#include "dfe/cte/messages/EventoCTe.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace cte {

class TInfEventoCollectionItem
{
public:
    TInfEvento InfEvento;
    TSignature signature;
    // Where the CT-e component copies the authority's answer to the event.
    TRetInfEvento RetInfEvento;
};
using TInfEventoCollection = kv::ListaPropria<TInfEventoCollectionItem>;

class TEventoCTe : public TRURoXmlWriter
{
public:
    // The batch number, kept for the caller; never written.
    qint64 idLote = 0;
    TInfEventoCollection Evento;
    // "2.00", "3.00" or "4.00", written as it is in "versao" and
    // "versaoEvento".
    QString Versao;
    // The text of the last GerarXml, without line breaks.
    QString Xml;
    // Versao as a layout, set by every GerarXml (ve200 for an unknown text).
    TVersaoCTe VersaoDF = ve200;

    // Writes the first event (an empty list raises EListError, Xml keeps its
    // text) and stores its Id in the event. Always true.
    bool GerarXml() override;

protected:
    std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() override;

private:
    TRURoXmlNodePtr gerarInfEvento(TInfEvento &ev);
    void gerarDocumentoAutor(TRURoXmlNode &inf, const TInfEvento &ev);
    void gerarDetalhe(TRURoXmlNode &det, const TInfEvento &ev);
    void gerarCCe(TRURoXmlNode &ev, const TDetEvento &d);
    void gerarEPEC(TRURoXmlNode &ev, const TDetEvento &d);
    void gerarGTV(TRURoXmlNode &ev, const TDetEvento &d);
    void gerarParte(TRURoXmlNode &pai, const char *tag, const TInfRemDest &parte, const char *idCNPJ,
                    const char *idCPF, const char *idIE, const char *idUF, const char *idNome);
    void gerarEntrega(TRURoXmlNode &ev, const TDetEvento &d, bool comprovante);
    void gerarInfEntrega(TRURoXmlNode &ev, const TDetEvento &d);
    void gerarVinculoPagamento(TRURoXmlNode &ev, const TDetEvento &d);
    // "IE" only when given: its digits, or "ISENTO"; checked for the state.
    void gerarIE(TRURoXmlNode &pai, const char *id, const QString &ie, const QString &uf);
    // A two-letter state, checked.
    void gerarUF(TRURoXmlNode &pai, const char *id, const char *tag, const QString &uf, int ocorrencias,
                 const QString &descricao);
    void gerarTexto(TRURoXmlNode &pai, const char *id, const char *tag, int min, int max, int ocorrencias,
                    const QString &valor, const QString &descricao = QString());
    // The moment with the offset of the state `uf`, or of the event's state
    // when `uf` is empty.
    void gerarDataHora(TRURoXmlNode &pai, const char *id, const char *tag, const QDateTime &momento,
                       const QString &uf, int min, int max, int ocorrencias,
                       const QString &descricao = QString());
    void alertaMaximo(const char *tag, int quantos, int maximo);

    // The state code of the event being written.
    int m_codigoUF = 0;
};

// "yyyy-mm-ddThh:nn:ss" followed by the UTC offset of the state at that
// moment, whatever the workstation's zone.
QString DataHoraEventoCTe(const QDateTime &momento, const QString &uf);
// The same for a state code (90 and 91, the national authorities, as DF).
QString DataHoraEventoCTe(const QDateTime &momento, int codigoUF);

} // namespace cte
