// The Epson driver's conversation with the printer: the command and answer
// records, escaping and checksum, the exchange on the serial line with its
// acknowledgement and end-of-answer test, the return codes, activation, and
// the same commands through the maker's library on a library port.
#include "ecf/epson/TRURoECFEpson.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BaseException.h"
#include "platform/util/BibliotecaDinamica.h"
#include "platform/util/ERURoException.h"

#include <QCoreApplication>

#include <optional>
#include <type_traits>

#include <QHash>

#include <algorithm>

namespace {

// The framing bytes, one per QChar. STX opens a record, ETX ends its fields just before the four
// checksum characters, and FS separates fields. ESC goes in front of an escaped byte, while ACK
// and NAK are the one-byte replies on the line.
constexpr char16_t kSTX = 0x02;
constexpr char16_t kETX = 0x03;
constexpr char16_t kACK = 0x06;
constexpr char16_t kNAK = 0x15;
constexpr char16_t kESC = 0x1B;
constexpr char16_t kFS = 0x1C;

// The 7 bytes that may come before the real answer: sequence 0x80, no
// fields.
const QString kQuadroIntermediario = QString(QChar(kSTX)) + QChar(0x80) + QChar(kETX) + QStringLiteral("0085");

// The bytes that must travel behind an ESC are STX, ETX and 0x1A to 0x1F. That range includes ESC
// and FS, so a field can never hold a bare delimiter.
bool precisaEscape(char16_t c)
{
    return c == 0x02 || c == 0x03 || (c >= 0x1A && c <= 0x1F);
}

// Four hexadecimal characters as two bytes; empty when they are not.
QString hexParaBytes(const QString &hex)
{
    // For example, "0A0B" gives the two bytes 0x0A and 0x0B. Text shorter than four characters
    // leaves the second half empty, so toInt fails and the result is empty. "0000" gives two NULs,
    // which is not empty.
    bool ok1 = false;
    bool ok2 = false;
    const int a = hex.mid(0, 2).toInt(&ok1, 16);
    const int b = hex.mid(2, 2).toInt(&ok2, 16);
    if (!ok1 || !ok2)
        return QString();
    return QString(QChar(a)) + QChar(b);
}

// Each QChar's low byte becomes two upper-case digits, so the bytes 0x09 and 0x08 give "0908".
QString bytesParaHex(const QString &bytes)
{
    QString r;
    for (QChar c : bytes)
        r += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return r;
}

// The field's bytes read as one hexadecimal number, two digits per byte.
int bytesComoNumero(const QString &campo, const QString &mensagem)
{
    // An empty field raises the caller's message followed by "Campo vazio". Otherwise the bytes
    // 0x12 and 0x34 give 0x1234, which is 4660.
    if (campo.isEmpty())
        throw ERURoECFErro(mensagem + QStringLiteral("\r\nCampo vazio"));
    int r = 0;
    for (QChar c : campo)
        r = (r << 8) | (c.unicode() & 0xFF);
    return r;
}

// Surrounding blanks are ignored, so " 0A" gives 10. Text that is not hexadecimal raises
// EConvertError.
int hexadecimal(const QString &texto)
{
    bool ok = false;
    const int r = texto.trimmed().toInt(&ok, 16);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return r;
}

// The table is built on the first call and kept. Its keys are the group shifted left eight bits
// ORed with the code byte.
const QHash<int, QString> &tabelaErros()
{
    static const QHash<int, QString> tabela{
#include "ecf/epson/CodigosRetornoEpson.inc"
    };
    return tabela;
}

// A raw text up to its first NUL, without trailing blanks.
QString bufferTexto(const char *buffer, qsizetype tamanho)
{
    // qstrnlen stops at the first NUL or at tamanho, so a buffer without a NUL is read in full.
    // Each byte becomes one Latin-1 character.
    const qsizetype n = qsizetype(qstrnlen(buffer, size_t(tamanho)));
    QString r = QString::fromLatin1(buffer, n);
    while (!r.isEmpty() && r.back().isSpace())
        r.chop(1);
    return r;
}

} // namespace

