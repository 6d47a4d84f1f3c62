#pragma once
// The DataRegis fiscal printers: FE + sequence + letter + length frames with
// a byte checksum, the acknowledge dialogue ("R" asked after an ACK, EOT
// after each answer block), the result letters, the firmware families that
// choose the command layouts, the tables, the documents, and the state file
// that carries an open coupon across a restart of the program.

#include "ecf/base/TRURoECFClass.h"

class TRURoECFDataRegis : public TRURoECFClass
{
public:
    explicit TRURoECFDataRegis(TRURoComponent *AOwner);
    ~TRURoECFDataRegis() override;

    QString CacheVersao;
    QString CacheNumSerie;
    QString CacheNumECF;
    int SeqComando = 0;
    QStringList LayoutsCheque;
    kv::Decimal DescontoAcrescimo;
    // Returned as it stands by TotalPago, with no printer query.
    kv::Decimal TotalPagoAcumulado;
    // The coupon's items; NumUltimoItem reports their count straight from this list, without
    // asking the printer.
    QStringList Itens;
    QString IndiceF;
    QString IndiceN;
    QString IndiceI;
    QString ArqLayoutsCheque;
    QString ArqEstadoConfigurado;
    QString ArqEstado;
    kv::Decimal TotalAcumulado;

    // The frame of a command text (its first character the command letter);
    // takes the next sequence number.
    QString MontaFrame(const QString &cmd);
    // The data of every block of an answer, joined.
    static QString ExtraiResposta(const QString &resposta);
    bool EhModelo03() const;
    bool EhModelo04() const;
    bool EhModelo0506() const;
    // Printing finished (asked while the base waits for the printer).
    bool EmLinhaRapido();
    // Always reports ready. ChequePosicionado passes this on, so the cheque position is never
    // checked with the printer.
    bool ChequePronto() { return true; }

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override;
    void Ativar() override;

    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    // Always true for this printer.
    bool Arredonda() override { return true; }
    bool ChequePosicionado() override { return ChequePronto(); }
    QString NumVersao() override;
    QDateTime DataHora() override;
    // The movement date is simply the printer's current date and time.
    QDateTime DataMovimento() override { return DataHora(); }
    QString NumCupom() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString CNPJ() override;
    QString IE() override;
    QString NumCRO() override;
    QString NumCCF() override;
    QString NumCRZ() override;
    QString NumCOOInicial() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override { return TotalPagoAcumulado; }
    int NumUltimoItem() override { return int(Itens.size()); }

    // Tables.
    void CarregaAliquotas() override;
    // Reloads the rate table first. Only families 03 and 04 need the extra "GSN" answer for
    // totals, because the other families' "p" answer already carries each rate's total.
    void LerTotaisAliquota() override;
    // The position argument is ignored. The type letter and the value are sent, and the table is
    // then reloaded so that the new rate gets its index.
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalIsencao() override;
    void CarregaFormasPagamento() override;
    // The payment-form load already reads each form's total, so reading the totals is just a
    // reload.
    void LerTotaisFormaPagamento() override { CarregaFormasPagamento(); }
    // Refuses a description already in the table. The position argument is unused, and the new
    // form is appended to the local list instead of being reloaded.
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    // As with payment forms, the load reads the totals. On families 03 and 04 that load sends
    // nothing.
    void LerTotaisComprovanteNaoFiscal() override { CarregaComprovantesNaoFiscais(); }
    // Type and position are unused. The description is fitted to 20 columns and the table is then
    // reloaded.
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    void CarregaUnidadesMedida() override;
    // Does nothing outside families 05 and 06, or when the fitted two-column text is already
    // listed.
    void ProgramaUnidadeMedida(QString &descricao) override;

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
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void IdentificaOperador(const QString &nomeOperador) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido, const QString &cidade,
                       const QDateTime &data, const QString &observacao) override;
    void CancelaImpressaoCheque() override;

    void EnviaRodape(const QString &texto);
    void EnviaOperador(qint64 numero);
    void GravaEstado();
    void LeEstado();
    QString AchaLayoutCheque(const QString &banco);
    void CarregaLayoutsCheque();
    // The built-in cheque layouts, one 47-character row per bank.
    static QStringList LayoutsChequePadrao();

private:
    // Empties the coupon's items and amounts (the running total too when
    // asked).
    void zeraCupom(bool totalAcumulado);
    // The printing command's wait and minimum time-out.
    QString enviaImprimindo(const QString &cmd, int timeOutMinimo);
    QString identificacao();
    // One reading of the identification fills the printer's number and serial.
    void leIdentificacao();
    // Rereads every rate total on each call, then looks up the given index. An empty or unknown
    // index gives zero.
    kv::Decimal totalAliquota(const QString &indice);
};
