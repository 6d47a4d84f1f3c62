/*
 * Drives a family of fiscal printers over a serial port. Each command is framed by MontaFrame and
 * sent through TransmiteEAguarda, and the reply is cut down to its ':'-led answer. That answer is
 * parsed into CodigoErro, ErroEstendido and CodigoAviso, which choose between throwing, the
 * low-paper or no-paper callbacks, or a pause. EnviaComando_ECF wraps that cycle in a retry loop
 * for a few busy codes. Ativar clears cached reads and MFD, then NumVersao probes which family is
 * attached. The MFD and Versao values it sets steer every later choice of status command, register
 * read and state decoding.
 */
#include "ecf/daruma/TRURoECFDaruma.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/daruma/ApoioDaruma.h"
#include "ecf/daruma/TabelasDaruma.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BibliotecaDinamica.h"

using namespace kv::daruma;

namespace {

// Restores a value however the block ends.
template <class T>
struct Restaura {
    // The value is copied at construction and written back in the destructor, so T must be
    // copyable and the referenced object must outlive the guard.
    T &ref;
    T salvo;
    explicit Restaura(T &r) : ref(r), salvo(r) {}
    ~Restaura() { ref = salvo; }
};

} // namespace

TRURoECFDaruma::TRURoECFDaruma(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // The RTS/CTS handshake is set only when a device is already attached at construction.
    if (Device())
        Device()->SetHandShake(hsRTS_CTS);
    IdentificaConsumidorRodape = true;
    ZeraPagamento();
    fpModeloStr = QStringLiteral("Daruma");
    RFDID = QStringLiteral("DR");
    PaginaDeCodigo = 28591;
    static const char *const formatacao[23] = {
        "\x00", "\x03", "\x0E", "\x0F", "\x12", "\x14", "\x16", "\x1B\x0E", "\x1B\x0F", "\x1B\x57\x30", "\x1B\x57\x31",
        "\x1B\x47\x30", "\x1B\x47\x31", "\x1B\x45\x00", "\x1B\x45\x01", "\x1B\x2D\x00", "\x1B\x2D\x01", "\x1B\x2E\x00",
        "\x1B\x2E\x01", "\x1B\x2A\x00", "\x1B\x2A\x01", "\x1B\x40\x18", "\x1B\x40"};
    // Lengths are given explicitly because several sequences contain NUL bytes, which a
    // length-less conversion would cut short.
    static const int tamanhos[23] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2};
    for (int i = 0; i < 23; ++i)
        ComandosFormatacao[size_t(i)] = QString::fromLatin1(formatacao[i], tamanhos[i]);
}

TRURoECFDaruma::~TRURoECFDaruma() = default;

// ---- Frames and answers ----
QString TRURoECFDaruma::MontaFrame(const QString &cmd)
{
    // An empty command yields an empty frame; EnviaComando_ECF rejects empty commands before
    // reaching here.
    if (cmd.isEmpty())
        return QString();
    // Only FS commands and the GS ACK status query carry a check byte; every other command is
    // simply terminated by CR.
    const bool comVerificador = cmd.at(0) == QChar(FS) || cmd.startsWith(c(GS) + c(ACK));
    if (!comVerificador)
        return cmd + QChar(CR);
    // The check byte is the XOR of each character's low byte. For example, GS (0x1D) followed by
    // ACK (0x06) gives 0x1B.
    char16_t bcc = 0;
    for (QChar ch : cmd)
        bcc ^= char16_t(ch.unicode() & 0xFF);
    QString frame = cmd + QChar(bcc);
    // An FS frame whose check byte equals ESC, FS or GS gets a trailing NUL. GS ACK, whose byte is
    // 0x1B, gets none because it does not start with FS.
    if (cmd.at(0) == QChar(FS) && (bcc == ESC || bcc == FS || bcc == GS))
        frame += QChar(u'\0');
    return frame;
}

