#pragma once
// The e-mail component a fiscal-document component mails its documents
// through. The sending itself (SMTP) belongs to the implementation.

#include "platform/util/TRURoComponent.h"

#include <QString>

class QIODevice;

namespace kv {

class ComponenteEmail : public TRURoComponent
{
public:
    using TRURoComponent::TRURoComponent;

    // Empties the addresses, the subject, both bodies and the attachments.
    virtual void Clear() = 0;
    virtual void AddAddress(const QString &email, const QString &nome = QString()) = 0;
    virtual void SetSubject(const QString &assunto) = 0;
    virtual void SetBody(const QString &corpo) = 0;
    // The plain-text alternative of the body.
    virtual void SetAltBody(const QString &corpo) = 0;
    virtual void ClearAttachments() = 0;
    // The stream's content from its start; an unnamed attachment is named
    // by the implementation.
    virtual void AddAttachment(QIODevice *dados, const QString &nome) = 0;
    virtual void AddAttachmentFile(const QString &arquivo) = 0;
    virtual void AddCC(const QString &email) = 0;
    virtual void AddReplyTo(const QString &email) = 0;
    virtual void AddBCC(const QString &email) = 0;
    virtual void Send() = 0;
};

} // namespace kv
