#pragma once
// The XML signature and schema back-end on libxml2: an enveloped XML-DSig
// signature over the element identified by its Id (canonicalised, digested
// and signed through the facade's certificate back-end), its verification,
// and validation against an XML schema file.

#include "dfe/core/TDFeSSL.h"

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL *AOwner);

    QString Assinar(const QString &ConteudoXML, const QString &docElement, const QString &infElement,
                    const QString &SignatureNode, const QString &SelectionNamespaces, const QString &IdSignature,
                    const QString &IdAttr, const QString &IdSignatureValue) override;
    bool Validar(const QString &ConteudoXML, const QString &ArqSchema, QString &MsgErro) override;
    bool ValidarAssinatura(const QString &ConteudoXML, QString &MsgErro, const QString &infElement,
                           const QString &SignatureNode = QString(),
                           const QString &SelectionNamespaces = QString()) override;

    // Whatever the caller gave: "Signature" in the XML-DSig namespace.
    virtual void AjustarNomeAssinatura(QString &SignatureNode, QString &SelectionNamespaces);

private:
    // Every call: the library keeps its error handler per thread.
    void inicializar();
};
