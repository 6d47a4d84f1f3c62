/*
 * Drives a fiscal printer over a serial line. PreparaComando wraps each command text in a
 * numbered, summed frame, and EnviaComando_ECF resends it until the acknowledge byte arrives. It
 * then waits for the answer and splits it into data or a two-character answer code, which
 * TextoErro turns into success, a paper warning or an exception. The state readers send the "25"
 * status or a numbered reading and cut fixed character positions from the data, and the version,
 * ECF number, CRO and CRZ are cached until the next Ativar. The amount paid in the open coupon
 * lives in TotalPagoAcumulado and in an INI file in the program folder: the constructor reads it,
 * GravaTotalPago adds to it or clears it and rewrites the file, and Ativar clears it when the
 * printer is no longer in payment.
 */
#include "ecf/yanco/TRURoECFYanco.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ArquivoEstadoECF.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/ArquivoIni.h"
#include "platform/util/BaseException.h"

namespace {

// Frame delimiters: a frame starts with STX and its command text ends with ETX, after which two
// checksum bytes follow, so ETX sits third from the end of a complete answer.
constexpr char16_t STX = 0x02;
constexpr char16_t ETX = 0x03;
// Single bytes the printer sends in reply to a frame before its answer; EnviaComando_ECF asks to
// retry on NAK, on any other byte, or on no byte at all.
constexpr char ACK = 0x14;
constexpr char NAK = 0x15;
const QString kCRLF = QStringLiteral("\r\n");
// Section and key under which the paid total is stored, as the text given by TextoNumeroEstadoECF.
const QString kSecao = QStringLiteral("Variaveis");
const QString kChave = QStringLiteral("TotalPago");

// Characters `de` to `ate` of a data part, counted from 1.
QString pos(const QString &texto, int de, int ate) { return texto.mid(de - 1, ate - de + 1); }

// Surrounding spaces are ignored; any text that is not a whole number, an empty one included,
// gives 0 rather than an error, so a garbled time field reads as hour or minute 0.
int inteiroOuZero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A date the printer writes as dd/mm/yy; one that does not convert is a
// conversion error, as a typed date would be.
QDate dataCurta(const QString &texto)
{
    QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yy"));
    if (!d.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid date").arg(texto));
    // Qt reads a two-digit year into 1900-1999, so "26" becomes 1926 and is moved a century on to
    // 2026; every printer year thus lands in 2000-2099.
    return d.year() < 2000 ? d.addYears(100) : d;
}

} // namespace

TRURoECFYanco::TRURoECFYanco(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // The handshake is set only when a device exists; Ativar sets RTS/CTS again after checking
    // that the device is serial.
    if (Device()) {
        Device()->SetHandShake(hsRTS_CTS);
        Device()->SetHardFlow(true);
    }
    fpModeloStr = QStringLiteral("Yanco");
    ArqINI = kv::PastaPrograma() + QStringLiteral("RURoECFYanco.ini");
    // A missing or unreadable file leaves nothing paid.
    try {
        kv::ArquivoIni ini(ArqINI);
        ini.Carregar();
        // An absent key or a blank value leaves TotalPagoAcumulado at its default; only non-empty
        // text is parsed, and a parse that throws lands in the catch below and reads zero.
        const QString texto = ini.ReadString(kSecao, kChave, QString()).trimmed();
        if (!texto.isEmpty())
            TotalPagoAcumulado = LerNumeroEstadoECF(texto);
    } catch (const std::exception &) {
        TotalPagoAcumulado = kv::Decimal();
    }
}

TRURoECFYanco::~TRURoECFYanco() = default;

QString TRURoECFYanco::PreparaComando(const QString &cmd)
{
    if (cmd.isEmpty())
        return QString();
    // The counter runs 1..9999 and wraps to 1, never 0: from 0 the first frame is 0001, and 0001
    // comes again after 9999. The printer echoes it, and EnviaComando_ECF uses that echo to match
    // an answer to its frame.
    if (++SeqComando > 9999)
        SeqComando = 1;
    const QString frame = QChar(STX) + DigitosECF(SeqComando, 4) + cmd + QChar(ETX);
    // Checksum: every byte from STX to ETX summed as unsigned, kept to 16 bits and appended high
    // byte first. Example: STX, "0001", "25", ETX gives 2 + 193 + 103 + 3 = 301 = 0x012D, so bytes
    // 0x01 and 0x2D follow ETX.
    quint32 soma = 0;
    for (const char c : frame.toLatin1())
        soma += quint8(c);
    soma &= 0xFFFF;
    return frame + QChar(char16_t(soma >> 8)) + QChar(char16_t(soma & 0xFF));
}

QString TRURoECFYanco::TextoErro(const QString &codigo)
{
    // Searched in order. "00" maps to empty text, which EnviaComando_ECF takes as success, and
    // "EE" is the code EnviaComando_ECF sets itself when the answer's sequence does not match the
    // frame.
    static const std::pair<const char *, const char *> tabela[] = {
        {"00", ""},
        {"10", "Fim de Papel"},
        {"31", "Função não permitida após totalização"},
        {"32", "Função não permitida sem totalização"},
        {"34", "Situação tributária inválida"},
        {"35", "Campo numérico inválido"},
        {"36", "Números não permitidos neste campo"},
        {"37", "Mensagem inválida"},
        {"38", "Tamanho Máximo do Valor Inválido"},
        {"39", "Campo deve conter, no mínimo, um caractere"},
        {"40", "Função inexistente"},
        {"41", "Função não permitida sem inicio de operação Fiscal"},
        {"42", "Função não permitida sem início de operação Não Fiscal"},
        {"43", "Função não permitida durante operação Fiscal ou Não Fiscal"},
        {"44", "Função não permitida sem início do Dia"},
        {"45", "Função não permitida sem status de intervenção ou durante operação Fiscal ou Não-Fiscal"},
        {"46", "Função não permitida com status de intervenção"},
        {"47", "Função não permitida após o Início do Dia"},
        {"48", "Não são permitidos mais comentários"},
        {"49", "Não é permitido o Inicio do Dia após Redução Z"},
        {"50", "Necessita Redução Z"},
        {"51", "Hora / Data inválida"},
        {"52", "Data menor que a da Memória Fiscal"},
        {"53", "Última função não permite a execução deste comando"},
        {"54", "Cupom aberto mas não finalizado"},
        {"55", "Função não permitida sem abertura de Relatório X ou Z"},
        {"56", "É permitido apenas quatro validações"},
        {"57", "Tempo esgotado para este comando"},
        {"62", "Memória Fiscal Esgotada"},
        {"63", "Memória fiscal não disponível ou erro de leitura/gravação"},
        {"64", "Equipamento necessita Intervenção Técnica"},
        {"65", "Palavra de uso exclusivo do firmware fiscal"},
        {"67", "Leitura da Memória Fiscal chegou ao fim"},
        {"68", "Memória Fiscal não está esgotada"},
        {"69", "Impressora de cheque não está pronta"},
        {"70", "Impossível cancelar item"},
        {"71", "Excedido limite de cupons não fiscais vinculados"},
        {"EE", "Retorno da Impressora inválido."},
    };
    for (const auto &[c, texto] : tabela)
        if (codigo == QLatin1StringView(c))
            return QString::fromUtf8(texto);
    // A code absent from the table still counts as an error, with the code in the message: "99"
    // gives "Erro Código (99)".
    return QStringLiteral("Erro Código (") + codigo + u')';
}

QString TRURoECFYanco::EnviaComando_ECF(const QString &cmd)
{
    // Starts as success, so an answer whose data is not exactly two characters long is read as
    // plain data with code "00".
    QString codigo = QStringLiteral("00");
    QString dados;
    // Cleared first, so a failure before the answer leaves no text of an earlier command behind.
    ComandoEnviado.clear();
    RespostaComando.clear();
    const QString frame = PreparaComando(cmd);
    TRURoDevice *d = Device();
    if (d) {
        d->DeadLockTimeOut = 2000;
        // Drops whatever is pending on the line, so a stale byte is not taken for this frame's
        // acknowledge.
        d->Limpar();
    }
    // One deadline for every attempt: a retry after it passed sends the
    // frame again but waits for no acknowledge.
    const QDateTime limiteACK = agora().addMSecs(std::min(TimeOut() * 1000, 5000));
    for (char ack = 0; ack != ACK;) {
        if (!TransmitirComando(frame))
            continue;
        ack = 0;
        if (d) {
            // Each read waits up to 1500 ms, and reading goes on until a nonzero byte arrives or
            // the deadline passes; with no device the frame counts as acknowledged.
            while (ack == 0 && agora() < limiteACK) {
                try {
                    ack = d->LeByte(1500);
                } catch (const std::exception &) {
                    ack = 0;  // a read that failed is no byte; the deadline decides
                }
            }
        } else {
            ack = ACK;
        }
        if (ack == ACK)
            break;
        // The message tells apart no byte (0), NAK and any other byte; the line is cleared before
        // the retry hook is asked.
        QString erro;
        if (ack == 0)
            erro = QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não responde (ACK = 0)");
        else if (ack == NAK)
            erro = QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não reconheceu o Comando");
        else
            erro = QStringLiteral("Erro. Resposta da Impressora ") + ModeloStr() + QStringLiteral(" inválida");
        if (d)
            d->Limpar();
        // A true result from the hook resends the same frame with the same sequence number; false
        // throws ERURoECFSemResposta with the short message.
        if (!DoOnMsgRetentar(erro + kCRLF + kCRLF + QStringLiteral("Se o problema persistir, verifique os cabos, ou")
                                 + kCRLF + QStringLiteral("experimente desligar a impressora durante 5 seg,") + kCRLF
                                 + QStringLiteral("liga-la novamente, e repetir a operação..."),
                             QStringLiteral("LerACK")))
            throw ERURoECFSemResposta(erro);
    }

    // ComandoEnviado is set only once the frame was acknowledged; AguardaResposta then fills
    // RespostaComando.
    ComandoEnviado = frame;
    AguardaResposta();
    const QString &r = RespostaComando;
    // Answer layout is STX, four sequence digits, two characters not used here, data, ETX and two
    // sum bytes, so the data is size - 10 characters from index 7; a 16-character answer holds 6
    // data characters, and one of 10 or fewer has none.
    dados = r.size() > 10 ? r.mid(7, r.size() - 10) : QString();
    // STX and the sequence must match the frame's, or the answer is reported as "EE". Exactly two
    // data characters are read as an answer code, so such data returns only when it is "00" or
    // "10" and throws otherwise.
    if (r.left(5) != frame.left(5))
        codigo = QStringLiteral("EE");
    else if (dados.size() == 2)
        codigo = dados;
    const QString texto = TextoErro(codigo);
    if (texto.isEmpty()) {
        // Success: pause IntervaloAposComando before the next command can go, then return the
        // data.
        dormir(IntervaloAposComando);
        return dados;
    }
    // Code "10" is reported through DoOnErrorSemPapel and the data is still returned instead of
    // throwing.
    if (codigo == u"10") {
        DoOnErrorSemPapel();
        return dados;
    }
    throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                              + QStringLiteral("\n\n") + texto);
}