// ---- Free routines ----

QString DescricaoErroEpson(quint8 grupo, quint8 codigo)
{
    // Group 0x03 with code 0x04 looks up key 0x0304. A key that is not in the table gives an empty
    // string.
    return tabelaErros().value((int(grupo) << 8) | codigo);
}

// Only the low byte of each character is added. The width is a minimum of four, so a sum of 0x85
// prints as "0085" and a sum above 0xFFFF prints more digits.
QString CheckSumEpson(const QString &texto)
{
    unsigned soma = 0;
    for (QChar c : texto)
        soma += c.unicode() & 0xFF;
    return QStringLiteral("%1").arg(soma, 4, 16, QLatin1Char('0')).toUpper();
}

// Every character at most doubles, so reserving twice the size avoids any regrowth.
QString AdicionaEscapeEpson(const QString &texto)
{
    QString r;
    r.reserve(texto.size() * 2);
    for (QChar c : texto) {
        if (precisaEscape(c.unicode()))
            r += QChar(kESC);
        r += c;
    }
    return r;
}

// An ESC is dropped only when the next byte is one that needs escaping. ESC 0x1C becomes 0x1C, and
// ESC ESC becomes a single ESC. An ESC at the end, or one before an ordinary byte, is kept.
QString RemoveEscapeEpson(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i).unicode() == kESC && i + 1 < texto.size() && precisaEscape(texto.at(i + 1).unicode()))
            ++i;
        r += texto.at(i);
    }
    return r;
}

// ---- Command record ----

namespace {

// Four hexadecimal characters become two escaped bytes; two characters are
// taken as they are.
QString codigoComando(const QString &texto, const QString &erro)
{
    // The text is tried first as given, then trimmed, so " 0908" matches on its trimmed form. Four
    // characters that are not hexadecimal stop the loop. Any size other than two or four also
    // raises erro. Two characters are returned without escaping.
    for (const QString &t : {texto, texto.trimmed()}) {
        if (t.size() == 4) {
            const QString bytes = hexParaBytes(t);
            if (!bytes.isEmpty())
                return AdicionaEscapeEpson(bytes);
            break;
        }
        if (t.size() == 2)
            return t;
    }
    throw ERURoECFErro(erro);
}

} // namespace

void TRURoECFEpsonComando::SetComando(const QString &comando)
{
    // The sequence runs 130 through 255 and then wraps to 129, so it always stays between 129 and
    // 255. The sequence advances before the code is checked.
    Seq = Seq >= 255 ? 129 : quint8(Seq + 1);
    Params.clear();
    // The extension goes back to two NULs, so a command that never calls SetExtensao sends a zero
    // extension. The time-out is also cleared, so each command must set its own.
    m_extensao = QString(2, QChar(0));
    TimeOut = 0;
    m_comando = codigoComando(comando, QStringLiteral("Comando Epson deve ter 4 Caracteres em Hexadecimal"));
}

void TRURoECFEpsonComando::SetExtensao(const QString &extensao)
{
    m_extensao =
        codigoComando(extensao, QStringLiteral("Extensao de Comando Epson deve ter 4 Caracteres em Hexadecimal"));
}

// Parameters are escaped when they are added, so Pacote can simply join them. PacoteDLL removes
// the escapes again.
void TRURoECFEpsonComando::AddParamString(const QString &texto) { Params << AdicionaEscapeEpson(texto); }

void TRURoECFEpsonComando::AddParamInteger(qint64 valor) { AddParamString(QString::number(valor)); }

// With 12.5 and 2 decimals the factor is 100, giving "1250". With 0.125 and 2 decimals the product
// is 12.5, which rounds half-even to "12". Zero or negative decimais leave the factor at 1.
QString TRURoECFEpsonComando::TextoDecimais(const kv::Decimal &valor, int decimais)
{
    kv::Decimal fator(1);
    for (int i = 0; i < decimais; ++i)
        fator = fator * kv::Decimal(10);
    return QString::number(valor.multiply(fator, 0, kv::Rounding::HalfEven).toInt64());
}

