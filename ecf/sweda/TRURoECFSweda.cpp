/*
 * Drives fiscal printers on a serial line with frames built by FramePontoECF. EnviaComando_ECF
 * purges the port, transmits with the handshake line dropped until the frame is accepted, raises
 * the line and waits for the answer. It turns ".-" and ".-P" answers into raised errors or paper
 * events, while a ".+" answer keeps its status code for the next paper check. Ativar clears every
 * cache and identifies the model through NumVersao and IdentificaModelo; the resulting level
 * chooses the status request and the length of the printing window. While a document prints,
 * EmLinhaRapido polls with its own status request, which NaoConsultarAte holds off after a
 * command, and LimpaEntrada drains what is left on the line.
 */
#include "ecf/sweda/TRURoECFSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/ProtocoloPontoECF.h"
#include "ecf/sweda/CamposSweda.h"
#include "platform/device/TRURoDevice.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using kv::sweda::em;
using kv::sweda::pos;

namespace {

const QString &kListaVerifique = kv::ListaVerifiquePontoECF;

QString nomeModelo(QChar letra)
{
    switch (letra.unicode()) {
    case u'A': return QStringLiteral("7000-III");
    case u'B': return QStringLiteral("7000-I / 9000-I");
    case u'C': return QStringLiteral("7000-II / 9000-IIE");
    case u'D': return QStringLiteral("7000-IE / 9000-IE");
    case u'E': return QStringLiteral("7000-IEE / 9000-II");
    case u'F': return QStringLiteral("9000-IIIE");
    case u'G': return QStringLiteral("ST1000");
    case u'H': return QStringLiteral("ST100");
    case u'I': return QStringLiteral("ST200");
    case u'J': return QStringLiteral("ST120");
    default: return QStringLiteral("???");
    }
}

// The version "1.10" as 11: the integer part of version x 10.
int numeroVersao(QString versao)
{
    // "1.A" is read as "1.0", so it gives 10. "4.00" gives 40.
    versao = versao.trimmed();
    if (versao == QStringLiteral("1.A"))
        versao = QStringLiteral("1.0");
    bool ok = false;
    const double v = QLocale::c().toDouble(versao, &ok);
    if (!ok || v <= 0)
        return 0;
    // The 1e-9 keeps 1.1 * 10, which can come out just below 11, from flooring to 10. A version
    // that is not a number, or is not above zero, gives 0, which IdentificaModelo takes as a
    // failure.
    return int(std::floor(v * 10 + 1e-9));
}

} // namespace

TRURoECFSweda::TRURoECFSweda(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    if (Device())
        Device()->SetHandShake(hsDTR_DSR);
    Colunas = 40;
    fpModeloStr = QStringLiteral("Sweda");
    RFDID = QStringLiteral("SW");
}

TRURoECFSweda::~TRURoECFSweda() = default;

void TRURoECFSweda::linhaHandshake(bool ligada)
{
    if (!Device())
        return;
    // On a line without modem signals (a pseudo-terminal) the call fails
    // and the exchange goes on without it.
    if (Device()->HandShake() == hsDTR_DSR)
        Device()->SetDTR(ligada);
    else if (Device()->HandShake() == hsRTS_CTS)
        Device()->SetRTS(ligada);
}

QString TRURoECFSweda::NumVersao()
{
    // The letter is kept only from a ".+C" answer with '1' as its 7th character; until then it is
    // asked again on every call.
    if (LetraModelo == u' ') {
        const QString r = EnviaComando(QStringLiteral("271"));
        if (r.startsWith(QStringLiteral(".+C")) && em(r, 7) == u'1')
            LetraModelo = em(r, 125);
    }
    if (CacheVersao.isEmpty()) {
        const QString r = EnviaComando(QStringLiteral("27G"));
        // When no valid answer comes, "0.3" is cached and not asked again until Ativar clears it.
        // numeroVersao turns it into 3.
        CacheVersao = r.startsWith(QStringLiteral(".+C")) && em(r, 7) == u'G' ? pos(r, 28, 30) : QStringLiteral("0.3");
    }
    return CacheVersao;
}

int TRURoECFSweda::IdentificaModelo()
{
    // The level is kept until Ativar resets it to 0. The flags below are cleared before each new
    // identification.
    if (NivelModelo != 0)
        return NivelModelo;
    fpModeloStr = QStringLiteral("Sweda");
    FlagArredonda = false;
    MFD = false;
    Termica = false;

    const QString versao = NumVersao();
    if (versao.trimmed().isEmpty() || LetraModelo == u' ')
        return 0;
    const QString nome = nomeModelo(LetraModelo);
    fpModeloStr = (QStringLiteral("Sweda ") + nome).trimmed();
    CacheSubModelo = nome;
    // The first version must be valid even for the level-5 letters, because it is checked before
    // the level is chosen.
    const int v = numeroVersao(versao);
    if (v == 0)
        return 0;

    int nivel = 0;
    if (LetraModelo == u'F') {
        nivel = 4;
        fpModeloStr += QStringLiteral(" (D)");
    } else if (LetraModelo > QChar(u'F')) {
        nivel = 5;
        fpModeloStr += QStringLiteral(" (ST)");
        MFD = true;
        Termica = true;
        const QString r = EnviaComando(QStringLiteral("27H"));
        CacheVersao = r.startsWith(QStringLiteral(".+C")) && em(r, 7) == u'H' ? pos(r, 28, 39) : QStringLiteral("0.3");
    } else if (v < 10) {
        nivel = 1;
        fpModeloStr += QStringLiteral(" (A)");
        FlagArredonda = true;
    } else if (v <= 11) {
        nivel = 2;
        fpModeloStr += QStringLiteral(" (B)");
        FlagArredonda = v == 10;
    } else {
        nivel = 3;
        fpModeloStr += QStringLiteral(" (C)");
    }
    NivelModelo = nivel;
    return NivelModelo;
}