QString TRURoECFDaruma::ExtraiResposta(const QString &recebido)
{
    // The answer starts at the last colon of the first run of colons. For example, "::E01\r"
    // yields ":E01\r".
    qsizetype i = recebido.indexOf(u':');
    if (i < 0)
        return QString();
    while (i + 1 < recebido.size() && recebido.at(i + 1) == u':')
        ++i;
    // Nothing is returned until a CR follows the colon. VerificaFimLeitura relies on this to tell
    // a complete answer from a partial one.
    if (recebido.lastIndexOf(QChar(CR)) > i)
        return recebido.mid(i);
    return QString();
}

QString TRURoECFDaruma::DescricaoErroComando(int codigo)
{
    const auto &t = ErrosComando();
    const auto it = t.find(codigo);
    // Unknown codes still produce a message carrying the code, so a non-zero CodigoErro never ends
    // up with an empty description.
    return it != t.end() ? QString::fromUtf16(it->second)
                         : QStringLiteral("Erro retornado pelo ECF: ") + dig(codigo, 2);
}

QString TRURoECFDaruma::DescricaoErroEstendido(int codigo)
{
    const auto &t = ErrosEstendidos();
    const auto it = t.find(codigo);
    return it != t.end() ? QString::fromUtf16(it->second) : QStringLiteral("Erro não documentado");
}

QString TRURoECFDaruma::DescricaoMotivoDaruma(quint8 codigo)
{
    const auto &t = MotivosDaruma();
    const auto it = t.find(codigo);
    return it != t.end() ? QString::fromUtf16(it->second) : QStringLiteral("Erro não catalogado!");
}

QString TRURoECFDaruma::TrocaNulos(const QString &texto)
{
    QString r = texto;
    r.replace(QChar(u'\0'), u' ');
    return r;
}

QString TRURoECFDaruma::ComandoStatus() const
{
    // MFD printers are queried with GS ACK, FS-2000 with GS ENQ, and the others with GS FF.
    if (MFD)
        return c(GS) + c(ACK);
    return EhFS2000() ? c(GS) + c(ENQ) : c(GS) + c(FF);
}

// ---- The send cycle ----
QString TRURoECFDaruma::EnviaComando_ECF(const QString &cmd)
{
    // A command with nothing in it would never leave the transmit step.
    if (cmd.isEmpty())
        throw ERURoECFErro(QStringLiteral("Comando vazio: nada a enviar para a Impressora ") + ModeloStr());
    // Each attempt runs the full cycle; attempts are counted from 1 for the log.
    for (int tentativa = 1;; ++tentativa) {
        try {
            return EnviaComandoDaruma(cmd);
        } catch (...) {
            GravaLog(QStringLiteral("Daruma: Falha no Envio do CMD. Tentativa: %1 - Erro: %2 - Estendido: %3 -> %4 "
                                    "Cod.Aviso: %5")
                         .arg(tentativa)
                         .arg(CodigoErro)
                         .arg(ErroEstendido)
                         .arg(DescricaoErroEstendido(ErroEstendido))
                         .arg(CodigoAviso));
            // Only warning 40 or errors 35 and 99 are retried. Those fields are set by
            // EnviaComandoDaruma before it throws, so here they describe the failed attempt.
            if (!(CodigoAviso == 40 || CodigoErro == 35 || CodigoErro == 99))
                throw;
            // Still refused at the tenth attempt: the printer did not do it,
            // and the caller hears so (it was answered as done).
            if (tentativa >= 10)
                throw;
            GravaLog(QStringLiteral("        Tentando novamente"));
            // The pause between attempts gives the printer time before the command is sent again.
            dormir(100);
        }
    }
}