void TRURoECFEpsonComando::AddParamDouble(int decimais, const kv::Decimal &valor)
{
    AddParamString(TextoDecimais(valor, decimais));
}

void TRURoECFEpsonComando::AddParamBool(bool valor) { AddParamString(valor ? QStringLiteral("S") : QStringLiteral("N")); }

void TRURoECFEpsonComando::AddParamDateTime(QChar tipo, const QDateTime &valor)
{
    // The type letter is compared in upper case, so 't' and 'h' select the time format too.
    const QChar t = tipo.toUpper();
    AddParamString(t == u'T' || t == u'H' ? valor.toString(QStringLiteral("hhmmss"))
                                            : valor.toString(QStringLiteral("ddMMyyyy")));
}

QString TRURoECFEpsonComando::Pacote() const
{
    // Take sequence 130, code 0908, extension 0000 and no parameters. The frame bytes are 02 82 09
    // 08 1C 00 00 03, whose sum is 180. The checksum "00B4" is then appended unescaped, since hex
    // digits never need an escape.
    QString p = QString(QChar(kSTX)) + QChar(Seq) + m_comando + QChar(kFS) + m_extensao;
    for (const QString &param : Params)
        p += QChar(kFS) + param;
    p += QChar(kETX);
    return p + CheckSumEpson(p);
}

QString TRURoECFEpsonComando::PacoteDLL() const
{
    // The code and the extension become hexadecimal text, and the parameters go as plain text, all
    // joined with '|'. A '|' inside a parameter becomes '/' so that it cannot split a field. The
    // bare command 0908 gives "0908|0000".
    QString p = bytesParaHex(RemoveEscapeEpson(m_comando)) + u'|' + bytesParaHex(RemoveEscapeEpson(m_extensao));
    for (const QString &param : Params)
        p += u'|' + RemoveEscapeEpson(param).replace(u'|', u'/');
    return p;
}

// ---- Answer record ----

void TRURoECFEpsonResposta::limpa()
{
    m_resposta.clear();
    Seq = 0;
    StatusImpressora = 0;
    StatusFiscal = 0;
    RetCode.clear();
    Params.clear();
    CheckSum.clear();
}

