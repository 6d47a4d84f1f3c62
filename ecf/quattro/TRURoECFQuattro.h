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

private:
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
