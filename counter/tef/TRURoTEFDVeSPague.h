#pragma once
// V&SPague: a client service on the same machine reached over one TCP
// connection with a text protocol of quoted name="value" lines, each message
// ended by a fixed 16-byte terminator. A session is opened with the
// service, each card operation is one named transaction, and while it runs
// the service may ask the automation for data (menus, typed fields, yes/no
// questions). The reply fields become the response content; confirmation
// and undoing send the transaction again with a status code.

#include "counter/tef/TRURoTEFDClass.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpSocket;

// One message of the protocol: its field lines (kept with every byte below
// 32 or above 127 written as "\x" plus two hexadecimal digits) and the
// numbers read from them.
class TRURoTEFDVeSPagueCmd
{
public:
    // The end of every message in either direction.
    static const QByteArray Terminador;

    void Clear();
    // A collection message names its sequence and return code
    // automacao_coleta_sequencial and automacao_coleta_retorno.
    bool Coleta() const { return m_Coleta; }
    void SetColeta(bool v);
    qint64 Sequencial() const;
    void SetSequencial(qint64 v);
    // The last sequence set while the message was not a collection.
    qint64 SequencialServico() const { return m_SequencialServico; }
    qint64 Retorno() const { return CampoInteiro(nomeRetorno()); }
    void SetRetorno(qint64 v) { SetCampoInteiro(nomeRetorno(), v); }
    // False when the return code is absent or not a number.
    bool TemRetorno() const;
    QString Servico() const { return Campo(QStringLiteral("servico")); }
    // Clears the lines and starts the next sequence with retorno "1" and
    // the service's name.
    void NovoComando(const QString &servico);

    // name="value", replacing a line of the same name in place.
    void SetCampo(const QString &nome, const QString &valor);
    void SetCampoInteiro(const QString &nome, qint64 valor);
    // The shortest decimal text with a point: 12.5 gives "12.5".
    void SetCampoValor(const QString &nome, const kv::Decimal &valor);
    // A line of another form (an exchange-file line) sent as it is.
    void AdicionaLinha(const QString &linha);

    // The value trimmed, without one leading and one trailing quote.
    QString Campo(const QString &nome) const;
    bool TemCampo(const QString &nome) const { return indice(nome) >= 0; }
    // 0 when absent or not a number.
    qint64 CampoInteiro(const QString &nome) const;
    // The items of a value "a";"b";"c".
    QStringList CampoLista(const QString &nome) const;
    static QStringList Lista(const QString &valor);
    // A collection request: automacao_coleta_sequencial above 0.
    bool EhColeta() const { return CampoInteiro(QStringLiteral("automacao_coleta_sequencial")) > 0; }

    const QStringList &Linhas() const { return m_Linhas; }
    static QString NomeDaLinha(const QString &linha);
    // The field of a line read as Campo reads it.
    static QString ValorDaLinha(const QString &linha);

    // The lines each ended by CR LF, bytes restored; no terminator.
    QByteArray Texto() const;
    // A received message without its terminator: a quoted value may span
    // several lines (a receipt) and still makes one field.
    void SetTexto(const QByteArray &dados);
    // Texto() with every byte below 32 readable, for the log.
    QString TextoLog() const;

private:
    QString nomeSequencial() const;
    QString nomeRetorno() const;
    qsizetype indice(const QString &nome) const;

    QStringList m_Linhas;
    bool m_Coleta = false;
    qint64 m_SequencialServico = 0;
};

class TRURoTEFDRespVeSPague : public TRURoTEFDResp
{
public:
    bool TransacaoAprovada() override { return true; }
    void ConteudoToProperty() override;

    // "2021-03-04 10:11:12.345", "04/03/2021" or a time with milliseconds;
    // null when any part is missing or invalid.
    static QDateTime LeDataHora(const QString &texto);
    // A point or a comma as the decimal separator; 0 when not a number.
    static kv::Decimal LeNumero(const QString &texto);
};

using TRURoTEFDVeSPagueExibeMenu =
    std::function<void(const QString &Titulo, const QStringList &Opcoes, const QStringList &Memo, int &ItemSelecionado)>;
using TRURoTEFDVeSPagueObtemCampo = std::function<void(const QString &Titulo, const QString &Mascara, QChar Tipo,
                                                       QString &Resposta, bool &Digitado)>;

class TRURoTEFDVeSPague : public TRURoTEFDClass
{
public:
    explicit TRURoTEFDVeSPague(TRURoTEFD *AOwner);
    ~TRURoTEFDVeSPague() override;

