#pragma once
// The upload of ROI files to the tax authority's FTP server: one connection
// per file (login, stream mode, store under the bare name, disconnect), in
// the order given. libcurl is the client; it uses passive mode (EPSV, then
// PASV) and binary transfers. The server's replies are untrusted: connect,
// reply and stalled-transfer time-outs end a file with an error, never a
// hang.

#include <QString>
#include <QStringList>

#include <functional>

namespace kv::fiscal {

struct DestinoFtp {
    QString host;     // name or address, optionally ":port"
    QString usuario;
    QString senha;    // used for the connection only; never stored
    int tempoConexao = 30;    // seconds
    int tempoResposta = 60;   // seconds without a reply or without progress
};

// Progress texts: the file being sent and its end (label 0), the client's
// status (label 1).
using StatusEnvio = std::function<void(int label, const QString &texto)>;

// Sends each file of the folder, in order. A failing file raises Exception
// with the client's error and the server's last reply; the files after it
// are not sent.
void EnviaArquivosROI(const QString &pasta, const QStringList &arquivos, const DestinoFtp &destino,
                      const StatusEnvio &status = {});

// The ".txt" files of the folder, by name.
QStringList ArquivosDaPasta(const QString &pasta);

} // namespace kv::fiscal
