/*
 * Starts the database backup for the current company and shows the agent's progress. The install
 * folder comes from the company's conf row and gives the settings file, whose Backup section holds
 * the port and an optional time limit in seconds. The program then connects to the data source's
 * host, which is this machine when the server name is a path, and reads lines until the end line.
 * A missing file, a missing or invalid port, or a failed connection is shown as a message; an
 * oversized line or a connection dropped before the end line is thrown as an Exception.
 */
#include "shell/TFormBckUp.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/util/ArquivoIni.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

TFormBckUp *FormBckUp = nullptr;

namespace {

namespace backup {

// First line of every problem message; the specific reason follows on the next line.
const char *const kProblema = "Problema no backup! Contate o suporte técnico.";
// Default returned by the settings read when Porta is absent, so finding it back means no port was
// configured.
const char *const kPortaAusente = "Backup - PortaERROR";
// The agent's last line, compared after the line ending has been stripped.
const char *const kFimDialogo = "z!!!";
// The agent's lines are short progress texts; a longer one means something
// else is talking on that port.
constexpr qint64 kMaxLinha = 16 * 1024;
// The settings file is a few lines; anything larger is not it.
constexpr qint64 kMaxArquivo = 256 * 1024;

// An error that the screen reports as a backup problem.
struct Problema {
    QString motivo;
};

} // namespace backup

} // namespace

// Joins the folder and the fixed relative name and normalises the result, so "/opt/app/" gives
// "/opt/app/kelvora/startKelvora.INI" with no doubled slash.
QString kv::ArquivoConfiguracaoBackup(const QString &pastaInstalacao)
{
    return QDir::cleanPath(pastaInstalacao + QStringLiteral("/kelvora/startKelvora.INI"));
}

QString kv::HostBackup(const QString &servidor)
{
    // A server name beginning with "/" or otherwise absolute becomes the loopback address text;
    // any other name, an empty one included, is returned unchanged.
    if (servidor.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(servidor))
        return QHostAddress(QHostAddress::LocalHost).toString();
    return servidor;
}

