#pragma once
// The base of the report forms that run a report on the report web service
// and show it inside the form: filters and format on the first tab, the
// result on the second, with the progress in view while the server renders
// and the browser uncovered only when the whole page has arrived.

#include "core/TFormBase.h"

class QProgressBar;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWebBrowser;

class TFormBaseRelJasper : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaseRelJasper(QWidget *parent = nullptr);

    TToolBar *ToolBar1;
    TToolButton *tbGerar;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TTabSheet *TabSheet2;
    TRadioGroup *rgFormato;
    TPanel *Panel2;
    TGroupBox *gbEndereco;
    TEdit *EditEndereco;
    TPanel *PanelInfo;
    TLabel *LabelInfo;
    QProgressBar *ProgressBar1;
    TLabel *lbPerc;
    TWebBrowser *WebBrowser1;

    // The output kind of the format: PDF 1, XLS 2, any other item HTML (3).
    int FormatoSaida() const;
    // Whether the browser is out of sight, the progress in view.
    bool ResultadoCoberto() const;

    void FormCreate(TObject *Sender);
    // Descendants call it first, then run their report on WebBrowser1.
    virtual void tbGerarClick(TObject *Sender);
    void WebBrowser1BeforeNavigate2(TObject *Sender, const QString &url, bool &cancela);
    void WebBrowser1ProgressChange(TObject *Sender, int progresso, int maximo);
    void WebBrowser1DocumentComplete(TObject *Sender, const QString &url, bool topo);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void alinhaNavegador();
    // The progress panel in the middle of the result tab, whatever its size.
    void centralizaAviso();
    bool m_coberto = false;
};