QString TRURoECFDaruma::EnviaComandoDaruma(const QString &cmd)
{
    // Resets LeituraBinaria however the command ends, so a binary read never carries over to the
    // next command.
    struct FimLeitura {
        bool &binaria;
        ~FimLeitura() { binaria = false; }
    } fim{LeituraBinaria};

    // The codes are cleared first so values from the previous command cannot be mistaken for this
    // one's.
    CodigoErro = 0;
    ErroEstendido = 0;
    CodigoAviso = 0;
    TransmiteEAguarda(MontaFrame(cmd));
    // A failure to clear the port is ignored because the reply has already been captured.
    try {
        if (Device())
            Device()->Limpar();
    } catch (...) {
        // The answer is already in.
    }
    const QString resposta = ExtraiResposta(RespostaComando);
    // RespostaComando is overwritten with the trimmed answer; NumVersao later reads its sub-model
    // code from it.
    RespostaComando = resposta;

    // Parsing order: an explicit ":E" answer comes first, then the FS-2000 rule where any field
    // other than "00" is an error, and last the three numeric fields of FS commands.
    if (resposta.startsWith(QStringLiteral(":E")))
        CodigoErro = int(numero(pos(resposta, 3, 4)));
    else if (Versao == QStringLiteral("2000") && pos(resposta, 3, 4) != QStringLiteral("00"))
        CodigoErro = int(numero(pos(resposta, 3, 4)));
    else if (ComandoEnviado.size() > 2 && ComandoEnviado.at(0) == QChar(FS) && ComandoEnviado.at(1) != u'R') {
        CodigoErro = int(numero(pos(resposta, 2, 3)));
        ErroEstendido = int(numero(pos(resposta, 4, 6)));
        CodigoAviso = int(numero(pos(resposta, 7, 8)));
    }
    // On version "2000", code 8 is treated as no error.
    if (Versao == QStringLiteral("2000") && CodigoErro == 8)
        CodigoErro = 0;

    QString mensagem = CodigoErro != 0 ? DescricaoErroComando(CodigoErro) : QString();
    bool poucoPapel = false;
    // Error 21 signals low paper rather than failure, so its message is dropped and the command
    // counts as done.
    if (CodigoErro == 21) {
        mensagem.clear();
        poucoPapel = true;
    } else if ((CodigoAviso & 1) && mensagem.isEmpty()) {
        poucoPapel = true;
    }
    if (poucoPapel)
        DoOnMsgPoucoPapel(QString());

    if (!mensagem.isEmpty()) {
        QString texto = QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr() + QStringLiteral("\r\n\r\n")
                        + mensagem;
        if (ErroEstendido != 0)
            texto += QStringLiteral("\r\nErro estendido (") + dig(ErroEstendido, 3) + QStringLiteral(" -> ")
                     + DescricaoErroEstendido(ErroEstendido) + u')';
        // Error 50 and extended error 72 fire the no-paper callback instead of throwing, and the
        // answer is still returned.
        if (CodigoErro == 50 || ErroEstendido == 72)
            DoOnErrorSemPapel();
        else
            throw ERURoECFSemResposta(texto);
    } else {
        // The post-command interval is waited only after an answer without an error message.
        dormir(IntervaloAposComando);
    }
    return resposta;
}

bool TRURoECFDaruma::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    // Reading is unfinished while nothing has arrived or the device still has bytes pending.
    if (retorno.isEmpty() || (Device() && Device()->BytesParaLer() > 0))
        return false;
    // A binary read ends when FF CR appears among the last five characters.
    if (LeituraBinaria)
        return retorno.right(5).contains(c(FF) + c(CR));
    return !ExtraiResposta(retorno).isEmpty();
}