void TRURoECFSweda::Ativar()
{
    // Only a serial device is accepted.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    CacheVersao.clear();
    CacheNumECF.clear();
    CacheNumCRO.clear();
    CacheSubModelo.clear();
    LetraModelo = u' ';
    fpModeloStr = QStringLiteral("Sweda");
    NivelModelo = 0;
    FlagArredonda = false;
    NaoConsultarAte = QDateTime();
    // Any failure here, including a level of 0, deactivates the driver before the error goes on.
    try {
        Device()->Limpar();
        if (IdentificaModelo() == 0)
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
    } catch (...) {
        Desativar();
        throw;
    }
}

QString TRURoECFSweda::EnviaComando_ECF(const QString &cmd)
{
    // The guard clears the printing window on every exit, including a throw, so the window covers
    // only this command's wait.
    struct Fim {
        QDateTime &naoConsultarAte;
        ~Fim() { naoConsultarAte = QDateTime(); }
    } fim{NaoConsultarAte};

    RespostaComando.clear();
    ComandoEnviado.clear();
    const bool continuacao = cmd == QStringLiteral("++");

    // The printing window: the status is not asked while the printer is
    // surely still printing.
    if (AguardaImpressao && !MFD && NaoConsultarAte.isNull() && TimeOut() > 5) {
        // For example, a TimeOut of 30 gives 6 s, or 3 s on level 5. A TimeOut of 100 gives 20,
        // which is clamped to 10. On level 5 a TimeOut of 6 to 9 gives 0, which is raised to 1.
        const int segundos = std::clamp(TimeOut() / (NivelModelo == 5 ? 10 : 5), 1, 10);
        NaoConsultarAte = agora().addSecs(segundos);
    }

    const QString frame = kv::FramePontoECF(cmd);
    if (Device())
        Device()->DeadLockTimeOut = 2000;
    linhaHandshake(false);
    // There is no count of attempts here: the loop ends only when TransmitirComando accepts the
    // frame.
    while (ComandoEnviado.isEmpty()) {
        // A continuation request must not lose the part of the report
        // already waiting on the line.
        if (Device() && !continuacao)
            Device()->Limpar();
        if (TransmitirComando(frame))
            ComandoEnviado = frame;
    }
    linhaHandshake(true);
    AguardaResposta();

    QString resposta = RespostaComando;
    qsizetype inicio = 0;
    // Leading control characters and blanks are skipped so that the prefix checks see the real
    // start of the answer.
    while (inicio < resposta.size() && resposta.at(inicio).unicode() <= 32)
        ++inicio;
    resposta = resposta.mid(inicio);
    // Ended by "}" like a printer's answer, so the text keeps its last letter.
    if (resposta.isEmpty())
        resposta = QStringLiteral(".-0001^TIMEOUT}");

    QString texto;
    // Only a 6th character of '2' or '6' picks a message; any other value leaves just the
    // checklist.
    if (resposta.startsWith(QStringLiteral(".-P00")) && resposta.size() == 7) {
        if (em(resposta, 6) == u'2')
            texto = QStringLiteral("Comando não foi enviado a Impressora.");
        else if (em(resposta, 6) == u'6')
            texto = QStringLiteral("Não foi recebida a resposta da Impressora.");
        texto += kListaVerifique;
    } else if (resposta.startsWith(QStringLiteral(".-P"))) {
        const QChar c4 = em(resposta, 4);
        const QChar c5 = LetraModelo == u'B' ? QChar(u' ') : em(resposta, 5);
        const QChar c6 = em(resposta, 6);
        const auto algum = [&](char16_t c) { return c4 == c || c5 == c || c6 == c; };
        if (algum(u'1'))
            texto = QStringLiteral("Impressora fora de linha\r\n") + kListaVerifique;
        else if (algum(u'2'))
            texto = QStringLiteral("Time-out de Transmissao\r\n") + kListaVerifique;
        else if (algum(u'6'))
            texto = QStringLiteral("Impressora não está pronta para aceitar novo comando\r\n") + kListaVerifique;
        // The first report of '5' only warns. If a report comes while the code at 9-12 still
        // equals the last ".+" status code, it is taken as the end of the paper.
        if (c6 == u'5') {
            if (pos(resposta, 9, 12) != UltimoCodigoStatus)
                DoOnMsgPoucoPapel(QStringLiteral("Papel acabando"));
            else
                texto = QStringLiteral("FIM DE PAPEL");
        }
    } else if (resposta.startsWith(QStringLiteral(".-"))) {
        // The text starts at the 7th character and loses the closing "}"; e.g. ".-0001^TIMEOUT}"
        // gives "^TIMEOUT".
        texto = resposta.mid(6).chopped(resposta.size() > 6 ? 1 : 0);
    } else if (resposta.startsWith(QStringLiteral(".+"))) {
        UltimoCodigoStatus = pos(resposta, 3, 6);
    }

    // At the end of the paper, the answer is returned without an error and without the pause after
    // the command.
    if (texto == QStringLiteral("FIM DE PAPEL")) {
        DoOnErrorSemPapel();
        return resposta;
    }
    if (!texto.isEmpty())
        throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                                  + QStringLiteral("\r\n\r\n") + texto);
    dormir(IntervaloAposComando);
    return resposta;
}

