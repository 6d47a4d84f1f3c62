#pragma once
// An EscECF printer for the tests. `QuadrosEscECF` builds both sides'
// frames (the command as the driver must send it, the printer's data
// answer, the six-byte busy and refusal frames). `ImpressoraEscECF` is the
// in-memory printer: it answers SYN with its last sequence number, reads
// each command frame the driver writes (checking the length and the sum),
// records it as a readable text ("2|007|ARROZ|T01|..."), acknowledges it
// and hands out the blocks of the scripted answer for that command on each
// ENQ. A scripted answer may misbehave: busy answers first, a DC1 in place
// of the first ACK, a block of another sequence first, or silence. A
// register read (command 26) is scripted by its register text.
//
//     ImpressoraEscECF imp;
//     imp.Responde("2", {"1", "1500", "1500"});          // fields of the next item answer
//     imp.Sempre("26:4|2", {"4", "123456"});             // every read of register 4|2

#include "tests/support/DispositivoFalso.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>

namespace kv::test {

struct QuadrosEscECF {
    static constexpr char SOH = 0x01;
    static constexpr char ENQ = 0x05;
    static constexpr char ACK = 0x06;
    static constexpr char DC1 = 0x11;
    static constexpr char NAK = 0x15;
    static constexpr char SYN = 0x16;

    static quint8 Soma(const QByteArray &b, int de)
    {
        unsigned s = 0;
        for (int i = de; i < b.size(); ++i)
            s += quint8(b.at(i));
        return quint8(s);
    }

    // The command frame: parameters each followed by "|", cut at 512.
    static QByteArray Comando(quint8 seq, quint8 cmd, const QList<QByteArray> &params = {}, quint8 ext = 0)
    {
        QByteArray bloco;
        for (const QByteArray &p : params)
            bloco += p + '|';
        bloco = bloco.left(512);
        QByteArray q;
        q += SOH;
        q += char(seq);
        q += char(cmd);
        q += char(ext);
        q += char(bloco.size() & 0xFF);
        q += char(bloco.size() >> 8);
        q += bloco;
        q += char(Soma(q, 1));
        return q;
    }

    // A data answer: the return bytes are reason, complement, maker's
    // error and flags.
    static QByteArray Resposta(quint8 seq, quint8 cmd, const QByteArray &brs, quint8 cat = 0, quint8 motivo = 1,
                               quint8 sinalizadores = 0, quint8 erroFabricante = 0)
    {
        QByteArray q;
        q += SOH;
        q += char(seq);
        q += char(cmd);
        q += char(0);
        q += char(cat);
        q += char(motivo);
        q += char(0);
        q += char(erroFabricante);
        q += char(sinalizadores);
        q += char(brs.size() & 0xFF);
        q += char(brs.size() >> 8);
        q += brs;
        q += char(Soma(q, 1));
        return q;
    }

    static QByteArray Curto(char primeiro, quint8 cat = 0, quint8 motivo = 0)
    {
        QByteArray q;
        q += primeiro;
        q += char(cat);
        q += char(motivo);
        q += QByteArray(3, '\0');
        return q;
    }
};

// One scripted answer.
struct RespostaEscECF {
    QList<QByteArray> blocos{QByteArray()};  // BRS of each block
    quint8 cat = 0;
    quint8 motivo = 0;  // reason when cat is not 0
    quint8 sinalizadores = 0;
    quint8 erroFabricante = 0;
    int ocupado = 0;          // DC1 answers to the first status requests
    bool dc1AntesAck = false; // a DC1 where the first ACK belongs
    int seqErrada = 0;        // blocks of another sequence before the right one
    bool silencio = false;    // acknowledged, then nothing to any status request
    QByteArray bruto;         // answered as it is to the first status request
};

// A successful answer in several blocks.
inline RespostaEscECF respostaEmBlocos(const QList<QByteArray> &blocos)
{
    RespostaEscECF r;
    r.blocos = blocos;
    return r;
}

class ImpressoraEscECF : public DispositivoFalso
{
public:
    ImpressoraEscECF() { SetPorta(QStringLiteral("COM1")); }

    // The fields of the next answer to the command (its code, or "26:" and
    // the register text), in one block.
    void Responde(const QString &chave, const QStringList &campos)
    {
        RespostaEscECF r;
        r.blocos = {brs(campos)};
        Roteiro[chave].push_back(r);
    }
    void Responde(const QString &chave, const RespostaEscECF &r) { Roteiro[chave].push_back(r); }
    // The answer of every command with that key once its script is used.
    void Sempre(const QString &chave, const QStringList &campos)
    {
        RespostaEscECF r;
        r.blocos = {brs(campos)};
        Fixas[chave] = r;
    }
    void Sempre(const QString &chave, const RespostaEscECF &r) { Fixas[chave] = r; }
    static QByteArray brs(const QStringList &campos)
    {
        QByteArray b;
        for (const QString &c : campos)
            b += c.toLatin1() + '|';
        return b;
    }

    void EnviaString(const QByteArray &dados) override
    {
        DispositivoFalso::EnviaString(dados);
        m_entrada += dados;
        processa();
    }