bool TRURoECFYanco::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    // Complete once there is at least one data character (10 framing characters + 1) and ETX sits
    // just before the two sum bytes.
    return retorno.size() >= 11 && retorno.at(retorno.size() - 3) == QChar(ETX);
}

void TRURoECFYanco::Ativar()
{
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    Device()->SetHandShake(hsRTS_CTS);
    TRURoECFClass::Ativar();
    // Emptied on every activation, so a printer swapped on the port is asked again.
    CacheVersao.clear();
    CacheNumECF.clear();
    CacheNumCRO.clear();
    CacheNumCRZ.clear();
    // Any exception after the base activation, a wrong answer to "1FRURO" included, deactivates
    // before rethrowing, so the driver is not left marked active.
    try {
        if (EnviaComando(QStringLiteral("1FRURO")) != u"RURO")
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        // A paid total left in the file counts only while the printer still
        // has a coupon in payment.
        if (!TotalPagoAcumulado.isZero() && pos(status(), 11, 11) != u"4")
            GravaTotalPago(kv::Decimal());
    } catch (...) {
        TRURoECFClass::Desativar();
        throw;
    }
}

void TRURoECFYanco::GravaTotalPago(const kv::Decimal &valor)
{
    // Zero resets the total; any other value, negative too, is added. Example: 10 then 2.755 gives
    // 12.755, and 0 then brings it back to 0.
    TotalPagoAcumulado = valor.isZero() ? kv::Decimal() : TotalPagoAcumulado + valor;
    // The lambda reloads the file before writing, so other keys in it are kept and only TotalPago
    // is replaced.
    kv::GravaArquivoEstadoECF(*this, ArqINI, [this] {
        kv::ArquivoIni ini(ArqINI);
        try {
            ini.Carregar();
        } catch (const std::exception &) {
            // An unreadable file is written anew.
            ini.SetStrings({});
        }
        ini.WriteString(kSecao, kChave, TextoNumeroEstadoECF(TotalPagoAcumulado));
        ini.Gravar();
    });
}

