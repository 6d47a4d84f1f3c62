/*
 * Drives the NCR 7167/7197 fiscal printer over a serial line. Executa loads the shared Comando
 * with a number and parameters, EnviaComando_ECF sends its packet until the printer answers ACK,
 * and pedeResposta then sends ENQ and reads until VerificaFimLeitura sees a whole answer, which
 * Resposta parses. Comando's sequence number must match the printer's, so Ativar runs Sincroniza
 * before any other command, and each answer's sequence is checked against the one sent. The
 * readings turn answer fields into states, amounts and dates, caching the registration fields and
 * the daylight-saving flag until the next activation.
 */
#include "ecf/ncr/TRURoECFNCR.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"

namespace {

// Link control bytes: ENQ asks for the answer, ACK accepts a packet, DC1 means busy, NAK refuses
// the packet and SYN starts synchronisation.
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char DC1 = 0x11;
constexpr char NAK = 0x15;
constexpr char SYN = 0x16;

// Appended to the message offered for retry, both in Sincroniza and in the ACK loop of
// EnviaComando_ECF.
const QString kConselho = QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                         "experimente desligar a impressora durante 5 seg,\r\n"
                                         "liga-la novamente, e repetir a operação...");

// Turns a ddmmyy field into a date in the 2000s, e.g. "150326" gives 15/03/2026; shorter text or
// "000000" gives an invalid date, which the callers treat as no date.
QDate dataCurta(const QString &ddmmyy)
{
    if (ddmmyy.size() < 6 || ddmmyy == QStringLiteral("000000"))
        return {};
    return QDate(2000 + ddmmyy.mid(4, 2).toInt(), ddmmyy.mid(2, 2).toInt(), ddmmyy.left(2).toInt());
}

} // namespace

// When a device exists, the line is fixed at 115200 baud, 8 data bits, no parity, 1 stop bit and
// no handshake.
TRURoECFNCR::TRURoECFNCR(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    if (TRURoDevice *d = Device()) {
        d->Baud = 115200;
        d->Data = 8;
        d->Parity = pNone;
        d->Stop = s1;
        d->SetHandShake(hsNenhum);
    }
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 2;
    fpModeloStr = QStringLiteral("NCR 7167/7197");
    MFD = true;
    Termica = true;
    IdentificaConsumidorRodape = true;
}

TRURoECFNCR::~TRURoECFNCR() = default;

// SetComando clears the time-out, so the time-out is set only after it; the result is whatever
// fields Resposta holds once the exchange ends.
QStringList TRURoECFNCR::Executa(int comando, const QStringList &params, int timeOut)
{
    Comando.SetComando(QString::number(comando));
    for (const QString &p : params)
        Comando.AddParam(p);
    Comando.TimeOut = timeOut;
    EnviaComando(QString());
    return Resposta.Params;
}

// ---- Link ----

void TRURoECFNCR::semResposta(const QString &texto)
{
    throw ERURoECFSemResposta(texto);
}

