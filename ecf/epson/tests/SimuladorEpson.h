#pragma once
// An Epson printer for the tests. `QuadrosEpson` builds the printer's side
// of the frames (commands as the driver must send them, answers with the
// two status words and the return code). `ImpressoraEpson` is the
// in-memory printer: it reads each frame the driver writes, checks its
// escaping, checksum and sequence number, records it as a readable command
// ("0A02 0000 AB1234|ITEM|..."), acknowledges it and answers with the next
// scripted answer for that command code, repeating the answer when the
// driver answers NAK. Each scripted answer may misbehave once: an
// intermediate frame first, STX in place of ACK, a lower-case checksum, an
// answer of another sequence first, a NAK, or silence.
//
//     ImpressoraEpson imp;
//     imp.Responde("0810", {"0"}, 0x0000, 0xC000);   // fields, return code, fiscal status
//     imp.Sempre("0001", {});                        // every status poll

#include "tests/support/DispositivoFalso.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>

namespace kv::test {

struct QuadrosEpson {
    static constexpr char STX = 0x02;
    static constexpr char ETX = 0x03;
    static constexpr char ACK = 0x06;
    static constexpr char NAK = 0x15;
    static constexpr char ESC = 0x1B;
    static constexpr char FS = 0x1C;

    static bool Controle(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return u == 0x02 || u == 0x03 || (u >= 0x1A && u <= 0x1F);
    }
    static QByteArray Escapa(const QByteArray &campo)
    {
        QByteArray r;
        for (char c : campo) {
            if (Controle(c))
                r += ESC;
            r += c;
        }
        return r;
    }
    static QByteArray Soma(const QByteArray &bytes)
    {
        unsigned s = 0;
        for (char c : bytes)
            s += static_cast<unsigned char>(c);
        return QByteArray::number(s, 16).toUpper().rightJustified(4, '0');
    }
    static QByteArray Hex(const char *hex4) { return QByteArray::fromHex(QByteArray(hex4)); }
    static QByteArray Palavra(quint16 v)
    {
        QByteArray r;
        r += char(v >> 8);
        r += char(v & 0xFF);
        return r;
    }

    // The frame the driver sends: code and extension as 4 hexadecimal
    // characters, the parameters as they are.
    static QByteArray Comando(quint8 seq, const char *codigo, const char *extensao = "0000",
                              const QList<QByteArray> &params = {})
    {
        QByteArray q;
        q += STX;
        q += char(seq);
        q += Escapa(Hex(codigo));
        q += FS;
        q += Escapa(Hex(extensao));
        for (const QByteArray &p : params)
            q += FS + Escapa(p);
        q += ETX;
        return q + Soma(q);
    }

    // An answer frame: printer status, fiscal status, the unused field,
    // the return code, an empty field, then the answer's own fields.
    static QByteArray Resposta(quint8 seq, const QList<QByteArray> &campos, quint16 retorno = 0,
                               quint16 statusFiscal = 0xC000, quint16 statusImpressora = 0)
    {
        QByteArray q;
        q += STX;
        q += char(seq);
        q += Escapa(Palavra(statusImpressora)) + FS + Escapa(Palavra(statusFiscal)) + FS + FS
             + Escapa(Palavra(retorno)) + FS;
        for (const QByteArray &c : campos)
            q += FS + Escapa(c);
        q += ETX;
        return q + Soma(q);
    }

    // The intermediate frame a printer may send before its answer.
    static QByteArray Intermediario() { return QByteArray("\x02\x80\x03" "0085", 7); }

