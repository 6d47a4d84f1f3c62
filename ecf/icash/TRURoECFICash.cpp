// The ICash protocol: frames, acknowledge, answers and their status and
// error bytes, the printer's state and the registers behind the readings.
#include "ecf/icash/TRURoECFICash.h"

#include "core/FormatSettings.h"
#include "core/RotinasNumero.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"

namespace {

// A command and a data answer both travel between STX and ETX, followed by two check characters.
constexpr char16_t STX = 0x02;
constexpr char16_t ETX = 0x03;
// FF marks the end of an answer read in ModoLeitura.
constexpr char16_t FF = 0x0C;
// The acknowledge and refusal bytes, 6 and 21, are exchanged after each frame in both directions.
constexpr int kAck = 0x06;
constexpr int kNak = 0x15;
const QString CRLF = QStringLiteral("\r\n");

// Characters `de` to `ate` (from 1) of the text.
QString trecho(const QString &texto, int de, int ate)
{
    return texto.mid(de - 1, ate - de + 1);
}

// A money field of a register: digits read as a number (0 when they are
// not one), in cents.
kv::Decimal centavos(const QString &campo)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(campo.trimmed(), &v))
        return kv::Decimal();
    return v.divide(kv::Decimal(100), 2, kv::Rounding::HalfEven);
}

} // namespace

TRURoECFICash::TRURoECFICash(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // The handshake is set only when a device exists.
    if (Device())
        Device()->SetHandShake(hsNenhum);
    // The driver sends the consumer itself: the component adds no consumer
    // lines to the closing message.
    IdentificaConsumidorRodape = true;
    fpModeloStr = QStringLiteral("ICash");
    RFDID = QStringLiteral("IC");
}

TRURoECFICash::~TRURoECFICash() = default;

// The frame is STX, the command and ETX, then the sum of the Latin-1 codes of those characters,
// STX and ETX included, as a high byte and a low byte. For 10 the sum is 2 + 49 + 48 + 3 = 102,
// which gives the check characters 0 and 102. An empty command gives an empty frame.
QString TRURoECFICash::PreparaComando(const QString &cmd)
{
    if (cmd.isEmpty())
        return QString();
    const QString corpo = QChar(STX) + cmd + QChar(ETX);
    unsigned soma = 0;
    for (const QChar c : corpo)
        soma += quint8(c.toLatin1());
    // The high byte is taken modulo 256, so sums above 65535 wrap.
    return corpo + QChar(char16_t((soma / 256) % 256)) + QChar(char16_t(soma % 256));
}

QString TRURoECFICash::TrocaNulos(const QString &texto)
{
    QString t = texto;
    // Every NUL character in the text becomes a space.
    t.replace(QChar(0), QChar(u' '));
    return t;
}

// Status 0 means no status character was received and gives no text. Any character not listed is
// shown by its numeric code, so 'Z' appears as 90.
QString TRURoECFICash::MensagemStatus(int status, const QString &modelo)
{
    switch (status) {
    case 0: return QString();
    case '0': return QStringLiteral("Em período de vendas");
    case '1': return QStringLiteral("Cupom Fiscal Aberto (Cabeçalho Impresso)");
    case '2': return QStringLiteral("Cupom Fiscal em Posição de Efetuar Venda");
    case '3': return QStringLiteral("Cupom Fiscal Totalizando Venda");
    case '4': return QStringLiteral("Cupom Fiscal Finalizando a Totalização (Formas de Pagamento)");
    case '5': return QStringLiteral("Cupom Fiscal com Totalização Finalizada");
    case '6': return QStringLiteral("Cupom Não Fiscal Aberto");
    case '7': return QStringLiteral("Cupom Não Fiscal em Posição de Efetuar Venda");
    case '8': return QStringLiteral("Cupom Não Fiscal Totalizando Venda");
    case '9': return QStringLiteral("Cupom Não Fiscal Finalizando a Totalização");
    case 'A': return QStringLiteral("Cupom Não Fiscal com Totalização Finalizada");
    case 'B': return QStringLiteral("Emitindo Relatório Gerencial");
    case 'C': return QStringLiteral("Em Intervenção Técnica");
    case 'D': return QStringLiteral("Dia já Encerrado");
    case 'E': return QStringLiteral("Obrigatório Fechar Dia");
    case 'F': return QStringLiteral("Comprovante de Crédito/Débito Aberto");
    case 'G': return QStringLiteral("Comprovante de Estorno Crédito/Débito Aberto");
    case 'H': return QStringLiteral("Fora de Período de Vendas");
    default: return QStringLiteral("Status retornado pelo ECF ") + modelo + QStringLiteral(": ") + QString::number(status);
    }
}

