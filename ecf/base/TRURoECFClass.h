#pragma once
// The base of every fiscal-printer driver: the settings the component
// forwards, the printer's state and tables, the command cycle every serial
// driver runs (send one framed command, wait for the complete answer with a
// time-out that restarts while bytes keep arriving, ask the operator whether
// to retry, show the wait message, write the log), and the 179 operations
// that make the interface of a driver, in their fixed order. A driver
// overrides EnviaComando_ECF (framing, transmission, answer check) and
// VerificaFimLeitura (when an answer is complete) and builds its
// operations on EnviaComando; what the base answers for an operation a
// driver leaves alone is in TRURoECFClassPadroes.cpp.

#include "ecf/base/DadosRZ.h"
#include "ecf/base/DonoECF.h"
#include "ecf/base/RegistrosECF.h"
#include "platform/db/Decimal.h"
#include "platform/util/TRURoInformacoes.h"

#include <QChar>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRURoDevice;
class ERURoECFCMDInvalido;

// The daily detail-memory file name: the prefix padded with "1" to three
// characters (cut to three), the last five of the serial number padded with
// "0", ".", and day, month and two-digit year each as one character (0-9,
// then A for 10, B for 11 ... Z from 35 on).
QString NomeArquivoMFD(const QString &prefixo, const QString &numSerie, const QDate &data);
// The extended item record of the extended sale (Bematech printers with a
// detail memory): the item with its tax details. Amounts in reais,
// percentages in percent.
struct TRURoECFItemEx {
    QString Codigo;
    QString CodigoEAN;
    QString Descricao;
    QString AliquotaICMS;  // the printer's rate index
    QString Unidade;
    kv::Decimal Qtd;
    kv::Decimal ValorUnitario;
    QChar TipoDescontoAcrescimo = QLatin1Char('%');  // "%" percentage, "$" value
    QString DescontoAcrescimo = QStringLiteral("D");  // "D" discount, "A" increase
    kv::Decimal ValorDescontoAcrescimo;
    QString NCM;
    QString CFOP;
    QString CSTICMS;
    int CodDepartamento = 0;
    QString CSOSN;
    kv::Decimal ValorFrete;
    kv::Decimal ValorSeguro;
    QString InformacaoAdicional;
    QString Arredonda = QStringLiteral("A");  // "A" rounds, "T" truncates
    QString CodigoServico;
    int ModalidadeBCICMS = 0;
    kv::Decimal PercentualReducaoBCICMS;
    int ModalidadeBCST = 0;
    kv::Decimal PercentualMVAST;
    kv::Decimal PercentualReducaoBCST;
    kv::Decimal ValorBCST;
    kv::Decimal AliquotaST;
    kv::Decimal ValorST;
    kv::Decimal ValorICMSDesonerado;
    int CSTPIS = 0;
    kv::Decimal AliquotaPIS;
    kv::Decimal ValorBCPIS;
    kv::Decimal QtdVendidaPIS;
    QString CSTCOFINS;
    kv::Decimal ValorBCCOFINS;
    kv::Decimal AliquotaCOFINS;
    kv::Decimal ValorCOFINS;
    kv::Decimal ValorPIS;
    kv::Decimal QtdVendidaCOFINS;
    QString CSTIPI;
    kv::Decimal ValorBCIPI;
    kv::Decimal AliquotaIPI;
    kv::Decimal ValorIPI;
    kv::Decimal ValorII;
    kv::Decimal ValorOutros;
    // Digits of the product's complementary code, printed after the item.
    QString CodigoComplementar;
};

// The document kinds of the memory readings (0 to 17 the drivers', 18 all).
using TRURoECFTiposDocumento = QSet<int>;

// The wait message form: borderless, on top, centred, sized to its text.
// The driver runs one procedure inside it; the form is created only while
// that runs.
class TRURoECFFormMsg
{
public:
    virtual ~TRURoECFFormMsg() = default;
    // Shows the form (modal when input is to be blocked) and runs the
    // procedure once inside it; returns once the procedure ended and the
    // form closed. `aoTeclar` receives every key the form previews.
    virtual void Executa(bool modal, const std::function<void()> &procedimento, const std::function<void(QChar)> &aoTeclar) = 0;
    virtual bool Visivel() const = 0;
    // Draws the message, resizing the form when its size changes by more
    // than 4 pixels.
    virtual void Desenha(const QString &mensagem) = 0;
    // Shrinks the form to nothing (while a question is on screen).
    virtual void Encolhe() = 0;
};

