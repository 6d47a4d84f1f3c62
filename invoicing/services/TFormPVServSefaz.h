#pragma once
// The modal screen through which one service invoice goes to the tax
// authority as an NF-e: five buttons and a log in which every line of the
// electronic-invoice service shows with the workstation's time, coloured by
// its kind. Every action runs with the buttons disabled and enables them
// again at its end, also after a failure.

#include "core/TFormBase.h"

#include <QDateTime>

#include <functional>
#include <memory>

class TBitBtn;
class TPanel;
class TRichEdit;
class TServicoPVServNFe;

class TFormPVServSefaz : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVServSefaz(QWidget *parent = nullptr);
    ~TFormPVServSefaz() override;

    // The service invoice; set by the opener before showing.
    int Codigo = 0;
    // The workstation's clock of the log lines and of the log file's name.
    std::function<QDateTime()> Relogio;

    TPanel *Panel1;
    TBitBtn *bbGerarXml;
    TBitBtn *bbEnviar;
    TBitBtn *bbImprimir;
    TBitBtn *bbConsultar;
    TBitBtn *bbFechar;
    TRichEdit *RichEdit1;

    // Created with the screen (FormCreate).
    TServicoPVServNFe &Servico() { return *m_servico; }
    // The service's reporting: one log line.
    void Informar(const QString &Texto, int Tipo);

    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void bbGerarXmlClick(TObject *Sender);
    void bbEnviarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void bbConsultarClick(TObject *Sender);
    void bbFecharClick(TObject *Sender);

private:
    void HabilitarBotoes(bool Habilitar);
    void GravarLog();
    // Runs an action on a cleared log with the buttons disabled; a failure
    // becomes one red line.
    void Executar(const std::function<void()> &Acao);

    std::unique_ptr<TServicoPVServNFe> m_servico;
};