// The printer answers SYN followed by its current sequence, which goes into Comando.Seq so that
// SetComando's next advance gives the number the printer expects; a failed read of that byte keeps
// the old sequence. DC1 waits a second and sends SYN again; any other byte raises
// ERURoECFSemResposta, after which the line is cleared and the loop restarts only if the user
// chooses to retry.
void TRURoECFNCR::Sincroniza()
{
    TRURoDevice *d = Device();
    if (!d)
        return;
    d->DeadLockTimeOut = 2000;
    for (;;) {
        try {
            for (;;) {
                d->Limpar();
                d->EnviaByte(SYN);
                const char b = d->LeByte(200);
                if (b == SYN) {
                    try {
                        Comando.Seq = quint8(d->LeByte(200));
                    } catch (const std::exception &) {
                    }
                    return;
                }
                if (b != DC1)
                    semResposta(QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não responde "));
                dormir(1000);
            }
        } catch (const ERURoECFSemResposta &e) {
            d->Limpar();
            if (!DoOnMsgRetentar(MensagemDeECF(e) + kConselho, QStringLiteral("Sincronismo")))
                throw;
        }
    }
}

// The argument is ignored: the packet comes from Comando. It is built once, so a resend after DC1
// or after a retry carries the same sequence.
QString TRURoECFNCR::EnviaComando_ECF(const QString &)
{
    TRURoDevice *d = Device();
    const QByteArray pacote = Comando.Pacote();
    ComandoEnviado.clear();
    RespostaComando.clear();
    Resposta.SetResposta(QByteArray());
    const int timeOutSalvo = TimeOut();
    // Restores the driver's time-out on every exit, exceptions included; the command's own
    // time-out can only raise it.
    struct Restaura {
        TRURoECFNCR *ecf;
        int valor;
        ~Restaura() { ecf->SetTimeOut(valor); }
    } restaura{this, timeOutSalvo};
    if (Comando.TimeOut > timeOutSalvo)
        SetTimeOut(Comando.TimeOut);
    if (d) {
        d->SetDTR(false);
        d->SetRTS(false);
        d->DeadLockTimeOut = 2000;
    }

    // The packet until the printer acknowledges it.
    for (bool reconhecido = false; !reconhecido;) {
        if (d)
            d->Limpar();
        // A failed transmission sends the packet again without reading anything.
        if (!TransmitirComando(QString::fromLatin1(pacote)))
            continue;
        try {
            // Without a device no byte is read and the packet counts as acknowledged; a read that
            // throws becomes 0, reported as no response.
            char b = ACK;
            if (d) {
                try {
                    b = d->LeByte(2000);
                } catch (const std::exception &) {
                    b = 0;
                }
            }
            if (b == ACK)
                reconhecido = true;
            else if (b == DC1)
                dormir(1000);  // busy: the same packet again
            else if (b == 0)
                semResposta(QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não responde (ACK = 0)"));
            else if (b == NAK)
                semResposta(QStringLiteral("Impressora ") + ModeloStr()
                            + QStringLiteral(" não reconheceu o Comando\r\n (NAK)"));
            else
                semResposta(QStringLiteral("Erro. Resposta da Impressora ") + ModeloStr()
                            + QStringLiteral(" inválida\r\n (ACK = %1)").arg(int(quint8(b))));
        } catch (const ERURoECFSemResposta &e) {
            // Declining the retry rethrows; accepting it clears the line and sends the same packet
            // again.
            if (d)
                d->Limpar();
            if (!DoOnMsgRetentar(MensagemDeECF(e) + kConselho, QStringLiteral("LerACK")))
                throw;
        }
    }
    ComandoEnviado = QString::fromLatin1(pacote);
    dormir(100);

    // An error text, including a CAN answer's group and number as TextoErroNCR writes them,
    // becomes ERURoECFSemResposta, so a reading can look for "012/015" in its message.
    const QString erro = pedeResposta();
    if (!erro.isEmpty())
        semResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr() + QStringLiteral("\n\n") + erro);
    dormir(IntervaloAposComando);
    return RespostaComando;
}

// Asks for the answer until it is not "busy"; the error text, or empty.
QString TRURoECFNCR::pedeResposta()
{
    TRURoDevice *d = Device();
    for (;;) {
        if (d)
            d->EnviaByte(ENQ);
        // AguardaResposta fills RespostaComando, and VerificaFimLeitura decides when it is
        // complete.
        AguardaResposta();
        const QByteArray bytes = RespostaComando.toLatin1();
        const char primeiro = bytes.isEmpty() ? char(0) : bytes.at(0);
        // SetResposta can throw on a bad first byte or checksum; that message is returned as the
        // error text instead of propagating.
        try {
            switch (primeiro) {
            case TRURoECFNCRResposta::SOH:
                Resposta.SetResposta(bytes);
                // A data answer belonging to another packet is an error even when its checksum
                // holds.
                if (Resposta.Seq != Comando.Seq)
                    return QStringLiteral("Sequencia de Resposta diferente da enviada");
                return QString();
            case TRURoECFNCRResposta::CAN:
                Resposta.SetResposta(bytes);
                return TextoErroNCR(Resposta.Grupo(), Resposta.Numero());
            // Busy: after a second the continue restarts the for loop, so ENQ is sent again, with
            // no limit on the rounds.
            case DC1:
                dormir(1000);
                continue;
            // An empty read lands here because the first byte then defaults to 0.
            case 0:
                return QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não responde (SOH = 0)");
            case NAK:
                return QStringLiteral("Impressora ") + ModeloStr() + QStringLiteral(" não reconheceu o Comando\r\n (NAK)");
            default:
                return QStringLiteral("Erro. Resposta da Impressora ") + ModeloStr()
                       + QStringLiteral(" inválida\r\n (SOH = %1)").arg(int(quint8(primeiro)));
            }
        } catch (const std::exception &e) {
            return MensagemDeECF(e);
        }
    }
}

// Returns true once the answer is whole. A lone DC1 is complete. A data answer needs SOH,
// sequence, command, two length bytes (low first), the data and a checksum: length bytes 10 and 0
// end it at 16 bytes. Any other first byte counts as complete from the fifth byte, the size of a
// CAN answer; the masks undo the Latin-1 widening to QChar.
bool TRURoECFNCR::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    if (retorno.isEmpty())
        return false;
    if (retorno.at(0).unicode() == DC1)
        return true;
    if (retorno.size() <= 4)
        return false;
    if (retorno.at(0).unicode() != TRURoECFNCRResposta::SOH)
        return true;
    const int tamanho = int(retorno.at(4).unicode() & 0xFF) * 256 + int(retorno.at(3).unicode() & 0xFF);
    return retorno.size() >= tamanho + 6;
}