void TRURoECFEpsonResposta::SetResposta(const QString &resposta)
{
    limpa();
    m_resposta = resposta;
    if (resposta.isEmpty())
        return;

    // This is the library form that EnviaComando_ECF builds: 20 status characters, then "|:|",
    // then the fields split at '|'. Status characters 8 to 10 hold the printer status, 12 to 15
    // the fiscal status and 16 to 19 the return code. The parameters start at 23, which is 20 plus
    // 3.
    if (resposta.indexOf(QStringLiteral("|:|")) == 20) {
        const QString status = resposta.left(20);
        StatusImpressora = hexadecimal(status.mid(8, 3));
        StatusFiscal = hexadecimal(status.mid(12, 4));
        RetCode = status.mid(16, 4).toUpper();
        Params = resposta.mid(23).split(u'|');
        return;
    }

    // A serial frame must begin with STX and have ETX exactly five characters from the end, that
    // is ETX followed by four checksum characters.
    if (resposta.at(0).unicode() != kSTX)
        throw ERURoECFErro(QStringLiteral("Resposta inválida. Não inicia com STX (02)"));
    if (resposta.size() < 5 || resposta.at(resposta.size() - 5).unicode() != kETX)
        throw ERURoECFErro(QStringLiteral("Resposta inválida. Não finaliza com ETX (03)"));
    // The checksum is always verified when there is no driver. With a driver, it is skipped only
    // when ChecarCheckSum is false.
    if (!m_driver || m_driver->ChecarCheckSum) {
        CheckSum = resposta.right(4);
        if (CheckSum != CheckSumEpson(resposta.left(resposta.size() - 4)))
            throw ERURoECFErro(QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto."));
    }
    Seq = resposta.size() > 1 ? quint8(resposta.at(1).unicode()) : 0;

    // The fields between the sequence byte and the ETX, split at FS; an FS
    // behind an ESC belongs to the field.
    QString area = resposta.mid(2, resposta.size() - 5 - 2);
    // For example, field bytes "A ESC FS B FS C" give "A FS B" and "C". Only the first FS found in
    // each pass is tested for a preceding ESC.
    QStringList campos;
    while (!area.isEmpty()) {
        qsizetype fs = area.indexOf(QChar(kFS));
        if (fs > 0 && area.at(fs - 1).unicode() == kESC)
            fs = area.indexOf(QChar(kFS), fs + 1);
        if (fs < 0) {
            campos << RemoveEscapeEpson(area);
            break;
        }
        campos << RemoveEscapeEpson(area.left(fs));
        area = area.mid(fs + 1);
    }
    // The first four fields are the printer status, the fiscal status, a third field that is
    // discarded, and the return code.
    if (campos.size() < 4)
        throw ERURoECFErro(QStringLiteral("Resposta Incompleta"));
    StatusImpressora =
        bytesComoNumero(campos.takeFirst(), QStringLiteral("Resposta Inválida. Erro ao calcular Status da Impressora"));
    StatusFiscal = bytesComoNumero(campos.takeFirst(), QStringLiteral("Resposta Inválida. Erro ao calcular Status Fiscal"));
    campos.removeFirst();
    const QString ret = campos.takeFirst();
    if (ret.isEmpty())
        throw ERURoECFErro(QStringLiteral("Resposta Inválida. Erro ao calcular Cod.Retorno\r\nCampo vazio"));
    // A two-byte code 0x03 0x04 becomes "0304", which is the form that RetornoMsg and
    // avaliaRetorno compare against.
    RetCode = bytesParaHex(ret);
    // An empty field right after the return code is dropped, so Params begins with the first real
    // parameter.
    if (!campos.isEmpty() && campos.first().isEmpty())
        campos.removeFirst();
    Params = campos;
}

QString TRURoECFEpsonResposta::RetornoMsg() const
{
    // A code that is not four hexadecimal digits, or is absent from the table, gives empty text.
    // avaliaRetorno takes empty text as no error.
    bool ok = false;
    const int codigo = RetCode.toInt(&ok, 16);
    if (!ok || RetCode.size() != 4)
        return QString();
    return DescricaoErroEpson(quint8(codigo >> 8), quint8(codigo & 0xFF));
}

// ---- Driver: construction ----

TRURoECFEpson::TRURoECFEpson(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // These are the serial defaults: 38400 baud, 8 data bits, no parity, 1 stop bit and DTR/DSR
    // handshake. Ativar may switch the speed to 115200 when the printer stays silent.
    if (TRURoDevice *d = Device()) {
        d->Baud = 38400;
        d->Parity = pNone;
        d->Stop = s1;
        d->Data = 8;
        d->SetHandShake(hsDTR_DSR);
    }
    Colunas = -1;
    MFD = true;
    Termica = true;
    IdentificaConsumidorRodape = true;
    LimpaCache();
    fpModeloStr = QStringLiteral("Epson");
    RFDID = QStringLiteral("EP");
    PaginaDeCodigo = 850;
}

TRURoECFEpson::~TRURoECFEpson()
{
    // A failed deactivation is swallowed, so no exception leaves the destructor.
    try {
        Desativar();
    } catch (...) {
        // Closing never stops the driver from going.
    }
}

QString TRURoECFEpson::ModeloStr() { return fpModeloStr; }

// ---- The exchange ----

void TRURoECFEpson::MontaComandoTexto(const QString &texto)
{
    // "0908 FS 0001 FS abc" gives code 0908, extension 0001 and the parameter "abc". Without a
    // second part the extension is "0000".
    const QStringList partes = texto.split(QChar(kFS));
    Comando.SetComando(partes.value(0));
    Comando.SetExtensao(partes.size() > 1 ? partes.at(1) : QStringLiteral("0000"));
    for (qsizetype i = 2; i < partes.size(); ++i)
        Comando.AddParamString(partes.at(i));
}

QString TRURoECFEpson::EnviaComando_ECF(const QString &cmd)
{
    // An empty cmd sends the Comando that has already been prepared.
    if (!cmd.isEmpty())
        MontaComandoTexto(cmd);
    // The old answer and texts are cleared first, so a failed exchange leaves no stale fields
    // behind.
    Resposta.SetResposta(QString());
    ComandoEnviado.clear();
    RespostaComando.clear();

    if (UsandoDLL) {
        const QString texto = Comando.PacoteDLL();
        GravaLog(QStringLiteral("   xEPSON_Send_From_FileEXX -> ") + texto, true);
        // The buffers are zero-filled so that bufferTexto finds where the library's text ends. The
        // entry points are loaded on first use.
        QByteArray status(21, '\0');
        QByteArray resposta(4097, '\0');
        if (!DLL.SendFromFileEXX_)
            CarregaFuncoesDLL();
        const int r = DLL.SendFromFileEXX_(texto.toLatin1().constData(), status.data(), resposta.data());
        GravaLog(QStringLiteral("      Ret = ") + QString::number(r));
        ComandoEnviado = texto;
        const QString textoStatus = bufferTexto(status.constData(), status.size());
        RespostaComando = textoStatus + QStringLiteral("|:|") + bufferTexto(resposta.constData(), resposta.size());
        // A nonzero result raises only when status characters 4 to 7 read as nonzero hexadecimal.
        // Otherwise the answer is parsed and its return code is judged by avaliaRetorno.
        if (r != 0) {
            bool ok = false;
            const int erro = textoStatus.mid(4, 4).toInt(&ok, 16);
            if (ok && erro != 0)
                throw ERURoECFSemResposta(
                    QStringLiteral("Erro ao enviar comandos para a Impressora %1 ").arg(ModeloStr()));
        }
        Resposta.SetResposta(RespostaComando);
        avaliaRetorno();
        return QString();
    }

    const QString pacote = Comando.Pacote();
    TamanhoUltimaLeitura = 0;
    RespostaACK = 0;
    // The time-out is raised to at least the command's own. restaura puts it back and pauses
    // IntervaloAposComando on both the normal exit and the error exit.
    const int timeOutSalvo = TimeOut();
    SetTimeOut(std::max(Comando.TimeOut, timeOutSalvo));
    TRURoDevice *d = Device();
    if (d)
        d->DeadLockTimeOut = 2000;
    const auto restaura = [&] {
        SetTimeOut(timeOutSalvo);
        dormir(IntervaloAposComando);
    };
    try {
        // The loop repeats until the first byte is ACK or STX. STX means the answer started
        // without a separate ACK, and VerificaFimLeitura puts that STX back. A failed transmission
        // goes round again.
        while (RespostaACK != kSTX && RespostaACK != kACK) {
            try {
                RespostaACK = 0;
                if (d)
                    d->Limpar();
                if (!TransmitirComando(pacote))
                    continue;
                ComandoEnviado = pacote;
                if (d) {
                    if (d->HandShake() == hsDTR_DSR)
                        d->SetDTR(true);
                    const std::optional<bool> cts = d->CTS();
                    if (cts.has_value() && !*cts)
                        d->SetRTS(false);
                    try {
                        // The wait is TimeOut() seconds expressed in milliseconds. A read that
                        // raises counts as no byte at all.
                        const QByteArray b = d->LeString(TimeOut() * 1000, 1);
                        RespostaACK = b.isEmpty() ? 0 : quint8(b.at(0));
                    } catch (const std::exception &) {
                        RespostaACK = 0;
                    }
                }
                GravaLog(QStringLiteral("    RX <- ACK = ") + QString::number(RespostaACK));
                // The text "(ACK = 0)" in this message is what Ativar looks for before it tries
                // the other baud rate.
                if (RespostaACK == 0)
                    throw ERURoECFSemResposta(QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(ModeloStr()));
                if (RespostaACK == kNAK)
                    throw ERURoECFSemResposta(
                        QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (NACK)").arg(ModeloStr()));
                if (RespostaACK != kSTX && RespostaACK != kACK)
                    throw ERURoECFSemResposta(QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)")
                                                  .arg(ModeloStr())
                                                  .arg(RespostaACK));
            } catch (const ERURoECFSemResposta &e) {
                // The line is flushed and a hint is added to the message. If DoOnMsgRetentar
                // declines, the error is raised. If it accepts, RespostaACK is reset to zero so
                // the whole frame is sent again.
                if (d)
                    d->Limpar();
                const QString mensagem = e.message()
                                         + QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                                          "experimente desligar a impressora durante 5 seg,\r\n"
                                                          "liga-la novamente, e repetir a operação...");
                if (!DoOnMsgRetentar(mensagem, QStringLiteral("LerACK")))
                    throw ERURoECFSemResposta(mensagem);
                RespostaACK = 0;
            }
        }
        AguardaResposta();
    } catch (...) {
        // Any failure restores the time-out before it is rethrown. On success, avaliaRetorno runs
        // only after the restore, so a printer error also leaves the time-out restored.
        restaura();
        throw;
    }
    restaura();
    avaliaRetorno();
    return QString();
}

