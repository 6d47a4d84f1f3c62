#pragma once
// The authorisation protocol of one CT-e, CT-e OS, GTV-e or simplified
// CT-e, and the builder of the processed document (cteProc, cteOSProc,
// GTVeProc or cteSimpProc) that joins the signed document with it.
//
// GerarXML works from the texts XMLCTe and XMLProt when either is given;
// otherwise from the document file ArquivoCTe with a protocol taken from a
// receipt answer (ArquivoRetConsReci), a situation answer
// (ArquivoRetConsSit) or the object's own fields. The answers are untrusted:
// a file the shared XML parser refuses (a document type declaration, too
// large or too deeply nested, not well formed) is an alert. Every problem
// is an alert line in Gerador.ListaDeAlertas and the result is true only
// when there is none; the processed document is then in
// Gerador.ArquivoFormatoXML. Nothing is raised.
//
// Inside TCTe the same class is the protocol group protCTe, which the
// reader fills and which never builds anything.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/TGerador.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TProcCTe
{
public:
    TGerador Gerador;
    QString ArquivoCTe;
    QString ArquivoRetConsReci;
    QString ArquivoRetConsSit;

    TRURoTipoAmbiente tpAmb{};
    QString verAplic;
    // The 44-digit access key.
    QString chCTe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // The Id attribute of infProt.
    QString Id;
    // The layout version of the versao attributes ("4.00").
    QString versao;
    int cMsg = 0;
    QString xMsg;
    // The signed document and the protCTe element.
    QString XMLCTe;
    QString XMLProt;

    bool GerarXML();

private:
    QString protocoloDosCampos() const;
    QString protocoloDoRecibo();
    QString protocoloDaSituacao();
    void envolver();
};

} // namespace cte
