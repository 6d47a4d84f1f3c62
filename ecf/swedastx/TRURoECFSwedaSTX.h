#pragma once
// The Sweda printers of the STX protocol: STX + sequence + command + ETX +
// checksum frames acknowledged by ACK/NAK, answers in a series of blocks
// ("+" and "-" final, "!" status, ">" reading text), each block
// acknowledged or refused by its checksum.

#include "ecf/base/TRURoECFClass.h"

#include <QList>

// A register value as the printer gave it.
struct TRURoECFSwedaInfo34 {
    QString Registrador;
    QString Retorno;
};

// The register readings of the printer kept between information requests;
// any other command empties it.
class TRURoECFSwedaCache
{
public:
    void Limpa() { m_itens.clear(); }
    // Position of the first entry of that exact name, or -1.
    int AchaRegistrador(const QString &registrador) const
    {
        for (qsizetype i = 0; i < m_itens.size(); ++i)
            if (m_itens.at(i).Registrador == registrador)
                return int(i);
        return -1;
    }
    void Add(const TRURoECFSwedaInfo34 &item) { m_itens.append(item); }
    const TRURoECFSwedaInfo34 &Items(int i) const { return m_itens.at(i); }
    int Count() const { return int(m_itens.size()); }
    bool Contem(const QString &registrador) const { return AchaRegistrador(registrador) >= 0; }
    void Guarda(const QString &registrador, const QString &valor) { Add({registrador, valor}); }
    bool Vazio() const { return m_itens.isEmpty(); }

private:
    QList<TRURoECFSwedaInfo34> m_itens;
};

class TRURoECFSwedaSTX : public TRURoECFClass
{
public:
    explicit TRURoECFSwedaSTX(TRURoComponent *AOwner);
    ~TRURoECFSwedaSTX() override;

    quint8 Sequencia = 42;  // the first frame carries 43
    QString RespostaAcumulada;
    int FalhasCheckSum = 0;
    bool AvisoPoucoPapel = false;
    TRURoECFSwedaCache Cache;

    void Ativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override { return EmLinhaRapido(tempoLimite); }
    // True once the printer has finished printing.
    bool EmLinhaRapido(QDateTime &tempoLimite);

    QString PreparaComando(const QString &cmd);
    static quint8 CalcCheckSum(const QString &texto);
    static QString DescricaoErro(int codigo);
    static QString RemoveStatus(QString resposta);
    static QString AjustaRetorno(QString resposta);
    static QString DadosAteETX(const QString &texto);
    static QString ExtraiRetornoLeitura(const QString &resposta);

    // Registers, state and totals.
    QString RetornaInfoECF(const QString &registrador) override;
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    QDateTime DataHora() override;
    bool HorarioVerao() override;
    QDateTime DataMovimento() override;
    QDateTime DataHoraUltimaReducaoZ() override;
    QDateTime DataHoraSB() override;
    QString NumCupom() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCCF() override;
    QString NumCFD() override;
    QString NumCDC() override;
    QString NumNCN() override;
    QString NumGNFC() override;
    QString NumCFC() override;
    QString NumLoja() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    QString SubModeloECF() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString Cliche() override;
    QString UsuarioAtual() override;
    QString PAF() override;
    QString NumReducoesZRestantes() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalTroco() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    int NumUltimoItem() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalAcrescimosOPNF() override;
    kv::Decimal TotalDescontosOPNF() override;
    kv::Decimal TotalCancelamentosOPNF() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override { CarregaRelatoriosGerenciais(); }
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;

    QString SubModeloCache;

    // Status blocks that never end the wait.
    static bool CodigoProgresso(int codigo);
};
