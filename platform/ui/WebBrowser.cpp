/*
 * Runs one network request at a time and shows its answer. Navigate first asks OnBeforeNavigate2,
 * then aborts any request in flight and sends a GET. Pieces as they arrive go to progresso; the
 * end goes to terminou, which shows text or HTML in the QTextBrowser or saves any other kind to a
 * temporary file for an external program. Every ending path, including errors, an answer that is
 * too large and "about:blank", goes through completa, which sets the state to complete and fires
 * OnDocumentComplete. m_resposta holds the reply in flight and is null otherwise. Every user
 * handler runs through dispara.
 */
#include "platform/ui/WebBrowser.h"

#include "platform/ui/Forms.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <climits>
#include <utility>

// Empty unless set; terminou then falls back on QDesktopServices.
std::function<void(const QString &)> TWebBrowser::AbreDocumentoExterno;

namespace {

// Pages the browser shows itself; anything else goes to the desktop.
bool ehPagina(const QString &tipo, const QString &caminho)
{
    // A Content-Type, when sent, decides alone. Only without one does the path's suffix count, and
    // a path with no suffix counts as a page.
    if (!tipo.isEmpty())
        return tipo.startsWith(QStringLiteral("text/html")) || tipo.startsWith(QStringLiteral("text/plain"));
    const QString sufixo = QFileInfo(caminho).suffix().toLower();
    return sufixo.isEmpty() || sufixo == QStringLiteral("html") || sufixo == QStringLiteral("htm")
           || sufixo == QStringLiteral("txt");
}

QString sufixoDocumento(const QString &tipo, const QString &caminho)
{
    // The type is checked before the path. Example: type
    // "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" contains "spreadsheet"
    // and "openxml", so it gives "xlsx".
    if (tipo.contains(QStringLiteral("pdf")))
        return QStringLiteral("pdf");
    if (tipo.contains(QStringLiteral("excel")) || tipo.contains(QStringLiteral("spreadsheet")))
        return tipo.contains(QStringLiteral("openxml")) ? QStringLiteral("xlsx") : QStringLiteral("xls");
    const QString sufixo = QFileInfo(caminho).suffix().toLower();
    // Only letters and digits: the suffix becomes part of a file name.
    for (QChar c : sufixo)
        if (!c.isLetterOrNumber())
            return QStringLiteral("bin");
    // Suffixes longer than 8 characters also become "bin".
    return sufixo.isEmpty() || sufixo.size() > 8 ? QStringLiteral("bin") : sufixo;
}

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent)
    : QFrame(parent), TWinControl(this, clWindow), m_visor(new QTextBrowser(this)),
      m_rede(new QNetworkAccessManager(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_visor);
    // With automatic link following off, a clicked link goes through Navigate and so through
    // OnBeforeNavigate2 and the progress events.
    m_visor->setOpenLinks(false);
    // Links of a report page load in this browser, as a click would.
    connect(m_visor, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        Navigate(m_url.resolved(url).toString());
    });
}

TWebBrowser::~TWebBrowser()
{
    if (m_resposta) {
        // Disconnecting first keeps the finished signal that abort emits from reaching terminou
        // while this object is being destroyed.
        m_resposta->disconnect(this);
        m_resposta->abort();
    }
}

void TWebBrowser::dispara(const std::function<void()> &evento)
{
    // An exception from a handler goes to the application's handler instead of unwinding into Qt's
    // event loop. The browser's own work then goes on after the handler.
    try {
        evento();
    } catch (...) {
        Application().HandleException(this);
    }
}

void TWebBrowser::defineEstado(int estado)
{
    m_estado = estado;
}

void TWebBrowser::defineStatus(const QString &texto)
{
    m_status = texto;
    if (OnStatusTextChange)
        dispara([&] { OnStatusTextChange(this, texto); });
}

void TWebBrowser::Navigate(const QString &endereco)
{
    bool cancela = false;
    if (OnBeforeNavigate2)
        dispara([&] { OnBeforeNavigate2(this, endereco, cancela); });
    if (cancela)
        return;
    // Only one reply is tracked; the old one is abandoned before m_url is overwritten.
    Stop();
    m_url = QUrl(endereco);
    if (endereco.compare(QStringLiteral("about:blank"), Qt::CaseInsensitive) == 0) {
        m_visor->clear();
        completa();
        return;
    }
    defineEstado(READYSTATE_LOADING);
    defineStatus(QStringLiteral("Abrindo ") + endereco);
    if (!m_url.isValid() || m_url.scheme().isEmpty()) {
        m_visor->setPlainText(QStringLiteral("Endereço inválido: ") + endereco);
        completa();
        return;
    }
    QNetworkRequest pedido(m_url);
    // Redirects are followed except from https to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_resposta = m_rede->get(pedido);
    // Progress follows each piece as it arrives: Qt's own progress signal
    // keeps quiet during the first tenth of a second of a request, so a
    // report sent in a single burst, or slowly from the start, showed none.
    QNetworkReply *resposta = m_resposta;
    connect(resposta, &QNetworkReply::readyRead, this, [this, resposta] {
        const QVariant tamanho = resposta->header(QNetworkRequest::ContentLengthHeader);
        // Nothing reads the reply before terminou, so bytesAvailable is the running total
        // received, not the size of this piece. A missing Content-Length gives -1.
        progresso(resposta->bytesAvailable(), tamanho.isValid() ? tamanho.toLongLong() : -1);
    });
    connect(m_resposta, &QNetworkReply::finished, this, &TWebBrowser::terminou);
}

