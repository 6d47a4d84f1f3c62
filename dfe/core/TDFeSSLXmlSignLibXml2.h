#pragma once
// The XML signature and schema back-end on libxml2: an enveloped XML-DSig
// signature over the element identified by its Id (canonicalised, digested
// and signed through the facade's certificate back-end), its verification,
// and validation against an XML schema file.

#include "dfe/core/TDFeSSL.h"

#include <QByteArray>

#include <optional>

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

    // A text in the form this system writes is signed as it is read, without
    // a parsed tree; any other through the tree. Both give the same text:
    // turned off, every text goes through the tree (to compare the two).
    void UsarLeituraDireta(bool usar);

private:
    // Every call: the library keeps its error handler per thread.
    void inicializar();
    std::optional<QByteArray> assinarTexto(const QByteArray &texto, const QString &docElement,
                                           const QString &infElement, const QString &uri);
    QByteArray assinarArvore(const QByteArray &texto, const QString &docElement, const QString &infElement,
                             const QString &nomeAssinatura, const QString &nsAssinatura, const QString &IdSignature,
                             const QString &IdSignatureValue, const QString &uri);

    bool m_leituraDireta = true;
};