bool TRURoECFSweda::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    // The answer is complete when it has more than two characters and either ends with "}\r\n" or
    // has a "}" in its last two characters.
    const bool completo = retorno.size() > 2
                          && (retorno.endsWith(QStringLiteral("}\r\n")) || retorno.right(2).contains(u'}'));
    // An error answer prints nothing to wait for.
    if (AguardaImpressao && retorno.startsWith(QStringLiteral(".-")))
        AguardaImpressao = false;
    return completo;
}

bool TRURoECFSweda::EmLinhaRapido(QDateTime &tempoLimite)
{
    // Inside the window the check sleeps and reports that printing has not ended, without asking
    // the printer.
    if (!NaoConsultarAte.isNull() && agora() < NaoConsultarAte && !MFD) {
        dormir(100);
        return false;
    }
    if (!EmLinha(1)) {
        dormir(100);
        return false;
    }
    if (!Device())
        return true;

    QString lido;
    try {
        Device()->Limpar();
        linhaHandshake(false);
        // Level 1 asks with "271"; the other levels ask with "23".
        const QByteArray pedido = NivelModelo == 1 ? QByteArray("\x1B.271}") : QByteArray("\x1B.23}");
        Device()->EnviaString(pedido);
        linhaHandshake(true);
        int falhas = 0;
        QDateTime semUso;
        for (;;) {
            const QByteArray bloco = Device()->LePacote(200);
            if (bloco.isEmpty()) {
                ++falhas;  // "Sem resposta"
            } else {
                lido += QString::fromLatin1(bloco);
                falhas = 0;
                // Each block received resets the count of empty reads and pushes the limit TimeOut
                // seconds ahead. More than five empty reads in a row end the loop.
                tempoLimite = agora().addSecs(TimeOut());
            }
            if (VerificaFimLeitura(lido, semUso) || falhas > 5)
                break;
        }
    } catch (const std::exception &) {
        // The status is asked again at the next poll.
    }

    QDateTime semUso;
    const bool completo = VerificaFimLeitura(lido, semUso);
    bool terminou = false;
    // On level 1, printing has ended when the complete ".+C" answer holds a positive number at
    // 14-17. On the other levels, it has ended when the complete answer has no '6' at 4-6.
    if (NivelModelo == 1) {
        bool ok = false;
        const int n = pos(lido, 14, 17).toInt(&ok);
        terminou = completo && lido.startsWith(QStringLiteral(".+C")) && ok && n > 0;
    } else {
        terminou = completo && !pos(lido, 4, 6).contains(u'6');
    }
    if (!terminou)
        return false;
    LimpaEntrada(QStringLiteral("VerificaFimImpressao"));
    return true;
}

void TRURoECFSweda::LimpaEntrada(const QString &rotulo)
{
    if (!Device())
        return;
    QString recolhido;
    int contador = 0;
    // An empty read adds one and a block takes one away (never below 0), so the line is drained
    // until three more empty reads than blocks have been seen.
    while (contador < 3) {
        linhaHandshake(true);
        dormir(10);
        try {
            const QByteArray bloco = Device()->LePacote(200);
            if (bloco.isEmpty()) {
                ++contador;
            } else {
                recolhido += QString::fromLatin1(bloco);
                contador = std::max(0, contador - 1);
            }
        } catch (const std::exception &) {
            ++contador;
        }
    }
    if (!recolhido.isEmpty())
        GravaLog(QStringLiteral("  Purge ") + rotulo + QStringLiteral(": ") + recolhido, true);
    Device()->Limpar();
}

void TRURoECFSweda::AguardaEstado(const std::set<TRURoECFEstado> &estados, int ms)
{
    const QDateTime fim = agora().addMSecs(ms);
    // The state is polled every 100 ms. When `ms` runs out, the method returns without an error,
    // so the caller sees no difference between reaching a state and timing out.
    while (agora() <= fim) {
        try {
            if (estados.count(Estado()))
                return;
        } catch (const std::exception &) {
            // A failed reading is asked again.
        }
        GravaLog(QStringLiteral("   Esperando Estado"));
        dormir(100);
    }
}
