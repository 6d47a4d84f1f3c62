/*
 * Holds the XML-DSig values of a signed document, copies them field by field and writes them back
 * as one Signature element in text form. GetXml produces the same element shape, with enveloped
 * and C14N transforms and RSA-SHA1 over SHA-1, that the writer builds as nodes.
 */
#include "dfe/core/TSignature.h"

#include "platform/util/Texto.h"

void TSignature::Assign(const TSignature &Source)
{
    // Assign copies all six fields, the two Id texts included.
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
    IdSignature = Source.IdSignature;
    IdSignatureValue = Source.IdSignatureValue;
}

QString TSignature::GetXml() const
{
    using namespace kv::xmldsig;
    const auto l = [](const char *s) { return QLatin1StringView(s); };
    // The values are escaped: a text put between tags must stay text.
    return QStringLiteral("<Signature xmlns=\"") + l(Namespace) + QLatin1Char('"') + IdSignature +
           QStringLiteral("><SignedInfo><CanonicalizationMethod Algorithm=\"") + l(C14N) +
           QStringLiteral("\" /><SignatureMethod Algorithm=\"") + l(RsaSha1) +
           QStringLiteral("\" /><Reference URI=\"") + kv::escaparXml(URI) +
           QStringLiteral("\"><Transforms><Transform Algorithm=\"") + l(Enveloped) +
           QStringLiteral("\" /><Transform Algorithm=\"") + l(C14N) +
           QStringLiteral("\" /></Transforms><DigestMethod Algorithm=\"") + l(Sha1) +
           QStringLiteral("\"/><DigestValue>") + kv::escaparXml(DigestValue) +
           QStringLiteral("</DigestValue></Reference></SignedInfo><SignatureValue") + IdSignatureValue +
           QLatin1Char('>') + kv::escaparXml(SignatureValue) +
           QStringLiteral("</SignatureValue><KeyInfo><X509Data><X509Certificate>") +
           kv::escaparXml(X509Certificate) + QStringLiteral("</X509Certificate></X509Data></KeyInfo></Signature>");
}