bool TRURoECFDaruma::VerificaFimImpressao(QDateTime &tempoLimite)
{
    // While the printer is not online the print counts as unfinished; the 100 ms sleep paces the
    // caller's polling.
    if (!EmLinha(1)) {
        dormir(100);
        return false;
    }
    TRURoDevice *d = Device();
    // Without a device there is nothing to poll, so the print is treated as finished.
    if (!d)
        return true;
    try {
        // The port is cleared before the status frame is sent, so the reply read below belongs to
        // this query.
        const QString frame = MontaFrame(ComandoStatus());
        dormir(100);
        d->Limpar();
        d->EnviaString(frame.toLatin1());
    } catch (...) {
        // The reading below tells whether the printer answered.
    }
    QString recebido;
    QDateTime limite = tempoLimite;
    int falhas = 0;
    // Only empty reads count against the limit, so the loop stops after the sixth empty read or
    // once the answer is complete.
    while (falhas <= 5) {
        QByteArray bloco;
        try {
            bloco = d->LePacote(200);
        } catch (...) {
            bloco.clear();
        }
        // Nothing within the read's time counts as a failed read.
        if (bloco.isEmpty()) {
            ++falhas;
            dormir(50);
        } else {
            recebido += QString::fromLatin1(bloco);
        }
        if (VerificaFimLeitura(recebido, limite))
            break;
    }
    const QString resposta = ExtraiResposta(recebido);
    try {
        d->Limpar();
    } catch (...) {
    }
    if (resposta.isEmpty())
        return false;
    // A valid answer pushes the caller's deadline TimeOut seconds past now, so printing may
    // continue while the printer keeps answering.
    tempoLimite = agora().addSecs(TimeOut());
    try {
        // The "busy" bit differs by family: character 7 bit 0 for MFD, character 6 bit 0 for
        // FS-2000 (set means done), and character 9 bit 0 otherwise.
        if (MFD)
            return !statusBit(resposta, 7, 0);
        if (EhFS2000())
            return statusBit(resposta, 6, 0);
        return !statusBit(resposta, 9, 0);
    } catch (...) {
        return false;
    }
}

bool TRURoECFDaruma::statusBit(const QString &resposta, int posicao, int bit) const
{
    bool ok = false;
    // Position is 1-based and reads one hex digit. For example, an '8' at position 5 gives value
    // 8, and bit 3 of it is set. A position past the end yields an empty string and throws.
    const int v = resposta.mid(posicao - 1, 1).toInt(&ok, 16);
    if (!ok)
        throw ERURoECFErro(QStringLiteral("'$%1' não é um valor hexadecimal válido").arg(resposta.mid(posicao - 1, 1)));
    return (v >> bit) & 1;
}

QString TRURoECFDaruma::comandoTexto(const QString &cmd, int timeOutMinimo)
{
    // A non-positive minimum falls back to the default timeout overload.
    return timeOutMinimo > 0 ? EnviaComando(cmd, timeOutMinimo) : EnviaComando(cmd);
}

QString TRURoECFDaruma::porFamilia(const QString &mfd, const QString &classica, const QString &fs2000) const
{
    if (MFD)
        return mfd;
    return EhFS2000() ? fs2000 : classica;
}

// ---- Model and registers ----
QString TRURoECFDaruma::NumVersao()
{
    // Versao is cached; Ativar clears it so each activation probes again.
    if (!Versao.isEmpty())
        return Versao;
    {
        // ReTentar is restored when the block ends. The timeout is restored by hand after the
        // probe, whose failure is swallowed.
        Restaura<bool> retentar(ReTentar);
        const int timeOut = TimeOut();
        SetTimeOut(1);
        ReTentar = false;
        bool mfd = false;
        try {
            // Reading register 082 succeeds only on MFD printers, so success alone classifies the
            // family.
            EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC8) + QStringLiteral("082"));
            mfd = true;
        } catch (...) {
            mfd = false;
        }
        SetTimeOut(timeOut);
        if (mfd) {
            static const struct {
                const char *codigo;
                quint8 indice;
                const char *nome;
            } modelos[] = {{"010053", 3, "FS-600"},  {"010054", 4, "FS-2100T"}, {"010058", 5, "FS-600 USB"},
                           {"010059", 6, "FS-700L"}, {"010060", 7, "FS-700H"},  {"010061", 8, "FS-700M"},
                           {"010063", 9, "MACH1"},   {"010064", 10, "MACH2"},   {"010062", 11, "MACH3"}};
            // An unmatched code leaves SubModeloIndice and SubModeloNome as they were; Ativar sets
            // them to 12 and empty.
            const QString codigo = pos(RespostaComando, 6, 11);
            for (const auto &m : modelos)
                if (codigo == QLatin1StringView(m.codigo)) {
                    SubModeloIndice = m.indice;
                    SubModeloNome = QString::fromLatin1(m.nome);
                }
            MFD = true;
            Termica = true;
        } else {
            MFD = false;
            Termica = false;
        }
    }
    if (!MFD) {
        const int timeOut = TimeOut();
        QString resposta;
        try {
            SetTimeOut(1);
            resposta = EnviaComando(c(ESC) + QChar(0xC3));
        } catch (...) {
            // On failure the timeout is restored before the exception propagates.
            SetTimeOut(timeOut);
            throw;
        }
        SetTimeOut(timeOut);
        const QString inicio = resposta.left(6);
        if (inicio == QStringLiteral(":10043")) {
            Versao = QStringLiteral("345");
            SubModeloIndice = 1;
            SubModeloNome = QStringLiteral("FS-345");
        } else if (inicio == QStringLiteral(":10033")) {
            Versao = QStringLiteral("315");
            SubModeloIndice = 0;
            SubModeloNome = QStringLiteral("FS-315");
        } else if (inicio == QStringLiteral(":10004")) {
            Versao = QStringLiteral("2000");
            SubModeloIndice = 2;
            SubModeloNome = QStringLiteral("FS-2000");
        } else {
            // An unrecognised answer keeps its text without the first and last characters as the
            // version.
            Versao = resposta.mid(1, resposta.size() - 2);
            SubModeloIndice = 12;
            SubModeloNome.clear();
        }
    } else {
        Versao = RetornaInfoECF(QStringLiteral("83"));
        fpDecimaisQtd = 3;
        fpDecimaisPreco = 2;
        // Register 139's first two characters, when they are digits, override the defaults of 3
        // quantity decimals and 2 price decimals.
        const QString decimais = RetornaInfoECF(QStringLiteral("139"));
        if (!decimais.isEmpty() && decimais.at(0).isDigit())
            fpDecimaisQtd = decimais.at(0).digitValue();
        if (decimais.size() > 1 && decimais.at(1).isDigit())
            fpDecimaisPreco = decimais.at(1).digitValue();
    }
    return Versao;
}