// Each status reader sends a fresh "25", so two readers called in a row ask the printer twice.
QString TRURoECFYanco::status() { return EnviaComando(QStringLiteral("25")); }

kv::Decimal TRURoECFYanco::valor(const QString &cmd)
{
    kv::Decimal v;
    // Amounts come in cents: "12345" becomes 123.45 with two decimals, and data that does not
    // parse, empty data included, reads 0.
    if (!kv::Decimal::tryParse(EnviaComando(cmd).trimmed(), &v))
        return kv::Decimal();
    return v.divide(kv::Decimal(100), 2);
}

TRURoECFEstado TRURoECFYanco::Estado()
{
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // Character 3 sets the day state, character 11 overrides it when it shows a document, and
    // EmPagamento overrides both; a status matching none stays estDesconhecido. Example: '2' at 3
    // and '4' at 11 gives estPagamento.
    TRURoECFEstado estado = estDesconhecido;
    const QString s = status();
    const QString c3 = pos(s, 3, 3);
    if (c3 == u"3")
        estado = estRequerX;
    else if (c3 == u"4")
        estado = estBloqueada;
    else if (c3 == u"2")
        estado = estLivre;
    const QString c11 = pos(s, 11, 11);
    if (c11 == u"2")
        estado = estVenda;
    else if (c11 == u"4")
        estado = estPagamento;
    if (EmPagamento)
        estado = estPagamento;
    fpEstado = estado;
    return fpEstado;
}

