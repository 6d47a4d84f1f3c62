/*
 * Declares the EscECF driver as a command builder, a holder for the four return bytes, an answer
 * parser, a protocol object that moves frames, and the driver class that owns one of each. The
 * driver fills Comando, starting with Limpar and then the AddParam calls, and hands the resulting
 * text to its Protocolo. It then reads the decoded fields back from Resposta. Protocolo holds
 * either the serial exchange or its library-backed subclass, which overrides activation, sending
 * and end-of-read detection. Both protocol objects reach back to the driver through a plain
 * pointer for its clock, its sleep and its send-and-wait.
 */
#pragma once
// The EscECF driver: the command set several makers share (Bematech, Daruma
// and Epson units are told apart by the name they report). A command goes
// out as SOH, sequence, code, extension, a two-byte length and the
// parameters each followed by "|", then a one-byte sum; the printer
// acknowledges, the driver asks for the answer with ENQ and the block
// number, and the answer comes back with a category, four return bytes and
// the data fields. On a library port ("DLL...") the same commands go as
// text through the maker's library.

#include "ecf/base/TRURoECFClass.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv {
// Only declared here, because the library subclass reaches it only through a std::unique_ptr
// member.
class BibliotecaDinamica;
}

// Declared ahead because TRURoECFEscECFProtocolo keeps a pointer to the driver before the driver
// class is defined.
class TRURoECFEscECF;
class TRURoECFEscECFResposta;

// The command being prepared. Parameters are kept escaped: every byte below
// 0x20 or from 0x80 up as "\x" and two upper-case hexadecimal digits.
class TRURoECFEscECFComando
{
public:
    // Command code and extension byte; together with SEQ they make the frame header that follows
    // SOH.
    quint8 CMD = 0;
    quint8 EXT = 0;
    // Frame sequence number; it starts at 1 on a fresh object.
    quint8 SEQ = 1;
    // Each entry is already in the escaped form described above, so a control or high byte takes
    // four characters of text, not one.
    QStringList Params;
    // A value of 0 means the command carries no timeout of its own.
    int TimeOut = 0;  // seconds; 0: the driver's

    // Starts a new command with code cmd. It has to come before any AddParam call, because envia
    // expects the caller to have done it.
    void Limpar(quint8 cmd);
    void AddParamString(const QString &texto);
    void AddParamInteger(qint64 valor);
    // value × 10^decimais, first rounded to 9 decimals, then truncated.
    void AddParamDouble(int decimais, const kv::Decimal &valor);
    // 'D' ddmmyyyy; 'H' or 'T' hhnnss; anything else both.
    void AddParamDateTime(QChar tipo, const QDateTime &valor, const QString &sufixo = QString());
    // The serial frame.
    QString Pacote() const;
    // The text of the maker's library: code in hexadecimal, then each
    // parameter followed by "|" (a NUL as "[NULL]").
    QString PacoteTexto() const;

    // Escapes in the form given above: a line feed becomes "\x0A" and byte 0xE9 becomes "\xE9",
    // while a letter or a digit passes through unchanged. Desescapa turns such sequences back into
    // bytes.
    static QString Escapa(const QString &texto);
    static QString Desescapa(const QString &texto);
};

// The four return bytes of an answer.
class TRURoECFEscECFRET
{
public:
    // The first three of the four return bytes are kept as separate numbers for tests on single
    // bits or values.
    quint8 Motivo = 0;
    quint8 Sinalizadores = 0;
    quint8 Complemento = 0;
    // The return bytes as text, as given to AtribuirRET.
    QString RET;
    quint8 ErroFabricante = 0;

    void Limpar();
    void AtribuirRET(const QString &bytes);
};

// One decoded answer from the printer. The driver keeps a single instance of it, so every command
// overwrites the previous answer.
class TRURoECFEscECFResposta
{
public:
    // The undecoded text given to Decodificar, kept so the caller can log it or describe an error
    // from it.
    QString RespostaBruta;
    // The data fields of the answer, in order. The driver's campo, campoInteiro and campoValor
    // read them by index.
    QStringList Params;
    TRURoECFEscECFRET RET;
    quint8 SEQ = 0;
    quint8 CMD = 0;
    quint8 EXT = 0;
    // Answer category; TrataErro is used only after an answer that carries one.
    quint8 CAT = 0;
    int TBR = 0;
    QString BRS;
    // The one-byte sum that closes the frame.
    quint8 CHK = 0;

    void Limpar(bool campos);
    void Decodificar(const QString &bruta);
};

// The exchange on a serial port.
class TRURoECFEscECFProtocolo
{
public:
    // Keeps ecf as its back pointer. The driver owns the protocol through a unique_ptr, so the
    // driver lives at least as long as the pointer.
    explicit TRURoECFEscECFProtocolo(TRURoECFEscECF *ecf);
    virtual ~TRURoECFEscECFProtocolo() = default;

