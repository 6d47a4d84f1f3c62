#pragma once
// The Bematech driver on the in-memory device, with the clock that moves
// only when the driver waits, its log lines caught, and the scripts of an
// activation on a printer of either protocol.

#include "ecf/bematech/TRURoECFBematech.h"
#include "ecf/bematech/tests/SimuladorBematech.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kv::test {

using Simulador = SimuladorBematech<DispositivoFalso>;

// A printer that answers each frame it knows every time it is sent (the
// registers of a reading made of many), besides the ordered script.
class DispositivoMapa : public DispositivoFalso
{
public:
    void EnviaString(const QByteArray &dados) override
    {
        DispositivoFalso::EnviaString(dados);
        const auto it = Sempre.find(dados);
        if (Blocos.empty() && it != Sempre.end())
            for (const QByteArray &b : it->second)
                Blocos.push_back(b);
    }
    // Answers a frame always (the target of SimuladorBematech).
    void Responde(const QByteArray &espera, std::vector<QByteArray> blocos) { Sempre[espera] = std::move(blocos); }
    std::map<QByteArray, std::vector<QByteArray>> Sempre;
};

// The commands in the frames sent, each without its prefix byte.
inline QList<QByteArray> comandos(const QByteArray &enviado)
{
    QList<QByteArray> r;
    qsizetype i = 0;
    while (i + 3 <= enviado.size() && enviado.at(i) == '\x02') {
        const int n = quint8(enviado.at(i + 1)) + 256 * quint8(enviado.at(i + 2));
        r << enviado.mid(i + 4, n - 3);
        i += 3 + n;
    }
    return r;
}

inline kv::Decimal decimal(const char *texto) { return kv::Decimal::fromString(QString::fromLatin1(texto)); }

// A text of exactly n bytes.
inline QByteArray bytes(const char *texto, int n) { return QByteArray(texto).leftJustified(n, ' ', true); }

class BematechFixture : public ::testing::Test
{
protected:
    // A fresh component, device and driver (a table of cases calls it
    // again for each case).
    void SetUp() override
    {
        sim.reset();
        ecf.reset();
        comp = std::make_unique<ComponenteTeste>(!comMapa);
        if (comMapa)
            comp->device = std::make_unique<DispositivoMapa>();
        relogio = RelogioTeste{};
        log.clear();
        perguntas.clear();
        ecf = std::make_unique<TRURoECFBematech>(comp.get());
        comp->driver = ecf.get();
        relogio.liga(*ecf, comp->Falso());
        ecf->OnGravarLog = [this](const QString &linha, bool &tratado) {
            log << linha;
            tratado = true;
        };
        // No dialog in a test: the questions are recorded and answered no.
        ecf->OnMsgRetentar = [this](const QString &msg, const QString &situacao, bool &resultado) {
            perguntas << situacao + u'|' + msg;
            resultado = false;
        };
        ecf->OnMsgPoucoPapel = [](TRURoECFClass *) {};
    }

    DispositivoFalso &device() { return *comp->Falso(); }

    // The printer of that protocol; the device opened without the probe.
    Simulador &impressora(bool unico)
    {
        sim = std::make_unique<Simulador>(device(), unico);
        ecf->ProtocoloUnico = unico;
        if (!device().Ativo())
            device().Ativar();
        return *sim;
    }

    // The answers of an activation: the probe, the version, the model,
    // the user and the serial number.
    void scriptAtivacao(bool unico, const QByteArray &modelo = "BEMATECH MP-4000 TH FI",
                        const QByteArray &serie = "BE0909100000011")
    {
        Simulador fs(device(), true);
        Simulador esc(device(), false);
        if (unico) {
            fs.Responde("\x13");
            fs.Registrador(41, Simulador::Bcd("010100"));
            fs.Registrador(60, bytes(modelo, 42));
            fs.Registrador(11, Simulador::Bcd("0001"));
            fs.Registrador(40, bytes(serie, 20));
        } else {
            for (int i = 0; i < 3; ++i)
                fs.RespondeSo("\x13", Simulador::NAK);
            esc.Responde("\x13");
            for (int i = 0; i < 3; ++i)
                esc.RespondeSo(QByteArray("#") + char(41), Simulador::NAK);
            for (int i = 0; i < 3; ++i)
                esc.RespondeSo(QByteArray("#") + char(60), Simulador::NAK);
            esc.Registrador(1, Simulador::Bcd("0310"));
            esc.Registrador(11, Simulador::Bcd("0001"));
            esc.Registrador(0, bytes(serie, 15));
        }
    }

    // Activated on a printer of that protocol, the device's record emptied.
    Simulador &ativa(bool unico)
    {
        scriptAtivacao(unico);
        ecf->Ativar();
        device().Enviado.clear();
        log.clear();
        sim = std::make_unique<Simulador>(device(), unico);
        return *sim;
    }

    bool comMapa = false;  // the device answers known frames every time
    std::unique_ptr<ComponenteTeste> comp;
    RelogioTeste relogio;
    std::unique_ptr<TRURoECFBematech> ecf;
    std::unique_ptr<Simulador> sim;
    QStringList log;
    QStringList perguntas;
};

} // namespace kv::test