    QStringList Comandos;          // readable commands, in order
    QList<QByteArray> Quadros;     // the command frames as received
    QList<quint8> Sequencias;      // their sequence numbers
    std::map<QString, std::deque<RespostaEscECF>> Roteiro;
    std::map<QString, RespostaEscECF> Fixas;
    quint8 UltimaSeq = 10;  // the sequence the printer last used
    int FalhasSyn = 0;      // SYN requests answered wrong
    int Syns = 0;
    int Enqs = 0;
    bool Desligada = false;  // a power loss: nothing is answered

private:
    void processa()
    {
        while (!m_entrada.isEmpty()) {
            const char c = m_entrada.at(0);
            if (c == QuadrosEscECF::SYN) {
                m_entrada.remove(0, 1);
                ++Syns;
                if (Desligada)
                    continue;
                if (FalhasSyn > 0) {
                    --FalhasSyn;
                    Blocos.push_back(QByteArray(1, QuadrosEscECF::SYN));
                } else {
                    QByteArray r;
                    r += QuadrosEscECF::SYN;
                    r += char(UltimaSeq);
                    Blocos.push_back(r);
                }
            } else if (c == QuadrosEscECF::ENQ) {
                if (m_entrada.size() < 2)
                    return;
                const int bloco = quint8(m_entrada.at(1));
                m_entrada.remove(0, 2);
                ++Enqs;
                if (!Desligada)
                    status(bloco);
            } else if (c == QuadrosEscECF::SOH) {
                if (m_entrada.size() < 7)
                    return;
                const int n = quint8(m_entrada.at(4)) | (quint8(m_entrada.at(5)) << 8);
                if (m_entrada.size() < 7 + n)
                    return;
                const QByteArray q = m_entrada.left(7 + n);
                m_entrada.remove(0, 7 + n);
                if (Desligada)
                    continue;
                comando(q);
            } else {
                m_entrada.remove(0, 1);
            }
        }
    }

    void comando(const QByteArray &q)
    {
        if (QuadrosEscECF::Soma(q.left(q.size() - 1), 1) != quint8(q.back())) {
            Blocos.push_back(QuadrosEscECF::Curto(QuadrosEscECF::NAK, 15, 2));
            return;
        }
        const bool repetido = m_temAtual && q == Quadros.value(Quadros.size() - 1);
        if (!repetido) {
            Quadros << q;
            m_seq = quint8(q.at(1));
            Sequencias << m_seq;
            m_cmd = quint8(q.at(2));
            const QByteArray bloco = q.mid(6, q.size() - 7);
            Comandos << QString::number(m_cmd) + u'|' + QString::fromLatin1(bloco.left(bloco.size() - (bloco.endsWith('|') ? 1 : 0)));
            QString chave = QString::number(m_cmd);
            if (m_cmd == 26)
                chave += u':' + QString::fromLatin1(bloco.left(bloco.indexOf('|') >= 0 ? bloco.lastIndexOf('|') : bloco.size()));
            auto it = Roteiro.find(chave);
            if (it != Roteiro.end() && !it->second.empty()) {
                m_atual = it->second.front();
                it->second.pop_front();
            } else {
                auto f = Fixas.find(chave);
                m_atual = f != Fixas.end() ? f->second : RespostaEscECF{};
            }
            m_temAtual = true;
            if (m_atual.dc1AntesAck) {
                m_atual.dc1AntesAck = false;
                Blocos.push_back(QuadrosEscECF::Curto(QuadrosEscECF::DC1));
                return;
            }
        }
        UltimaSeq = m_seq;
        Blocos.push_back(QByteArray(1, QuadrosEscECF::ACK));
    }

    void status(int bloco)
    {
        if (!m_temAtual || m_atual.silencio)
            return;
        if (m_atual.ocupado > 0) {
            --m_atual.ocupado;
            Blocos.push_back(QuadrosEscECF::Curto(QuadrosEscECF::DC1));
            return;
        }
        if (!m_atual.bruto.isEmpty()) {
            Blocos.push_back(m_atual.bruto);
            m_atual.bruto.clear();
            return;
        }
        const int n = int(m_atual.blocos.size());
        const int i = std::min(bloco, n - 1);
        const bool ultimo = i == n - 1;
        const quint8 motivo = m_atual.cat != 0 ? m_atual.motivo : quint8(ultimo ? 1 : 0);
        if (m_atual.seqErrada > 0) {
            --m_atual.seqErrada;
            Blocos.push_back(QuadrosEscECF::Resposta(quint8(m_seq - 1), m_cmd, m_atual.blocos.at(i), m_atual.cat,
                                                     motivo, m_atual.sinalizadores, m_atual.erroFabricante));
            return;
        }
        Blocos.push_back(QuadrosEscECF::Resposta(m_seq, m_cmd, m_atual.blocos.at(i), m_atual.cat, motivo,
                                                 m_atual.sinalizadores, m_atual.erroFabricante));
    }

    QByteArray m_entrada;
    RespostaEscECF m_atual;
    bool m_temAtual = false;
    quint8 m_seq = 0;
    quint8 m_cmd = 0;
};

} // namespace kv::test
