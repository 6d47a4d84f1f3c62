// The SMTP mail component against a plain SMTP server of the test.

#include "dfe/core/ComponenteEmailSmtp.h"

#include "dfe/core/ERURoDFeException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorSmtp.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The base64 body parts of a message, decoded, in order: each starts after
// the blank line that ends its headers and runs to the next boundary.
QStringList partes(const QByteArray &mensagem)
{
    QStringList saida;
    // Fora is outside any base64 part, Cabecalho is inside its headers up to the blank line, and
    // Corpo is collecting the encoded lines.
    enum { Fora, Cabecalho, Corpo } estado = Fora;
    QByteArray atual;
    for (QByteArray linha : mensagem.split('\n')) {
        // trimmed() also removes the CR of the CRLF line ends, so the blank line after the headers
        // reads as empty.
        linha = linha.trimmed();
        if (linha.startsWith("Content-Transfer-Encoding: base64")) {
            estado = Cabecalho;
        } else if (estado == Cabecalho && linha.isEmpty()) {
            estado = Corpo;
            atual.clear();
        } else if (estado == Corpo && (linha.startsWith("--") || linha.isEmpty())) {
            saida << QString::fromUtf8(QByteArray::fromBase64(atual));
            estado = Fora;
        } else if (estado == Corpo) {
            atual += linha;
        }
    }
    // A message that ends inside a body still yields that part.
    if (estado == Corpo)
        saida << QString::fromUtf8(QByteArray::fromBase64(atual));
    return saida;
}

} // namespace

TEST(ComponenteEmailSmtp, SendsOneMessageWithItsAddressesHeadersAndBody)
{
    kv::test::ServidorSmtp servidor;
    {
        kv::ComponenteEmailSmtp mail;
        mail.Host = QStringLiteral("127.0.0.1");
        mail.Port = servidor.porta();
        mail.From = QStringLiteral("cobranca@kelvora.test");
        mail.FromName = QStringLiteral("Régua de Cobrança");
        mail.ReadingConfirmation = true;
        mail.AddAddress(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Cliente"));
        mail.AddBCC(QStringLiteral("copia@exemplo.test"));
        // A line break typed into the subject must not become a header.
        mail.SetSubject(QStringLiteral("Aviso\r\nBcc: intruso@exemplo.test"));
        mail.SetBody(QStringLiteral("Olá, sua fatura vence amanhã."));
        QBuffer xml;
        xml.setData("<nfe/>");
        mail.AddAttachment(&xml, QStringLiteral("nota.xml"));
        mail.Send();
    }
    EXPECT_TRUE(servidor.comandos.contains("MAIL FROM:<cobranca@kelvora.test>"));
    EXPECT_TRUE(servidor.comandos.contains("RCPT TO:<cliente@exemplo.test>"));
    // The BCC address gets an RCPT TO command like any recipient.
    EXPECT_TRUE(servidor.comandos.contains("RCPT TO:<copia@exemplo.test>"));
    const QByteArray &m = servidor.mensagem;
    EXPECT_TRUE(m.contains("\r\nTo: Cliente <cliente@exemplo.test>\r\n")) << m.constData();
    // The CR and the LF each become a space, so two spaces separate "Aviso" from "Bcc", and the
    // whole text stays in the one Subject header.
    EXPECT_TRUE(m.contains("Subject: Aviso  Bcc: intruso@exemplo.test\r\n"));
    EXPECT_FALSE(m.contains("\r\nBcc:"));
    EXPECT_FALSE(m.contains("copia@exemplo.test"));  // blind copies stay out of the headers
    EXPECT_TRUE(m.contains("Disposition-Notification-To: "));
    // The non-ASCII sender name goes out as a UTF-8 base64 encoded-word.
    EXPECT_TRUE(m.startsWith("From: =?UTF-8?B?" + QStringLiteral("Régua de Cobrança").toUtf8().toBase64()));
    EXPECT_TRUE(m.contains("filename=\"nota.xml\""));
    // Body then attachment, decoded in the order they appear in the message.
    EXPECT_EQ(partes(m), (QStringList{QStringLiteral("Olá, sua fatura vence amanhã."), QStringLiteral("<nfe/>")}));
}

TEST(ComponenteEmailSmtp, RefusesBadAddressesAndReportsAFailedConnection)
{
    kv::ComponenteEmailSmtp mail;
    // Cases: an empty address, a CRLF trying to add a command, a space, and angle brackets.
    for (const char *ruim : {"", "a@b.test\r\nRCPT TO:<x@y>", "a b@c.test", "<a@b.test>"})
        EXPECT_THROW(mail.AddAddress(QString::fromLatin1(ruim)), ERURoDFeException) << ruim;

    mail.Host = QStringLiteral("127.0.0.1");
    // A port with nothing listening, so the connection itself fails.
    mail.Port = kv::test::ServidorTcp::portaFechada();
    mail.From = QStringLiteral("cobranca@kelvora.test");
    mail.TimeOut = 5;
    EXPECT_THROW(mail.Send(), ERURoDFeException);  // no recipient yet
    mail.AddAddress(QStringLiteral("cliente@exemplo.test"));
    try {
        mail.Send();
        ADD_FAILURE() << "sent to a closed port";
    } catch (const ERURoDFeException &e) {
        // A connection failure comes out as ERURoDFeException with this fixed prefix, not as a raw
        // socket error.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao enviar e-mail: "))) << e.message().toStdString();
    }
}
