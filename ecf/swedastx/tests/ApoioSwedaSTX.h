#pragma once
// Fixtures of the SwedaSTX tests: frames and answer blocks of the STX
// protocol, the register values the activation reads, and a driver over
// the in-memory device whose answers are scripted command by command.

#include "ecf/swedastx/TRURoECFSwedaSTX.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kv::test {

inline QByteArray comSoma(QByteArray b)
{
    quint8 soma = 0;
    for (char c : b)
        soma += quint8(c);
    return b + char(soma);
}

inline QByteArray frameSTX(quint8 seq, const QByteArray &cmd)
{
    return comSoma("\x02" + QByteArray(1, char(seq)) + cmd + "\x03");
}

// An answer block: sequence, task, type, four-digit code, data.
inline QByteArray blocoSTX(quint8 seq, const QByteArray &tarefa, char tipo, const QByteArray &codigo,
                           const QByteArray &dados = QByteArray())
{
    return comSoma("\x02" + QByteArray(1, char(seq)) + tarefa + tipo + codigo + dados + "\x03");
}

// The message of what the call raised; empty when it raised nothing.
inline QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QString();
}

inline quint8 seguinteSTX(quint8 seq) { return seq == 254 ? 43 : quint8(seq + 1); }

// I1 with the sub-model at 22, the serial number at 51, the version at 73
// and the model letter at 82.
inline QByteArray registroI1(char letra)
{
    QByteArray v = QByteArray(21, ' ') + QByteArray("ST200").leftJustified(29, ' ')
                   + QByteArray("SW031300000000012345").leftJustified(22, ' ') + QByteArray("01.00.05").leftJustified(9, ' ');
    if (letra)
        v += letra;
    return v;
}

// The registers of an activation, in the order they are read.
struct AtivacaoSTX {
    QByteArray i1 = registroI1('E');
    QByteArray h2 = "000010001SN S";  // shop, ECF, price decimals (2 + 0), ISS allowed
    QByteArray u2 = "3";
    QByteArray r2;  // empty: the columns keep their default
};

// Scripts the answers of the activation's register readings, the first
// under the sequence after `anterior`.
inline void scriptAtivacaoSTX(DispositivoFalso &device, quint8 anterior, const AtivacaoSTX &a = AtivacaoSTX())
{
    quint8 s = anterior;
    for (const auto &[registro, valor] : {std::pair{QByteArray("I1"), a.i1}, std::pair{QByteArray("H2"), a.h2},
                                          std::pair{QByteArray("U2"), a.u2}, std::pair{QByteArray("R2"), a.r2}}) {
        s = seguinteSTX(s);
        device.Responde(frameSTX(s, "34|" + registro), {"\x06", blocoSTX(s, "34", '+', "0000", valor)});
    }
}

// Activates the driver on the scripted device; then the sequence starts at
// 43 again and the bytes sent are forgotten, so that each test counts its
// own.
inline void ativaSTX(TRURoECFSwedaSTX &ecf, DispositivoFalso &device, const AtivacaoSTX &a = AtivacaoSTX())
{
    scriptAtivacaoSTX(device, ecf.Sequencia, a);
    ecf.Ativar();
    ecf.Sequencia = 42;
    device.Enviado.clear();
}

// A driver activated on the scripted device; `responde` scripts the answer
// of the next command.
class FixtureSwedaSTX : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFSwedaSTX> ecf;
    RelogioTeste relogio;
    quint8 seq = 42;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, componente.Falso());
        ecf->ReTentar = false;
        ativaSTX(*ecf, device());
        seq = 42;
    }
    DispositivoFalso &device() { return *componente.Falso(); }
    // The next command sent is `cmd`; the printer answers a "+" block of the
    // task with `dados` after its four-digit code.
    void responde(const QByteArray &cmd, const QByteArray &dados = QByteArray(), QByteArray tarefa = QByteArray(),
                  const QByteArray &codigo = "0000")
    {
        seq = seguinteSTX(seq);
        if (tarefa.isEmpty())
            tarefa = cmd.left(2);
        device().Responde(frameSTX(seq, cmd), {"\x06", blocoSTX(seq, tarefa, '+', codigo, dados)});
    }
    // A command that prints: its answer, then the end-of-printing check's
    // status request, answered with the printer free.
    void respondeImpressao(const QByteArray &cmd, const QByteArray &codigo = "0000")
    {
        responde(cmd, QByteArray(), QByteArray(), codigo);
        seq = seguinteSTX(seq);
        device().Responde(frameSTX(seq, "34"), {"\x06", blocoSTX(seq, "34", '+', "0000", "AA")});
    }
    // The status answer: the two state letters, then the flag characters
    // (the 12th and 13th of the block).
    static QByteArray st(const char *letras, char f13 = 0, char f12 = 0)
    {
        QByteArray r(letras);
        r += f12;
        r += f13;
        r += QByteArray(3, '\0');
        return r;
    }
    int pedidos(const QByteArray &cmd) const { return int(componente.Falso()->Enviado.count(cmd + "\x03")); }
    // The command texts sent, in order (frames without STX, sequence, ETX
    // and checksum; acknowledges and the bare status requests left out).
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> r = todosComandos();
        r.removeAll("34");
        return r;
    }
    QList<QByteArray> todosComandos() const
    {
        QList<QByteArray> r;
        const QByteArray &e = componente.Falso()->Enviado;
        qsizetype p = e.indexOf('\x02');
        while (p >= 0) {
            const qsizetype fim = e.indexOf('\x03', p);
            if (fim < 0)
                break;
            r << e.mid(p + 2, fim - p - 2);
            p = e.indexOf('\x02', fim + 2);
        }
        return r;
    }
};

} // namespace kv::test