class TRURoECFClass
{
public:
    using TRURoECFMsgAguarde = std::function<void(const QString &mensagem)>;
    using TRURoECFMsgRetentar = std::function<void(const QString &mensagem, const QString &situacao, bool &resultado)>;
    using TRURoECFOnChequeEstado = std::function<void(TRURoECFCHQEstado estadoAtual, bool &continuar)>;
    using TRURoGravarLog = std::function<void(const QString &linha, bool &tratado)>;
    using TNotifyEvent = std::function<void(TRURoECFClass *sender)>;

    // Raises ERURoECFErro "Essa Classe deve ser instanciada por TRURoECF"
    // for an owner that is neither the component nor a software printer.
    explicit TRURoECFClass(TRURoComponent *AOwner);
    virtual ~TRURoECFClass();
    TRURoECFClass(const TRURoECFClass &) = delete;
    TRURoECFClass &operator=(const TRURoECFClass &) = delete;

    // ---- Settings and state (fields) ----
    bool ReTentar = true;
    bool ControlePorta = false;
    bool BloqueiaMouseTeclado = true;
    bool ExibeMensagem = true;
    int TempoInicioMsg = 3;  // seconds
    int IntervaloAposComando = 100;  // ms
    // Longest wait, in seconds, for a printer that stays off line after a
    // text was sent (the drivers that poll EmLinha); then ERURoECFErro.
    int TempoMaximoEmLinha = 60;
    QString MsgAguarde = QStringLiteral("Aguardando a resposta da Impressora: %d segundos");
    QString MsgTrabalhando = QStringLiteral("Impressora está trabalhando");
    QString MsgRelatorio = QStringLiteral("Imprimindo %s  %dª Via ");
    int PausaRelatorio = 5;  // seconds
    int LinhasEntreCupons = 7;
    int MaxLinhasBuffer = 0;
    QString MsgPausaRelatorio = QStringLiteral("Destaque a %dª via, <ENTER> proxima, %d seg.");
    int MsgPoucoPapel = 30;  // seconds; negative: no notices
    bool DescricaoGrande = false;
    TRURoECFMsgAguarde OnMsgAguarde;
    TNotifyEvent OnAguardandoRespostaChange;
    TNotifyEvent OnMsgPoucoPapel;
    TNotifyEvent OnErrorSemPapel;
    TRURoECFMsgRetentar OnMsgRetentar;
    TRURoECFOnChequeEstado OnChequeEstado;
    QString Operador;
    int TamanhoLido = 0;
    bool AguardaImpressao = false;
    QChar FormMsgTeclaParar;  // null: none
    quint8 FormMsgEstado = 1;  // 1 running, 2 finished, 3 stopped by the key
    bool FormMsgPermitido = true;
    QString FormMsgErro;
    QStringList LinhasVinculadoPendente;
    int ViasVinculadoPendente = 0;
    QString PastaDLL;
    TRURoECFRodape InfoRodapeCupom;
    TRURoInformacoes Informacoes;
    int Colunas = 48;
    int MaxLinhasRodape = 8;
    quint16 PaginaDeCodigo = 0;
    QString RFDID;
    QString fpModeloStr = QStringLiteral("Não Definido");
    QString ComandoEnviado;
    QString RespostaComando;
    QDateTime UltimoAvisoPoucoPapel;
    TRURoECFEstado fpEstado = estNaoInicializada;
    bool ArredondaPorQtd = false;
    bool ArredondaItemMFD = false;
    bool IgnorarErroSemPapel = false;
    bool IgnorarTagsFormatacao = false;
    int fpDecimaisPreco = 3;
    int fpDecimaisQtd = 3;
    QString ArqLOG;
    TRURoGravarLog OnGravarLog;
    QString ComandoLOG;
    bool MFD = false;
    bool Termica = false;
    bool IdentificaConsumidorRodape = false;
    bool ModoPreVenda = false;
    TRURoECFConsumidor Consumidor;
    TRURoECFDadosRZ DadosRZ;

