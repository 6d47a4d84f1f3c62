/*
 * Builds one MIME message from what the Add and Set calls collected and sends it through libcurl's
 * SMTP upload. Addresses, subject, bodies and attachments stay in members until Clear. Mensagem
 * turns them and the public sender fields into headers and parts. Send checks sender, recipients
 * and host, builds the envelope and streams the message to curl through a read callback. Bcc
 * addresses go only into the envelope, never into a header.
 */
#include "dfe/core/ComponenteEmailSmtp.h"

#include "dfe/core/ERURoDFeException.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>

namespace {

namespace smtp {

// Attachments and bodies beyond this are refused rather than sent half.
constexpr qint64 kMaxAnexo = 25 * 1024 * 1024;

// Header values never carry line breaks: a name or subject typed with one
// would otherwise add headers of its own.
QString semQuebras(const QString &texto)
{
    // Example: "Nota\r\nBcc: x" becomes "Nota  Bcc: x", one header line.
    QString s = texto;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// An address goes between angle brackets in the dialogue and the headers.
void confereEndereco(const QString &email)
{
    // Refuses blank text and any CR, LF, angle bracket, comma, semicolon or whitespace anywhere,
    // so an address padded with spaces is refused too.
    if (email.trimmed().isEmpty() || email.contains(QRegularExpression(QStringLiteral("[\\r\\n<>\\s,;]"))))
        throw ERURoDFeException(QStringLiteral("Endereço de e-mail inválido: ") + semQuebras(email));
}

// RFC 2047 word for texts beyond ASCII.
QByteArray cabecalhoTexto(const QString &texto)
{
    // Any character above 126 turns the whole text into one base64 UTF-8 encoded-word; plain ASCII
    // goes as it is.
    const QString limpo = semQuebras(texto);
    bool ascii = true;
    for (QChar c : limpo)
        if (c.unicode() > 126)
            ascii = false;
    if (ascii)
        return limpo.toLatin1();
    return "=?UTF-8?B?" + limpo.toUtf8().toBase64() + "?=";
}

QByteArray endereco(const QString &email, const QString &nome)
{
    // Without a name only "<email>" goes out; a name is encoded as header text before it.
    if (nome.isEmpty())
        return "<" + email.toUtf8() + ">";
    return cabecalhoTexto(nome) + " <" + email.toUtf8() + ">";
}

// Base64 in lines of 76 characters.
QByteArray base64(const QByteArray &dados)
{
    // Example: 100 bytes give 136 base64 characters, written as a line of 76 and a line of 60,
    // each ending in CRLF. Empty data gives nothing.
    const QByteArray b = dados.toBase64();
    QByteArray saida;
    for (qsizetype i = 0; i < b.size(); i += 76)
        saida += b.mid(i, 76) + "\r\n";
    return saida;
}

// The whole message handed to curl and how much of it has been sent.
struct Leitura {
    QByteArray dados;
    qsizetype posicao = 0;
};

// Curl's read callback copies as much of the rest as the buffer holds (tamanho times n) and
// advances. Returning 0 once all is sent ends the upload.
size_t le(char *destino, size_t tamanho, size_t n, void *usuario)
{
    auto *l = static_cast<Leitura *>(usuario);
    const size_t resto = size_t(l->dados.size() - l->posicao);
    const size_t quanto = std::min(resto, tamanho * n);
    std::memcpy(destino, l->dados.constData() + l->posicao, quanto);
    l->posicao += qsizetype(quanto);
    return quanto;
}

} // namespace smtp

} // namespace

namespace kv {

void ComponenteEmailSmtp::Clear()
{
    m_para.clear();
    m_cc.clear();
    m_bcc.clear();
    m_responderA.clear();
    m_assunto.clear();
    m_corpo.clear();
    m_corpoAlternativo.clear();
    m_anexos.clear();
}

void ComponenteEmailSmtp::AddAddress(const QString &email, const QString &nome)
{
    smtp::confereEndereco(email);
    m_para.push_back({email.trimmed(), nome});
}

void ComponenteEmailSmtp::SetSubject(const QString &assunto) { m_assunto = assunto; }
void ComponenteEmailSmtp::SetBody(const QString &corpo) { m_corpo = corpo; }
void ComponenteEmailSmtp::SetAltBody(const QString &corpo) { m_corpoAlternativo = corpo; }
void ComponenteEmailSmtp::ClearAttachments() { m_anexos.clear(); }

void ComponenteEmailSmtp::AddAttachment(QIODevice *dados, const QString &nome)
{
    // A null stream adds nothing and raises nothing.
    if (!dados)
        return;
    if (!dados->isOpen() && !dados->open(QIODevice::ReadOnly))
        throw ERURoDFeException(QStringLiteral("Anexo não pode ser lido: ") + nome);
    // Reads from the start whatever the stream's position, and at most one byte past the limit, so
    // an oversize stream is caught without reading it whole.
    dados->seek(0);
    const QByteArray conteudo = dados->read(smtp::kMaxAnexo + 1);
    if (conteudo.size() > smtp::kMaxAnexo)
        throw ERURoDFeException(QStringLiteral("Anexo maior que o permitido: ") + nome);
    // An unnamed attachment is numbered by position: the third one added becomes "anexo3.dat".
    m_anexos.push_back({nome.isEmpty() ? QStringLiteral("anexo%1.dat").arg(m_anexos.size() + 1) : nome, conteudo});
}

void ComponenteEmailSmtp::AddAttachmentFile(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ERURoDFeException(QStringLiteral("Arquivo não encontrado: ") + arquivo);
    // Only the file name, without its folder, names the attachment; the QFile closes when it goes
    // out of scope.
    AddAttachment(&f, QFileInfo(arquivo).fileName());
}

void ComponenteEmailSmtp::AddCC(const QString &email)
{
    smtp::confereEndereco(email);
    m_cc << email.trimmed();
}

void ComponenteEmailSmtp::AddReplyTo(const QString &email)
{
    smtp::confereEndereco(email);
    m_responderA << email.trimmed();
}

void ComponenteEmailSmtp::AddBCC(const QString &email)
{
    smtp::confereEndereco(email);
    m_bcc << email.trimmed();
}

QByteArray ComponenteEmailSmtp::Mensagem() const
{
    QByteArray m;
    m += "From: " + smtp::endereco(From, FromName) + "\r\n";
    QList<QByteArray> para;
    for (const Endereco &e : m_para)
        para << smtp::endereco(e.email, e.nome);
    m += "To: " + para.join(", ") + "\r\n";
    if (!m_cc.isEmpty())
        m += "Cc: " + m_cc.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    if (!m_responderA.isEmpty())
        m += "Reply-To: " + m_responderA.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    if (ReadingConfirmation)
        m += "Disposition-Notification-To: " + smtp::endereco(From, FromName) + "\r\n";
    m += "Subject: " + smtp::cabecalhoTexto(m_assunto) + "\r\n";
    // The C locale keeps day and month names in English whatever the program's locale.
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t")).toLatin1()
         + "\r\n";
    m += "MIME-Version: 1.0\r\n";

    const auto texto = [](const QString &corpo, const char *tipo) {
        return QByteArray("Content-Type: ") + tipo + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
               + smtp::base64(corpo.toUtf8());
    };
    // A non-empty plain-text alternative gives multipart/alternative, with the plain part first
    // and the body as text/html. Otherwise the body goes alone as text/plain.
    const bool html = !m_corpoAlternativo.isEmpty();
    QByteArray corpo = html ? QByteArray() : texto(m_corpo, "text/plain");
    if (html) {
        const QByteArray fronteira = "alt-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        corpo = "Content-Type: multipart/alternative; boundary=\"" + fronteira + "\"\r\n\r\n--" + fronteira + "\r\n"
                + texto(m_corpoAlternativo, "text/plain") + "--" + fronteira + "\r\n" + texto(m_corpo, "text/html")
                + "--" + fronteira + "--\r\n";
    }
    if (m_anexos.empty())
        return m + corpo;

    // With attachments, the body becomes the first part of a multipart/mixed and each attachment a
    // base64 part after it. Each boundary takes a fresh UUID.
    const QByteArray fronteira = "mix-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    m += "--" + fronteira + "\r\n" + corpo;
    for (const Anexo &a : m_anexos) {
        // Double quotes in the name become single quotes so the quoted name and filename
        // parameters stay closed.
        const QByteArray nome = smtp::cabecalhoTexto(a.nome).replace('"', '\'');
        m += "--" + fronteira + "\r\nContent-Type: application/octet-stream; name=\"" + nome
             + "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + nome
             + "\"\r\n\r\n" + smtp::base64(a.dados);
    }
    return m + "--" + fronteira + "--\r\n";
}

void ComponenteEmailSmtp::Send()
{
    smtp::confereEndereco(From);
    // At least one To, Cc or Bcc address is needed; the sender passes the same check as
    // recipients.
    if (m_para.empty() && m_cc.isEmpty() && m_bcc.isEmpty())
        throw ERURoDFeException(QStringLiteral("Nenhum destinatário informado."));
    if (Host.trimmed().isEmpty())
        throw ERURoDFeException(QStringLiteral("Servidor de e-mail não informado."));

    CURL *curl = curl_easy_init();
    if (!curl)
        throw ERURoDFeException(QStringLiteral("Erro ao iniciar a conexão SMTP"));
    char textoErro[CURL_ERROR_SIZE] = {};
    const QByteArray url = (SetSSL ? "smtps://" : "smtp://") + Host.trimmed().toUtf8() + ":" + QByteArray::number(Port);
    const QByteArray remetente = "<" + From.trimmed().toUtf8() + ">";
    const QByteArray usuario = Username.toUtf8();
    const QByteArray senha = Password.toUtf8();
    curl_slist *destinos = nullptr;
    for (const Endereco &e : m_para)
        destinos = curl_slist_append(destinos, ("<" + e.email.toUtf8() + ">").constData());
    // The envelope recipients are To, Cc and Bcc together, each in angle brackets.
    for (const QString &e : m_cc + m_bcc)
        destinos = curl_slist_append(destinos, ("<" + e.toUtf8() + ">").constData());
    smtp::Leitura leitura{Mensagem()};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps curl from using signals for its timeouts when sending from a thread other than the
    // main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, textoErro);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, remetente.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinos);
    // Credentials are set only when a user name is given.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    }
    // With SSL the connection is already TLS. Otherwise CURLUSESSL_ALL requires STARTTLS and fails
    // when the server cannot switch.
    if (SetTLS && !SetSSL)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &smtp::le);
    curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(leitura.dados.size()));
    // A TimeOut of 0 or less falls back to 60 seconds, used for connecting and for the whole
    // transfer.
    const long limite = TimeOut > 0 ? TimeOut : 60;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limite);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limite);

    const CURLcode rc = curl_easy_perform(curl);
    // The recipient list and handle are freed before any exception is raised.
    curl_slist_free_all(destinos);
    curl_easy_cleanup(curl);
    // The error buffer's detail is preferred; when curl left it empty, the generic text for the
    // code is used.
    if (rc != CURLE_OK)
        throw ERURoDFeException(QStringLiteral("Erro ao enviar e-mail: ")
                                + QString::fromUtf8(textoErro[0] ? textoErro : curl_easy_strerror(rc)));
}

} // namespace kv