QString TRURoECFICash::MensagemErro(int erro, const QString &modelo)
{
    switch (erro) {
    // A blank error character means success and gives no text. The value 0, set when the answer
    // has no error character, falls to the default and is reported as an error.
    case ' ': return QString();
    case '#': return QStringLiteral("Tamanho do Comando Inválido");
    case '$': return QStringLiteral("Comando Inválido");
    case '%': return QStringLiteral("O Comando deve ser executado após zerar toda a memória");
    case '&': return QStringLiteral("Não é após Redução Z");
    case '\'': return QStringLiteral("Erro de Cupom Aberto");
    case '(': return QStringLiteral("Dados Numéricos Inválidos");
    case ')': return QStringLiteral("Data e Hora Inválida");
    case '*': return QStringLiteral("Comando já executado ou proibido");
    case '+': return QStringLiteral("Erro de Texto Inválido");
    case ',': return QStringLiteral("Erro de Sequencia de Operação");
    case '-': return QStringLiteral("Erro de Parametro Inválido");
    case '/': return QStringLiteral("Necessário Programação Prévia");
    case '@': return QStringLiteral("Jumper de Intervenção na Posição Errada");
    case 'C': return QStringLiteral("Redução Z do Dia já Realizada");
    case 'D': return QStringLiteral("Efetuar Redução Z");
    case 'O': return QStringLiteral("Erro não Definido!");
    default: return QStringLiteral("Erro retornado pelo ECF ") + modelo + QStringLiteral(": ") + QString::number(erro);
    }
}

void TRURoECFICash::Ativar()
{
    // Only a serial device is accepted.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    // After the base activation the version is read as the first command. If it is empty, or any
    // step throws, the component is deactivated before the exception goes on, so a failed Ativar
    // does not leave it active.
    try {
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
    } catch (...) {
        Desativar();
        throw;
    }
}

