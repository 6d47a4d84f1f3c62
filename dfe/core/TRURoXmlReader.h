#pragma once
// Base of every fiscal XML reader, and the conversion of a node's text by
// field kind.

#include "dfe/core/TRURoFormatoCampo.h"
#include "dfe/core/TRURoXmlDocument.h"

#include <QString>
#include <QVariant>

#include <memory>

class TSignature;

class TRURoXmlReader
{
public:
    TRURoXmlReader();
    virtual ~TRURoXmlReader();

    TRURoXmlReader(const TRURoXmlReader &) = delete;
    TRURoXmlReader &operator=(const TRURoXmlReader &) = delete;

    // The XML text to read.
    QString Arquivo;
    TRURoXmlDocument *Document() const { return m_document.get(); }

    // Reads Arquivo into the model; false when it could not.
    virtual bool LerXml() = 0;
    // LerConteudoNo; descendants may convert the texts further.
    virtual QVariant ObterConteudo(const TRURoXmlNode *no, TRURoFormatoCampo Tipo);
    // The child "CNPJ", or the child "CPF" when that is blank.
    QString LerCNPJCPF(const TRURoXmlNode *no);

private:
    std::unique_ptr<TRURoXmlDocument> m_document;
};

// The trimmed text of the node converted by kind; a missing node reads as
// an empty text. Texts give QString, integers int / qint64, decimals
// double, dates QDateTime (null when empty), times QTime, logical kinds
// bool. Dates and times that cannot be read raise kv::EConvertError.
QVariant LerConteudoNo(const TRURoXmlNode *no, TRURoFormatoCampo Tipo);
// The trimmed value; empty for a missing attribute.
QString LerConteudoAtributo(const TRURoXmlAttribute *atributo);
QString LerCNPJCPF(const TRURoXmlNode *no);
// Fills the signature from a Signature element ("ds:" prefixes accepted);
// a missing part leaves its field empty.
void LerAssinatura(const TRURoXmlNode *no, TSignature &Signature);
// The same from the Signature element under the root of a signed text.
void LerAssinaturaDoTexto(const QString &xml, TSignature &Signature);
// "True" for "true" in any letter case, else "False".
QString StrToBoolTexto(const QString &Texto);
