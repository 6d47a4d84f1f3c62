#pragma once
// A Bematech printer for the tests, over either the in-memory device or the
// pseudo-terminal simulator: it knows the printer's side of the protocol
// (the frame it expects for a command under either protocol, the
// acknowledgement, the answer block with two or four status bytes, the
// variable answers ended by ETX) and scripts the answers in the target's
// own script.
//
//     SimuladorBematech sim(device, false);            // older protocol
//     sim.Responde("\x13");                             // status: ACK, 00 00
//     sim.Registrador(23, SimuladorBematech<>::Bcd("150326102030"));

#include <QByteArray>

#include <vector>

namespace kv::test {

template <class Alvo>
class SimuladorBematech
{
public:
    static constexpr char ACK = 0x06;
    static constexpr char NAK = 0x15;

    SimuladorBematech(Alvo &alvo, bool protocoloUnico)
        : m_alvo(alvo)
        , Unico(protocoloUnico)
    {
    }

    // The frame of a command already carrying its prefix byte: STX, length
    // low and high, the bytes, sum low and high.
    static QByteArray Quadro(const QByteArray &prefixado)
    {
        unsigned soma = 0;
        for (char c : prefixado)
            soma += static_cast<unsigned char>(c);
        const unsigned n = unsigned(prefixado.size()) + 2;
        QByteArray q("\x02", 1);
        q += char(n & 0xFF);
        q += char((n >> 8) & 0xFF);
        q += prefixado;
        q += char(soma & 0xFF);
        q += char((soma >> 8) & 0xFF);
        return q;
    }
    // The frame the driver sends for the command under this protocol.
    QByteArray QuadroDe(const QByteArray &cmd) const { return Quadro((Unico ? "\x1C" : "\x1B") + cmd); }

    // Packed BCD of a text of digits (an odd count gets a leading 0).
    static QByteArray Bcd(const QByteArray &digitos)
    {
        const QByteArray d = digitos.size() % 2 ? '0' + digitos : digitos;
        QByteArray r;
        for (qsizetype i = 0; i < d.size(); i += 2)
            r += char(((d.at(i) - '0') << 4) | (d.at(i + 1) - '0'));
        return r;
    }

    // The status bytes of an answer: ST1, ST2 and, under the unique
    // protocol, ST3 low and high.
    QByteArray Status(quint8 st1, quint8 st2, quint16 st3) const
    {
        QByteArray s;
        s += char(st1);
        s += char(st2);
        if (Unico) {
            s += char(st3 & 0xFF);
            s += char(st3 >> 8);
        }
        return s;
    }

    // Acknowledges the command and answers its data and status.
    void Responde(const QByteArray &cmd, const QByteArray &dados = QByteArray(), quint8 st1 = 0, quint8 st2 = 0,
                  quint16 st3 = 0)
    {
        m_alvo.Responde(QuadroDe(cmd), {QByteArray(1, ACK), dados + Status(st1, st2, st3)});
    }
    // A command that prints for long: its answer, then the status poll
    // that tells the printing ended.
    void Imprime(const QByteArray &cmd, quint8 st1 = 0, quint8 st2 = 0, quint16 st3 = 0)
    {
        Responde(cmd, QByteArray(), st1, st2, st3);
        Responde("\x13");
    }
    // A variable answer: status, data, ETX.
    void RespondeVariavel(const QByteArray &cmd, const QByteArray &dados, quint8 st1 = 0, quint8 st2 = 0,
                          quint16 st3 = 0)
    {
        m_alvo.Responde(QuadroDe(cmd), {QByteArray(1, ACK), Status(st1, st2, st3) + dados + '\x03'});
    }
    // Only an acknowledgement byte (a NAK, an odd byte, or an ACK after
    // which the printer goes silent).
    void RespondeSo(const QByteArray &cmd, char byte) { m_alvo.Responde(QuadroDe(cmd), {QByteArray(1, byte)}); }
    // The information command of a register.
    void Registrador(int n, const QByteArray &dados, quint8 st1 = 0, quint8 st2 = 0, quint16 st3 = 0)
    {
        Responde(QByteArray("#") + char(n), dados, st1, st2, st3);
    }

    Alvo &m_alvo;
    bool Unico;
};

} // namespace kv::test