QString TRURoECFICash::EnviaComando_ECF(const QString &cmd)
{
    // Clears ModoLeitura on every exit, by return or by throw, so read mode set by a caller lasts
    // for this one command only.
    struct FimLeitura {
        bool &modo;
        ~FimLeitura() { modo = false; }
    } fimLeitura{ModoLeitura};

    // The results of the previous command are cleared first, so a failure leaves no stale status
    // or answer behind.
    ACK = 0;
    StatusECF = 0;
    ErroECF = 0;
    ComandoEnviado.clear();
    RespostaComando.clear();
    const QString frame = PreparaComando(cmd);
    TRURoDevice *d = Device();
    if (d)
        d->DeadLockTimeOut = 2000;
    int falhas = 0;
    while (ACK != kAck) {
        ACK = 0;
        if (d)
            d->Limpar();
        // A transmission that fails is tried again at once and does not count toward the three
        // attempts.
        if (!TransmitirComando(frame))
            continue;
        try {
            if (d) {
                try {
                    // Waits for the acknowledge byte with a limit of 1500. A read that throws is
                    // treated as no byte.
                    ACK = quint8(d->LeByte(1500));
                } catch (const std::exception &) {
                    // Nothing within the time: no acknowledge.
                    ACK = 0;
                }
            } else {
                // With no device, the acknowledge is taken as given.
                ACK = kAck;
            }
            if (ACK == 0)
                throw ERURoECFSemResposta(QStringLiteral("Impressora ") + ModeloStr()
                                          + QStringLiteral(" não responde (ACK = 0)"));
            if (ACK == kNak)
                throw ERURoECFSemResposta(QStringLiteral("Impressora ") + ModeloStr()
                                          + QStringLiteral(" não reconheceu o Comando") + CRLF
                                          + QStringLiteral(" (ACK = 21)"));
            if (ACK != kAck)
                throw ERURoECFSemResposta(QStringLiteral("Erro. Resposta da Impressora ") + ModeloStr()
                                          + QStringLiteral(" inválida") + CRLF + QStringLiteral(" (ACK = ")
                                          + QString::number(ACK) + u')');
        } catch (const ERURoECFSemResposta &e) {
            if (d)
                d->Limpar();
            // The first two failures are retried quietly after a pause of 100. From the third on,
            // each failure asks DoOnMsgRetentar, and a refusal rethrows. The counter is never
            // reset, so every later failure asks again.
            ++falhas;
            if (falhas < 3) {
                dormir(100);
                continue;
            }
            if (!DoOnMsgRetentar(MensagemDeECF(e) + CRLF + CRLF
                                     + QStringLiteral("Se o problema persistir, verifique os cabos, ou") + CRLF
                                     + QStringLiteral("experimente desligar a impressora durante 5 seg,") + CRLF
                                     + QStringLiteral("liga-la novamente, e repetir a operação..."),
                                 QStringLiteral("LerACK")))
                throw;
        }
    }

    // Only an acknowledged frame is recorded as sent. AguardaResposta then fills RespostaComando,
    // which is read just below.
    ComandoEnviado = frame;
    AguardaResposta();

    const qsizetype n = RespostaComando.size();
    // Status and error are the last two characters of a read-mode answer and the first two of any
    // other. An answer too short to reach a place leaves 0 there.
    if (ModoLeitura) {
        StatusECF = n >= 2 ? RespostaComando.at(n - 2).unicode() : 0;
        ErroECF = n >= 1 ? RespostaComando.at(n - 1).unicode() : 0;
    } else {
        StatusECF = n >= 1 ? RespostaComando.at(0).unicode() : 0;
        ErroECF = n >= 2 ? RespostaComando.at(1).unicode() : 0;
    }
    // The data keeps the characters from index 5 to n-4. Status, error, STX and the first two data
    // characters are dropped at the front, and ETX and the two check characters at the end. A
    // 12-character answer gives 4 characters; an answer of 8 or fewer gives none.
    const QString resultado = n > 8 ? RespostaComando.mid(5, n - 8) : QString();
    const QString status = MensagemStatus(StatusECF, ModeloStr());
    const QString erro = MensagemErro(ErroECF, ModeloStr());
    // Any error character other than a blank raises, and the message carries the status text as
    // well.
    if (!erro.isEmpty())
        throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr() + CRLF + CRLF
                                  + QStringLiteral("Erro..: ") + erro + CRLF + QStringLiteral("Status: ") + status);
    // A pause of IntervaloAposComando follows each successful command.
    dormir(IntervaloAposComando);
    return resultado;
}

// Called as the answer arrives and returns true when it is complete. Along the way it may
// acknowledge or refuse a data block.
bool TRURoECFICash::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    TRURoDevice *d = Device();
    if (retorno.size() == 2) {
        // Status and error alone are the whole answer of most commands, but
        // they also open the answer of a data command and may arrive in a
        // read of their own: the answer is complete only when the line stays
        // quiet for a moment after them.
        const QByteArray mais = d ? d->LeString(50) : QByteArray();
        if (mais.isEmpty())
            return true;
        retorno += QString::fromLatin1(mais);
    }
    const qsizetype n = retorno.size();
    // In read mode the answer ends when its third character from the end is FF.
    if (ModoLeitura)
        return n > 3 && retorno.at(n - 3) == QChar(FF);
    // A data answer is complete at ETX with two characters after it. The part from STX on is
    // rebuilt from its data with PreparaComando, and a match means the check characters are right.
    if (n > 8 && retorno.at(n - 3) == QChar(ETX)) {
        const QString dados = retorno.mid(3, n - 6);
        if (retorno.mid(2) == PreparaComando(dados)) {
            if (d)
                d->EnviaByte(char(kAck));
            return true;
        }
        // A damaged data block: refused, and the printer sends it again.
        retorno.clear();
        if (d) {
            d->Limpar();
            d->EnviaByte(char(kNak));
        }
    }
    return false;
}

