#pragma once
// A local web server started by a test (Python's standard library), bound to
// 127.0.0.1 on a free port and killed with the object. HTTPS requires a
// client certificate of the test authority; plain HTTP serves files. Every
// request is recorded (method, path, headers, body, the client
// certificate's common name, the SOAP action). Answers queued for a SOAP
// action (enfileirar) go first, one per request of that action, in the order
// queued; otherwise the path decides:
//   /ok        200 with "<ok>resposta</ok>"
//   /erro      500 with "<falha>interna</falha>"
//   /lento     the /ok answer after 30 seconds (a client that waits for it
//              has missed its own time-out)
//   /arquivo/N the file N of the server's folder, 404 when missing

#include "CertificadosTeste.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <stdexcept>

namespace servteste {

inline QString script()
{
    static const QString caminho = [] {
        const QString arquivo = certteste::pasta() + QStringLiteral("servidor.py");
        certteste::gravar(arquivo, R"PY(
import http.server, json, os, re, ssl, sys, threading, time
modo, pasta, registro = sys.argv[1], sys.argv[2], sys.argv[3]

# Goes with the test that started it, also when that test crashed.
pai = os.getppid()
def vigiar():
    while os.getppid() == pai:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=vigiar, daemon=True).start()

trava = threading.Lock()

# SOAP 1.2 carries the action in the content type, SOAP 1.1 in its header.
def acao_do_pedido(cabecalhos):
    acao = cabecalhos.get("SOAPAction")
    if acao:
        return acao.strip().strip('"')
    achado = re.search(r'action="([^"]*)"', cabecalhos.get("Content-Type") or "")
    return achado.group(1) if achado else ""

# The next queued answer of the action, taken off its queue; None when empty.
def proxima_resposta(acao):
    if not acao:
        return None
    fila = os.path.join(pasta, "respostas", re.sub(r"[^A-Za-z0-9]", "_", acao))
    with trava:
        if not os.path.isdir(fila):
            return None
        nomes = sorted(os.listdir(fila))
        if not nomes:
            return None
        nome = os.path.join(fila, nomes[0])
        with open(nome, "rb") as f:
            resposta = f.read()
        os.remove(nome)
        return resposta

class Pedido(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def responder(self):
        tamanho = int(self.headers.get("Content-Length") or 0)
        corpo = self.rfile.read(tamanho) if tamanho else b""
        cliente = ""
        if modo == "tls":
            for rdn in (self.connection.getpeercert() or {}).get("subject", ()):
                for chave, valor in rdn:
                    if chave == "commonName":
                        cliente = valor
        acao = acao_do_pedido(self.headers)
        with trava, open(registro, "a", encoding="utf-8") as f:
            f.write(json.dumps({"metodo": self.command, "caminho": self.path, "cabecalhos": dict(self.headers),
                                "corpo": corpo.decode("utf-8", "replace"), "cliente": cliente,
                                "acao": acao}) + "\n")
        status, resposta = 200, b"<ok>resposta</ok>"
        roteirizada = proxima_resposta(acao)
        if roteirizada is not None:
            resposta = roteirizada
        elif self.path.startswith("/erro"):
            status, resposta = 500, b"<falha>interna</falha>"
        elif self.path.startswith("/lento"):
            time.sleep(30)
        elif self.path.startswith("/arquivo/"):
            nome = os.path.join(pasta, os.path.basename(self.path))
            if os.path.isfile(nome):
                with open(nome, "rb") as f:
                    resposta = f.read()
            else:
                status, resposta = 404, b""
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(resposta)))
        self.end_headers()
        self.wfile.write(resposta)
    do_GET = responder
    do_POST = responder

servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pedido)
servidor.daemon_threads = True
if modo == "tls":
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(sys.argv[4], sys.argv[5])
    contexto.verify_mode = ssl.CERT_REQUIRED
    contexto.load_verify_locations(sys.argv[6])
    servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
)PY");
        return arquivo;
    }();
    return caminho;
}

class Servidor
{
public:
    explicit Servidor(bool tls, const QString &pastaArquivos = certteste::pasta())
        : m_pastaArquivos(pastaArquivos)
    {
        static int numero = 0;
        m_registro = certteste::pasta() + QStringLiteral("pedidos-%1.jsonl").arg(++numero);
        QStringList argumentos = {QStringLiteral("-u"), script(), tls ? QStringLiteral("tls") : QStringLiteral("http"),
                                  pastaArquivos, m_registro};
        if (tls)
            argumentos << certteste::servidorPem() << certteste::chaveFolha() << certteste::caPem();
        m_processo.start(QStringLiteral("python3"), argumentos);
        // Generous: a loaded machine can take long to start the interpreter, and
        // the wait ends as soon as the port is printed.
        if (!m_processo.waitForReadyRead(60000))
            throw std::runtime_error("o servidor de teste não subiu: " +
                                     m_processo.readAllStandardError().toStdString());
        m_porta = m_processo.readLine().trimmed().toInt();
        m_base = (tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
                 QString::number(m_porta);
    }
    ~Servidor()
    {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }
    Servidor(const Servidor &) = delete;
    Servidor &operator=(const Servidor &) = delete;

    QString url(const QString &caminho) const { return m_base + caminho; }

    // Queues the body as the answer to one more request of the SOAP action.
    void enfileirar(const QString &acao, const QByteArray &corpo)
    {
        QString chave = acao;
        for (QChar &c : chave)
            if (!(c.isLetterOrNumber() && c.unicode() < 128))
                c = QLatin1Char('_');
        const QString fila = m_pastaArquivos + QStringLiteral("/respostas/") + chave;
        QDir().mkpath(fila);
        // One count for every server of the process, so queues they share
        // keep their order.
        static int enfileiradas = 0;
        certteste::gravar(fila + QStringLiteral("/%1.xml").arg(++enfileiradas, 6, 10, QLatin1Char('0')), corpo);
    }

    QList<QJsonObject> pedidos() const
    {
        QList<QJsonObject> r;
        const QList<QByteArray> linhas = certteste::ler(m_registro).split('\n');
        for (const QByteArray &linha : linhas)
            if (!linha.trimmed().isEmpty())
                r.append(QJsonDocument::fromJson(linha).object());
        return r;
    }

private:
    QString m_pastaArquivos;
    QProcess m_processo;
    int m_porta = 0;
    QString m_base;
    QString m_registro;
};

} // namespace servteste
