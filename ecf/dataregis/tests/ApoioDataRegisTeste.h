#pragma once
// A DataRegis printer on the in-memory device: it checks the frames it
// receives, answers a command with ACK CR (then its status block when asked
// with "R") or, for the commands given data, with BS CR and the data blocks,
// the later blocks only after the driver's EOT; it can fall silent. And the
// fixture of a driver activated on it with an injected clock.

#include "ecf/dataregis/TRURoECFDataRegis.h"
#include "ecf/tests/ApoioECF.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace kv::test {

// One answer block: FE, three header bytes, the data, a checksum byte and,
// on the last block, SUB; then CR.
inline QByteArray blocoDataRegis(const QByteArray &dados, bool ultimo = true, char letra = 'R')
{
    QByteArray b;
    b += char(0xFE);
    b += char(1);
    b += letra;
    b += char(dados.size() & 0xFF);
    b += dados;
    b += char(0x33);
    if (ultimo)
        b += char(0x1A);
    b += '\r';
    return b;
}

// The frame of a command with its sequence byte.
inline QByteArray frameDataRegis(int seq, const QByteArray &cmd)
{
    QByteArray b;
    b += char(0xFE);
    b += char(seq);
    b += cmd.at(0);
    b += char(cmd.size() - 1);
    b += cmd.mid(1);
    unsigned soma = 0;
    for (qsizetype i = 2; i < b.size(); ++i)
        soma += quint8(b.at(i));
    b += char(soma & 0xFF);
    return b;
}

class SimuladorDataRegis : public DispositivoFalso
{
public:
    // Commands received in order (the "R" requests apart), as texts.
    QStringList Comandos;
    int Pedidos = 0;  // "R" frames received
    int EOTs = 0;
    int FramesInvalidos = 0;
    char Estado = 'L';
    char Papel = 'S';
    // Data answers: the command text (or its first one or two characters)
    // gives its blocks' data.
    std::map<QByteArray, QList<QByteArray>> Dados;
    // Result letter of the status block after a command (one use each).
    std::map<QByteArray, char> Resultados;
    bool Silencioso = false;
    // The time-out in force when each command came (set by the fixture).
    std::function<int()> TempoLimite;
    QList<int> TimeOuts;

    void EnviaString(const QByteArray &dados) override
    {
        DispositivoFalso::EnviaString(dados);
        if (Silencioso)
            return;
        if (dados == "\x04") {
            ++EOTs;
            if (!m_pendentes.isEmpty())
                Blocos.push_back(m_pendentes.takeFirst());
            return;
        }
        if (dados.size() < 5 || quint8(dados.at(0)) != 0xFE || quint8(dados.at(3)) != dados.size() - 5) {
            ++FramesInvalidos;
            return;
        }
        unsigned soma = 0;
        for (qsizetype i = 2; i < dados.size() - 1; ++i)
            soma += quint8(dados.at(i));
        if (char(soma & 0xFF) != dados.back()) {
            ++FramesInvalidos;
            return;
        }
        const QByteArray cmd = dados.mid(2, 1) + dados.mid(4, dados.size() - 5);
        if (cmd == "R") {
            ++Pedidos;
            Blocos.push_back("\x06" + blocoDataRegis(QByteArray(1, Estado) + Papel + " N " + m_resultado + "000"));
            return;
        }
        Comandos << QString::fromLatin1(cmd);
        TimeOuts << (TempoLimite ? TempoLimite() : 0);
        m_resultado = 'K';
        for (int n : {int(cmd.size()), 2, 1}) {
            const auto r = Resultados.find(cmd.left(n));
            if (r != Resultados.end()) {
                m_resultado = r->second;
                Resultados.erase(r);
                break;
            }
        }
        for (int n : {int(cmd.size()), 2, 1}) {
            const auto d = Dados.find(cmd.left(n));
            if (d != Dados.end() && m_resultado == 'K') {
                QList<QByteArray> blocos;
                for (int i = 0; i < d->second.size(); ++i)
                    blocos << blocoDataRegis(d->second.at(i), i == d->second.size() - 1, cmd.at(0));
                Blocos.push_back("\x08\r" + blocos.takeFirst());
                m_pendentes = blocos;
                return;
            }
        }
        Blocos.push_back("\x06\r");
    }

private:
    char m_resultado = 'K';
    QList<QByteArray> m_pendentes;
};

// The identity answer of a family 03 printer ("PS"): version, ECF number,
// serial number, CNPJ and IE at their positions.
inline QByteArray identidade03(const QByteArray &numECF = "001", const QByteArray &serie = "DR1234")
{
    QByteArray r = "01.03 " + numECF + "    " + serie;
    r = r.leftJustified(140, ' ') + QByteArray("12345678000199").leftJustified(20, ' ')
        + QByteArray("1234567890").leftJustified(20, ' ');
    return r;
}

// The identity answer of a family 04 printer ("PA").
inline QByteArray identidade04()
{
    QByteArray r = identidade03();
    r[4] = '4';
    return r;
}

// The identity answer of the other families ("l"): ECF number at 15,
// serial number at 32, version at 39.
inline QByteArray identidadeL(const QByteArray &versao, const QByteArray &numECF = "001",
                              const QByteArray &serie = "SER0001")
{
    QByteArray r = QByteArray(14, ' ') + numECF;
    r = r.leftJustified(31, ' ') + serie + versao;
    return r.leftJustified(240, ' ');
}

class DataRegisFixture : public ::testing::Test
{
protected:
    std::unique_ptr<ComponenteTeste> componente;
    SimuladorDataRegis *sim = nullptr;
    std::optional<TRURoECFDataRegis> ecf;
    RelogioTeste relogio;
    QTemporaryDir pasta;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        novoDriver();
    }

    // A component on the simulator and a driver on it (the simulator stays
    // when only the driver is made anew).
    void novoDriver()
    {
        ecf.reset();
        if (!componente) {
            componente = std::make_unique<ComponenteTeste>(false);
            componente->device = std::make_unique<SimuladorDataRegis>();
            sim = static_cast<SimuladorDataRegis *>(componente->device.get());
        }
        ecf.emplace(componente.get());
        componente->driver = &*ecf;
        relogio.liga(*ecf, sim);
        sim->TempoLimite = [this] { return ecf->TimeOut(); };
        ecf->ReTentar = false;
        ecf->ArqEstadoConfigurado = pasta.filePath(QStringLiteral("estado.ini"));
    }

    // Activates as a family 03 printer (or, with a version, another family).
    void ativa(const QByteArray &versao = QByteArray())
    {
        if (versao.isEmpty()) {
            sim->Dados["PS"] = {identidade03()};
        } else {
            sim->Dados.erase("PS");
            sim->Resultados["PS"] = 'I';
            sim->Dados["l"] = {identidadeL(versao)};
        }
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        sim->Comandos.clear();
        sim->TimeOuts.clear();
        sim->Enviado.clear();
    }
};

} // namespace kv::test
