#pragma once
// The Yanco fiscal printers: STX + four-digit sequence + command + ETX
// frames with a 16-bit sum, the acknowledge byte (14h) after every frame,
// answers that repeat the frame's sequence and carry either data or a
// two-character answer code, the coupon and report commands, and the state
// file that keeps the amount paid in the open coupon across program runs
// (the printer has no reading of it).

#include "ecf/base/TRURoECFClass.h"

class TRURoECFYanco : public TRURoECFClass
{
public:
    explicit TRURoECFYanco(TRURoComponent *AOwner);
    ~TRURoECFYanco() override;

    int SeqComando = 0;
    QString CacheVersao;
    QString CacheNumECF;
    QString CacheNumCRO;
    QString CacheNumCRZ;
    int NumItem = 1;
    bool CupomAberto = false;
    bool EmPagamento = false;
    QString ArqINI;
    kv::Decimal TotalPagoAcumulado;

    // The frame of a command text; takes the next sequence number (none for
    // an empty text, which gives an empty frame).
    QString PreparaComando(const QString &cmd);
    // Adds a payment to the amount paid in the open coupon (0 starts it
    // again) and writes it to the state file. The printer has already done
    // the command: a file that cannot be written is a warning naming it,
    // never an error (see ecf/base/ArquivoEstadoECF.h).
    void GravaTotalPago(const kv::Decimal &valor);
    // The text of an answer code ("00" gives none).
    static QString TextoErro(const QString &codigo);

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    void Ativar() override;

    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePosicionado() override { return false; }
    QDateTime DataHora() override;
    QDateTime DataMovimento() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString CNPJ() override;
    QString IE() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override { return TotalPagoAcumulado; }
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;

    // Documents.
    void AbreCupom() override;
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
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    using TRURoECFClass::LeituraMemoriaFiscalSerial;
    void IdentificaOperador(const QString &nomeOperador) override;
    void CancelaImpressaoCheque() override {}

private:
    // The "25" status data.
    QString status();
    // An amount reading: the data in cents.
    kv::Decimal valor(const QString &cmd);
};