void TRURoECFEpson::avaliaRetorno()
{
    const QString texto = Resposta.RetornoMsg();
    if (texto.isEmpty())
        return;
    const QString mensagem = QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                             + QStringLiteral("\r\n\r\nErro: ") + Resposta.RetCode + QStringLiteral(" - ") + texto;
    // Return code 0304 goes to DoOnErrorSemPapel and returns without raising. Every other code
    // with a known text raises the message built above.
    if (Resposta.RetCode == QLatin1String("0304")) {
        DoOnErrorSemPapel();
        return;
    }
    throw ERURoECFSemResposta(mensagem);
}

bool TRURoECFEpson::VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite)
{
    // A library answer already arrives whole, so reading ends at once.
    if (UsandoDLL)
        return true;
    // An STX that was consumed as the ACK byte is put back once. RespostaACK is zeroed so it is
    // not prepended a second time on a later call.
    if (RespostaACK == kSTX) {
        retorno.prepend(QChar(kSTX));
        RespostaACK = 0;
    }
    // A frame is complete when it starts with STX, is longer than six characters, and has exactly
    // four characters after its last ETX. Hex checksum digits can never be ETX.
    const auto completo = [](const QString &r) {
        if (r.isEmpty() || r.at(0).unicode() != kSTX || r.size() <= 6)
            return false;
        const qsizetype etx = r.lastIndexOf(QChar(kETX));
        return etx >= 0 && r.size() - etx - 1 == 4;
    };
    // The deadline moves forward each time the text grows. The time-out therefore counts from the
    // last byte received, not from when the command was sent.
    if (retorno.size() != TamanhoUltimaLeitura) {
        tempoLimite = agora().addSecs(TimeOut());
        TamanhoUltimaLeitura = int(retorno.size());
    }
    if (!completo(retorno))
        return false;
    // The intermediate frame is removed and logged as "RI+" or "RI-". If what remains is not yet
    // complete, reading continues.
    if (retorno.startsWith(kQuadroIntermediario)) {
        retorno.remove(0, kQuadroIntermediario.size());
        TamanhoUltimaLeitura = int(retorno.size());
        const bool resto = completo(retorno);
        GravaLog(QString(16, u' ') + QStringLiteral("RI") + (resto ? u'+' : u'-'));
        if (!resto)
            return false;
    }
    TRURoDevice *d = Device();
    try {
        // A frame that fails parsing is answered with NAK, and the text and its size are cleared,
        // so the printer's resend is read from empty.
        Resposta.SetResposta(retorno);
    } catch (const std::exception &e) {
        GravaLog(QStringLiteral("   ") + MensagemDeECF(e));
        GravaLog(QStringLiteral("   Pacote Inválido, NACK enviado: ") + TextoLegivelLog(retorno));
        if (d) {
            d->Limpar();
            d->EnviaString(QByteArray(1, char(kNAK)));
        }
        retorno.clear();
        TamanhoUltimaLeitura = 0;
        return false;
    }
    // ACK is sent before the sequence check, so a stale answer is acknowledged and then thrown
    // away while reading continues for the matching one.
    if (d)
        d->EnviaString(QByteArray(1, char(kACK)));
    if (Resposta.Seq != Comando.Seq) {
        GravaLog(QStringLiteral("   Sequencia de Resposta (%1)diferente da enviada (%2). Bloco Desprezado: ")
                     .arg(Resposta.Seq)
                     .arg(Comando.Seq)
                 + TextoLegivelLog(retorno));
        retorno.clear();
        TamanhoUltimaLeitura = 0;
        return false;
    }
    return true;
}

