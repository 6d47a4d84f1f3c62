#pragma once
// The ICash printer's side of the line, written independently of the
// driver: command frames and answers with their two-byte sums, the stream
// of a session made readable for golden files, and the fixture of a driver
// activated on the in-memory device with an injected clock.

#include "ecf/icash/TRURoECFICash.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

// STX + text + ETX + sum (high, low).
inline QByteArray frameICash(const QByteArray &texto)
{
    QByteArray f = '\x02' + texto + '\x03';
    unsigned soma = 0;
    for (const char c : f)
        soma += quint8(c);
    f += char((soma >> 8) & 0xFF);
    f += char(soma & 0xFF);
    return f;
}

// An answer without data: status and error bytes.
inline QByteArray respostaICash(char status = '0', char erro = ' ') { return QByteArray(1, status) + erro; }

// An answer with data: status, error and the framed block (two leading
// characters the driver drops, then the data).
inline QByteArray dadosICash(const QByteArray &dados, char status = '0', char erro = ' ')
{
    return respostaICash(status, erro) + frameICash("00" + dados);
}

// A session's bytes one element a line: each frame as its text and its
// sum in hex, the lone acknowledge bytes by name.
inline QByteArray fluxoICash(const QByteArray &bytes)
{
    QByteArray r;
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes.at(i);
        const qsizetype fim = c == '\x02' ? bytes.indexOf('\x03', i) : -1;
        if (fim >= 0 && fim + 2 < bytes.size()) {
            r += bytes.mid(i + 1, fim - i - 1) + " {" + bytes.mid(fim + 1, 2).toHex(' ') + "}\n";
            i = fim + 3;
            continue;
        }
        r += c == '\x06' ? QByteArray("ACK\n") : c == '\x15' ? QByteArray("NAK\n") : "?" + QByteArray(1, c).toHex() + "\n";
        ++i;
    }
    return r;
}

class ICashFixture : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<TRURoECFICash> ecf;
    RelogioTeste relogio;
    QStringList perguntas;  // situation of each retry question
    bool retentar = false;  // the operator's answer to it

    void SetUp() override
    {
        novoDriver();
        responde("67089", dadosICash("01.00.05"));
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device()->Enviado.clear();
    }
    void novoDriver()
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, device());
        ecf->ReTentar = false;
        ecf->IntervaloAposComando = 0;
        ecf->OnMsgRetentar = [this](const QString &, const QString &situacao, bool &resultado) {
            perguntas << situacao;
            resultado = retentar;
        };
    }
    DispositivoFalso *device() { return componente.Falso(); }
    // The printer acknowledges the command and answers.
    void responde(const QByteArray &cmd, const QByteArray &resposta = respostaICash())
    {
        device()->Responde(frameICash(cmd), {"\x06", resposta});
    }
    // The commands sent, in order (acknowledges of data blocks left out).
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> r;
        const QByteArray b = componente.Falso()->Enviado;
        for (qsizetype i = b.indexOf('\x02'); i >= 0; i = b.indexOf('\x02', i + 1)) {
            const qsizetype fim = b.indexOf('\x03', i);
            r << b.mid(i + 1, fim - i - 1);
            i = fim + 2;
        }
        return r;
    }
};

} // namespace kv::test