QString TRURoECFDaruma::RetornaInfoECF(const QString &registrador)
{
    bool ok = false;
    int n = registrador.trimmed().toInt(&ok);
    // Non-numeric input becomes 0 and is rejected by the range check below, as are values above
    // 578.
    if (!ok)
        n = 0;
    if (n <= 0 || n > 578)
        throw ERURoECFErro(QStringLiteral("Não existe nenhum Informação com o Registrador: ") + registrador
                           + QStringLiteral("(%1)").arg(n));
    if (!MFD)
        return QString();
    const QString numero3 = dig(n, 3);
    // The answer must echo the request. For register 83 the expected prefix is ':' + 0xC8 + "083",
    // five characters, which mid(5) then skips.
    const QString valido = QStringLiteral(":") + QChar(0xC8) + numero3;
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const QString resposta = EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC8) + numero3);
        if (resposta.startsWith(valido))
            return TrocaNulos(resposta.mid(5, resposta.size() - 6)).trimmed();
        dormir(200);
    }
    // After three mismatched answers, 200 ms apart, the register reads as empty.
    return QString();
}

QString TRURoECFDaruma::registrador(int n) { return RetornaInfoECF(QString::number(n)); }

kv::Decimal TRURoECFDaruma::registradorCentavos(int n) { return centesimos(registrador(n)); }

// ---- Activation and state ----
void TRURoECFDaruma::Ativar()
{
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    // Cached reads and the family flags are reset before probing, so Estado and NumVersao start
    // from the non-MFD defaults.
    Versao.clear();
    NumECFLido.clear();
    NumLojaLido.clear();
    UsuarioAtualLido.clear();
    RegistradoresLidos.clear();
    NumCROLido.clear();
    NumCupomLido.clear();
    NumCCFLido.clear();
    ArredondaLido = u' ';
    TotalCupomLido = kv::Decimal();
    NumUltimoItemLido = 0;
    MFD = false;
    Termica = false;
    TipoRelatorioAberto = u' ';
    LeituraBinaria = false;
    SubModeloIndice = 12;
    SubModeloNome.clear();
    try {
        Estado();
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        if (MFD)
            EnviaComando(c(GS) + c(BS));
    } catch (...) {
        // Any failure during probing deactivates the port before rethrowing, so the object never
        // stays half active.
        Desativar();
        throw;
    }
}