    // Per-exchange state such as failure and busy counts, the acknowledgement flag and the resend
    // counter. It is shared by the sending and reading steps, so it has to be reset between
    // commands.
    quint8 Falhas = 0;
    bool ACKRecebido = false;
    int QtdOcupado = 0;
    // A non-null time marks a status request that is still pending, together with its deadline.
    QDateTime TempoLimiteStatus;  // null: no status request pending
    bool Sincronizado = false;
    int QtdReenvio = 0;
    quint8 SeqStatus = 0;
    // Gives access to the driver's Agora_, Dormir_ and EnviaEAguarda, which would otherwise be
    // protected members of the base.
    TRURoECFEscECF *ECF;

    // Lets the driver tell a library port from a serial one without a cast.
    virtual bool EhDLL() const { return false; }
    virtual void Ativar();
    virtual void Desativar();
    virtual QString EnviaComando_ECF(const QString &cmd);
    // Both arguments are in-out references, so one check can extend the answer text and move the
    // deadline.
    virtual bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite);

    void Sincronizar();
    void PedeStatus(QString &retorno, QDateTime &tempoLimite);
    void MontaComando(const QString &texto);

protected:
    // After an answer with a category: the paper handler or the printer's
    // error.
    void TrataErro(const QString &erro);
    // Low-level helpers for the serial port, available to subclasses.
    void escreve(const QString &bytes);
    void purga();
};

// The same commands as text through the maker's library.
class TRURoECFEscECFProtocoloEpsonDLL : public TRURoECFEscECFProtocolo
{
public:
    using AbrirPorta = int (*)(int baud, int porta);
    using FecharPorta = int (*)();
    using SendFromFileEX = int (*)(const char *comando, char *resposta);

    static constexpr const char *Biblioteca = "InterfaceEpson.dll";
    static constexpr int TamanhoBuffer = 65537;

    // Starts with the three entry points null until the library is opened.
    explicit TRURoECFEscECFProtocoloEpsonDLL(TRURoECFEscECF *ecf);
    // Declared out of line because m_biblioteca holds a type that is incomplete here. A
    // std::unique_ptr needs the full type at the point where the destructor is instantiated.
    ~TRURoECFEscECFProtocoloEpsonDLL() override;

    bool EhDLL() const override { return true; }
    void Ativar() override;
    void Desativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;

    // The entry points of the maker's library, typed by the aliases above. Opening takes a baud
    // rate and a port, and sending takes the command text and a caller-supplied char buffer for
    // the answer.
    AbrirPorta xEPSON_Serial_Abrir_Porta = nullptr;
    FecharPorta xEPSON_Serial_Fechar_Porta = nullptr;
    SendFromFileEX xEPSON_Send_From_FileEX = nullptr;

private:
    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    QByteArray m_buffer;
};

// The EscECF driver itself. It maps the base class's fiscal operations onto EscECF commands and
// serves the maker-specific export operations through a borrowed maker driver.
class TRURoECFEscECF : public TRURoECFClass
{
public:
    explicit TRURoECFEscECF(TRURoComponent *AOwner);
    ~TRURoECFEscECF() override;

    // Only one command is in flight at a time. Each envia rebuilds Comando and replaces Resposta,
    // so any answer field must be read before the next command is sent.
    TRURoECFEscECFComando Comando;
    TRURoECFEscECFResposta Resposta;
    // Either the serial exchange or the library subclass; EhDLL says which one is in use.
    std::unique_ptr<TRURoECFEscECFProtocolo> Protocolo;

    QString fsPAF;
    QString fsNumVersao;
    QString fsNumECF;
    QString fsNumCRO;
    QString fsNumLoja;
    QDateTime fsDataHoraSB;
    // The name the unit reports; EhBematech, EhDaruma and EhEpson test it.
    QString NomeFabricante;
    QString fsSubModeloECF;
    // Records whether the current coupon has been through subtotalization.
    bool CupomSubtotalizado = false;
    QString ArqInformacoes;
    QString PortaSalva;

    // The folder of the information file (the program's folder unless a
    // test sets another).
    QString PastaInformacoes;
    // Bound of the dateless repetitions of a reduction Z refused for its
    // clock.
    int MaxRepeticoesZSemData = 1;

    // These three tests decide the maker-specific branches, including whether CriaECFFabricante
    // returns a driver.
    bool EhBematech() const;
    bool EhDaruma() const;
    bool EhEpson() const;

    // ---- Protocol ----
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    QString RetornaInfoECF(const QString &registrador) override;
    // Turns the category and return bytes of an answer into text without changing the driver.
    QString DescreveErro(const TRURoECFEscECFResposta &resposta) const;
    // The base's clock and sleep, for the protocol objects.
    QDateTime Agora_() const { return agora(); }
    void Dormir_(int ms) { dormir(ms); }
    // The base's send-and-wait of the serial drivers.
    void EnviaEAguarda(const QString &frame);

