#pragma once
// The modal screen through which one CT-e goes to the tax authority: seven
// buttons and a log in which every line of the issue service or the
// cancellation shows with the workstation's time, coloured by its kind.
// Every action runs with the buttons disabled and enables them again at its
// end, also after a failure.

#include "core/TFormTransmissao.h"

#include <functional>
#include <memory>

class TBitBtn;
class TServicoCTe;

class TFormCTeSefaz : public TFormTransmissao
{
    Q_OBJECT
public:
    explicit TFormCTeSefaz(QWidget *parent = nullptr);
    ~TFormCTeSefaz() override;

    // Set by the opener before showing.
    int CodigoCTe = 0;

    TBitBtn *bbConfig;
    TBitBtn *bbGerarXml;
    TBitBtn *bbImprimir;
    TBitBtn *bbConsultar;
    TBitBtn *bbEnviar;
    TBitBtn *bbFechar;
    TBitBtn *bbCancelar;

    TServicoCTe &Servico() { return *m_servico; }

    void FormCreate(TObject *Sender);
    void bbEnviarClick(TObject *Sender);
    void bbGerarXmlClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void bbConsultarClick(TObject *Sender);
    void bbCancelarClick(TObject *Sender);
    void bbConfigClick(TObject *Sender);
    void bbFecharClick(TObject *Sender);

private:
    // Runs an action with the buttons disabled; the log and the code list
    // are cleared first when asked, with the screen's CT-e added.
    void Executar(bool Limpar, const std::function<void()> &Acao);

    std::unique_ptr<TServicoCTe> m_servico;
};

// Shows the configuration screen modally; the transmission screen's
// "&Config." goes through it, and tests answer it.
extern std::function<void()> MostraConfiguracaoCTe;