// The drawer reads as open when character 7 is '0', and paper as low when character 9 is '1'.
bool TRURoECFYanco::GavetaAberta() { return pos(status(), 7, 7) == u"0"; }
bool TRURoECFYanco::PoucoPapel() { return pos(status(), 9, 9) == u"1"; }
bool TRURoECFYanco::HorarioVerao() { return EnviaComando(QStringLiteral("34070")).endsWith(u'V'); }

QDateTime TRURoECFYanco::DataHora()
{
    const QString d = EnviaComando(QStringLiteral("34071"));
    // The date is the 8 characters starting two before the first '/': "14/03/26" has '/' at index
    // 2, so p = 3 and mid(0, 8). Without '/' indexOf gives -1 and p is held at 3, so reading
    // starts at the beginning.
    const int p = std::max<int>(int(d.indexOf(u'/')) + 1, 3);
    const QDate data = dataCurta(d.mid(p - 3, 8));
    const QString h = EnviaComando(QStringLiteral("34070"));
    // The hour is the text before ':' and the minute the two characters after it: "10:00V" gives
    // 10 and 0. With no ':' the hour is 0 and the minute comes from the first two characters.
    const qsizetype doisPontos = h.indexOf(u':');
    const int hora = doisPontos < 0 ? 0 : inteiroOuZero(h.left(doisPontos));
    const int minuto = inteiroOuZero(h.mid(doisPontos + 1, 2));
    return QDateTime(data, QTime(hora, minuto, 0));
}

