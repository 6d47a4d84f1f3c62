#pragma once
// The modal screen through which one CT-e goes to the tax authority: seven
// buttons and a log in which every line of the issue service or the
// cancellation shows with the workstation's time, coloured by its kind.
// Every action runs with the buttons disabled and enables them again at its
// end, also after a failure.

#include "core/TFormBase.h"

#include <QDateTime>

#include <functional>
#include <memory>

class TBitBtn;
class TServicoCTe;
class TPanel;
class TRichEdit;

class TFormCTeSefaz : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCTeSefaz(QWidget *parent = nullptr);
    ~TFormCTeSefaz() override;

    // Set by the opener before showing.
    int CodigoCTe = 0;
    // The workstation's clock of the log lines and the log file's name.
    std::function<QDateTime()> Relogio;

    TPanel *Panel1;
    TBitBtn *bbConfig;
    TBitBtn *bbGerarXml;
    TBitBtn *bbImprimir;
    TBitBtn *bbConsultar;
    TBitBtn *bbEnviar;
    TBitBtn *bbFechar;
    TBitBtn *bbCancelar;
    TRichEdit *RichEdit1;

    TServicoCTe &Servico() { return *m_servico; }
    // The issue service's and the cancellation's reporting: one log line.
    void Informar(const QString &Texto, int Tipo);

    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbEnviarClick(TObject *Sender);
    void bbGerarXmlClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void bbConsultarClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);
    void bbConfigClick(TObject *Sender);
    void bbFecharClick(TObject *Sender);

private:
    void HabilitarBotoes(bool Habilitar);
    void GravarLog();
    // Runs an action with the buttons disabled; the log and the code list
    // are cleared first when asked, with the screen's CT-e added.
    void Executar(bool Limpar, const std::function<void()> &Acao);

    std::unique_ptr<TServicoCTe> m_servico;
};

// Shows the configuration screen modally; the transmission screen's
// "&Config." goes through it, and tests answer it.
extern std::function<void()> MostraConfiguracaoCTe;
