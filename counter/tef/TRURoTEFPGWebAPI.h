#pragma once
// The binding of the PayGo Web client library: the library is loaded at run
// time and initialised in a working folder; one transaction at a time is
// started with its mandatory identification data, executed while every data
// request of the library is answered (from the settings, from the
// application through the events, or by driving the PIN pad), and its data
// are collected afterwards. Confirmations, undoing, the PIN pad and the
// library's idle procedure go through here too. Every library call and its
// result is logged.

#include "counter/tef/PW_GetData.h"
#include "counter/tef/TRURoTEFArquivo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

class ERURoTEFPayGoWeb : public ERURoTEFErro
{
public:
    using ERURoTEFErro::ERURoTEFErro;
};

enum TRURoTEFPGWebAPIExibicaoQRCode { qreNaoSuportado, qreAuto, qreExibirNoPinPad, qreExibirNoCheckOut };
enum TRURoTEFPGWebAPITerminalMensagem { tmTodas, tmOperador, tmCliente };
enum TRURoTEFPGWebAPIOperacaoPinPad {
    ppGetCard, ppGetPIN, ppGetData, ppGoOnChip, ppFinishChip, ppConfirmData, ppGenericCMD, ppDataConfirmation,
    ppDisplay, ppGetUserData, ppWaitEvent, ppRemoveCard, ppGetPINBlock, ppTestKey, ppLerQRCode
};

// A typed field the application is asked for.
struct TRURoTEFPGWebAPIDefinicaoCampo
{
    QString Titulo;
    QString MascaraDeCaptura;
    uint8_t TiposEntradaPermitidos = 0;
    int TamanhoMinimo = 0;
    int TamanhoMaximo = 0;
    uint32_t ValorMinimo = 0;
    uint32_t ValorMaximo = 0;
    bool OcultarDadosDigitados = false;
    // Besides the library's kinds: 100 manager password, 101 technician
    // password, 102 number of instalments.
    uint8_t ValidacaoDado = 0;
    bool AceitaNulo = false;
    QString ValorInicial;
    bool TeclasDeAtalho = false;
    QString MsgValidacao;
    QString MsgConfirmacao;
    QString MsgDadoMaior;
    QString MsgDadoMenor;
    uint8_t TipoEntradaCodigoBarras = 0;
    bool OmiteMsgAlerta = false;
};

using TRURoTEFPGWebAPIExibeMenu =
    std::function<void(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado, bool &Cancelado)>;
using TRURoTEFPGWebAPIObtemCampo = std::function<void(const TRURoTEFPGWebAPIDefinicaoCampo &DefinicaoCampo,
                                                      QString &Resposta, bool &Validado, bool &Cancelado)>;
using TRURoTEFPGWebAPIExibeMensagem = std::function<void(
    const QString &Mensagem, TRURoTEFPGWebAPITerminalMensagem Terminal, int MilissegundosExibicao)>;
using TRURoTEFPGWebAPIAguardaPinPad =
    std::function<void(TRURoTEFPGWebAPIOperacaoPinPad OperacaoPinPad, bool &Cancelar)>;
using TRURoTEFPGWebAPIAvaliarTransacaoPendente =
    std::function<void(uint32_t &Status, const QString &ReqNum, const QString &LocRef, const QString &ExtRef,
                       const QString &VirtMerch, const QString &AuthSyst)>;

QString NomeTerminalMensagem(TRURoTEFPGWebAPITerminalMensagem v);
QString NomeOperacaoPinPad(TRURoTEFPGWebAPIOperacaoPinPad v);

class TRURoTEFPGWebAPI
{
public:
    static inline const QString ArquivoPadrao = QStringLiteral("PGWebLib.dll");
    static inline const QString VersaoMinima = QStringLiteral("0004.0000.0082.0003");
    static constexpr uint32_t TamanhoResultado = 10240;

    TRURoTEFPGWebAPI();
    ~TRURoTEFPGWebAPI();
    TRURoTEFPGWebAPI(const TRURoTEFPGWebAPI &) = delete;
    TRURoTEFPGWebAPI &operator=(const TRURoTEFPGWebAPI &) = delete;

    // Where the library lies: the environment variable PathPGWebLib, when
    // it names an existing file, wins over these.
    QString PastaBiblioteca;
    QString ArquivoBiblioteca = ArquivoPadrao;
    // The library's full name as the messages show it.
    QString LibFullName() const;

    // Settings.
    const QString &CNPJEstabelecimento() const { return m_CNPJEstabelecimento; }
    // Digits only; a non-empty number must be a valid CNPJ.
    void SetCNPJEstabelecimento(const QString &v);
    const QString &PontoCaptura() const { return m_PontoCaptura; }
    // Digits only, at most 11.
    void SetPontoCaptura(const QString &v);
    int PortaPinPad = 0;
    bool ConfirmarTransacoesPendentes = true;
    bool PerguntarCartaoDigitadoAposCancelarLeitura = false;
    TRURoTEFPGWebAPIExibicaoQRCode ExibicaoQRCode = qreAuto;
    bool SuportaViasDiferenciadas = true;
    bool UtilizaSaldoTotalVoucher = false;
    bool SuportaSaque = false;
    bool SuportaDesconto = false;
    bool ImprimirViaClienteReduzida = false;
    const QString &NomeAplicacao() const { return m_NomeAplicacao; }
    void SetNomeAplicacao(const QString &v);
    const QString &VersaoAplicacao() const { return m_VersaoAplicacao; }
    void SetVersaoAplicacao(const QString &v);
    const QString &SoftwareHouse() const { return m_SoftwareHouse; }
    void SetSoftwareHouse(const QString &v);
    // The library's working folder; the program's folder + "TEF/PGWeb/"
    // until one is set.
    QString DiretorioTrabalho;

