#pragma once
// Fixtures of the driver-base tests: a small owner standing for the
// fiscal-printer component (it records the component operations the
// defaults call), a minimal driver over the in-memory device (frames are
// STX + command + ETX, an answer is complete at its ETX), and an injected
// clock that only moves when the code under test waits.

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TRURoECFClass.h"
#include "tests/support/DispositivoFalso.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <memory>

namespace kv::test {

// The fiscal-printer component as the driver sees it.
class ComponenteTeste : public TRURoECFComponente
{
public:
    explicit ComponenteTeste(bool comDevice = true)
    {
        if (comDevice)
            device = std::make_unique<DispositivoFalso>();
    }
    TRURoDevice *Device() const override { return device.get(); }
    TRURoECFClass *ECF() const override { return driver; }

    void Leitura(const QString &nome, const std::function<void()> &leitura) override
    {
        Chamadas << QStringLiteral("Leitura ") + nome;
        leitura();
    }
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override
    {
        Chamadas << QStringLiteral("LinhaRelatorioGerencial(%1,%2)").arg(linha).arg(indiceBMP);
    }
    void LinhaCupomVinculado(const QString &linha) override
    {
        Chamadas << QStringLiteral("LinhaCupomVinculado(%1)").arg(linha);
    }
    void AbreCupomVinculado(const QString &coo, const QString &fpg, const QString &cnf, const kv::Decimal &valor) override
    {
        Chamadas << QStringLiteral("AbreCupomVinculado(%1,%2,%3,%4)").arg(coo, fpg, cnf, valor.toString());
    }
    void PulaLinhas(int n) override { Chamadas << QStringLiteral("PulaLinhas(%1)").arg(n); }
    void CortaPapel(bool parcial) override { Chamadas << QStringLiteral("CortaPapel(%1)").arg(parcial); }
    void FechaRelatorio() override
    {
        Chamadas << QStringLiteral("FechaRelatorio");
        falhaSe(QStringLiteral("FechaRelatorio"));
    }
    void AbreNaoFiscal(const QString &doc, const QString &nome, const QString &end) override
    {
        Chamadas << QStringLiteral("AbreNaoFiscal(%1,%2,%3)").arg(doc, nome, end);
    }
    void RegistraItemNaoFiscal(const QString &cnf, const kv::Decimal &valor, const QString &obs) override
    {
        Chamadas << QStringLiteral("RegistraItemNaoFiscal(%1,%2,%3)").arg(cnf, valor.toString(), obs);
        falhaSe(QStringLiteral("RegistraItemNaoFiscal"));
    }
    void SubtotalizaNaoFiscal(const kv::Decimal &da, const QString &msg) override
    {
        Chamadas << QStringLiteral("SubtotalizaNaoFiscal(%1,%2)").arg(da.toString(), msg);
    }
    void EfetuaPagamentoNaoFiscal(const QString &fpg, const kv::Decimal &valor, const QString &obs, bool vinc) override
    {
        Chamadas << QStringLiteral("EfetuaPagamentoNaoFiscal(%1,%2,%3,%4)").arg(fpg, valor.toString(), obs).arg(vinc);
    }
    void FechaNaoFiscal(const QString &obs, int bmp) override
    {
        Chamadas << QStringLiteral("FechaNaoFiscal(%1,%2)").arg(obs).arg(bmp);
    }
    void CancelaNaoFiscal() override
    {
        Chamadas << QStringLiteral("CancelaNaoFiscal");
        falhaSe(QStringLiteral("CancelaNaoFiscal"));
    }

    DispositivoFalso *Falso() const { return device.get(); }

    std::unique_ptr<DispositivoFalso> device;
    TRURoECFClass *driver = nullptr;
    QStringList Chamadas;
    QStringList Falhas;  // component operations that raise

private:
    void falhaSe(const QString &nome)
    {
        if (Falhas.contains(nome))
            throw ERURoECFErro(nome + QStringLiteral(" falhou"));
    }
};

// The component with a real device, for a driver on a pseudo-terminal.
class ComponentePty : public ComponenteTeste
{
public:
    ComponentePty()
        : ComponenteTeste(false)
    {
    }
    TRURoDevice *Device() const override { return &dispositivo; }
    mutable TRURoDevice dispositivo;
};

// A software fiscal printer's component: no device.
class DonoVirtualTeste : public TRURoECFDono
{
public:
    TipoDono Tipo() const override { return donoECFVirtual; }
    TRURoECFComponente *Componente() const override { return componente; }
    TRURoECFComponente *componente = nullptr;
};

// Frames STX + command + ETX; an answer is complete once it ends in ETX.
class DriverTeste : public TRURoECFClass
{
public:
    using TRURoECFClass::TRURoECFClass;

    QString EnviaComando_ECF(const QString &cmd) override
    {
        const QString frame = QChar(2) + cmd + QChar(3);
        while (!TransmitirComando(frame)) {
        }
        ComandoEnviado = frame;
        AguardaResposta();
        return RespostaComando;
    }
    bool VerificaFimLeitura(QString &retorno, QDateTime &) override
    {
        return retorno.endsWith(QChar(3));
    }
};

// A clock that moves only when the code waits (reads, sleeps) or the test
// says so.
struct RelogioTeste {
    QDateTime agora = QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30, 500));

    void liga(TRURoECFClass &ecf, DispositivoFalso *device)
    {
        ecf.Agora = [this] { return agora; };
        ecf.Dormir = [this](int ms) { agora = agora.addMSecs(ms); };
        if (device)
            device->AoEsperar = [this](int ms) { agora = agora.addMSecs(ms); };
    }
};

inline QByteArray arquivoGolden(const QString &nome)
{
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/ecf/tests/golden/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<golden file missing: ") + nome.toUtf8() + '>';
}

// A command stream of the ESC "." printers as their golden files keep it:
// one frame a line, ESC written "<ESC>".
inline QByteArray framesPontoEmLinhas(QByteArray fluxo)
{
    fluxo.replace('\x1B', "<ESC>");
    fluxo.replace('}', "}\n");
    return fluxo;
}

// The golden file's bytes, or with KV_ATUALIZA_GOLDEN set the file written
// with `atual` (answered then, so the comparison holds).
inline QByteArray arquivoGolden(const QString &nome, const QByteArray &atual)
{
    if (qEnvironmentVariableIsSet("KV_ATUALIZA_GOLDEN")) {
        QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/ecf/tests/golden/") + nome);
        if (f.open(QIODevice::WriteOnly))
            f.write(atual);
        return atual;
    }
    return arquivoGolden(nome);
}

} // namespace kv::test