// ---- Activation ----

void TRURoECFNCR::Ativar()
{
    // Only a serial device is accepted, checked before the base activation runs.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    // Caches and cheque flags start empty, so nothing read before this activation survives it.
    CacheNumLoja.clear();
    CacheCNPJ.clear();
    CacheIE.clear();
    CacheHorarioVerao.clear();
    PermiteCheque = false;
    PermiteCMC7 = false;
    // The inner handler turns any std::exception from synchronising or the two commands into
    // ERURoECFNaoInicializado; the outer one deactivates on any exception before it propagates.
    try {
        try {
            Sincroniza();
            if (Executa(63).value(0) != QStringLiteral("0"))
                throw ERURoECFErro(QStringLiteral("Impressora em intervenção técnica"));
            const QStringList r = Executa(187);
            bool ok = false;
            // The columns come from index 11 of command 187, 48 when that field is not a number;
            // indexes 2 and 5 enable cheque and CMC7.
            const int colunas = r.value(11).trimmed().toInt(&ok);
            Colunas = ok ? colunas : 48;
            PermiteCheque = r.value(2) == QStringLiteral("1");
            PermiteCMC7 = r.value(5) == QStringLiteral("1");
        } catch (const std::exception &) {
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        }
    } catch (...) {
        Desativar();
        throw;
    }
}

// ---- State and readings ----

TRURoECFEstado TRURoECFNCR::Estado()
{
    // An inactive driver answers without sending any command.
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TRURoECFEstado estado = estDesconhecido;
    // Command 65 decides first: "9" means a reduction is due, "1" with date "000000" means the
    // previous day is still open, and command 60's second field gives that day. The limit is 02:00
    // of the following day: a day of 15/03/2026 needs a reading X after 16/03/2026 02:00 and is
    // blocked before it.
    const QStringList dia = Executa(65);
    if (dia.value(0) == QStringLiteral("9")) {
        estado = estRequerZ;
    } else if (dia.value(0) == QStringLiteral("1") && dia.value(1) == QStringLiteral("000000")) {
        const QDate movimento = dataCurta(Executa(60).value(1));
        const QDateTime limite = movimento.isValid() ? QDateTime(movimento.addDays(1), QTime(2, 0)) : QDateTime();
        // No limit when the printer keeps no date.
        estado = !limite.isValid() || agora() > limite ? estRequerX : estBloqueada;
    }
    // Command 64 is read only when the day answer decided nothing. Its fields compare as two-digit
    // text, so a payment stage of "04" or more wins over the document type; an unlisted type stays
    // estDesconhecido.
    if (estado == estDesconhecido) {
        const QStringList doc = Executa(64);
        const QString tipo = doc.value(0);
        if (tipo == QStringLiteral("15"))
            estado = estLivre;
        else if (doc.value(1) >= QStringLiteral("04"))
            estado = estPagamento;
        else if (tipo == QStringLiteral("04"))
            estado = estVenda;
        else if (tipo == QStringLiteral("14"))
            estado = estRelatorio;
        else if (tipo == QStringLiteral("07") || tipo == QStringLiteral("09"))
            estado = estNaoFiscal;
    }
    fpEstado = estado;
    return estado;
}

QDateTime TRURoECFNCR::DataHora()
{
    // Command 12 gives ddmmyy, hhmmss and the daylight-saving flag, which is cached on every call.
    // An invalid date gives a null result, an invalid time midnight.
    const QStringList r = Executa(12);
    CacheHorarioVerao = r.value(2);
    const QDate data = dataCurta(r.value(0));
    const QTime hora = QTime::fromString(r.value(1), QStringLiteral("hhmmss"));
    return data.isValid() ? QDateTime(data, hora.isValid() ? hora : QTime(0, 0)) : QDateTime();
}

bool TRURoECFNCR::HorarioVerao()
{
    // Ativar empties this cache, so only the first question after activation, unless DataHora
    // already ran, costs a command.
    if (CacheHorarioVerao.isEmpty())
        DataHora();
    return CacheHorarioVerao == QStringLiteral("1");
}