    // The sequence after `seq`, as the driver counts.
    static quint8 Proxima(quint8 seq) { return seq >= 255 ? 129 : quint8(seq + 1); }
};

// How one scripted answer misbehaves before the printer answers right.
enum class ModoEpson {
    Normal,         // ACK, then the answer
    SemAck,         // the answer's STX comes where the ACK belongs
    Intermediario,  // ACK, the intermediate frame, then the answer
    SomaMinuscula,  // the answer with a lower-case checksum; after the NAK, the right one
    OutraSequencia, // an answer of the previous sequence first (acknowledged and dropped)
    Nak,            // a NAK for the command
    Silencio,       // nothing at all
};

class ImpressoraEpson : public DispositivoFalso
{
public:
    struct Resposta {
        QByteArray codigo;  // 4 hexadecimal characters
        QList<QByteArray> campos;
        quint16 retorno = 0;
        quint16 statusFiscal = 0xC000;
        quint16 statusImpressora = 0;
        ModoEpson modo = ModoEpson::Normal;
    };

    // The next answer to the command of that code.
    void Responde(const char *codigo, QList<QByteArray> campos = {}, quint16 retorno = 0,
                  quint16 statusFiscal = 0xC000, quint16 statusImpressora = 0, ModoEpson modo = ModoEpson::Normal)
    {
        Fila.push_back({QByteArray(codigo), std::move(campos), retorno, statusFiscal, statusImpressora, modo});
    }
    // The answer to every command of that code when no scripted one waits.
    void Sempre(const char *codigo, QList<QByteArray> campos = {}, quint16 retorno = 0,
                quint16 statusFiscal = 0xC000, quint16 statusImpressora = 0)
    {
        Padrao[QByteArray(codigo)] = {QByteArray(codigo), std::move(campos), retorno, statusFiscal, statusImpressora,
                                      ModoEpson::Normal};
    }

    void EnviaString(const QByteArray &dados) override
    {
        DispositivoFalso::EnviaString(dados);
        for (char c : dados)
            recebe(c);
    }

    // The commands received, readable: code, extension and the parameters
    // joined by "|".
    QStringList Comandos;
    QList<quint8> Sequencias;
    // What the printer found wrong in what it received.
    QStringList Erros;
    int AcksRecebidos = 0;
    int NaksRecebidos = 0;
    bool Desligada = false;
    std::deque<Resposta> Fila;
    std::map<QByteArray, Resposta> Padrao;

private:
    void recebe(char c)
    {
        if (m_entrada.isEmpty() && c != QuadrosEpson::STX) {
            if (c == QuadrosEpson::ACK) {
                ++AcksRecebidos;
                for (const QByteArray &b : m_aposAck)
                    Blocos.push_back(b);
                m_aposAck.clear();
            } else if (c == QuadrosEpson::NAK) {
                ++NaksRecebidos;
                if (!Desligada)
                    Blocos.push_back(m_ultima);
            } else {
                Erros << QStringLiteral("byte solto %1").arg(int(static_cast<unsigned char>(c)));
            }
            return;
        }
        m_entrada += c;
        // The frame ends 4 bytes after an ETX that no ESC protects.
        if (m_etx < 0) {
            const qsizetype n = m_entrada.size();
            if (n > 2 && c == QuadrosEpson::ETX && !m_escapado)
                m_etx = n - 1;
            m_escapado = n > 2 && !m_escapado && c == QuadrosEpson::ESC;
            return;
        }
        if (m_entrada.size() < m_etx + 5)
            return;
        const QByteArray quadro = m_entrada;
        m_entrada.clear();
        m_etx = -1;
        m_escapado = false;
        quadroRecebido(quadro);
    }

    static QByteArray semEscape(const QByteArray &campo)
    {
        QByteArray r;
        for (qsizetype i = 0; i < campo.size(); ++i) {
            if (campo.at(i) == QuadrosEpson::ESC && i + 1 < campo.size() && QuadrosEpson::Controle(campo.at(i + 1)))
                ++i;
            else if (QuadrosEpson::Controle(campo.at(i)))
                throw QStringLiteral("byte de controle sem ESC no campo");
            r += campo.at(i);
        }
        return r;
    }

