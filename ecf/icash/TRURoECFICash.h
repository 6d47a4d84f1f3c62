#pragma once
// The ICash fiscal printers: STX + command + ETX frames closed by a two-byte
// sum, acknowledged by one byte (two silent repetitions, then the retry
// question), answered with a status byte, an error byte and, for the
// commands that return data, a framed data block checked by its sum (NAK
// asks the printer to repeat it). The readings come from numbered registers
// ("67" + three digits); the tables are read from the registers each time.

#include "ecf/base/TRURoECFClass.h"

class TRURoECFICash : public TRURoECFClass
{
public:
    explicit TRURoECFICash(TRURoComponent *AOwner);
    ~TRURoECFICash() override;

    int ACK = 0;        // last acknowledge byte (0: none)
    int StatusECF = 0;  // status byte of the last answer
    int ErroECF = 0;    // error byte of the last answer
    // The next answer is a reading text ending with form feed, status and
    // error; cleared at the end of every command.
    bool ModoLeitura = false;
    // Read once for the life of the driver object (a new activation keeps
    // them).
    QString NumVersaoCache;
    QString NumCROCache;
    QString NumECFCache;
    QString NumLojaCache;

    // STX + text + ETX + the sum of those bytes, high byte then low byte;
    // an empty text gives an empty frame.
    static QString PreparaComando(const QString &cmd);
    // The text with every NUL made a blank.
    static QString TrocaNulos(const QString &texto);
    // The texts of the status and error bytes (an empty error text: no
    // error).
    static QString MensagemStatus(int status, const QString &modelo);
    static QString MensagemErro(int erro, const QString &modelo);
    // The value of register 67nnn.
    QString LeRegistrador(int numero);

    void Ativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;

    TRURoECFEstado Estado() override;
    bool Arredonda() override { return true; }
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumCupom() override;
    QString NumCOOInicial() override;
    QString NumGNF() override;
    QString NumCCF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    QDateTime DataHora() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    QDateTime DataMovimento() override;
    QString NumLoja() override;
    QString NumECF() override;
    QString NumVersao() override;
    QString NumSerie() override;
    QString CNPJ() override;
    QString IE() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

    // Documents.
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo,
                   const QString &unidade, const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void CancelaItemVendido(int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;
    void Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                 const QString &descricaoFPG, int indiceBMP) override;
    void Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                    const QString &descricaoFPG, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void IdentificaOperador(const QString &nomeOperador) override;

    // Sends the consumer of the open document once (nothing when sent
    // already or without a document).
    void IdentificaConsumidor();

private:
    kv::Decimal valorRegistrador(int numero);
    kv::Decimal somaPar(int primeiro);
    void enviaBlocos(const QString &codigo, const QString &mensagem);
    void subtotaliza(const QString &codigo, const kv::Decimal &valor);
    // The answer of a serial reading, as lines.
    void leituraSerial(const QString &cmd, QStringList &linhas);
};