QString TRURoECFNCR::NumCupom() { return Executa(220, {QStringLiteral("02")}).value(0); }
QString TRURoECFNCR::NumCRO() { return Executa(220, {QStringLiteral("01")}).value(0); }
QString TRURoECFNCR::NumCRZ() { return Executa(220, {QStringLiteral("03")}).value(0); }
QString TRURoECFNCR::NumCCF() { return Executa(220, {QStringLiteral("05")}).value(0); }
QString TRURoECFNCR::NumCOOInicial() { return Executa(221, {QStringLiteral("02")}).value(0); }
QString TRURoECFNCR::NumECF() { return Executa(7).value(0); }
QString TRURoECFNCR::NumSerie() { return Executa(1).value(0); }

void TRURoECFNCR::leCadastro()
{
    // One command fills all three caches; each getter reads only while its own cache is empty, so
    // a field the printer leaves blank is asked again on every call.
    const QStringList r = Executa(3, {QStringLiteral("0")});
    // The printer pads its fields with blanks.
    CacheNumLoja = r.value(0).trimmed();
    CacheCNPJ = r.value(1).trimmed();
    CacheIE = r.value(2).trimmed();
}

QString TRURoECFNCR::NumLoja()
{
    if (CacheNumLoja.isEmpty())
        leCadastro();
    return CacheNumLoja;
}

QString TRURoECFNCR::CNPJ()
{
    if (CacheCNPJ.isEmpty())
        leCadastro();
    return CacheCNPJ;
}

QString TRURoECFNCR::IE()
{
    if (CacheIE.isEmpty())
        leCadastro();
    return CacheIE;
}

QString TRURoECFNCR::NumVersao()
{
    const QStringList r = Executa(189, {QStringLiteral("0")});
    return r.value(0) + u'.' + r.value(1) + u'.' + r.value(2);
}

kv::Decimal TRURoECFNCR::valorCampo(int comando, const QString &param)
{
    // The first field holds whole cents, e.g. "000000000000001234" gives 12.34.
    return ValorCampoNCR(Executa(comando, {param}).value(0));
}

kv::Decimal TRURoECFNCR::valorDocumento(const QString &param)
{
    try {
        return valorCampo(70, param);
    } catch (const ERURoECFErro &e) {
        // Group 12 number 15 answers a document reading when no document is open; that case reads
        // as 0, and any other error propagates.
        if (MensagemDeECF(e).contains(QStringLiteral("012/015")))
            return kv::Decimal();
        throw;
    }
}

kv::Decimal TRURoECFNCR::TotalPago() { return valorDocumento(QStringLiteral("98")); }
kv::Decimal TRURoECFNCR::Subtotal() { return valorDocumento(QStringLiteral("95")); }
kv::Decimal TRURoECFNCR::GrandeTotal() { return valorCampo(69, QStringLiteral("10")); }
kv::Decimal TRURoECFNCR::TotalIsencao() { return valorCampo(69, QStringLiteral("01")); }
kv::Decimal TRURoECFNCR::TotalSubstituicaoTributaria() { return valorCampo(69, QStringLiteral("02")); }
kv::Decimal TRURoECFNCR::TotalNaoTributado() { return valorCampo(69, QStringLiteral("03")); }
kv::Decimal TRURoECFNCR::TotalDescontos() { return valorCampo(69, QStringLiteral("07")); }
kv::Decimal TRURoECFNCR::TotalAcrescimos() { return valorCampo(69, QStringLiteral("08")); }
kv::Decimal TRURoECFNCR::TotalCancelamentos() { return valorCampo(69, QStringLiteral("09")); }

kv::Decimal TRURoECFNCR::VendaBruta()
{
    // Grand total less command 71's initial total, taken as an absolute value: 1500.50 against
    // 1000.00 gives 500.50.
    const kv::Decimal inicial = valorCampo(71, QStringLiteral("10"));
    const kv::Decimal v = GrandeTotal() - inicial;
    return v < kv::Decimal() ? -v : v;
}

QDateTime TRURoECFNCR::DataMovimento()
{
    const QDate d = dataCurta(Executa(65).value(1));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

bool TRURoECFNCR::GavetaAberta() { return Executa(67).value(0) == QStringLiteral("1"); }
bool TRURoECFNCR::PoucoPapel() { return Executa(66).value(0) == QStringLiteral("1"); }
bool TRURoECFNCR::ChequePronto() { return Executa(66).value(2) == QStringLiteral("1"); }
