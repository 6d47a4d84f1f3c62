#pragma once
// Fixtures of the NCR tests: packets and answers as the printer sends them,
// a script helper that keeps the sequence numbers the way the printer does,
// and the command stream written one packet a line.

#include "ecf/ncr/PacotesNCR.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace kv::test {

constexpr char kSohNCR = 0x01;
constexpr char kEnqNCR = 0x05;
constexpr char kAckNCR = 0x06;
constexpr char kDc1NCR = 0x11;
constexpr char kNakNCR = 0x15;
constexpr char kSynNCR = 0x16;
constexpr char kCanNCR = 0x18;

inline QByteArray pacoteNCR(quint8 seq, int comando, const QStringList &params = {})
{
    TRURoECFNCRComando c;
    c.Seq = seq == 1 ? 255 : quint8(seq - 1);
    c.SetComando(QString::number(comando));
    for (const QString &p : params)
        c.AddParam(p);
    return c.Pacote();
}

// A data answer as the printer builds it: SOH, sequence, command, length
// low byte first, the data, the low byte of the sum of everything after SOH.
inline QByteArray respostaNCR(quint8 seq, int comando, const QByteArray &dados)
{
    QByteArray corpo;
    corpo += char(seq);
    corpo += char(comando);
    corpo += char(dados.size() & 0xFF);
    corpo += char(dados.size() >> 8);
    corpo += dados;
    quint8 soma = 0;
    for (char c : corpo)
        soma = quint8(soma + quint8(c));
    return QByteArray(1, kSohNCR) + corpo + char(soma);
}

inline QByteArray erroNCR(quint8 seq, int comando, quint8 grupo, quint8 numero)
{
    QByteArray r(1, kCanNCR);
    r += char(seq);
    r += char(comando);
    r += char(grupo);
    r += char(numero);
    return r;
}

// The data of an answer: each field padded to its width in the command's
// layout.
inline QByteArray camposNCR(int comando, const QStringList &campos)
{
    const TRURoPosParam layout = LayoutRespostaNCR(quint8(comando));
    QByteArray dados;
    for (int i = 0; i < campos.size(); ++i)
        dados += campos.at(i).toLatin1().leftJustified(i < int(layout.size()) ? layout[size_t(i)] : 0, ' ', true);
    return dados;
}

// The printer's side of the exchanges, on a simulator with Responde().
template<class Simulador>
struct RoteiroNCR {
    Simulador &impressora;
    quint8 seq = 0x10;

    quint8 proximo() { return seq = seq == 255 ? 1 : quint8(seq + 1); }
    void sincroniza() { impressora.Responde(QByteArray(1, kSynNCR), {QByteArray(1, kSynNCR) + char(seq)}); }
    // ACK to the packet, then the data answer on ENQ.
    void passo(int comando, const QStringList &params = {}, const QStringList &campos = {})
    {
        const quint8 s = proximo();
        impressora.Responde(pacoteNCR(s, comando, params), {QByteArray(1, kAckNCR)});
        impressora.Responde(QByteArray(1, kEnqNCR), {respostaNCR(s, comando, camposNCR(comando, campos))});
    }
    void erro(int comando, const QStringList &params, quint8 grupo, quint8 numero)
    {
        const quint8 s = proximo();
        impressora.Responde(pacoteNCR(s, comando, params), {QByteArray(1, kAckNCR)});
        impressora.Responde(QByteArray(1, kEnqNCR), {erroNCR(s, comando, grupo, numero)});
    }
    void ativacao(const QString &colunas = QStringLiteral("48"), bool cheque = false)
    {
        sincroniza();
        passo(63, {}, {QStringLiteral("0")});
        passo(187, {}, {"001", "0", cheque ? "1" : "0", "0", "0", cheque ? "1" : "0", "0", "0", "0", "000", "0",
                        colunas, "0000"});
    }
    // A day open and no document: what the component reads after activation.
    void estadoLivre()
    {
        passo(65, {}, {QStringLiteral("0"), QStringLiteral("150326")});
        passo(64, {}, {QStringLiteral("15"), QStringLiteral("00"), QStringLiteral("0000"), QStringLiteral("0"),
                       QStringLiteral("0")});
    }
};

// The stream one exchange a line: "SYN", "ENQ", or "<seq> <command> <parameters>".
inline QByteArray fluxoNCR(const QByteArray &bytes)
{
    QByteArray texto;
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes.at(i);
        if (c == kSohNCR && i + 3 < bytes.size()) {
            const int tamanho = quint8(bytes.at(i + 3));
            texto += QByteArray::number(quint8(bytes.at(i + 1))) + ' ' + QByteArray::number(quint8(bytes.at(i + 2)))
                     + ' ' + bytes.mid(i + 4, tamanho) + '\n';
            i += 5 + tamanho;
            continue;
        }
        texto += c == kSynNCR ? QByteArray("SYN\n") : c == kEnqNCR ? QByteArray("ENQ\n") : "?" + QByteArray::number(quint8(c)) + '\n';
        ++i;
    }
    return texto;
}

inline QByteArray goldenNCR(const QString &nome)
{
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/ecf/ncr/tests/golden/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<golden file missing: ") + nome.toUtf8() + '>';
}

} // namespace kv::test