    // ---- Activation and bookkeeping ----
    void Ativar() override;
    void Desativar() override;
    // With atualiza set, the stored values are refreshed before they are written.
    void SalvaInformacoes(bool atualiza = false);
    void CarregaInformacoes();
    void EnviaConsumidor();
    int EstornaCCDs(int coo, bool avancando);
    // Static, so it depends only on its argument and not on the printer's state.
    static QString NormalizaDescricao(const QString &texto);
    // Limits text to maxLinhas lines for fields that take a fixed number of lines.
    QString QuebraLinhas(const QString &texto, int maxLinhas);
    QString AjustaQuebrasDeLinha(const QString &texto) const;

    // ---- Readers ----
    QString ModeloStr() override;
    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumLoja() override;
    QString NumSerie() override;
    QString NumVersao() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    QString NumReducoesZRestantes() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString Cliche() override;
    QString UsuarioAtual() override;
    QDateTime DataHoraSB() override;
    QString SubModeloECF() override;
    QString PAF() override;
    QDateTime DataMovimento() override;
    kv::Decimal GrandeTotal() override;
    QString NumCRO() override;
    QString NumCCF() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCFC() override;
    QString NumGNFC() override;
    QString NumCRZ() override;
    QString NumCFD() override;
    QString NumNCN() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalTroco() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalIsencaoISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;
    QString NumCOOInicial() override;
    int NumUltimoItem() override;
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool PermiteISSQN() override;
    quint8 TipoUltimoDocumento() override;

    // ---- Coupon ----
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem) override;
    void CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(QChar tipoAcrescimoDesconto) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void EstornaPagamento(const QString &codFormaPagtoEstornar, const QString &codFormaPagtoEfetivar,
                          const kv::Decimal &valor, const QString &observacao) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void CancelaItemVendido(int numItem) override;
    void CancelaItemVendidoParcial(int numItem, const kv::Decimal &quantidade) override;

    // ---- Non-fiscal receipts ----
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void CancelaItemNaoFiscal(int numItem) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                 const QString &descricaoFPG, int indiceBMP) override;
    void Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                    const QString &descricaoFPG, int indiceBMP) override;
    int EstornaCCD(bool todos) override;

    // ---- Reports, linked coupons, paper, readings ----
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void SegundaViaVinculado() override;
    void ReimpressaoVinculado() override;
    void FechaRelatorio() override;
    void CortaPapel(bool corteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void IdentificaOperador(const QString &nomeOperador) override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;
    QString TraduzirTag(const QString &tag) override;
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;

    // ---- Tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TRURoECFFormaPagamento *AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                             bool ignorarAcentos) override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    TRURoECFRelatorioGerencial *AchaRGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase) override;
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    TRURoECFComprovanteNaoFiscal *AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                   bool ignorarCase) override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

    // ---- Reduction Z data and memories ----
    QString DadosUltimaReducaoZ() override;
    // Works on data that is already loaded and sends nothing to the printer.
    kv::Decimal AchaTotalRZ(const QString &nome, const kv::Decimal &aliquota) const;
    // Loads the reduction-Z data for counter crz from the fiscal memory for AchaTotalRZ and
    // DadosUltimaReducaoZ to use.
    void LeDadosRZMemoriaFiscal(int crz);
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos) override;
    void EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos) override;
    void ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade) override;
    void ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade, int tipoContador) override;
    void ArquivoMF_Binario_DLL(const QString &nomeArquivo) override;
    void ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                const QString &final_) override;
    void ArquivosMFDDiarios(const QString &pasta, const QString &numSerie, const QDateTime &dataInicial,
                            const QDateTime &dataFinal) override;
    // The maker's own driver on this component, or null for another maker.
    std::unique_ptr<TRURoECFClass> CriaECFFabricante();
    // Takes the pointer by reference so the driver it gives back can be released and the caller's
    // pointer emptied.
    void LiberaECFFabricante(std::unique_ptr<TRURoECFClass> &fabricante);

private:
    // Limpar(cmd) done by the caller; sends and answers the fields.
    void envia();
    // QStringList::value returns an empty string when i is out of range, so a short answer yields
    // empty fields rather than a failure.
    QString campo(int i) const { return Resposta.Params.value(i); }
    int campoInteiro(int i, int padrao = 0) const;
    kv::Decimal campoValor(int i) const;
    QString registro1(const QString &reg);
    kv::Decimal valorRegistro(const QString &reg);
    void addConsumidor();
    void guarda(const QStringList &nomes, int minimoCampos);
    // The common worker behind the memory-reading overloads. A null linhas pointer means the lines
    // are not collected.
    void leituraMF(int serial, int simplificada, int tipo, const QString &inicio, const QString &fim,
                   QStringList *linhas);
    void textoRelatorio(const QString &texto);
    // Turns a position text into a table index, checked against quantidade and ultimoIndice.
    int posicao(const QString &posicao, int quantidade, const QString &ultimoIndice) const;
    // Shared by ReducaoZ and its own repeats. semData counts the dateless attempts, which
    // MaxRepeticoesZSemData bounds.
    void reducaoZ(const QDateTime &dataHora, int semData, bool cancelouDocumento);
    // Lends the device to the maker's driver for one operation.
    void emprestaFabricante(const QString &nome, const std::function<void(TRURoECFClass &)> &operacao);

    TRURoComponent *m_componente;
};