// ---- Activation ----

void TRURoECFEpson::Ativar()
{
    if (Ativo())
        return;
    GravaLog(QStringLiteral("RURoDevice.Ativar"));
    UsandoDLL = false;
    TRURoDevice *d = Device();
    // A hook port uses the maker's library with code page 852. Any other port that is not serial
    // is refused.
    if (d && d->DeviceType() == dtHook) {
        CarregaFuncoesDLL();
        PaginaDeCodigo = 852;
        AbrePortaDLL();
        UsandoDLL = true;
    } else if (d && d->DeviceType() != dtSerial) {
        throw ERURoECFErro(QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")
                               .arg(ModeloStr()));
    }
    TRURoECFClass::Ativar();
    // The identification fields are cleared on every activation, so they are read fresh from this
    // printer.
    m_numVersao.clear();
    m_subModelo.clear();
    m_numSerie.clear();
    m_numSerieMFD.clear();
    m_numECF.clear();
    m_numLoja.clear();
    m_cnpj.clear();
    m_ie.clear();
    m_im.clear();
    m_cliche.clear();
    m_usuario.clear();
    LimpaCache();
    try {
        try {
            Inicializa();
        } catch (const std::exception &e) {
            const QString mensagem = MensagemDeECF(e);
            // Only one retry happens, and only when TentarOutraVelocidade is set, the error
            // carries "(ACK = 0)", and the speed is 38400 or 115200. The speed then swaps to the
            // other of the two.
            if (!TentarOutraVelocidade || !mensagem.contains(QStringLiteral("(ACK = 0)")) || !d
                || (d->Baud != 38400 && d->Baud != 115200))
                throw;
            const int nova = d->Baud == 38400 ? 115200 : 38400;
            GravaLog(QStringLiteral("   Tentando a velocidade %1").arg(nova));
            d->Desativar();
            d->Baud = nova;
            d->Ativar();
            Inicializa();
        }
    } catch (...) {
        // Any failure deactivates the driver, ignoring errors from that step, and rethrows the
        // original exception.
        try {
            Desativar();
        } catch (...) {
        }
        throw;
    }
}

