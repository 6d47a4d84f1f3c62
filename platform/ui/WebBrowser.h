#pragma once
// The web-browser control of the report screens: it navigates to an address
// and shows an HTML page as rich text; a PDF or spreadsheet that comes back
// is saved to a temporary file and handed to the desktop's program for its
// kind. It reports what the screens follow: the ready state, the progress,
// the status text, and the completion of the document (always the top-level
// one: the pages shown here have no frames).
//
// Silent is the only mode: errors of the server or the network show as the
// page's text, never as a dialog.

#include "platform/ui/Controls.h"

#include <QFrame>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

class TWebBrowser : public QFrame, public TWinControl
{
    Q_OBJECT
public:
    enum { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_LOADED = 2,
           READYSTATE_INTERACTIVE = 3, READYSTATE_COMPLETE = 4 };

    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Starts loading the address ("about:blank" gives an empty document at
    // once); returns before the page arrives.
    void Navigate(const QString &endereco);
    void Refresh();
    // Abandons the page being loaded; what was shown stays.
    void Stop();

    int ReadyState() const { return m_estado; }
    QString LocationURL() const { return m_url.toString(); }
    QString StatusText() const { return m_status; }
    // The text of the document's body, and its HTML.
    QString BodyText() const;
    QString BodyHtml() const;
    // Replaces the current document by the HTML text (the document's
    // stream loading).
    void CarregaDocumento(const QString &html);
    // Scrolls the document's window; positions beyond the end stop there.
    void RolaPara(int x, int y);
    QTextBrowser *Visor() const { return m_visor; }

    // Before each navigation; setting the flag cancels it.
    std::function<void(TObject *Sender, const QString &url, bool &cancela)> OnBeforeNavigate2;
    // Bytes received and expected (0 while unknown).
    std::function<void(TObject *Sender, int progresso, int maximo)> OnProgressChange;
    std::function<void(TObject *Sender, const QString &texto)> OnStatusTextChange;
    std::function<void(TObject *Sender, const QString &url, bool topo)> OnDocumentComplete;

    // Where documents that are not pages go (PDF, spreadsheets): the desktop's
    // program unless replaced (tests record the file here).
    static std::function<void(const QString &arquivo)> AbreDocumentoExterno;
    // Largest answer accepted; a bigger one is abandoned with a message.
    static constexpr qint64 kMaximoResposta = 200 * 1024 * 1024;

private:
    void defineEstado(int estado);
    void defineStatus(const QString &texto);
    void progresso(qint64 recebidos, qint64 total);
    void terminou();
    void completa();
    void dispara(const std::function<void()> &evento);

    QTextBrowser *m_visor;
    QNetworkAccessManager *m_rede;
    QNetworkReply *m_resposta = nullptr;
    QUrl m_url;
    QString m_status;
    int m_estado = READYSTATE_UNINITIALIZED;
};