    // Events; the first four are required by Inicializar.
    TRURoTEFPGWebAPIExibeMenu OnExibeMenu;
    TRURoTEFPGWebAPIObtemCampo OnObtemCampo;
    TRURoTEFPGWebAPIExibeMensagem OnExibeMensagem;
    TRURoTEFPGWebAPIAguardaPinPad OnAguardaPinPad;
    std::function<void(const QString &Dados)> OnExibeQRCode;
    std::function<void(const QString &Linha)> OnGravarLog;
    TRURoTEFPGWebAPIAvaliarTransacaoPendente OnAvaliarTransacaoPendente;

    // The clock of the idle schedule and the pause of the waits, so tests
    // never wait in real time.
    std::function<QDateTime()> Agora;
    std::function<void(int ms)> Dorme;

    // State.
    bool Carregada() const { return m_Carregada; }
    bool Inicializada() const { return m_Inicializada; }
    void SetInicializada(bool Valor);
    bool EmTransacao() const { return m_EmTransacao; }
    TRURoTEFParametros *DadosDaTransacao() { return &m_DadosDaTransacao; }

    void LoadDLLFunctions();
    void UnLoadDLLFunctions();
    void Inicializar();
    void DesInicializar();
    // Cached until the next Inicializar or DesInicializar; reading it runs a
    // version transaction.
    QString VersaoLib();

    void IniciarTransacao(uint8_t Operacao, const TRURoTEFParametros *Parametros = nullptr);
    void AdicionarParametro(uint16_t iINFO, const QString &Valor);
    // "identifier=value"; an entry without "=", with nothing or no
    // non-negative number before it is ignored.
    void AdicionarParametro(const QString &ParametroEValor);
    bool ExecutarTransacao();
    void ObterDadosDaTransacao();
    QString ObterInfo(uint16_t iINFO);
    QString ObterUltimoRetorno();
    void ConfirmarTransacao(uint32_t Status, const QString &ReqNum, const QString &LocRef, const QString &ExtRef,
                            const QString &VirtMerch, const QString &AuthSyst);
    void EstornarTransacaoEmAndamento();
    void TratarTransacaoPendente();

    // The PIN pad.
    int16_t AbortarComandoPinPad();
    void ExibirMensagemPinPad(const QString &Mensagem);
    QString ObterDadoPinPad(uint16_t Prompt, uint8_t MinLen, uint8_t MaxLen, int16_t TimeOutSec);
    void DefinirMensagemPinPad(const QString &Mensagem, const QString &NomeImagem);

    // The calls into the application.
    void ExibirMensagem(const QString &Mensagem, TRURoTEFPGWebAPITerminalMensagem Terminal = tmTodas,
                        int MilissegundosExibicao = -1);
    void ExibirQRCode(const QString &Dados);
    bool ChamarOnAguardaPinPad(TRURoTEFPGWebAPIOperacaoPinPad OperacaoPinPad);

    // The library's data requests; a result code for the transaction loop.
    int16_t ObterDados(PW_GetData *ArrParams, int16_t ArrLen);

    // The idle procedure: a text YYMMDDhhmmss (none: the library's
    // PWINFO_IDLEPROCTIME) schedules it; a past moment runs it at once.
    void AgendarIdleProc(const QString &Texto = {});
    void IdleProc();
    QDateTime ProximoIdle() const { return m_ProximoIdle; }
    bool IdleAgendado() const;
    int IntervaloIdle() const;

    void GravarLog(const QString &Texto, bool Traduz = false);

private:
    class Temporizador;

    void *rotina(int indice) const;
    void verificaCarregada() const;
    [[noreturn]] void DoException(const QString &Mensagem);
    void SetEmTransacao(bool Valor);
    void AdicionarDadosObrigatorios();
    int capacidades() const;
    void logaRegistro(const PW_GetData &d, int indice);

    bool ObterDadoAutomatico(const PW_GetData &d);
    int16_t ExibirMenu(const PW_GetData &d);
    bool ObterCampo(const PW_GetData &d, QString &Resposta);
    QString ValidarDado(const TRURoTEFPGWebAPIDefinicaoCampo &Campo, QString &Resposta);
    int16_t ObterDadoDigitado(const PW_GetData &d);
    int16_t ObterCodigoBarras(const PW_GetData &d);
    int16_t ObterCartao(const PW_GetData &d, int indice);
    int16_t ObterCartaoDigitado(const PW_GetData &d);
    int16_t ComandoPinPad(TRURoTEFPGWebAPIOperacaoPinPad Operacao, int indice);
    int16_t AguardarEventoPinPad(TRURoTEFPGWebAPIOperacaoPinPad Operacao);
    int16_t ExibirCheckout(const PW_GetData &d);
    int16_t ExibirQRCodeCheckout(const PW_GetData &d);

    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    QString m_LibFullName;
    void *m_rotinas[41] = {};
    bool m_Carregada = false;
    bool m_Inicializada = false;
    bool m_EmTransacao = false;
    bool m_RemoverCartao = false;
    TRURoTEFParametros m_DadosDaTransacao;
    QString m_VersaoLib;
    QString m_UltimoQRCode;
    QString m_CNPJEstabelecimento, m_PontoCaptura, m_NomeAplicacao, m_VersaoAplicacao, m_SoftwareHouse;
    QDateTime m_ProximoIdle;
    std::unique_ptr<Temporizador> m_Temporizador;
    // Eleven records' worth of space; the library is told it may fill ten.
    std::unique_ptr<PW_GetData[]> m_Dados;
};
