/*
 * Declares the driver that implements the TRURoECFClass operations for these printers. A single
 * TRURoECFNCRComando and a single TRURoECFNCRResposta serve every exchange: Executa loads the
 * command, EnviaComando_ECF sends it, and Resposta keeps the last answer, so fields must be read
 * before the next command replaces them. The cache fields and the cheque flags belong to one
 * activation and are reset by Ativar.
 */
#pragma once
// The NCR 7167/7197 fiscal printers: numbered command packets acknowledged
// with ACK and answered on ENQ, the sequence numbers synchronised at
// activation, the state and readings of the answer fields, and the coupon,
// report, receipt, cheque and table operations.

#include "ecf/base/TRURoECFClass.h"
#include "ecf/ncr/PacotesNCR.h"

class TRURoECFNCR : public TRURoECFClass
{
public:
    explicit TRURoECFNCR(TRURoComponent *AOwner);
    ~TRURoECFNCR() override;

    // Carries the sequence number from one command to the next; it must track the printer's, which
    // Sincroniza restores.
    TRURoECFNCRComando Comando;
    // Overwritten by every exchange; its Params are what Executa returns.
    TRURoECFNCRResposta Resposta;
    // Filled together with CNPJ and IE from command 3 when any of the three is asked while empty;
    // emptied by Ativar.
    QString CacheNumLoja;
    QString CacheCNPJ;
    QString CacheIE;
    // "1" when the last DataHora answer reported daylight saving; empty until DataHora runs after
    // activation.
    QString CacheHorarioVerao;
    // Read from command 187 at activation; false before that and after a failed activation.
    bool PermiteCheque = false;
    bool PermiteCMC7 = false;

    // Aligns the driver's sequence number with the printer's.
    void Sincroniza();
    // The sequence of the first payment of the open document with the
    // given form (empty: the first whose credit or debit receipt was
    // issued); empty when there is none.
    QString LocalizaPagamento(const QString &codFormaPagto = QString());

    // Sends Comando's packet, repeating it while the printer answers busy, then collects the
    // answer; the argument is not used. Raises ERURoECFSemResposta for an error answer or a
    // declined retry.
    QString EnviaComando_ECF(const QString &cmd) override;
    // Decides when the bytes read so far form a whole answer; the time limit is left unchanged.
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    // Requires a serial device, synchronises, then reads the column count and the cheque
    // abilities; any failure deactivates the driver.
    void Ativar() override;

    // Sends commands 65, 60 and 64 only as needed and stores the result in fpEstado.
    TRURoECFEstado Estado() override;
    QDateTime DataHora() override;
    bool HorarioVerao() override;
    QString NumCupom() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumCCF() override;
    QString NumCOOInicial() override;
    QString NumLoja() override;
    QString CNPJ() override;
    QString IE() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    kv::Decimal TotalPago() override;
    kv::Decimal Subtotal() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal VendaBruta() override;
    QDateTime DataMovimento() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    // True when the third field of command 66 is "1"; ChequePosicionado reports the same.
    bool ChequePronto();
    bool ChequePosicionado() override { return ChequePronto(); }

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
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void CorrigeEstadoErro(bool reducaoZ) override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido, const QString &cidade,
                       const QDateTime &data, const QString &observacao) override;
    QString LeCMC7() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

    // The fields of the answer of one command (numbered from 1 in the
    // printer's documentation, from 0 here).
    QStringList Executa(int comando, const QStringList &params = {}, int timeOut = 0);

private:
    // Always throws ERURoECFSemResposta carrying the text.
    [[noreturn]] void semResposta(const QString &texto);
    QString pedeResposta();
    void leCadastro();
    // The first answer field of a command sent with one parameter, read as an amount.
    kv::Decimal valorCampo(int comando, const QString &param);
    // The amount, or 0 when the printer answers that no document is open.
    kv::Decimal valorDocumento(const QString &param);
};
