#pragma once
// The data of one XML signature (enveloped, RSA-SHA1, inclusive Canonical
// XML 1.0), carried by every signed document.

#include <QString>

class TSignature
{
public:
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;
    // Whole attribute texts with their leading blank (` Id="..."`),
    // inserted as they are into the Signature and SignatureValue start tags.
    QString IdSignature;
    QString IdSignatureValue;

    void Assign(const TSignature &Source);
    // The Signature element as one text, without blanks between tags.
    QString GetXml() const;
};

namespace kv::xmldsig {
inline constexpr const char *Namespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char *C14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr const char *RsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr const char *Enveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr const char *Sha1 = "http://www.w3.org/2000/09/xmldsig#sha1";
} // namespace kv::xmldsig