    void quadroRecebido(const QByteArray &quadro)
    {
        const quint8 seq = quint8(quadro.at(1));
        const QByteArray soma = quadro.right(4);
        if (soma != QuadrosEpson::Soma(quadro.left(quadro.size() - 4))) {
            Erros << QStringLiteral("checksum %1").arg(QString::fromLatin1(soma));
            if (!Desligada)
                Blocos.push_back(QByteArray(1, QuadrosEpson::NAK));
            return;
        }
        // The same sequence again is the driver repeating its command.
        if (!Sequencias.isEmpty() && seq != Sequencias.last() && seq != QuadrosEpson::Proxima(Sequencias.last()))
            Erros << QStringLiteral("sequência %1 depois de %2").arg(seq).arg(Sequencias.last());
        if (seq == 0x80)
            Erros << QStringLiteral("sequência 0x80 num comando");
        Sequencias << seq;
        // Fields split at the FS bytes no ESC protects.
        QList<QByteArray> campos;
        QByteArray atual;
        const QByteArray area = quadro.mid(2, quadro.size() - 2 - 5);
        for (qsizetype i = 0; i < area.size(); ++i) {
            if (area.at(i) == QuadrosEpson::ESC && i + 1 < area.size()) {
                atual += area.at(i);
                atual += area.at(++i);
            } else if (area.at(i) == QuadrosEpson::FS) {
                campos << atual;
                atual.clear();
            } else {
                atual += area.at(i);
            }
        }
        campos << atual;
        QString texto;
        try {
            QStringList partes;
            for (qsizetype i = 2; i < campos.size(); ++i)
                partes << QString::fromLatin1(semEscape(campos.at(i)));
            texto = QString::fromLatin1(semEscape(campos.value(0)).toHex().toUpper()) + u' '
                    + QString::fromLatin1(semEscape(campos.value(1)).toHex().toUpper());
            if (!partes.isEmpty())
                texto += u' ' + partes.join(u'|');
        } catch (const QString &erro) {
            Erros << erro;
            return;
        }
        Comandos << texto;
        if (Desligada)
            return;
        const QByteArray codigo = texto.left(4).toLatin1();
        Resposta r;
        if (!Fila.empty() && Fila.front().codigo == codigo) {
            r = Fila.front();
            Fila.pop_front();
        } else if (Padrao.count(codigo)) {
            r = Padrao[codigo];
        } else {
            Erros << QStringLiteral("comando sem resposta: ") + texto;
            return;
        }
        const QByteArray certa = QuadrosEpson::Resposta(seq, r.campos, r.retorno, r.statusFiscal, r.statusImpressora);
        m_ultima = certa;
        switch (r.modo) {
        case ModoEpson::Normal:
            Blocos.push_back(QByteArray(1, QuadrosEpson::ACK));
            Blocos.push_back(certa);
            break;
        case ModoEpson::SemAck:
            Blocos.push_back(certa.left(1));
            Blocos.push_back(certa.mid(1));
            break;
        case ModoEpson::Intermediario:
            Blocos.push_back(QByteArray(1, QuadrosEpson::ACK));
            Blocos.push_back(QuadrosEpson::Intermediario() + certa);
            break;
        case ModoEpson::SomaMinuscula: {
            QByteArray errada = certa;
            errada.replace(errada.size() - 4, 4, certa.right(4).toLower());
            Blocos.push_back(QByteArray(1, QuadrosEpson::ACK));
            Blocos.push_back(errada);
            break;
        }
        case ModoEpson::OutraSequencia:
            Blocos.push_back(QByteArray(1, QuadrosEpson::ACK));
            Blocos.push_back(QuadrosEpson::Resposta(quint8(seq - 1), r.campos, r.retorno, r.statusFiscal,
                                                    r.statusImpressora));
            m_aposAck = {certa};
            break;
        case ModoEpson::Nak:
            Blocos.push_back(QByteArray(1, QuadrosEpson::NAK));
            break;
        case ModoEpson::Silencio:
            break;
        }
    }

    QByteArray m_entrada;
    qsizetype m_etx = -1;
    bool m_escapado = false;
    QByteArray m_ultima;
    std::vector<QByteArray> m_aposAck;
};

} // namespace kv::test