TRURoECFEstado TRURoECFDaruma::Estado()
{
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TRURoECFEstado e = estDesconhecido;
    if (MFD) {
        // Register 56 gives the open document kind and register 57 the phase of a sale. A sale
        // phase outside 1 to 4 leaves the state unknown.
        const qint64 documento = numero(registrador(56));
        if (documento == 1) {
            const qint64 fase = numero(registrador(57));
            if (fase == 1)
                e = estVenda;
            else if (fase >= 2 && fase <= 4)
                e = estPagamento;
        } else if (documento == 2) {
            e = estNaoFiscal;
        } else if (documento == 3 || documento == 4) {
            e = estRelatorio;
        } else {
            e = estLivre;
            QString status;
            bool ok = false;
            // Up to three GS ACK queries are made until character 5 is a valid hex digit. If none
            // is, the state stays free instead of throwing in statusBit.
            for (int i = 0; i < 3; ++i) {
                status = EnviaComando(c(GS) + c(ACK), 1);
                status.mid(4, 1).toInt(&ok, 16);
                if (ok)
                    break;
                dormir(200);
            }
            if (ok) {
                if (statusBit(status, 5, 3))
                    e = estBloqueada;
                else if (statusBit(status, 5, 2))
                    e = estRequerZ;
            }
        }
    } else if (EmPagamento) {
        e = estPagamento;
    } else if (EhClassica()) {
        const QString ef = EnviaComando(c(ESC) + QChar(0xEF));
        // Character 8 of the ESC 0xEF answer gives the open document; status bits are checked only
        // when no document is open.
        const QString doc = pos(ef, 8, 8);
        if (doc == QStringLiteral("1"))
            e = estVenda;
        else if (doc == QStringLiteral("0") || doc == QStringLiteral("3"))
            e = estRelatorio;
        else
            e = estLivre;
        if (e == estLivre) {
            const QString st = EnviaComando(c(GS) + c(FF));
            if (statusBit(st, 5, 2))
                e = estVenda;
            else if (statusBit(st, 7, 1))
                e = estBloqueada;
            else if (statusBit(st, 3, 1))
                e = estRequerZ;
            else if (!statusBit(st, 7, 2))
                e = estRequerX;
        }
    } else {
        const QString eb = EnviaComando(c(ESC) + QChar(0xEB));
        // A short answer yields a null character, which matches no case and leaves the state
        // unknown.
        const QChar doc = eb.size() >= 7 ? eb.at(6) : QChar();
        if (doc == u'0')
            e = estLivre;
        else if (doc == u'1')
            e = estVenda;
        else if (doc >= u'2' && doc <= u'5')
            e = estRelatorio;
        else if (doc >= u'7' && doc <= u'9')
            e = estPagamento;
        if (e == estLivre) {
            const QString st = EnviaComando(c(GS) + c(ENQ));
            if (statusBit(st, 5, 2))
                e = estBloqueada;
            else if (!statusBit(st, 5, 1))
                e = estRequerX;
        }
    }
    fpEstado = e;
    return e;
}

void TRURoECFDaruma::ZeraPagamento()
{
    // kSemSaldo marks that no balance is pending; clearing RegistradoresLidos forces registers to
    // be read again.
    SaldoAPagar = kv::Decimal(kSemSaldo);
    EmPagamento = false;
    RegistradoresLidos.clear();
}

bool TRURoECFDaruma::GavetaAberta()
{
    const QString st = EnviaComando(EhFS2000() ? c(GS) + c(ENQ) : c(GS) + c(FF));
    // The drawer state is bit 3 of status character 2.
    return statusBit(st, 2, 3);
}

bool TRURoECFDaruma::PoucoPapel()
{
    const bool fs2000 = EhFS2000();
    const QString st = EnviaComando(fs2000 ? c(GS) + c(ENQ) : c(GS) + c(FF));
    // Bit 0 of character 3 means low paper in every family; otherwise the bit checked depends on
    // the family.
    if (statusBit(st, 3, 0))
        return true;
    return fs2000 ? statusBit(st, 3, 1) : statusBit(st, 2, 0);
}
