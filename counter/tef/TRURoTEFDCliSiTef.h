#pragma once
// The back-end that drives SiTef's client library: every operation starts a
// SiTef function and runs the library's dialogue, one command at a time
// (store a result field, show a message, ask a question, offer a menu, ask
// for a field, check for interruption), until the library gives a final
// result. Transactions are confirmed or undone afterwards, once per
// document.

#include "counter/tef/TRURoTEFDClass.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRURoTEFCliSiTefAPI;

enum TRURoTEFDCliSiTefOperacaoCampo { tcString, tcDouble, tcCMC7, tcBarCode, tcStringMask };

using TRURoTEFDCliSiTefExibeMenu =
    std::function<void(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado, bool &VoltarMenu)>;
using TRURoTEFDCliSiTefObtemCampo =
    std::function<void(const QString &Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                       TRURoTEFDCliSiTefOperacaoCampo Operacao, QString &Resposta, bool &Digitado, bool &VoltarMenu)>;

class TRURoTEFDCliSiTef : public TRURoTEFDClass
{
public:
    // The buffer of the dialogue: this many characters and a NUL.
    static constexpr int TamanhoBuffer = 20000;

    explicit TRURoTEFDCliSiTef(TRURoTEFD *AOwner);
    ~TRURoTEFDCliSiTef() override;

    QString EnderecoIP;
    QString CodigoLoja;
    QString NumeroTerminal;
    QString CNPJEstabelecimento;
    QString CNPJSoftwareHouse;
    QString Operador;
    int PortaPinPad = 0;
    QStringList ParametrosAdicionais;
    QString Restricoes;
    int OperacaoATV = 111;
    int OperacaoADM = 110;
    int OperacaoCRT = 0;
    int OperacaoCHQ = 1;
    int OperacaoCNC = 200;
    int OperacaoPRE = 115;
    int OperacaoReImpressao = 112;
    bool ExibirErroRetorno = false;
    // Has no effect: the library's texts are used as returned.
    bool UsaUTF8 = false;
    TRURoTEFDCliSiTefExibeMenu OnExibeMenu;
    TRURoTEFDCliSiTefObtemCampo OnObtemCampo;

    // Empty: the current time as "hhmmss".
    QString DocumentoFiscal() const;
    void SetDocumentoFiscal(const QString &v) { m_DocumentoFiscal = v; }
    // Not set: now.
    QDateTime DataHoraFiscal() const;
    void SetDataHoraFiscal(const QDateTime &v) { m_DataHoraFiscal = v; }

    // The binding; where the library lies is set on it.
    TRURoTEFCliSiTefAPI *CliSiTefAPI() const { return m_api.get(); }
    int UltimoRetorno() const { return m_UltimoRetorno; }
    bool TransacaoIniciada() const { return m_TransacaoIniciada; }
    const QString &DocumentosFinalizados() const { return m_DocumentosFinalizados; }

    void CopiarResposta(QString &ArqBackup) override;
    void ProcessarResposta() override;
    bool ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor) override;
    void VerificarIniciouRequisicao() override;
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    bool FinalizaPorDocumento() const override { return true; }
    void VerificaAtivo() override;
    void ATV() override;
    bool ADM() override;
    bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
             int Moeda = 0) override;
    bool CDP(const QString &EntidadeCliente, QString &Resposta) override;
    bool CHQ(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado,
             const QString &CMC7, QChar TipoPessoa, const QString &DocumentoPessoa, const QDate &DataCheque,
             const QString &Banco, const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
             const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
             const QString &Compensacao = {}) override;
    using TRURoTEFDClass::CNC;
    using TRURoTEFDClass::CNF;
    using TRURoTEFDClass::NCN;
    void NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao, const kv::Decimal &Valor = {},
             const QString &DocumentoVinculado = {}) override;
    void CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
             const QString &DocumentoVinculado = {}) override;
    // The recovery's cancellation of a confirmed payment runs the SiTef
    // cancellation with the current response's fields.
    bool CNC() override;
    bool CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao, const kv::Decimal &Valor,
             const QString &CodigoAutorizacaoTransacao = {}) override;
    bool PRE(const kv::Decimal &Valor, const QString &DocumentoVinculado = {}, int Moeda = 0) override;
    void ExibirMensagemPinPad(const QString &Mensagem) override;

    int IniciarTransacaoSiTef(int Funcao, const QString &Header, const kv::Decimal &Valor,
                              const QString &Documento = {}, const QString &Restricoes = {});
    int ContinuarTransacaoSiTef();
    void FinalizarTransacaoSiTef(bool Confirma, const QString &DocumentoVinculado, const QString &ParamAdic = {});
    void ExibirErroSiTef(int Codigo);
    void GravarCampoResposta(int TipoCampo, const QString &Valor);
    bool PagamentoControladoPelaAutomacao() const;

private:
    // Starts the function, runs the dialogue and, on success, the step,
    // whose result is the operation's: a payment undone after the library's
    // approval is a failure.
    bool executa(int Funcao, const QString &Header, const kv::Decimal &Valor, const QString &Documento,
                 const QString &Restricoes, const std::function<bool()> &sucesso);
    QString textoParametros();
    bool interrompe(const QString &tag);
    // The success step of the operations that only process their response.
    bool processa();

    std::unique_ptr<TRURoTEFCliSiTefAPI> m_api;
    QString m_DocumentoFiscal;
    QDateTime m_DataHoraFiscal;
    QStringList m_CamposPreenchidos;
    QString m_DocumentosFinalizados;
    QString m_ArqBackupSiTef;
    bool m_TransacaoIniciada = false;
    bool m_DispensaFinalizacao = false;
    bool m_ConfirmarSempre = false;
    int m_UltimoRetorno = 0;
};