QDateTime TRURoECFYanco::DataMovimento()
{
    const QString s = status();
    // Characters 45-50 hold day, month and year, joined with '/' for dataCurta: "140326" gives
    // 14/03/26, that is 2026-03-14 at midnight.
    return QDateTime(dataCurta(pos(s, 45, 46) + u'/' + pos(s, 47, 48) + u'/' + pos(s, 49, 50)), QTime(0, 0));
}

QString TRURoECFYanco::NumCupom() { return EnviaComando(QStringLiteral("34077")); }

QString TRURoECFYanco::NumECF()
{
    // An empty cached value is asked for again on each call, so an empty answer is never kept.
    if (CacheNumECF.isEmpty())
        CacheNumECF = EnviaComando(QStringLiteral("34076"));
    return CacheNumECF;
}

// The serial number is characters 8-17 of "2D0" and is not cached, while the version, characters
// 18-19 of the same reading, is.
QString TRURoECFYanco::NumSerie() { return pos(EnviaComando(QStringLiteral("2D0")), 8, 17); }

QString TRURoECFYanco::NumVersao()
{
    if (CacheVersao.isEmpty())
        CacheVersao = pos(EnviaComando(QStringLiteral("2D0")), 18, 19);
    return CacheVersao;
}

QString TRURoECFYanco::NumCRO()
{
    // CRO and CRZ are characters 750-753 and 755-758 of the "2E" data; each sends "2E" on first
    // use, so reading both asks twice.
    if (CacheNumCRO.isEmpty())
        CacheNumCRO = pos(EnviaComando(QStringLiteral("2E")), 750, 753);
    return CacheNumCRO;
}

QString TRURoECFYanco::NumCRZ()
{
    if (CacheNumCRZ.isEmpty())
        CacheNumCRZ = pos(EnviaComando(QStringLiteral("2E")), 755, 758);
    return CacheNumCRZ;
}

// The first two characters of the trimmed data are dropped before trimming again.
QString TRURoECFYanco::CNPJ() { return EnviaComando(QStringLiteral("34073")).trimmed().mid(2).trimmed(); }
QString TRURoECFYanco::IE() { return EnviaComando(QStringLiteral("34074")).trimmed().mid(2).trimmed(); }

kv::Decimal TRURoECFYanco::Subtotal() { return valor(QStringLiteral("34072")); }
kv::Decimal TRURoECFYanco::GrandeTotal() { return valor(QStringLiteral("34001")); }
kv::Decimal TRURoECFYanco::VendaBruta() { return valor(QStringLiteral("34003")); }
kv::Decimal TRURoECFYanco::TotalDescontos()
{
    // Two separate readings summed, each sent to the printer in turn.
    const kv::Decimal item = valor(QStringLiteral("34006"));
    return item + valor(QStringLiteral("34007"));
}

kv::Decimal TRURoECFYanco::TotalAcrescimos()
{
    const kv::Decimal item = valor(QStringLiteral("34004"));
    return item + valor(QStringLiteral("34005"));
}
kv::Decimal TRURoECFYanco::TotalSubstituicaoTributaria() { return valor(QStringLiteral("34067")); }
kv::Decimal TRURoECFYanco::TotalIsencao() { return valor(QStringLiteral("34068")); }
kv::Decimal TRURoECFYanco::TotalNaoTributado() { return valor(QStringLiteral("34069")); }

kv::Decimal TRURoECFYanco::TotalCancelamentos()
{
    kv::Decimal v;
    // Unlike valor, the first three characters of the data are skipped before parsing the cents.
    if (!kv::Decimal::tryParse(EnviaComando(QStringLiteral("34008")).mid(3).trimmed(), &v))
        return kv::Decimal();
    return v.divide(kv::Decimal(100), 2);
}
