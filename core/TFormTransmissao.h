#pragma once
// The modal screens through which one fiscal document goes to the tax
// authority: a row of buttons at the bottom and a log in which every line
// of the transmission shows with the workstation's time, coloured by its
// kind. An action runs with the buttons disabled and enables them again at
// its end, also after a failure, which becomes one red line. Esc closes.

#include "core/TFormBase.h"

#include <QDateTime>
#include <QList>

#include <exception>
#include <functional>

class TBitBtn;
class TPanel;
class TRichEdit;

class TFormTransmissao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransmissao(QWidget *parent = nullptr);
    ~TFormTransmissao() override;

    // The workstation's clock of the log lines and of the log file's name.
    std::function<QDateTime()> Relogio;

    TPanel *Panel1;
    TRichEdit *RichEdit1;

    // The services' reporting: one log line, shown at once.
    void Informar(const QString &Texto, int Tipo);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

    // The text a failure shows in the log.
    static QString TextoFalha(const std::exception &e);

protected:
    // The next button of the bottom row (and of the tab order).
    TBitBtn *AdicionaBotao(const char *nome, const char *titulo, std::function<void()> acao);
    void HabilitarBotoes(bool Habilitar);
    // Runs the action with the buttons disabled; a failure is logged.
    void ExecutarAcao(const std::function<void()> &Acao);
    // The whole log into the day's file; a failure to write it is logged.
    void GravarLog();

private:
    QList<TBitBtn *> m_botoes;
};
