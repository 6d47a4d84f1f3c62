#pragma once
// The Sweda printers of the STX protocol: STX + sequence + command + ETX +
// checksum frames acknowledged by ACK/NAK, answers in a series of blocks
// ("+" and "-" final, "!" status, ">" reading text), each block
// acknowledged or refused by its checksum.

#include "ecf/base/TRURoECFClass.h"

#include <QHash>

// The register readings of the printer kept between information requests;
// any other command empties it.
class TRURoECFSwedaCache
{
public:
    void Limpa() { m_registros.clear(); }
    bool Contem(const QString &registro) const { return m_registros.contains(registro); }
    QString Valor(const QString &registro) const { return m_registros.value(registro); }
    void Guarda(const QString &registro, const QString &valor) { m_registros.insert(registro, valor); }
    bool Vazio() const { return m_registros.isEmpty(); }

private:
    QHash<QString, QString> m_registros;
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

    // Status blocks that never end the wait.
    static bool CodigoProgresso(int codigo);
};
