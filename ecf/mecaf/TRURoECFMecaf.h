/*
 * Drives a Mecaf fiscal printer on a serial port. Every command goes through EnviaComando_ECF,
 * which turns the answer's sign and two-digit code into an exception, the paper-out handling or a
 * low-paper warning. Readings come from numbered registers through registrador and
 * valorRegistrador, and from the status bytes of command "32", which Estado, GavetaAberta and
 * MudaHorarioVerao use. Ativar must succeed first: it reads the firmware version into CacheVersao,
 * and the item and column layouts follow that version, while the other Cache fields spare a
 * command on later readings.
 */
#pragma once
// The Mecaf fiscal printers: STX ESC "$" command ETX frames without
// checksum, answers "+" or "-" with a two-digit code, the status bytes and
// registers the readings decode, and the coupon, report, cheque, table and
// non-fiscal operations.

#include "ecf/base/TRURoECFClass.h"

#include <array>

class TRURoECFMecaf : public TRURoECFClass
{
public:
    explicit TRURoECFMecaf(TRURoComponent *AOwner);
    ~TRURoECFMecaf() override;

    // Kept with its trailing blank as register 47 answers it (for example "01.100 "); NumVersao
    // returns it without sending, and assigning it switches the item layout.
    QString CacheVersao;
    QString CacheNumCRO;
    // One reading of register 88 fills both this and CacheIE: after IE has read it, CNPJ sends
    // nothing.
    QString CacheCNPJ;
    QString CacheIE;
    QString CacheNumECF;
    // Starts blank; once Arredonda has read register 84, later calls answer from here without
    // sending.
    QChar CacheArredonda = QChar(u' ');
    // Set by a payment that asks for a linked receipt; while set, a second such payment is refused
    // before anything is sent, and SubtotalizaCupom clears it.
    bool VinculadoPendente = false;

    // A newer firmware (several layouts change on it).
    bool VersaoNova() const;
    // The NUL characters of a memory reading as blanks.
    static QString RemoveNulos(const QString &texto);

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    // Refuses a port that is not serial and leaves Ativo false when the version reading is refused
    // or unanswered. Colunas follows the version: 40 for "01.302 ", 44 for "01.100 ", 48 for
    // "01.201 " and "01.400 ".
    void Ativar() override;

    // Not activated, it sends nothing and returns estNaoInicializada. Otherwise it reads the
    // status; register 83 is read only to compare a closed day with today (same day gives
    // estBloqueada), and register 84 only when no status case applies, "04" giving estRelatorio
    // and "40" estLivre.
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePronto();
    bool ChequePosicionado() override { return ChequePronto(); }
    bool Arredonda() override;
    QDateTime DataHora() override;
    QDateTime DataMovimento() override;
    QString NumCupom() override;
    QString NumCCF() override;
    QString NumCOOInicial() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumECF() override;
    QString NumGNF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    QString CNPJ() override;
    QString IE() override;
    kv::Decimal Subtotal() override;
    // Subtotal from register 96 corrected by the signed amount of register 97: 123.45 with
    // "000000000002345-" gives 123.45 − 23.45 = 100.
    kv::Decimal TotalPago() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;

    // Documents.
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void MudaArredondamento(bool arredondar) override;
    void AbreCupom() override;
    // On refusal code 51 it sells an item priced 00000000001 and sends the cancellation again,
    // then reads register 84; any other refusal propagates.
    void CancelaCupom(int numCOOCancelar) override;
    void CancelaItemVendido(int numItem) override;
    // Quantities of 10000 and above and any increase ("A") are refused with ERURoECFCMDInvalido.
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo,
                   const QString &unidade, const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    // Sends "07", the form code and the value in 15 digits, then reads registers 97 and 96; after
    // an overpayment in the cash form a zero payment in that form follows.
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    // The footer goes in one "08S" frame, each line padded to 40 and ended by a line feed: two
    // lines make length 082, an empty footer one blank line, 041.
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void CancelaImpressaoCheque() override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido, const QString &cidade,
                       const QDateTime &data, const QString &observacao) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &, const QString &) override {}
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    // Reads register 86 and the rate table first; with positions 1 to 15 taken it raises an error
    // before sending "46".
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    // Reads registers 50 to 65 first, programs the description padded to 16 into the next free
    // position and writes the padded text back into descricao.
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    // Looks in registers 66 to 81; with none free it raises an error before sending "29".
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

private:
    // Register `numero` ("34M" + two digits); empty unless the answer is "+".
    QString registrador(int numero);
    kv::Decimal valorRegistrador(int numero, int de, int ate);
    // The status bytes A, S, B and C of command "32".
    std::array<int, 4> status();
    int byteRegistrador84();
    void leituraSerial(const QString &cmd, int timeOutMinimo, QStringList &linhas);
};