TRURoECFEstado TRURoECFICash::Estado()
{
    // When inactive, the state is estNaoInicializada and the printer is not touched.
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // Command 10 is sent only for its status character, which is mapped below. 'C', 'G' and any
    // character not listed give estDesconhecido.
    EnviaComando(QStringLiteral("10"));
    switch (StatusECF) {
    case '0':
    case 'H': fpEstado = estLivre; break;
    case '1':
    case '2': fpEstado = estVenda; break;
    case '3':
    case '4':
    case '5': fpEstado = estPagamento; break;
    case '6':
    case '7':
    case '8':
    case '9':
    case 'A': fpEstado = estNaoFiscal; break;
    case 'B':
    case 'F': fpEstado = estRelatorio; break;
    case 'D': fpEstado = estBloqueada; break;
    case 'E': fpEstado = estRequerZ; break;
    default: fpEstado = estDesconhecido; break;
    }
    return fpEstado;
}

QString TRURoECFICash::LeRegistrador(int numero)
{
    // Command 67 is followed by the register number, written by DigitosECF to 3 places, and the
    // data part of the answer is returned.
    return EnviaComando(QStringLiteral("67") + DigitosECF(numero, 3));
}

kv::Decimal TRURoECFICash::valorRegistrador(int numero) { return centavos(LeRegistrador(numero)); }

// Characters 8 to 20 of two consecutive registers are read in cents and added, so somaPar(36)
// reads registers 36 and 37.
kv::Decimal TRURoECFICash::somaPar(int primeiro)
{
    const kv::Decimal a = centavos(trecho(LeRegistrador(primeiro), 8, 20));
    return a + centavos(trecho(LeRegistrador(primeiro + 1), 8, 20));
}

QString TRURoECFICash::NumCRO()
{
    // The value is cached: it is read once, and read again only while the cache is empty or only
    // blanks.
    if (NumCROCache.trimmed().isEmpty())
        NumCROCache = LeRegistrador(0);
    return NumCROCache;
}

QString TRURoECFICash::NumCRZ() { return LeRegistrador(1); }
// Register 2 holds the first COO in characters 1 to 6 and the current one in characters 7 to 12.
QString TRURoECFICash::NumCupom() { return trecho(LeRegistrador(2), 7, 12); }
QString TRURoECFICash::NumCOOInicial() { return trecho(LeRegistrador(2), 1, 6); }
QString TRURoECFICash::NumGNF() { return LeRegistrador(3); }
QString TRURoECFICash::NumCCF() { return LeRegistrador(4); }
QString TRURoECFICash::NumGRG() { return LeRegistrador(5); }
QString TRURoECFICash::NumCDC() { return LeRegistrador(8); }
kv::Decimal TRURoECFICash::GrandeTotal() { return valorRegistrador(9); }
kv::Decimal TRURoECFICash::VendaBruta() { return valorRegistrador(10); }
kv::Decimal TRURoECFICash::TotalCancelamentos() { return valorRegistrador(11); }
kv::Decimal TRURoECFICash::TotalDescontos() { return valorRegistrador(12); }
kv::Decimal TRURoECFICash::TotalAcrescimos() { return valorRegistrador(13); }
kv::Decimal TRURoECFICash::TotalSubstituicaoTributaria() { return somaPar(36); }
kv::Decimal TRURoECFICash::TotalIsencao() { return somaPar(38); }
kv::Decimal TRURoECFICash::TotalNaoTributado() { return somaPar(40); }

