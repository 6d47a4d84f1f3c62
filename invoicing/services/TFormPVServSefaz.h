#pragma once
// The modal screen through which one service invoice goes to the tax
// authority as an NF-e: five buttons and a log in which every line of the
// electronic-invoice service shows with the workstation's time, coloured by
// its kind. Every action runs with the buttons disabled and enables them
// again at its end, also after a failure.

#include "core/TFormTransmissao.h"

#include <functional>
#include <memory>

class TBitBtn;
class TServicoPVServNFe;

class TFormPVServSefaz : public TFormTransmissao
{
    Q_OBJECT
public:
    explicit TFormPVServSefaz(QWidget *parent = nullptr);
    ~TFormPVServSefaz() override;

    // The service invoice; set by the opener before showing.
    int Codigo = 0;

    TBitBtn *bbGerarXml;
    TBitBtn *bbEnviar;
    TBitBtn *bbImprimir;
    TBitBtn *bbConsultar;
    TBitBtn *bbFechar;

    // Created with the screen (FormCreate).
    TServicoPVServNFe &Servico() { return *m_servico; }
    void FormCreate(TObject *Sender);
    void bbGerarXmlClick(TObject *Sender);
    void bbEnviarClick(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    void bbConsultarClick(TObject *Sender);
    void bbFecharClick(TObject *Sender);

private:
    // Runs an action for the screen's service invoice on a cleared log.
    void Executar(const std::function<void()> &Acao);

    std::unique_ptr<TServicoPVServNFe> m_servico;
};
