#pragma once
// The NCR 7167/7197 packets: the numbered command with its text parameters
// and checksum, and the answer, either data split into the fixed-width
// fields of the command's layout or an error carrying group and number.

#include "platform/db/Decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Field widths of an answer, in order.
using TRURoPosParam = std::vector<quint8>;

// The message of an error group and number; empty for a pair the printer
// documentation does not list. Groups 1 to 6 share one message per group.
QString DescricaoErroNCR(quint8 grupo, quint8 numero);
// "Erro: 012/015 - <message>".
QString TextoErroNCR(quint8 grupo, quint8 numero);
// The field widths of the answer to a command (empty when it has none).
TRURoPosParam LayoutRespostaNCR(quint8 comando);
// An amount field: whole cents as digits (0 when no number).
kv::Decimal ValorCampoNCR(const QString &campo);

class TRURoECFNCRComando
{
public:
    static constexpr char SOH = 0x01;

    // Starts a new command: the sequence advances (1 after 255, never 0),
    // the parameters and the time-out are cleared.
    void SetComando(const QString &comando);
    QString Comando() const { return m_comando; }
    void AddParam(const QString &param) { Params << param; }
    // SOH, sequence, command, length of the parameters (each followed by
    // "\"), the parameters and the low byte of the sum of all but SOH.
    QByteArray Pacote() const;

    QStringList Params;
    quint8 Seq = 1;
    int TimeOut = 0;  // seconds; 0: the device's

private:
    QString m_comando;
};

class TRURoECFNCRResposta
{
public:
    static constexpr char SOH = 0x01;
    static constexpr char CAN = 0x18;

    // Parses an answer; raises ERURoECFErro for a first byte other than SOH
    // or CAN and for a data answer whose checksum does not match.
    void SetResposta(const QByteArray &resposta);
    QByteArray Resposta() const { return m_resposta; }
    QString DescricaoErro() const;
    // The data bytes of a data answer.
    QByteArray Dados() const { return m_dados; }
    bool TemErro() const { return CodErro.size() == 2; }
    quint8 Grupo() const { return TemErro() ? quint8(CodErro.at(0)) : 0; }
    quint8 Numero() const { return TemErro() ? quint8(CodErro.at(1)) : 0; }

    quint8 Seq = 0;
    quint8 CodComando = 0;
    QByteArray CodErro;
    QStringList Params;
    quint8 CheckSum = 0;
    TRURoPosParam Layout;

private:
    QByteArray m_resposta;
    QByteArray m_dados;
};