void TWebBrowser::Refresh()
{
    if (!m_url.isEmpty())
        Navigate(m_url.toString());
}

void TWebBrowser::Stop()
{
    if (!m_resposta)
        return;
    // The member is cleared before abort, so progresso and terminou see no reply in flight.
    QNetworkReply *r = std::exchange(m_resposta, nullptr);
    r->disconnect(this);
    r->abort();
    r->deleteLater();
    // A state already complete is left as is, so Stop after completa changes nothing.
    if (m_estado < READYSTATE_COMPLETE)
        defineEstado(READYSTATE_COMPLETE);
}

void TWebBrowser::progresso(qint64 recebidos, qint64 total)
{
    // Stop disconnects the reply, so terminou will not run; completa is called here instead so the
    // screen still hears the end.
    if (m_resposta && recebidos > kMaximoResposta) {
        Stop();
        m_visor->setPlainText(QStringLiteral("Resposta grande demais: ") + m_url.toString());
        completa();
        return;
    }
    if (m_estado < READYSTATE_LOADED)
        defineEstado(READYSTATE_LOADED);
    if (OnProgressChange) {
        // A total that is unknown or zero is reported as 0; both numbers are clipped to INT_MAX
        // for the int handler.
        const int maximo = total > 0 ? int(std::min<qint64>(total, INT_MAX)) : 0;
        const int feito = int(std::min<qint64>(recebidos, INT_MAX));
        dispara([&] { OnProgressChange(this, feito, maximo); });
    }
}

void TWebBrowser::terminou()
{
    QNetworkReply *r = std::exchange(m_resposta, nullptr);
    // Null when Stop already took the reply.
    if (!r)
        return;
    // Deletion is deferred, so r is still read below.
    r->deleteLater();
    if (r->error() != QNetworkReply::NoError) {
        m_visor->setPlainText(QStringLiteral("Não foi possível abrir ") + m_url.toString() + QStringLiteral(": ")
                              + r->errorString());
        completa();
        return;
    }
    const QByteArray dados = r->readAll();
    const QString tipo = r->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    if (ehPagina(tipo, m_url.path())) {
        defineEstado(READYSTATE_INTERACTIVE);
        if (tipo.startsWith(QStringLiteral("text/plain")))
            m_visor->setPlainText(QString::fromUtf8(dados));
        else
            m_visor->setHtml(QString::fromUtf8(dados));
    } else {
        // The temporary file's name pattern is kept in the temp directory, with a suffix chosen so
        // the desktop can pick a program by it.
        QTemporaryFile arquivo(QDir::tempPath() + QStringLiteral("/kelvora-XXXXXX.")
                               + sufixoDocumento(tipo, m_url.path()));
        // The file must outlive this object for the external program to open it.
        arquivo.setAutoRemove(false);
        // A short write or failed flush leaves the file unused and shows an error instead.
        if (arquivo.open() && arquivo.write(dados) == dados.size() && arquivo.flush()) {
            arquivo.close();
            const QString caminho = arquivo.fileName();
            m_visor->setPlainText(QStringLiteral("Documento aberto em outro programa: ") + caminho);
            dispara([&] {
                if (AbreDocumentoExterno)
                    AbreDocumentoExterno(caminho);
                else
                    QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
            });
        } else {
            m_visor->setPlainText(QStringLiteral("Não foi possível gravar o documento recebido."));
        }
    }
    // The last report gives received equal to expected, even when the size was never announced.
    if (OnProgressChange) {
        const int total = int(std::min<qint64>(dados.size(), INT_MAX));
        dispara([&] { OnProgressChange(this, total, total); });
    }
    completa();
}

void TWebBrowser::completa()
{
    // Every ending path passes here, so OnDocumentComplete fires once for each navigation that was
    // not cancelled or stopped.
    defineEstado(READYSTATE_COMPLETE);
    defineStatus(QStringLiteral("Concluído"));
    if (OnDocumentComplete) {
        const QString url = m_url.toString();
        dispara([&] { OnDocumentComplete(this, url, true); });
    }
}

QString TWebBrowser::BodyText() const
{
    return m_visor->toPlainText();
}

QString TWebBrowser::BodyHtml() const
{
    return m_visor->toHtml();
}

void TWebBrowser::CarregaDocumento(const QString &html)
{
    m_visor->setHtml(html);
    // Sets the state only: no status text and no OnDocumentComplete, and m_url keeps the last
    // address.
    defineEstado(READYSTATE_COMPLETE);
}

void TWebBrowser::RolaPara(int x, int y)
{
    m_visor->horizontalScrollBar()->setValue(x);
    m_visor->verticalScrollBar()->setValue(y);
}