void TRURoECFEpson::Desativar()
{
    // The library port is closed only while the driver is active on the library.
    if (UsandoDLL && Ativo()) {
        try {
            FechaPortaDLL(false);
        } catch (...) {
            // The library's port is given up whatever it answers.
        }
    }
    TRURoECFClass::Desativar();
}

// ---- The maker's library ----

void TRURoECFEpson::CarregaFuncoesDLL()
{
    // The library opened is ArquivoDLL, taken from GetPathDLL or else from the application folder.
    // The fixed name here appears only in the error message.
    const QString arquivo = QStringLiteral("InterfaceEpson.dll");
    const auto resolve = [&](auto &ponteiro, const char *nome) {
        using Tipo = std::remove_reference_t<decltype(ponteiro)>;
        // A pointer that is already resolved is skipped, and the library object is created only
        // once. A load failure leaves the pointer null and raises, naming the routine.
        if (ponteiro)
            return;
        try {
            if (!m_biblioteca)
                m_biblioteca = std::make_unique<kv::BibliotecaDinamica>(
                    GetPathDLL().isEmpty() ? QCoreApplication::applicationDirPath() : GetPathDLL(), ArquivoDLL);
            ponteiro = reinterpret_cast<Tipo>(m_biblioteca->Rotina(nome));
        } catch (const std::exception &) {
            ponteiro = nullptr;
        }
        if (!ponteiro)
            throw ERURoECFErro(QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(nome)
                               + QStringLiteral(" de: ") + arquivo);
    };
    // The eight entry points are resolved in this order, and the first one that fails stops the
    // rest.
    resolve(DLL.ObterDadosMFMFD_, "EPSON_Obter_Dados_MF_MFD");
    resolve(DLL.SerialAbrirPorta, "EPSON_Serial_Abrir_Porta");
    resolve(DLL.SerialFecharPorta, "EPSON_Serial_Fechar_Porta");
    resolve(DLL.SendFromFileEXX_, "EPSON_Send_From_FileEXX");
    resolve(DLL.ObterArquivosBinarios_, "EPSON_Obter_Arquivos_Binarios");
    resolve(DLL.ObterArquivoBinarioMF, "EPSON_Obter_Arquivo_Binario_MF");
    resolve(DLL.ObterArquivoBinarioMFD, "EPSON_Obter_Arquivo_Binario_MFD");
    resolve(DLL.ConfigHabilitaEAD, "EPSON_Config_Habilita_EAD");
}