TFormBckUp::TFormBckUp(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBckUp"));
    SetCaption(QStringLiteral("Aplicativo de Backup"));
    resize(520, 380);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbExecutar = new TToolButton(ToolBar1, QStringLiteral("tbExecutar"), QStringLiteral("&Executar"),
                                 QStringLiteral("Executa Backup do Banco de Dados"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    Panel1 = new TPanel(this, QStringLiteral("Executar Backup"));
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(32);
    Panel1->SetColor(clGray);
    Panel1->Font()->SetColor(clWhite);
    Panel1->Font()->SetStyle(fsBold);

    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);

    IdTCPClientKorbck = new QTcpSocket(this);
    IdTCPClientKorbck->setObjectName(QStringLiteral("IdTCPClientKorbck"));

    tbExecutar->OnClick = [this](TObject *s) { tbExecutarClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormBckUp::~TFormBckUp()
{
    // Clears the global only when it still points at this form.
    if (FormBckUp == this)
        FormBckUp = nullptr;
}

void TFormBckUp::tbAjudaClick(TObject *)
{
    Application().HelpContext(54);
}

void TFormBckUp::tbExecutarClick(TObject *)
{
    Memo1->Clear();
    // The install folder is read from the conf row of the current company; the file's path is
    // built from it even when the query returns nothing.
    const QString arquivo = kv::ArquivoConfiguracaoBackup(
        RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod=:0"), CodigoEmpresa).toString());
    Memo1->appendPlainText(QStringLiteral("Acessando arquivo: ") + arquivo);
    const QFileInfo info(arquivo);
    // False for a missing path and for a folder alike, so both give the same message.
    if (!info.isFile()) {
        Mensagem(QStringLiteral("Não foi possível encontrar o arquivo:") + arquivo, 4);
        return;
    }

    try {
        kv::ArquivoIni ini(arquivo);
        // A file over the size limit is never loaded, so every read below returns its default and
        // the screen reports that no port was found.
        if (info.size() <= backup::kMaxArquivo)
            ini.Carregar();
        const QString porta = ini.ReadString(QStringLiteral("Backup"), QStringLiteral("Porta"),
                                             QString::fromLatin1(backup::kPortaAusente));
        Memo1->appendPlainText(QStringLiteral("Porta obtida: ") + porta);
        if (porta == QLatin1String(backup::kPortaAusente)) {
            Mensagem(QStringLiteral("Não foi possível obter a porta do arquivo:") + arquivo, 4);
            return;
        }
        // A silent agent must not freeze the program: connecting and each
        // wait for a line are bounded (seconds, in the same section).
        const int segundos = ini.ReadInteger(QStringLiteral("Backup"), QStringLiteral("TempoLimite"), 30);
        // Any value outside 1 to 3600, including 0 and negative numbers, falls back to 30 s; for
        // example, 45 gives 45000 ms for the connection and for each line.
        m_tempoLimite = (segundos > 0 && segundos <= 3600 ? segundos : 30) * 1000;

        DescricaoConexao();
        const QString host = kv::HostBackup(kv::ServidorConexao);
        Memo1->appendPlainText(QStringLiteral("Conectando..."));
        Memo1->appendPlainText(QStringLiteral("Host: ") + host);
        Memo1->appendPlainText(QStringLiteral("Porta: ") + porta);
        bool ok = false;
        // Surrounding spaces are allowed, so " 5050 " is port 5050; "abc", 0 and 70000 are
        // rejected before any connection is tried.
        const int numero = porta.trimmed().toInt(&ok);
        if (!ok || numero < 1 || numero > 65535)
            throw backup::Problema{QStringLiteral("'%1' não é um número de porta válido").arg(porta)};

        // Drops any connection left from an earlier run so that the new attempt starts
        // unconnected.
        IdTCPClientKorbck->abort();
        IdTCPClientKorbck->connectToHost(host, quint16(numero));
        if (!IdTCPClientKorbck->waitForConnected(m_tempoLimite)) {
            // A timeout gets its own text with host, port and seconds; any other failure uses the
            // socket's own error text.
            const bool esgotado = IdTCPClientKorbck->error() == QAbstractSocket::SocketTimeoutError;
            const QString motivo = esgotado ? QStringLiteral("Tempo esgotado ao conectar em %1:%2 (%3 s).")
                                                  .arg(host).arg(numero).arg(m_tempoLimite / 1000)
                                            : IdTCPClientKorbck->errorString();
            IdTCPClientKorbck->abort();
            throw backup::Problema{motivo};
        }
        // Called directly once connected: the whole dialogue runs synchronously inside this click.
        IdTCPClientKorbckConnected(this);
    } catch (const backup::Problema &p) {
        Mensagem(QString::fromUtf8(backup::kProblema) + QLatin1Char('\n') + p.motivo, 4);
    }
}

void TFormBckUp::IdTCPClientKorbckConnected(TObject *)
{
    // Clears the connection progress lines so that only the agent's output stays in the memo.
    Memo1->Clear();
    QTcpSocket *s = IdTCPClientKorbck;
    for (;;) {
        // Waits until a whole line is buffered, checking the size guard before each wait.
        while (!s->canReadLine()) {
            // More than the limit buffered with no line end means the peer is not the agent, so
            // the read stops instead of growing the buffer.
            if (s->bytesAvailable() > backup::kMaxLinha) {
                s->abort();
                throw Exception(QStringLiteral("O agente de backup enviou uma linha maior que %1 bytes.")
                                    .arg(backup::kMaxLinha));
            }
            // New data arrived: the loop tests again for a complete line.
            if (s->waitForReadyRead(m_tempoLimite))
                continue;
            // The wait can fail after the peer has sent its last line and closed; a line still
            // buffered is read before the failure is reported.
            if (s->canReadLine())
                break;
            if (s->error() == QAbstractSocket::SocketTimeoutError) {
                s->abort();
                throw backup::Problema{
                    QStringLiteral("O agente de backup não respondeu em %1 s.").arg(m_tempoLimite / 1000)};
            }
            // Dropped before the end line: the error goes to the program's
            // handler, as any failure of a running routine does.
            const QString motivo = s->errorString();
            s->abort();
            throw Exception(QStringLiteral("A conexão com o agente de backup foi encerrada antes do fim: ") + motivo);
        }
        // The bound admits a line up to the limit plus its line-ending bytes.
        QByteArray linha = s->readLine(backup::kMaxLinha + 2);
        // Strips any run of trailing CR and LF bytes, so "abc\r\n" becomes "abc".
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        // Only an exact match ends the dialogue; any other text, even one that contains the end
        // line, is shown.
        if (linha == backup::kFimDialogo)
            break;
        // Blank lines are not shown.
        if (!linha.isEmpty())
            Memo1->appendPlainText(QString::fromUtf8(linha));
    }
    // Closes gracefully and waits at most one second for the peer when the socket has not closed
    // at once.
    s->disconnectFromHost();
    if (s->state() != QAbstractSocket::UnconnectedState)
        s->waitForDisconnected(1000);
}
