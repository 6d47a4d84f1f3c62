#pragma once
// The bytes of a Yanco printer for the tests: the frame the driver sends
// for a command, the printer's answer to it (acknowledge byte apart), and
// the fixture of a driver on the in-memory device with an injected clock
// and its state file in a folder of its own.

#include "core/PastaPrograma.h"
#include "ecf/yanco/TRURoECFYanco.h"
#include "ecf/tests/ApoioECF.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

inline constexpr char kAckYanco = 0x14;

inline QByteArray somaYanco(const QByteArray &bytes)
{
    quint32 soma = 0;
    for (char c : bytes)
        soma += quint8(c);
    QByteArray r;
    r += char((soma >> 8) & 0xFF);
    r += char(soma & 0xFF);
    return r;
}

inline QByteArray frameYanco(int seq, const QByteArray &cmd)
{
    const QByteArray f = "\x02" + QByteArray::number(seq).rightJustified(4, '0') + cmd + "\x03";
    return f + somaYanco(f);
}

// The answer to frame `seq`: STX, the sequence, two unused characters, the
// data, ETX and the sum. A successful command answers the data "00".
inline QByteArray respostaYanco(int seq, const QByteArray &dados = "00")
{
    const QByteArray f = "\x02" + QByteArray::number(seq).rightJustified(4, '0') + "OK" + dados + "\x03";
    return f + somaYanco(f);
}

// The "25" status data with character 3 (day state), 7 (drawer), 9
// (paper), 11 (document state) and 45-50 (day of business) as given.
inline QByteArray statusYanco(char dia, char documento, const QByteArray &movimento = "140326", char gaveta = '1',
                              char papel = '0')
{
    QByteArray s(60, '0');
    s[2] = dia;
    s[6] = gaveta;
    s[8] = papel;
    s[10] = documento;
    s.replace(44, 6, movimento);
    return s;
}

// The commands in a stream of frames, one a line: the text between the
// sequence and ETX (the sum bytes dropped), LF written "<LF>".
inline QByteArray comandosYanco(const QByteArray &fluxo)
{
    QByteArray texto;
    qsizetype i = 0;
    while ((i = fluxo.indexOf('\x02', i)) >= 0) {
        const qsizetype fim = fluxo.indexOf('\x03', i);
        if (fim < 0)
            break;
        QByteArray linha = fluxo.mid(i + 1, fim - i - 1);
        linha.insert(4, ' ');
        linha.replace('\n', "<LF>");
        texto += linha + '\n';
        i = fim + 3;
    }
    return texto;
}

class YancoFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFYanco> ecf;
    RelogioTeste relogio;
    QTemporaryDir pasta;
    QList<int> pausas;  // every sleep of the driver, in ms

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        kv::DefinePastaPrograma(pasta.path() + u'/');
        novoDriver();
    }
    void TearDown() override { kv::DefinePastaPrograma(QString()); }

    void novoDriver()
    {
        ecf.reset();
        m_ultimoScript = 0;
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, device());
        ecf->Dormir = [this](int ms) {
            pausas << ms;
            relogio.agora = relogio.agora.addMSecs(ms);
        };
        ecf->ReTentar = false;
    }
    DispositivoFalso *device() { return componente.Falso(); }
    // The next frame's number.
    int proximo() const { return ecf->SeqComando >= 9999 ? 1 : ecf->SeqComando + 1; }
    // Answers the next command `cmd` with the acknowledge and `dados`;
    // returns its sequence number.
    int responde(const QByteArray &cmd, const QByteArray &dados = "00", int seq = 0)
    {
        const int n = seq ? seq : proximoScript();
        device()->Responde(frameYanco(n, cmd), {QByteArray(1, kAckYanco), respostaYanco(n, dados)});
        return n;
    }
    void ativa()
    {
        responde("1FRURO", "RURO");
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device()->Enviado.clear();
        pausas.clear();
    }
    // The commands sent since the last clear, one per frame.
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> r = comandosYanco(componente.Falso()->Enviado).split('\n');
        r.removeLast();
        for (QByteArray &c : r)
            c = c.mid(5);
        return r;
    }

    // Scripted frames run ahead of the driver's own counter.
    int proximoScript()
    {
        if (m_ultimoScript < ecf->SeqComando)
            m_ultimoScript = ecf->SeqComando;
        if (++m_ultimoScript > 9999)
            m_ultimoScript = 1;
        return m_ultimoScript;
    }
    int m_ultimoScript = 0;
};

} // namespace kv::test
