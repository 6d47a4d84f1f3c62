#pragma once
// The fiscal-printer and TEF data module of the counter receipt: it
// configures the fiscal-printer component and the card-payment component,
// reads the workstation's printer settings, issues the fiscal coupon of an
// invoice and answers every event of both components, reporting to the
// receipt through IObserverECF. Every printer command issued for the TEF
// client reports a failure as RetornoECF 0, never as an exception, so the
// TEF component decides whether to retry or cancel.

#include "counter/cash_desk/IObserverECF.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/TRURoTEFDCliSiTef.h"
#include "ecf/component/SituacaoECF.h"
#include "ecf/component/TRURoECF.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;

namespace kv {

// The folder of the printer's and the TEF client's log files, with a
// trailing separator: the program's folder unless another was set (an
// empty text restores it).
QString PastaTrabalhoCaixa();
void DefinePastaTrabalhoCaixa(const QString &pasta);

} // namespace kv

// True for the document kinds of the card collection types.
bool EhCartao(const QString &tipoDocumento);

class TDMEcf
{
public:
    TDMEcf();
    ~TDMEcf();
    TDMEcf(const TDMEcf &) = delete;
    TDMEcf &operator=(const TDMEcf &) = delete;

    std::unique_ptr<TRURoECF> RURoECF1;
    std::unique_ptr<TRURoTEFD> RURoTEFD1;

    // The workstation's printer settings, read at creation.
    QString EcfPorta;
    int EcfTipo = 0;
    QString EcfVelocidade;
    // Set by the operator (Esc) to interrupt a TEF wait; cleared at every
    // change of the request state.
    bool CancelarEspera = false;
    // The footer of the subtotal and close commands: name and web address,
    // from the settings "ecf_rodape_nome" and "ecf_rodape_site".
    QString NomeRodape;
    QString SiteRodape;
    QString MensagemRodape() const;
    // The pause of the TEF waits (lets window messages run); tests replace it.
    std::function<void(int ms)> Espera;

    void DefineObservador(IObserverECF *observador) { m_observador = observador; }
    IObserverECF *Observador() const { return m_observador; }

    void AtivaECF();
    void InicializaTEF();
    bool CancelaCupomAberto();

    // The event answers, wired to the components at creation.
    void AguardaResp(const QString &Arquivo, int SegundosTimeOut, bool &Interromper);
    void ExibeMsg(TRURoTEFDOperacaoMensagem Operacao, const QString &Mensagem, int &AModalResult);
    void BloqueiaMouseTeclado(bool Bloqueia, bool &Tratado);
    void RestauraFocoAplicacao(bool &Tratado);
    void ComandaECF(TRURoTEFDOperacaoECF Operacao, TRURoTEFDResp *Resp, int &RetornoECF);
    void ComandaECFSubtotaliza(const kv::Decimal &DescAcre, int &RetornoECF);
    void ComandaECFPagamento(const QString &IndiceECF, const kv::Decimal &Valor, int &RetornoECF);
    void ComandaECFAbreVinculado(const QString &COO, const QString &IndiceECF, const kv::Decimal &Valor,
                                 int &RetornoECF);
    void ComandaECFImprimeVia(TRURoTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList &Imagem,
                              int &RetornoECF);
    void InfoECF(TRURoTEFDInfoECF Operacao, QString &RetornoECF);
    void AntesFinalizarRequisicao(TRURoTEFDReq *Req);
    void AntesCancelarTransacao(TRURoTEFDResp *RespostaPendente);
    void DepoisConfirmarTransacoes(TRURoTEFDRespostasPendentes *Respostas);
    void DepoisCancelarTransacoes(TRURoTEFDRespostasPendentes *Respostas);
    void MudaEstadoReq(TRURoTEFDReqEstado Estado);
    void MudaEstadoResp(TRURoTEFDRespEstado Estado);
    void CliSiTefExibeMenu(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado,
                           bool &VoltarMenu);
    void CliSiTefObtemCampo(const QString &Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                            TRURoTEFDCliSiTefOperacaoCampo Operacao, QString &Resposta, bool &Digitado,
                            bool &VoltarMenu);

private:
    void log(const QString &texto);
    // Runs a printer command for the TEF client: 1 when it went through,
    // 0 (and a log line) when the printer raised.
    int comandoTEF(const std::function<void()> &comando);
    void logRespostas(const QString &titulo, TRURoTEFDRespostasPendentes *respostas);
    TRURoTEFDCliSiTef *cliSiTef() const;

    IObserverECF *m_observador = nullptr;
};