    // Fixed size far above the longest serial reading: an answer that grows
    // past it ends the wait with ERURoECFErro, so a line that never stops
    // sending cannot hold the cash desk.
    qsizetype TamanhoMaximoResposta = 16 * 1024 * 1024;

    // Clock and sleep of the cycle, injectable so that tests wait no real
    // time; the real ones unless set.
    std::function<QDateTime()> Agora;
    std::function<void(int ms)> Dormir;
    // Makes the wait form; the default draws a real one only while the
    // application shows its main form and runs the procedure directly
    // otherwise.
    std::function<std::unique_ptr<TRURoECFFormMsg>(TRURoECFClass &)> CriaFormMsg;
    // Whether the application shows a main form (the wait form is used only
    // then); the application's own answer unless set.
    std::function<bool()> TemFormPrincipal;

    TRURoDevice *Device() const { return m_device; }
    TRURoECFDono *Owner() const { return m_dono; }
    // The component the defaults call; raises ERURoECFErro without one.
    TRURoECFComponente *GetECFComponente() const;
    bool Ativo() const { return m_ativo; }
    void SetAtivo(bool valor);
    bool AguardandoResposta() const { return m_aguardandoResposta; }
    bool EntradaBloqueada() const { return m_entradaBloqueada; }
    // The device's time-out in whole seconds; 0 and ignored without one.
    int TimeOut() const;
    void SetTimeOut(int segundos);
    QString GetPathDLL() const;
    int DecimaisPreco() const { return fpDecimaisPreco; }
    int DecimaisQtd() const { return fpDecimaisQtd; }
    bool FormMsgExiste() const { return bool(m_formMsg); }

    // The tables, loaded through the component at first use.
    TRURoECFAliquotas *GetAliquotas();
    TRURoECFTotalizadoresNaoTributados *GetTotalizadoresNaoTributados();
    TRURoECFFormasPagamento *GetFormasPagamento();
    TRURoECFRelatoriosGerenciais *GetRelatoriosGerenciais();
    TRURoECFComprovantesNaoFiscais *GetComprovantesNaoFiscais();
    TRURoECFUnidadesMedida *GetUnidadesMedida();