QDateTime TRURoECFICash::DataHora()
{
    // Register 81 is read as day, month, four-digit year, hour, minute and second in characters 1
    // to 14. Each part takes two digits except the year.
    const QString r = LeRegistrador(81);
    const int dia = StrToInt(trecho(r, 1, 2));
    const int mes = StrToInt(trecho(r, 3, 4));
    const int ano = StrToInt(trecho(r, 5, 8));
    const int hora = StrToInt(trecho(r, 9, 10));
    const int minuto = StrToInt(trecho(r, 11, 12));
    const int segundo = StrToInt(trecho(r, 13, 14));
    const QDate data(ano, mes, dia);
    const QTime tempo(hora, minuto, segundo);
    // Numbers that make no date or time are refused as the conversion does.
    if (!data.isValid() || !tempo.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(r.trimmed()));
    return QDateTime(data, tempo);
}

// Register 82 holds flags in characters 1 to 3. The drawer is open when the first is 1, paper is
// low when the second is 0, and summer time is on when the third is 1.
bool TRURoECFICash::GavetaAberta() { return trecho(LeRegistrador(82), 1, 1) == u"1"; }
bool TRURoECFICash::PoucoPapel() { return trecho(LeRegistrador(82), 2, 2) == u"0"; }
bool TRURoECFICash::HorarioVerao() { return trecho(LeRegistrador(82), 3, 3) == u"1"; }

QDateTime TRURoECFICash::DataMovimento()
{
    // Register 83 gives the movement date as day, month and four-digit year in characters 1 to 8.
    const QString r = LeRegistrador(83);
    TFormatSettings &f = FormatSettings();
    // The global short date format is changed for the parse. This restores it on every exit,
    // exception included.
    struct Restaura {
        TFormatSettings &f;
        QString formato;
        ~Restaura() { f.ShortDateFormat = formato; }
    } restaura{f, f.ShortDateFormat};
    f.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    const QString sep(f.DateSeparator);
    // The parts are joined with the current date separator and parsed as dd/MM/yyyy with that
    // separator, so the parse does not depend on the user's date format.
    const QDateTime dt = kv::lerDataHoraFormato(trecho(r, 1, 2) + sep + trecho(r, 3, 4) + sep + trecho(r, 5, 8),
                                                QString(f.ShortDateFormat).replace(u'/', f.DateSeparator));
    // The time part is dropped, so the result is midnight of that day.
    return QDateTime(dt.date(), QTime(0, 0));
}

QString TRURoECFICash::NumLoja()
{
    if (NumLojaCache.trimmed().isEmpty())
        NumLojaCache = LeRegistrador(85);
    return NumLojaCache;
}

QString TRURoECFICash::NumECF()
{
    if (NumECFCache.trimmed().isEmpty())
        NumECFCache = LeRegistrador(86);
    return NumECFCache;
}

QString TRURoECFICash::NumVersao()
{
    // Unlike the other caches, this one keeps a version that is only blanks; only an empty one is
    // read again.
    if (NumVersaoCache.isEmpty())
        NumVersaoCache = LeRegistrador(89);
    return NumVersaoCache;
}

QString TRURoECFICash::NumSerie() { return LeRegistrador(91); }
QString TRURoECFICash::CNPJ() { return LeRegistrador(94); }
QString TRURoECFICash::IE() { return LeRegistrador(95); }
// Command 2E is sent on every call. Characters 1 to 14 hold the subtotal and characters 29 to 42
// the amount paid, both in cents.
kv::Decimal TRURoECFICash::Subtotal() { return centavos(trecho(EnviaComando(QStringLiteral("2E")), 1, 14)); }
kv::Decimal TRURoECFICash::TotalPago() { return centavos(trecho(EnviaComando(QStringLiteral("2E")), 29, 42)); }
