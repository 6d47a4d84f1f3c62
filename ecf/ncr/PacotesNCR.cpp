/*
 * Builds and parses the packets exchanged with the printer, and turns error codes into text. A
 * command packet is SOH, then sequence, command, parameter length and backslash-terminated
 * parameters, ending in an 8-bit sum of those body bytes. A reply is either CAN with an error
 * code, or SOH with sequence, command, a two-byte length, data and a checksum. The data are cut
 * into fields by the fixed widths LayoutRespostaNCR gives for each command.
 */
#include "ecf/ncr/PacotesNCR.h"

#include "ecf/base/ExcecoesECF.h"

#include <algorithm>
#include <map>

namespace {

struct EntradaErro {
    int grupo;
    int numero;  // -1: every number of the group
    const char16_t *mensagem;
};

const EntradaErro kCatalogo[] = {
#include "ecf/ncr/CatalogoErrosNCR.inc"
};

} // namespace

QString DescricaoErroNCR(quint8 grupo, quint8 numero)
{
    // Built once on first use, keyed by group × 1000 + number, so group 12 number 15 is 12015; a
    // later duplicate entry overwrites an earlier one.
    static const std::map<int, const char16_t *> tabela = [] {
        std::map<int, const char16_t *> t;
        for (const EntradaErro &e : kCatalogo)
            t[e.grupo * 1000 + e.numero] = e.mensagem;
        return t;
    }();
    auto it = tabela.find(grupo * 1000 + numero);
    if (it == tabela.end())
        it = tabela.find(grupo * 1000 - 1);
    return it == tabela.end() ? QString() : QString::fromUtf16(it->second);
}

QString TextoErroNCR(quint8 grupo, quint8 numero)
{
    // Both codes are zero-padded to three digits, for example "Erro: 012/015 - " followed by the
    // description.
    return QStringLiteral("Erro: %1/%2 - ")
               .arg(int(grupo), 3, 10, QLatin1Char('0'))
               .arg(int(numero), 3, 10, QLatin1Char('0'))
           + DescricaoErroNCR(grupo, numero);
}

TRURoPosParam LayoutRespostaNCR(quint8 comando)
{
    // Widths are in bytes; an unlisted command gives an empty layout, so its reply yields no
    // fields.
    switch (comando) {
    case 1: return {20, 1, 20, 7, 20, 19, 6, 6, 1};
    case 3: return {3, 20, 20, 20, 18, 6, 6, 1};
    case 7: return {3};
    case 12: return {6, 6, 1};
    case 15: return {4};
    case 60: return {1, 6, 6, 6, 1, 4, 6, 3, 18, 6};
    case 63: return {1};
    case 64: return {2, 2, 4, 1, 1};
    case 65: return {1, 6};
    case 66: return {1, 1, 1};
    case 67: return {1};
    case 68: return {1};
    case 69: return {18};
    case 70: return {18};
    case 71: return {18};
    case 72: return {18, 18};
    case 74: return {18, 4, 4, 4, 4};
    case 76: return {6, 18};
    case 160: return {2};
    case 161: return {4, 6, 6, 1};
    case 162: return {15, 6, 6, 1};
    case 163: return {2};
    case 165: return {2};
    case 166: return {1, 15, 6, 6, 1};
    case 167: return {2};
    case 169: return {2};
    case 187: return {3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 4};
    case 189: return {2, 2, 2, 6, 6, 1};
    case 220: return {6};
    case 221: return {6};
    case 224: return {4, 4, 4};
    case 225: return {2, 2, 1, 2, 18};
    case 226: return TRURoPosParam(10, 1);
    default: return {};
    }
}

kv::Decimal ValorCampoNCR(const QString &campo)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(campo.trimmed(), &v))
        return kv::Decimal();
    // Fields hold hundredths: "12345" becomes 123.45, and unparsable text gives zero.
    return v.divide(kv::Decimal(100), 2);
}

void TRURoECFNCRComando::SetComando(const QString &comando)
{
    // The sequence wraps from 255 to 1, skipping 0; parameters and timeout reset for each command.
    Seq = Seq >= 255 ? 1 : quint8(Seq + 1);
    Params.clear();
    TimeOut = 0;
    m_comando = comando;
}

QByteArray TRURoECFNCRComando::Pacote() const
{
    QByteArray p;
    for (const QString &param : Params)
        p += param.toLatin1() + '\\';
    QByteArray corpo;
    corpo += char(Seq);
    corpo += char(m_comando.toInt() & 0xFF);
    // Only the low byte of the command number and of the parameter length is sent.
    corpo += char(p.size() & 0xFF);
    corpo += p;
    // The checksum covers sequence, command, length and parameters, but not SOH.
    quint8 soma = 0;
    for (char c : corpo)
        soma = quint8(soma + quint8(c));
    return QByteArray(1, SOH) + corpo + char(soma);
}

void TRURoECFNCRResposta::SetResposta(const QByteArray &resposta)
{
    Params.clear();
    Seq = 0;
    CodComando = 0;
    CodErro.clear();
    CheckSum = 0;
    Layout.clear();
    m_resposta.clear();
    m_dados.clear();
    // An empty reply leaves every field cleared and raises no error.
    if (resposta.isEmpty())
        return;
    m_resposta = resposta;
    const char primeiro = resposta.at(0);
    if (primeiro != SOH && primeiro != CAN)
        throw ERURoECFErro(QStringLiteral("Resposta inválida. Não inicia com SOH (01) ou CAN (24) "));
    if (primeiro == CAN) {
        // A CAN reply carries its error code in bytes 3 and 4 and has no checksum.
        CodErro = resposta.mid(3, 2);
        return;
    }
    const quint8 soma = [&] {
        quint8 s = 0;
        // Sums every byte between the first and the last.
        for (qsizetype i = 1; i + 1 < resposta.size(); ++i)
            s = quint8(s + quint8(resposta.at(i)));
        return s;
    }();
    const quint8 lido = quint8(resposta.back());
    if (resposta.size() < 2 || soma != lido)
        throw ERURoECFErro(QString::fromLatin1(resposta.mid(1, resposta.size() - 2)) + QStringLiteral(" | ")
                           + QString::fromLatin1(resposta)
                           + QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto."));
    CheckSum = lido;
    const auto byte = [&](qsizetype i) { return i < resposta.size() ? quint8(resposta.at(i)) : quint8(0); };
    Seq = byte(1);
    CodComando = byte(2);
    // The length is little-endian: bytes 0x10 and 0x01 give 0x01 × 256 + 0x10 = 272.
    const int tamanho = byte(4) * 256 + byte(3);
    // The data are clipped to what fits before the checksum byte.
    const QByteArray dados = resposta.mid(5, std::min<qsizetype>(tamanho, std::max<qsizetype>(resposta.size() - 6, 0)));
    m_dados = dados;
    Layout = LayoutRespostaNCR(CodComando);
    qsizetype pos = 0;
    // Each width takes the next bytes, so short data give empty trailing fields instead of an
    // error.
    for (quint8 largura : Layout) {
        Params << QString::fromLatin1(dados.mid(pos, largura));
        pos = std::min(pos + largura, dados.size());
    }
}

QString TRURoECFNCRResposta::DescricaoErro() const
{
    return TemErro() ? DescricaoErroNCR(Grupo(), Numero()) : QString();
}