void TRURoECFEpson::AbrePortaDLL()
{
    // The call does nothing if the library port is already open.
    if (UsandoDLL && Ativo())
        return;
    TRURoDevice *d = Device();
    const QString nome = d ? d->Porta() : QString();
    QString digitos;
    // Only ASCII digits of the port name are kept, at most nine of them. "COM3" gives 3, and a
    // name without digits gives 0.
    for (QChar c : nome)
        if (c.isDigit() && c.unicode() < 128)
            digitos += c;
    const int porta = digitos.isEmpty() ? 0 : digitos.left(9).toInt();
    const int baud = d ? d->Baud : 0;
    GravaLog(QStringLiteral("   Desativando RURoECF"));
    // The serial side is closed first, so the port is released before the library opens it.
    if (!UsandoDLL)
        TRURoECFClass::Desativar();
    GravaLog(QStringLiteral("   xEPSON_Serial_Abrir_Porta"));
    int r = DLL.SerialAbrirPorta(baud, porta);
    if (r != 0)
        throw ERURoECFErro(QStringLiteral("Erro: %1 ao abrir a Porta com:\r\nEPSON_Serial_Abrir_Porta(%2, %3)")
                               .arg(r)
                               .arg(baud)
                               .arg(porta));
    // EAD is disabled right after the port opens. A nonzero result raises with its code.
    r = DLL.ConfigHabilitaEAD(0);
    if (r != 0)
        throw ERURoECFErro(QStringLiteral("Erro ao executar xEPSON_Config_Habilita_EAD.\r\nCod.: %1").arg(r));
}

void TRURoECFEpson::FechaPortaDLL(bool reativar)
{
    // A reopening request while the library is in use returns without closing anything.
    if (reativar && UsandoDLL)
        return;
    GravaLog(QStringLiteral("   xEPSON_Serial_Fechar_Porta"));
    // An entry point that was never loaded counts as a successful close.
    const int r = DLL.SerialFecharPorta ? DLL.SerialFecharPorta() : 0;
    if (r != 0)
        throw ERURoECFErro(QStringLiteral("Erro: %1 ao Fechar a Porta com:\r\nEPSON_Serial_Fechar_Porta").arg(r));
    GravaLog(QStringLiteral("   Ativar RURo: ") + (reativar ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    if (!reativar)
        return;
    dormir(1000);
    int tentativas = 0;
    // There are up to five attempts, waiting 1, 2, 3, 4 and 5 seconds after each failure. The last
    // Ativar outside the loop lets its error propagate.
    while (!Ativo() && tentativas < 5) {
        ++tentativas;
        GravaLog(QStringLiteral("   - Tentativa: %1").arg(tentativas));
        try {
            Ativar();
        } catch (const std::exception &) {
            GravaLog(QStringLiteral("     Falha... Aguardando %1 segundo(s)").arg(tentativas));
            dormir(tentativas * 1000);
        }
    }
    if (!Ativo())
        Ativar();
}