    QString Aplicacao;
    QString AplicacaoVersao;
    QString AplicacaoTela;
    QString GPExeParams;
    QString EnderecoIP;
    QString Porta = QStringLiteral("60906");
    bool TemPendencias = false;
    QString Estabelecimento, Loja, ComputadorNome, ComputadorEndereco;
    QString Terminal;
    QString TransacaoADM;
    QString TransacaoCRT = QStringLiteral("Cartao Vender");
    QString TransacaoCHQ = QStringLiteral("Cheque Consultar");
    QString TransacaoCNC = QStringLiteral("Administracao Cancelar");
    QString TransacaoOpcao;
    QString TransacaoReImpressao = QStringLiteral("Administracao Reimprimir");
    QString TransacaoPendente = QStringLiteral("Administracao Pendente");
    QString TransacaoPix;
    TRURoTEFDVeSPagueExibeMenu OnExibeMenu;
    TRURoTEFDVeSPagueObtemCampo OnObtemCampo;

    // Milliseconds per receive attempt; below 100 is refused.
    int TimeOut() const { return m_TimeOut; }
    void SetTimeOut(int v);

    TRURoTEFDVeSPagueCmd *ComandoSaida() { return &m_ComandoSaida; }
    TRURoTEFDVeSPagueCmd *ComandoEntrada() { return &m_ComandoEntrada; }
    bool SessaoFechada() const { return m_SessaoFechada; }
    bool CancelamentoEmCurso() const { return m_CancelamentoEmCurso; }

    // A reply that grows past this without its terminator is refused.
    static constexpr qsizetype TamanhoMaximoResposta = 256 * 1024;
    // How many times the service is asked to open or to close a session
    // before its refusal is the error.
    static constexpr int TentativasSessao = 3;
    // The socket error numbers the protocol speaks of, from Qt's errors:
    // 10061 refused, 10054 reset or closed by the service, 10057 not
    // connected, 10060 time-out, 11001 host not found, 10050 network down;
    // any other keeps Qt's own number.
    static int CodigoErroSocket(QAbstractSocket::SocketError erro);

    void SetNumVias(int Value) override;
    void FinalizarRequisicao() override;
    void ProcessarResposta() override;
    bool ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor) override;
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
    void VerificarTransacoesPendentesClass(bool ConfirmarAntesDosComprovantes) override;
    void ATV() override;
    bool ADM() override;
    bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
             int Moeda = 0) override;
    bool CHQ(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado,
             const QString &CMC7, QChar TipoPessoa, const QString &DocumentoPessoa, const QDate &DataCheque,
             const QString &Banco, const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
             const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
             const QString &Compensacao = {}) override;
    using TRURoTEFDClass::CNC;
    using TRURoTEFDClass::CNF;
    using TRURoTEFDClass::NCN;
    // The recovery's cancellation of a confirmed payment goes through the
    // service's cancellation transaction with the stored response's data.
    bool CNC() override;
    bool CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao, const kv::Decimal &Valor,
             const QString &CodigoAutorizacaoTransacao = {}) override;
    void CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
             const QString &DocumentoVinculado = {}) override;
    void NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao, const kv::Decimal &Valor = {},
             const QString &DocumentoVinculado = {}) override;

    int ConectarServico();
    void DesconectarServico();
    void AbrirSessao();
    void FecharSessao();
    void TransmitirComando();
    void TratarRetornoServico(qint64 Codigo);
    qint64 ExecutarTransacaoServico(const QString &Transacao, const QString &Header, const kv::Decimal &Valor,
                                    const QString &Documento, const QStringList &Dados);
    qint64 AguardarResultadoServico();
    void ColetarDadosServico();
    void TratarTransacaoPendente(const QString &NSU, const kv::Decimal &Valor);
    void FecharPendenteServico();

private:
    QString textoErro(const QString &titulo, int codigo, const QString &texto) const;
    int envia(const TRURoTEFDVeSPagueCmd &cmd, QString &texto);
    void enviaOuReconecta(const TRURoTEFDVeSPagueCmd &cmd);
    int recebe(QByteArray &dados, QString &texto);
    void enviaInterrupcao();
    // The confirmation (retorno 0) or undo (retorno 9) of a transaction
    // named "transacao|sequencia".
    void enviaFinalizacao(const QString &Finalizacao, int retorno);
    // Closes the session, bounded; returns the service's code at its start.
    qint64 encerra();
    qint64 executaEAguarda(const QString &Transacao, const QString &Header, const kv::Decimal &Valor,
                           const QString &Documento, const QStringList &Dados);
    QStringList linhasRequisicao() const;

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    int m_TimeOut = 1000;
    TRURoTEFDVeSPagueCmd m_ComandoSaida;
    TRURoTEFDVeSPagueCmd m_ComandoEntrada;
    bool m_SessaoFechada = true;
    bool m_CancelamentoEmCurso = false;
    QMap<qint64, QString> m_Respostas;
};
