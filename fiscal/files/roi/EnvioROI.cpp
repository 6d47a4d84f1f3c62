/*
 * Uploads text files from a folder to an FTP server with libcurl. EnviaArquivosROI checks the host
 * and each name, starts libcurl once per process and sends the files one by one, in list order,
 * through EnviaUm. Each upload uses its own easy handle, which streams the file through LeArquivo.
 * Any failure throws with curl's text and the server's last reply code, and stops the files after
 * it. The status callback gets level 0 for each file's start and end, and level 1 for connecting
 * and finishing.
 */
#include "fiscal/files/roi/EnvioROI.h"

#include "platform/db/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace kv::fiscal {

namespace {

// Read callback for the upload. Returning 0 at end of file ends the transfer, and a read error
// returns CURL_READFUNC_ABORT, which cancels it.
size_t LeArquivo(char *buffer, size_t tamanho, size_t itens, void *dados)
{
    auto *f = static_cast<QFile *>(dados);
    const qint64 lidos = f->read(buffer, qint64(tamanho * itens));
    return lidos < 0 ? CURL_READFUNC_ABORT : size_t(lidos);
}

// Host name or address with an optional port; anything else (a path, user
// data, blanks) is refused before it reaches a URL.
bool HostValido(const QString &host)
{
    // Letters, digits, dots and hyphens, then an optional colon and one to five digits;
    // "user@host", "host/dir" and bracketed addresses fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    return re.match(host).hasMatch();
}

void EnviaUm(const QString &caminho, const QString &nome, const DestinoFtp &d, const StatusEnvio &status)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    // Released on every exit, including each throw below.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> c(curl_easy_init(), &curl_easy_cleanup);
    if (!c)
        throw Exception(QStringLiteral("Não foi possível iniciar o cliente FTP."));
    // The name is percent-encoded into a single segment placed at the server's root, right after
    // the host.
    const QByteArray url = "ftp://" + d.host.toLatin1() + "/" + QUrl::toPercentEncoding(nome);
    const QByteArray usuario = d.usuario.toUtf8(), senha = d.senha.toUtf8();
    // Filled by curl on failure; when it stays empty the message falls back to curl_easy_strerror.
    char erro[CURL_ERROR_SIZE] = {0};
    // Stream mode; the server may answer 200 or 500 ("*": not a failure).
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> comandos(curl_slist_append(nullptr, "*MODE S"),
                                                                         &curl_slist_free_all);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, senha.constData());
    // Only ftp is allowed for this handle.
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, &LeArquivo);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &f);
    // Gives the server the upload's size before the data.
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    curl_easy_setopt(c.get(), CURLOPT_QUOTE, comandos.get());
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, long(d.tempoConexao));
    curl_easy_setopt(c.get(), CURLOPT_SERVER_RESPONSE_TIMEOUT, long(d.tempoResposta));
    // With the next line, aborts when under 1 byte per second lasts tempoResposta seconds.
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, long(d.tempoResposta));
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    // The connection is not kept for another transfer.
    curl_easy_setopt(c.get(), CURLOPT_FORBID_REUSE, 1L);
    if (status)
        status(1, QStringLiteral("Conectando a %1").arg(d.host));
    const CURLcode r = curl_easy_perform(c.get());
    long resposta = 0;
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &resposta);
    // Closes the connection before the status report and any throw.
    c.reset();
    if (status)
        status(1, QStringLiteral("Transmissão concluída."));
    if (r != CURLE_OK)
        throw Exception(QStringLiteral("Erro no envio do arquivo %1: %2 (resposta do servidor: %3)")
                            .arg(nome, QString::fromLocal8Bit(erro[0] ? erro : curl_easy_strerror(r)))
                            .arg(resposta));
}

} // namespace

void EnviaArquivosROI(const QString &pasta, const QStringList &arquivos, const DestinoFtp &destino,
                      const StatusEnvio &status)
{
    // Returns before the host check, so an empty list never fails.
    if (arquivos.isEmpty())
        return;
    if (!HostValido(destino.host))
        throw Exception(QStringLiteral("Endereço do servidor inválido: \"%1\".").arg(destino.host));
    // A function-local static, so curl_global_init runs only on the first call; its result is not
    // checked.
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(iniciado);
    for (const QString &nome : arquivos) {
        // Only names the folder's own list can hold: no path of any kind.
        if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'))
            || nome == QLatin1String(".") || nome == QLatin1String(".."))
            throw Exception(QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(nome));
        if (status)
            status(0, QStringLiteral("Enviando arquivo ") + nome);
        // The name is checked first, so the path stays inside the folder.
        EnviaUm(QDir(pasta).filePath(nome), nome, destino, status);
        if (status)
            status(0, QStringLiteral("Concluído."));
    }
}

QStringList ArquivosDaPasta(const QString &pasta)
{
    // Only regular files matching *.txt, sorted by name, which is also the order EnviaArquivosROI
    // sends them in when given this list.
    return QDir(pasta).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
}

} // namespace kv::fiscal
