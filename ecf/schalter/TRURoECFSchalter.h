/*
 * Declares the Schalter driver on top of TRURoECFClass. EnviaComando_ECF writes each command
 * framed by PreparaComando and reads back as many bytes as TamanhoRetorno asks for.
 * VerificaFimLeitura and VerificaFimImpressao decide when a reading or a printed step has ended.
 * The readings go through the private status, leE0 and leE4 readers, and the version cached in
 * CacheVersao picks the command layouts. The coupon carries its payment state in EmPagamento and
 * TotalPagoAcumulado from SubtotalizaCupom through EfetuaPagamento to FechaCupom or CancelaCupom.
 */
#pragma once
// The Schalter fiscal printers: ESC "f" frames closed by a byte that makes
// the frame's sum a multiple of 256 (text lines go as ESC "n" ... CR), a
// one-byte answer for commands and a framed answer of known length for
// readings, the error table, the readings and their caches, the coupon,
// report and reading operations, and the rate, payment-form and receipt
// tables.

#include "ecf/base/TRURoECFClass.h"

class TRURoECFSchalter : public TRURoECFClass
{
public:
    explicit TRURoECFSchalter(TRURoComponent *AOwner);
    ~TRURoECFSchalter() override;

    // Expected length of the next answer; negative: a report read up to EOT.
    int TamanhoRetorno = 1;
    // Version text with a decimal comma, e.g. "4,00". At "3,00" VendeItem sends the D6 layout and
    // EfetuaPagamento leaves out the form index, and "2,04" changes the index that a non-taxed
    // letter maps to.
    QString CacheVersao;
    QString CacheNumECF;
    // Sum of the coupon's payments, returned by TotalPago and zeroed by FechaCupom. While paying,
    // CancelaCupom pays the subtotal minus this sum in cash, e.g. 100,00 - 40,00 = 60,00, before
    // it cancels.
    kv::Decimal TotalPagoAcumulado;
    // Set by SubtotalizaCupom even for a zero amount, and Estado then reports estPagamento.
    // FechaCupom and CancelaCupom clear it.
    bool EmPagamento = false;
    QString CacheDadosUsuario;
    QString CacheTotalizadores;

    // The frame of a command text.
    static QString PreparaComando(const QString &cmd);

    // An accepted command is answered with one 00h byte and a refused one with another byte (84h
    // in the tests), unless TamanhoRetorno asks for a framed reading or a text read up to EOT
    // (04h).
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override;
    // Whether printing ended: a complete status answer (or one error byte).
    bool EmLinhaRapido();
    void Ativar() override;

    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override { return false; }
    bool Arredonda() override { return true; }
    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumECF() override;
    kv::Decimal Subtotal() override;
    kv::Decimal GrandeTotal() override;
    QString NumSerie() override;
    QString NumVersao() override;
    QString NumLoja() override;
    QString CNPJ() override;
    QString IE() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QDateTime DataMovimento() override;
    QString NumCOOInicial() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    int NumUltimoItem() override;
    kv::Decimal TotalPago() override { return TotalPagoAcumulado; }

    QString LeDadosUsuario();
    QString LeTotalizadores();

    // Documents.
    void AbreCupom() override;
    // Newer firmware sends D0 with a 7-character quantity ("00001,5" for 1.5), a decimals digit
    // and a 9-digit price (1.999 at 3 decimals gives "000001999"). An increase, or a quantity of
    // 100000 or more, throws before anything is written.
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo,
                   const QString &unidade, const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void CancelaItemVendido(int numItem) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &, const QString &) override {}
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
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void CorrigeEstadoErro(bool reducaoZ) override;
    void CancelaVinculosPendentes();

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    // A non-taxed letter yields nullptr and the text is rewritten to its slot index: F becomes
    // "16" on version 4,00 and N becomes "14" on 2,04.
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

private:
    // The firmware version as a number (0 when unreadable).
    double versao();
    QString status();
    QString leE0();
    QString leE4();
    // The operator name padded to 8 columns, e.g. "ANA     ".
    QString operador() const;
    void totaisZerados();
    void linhaTexto(const QString &texto);
    // After an 84h refusal it alternates E0 and status readings until the printer answers in a
    // known state. It gives up with an error within 120 s and restores the 3 s time-out.
    void enviaConsumidor(const QString &documento, int timeOutMinimo);
    void leituraSerial(const QString &cmd, int timeOutMinimo, QStringList &linhas);
    kv::Decimal valorTotalizador(int de, int ate);
};