    // ---- The driver interface, in slot order ----
    // 0-66: readers and writers behind properties.
    virtual QString ModeloStr();
    virtual QDateTime DataHora();
    virtual QString NumCupom();
    virtual QString NumECF();
    virtual QString NumLoja();
    virtual QString NumSerie();
    virtual QString NumSerieMFD();
    virtual QString NumVersao();
    virtual kv::Decimal Subtotal();
    virtual kv::Decimal TotalPago();
    virtual QString NumReducoesZRestantes();
    virtual QString CNPJ();
    virtual QString IE();
    virtual QString IM();
    virtual QString Cliche();
    virtual QString UsuarioAtual();
    virtual QDateTime DataHoraSB();
    virtual QString SubModeloECF();
    virtual QString PAF();
    virtual QDateTime DataMovimento();
    virtual QDateTime DataHoraUltimaReducaoZ();
    virtual kv::Decimal GrandeTotal();
    virtual QString NumCRO();
    virtual QString NumCCF();
    virtual QString NumGNF();
    virtual QString NumGRG();
    virtual QString NumCDC();
    virtual QString NumCFC();
    virtual QString NumGNFC();
    virtual QString NumCRZ();
    virtual QString NumCFD();
    virtual QString NumNCN();
    virtual QString NumCCDC();
    virtual kv::Decimal VendaBruta();
    virtual kv::Decimal TotalTroco();
    virtual kv::Decimal TotalAcrescimos();
    virtual kv::Decimal TotalCancelamentos();
    virtual kv::Decimal TotalCancelamentosEmAberto();
    virtual kv::Decimal TotalDescontos();
    virtual kv::Decimal TotalSubstituicaoTributaria();
    virtual kv::Decimal TotalNaoTributado();
    virtual kv::Decimal TotalIsencao();
    virtual kv::Decimal TotalNaoFiscal();
    virtual kv::Decimal TotalAcrescimosISSQN();
    virtual kv::Decimal TotalCancelamentosISSQN();
    virtual kv::Decimal TotalCancelamentosEmAbertoISSQN();
    virtual kv::Decimal TotalDescontosISSQN();
    virtual kv::Decimal TotalIsencaoISSQN();
    virtual kv::Decimal TotalNaoTributadoISSQN();
    virtual kv::Decimal TotalSubstituicaoTributariaISSQN();
    virtual kv::Decimal TotalAcrescimosOPNF();
    virtual kv::Decimal TotalCancelamentosOPNF();
    virtual kv::Decimal TotalDescontosOPNF();
    virtual QString NumCOOInicial();
    virtual int NumUltimoItem();
    virtual QString DadosUltimaReducaoZ();
    virtual QString DadosReducaoZ();
    virtual TRURoECFEstado Estado();
    virtual bool GavetaAberta();
    virtual bool PoucoPapel();
    virtual bool HorarioVerao();
    virtual bool Arredonda();
    virtual bool ChequePosicionado();
    virtual bool PermiteISSQN();
    virtual quint8 TipoUltimoDocumento();
    virtual void SetDecimaisPreco(int valor);
    virtual void SetDecimaisQtd(int valor);
    // 67-72: the command cycle.
    virtual QString EnviaComando_ECF(const QString &cmd);
    virtual void AguardaResposta();
    virtual bool TransmitirComando(const QString &cmd);
    virtual bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite);
    virtual bool VerificaFimImpressao(QDateTime &tempoLimite);
    virtual void VerEmLinha(int timeOut);
    // 73-106: documents in copies, activation, tables.
    virtual void RelatorioGerencial(const QStringList &relatorio, int vias, int indice);
    virtual void CupomVinculado(const QStringList &relatorio, int vias);
    virtual void Ativar();
    virtual void Desativar();
    virtual void CarregaAliquotas();
    virtual void LerTotaisAliquota();
    virtual TRURoECFAliquota *AchaICMSAliquota(QChar tipo, const kv::Decimal &aliquota);
    virtual TRURoECFAliquota *AchaICMSAliquota(QString &aliquota);
    virtual TRURoECFAliquota *AchaICMSIndice(const QString &indice);
    virtual void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao);
    virtual void CarregaTotalizadoresNaoTributados();
    virtual void LerTotaisTotalizadoresNaoTributados();
    virtual TRURoECFTotalizadorNaoTributado *AchaTotalizadorNaoTributadoIndice(const QString &indice);
    virtual void CarregaFormasPagamento();
    virtual void LerTotaisFormaPagamento();
    virtual TRURoECFFormaPagamento *AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                                     bool ignorarAcentos);
    virtual TRURoECFFormaPagamento *AchaFPGIndice(const QString &indice);
    virtual void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao);
    virtual void CarregaRelatoriosGerenciais();
    virtual void LerTotaisRelatoriosGerenciais();
    virtual TRURoECFRelatorioGerencial *AchaRGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase);
    virtual TRURoECFRelatorioGerencial *AchaRGIndice(const QString &indice);
    virtual void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao);
    virtual void CarregaComprovantesNaoFiscais();
    virtual void LerTotaisComprovanteNaoFiscal();
    virtual TRURoECFComprovanteNaoFiscal *AchaCNFDescricao(const QString &descricao, bool buscaExata, bool ignorarCase);
    virtual TRURoECFComprovanteNaoFiscal *AchaCNFIndice(const QString &indice);
    virtual TRURoECFComprovanteNaoFiscal *AchaCNFFormaPagamento(const QString &codFPG);
    virtual void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao);
    virtual void CarregaUnidadesMedida();
    virtual TRURoECFUnidadeMedida *AchaUMDDescricao(const QString &descricao);
    virtual TRURoECFUnidadeMedida *AchaUMDIndice(const QString &indice);
    virtual void ProgramaUnidadeMedida(QString &descricao);
    virtual bool EmLinha(int timeOut);
    // 107-132: coupon and non-fiscal documents.
    virtual void AbreCupom();
    virtual void AbreBilhetePassagem(const QString &origem, const QString &destino, const QString &linha,
                                     const QString &agencia, const QDateTime &dataHora, const QString &poltrona,
                                     const QString &plataforma, TRURoECFTipoBilhete tipo, const QString &ufDestino,
                                     const QString &passageiroRG, const QString &passageiroNome,
                                     const QString &passageiroEnd);
    virtual void LegendaInmetroProximoItem();
    virtual void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                           const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                           const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                           const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int codDepartamento);
    virtual void VendeItemEx(const TRURoECFItemEx &item);
    virtual void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                               const QString &tipoDescontoAcrescimo, int numItem);
    virtual void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape);
    virtual void CancelaDescontoAcrescimoSubTotal(QChar tipoAcrescimoDesconto);
    virtual void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                 bool imprimeVinculado, int codMeioPagamento);
    virtual void EstornaPagamento(const QString &codFormaPagtoEstornar, const QString &codFormaPagtoEfetivar,
                                  const kv::Decimal &valor, const QString &observacao);
    virtual void FechaCupom(const QString &observacao, int indiceBMP);
    virtual void CancelaCupom(int numCOOCancelar);
    virtual void CancelaItemVendido(int numItem);
    virtual void CancelaItemVendidoParcial(int numItem, const kv::Decimal &quantidade);
    virtual void CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto);
    virtual void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                   const QString &obs, int indiceBMP);
    virtual void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco);
    virtual void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs);
    virtual void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape);
    virtual void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                          const QString &observacao, bool imprimeVinculado);
    virtual void FechaNaoFiscal(const QString &observacao, int indiceBMP);
    virtual void CancelaNaoFiscal();
    virtual void CancelaItemNaoFiscal(int numItem);
    virtual void Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                         const QString &descricaoFPG, int indiceBMP);
    virtual void Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                            const QString &descricaoFPG, int indiceBMP);
    virtual int EstornaCCD(bool todos);
    // 133-178: drawer, readings, reports, cheques, memories, tags.
    virtual void AbreGaveta();
    virtual void LeituraX();
    virtual void LeituraXSerial(QStringList &linhas);
    virtual void ReducaoZ(const QDateTime &dataHora);
    virtual void AbreRelatorioGerencial(int indice);
    virtual void LinhaRelatorioGerencial(const QString &linha, int indiceBMP);
    virtual void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto,
                                    const QString &codComprovanteNaoFiscal, const kv::Decimal &valor);
    virtual void LinhaCupomVinculado(const QString &linha);
    virtual void SegundaViaVinculado();
    virtual void ReimpressaoVinculado();
    virtual void FechaRelatorio();
    virtual void PulaLinhas(int numLinhas);
    virtual void CortaPapel(bool corteParcial);
    virtual void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                               const QString &cidade, const QDateTime &data, const QString &observacao);
    virtual void CancelaImpressaoCheque();
    virtual QString LeCMC7();
    virtual void MudaHorarioVerao();
    virtual void MudaHorarioVerao(bool eHorarioVerao);
    virtual void MudaArredondamento(bool arredondar);
    virtual void PreparaTabelas();
    virtual void CorrigeEstadoErro(bool reducaoZ);
    virtual void ImpactoAgulhas(int nivelForca);
    virtual void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada);
    virtual void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada);
    virtual void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                            QStringList &linhas, bool simplificada);
    virtual void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                            bool simplificada);
    virtual void LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                  const TRURoECFTiposDocumento &documentos);
    virtual void LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                  const TRURoECFTiposDocumento &documentos);
    virtual void EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                                const TRURoECFTiposDocumento &documentos);
    virtual void EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                const TRURoECFTiposDocumento &documentos);
    virtual void ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                                const TRURoECFTiposDocumento &documentos, int finalidade);
    virtual void ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                const TRURoECFTiposDocumento &documentos, int finalidade, int tipoContador);
    virtual void ArquivoMF_Binario_DLL(const QString &nomeArquivo);
    virtual void ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                        const QString &final_);
    virtual void ArquivosMFDDiarios(const QString &pasta, const QString &numSerie, const QDateTime &dataInicial,
                                    const QDateTime &dataFinal);
    virtual void IdentificaOperador(const QString &nomeOperador);
    virtual void IdentificaPAF(const QString &nomeVersao, const QString &md5);
    virtual QString RetornaInfoECF(const QString &registrador);
    virtual bool TestaPodeAbrirCupom();
    virtual bool DecodificaTexto(QChar operacao, const QString &texto, QString &resposta);
    virtual void ProgramarBitmapPromocional(int indice, const QString &nomeArquivo, int alinhamento);
    virtual QString TraduzirTag(const QString &tag);
    virtual QString TraduzirTagBloco(const QString &tag, const QString &conteudo);
    virtual bool EhTagBarras(const QString &texto);
    virtual QString CodificarPaginaDeCodigo(const QString &texto);
    virtual QString DecodificarPaginaDeCodigo(const QString &texto);

    // ---- Non-virtual operations ----
    QString EnviaComando(const QString &cmd);
    QString EnviaComando(const QString &cmd, int timeOutMinimo);
    QString EnviaComando(const QString &cmd, int timeOutMinimo, int tempoInicioMsgMinimo);
    void GravaLog(const QString &texto, bool traduz = false);
    // The text with its control bytes made readable as the log writes them
    // (for a log line that joins a message to a frame).
    static QString TextoLegivelLog(const QString &texto);
    void AtivarPorta();
    void DesativarPorta();
    void LerResposta();
    bool FormMsgDoProcedure(const std::function<void()> &procedimento, QChar teclaParar);
    void DoOnMsgAguarde(const QString &mensagem);
    // Linux offers no call that blocks the user's input: the cycle runs
    // without blocking and EntradaBloqueada stays False.
    void BloqueiaEntrada(bool bloqueia, bool limparTeclas);
    bool DoOnMsgRetentar(const QString &mensagem, const QString &situacao);
    void DoOnMsgPoucoPapel(const QString &mensagem = QString());
    void DoOnErrorSemPapel();
    void DoOnChequeEstado(TRURoECFCHQEstado estado, bool &continuar);
    [[noreturn]] void ErroNaoImplementado(const QString &nomeProcedure);
    [[noreturn]] void GeraErro(const ERURoECFCMDInvalido &erro);
    bool PodeExibirFormMsg();
    void PausarRelatorio(int via);
    void ImprimirLinhaALinha(const QString &texto, const QString &cmd);
    void CupomVinculadoFormMsg(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                               const kv::Decimal &valor, const QStringList &relatorio, int vias);
    void IniciaDadosRZ();
    kv::Decimal SomaTotalizadoresNaoTributados(const QString &prefixo);
    // The daily detail-memory file name of a day (the CAT-52 rule).
    QString NomeArquivoMFDDiario(const QString &numSerie, const QDate &dia) const;

    // The web address that ends the unsupported-operation message: our
    // own support page unless the program sets another.
    static QString EnderecoSuporte;

