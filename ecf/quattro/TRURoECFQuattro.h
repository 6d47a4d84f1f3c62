#pragma once
// The Quattro fiscal printers: ESC "." + command + "}" frames without
// checksum, answers ".+" (with a counter), ".-" (with an error code) and
// ".-P" (line and paper status), reports read back block by block, and
// the printer's state and readings.

#include "ecf/base/TRURoECFClass.h"

#include <initializer_list>

class TRURoECFQuattro : public TRURoECFClass
{
public:
    explicit TRURoECFQuattro(TRURoComponent *AOwner);
    ~TRURoECFQuattro() override;

    QChar CacheArredonda = QChar(u' ');  // "S" or "N"; blank: not read yet
    QString CacheVersao;
    QString CacheNumCRO;
    QString CacheNumECF;
    QString UltimoContador;
    bool EmPagamento = false;
    QStringList LayoutsCheque;  // bank code (3 digits) + layout digits
    QString ArqLayoutsCheque;   // empty: Formato_cheque.txt beside the program

    // A report the printer sends back through the serial line, in lines.
    void LeRelatorioSerial(const QString &cmd, QStringList &linhas);
    // The end-of-printing check: true once the printer prints no more.
    bool EmLinhaRapido(QDateTime &tempoLimite);

    void Ativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override { return EmLinhaRapido(tempoLimite); }

    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ChequePosicionado() override { return true; }
    QString NumVersao() override;
    QString NumSerie() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumCCF() override;
    QString NumCOOInicial() override;
    int NumUltimoItem() override;
    QDateTime DataHora() override;
    QDateTime DataMovimento() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;

    // Tables and the taxpayer.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    QString CNPJ() override;
    QString IE() override;

    // Documents.
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void CancelaItemVendido(int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void MudaArredondamento(bool arredondar) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                       const QString &cidade, const QDateTime &data, const QString &observacao) override;
    void CancelaImpressaoCheque() override;

    // The layout of a bank (3 digits), digits only; empty when unknown.
    QString AchaLayoutCheque(const QString &banco);
    void CarregaLayoutsCheque();

private:
    // A command that prints: the answer wait then waits for the printing.
    QString imprime(const QString &cmd, int minimo);
    // Parts of registers joined: (command, from, to); with `encadeia` each
    // register is read only while the previous answered `prefixo`.
    struct Parte {
        const char *cmd;
        int de, ate;
    };
    QString junta(std::initializer_list<Parte> partes, const QString &prefixo, bool encadeia, bool *completo = nullptr);
    // The last user entry before the first one of hyphens.
    QString usuario(int de1, int de2, int tamanho);
    // The answer of a command when it begins with `prefixo`, else empty.
    QString resposta(const QString &cmd, const QString &prefixo);
    kv::Decimal valor271(int de, int ate);
};

// The text of a Quattro error code; empty for a code the table lacks.
QString DescricaoErroQuattro(int codigo);
