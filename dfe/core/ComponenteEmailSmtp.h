#pragma once
// The e-mail component over SMTP (libcurl): one message with its addresses,
// subject, body (with an optional plain-text alternative) and attachments,
// sent synchronously. "SSL" connects with TLS from the start; "TLS" asks the
// server to switch to TLS (STARTTLS) and fails when it cannot.

#include "dfe/core/ComponenteEmail.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

class ComponenteEmailSmtp : public ComponenteEmail
{
public:
    using ComponenteEmail::ComponenteEmail;

    QString Host;
    int Port = 25;
    QString Username;
    QString Password;
    QString From;
    QString FromName;
    bool SetSSL = false;
    bool SetTLS = false;
    // Asks the recipient's program for a reading confirmation.
    bool ReadingConfirmation = false;
    // Seconds for connecting and for the whole dialogue.
    int TimeOut = 60;

    void Clear() override;
    void AddAddress(const QString &email, const QString &nome = QString()) override;
    void SetSubject(const QString &assunto) override;
    void SetBody(const QString &corpo) override;
    void SetAltBody(const QString &corpo) override;
    void ClearAttachments() override;
    void AddAttachment(QIODevice *dados, const QString &nome) override;
    void AddAttachmentFile(const QString &arquivo) override;
    void AddCC(const QString &email) override;
    void AddReplyTo(const QString &email) override;
    void AddBCC(const QString &email) override;
    // Raises ERURoDFeException with the server's or the connection's reason.
    void Send() override;

    // The message as it goes after DATA (for the tests and for logging).
    QByteArray Mensagem() const;

private:
    struct Anexo {
        QString nome;
        QByteArray dados;
    };
    struct Endereco {
        QString email;
        QString nome;
    };
    std::vector<Endereco> m_para;
    QStringList m_cc;
    QStringList m_bcc;
    QStringList m_responderA;
    QString m_assunto;
    QString m_corpo;
    QString m_corpoAlternativo;
    std::vector<Anexo> m_anexos;
};

} // namespace kv