protected:
    // The wait form's key handling.
    void teclaFormMsg(QChar tecla);
    // The exchange of the serial drivers: the answer and the last frame
    // cleared, the write dead-lock time-out at 2000 ms, the port purged and
    // the frame handed to TransmitirComando until it goes (ComandoEnviado),
    // then 20 ms and AguardaResposta, which fills RespostaComando.
    void TransmiteEAguarda(const QString &frame);
    // The cycle's clock and sleep (the injected ones when set), for the
    // drivers' own pauses.
    QDateTime agora() const;
    void dormir(int ms);

    std::unique_ptr<TRURoECFAliquotas> fpAliquotas;
    std::unique_ptr<TRURoECFTotalizadoresNaoTributados> fpTotalizadoresNaoTributados;
    std::unique_ptr<TRURoECFFormasPagamento> fpFormasPagamento;
    std::unique_ptr<TRURoECFRelatoriosGerenciais> fpRelatoriosGerenciais;
    std::unique_ptr<TRURoECFComprovantesNaoFiscais> fpComprovantesNaoFiscais;
    std::unique_ptr<TRURoECFUnidadesMedida> fpUnidadesMedida;
    bool m_ativo = false;

    // The waiting-for-answer flag, whose change fires OnAguardandoRespostaChange.
    void setAguardandoResposta(bool valor);

private:
    void processaMensagens();
    std::unique_ptr<TRURoECFFormMsg> criaFormMsg();

    TRURoECFDono *m_dono = nullptr;
    TRURoDevice *m_device = nullptr;
    bool m_aguardandoResposta = false;
    bool m_entradaBloqueada = false;
    std::unique_ptr<TRURoECFFormMsg> m_formMsg;
};
