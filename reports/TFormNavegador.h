#pragma once
// The report viewer window: a browser that shows a report page by its
// address, behind a white loading panel until the page has arrived.

#include "core/TFormBase.h"

class TEdit;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;
class TWebBrowser;

class TFormNavegador : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNavegador(QWidget *parent = nullptr);

    TToolBar *ToolBar1;
    TToolButton *tbAtualizar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *Panel2;
    TEdit *EditURL;
    TMemo *Memo1;
    TPanel *PanelWebBrowser;
    TWebBrowser *WebBrowser1;
    TPanel *PanelCarregando;

    // Navigates and lets the interface run until the page is interactive.
    void AbrirURL(const QString &url);
    void mostraCarregando();
    void mostraBrowser();
    // Whether the loading panel is the one in front.
    bool Carregando() const { return m_carregando; }

    void FormCreate(TObject *Sender);
    void WebBrowser1ProgressChange(TObject *Sender, int progresso, int maximo);
    void tbAtualizarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void EditURLEnter();

private:
    bool m_carregando = false;
};

namespace kv {

// Where "&Imprimir" of the viewer keeps the page it downloads: "text.txt"
// in the user's data folder of the program.
QString ArquivoTextoNavegador();

} // namespace kv
