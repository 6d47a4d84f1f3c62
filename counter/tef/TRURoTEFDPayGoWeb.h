/*
 * Keeps none of its settings itself: each setting accessor and event setter forwards to the
 * binding object owned through m_api, so a value set here and one set through PGWebAPI() are the
 * same value. The operation numbers and the pending-transaction handler are plain public fields
 * that can be changed per instance. The overrides of the exchange-file hooks for reading and
 * finalising responses and for the active check have empty bodies. FazerRequisicao,
 * ExecutarTransacao and CarregarDadosDaTransacao are public alongside the commands.
 */
#pragma once
// The back-end that pays through the PayGo Web client library: every command
// is one library transaction whose data become the response; printing,
// payment registration and confirmation after printing stay with the base
// and the component. Pending transactions found in backup copies at start
// are confirmed or undone through the library.

#include "counter/tef/TRURoTEFDClass.h"
#include "counter/tef/TRURoTEFDRespPayGoWeb.h"
#include "counter/tef/TRURoTEFPGWebAPI.h"

#include <cstdint>
#include <functional>
#include <memory>

using TRURoTEFDAvaliarTransacaoPendente =
    std::function<void(uint32_t &Status, const QString &Mensagem, TRURoTEFDResp *Resp)>;

class TRURoTEFDPayGoWeb : public TRURoTEFDClass
{
public:
    explicit TRURoTEFDPayGoWeb(TRURoTEFD *AOwner);
    ~TRURoTEFDPayGoWeb() override;

    // The binding: where the library lies, its working folder, its clock
    // and the settings below live there.
    TRURoTEFPGWebAPI *PGWebAPI() const { return m_api.get(); }

    // The two identity values go through the binding's own accessors; the settings below them are
    // public fields of the binding, read and written directly with no check on the value.
    QString CNPJEstabelecimento() const { return m_api->CNPJEstabelecimento(); }
    void SetCNPJEstabelecimento(const QString &v) { m_api->SetCNPJEstabelecimento(v); }
    QString PontoCaptura() const { return m_api->PontoCaptura(); }
    void SetPontoCaptura(const QString &v) { m_api->SetPontoCaptura(v); }
    int PortaPinPad() const { return m_api->PortaPinPad; }
    void SetPortaPinPad(int v) { m_api->PortaPinPad = v; }
    bool SuportaViasDiferenciadas() const { return m_api->SuportaViasDiferenciadas; }
    void SetSuportaViasDiferenciadas(bool v) { m_api->SuportaViasDiferenciadas = v; }
    bool UtilizaSaldoTotalVoucher() const { return m_api->UtilizaSaldoTotalVoucher; }
    void SetUtilizaSaldoTotalVoucher(bool v) { m_api->UtilizaSaldoTotalVoucher = v; }
    bool ConfirmarTransacoesPendentes() const { return m_api->ConfirmarTransacoesPendentes; }
    void SetConfirmarTransacoesPendentes(bool v) { m_api->ConfirmarTransacoesPendentes = v; }
    bool PerguntarCartaoDigitadoAposCancelarLeitura() const
    {
        return m_api->PerguntarCartaoDigitadoAposCancelarLeitura;
    }
    void SetPerguntarCartaoDigitadoAposCancelarLeitura(bool v)
    {
        m_api->PerguntarCartaoDigitadoAposCancelarLeitura = v;
    }
    TRURoTEFPGWebAPIExibicaoQRCode ExibicaoQRCode() const { return m_api->ExibicaoQRCode; }
    void SetExibicaoQRCode(TRURoTEFPGWebAPIExibicaoQRCode v) { m_api->ExibicaoQRCode = v; }
    // Each event setter moves the function into the binding, replacing any handler set before.
    void SetOnExibeMenu(TRURoTEFPGWebAPIExibeMenu f) { m_api->OnExibeMenu = std::move(f); }
    void SetOnObtemCampo(TRURoTEFPGWebAPIObtemCampo f) { m_api->OnObtemCampo = std::move(f); }
    void SetOnExibeMensagem(TRURoTEFPGWebAPIExibeMensagem f) { m_api->OnExibeMensagem = std::move(f); }
    void SetOnAguardaPinPad(TRURoTEFPGWebAPIAguardaPinPad f) { m_api->OnAguardaPinPad = std::move(f); }

    // These operation numbers have the same type as FazerRequisicao's Operacao; being fields
    // rather than constants, each instance can be given other numbers.
    uint16_t OperacaoATV = 0;
    uint16_t OperacaoADM = 32;
    uint16_t OperacaoCRT = 33;
    uint16_t OperacaoCHQ = 36;
    uint16_t OperacaoCNC = 34;
    uint16_t OperacaoPRE = 35;
    // Status arrives by reference, so the handler can change the caller's status value after
    // seeing the message and the response.
    TRURoTEFDAvaliarTransacaoPendente OnAvaliarTransacaoPendente;

    // These three hooks have empty bodies for this back-end.
    void LerRespostaRequisicao() override {}
    void FinalizarResposta(bool) override {}
    void VerificaAtivo() override {}
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificarTransacoesPendentesClass(bool ConfirmarAntesDosComprovantes) override;
    void ATV() override;
    bool ADM() override;
    // Default arguments of a virtual function follow the static type of the call, so a call
    // through a TRURoTEFDClass pointer uses the base declaration's defaults, not these.
    bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
             int Moeda = 0) override;
    bool CDP(const QString &EntidadeCliente, QString &Resposta) override;
    bool CHQ(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado,
             const QString &CMC7, QChar TipoPessoa, const QString &DocumentoPessoa, const QDate &DataCheque,
             const QString &Banco, const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
             const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
             const QString &Compensacao = {}) override;
    void CNF() override;
    void CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
             const QString &DocumentoVinculado = {}) override;
    void NCN() override;
    void NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao, const kv::Decimal &Valor = {},
             const QString &DocumentoVinculado = {}) override;
    bool CNC() override;
    bool CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao, const kv::Decimal &Valor,
             const QString &CodigoAutorizacaoTransacao = {}) override;
    bool PRE(const kv::Decimal &Valor, const QString &DocumentoVinculado = {}, int Moeda = 0) override;
    void ExibirMensagemPinPad(const QString &Mensagem) override;

    void FazerRequisicao(uint16_t Operacao, const QString &Header, const TRURoTEFParametros *Parametros = nullptr,
                         int Moeda = 0, const QString &DocumentoVinculado = {}, const kv::Decimal &Valor = {});
    bool ExecutarTransacao();
    void CarregarDadosDaTransacao();

private:
    // The response a confirmation is about: the current one when it is that
    // transaction, else the pending card it names, else the current one.
    const TRURoTEFDResp *respostaDe(const QString &Rede, const QString &NSU, const QString &Finalizacao);
    void confirma(uint32_t Status, const QString &Rede, const QString &NSU, const QString &Finalizacao);

    // The binding is owned here and destroyed with this object. The pointer PGWebAPI() returns
    // does not own it and must not be used once this object is gone. The accessors above
    // dereference it without a null check.
    std::unique_ptr<TRURoTEFPGWebAPI> m_api;
};
