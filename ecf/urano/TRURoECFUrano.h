/*
 * Declares the Urano driver as a TRURoECFClass subclass whose overrides live in the matching
 * source. The methods share public fields: the per-command reply length, three caches filled on
 * the first non-empty read and cleared by Ativar, and the running paid total. Several base
 * operations are settled inline: the drawer, daylight-saving and rounding queries report false,
 * and the programming, opening and daylight-saving changes send nothing.
 */
#pragma once
// The Urano fiscal printers: ESC "f" + command frames without checksum,
// answers that start with a status byte ("!" for success), the numbered
// registers the readings and tables come from, and the coupon, report and
// reading operations. Every command text ends with the filler "XXXXX".

#include "ecf/base/TRURoECFClass.h"

class TRURoECFUrano : public TRURoECFClass
{
public:
    explicit TRURoECFUrano(TRURoComponent *AOwner);
    ~TRURoECFUrano() override;

    // Bytes expected after the status byte; 0 completes at the first byte,
    // -1 collects until the printer has been quiet for one read.
    int TamanhoRetorno = 0;
    // Version, ECF number and CRO number as last read; an empty value makes the next getter call
    // ask the printer.
    QString CacheVersao;
    QString CacheNumECF;
    QString CacheNumCRO;
    // Sum of payments in the current coupon, rounded to cents; AbreCupom, VendeItem,
    // SubtotalizaCupom, FechaCupom and CancelaCupom set it back to zero.
    kv::Decimal TotalPagoAcumulado;

    QString MontaFrame(const QString &cmd) const;
    // Reads a numbered register and gives a default-constructed Decimal when the text does not
    // parse.
    kv::Decimal LeValorRegistrador(int registrador);

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    void Ativar() override;
    QString RetornaInfoECF(const QString &registrador) override;

    TRURoECFEstado Estado() override;
    bool PoucoPapel() override;
    // Fixed answers; no command is sent.
    bool GavetaAberta() override { return false; }
    bool HorarioVerao() override { return false; }
    bool Arredonda() override { return false; }
    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumCRO() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    QString NumCRZ() override;
    QString NumGNF() override;
    QString NumCOOInicial() override;
    QString CNPJ() override;
    QString IE() override;
    kv::Decimal Subtotal() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal VendaBruta() override;
    // Comes from the locally kept sum, not from a printer register.
    kv::Decimal TotalPago() override { return TotalPagoAcumulado; }

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void CarregaComprovantesNaoFiscais() override;
    // Programming requests are accepted and ignored; nothing is sent to the printer.
    void ProgramaFormaPagamento(QString &, bool, const QString &) override {}
    void ProgramaComprovanteNaoFiscal(QString &, const QString &, const QString &) override {}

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
    // Sends nothing, so the first item or line command is the first thing the printer receives.
    void AbreNaoFiscal(const QString &, const QString &, const QString &) override {}
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    void AbreRelatorioGerencial(int) override {}
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreGaveta() override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    // The reduction-range serial reading does nothing and leaves the list as it was.
    void LeituraMemoriaFiscalSerial(int, int, QStringList &, bool) override {}
    void MudaHorarioVerao() override {}
    void MudaHorarioVerao(bool) override {}
    void MudaArredondamento(bool) override {}

private:
    void enviaLinhas(const QString &texto);
    // Answer length seen by the previous VerificaFimLeitura call in quiet-read mode;
    // EnviaComando_ECF sets it to 0 for each command.
    int m_tamanhoAnterior = 0;
};
