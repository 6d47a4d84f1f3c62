#pragma once
// The Sweda fiscal printers of the ESC "." protocol: ESC "." + command +
// "}" frames without checksum, answers ".+" (with a status counter), ".-"
// (with a text) and ".-P" (line and paper status), the model family
// ("level") most commands depend on, and the end-of-printing check run
// while a document prints.

#include "ecf/base/TRURoECFClass.h"

#include <set>

class TRURoECFSweda : public TRURoECFClass
{
public:
    explicit TRURoECFSweda(TRURoComponent *AOwner);
    ~TRURoECFSweda() override;

    int NivelModelo = 0;  // 0: not identified yet
    QChar LetraModelo = QChar(u' ');
    QString CacheVersao;
    QString CacheNumECF;
    QString CacheNumCRO;
    QString CacheSubModelo;
    bool FlagArredonda = false;
    int VinculadosNoCupom = 0;
    QString UltimoCodigoStatus;
    double TotalPagoCupom = -1;
    QString CabecalhoVinculado;
    QDateTime NaoConsultarAte;  // null: no limit
    bool VinculadoImpresso = false;

    // The family of the printer, 1 to 5 (0: not identified), with the
    // model name, rounding, detail memory and thermal flags.
    int IdentificaModelo();
    // Reads what the printer still sends and purges the port.
    void LimpaEntrada(const QString &rotulo);
    // Waits up to `ms` for the printer to reach one of the states.
    void AguardaEstado(const std::set<TRURoECFEstado> &estados, int ms);
    // The end-of-printing check: true once the printer prints no more.
    bool EmLinhaRapido(QDateTime &tempoLimite);

    void Ativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override { return EmLinhaRapido(tempoLimite); }
    QString NumVersao() override;
    QString SubModeloECF() override { return CacheSubModelo; }
    bool Arredonda() override { return FlagArredonda; }

private:
    // The handshake line of the port (DTR or RTS, by the handshake) set.
    void linhaHandshake(bool ligada);
};
