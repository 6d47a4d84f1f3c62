/*
 * Drives a fiscal printer over a serial port by building byte commands, sending them and cutting
 * fixed-position fields out of the answers. PreparaComando frames each command. EnviaComando_ECF
 * reads the first byte of the answer as an error code, or checks the checksum when the answer
 * starts with ESC. TamanhoRetorno is shared state: each method sets the expected answer length
 * before sending, VerificaFimLeitura uses it to decide when a read is complete, and
 * EnviaComando_ECF resets it to 1 on every exit. The version, ECF number, user data and totals
 * answers are cached; document commands clear the totals cache. Rate, payment-form and
 * non-fiscal-voucher tables are rebuilt by querying each numbered slot.
 */
#include "ecf/schalter/TRURoECFSchalter.h"

#include "core/RotinasNumero.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/FormMsgECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/Datas.h"

#include <QMessageBox>

#include <array>
#include <initializer_list>

namespace {

// ESC opens every framed command and answer. EOT marks the end of a report read with
// TamanhoRetorno below zero.
constexpr char16_t ESC = 0x1B;
constexpr char16_t EOT = 0x04;

// A command made of bytes and text.
QString bytes(std::initializer_list<int> valores)
{
    // Each int becomes one UTF-16 unit with that value, so values up to 0xFF stay whole and
    // survive the later toLatin1 and low-byte checksum.
    QString r;
    for (int v : valores)
        r += QChar(char16_t(v));
    return r;
}

// The character at an index, a null one past the end.
QChar em(const QString &texto, qsizetype i)
{
    // The index counts from 0, unlike pos: em(r, 5) is the same character as pos(r, 6, 6). A null
    // QChar matches none of the letters the callers test, so a short answer falls to their default
    // case.
    return i < texto.size() ? texto.at(i) : QChar();
}

// Characters `de` to `ate` of an answer, counted from 1.
QString pos(const QString &texto, int de, int ate)
{
    // Example: pos(r, 29, 30) is r.mid(28, 2). A range past the end gives the part that exists,
    // possibly an empty string.
    return texto.mid(de - 1, ate - de + 1);
}

// Maps the error byte of an answer to a message. Codes that share a text get the number appended:
// 92 gives "Aliquota nao programada  Erro:(92)". Any unlisted code gives a generic text naming the
// model and the code.
QString mensagemCodigo(int codigo, const QString &modelo)
{
    const QString c = QString::number(codigo);
    switch (codigo) {
    case 2: return QStringLiteral("Impressora não responde.");
    case 65: return QStringLiteral("Comando não permitido com a Impressora EM VENDA.");
    case 68: return QStringLiteral("Cabeçalho de Venda já impresso");
    case 69: return QStringLiteral("Cabeçalho de Venda ainda não foi impresso");
    case 70: return QStringLiteral("Valor da venda do Item é inválido");
    case 73:
    case 118:
        return QStringLiteral("Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(") + c + u')';
    case 79: return QStringLiteral("Checksum errado. Comando inválido");
    case 80: return QStringLiteral("A palavra \"TOTAL\" não pode ser enviada para a Impressora");
    case 81: return QStringLiteral("Papel próximo do fim.");
    case 86: return QStringLiteral("Nao houve nenhum pagamento. Impossível fechar o cupom.");
    case 87: return QStringLiteral("Cupom já totalizado");
    case 88: return QStringLiteral("Não é possível cancelar VENDA, pois ainda não foi iniciada.");
    case 89: return QStringLiteral("Comando incompleto");
    case 90: return QStringLiteral("Cupom ainda está aberto. Termine a venda primeiro, ou cancele-a.");
    case 91: return QStringLiteral("Impossivel cancelar. Ultimo documento não é um Cupom Fiscal.");
    case 92:
    case 94:
    case 112:
        return QStringLiteral("Aliquota nao programada  Erro:(") + c + u')';
    case 99: return QStringLiteral("Impressora em Intervenção Técnica");
    case 100: return QStringLiteral("Impressora em periodo de Venda. É necessário a impressão de uma REDUÇAO Z");
    case 101: return QStringLiteral("Comando permitido somente sob Intervenção Técnica");
    case 102: return QStringLiteral("Desconto Inválido, Item já possui desconto");
    case 103: return QStringLiteral("Número de linhas comerciais excedido (8)");
    case 107: return QStringLiteral("Comando inexistente");
    case 108: return QStringLiteral("Não houve fechamento do dia Efetue uma Redução Z");
    case 110:
    case 133:
        return QStringLiteral("Data/Hora Inválida (") + c + u')';
    case 111:
    case 116:
    case 147:
        return QStringLiteral("Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e "
                              "após a Redução Z. (Horario de verão) Erro: (")
               + c + u')';
    case 113:
        return QStringLiteral("Fechamento do dia anterior não foi realizado. Efetue uma REDUÇÃO Z para imprimir as "
                              "Vendas de HOJE.");
    case 114:
        return QStringLiteral("Dia já foi fechado (REDUÇÃO Z). Impossível vender hoje Impressora bloqueada até amanha");
    case 115: return QStringLiteral("Dia já foi fechado REDUÇÃO Z já foi efetuada");
    case 126: return QStringLiteral("Comando fora da sequencia");
    case 132: return QStringLiteral("Houve uma queda de energia");
    case 136:
    case 141:
        return QStringLiteral("Parâmetros de Venda de Produtos errados (") + c + u')';
    case 137: return QStringLiteral("Valor da Venda muito alto");
    case 138:
    case 148:
        return QStringLiteral("Relógio fora de operação (") + c + QStringLiteral("). Será necessária uma Intervenção Técnica.");
    case 144: return QStringLiteral("Cupom Vinculado Pendente. Utilize a rotina CorrigeEstadoErro");
    case 146: return QStringLiteral("Não há Cupom Vinculado pendente");
    case 149: return QStringLiteral("Nenhuma forma de pagamento foi programada");
    default: return QStringLiteral("Erro na impressora ") + modelo + QStringLiteral(" (") + c + u')';
    }
}

// A position text as an index within [0, maximo], or -1.
int posicaoValida(const QString &posicao, int maximo)
{
    // A position that is empty, not a number or out of range gives -1, which the Programa* methods
    // read as "take the first free slot". " 07" with maximo 15 gives 7; "16" gives -1.
    bool ok = false;
    const int n = posicao.trimmed().toInt(&ok);
    return ok && n >= 0 && n <= maximo ? n : -1;
}

// The shortest decimal text of a value, with "." as its point.
QString textoCurto(const kv::Decimal &valor)
{
    return valor.toString();
}

} // namespace

TRURoECFSchalter::TRURoECFSchalter(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // The parity and handshake are only set when a device already exists. Ativar sets the
    // handshake again before it connects.
    if (Device()) {
        Device()->Parity = pEven;
        Device()->SetHandShake(hsRTS_CTS);
    }
    // 48 columns is the width linhaTexto and FechaCupom fit text to.
    Colunas = 48;
    fpModeloStr = QStringLiteral("Schalter");
    RFDID = QStringLiteral("SC");
}

TRURoECFSchalter::~TRURoECFSchalter() = default;

QString TRURoECFSchalter::PreparaComando(const QString &cmd)
{
    // An empty command frames to nothing.
    if (cmd.isEmpty())
        return QString();
    // Commands starting with 'n' are text lines, from linhaTexto and the "n" prefix given to
    // ImprimirLinhaALinha. They go out as ESC, text and CR, with no checksum.
    if (cmd.startsWith(u'n'))
        return QChar(ESC) + cmd + QChar(u'\r');
    QString frame = QString(QChar(ESC)) + QChar(u'f') + cmd;
    unsigned soma = 0;
    for (QChar c : frame)
        soma += c.unicode() & 0xFF;
    // The checksum byte makes the low bytes of the whole frame sum to a multiple of 256. If ESC,
    // 'f' and the command sum to 416, then 416 % 256 = 160 and 96 is appended (total 512). The
    // outer % 256 turns a sum already divisible by 256 into 0 rather than 256.
    frame += QChar(char16_t((256 - soma % 256) % 256));
    return frame;
}

QString TRURoECFSchalter::EnviaComando_ECF(const QString &cmd)
{
    // Restores the one-byte default on return or throw, so a command that sets no length expects
    // one byte.
    struct Volta {
        int &tamanho;
        ~Volta() { tamanho = 1; }
    } volta{TamanhoRetorno};

    // The answer is read from RespostaComando after this call.
    TransmiteEAguarda(PreparaComando(cmd));

    // An empty answer counts as a single 0 byte, meaning no error, and the empty RespostaComando
    // is returned.
    const QString resposta = RespostaComando.isEmpty() ? QString(QChar(0)) : RespostaComando;
    int codigo = resposta.at(0).unicode() & 0xFF;
    // In a report read, the first character is report text, not a code. It is only treated as a
    // code when it is the whole answer, the same lone-byte case VerificaFimLeitura accepts as
    // complete.
    if (TamanhoRetorno < 0 && resposta.size() != 1)
        codigo = 0;
    QString erro;
    if (codigo == ESC) {
        // An answer in the form ESC 'f' body checksum is rebuilt from its body. Any difference in
        // the header or the final byte shows a corrupt answer.
        if (PreparaComando(resposta.mid(2, resposta.size() - 3)) != resposta)
            erro = QStringLiteral("CheckSum do Retorno não é válido.");
    } else if (codigo != 0) {
        erro = mensagemCodigo(codigo, ModeloStr());
    }
    if (!erro.isEmpty()) {
        const QString mensagem = QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                                 + QStringLiteral("\n\n") + erro;
        // Code 81 is the paper-near-end message. It raises the paper event and returns the answer
        // instead of throwing, and skips the pause after the command.
        if (codigo == 81) {
            DoOnErrorSemPapel();
            return RespostaComando;
        }
        throw ERURoECFSemResposta(mensagem);
    }
    // The pause after a command only follows a successful answer; errors leave by the throw above.
    dormir(IntervaloAposComando);
    return RespostaComando;
}

// Called with the answer read so far, to tell whether reading may stop. A negative TamanhoRetorno
// selects report mode. That mode needs an EOT in the last three characters, or a lone error byte,
// and no bytes waiting on the device. It sleeps 100 ms each time it says no, which paces the
// polling loop.
bool TRURoECFSchalter::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    if (TamanhoRetorno < 0) {
        const bool nadaEsperando = !Device() || Device()->BytesParaLer() == 0;
        const bool eot = !retorno.isEmpty() && retorno.right(3).contains(QChar(EOT));
        // A report refused ends in its one error byte, with no EOT: without
        // this the refusal would be waited out as a silent printer.
        const bool erro = retorno.size() == 1 && retorno.at(0) != QChar(ESC) && retorno.at(0) != QChar(EOT);
        const bool completo = (eot || erro) && nadaEsperando;
        if (!completo)
            dormir(100);
        return completo;
    }
    // In fixed-length mode, the expected count or more ends the read.
    if (retorno.size() >= TamanhoRetorno)
        return true;
    // A single non-ESC byte when more was expected is an error code. For example, leE0 expects 73
    // characters but gets the one byte 65, and EnviaComando_ECF then reports "EM VENDA". A lone
    // ESC is the start of a framed answer, so reading goes on.
    if (TamanhoRetorno != 1 && retorno.size() == 1 && retorno.at(0) != QChar(ESC)) {
        AguardaImpressao = false;
        return true;
    }
    return false;
}

bool TRURoECFSchalter::VerificaFimImpressao(QDateTime &)
{
    // Printing counts as finished once the printer answers a full status query.
    return EmLinhaRapido();
}

bool TRURoECFSchalter::EmLinhaRapido()
{
    // An offline printer makes the caller poll again after 100 ms.
    if (!EmLinha(1)) {
        dormir(100);
        return false;
    }
    if (!Device())
        return true;
    // The status query here goes straight to the device, bypassing EnviaComando_ECF, so there is
    // no error mapping, no pause and no guard. That is why TamanhoRetorno is set to 8 here and put
    // back to 1 by hand below.
    TamanhoRetorno = 8;
    QString lido;
    QDateTime limite;
    try {
        Device()->Limpar();
        Device()->EnviaString(PreparaComando(bytes({0xDF, 0x20, 0x20})).toLatin1());
        dormir(100);
    } catch (const std::exception &) {
        // The status is asked again at the next poll.
    }
    // At most ten reads. A lone error byte also ends the loop, since VerificaFimLeitura accepts it
    // as complete.
    for (int i = 0; i < 10 && !VerificaFimLeitura(lido, limite); ++i) {
        try {
            lido += QString::fromLatin1(Device()->LePacote(100));
        } catch (const std::exception &) {
            // Nothing came this time.
        }
    }
    const bool completo = VerificaFimLeitura(lido, limite);
    TamanhoRetorno = 1;
    return completo;
}

void TRURoECFSchalter::Ativar()
{
    // Only a serial device is accepted, and the check comes before the base class connects.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    Device()->SetHandShake(hsRTS_CTS);
    TRURoECFClass::Ativar();
    // Cached answers from a printer connected earlier must not outlive the new connection.
    CacheVersao.clear();
    CacheNumECF.clear();
    CacheDadosUsuario.clear();
    CacheTotalizadores.clear();
    TamanhoRetorno = 1;
    try {
        // Reading the serial number is the check that the printer answers. A blank number or any
        // failure disconnects and rethrows, so the object is not left active.
        if (NumSerie().trimmed().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
    } catch (...) {
        Desativar();
        throw;
    }
}

// ---- Readings ----

QString TRURoECFSchalter::status()
{
    // The answer has 8 characters. Callers read index 3 (a parameter for LeDadosUsuario), index 5
    // (the state letter) and the flag bits at index 6.
    TamanhoRetorno = 8;
    return EnviaComando(bytes({0xDF, 0x20, 0x20}));
}

QString TRURoECFSchalter::leE0()
{
    // Each call queries the printer again. Only NumECF keeps its slice. DataHora, NumCupom,
    // NumECF, Subtotal, GrandeTotal and Estado all cut fields from this 73-character answer.
    TamanhoRetorno = 73;
    return EnviaComando(bytes({0xE0, 0x20, 0x20}));
}

QString TRURoECFSchalter::leE4()
{
    // NumVersao checks this answer for the header ESC 'f' 0xE4, so its positions count those
    // framing characters.
    TamanhoRetorno = 53;
    return EnviaComando(bytes({0xE4, 0x20, 0x20}));
}

TRURoECFEstado TRURoECFSchalter::Estado()
{
    // Without a connection, the state is returned without sending anything.
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // EmPagamento is set by SubtotalizaCupom and EfetuaPagamento, and cleared by AbreCupom and
    // totaisZerados. While it is set, no query is made.
    if (EmPagamento) {
        fpEstado = estPagamento;
        return fpEstado;
    }
    const QChar letra = em(status(), 5);
    // A missing or unlisted letter leaves estLivre.
    TRURoECFEstado estado = estLivre;
    if (letra == u'A' || letra == u'Z')
        estado = estVenda;
    else if (letra == u'c')
        estado = estDesconhecido;
    else if (letra == u'q')
        estado = estRequerZ;
    else if (letra == u's')
        estado = estBloqueada;
    else if (letra == u'z')
        estado = estRelatorio;
    else if (letra == u'{' || letra == u'|')
        estado = estPagamento;
    // A sale state needs a second query. A '0' at index 7 of leE0 turns it into estNaoFiscal.
    if (estado == estVenda && em(leE0(), 7) == u'0')
        estado = estNaoFiscal;
    fpEstado = estado;
    return fpEstado;
}

bool TRURoECFSchalter::GavetaAberta()
{
    // Bit 0x08 of the character at index 6 of the status answer; PoucoPapel tests bit 0x02 of the
    // same character.
    return (em(status(), 6).unicode() & 0x08) != 0;
}

bool TRURoECFSchalter::PoucoPapel()
{
    return (em(status(), 6).unicode() & 0x02) != 0;
}

QDateTime TRURoECFSchalter::DataHora()
{
    const QString r = leE0();
    // Positions 17 to 30 hold hh mm ss dd ? MM ? yy. The two-digit year is placed in the 2000s, so
    // "24" gives 2024.
    const int ano = 2000 + StrToInt(pos(r, 29, 30));
    const QDate data(ano, StrToInt(pos(r, 26, 27)), StrToInt(pos(r, 23, 24)));
    const QTime hora(StrToInt(pos(r, 17, 18)), StrToInt(pos(r, 19, 20)), StrToInt(pos(r, 21, 22)));
    // Fields that read but make no real date or time, such as month 13, throw with the raw text of
    // positions 17 to 30.
    if (!data.isValid() || !hora.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(pos(r, 17, 30)));
    return QDateTime(data, hora);
}

QString TRURoECFSchalter::NumCupom()
{
    QString r;
    // Up to three tries. The third failure is rethrown.
    for (int tentativa = 1;; ++tentativa) {
        try {
            r = leE0();
            break;
        } catch (...) {
            if (tentativa >= 3)
                throw;
        }
    }
    int coo = StrToInt(pos(r, 9, 14));
    // When index 7 is '2' and the printer is not in a sale, the counter at positions 9 to 14 is
    // reduced by one: 000124 gives 123. Estado here sends more commands.
    if (em(r, 7) == u'2' && Estado() != estVenda)
        --coo;
    return DigitosECF(coo, 6);
}

QString TRURoECFSchalter::NumECF()
{
    // A blank cache is retried on the next call, and Ativar empties it.
    if (CacheNumECF.trimmed().isEmpty())
        CacheNumECF = pos(leE0(), 4, 7);
    return CacheNumECF;
}

kv::Decimal TRURoECFSchalter::Subtotal()
{
    return LeValorECF(pos(leE0(), 31, 51));
}

kv::Decimal TRURoECFSchalter::GrandeTotal()
{
    return LeValorECF(pos(leE0(), 55, 72));
}

QString TRURoECFSchalter::NumSerie()
{
    return pos(leE4(), 36, 45).trimmed();
}

QString TRURoECFSchalter::NumVersao()
{
    if (CacheVersao.isEmpty()) {
        try {
            const QString r = leE4();
            // Only an answer with the expected header sets the cache. Otherwise it stays empty and
            // the next call asks again. A thrown error fixes it at "2.04".
            if (r.startsWith(QString(QChar(ESC)) + u'f' + QChar(char16_t(0xE4))))
                CacheVersao = pos(r, 31, 34);
        } catch (const std::exception &) {
            CacheVersao = QStringLiteral("2.04");
        }
        // The dot becomes a comma before caching, and versao() reads that text with
        // LeNumeroDigitado.
        CacheVersao.replace(u'.', u',');
    }
    return CacheVersao;
}

double TRURoECFSchalter::versao()
{
    kv::Decimal v;
    // Unreadable text gives 0.0, which takes the old-version path everywhere: > 3 in AbreCupom,
    // VendeItem, EfetuaPagamento and the tables, and >= 3 in AchaICMSAliquota.
    return kv::LeNumeroDigitado(NumVersao().trimmed(), &v) ? v.toDouble() : 0.0;
}

QString TRURoECFSchalter::LeDadosUsuario()
{
    if (CacheDadosUsuario.isEmpty()) {
        // The low byte at index 3 of the status answer is sent back as two digits with the 0xE5
        // command. The 268-character answer stays cached until Ativar.
        const int parametro = em(status(), 3).unicode() & 0xFF;
        TamanhoRetorno = 268;
        CacheDadosUsuario = EnviaComando(QChar(char16_t(0xE5)) + DigitosECF(parametro, 2), 60);
    }
    return CacheDadosUsuario;
}

// NumLoja, CNPJ and IE are slices of the cached user-data answer.
QString TRURoECFSchalter::NumLoja() { return pos(LeDadosUsuario(), 151, 154); }
QString TRURoECFSchalter::CNPJ() { return pos(LeDadosUsuario(), 161, 178); }
QString TRURoECFSchalter::IE() { return pos(LeDadosUsuario(), 180, 194); }

QString TRURoECFSchalter::LeTotalizadores()
{
    if (CacheTotalizadores.isEmpty()) {
        // The 748-character answer is cached. Every document method that changes totals clears it,
        // so the slices below read fresh values after a sale.
        TamanhoRetorno = 748;
        CacheTotalizadores = EnviaComando(bytes({0x12, 0x20}), 5);
    }
    return CacheTotalizadores;
}

kv::Decimal TRURoECFSchalter::valorTotalizador(int de, int ate)
{
    return LeValorECF(pos(LeTotalizadores(), de, ate));
}

QString TRURoECFSchalter::NumCRO() { return pos(LeTotalizadores(), 16, 19); }

QString TRURoECFSchalter::NumCRZ()
{
    try {
        // The counter at positions 4 to 7 minus one: "0012" gives "0011". A failed read or
        // conversion gives "0000".
        return DigitosECF(StrToInt(pos(LeTotalizadores(), 4, 7)) - 1, 4);
    } catch (const std::exception &) {
        return QStringLiteral("0000");
    }
}

QDateTime TRURoECFSchalter::DataMovimento()
{
    try {
        // Qt reads "yy" as a year in the 1900s, so 100 years are added: "05/03/24" parses as 1924
        // and becomes 2024.
        const QDate d = QDate::fromString(pos(LeTotalizadores(), 8, 15), QStringLiteral("dd/MM/yy"));
        if (d.isValid())
            return QDateTime(d.addYears(d.year() < 2000 ? 100 : 0), QTime(0, 0));
    } catch (const std::exception &) {
        // The printer's date stands in for a movement date it cannot give.
    }
    // When the totals answer gives no valid date, the printer's clock date at midnight is used.
    // That read may itself throw.
    return QDateTime(DataHora().date(), QTime(0, 0));
}

QString TRURoECFSchalter::NumCOOInicial() { return pos(LeTotalizadores(), 20, 25); }
kv::Decimal TRURoECFSchalter::TotalCancelamentos() { return valorTotalizador(38, 58); }
kv::Decimal TRURoECFSchalter::TotalDescontos() { return valorTotalizador(59, 79); }
kv::Decimal TRURoECFSchalter::TotalAcrescimos() { return valorTotalizador(80, 100); }
kv::Decimal TRURoECFSchalter::VendaBruta() { return valorTotalizador(101, 121); }
kv::Decimal TRURoECFSchalter::TotalSubstituicaoTributaria() { return valorTotalizador(122, 139); }
kv::Decimal TRURoECFSchalter::TotalIsencao() { return valorTotalizador(140, 157); }
kv::Decimal TRURoECFSchalter::TotalNaoTributado() { return valorTotalizador(158, 175); }

int TRURoECFSchalter::NumUltimoItem()
{
    // Outside a sale, 0 is returned without querying the item counter.
    if (Estado() != estVenda)
        return 0;
    // The answer's length is not documented; positions 6 to 8 and the
    // closing byte make at least nine.
    TamanhoRetorno = 9;
    return StrToInt(pos(EnviaComando(bytes({0xE8, 0x20, 0x20})), 6, 8));
}

// ---- Documents ----

QString TRURoECFSchalter::operador() const
{
    // The operator name fitted to 8 columns. It is appended to the close, cancel, report and
    // reduction commands.
    return ColunasECF(Operador, 8);
}

// Run after an item, a close or a cancel. It zeroes the paid sum and clears EmPagamento, so Estado
// asks the printer again, and it drops the totals cache.
void TRURoECFSchalter::totaisZerados()
{
    TotalPagoAcumulado = kv::Decimal();
    EmPagamento = false;
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::linhaTexto(const QString &texto)
{
    // The "n" prefix makes PreparaComando send the unframed text form.
    EnviaComando(QStringLiteral("n") + ColunasECF(texto, Colunas));
}

void TRURoECFSchalter::enviaConsumidor(const QString &documento, int timeOutMinimo)
{
    // Both layouts are 32 characters. A document longer than 11 characters fills an 18-column
    // field after 2 spaces, followed by 11 spaces (1+2+18+11). A shorter one gets 20 spaces, then
    // 11 columns (1+20+11).
    const QString cmd = documento.size() > 11
                            ? QChar(char16_t(0x05)) + QString(2, u' ') + ColunasECF(documento, 18) + QString(11, u' ')
                            : QChar(char16_t(0x05)) + QString(20, u' ') + ColunasECF(documento, 11);
    AguardaImpressao = true;
    EnviaComando(cmd, timeOutMinimo);
}

void TRURoECFSchalter::AbreCupom()
{
    TamanhoRetorno = 1;
    // Putting the last low-paper warning at the zero date starts its timing over for the new
    // document.
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
    AguardaImpressao = true;
    EnviaComando(bytes({0x01, 0x92}), 10);
    TotalPagoAcumulado = kv::Decimal();
    EmPagamento = false;
    AguardaImpressao = true;
    const double v = versao();
    if (v > 3) {
        const QString documento = Consumidor.Documento().trimmed();
        // The timeout is cut to 1 while the identification prints, so the send fails fast into the
        // wait loop below. Every exit from this block restores the saved value.
        const int salvo = TimeOut();
        SetTimeOut(1);
        if (!documento.isEmpty()) {
            try {
                enviaConsumidor(documento, 0);
            } catch (const std::exception &) {
                // The printer stops answering while it prints the
                // identification: wait until it answers again, though not
                // for ever (a printer that never comes back must not hold
                // the cash desk).
                const QDateTime limite = agora().addSecs(std::max(salvo, 1) * 20);
                for (;;) {
                    try {
                        // NumCupom already retries three times. Each failure here is swallowed
                        // until the limit passes, and then it is rethrown.
                        const QString coo = NumCupom();
                        if (!coo.isEmpty() && Estado() != estDesconhecido)
                            break;
                    } catch (const std::exception &) {
                        if (agora() > limite) {
                            SetTimeOut(salvo);
                            throw;
                        }
                    }
                    // One that answers, but never in a state we know, is
                    // given up at the same limit.
                    if (agora() > limite) {
                        SetTimeOut(salvo);
                        throw ERURoECFSemResposta(
                            QStringLiteral("A impressora %1 não voltou a um estado conhecido depois da "
                                           "identificação do consumidor")
                                .arg(ModeloStr()));
                    }
                    dormir(200);
                }
            }
        }
        SetTimeOut(salvo);
        // Marked as sent only when a document went out and there is no name or address to add.
        Consumidor.SetEnviado(!documento.isEmpty() && Consumidor.Nome().trimmed().isEmpty()
                              && Consumidor.Endereco().trimmed().isEmpty());
    } else if (v > 2.04) {
        linhaTexto(QStringLiteral("Item  Codigo      Descricao"));
        linhaTexto(QStringLiteral("                    Qtd            Preco"));
    }
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                 const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                                 const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                                 const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Quantities above 99999 and per-item surcharges are refused before anything is sent.
    if (qtd > kv::Decimal(99999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 99999."));
    if (valorDescontoAcrescimo > kv::Decimal() && descontoAcrescimo.toUpper() == QStringLiteral("A"))
        throw ERURoECFCMDInvalido(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não permite Acréscimo por Item"));
    TamanhoRetorno = 1;
    QString cmd;
    if (versao() > 3) {
        QString q = textoCurto(qtd);
        // A quantity longer than 7 characters is rounded half-even to fit: "123.45678" has its
        // point at 3, so it keeps 7 - 4 = 3 decimals and becomes "123.457".
        if (q.size() > 7) {
            const int ponto = int(q.indexOf(u'.'));
            const int casas = ponto < 0 ? 0 : std::max(0, 7 - (ponto + 1));
            q = textoCurto(qtd.round(casas, kv::Rounding::HalfEven));
        }
        q.replace(u'.', u',');
        // The comma form is padded with leading zeros to 7 characters: "1.5" becomes "00001,5".
        q = q.rightJustified(7, u'0', true);
        const QString preco = textoCurto(valorUnitario);
        const qsizetype ponto = preco.indexOf(u'.');
        // A price with up to two decimals is sent in hundredths, and one with more in thousandths.
        // The digit 2 or 3 before the 9-digit value says which: 1.999 is sent as "3" and the value
        // scaled by 1000.
        const int casas = ponto < 0 || preco.size() - ponto - 1 <= 2 ? 2 : 3;
        cmd = QChar(char16_t(0xD0)) + QString(4, u' ') + ColunasECF(codigo, 13) + u' ' + ColunasECF(descricao, 62) + q
              + u'x' + ColunasECF(unidade, 2) + QString(9, u' ') + QString::number(casas)
              + ValorDigitosECF(valorUnitario, casas == 2 ? 100 : 1000, 9) + aliquotaICMS;
    } else {
        const QString q = QString::asprintf("%9s", qtd.format(u"##,##0.00").toLatin1().constData());
        const QString p = QString::asprintf("%10s", valorUnitario.format(u"###,##0.00").toLatin1().constData());
        // The old layout sends the item total in cents as 10 digits: 2 × 1.50 gives 300, printed
        // as "0000000300" by %.10lld.
        const qint64 total = qtd.multiply(valorUnitario).multiply(kv::Decimal(100), 0).toInt64();
        cmd = QChar(char16_t(0xD6)) + ColunasECF(codigo, 10) + ColunasECF(descricao, 48) + q + p
              + QString::asprintf("%.10lld", static_cast<long long>(total)) + aliquotaICMS;
    }
    EnviaComando(cmd);
    totaisZerados();
    if (valorDescontoAcrescimo > kv::Decimal()) {
        // With "%", 2 units at 1.50 and 10 give 30 cents, which is 10% of 3.00. A fixed discount
        // of 0.50 becomes 50. Either is rounded half-even to a whole number and sent as 9 digits.
        const kv::Decimal desconto = tipoDescontoAcrescimo == QStringLiteral("%")
                                         ? valorUnitario.multiply(qtd).multiply(valorDescontoAcrescimo)
                                         : valorDescontoAcrescimo * kv::Decimal(100);
        // For "%" the percentage of the item total is already in cents.
        EnviaComando(bytes({0xD3, 0x03, 0x20, 0x00}) + QString(65, u' ')
                     + DigitosECF(desconto.round(0, kv::Rounding::HalfEven).toInt64(), 9));
    }
}

void TRURoECFSchalter::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    // The subtotal command goes first. A zero adjustment sends nothing more.
    EnviaComando(bytes({0xD1, 0x20}));
    // A negative value is sent as a discount of its absolute amount, and a positive one as a
    // surcharge; both are in hundredths in 10 digits.
    if (descontoAcrescimo < kv::Decimal()) {
        AguardaImpressao = true;
        EnviaComando(bytes({0xD9, 0x00, 0x00}) + ColunasECF(QStringLiteral("Desconto:"), 25)
                     + ValorDigitosECF(descontoAcrescimo.abs(), 100, 10));
    } else if (descontoAcrescimo > kv::Decimal()) {
        AguardaImpressao = true;
        EnviaComando(bytes({0xD9, 0x01, 0x00}) + ColunasECF(QStringLiteral("Acrescimo:"), 25)
                     + ValorDigitosECF(descontoAcrescimo, 100, 10));
    }
    TotalPagoAcumulado = kv::Decimal();
    CacheTotalizadores.clear();
    // From here, Estado reports payment without asking the printer, until a close or cancel runs
    // totaisZerados.
    EmPagamento = true;
}

void TRURoECFSchalter::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                       const QString &observacao, bool, int)
{
    TamanhoRetorno = 1;
    const bool nova = versao() > 3;
    // Newer versions take up to 48 characters, sent afterwards as a text line, and flag in the
    // command that a note follows. Older ones keep 10 characters that are never sent, and get no
    // payment code.
    const QString nota = observacao.left(nova ? 48 : 10);
    AguardaImpressao = true;
    if (nova)
        EnviaComando(bytes({0xD5, 0x00, nota.isEmpty() ? 0x00 : 0x01, 0x00}) + QString(10, u' ') + codFormaPagto
                         + ValorDigitosECF(valor, 100, 10),
                     5);
    else
        EnviaComando(bytes({0xD5, 0x00, 0x00, 0x00}) + QString(12, u' ') + ValorDigitosECF(valor, 100, 10), 5);
    // The running paid sum that CancelaCupom later compares with the subtotal.
    TotalPagoAcumulado += valor;
    EmPagamento = true;
    CacheTotalizadores.clear();
    if (nova && !nota.isEmpty()) {
        AguardaImpressao = true;
        linhaTexto(nota);
    }
}

void TRURoECFSchalter::FechaCupom(const QString &observacao, int)
{
    TamanhoRetorno = 1;
    // The observation is fitted to at most 8 lines of Colunas width. A trailing newline is dropped
    // so no blank line is printed.
    QString mensagem = AjustaLinhasECF(observacao, Colunas, 8);
    if (mensagem.endsWith(u'\n'))
        mensagem.chop(1);
    if (!mensagem.isEmpty())
        ImprimirLinhaALinha(mensagem, QStringLiteral("n"));
    AguardaImpressao = true;
    EnviaComando(bytes({0x06, 0x20, 0x20}) + operador(), 10);
    totaisZerados();
    // 0 selects LinhasEntreCupons.
    PulaLinhas(0);
}

void TRURoECFSchalter::CancelaCupom(int)
{
    TamanhoRetorno = 1;
    const TRURoECFEstado estado = Estado();
    // In a sale, one cancel command with the operator is enough.
    if (estado == estVenda) {
        AguardaImpressao = true;
        EnviaComando(bytes({0x07, 0x20, 0x20}) + operador() + QString(4, u' '), 15);
    } else {
        if (estado == estPagamento) {
            try {
                const kv::Decimal subtotal = Subtotal();
                // If the coupon is being paid and less than the subtotal has been paid, the rest
                // is paid first so the coupon can close. Subtotal 10.00 with 4.00 paid pays 6.00,
                // using the first form whose description starts with "DINHEIRO", or else the first
                // form.
                if (subtotal > kv::Decimal() && subtotal > TotalPago()) {
                    TRURoECFFormaPagamento *forma = nullptr;
                    TRURoECFFormasPagamento *formas = GetFormasPagamento();
                    for (int i = 0; i < formas->Count() && !forma; ++i)
                        if (formas->Objects(i)->Descricao.toUpper().startsWith(QStringLiteral("DINHEIRO")))
                            forma = formas->Objects(i);
                    if (!forma && formas->Count() > 0)
                        forma = formas->Objects(0);
                    if (forma)
                        EfetuaPagamento(forma->Indice, subtotal - TotalPago(), QStringLiteral("CUPOM SERA CANCELADO"),
                                        false, 0);
                }
            } catch (const std::exception &) {
                // Closing may still work; the cancellation below says the rest.
            }
            AguardaImpressao = true;
            // The coupon is closed before the second cancel command; any earlier failure was
            // ignored.
            EnviaComando(bytes({0x06, 0x20, 0x20}) + operador(), 15);
        }
        AguardaImpressao = true;
        EnviaComando(bytes({0xC7, 0x20, 0x20}) + operador(), 15);
    }
    totaisZerados();
    PulaLinhas(0);
    // Closes any report or voucher the status still shows as open.
    FechaRelatorio();
}

void TRURoECFSchalter::CancelaItemVendido(int numItem)
{
    TamanhoRetorno = 1;
    // The item number as 4 digits, followed by 30 spaces.
    EnviaComando(QChar(char16_t(0xD4)) + DigitosECF(numItem, 4) + QString(30, u' '));
}

void TRURoECFSchalter::AbreNaoFiscal(const QString &cpfCnpj, const QString &, const QString &)
{
    TamanhoRetorno = 1;
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
    AguardaImpressao = true;
    // The same opening command as AbreCupom, followed by the non-fiscal one.
    EnviaComando(bytes({0x01, 0x92}), 10);
    AguardaImpressao = true;
    EnviaComando(bytes({0xDD, 0x20}), 5);
    const QString documento = cpfCnpj.trimmed();
    // The payment state is reset only when a document is sent.
    if (!documento.isEmpty()) {
        TotalPagoAcumulado = kv::Decimal();
        EmPagamento = false;
        enviaConsumidor(documento, 5);
    }
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs)
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    // The text is fitted to 78 columns and the value sent in hundredths as 9 digits, followed by
    // the voucher code.
    EnviaComando(QChar(char16_t(0xD6)) + ColunasECF(obs, 78) + ValorDigitosECF(valor, 100, 9) + codCNF, 5);
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::AbreRelatorioGerencial(int)
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    // The operator name follows the command byte. 35 is passed as the wait value.
    EnviaComando(QChar(char16_t(0x10)) + operador(), 35);
}

void TRURoECFSchalter::LinhaRelatorioGerencial(const QString &linha, int)
{
    TamanhoRetorno = 1;
    // Each line goes out with the "n" prefix, as unframed text.
    ImprimirLinhaALinha(linha, QStringLiteral("n"));
}

void TRURoECFSchalter::LinhaCupomVinculado(const QString &linha)
{
    // Lines of a linked coupon use the same text path as a report.
    LinhaRelatorioGerencial(linha, 0);
}

void TRURoECFSchalter::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto,
                                          const QString &codComprovanteNaoFiscal, const kv::Decimal &valor)
{
    // The payment form must exist, and the voucher is the one named or else the one linked to the
    // form. It must allow a linked coupon. Each failed check throws before anything is sent.
    if (!AchaFPGIndice(codFormaPagto))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + codFormaPagto + QStringLiteral(" não foi cadastrada."));
    TRURoECFComprovanteNaoFiscal *cnf = nullptr;
    if (!codComprovanteNaoFiscal.trimmed().isEmpty()) {
        cnf = AchaCNFIndice(codComprovanteNaoFiscal);
        if (!cnf)
            throw ERURoECFErro(QStringLiteral("Comprovante NÃO Fiscal: ") + codComprovanteNaoFiscal
                               + QStringLiteral(" não cadastrado."));
    } else {
        cnf = AchaCNFFormaPagamento(codFormaPagto);
        if (!cnf)
            throw ERURoECFErro(QStringLiteral("Não existe nenhum Comprovante NÃO Fiscal  associado a Forma de Pagamento: ")
                               + codFormaPagto);
    }
    if (!cnf->PermiteVinculado)
        throw ERURoECFErro(QStringLiteral("O Comprovante não Fiscal: ") + cnf->Descricao
                           + QStringLiteral(" não permite Cupom NÃO Fiscal Vinculado"));
    // "123" becomes "000123".
    const QString numero = coo.trimmed().rightJustified(6, u'0');
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    EnviaComando(bytes({0x01, 0x92}), 10);
    // The COO, the voucher index and the value in hundredths as 9 digits, after the same opening
    // command as a coupon.
    EnviaComando(QChar(char16_t(0xDE)) + numero + cnf->Indice + ValorDigitosECF(valor, 100, 9), 10);
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::FechaRelatorio()
{
    AguardaImpressao = true;
    const QChar letra = em(status(), 5);
    // Z, z and | are the letters Estado maps to sale, report and payment. With any other letter,
    // only the status query is sent.
    if (letra == u'Z' || letra == u'z' || letra == u'|') {
        TamanhoRetorno = 1;
        AguardaImpressao = true;
        EnviaComando(bytes({0x06, 0x20, 0x20}) + operador(), 10);
        PulaLinhas(LinhasEntreCupons);
    }
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::PulaLinhas(int numLinhas)
{
    TamanhoRetorno = 1;
    // 0 means LinhasEntreCupons. The count is sent as 2 digits after "1".
    EnviaComando(QChar(char16_t(0xEC)) + QStringLiteral("1") + DigitosECF(numLinhas == 0 ? LinhasEntreCupons : numLinhas, 2));
}

void TRURoECFSchalter::AbreGaveta()
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    EnviaComando(bytes({0xFA, 0x20, 0x20}));
    dormir(100);
}

void TRURoECFSchalter::LeituraX()
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    EnviaComando(QChar(char16_t(0x14)) + operador(), 35);
    // A feed of LinhasEntreCupons follows the reading.
    PulaLinhas(0);
}

void TRURoECFSchalter::LeituraXSerial(QStringList &linhas)
{
    linhas.clear();
    // No report is printed. The cached 748-character totals answer is split on CRLF.
    linhas = LeTotalizadores().split(QStringLiteral("\r\n"));
}

void TRURoECFSchalter::ReducaoZ(const QDateTime &)
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    // After the reduction and a feed, pending linked coupons are cancelled (only on versions above
    // 3).
    EnviaComando(QChar(char16_t(0x13)) + operador(), 45);
    PulaLinhas(0);
    CancelaVinculosPendentes();
}

namespace {

QString periodoDatas(const QDateTime &inicio, const QDateTime &fim)
{
    // 01/03/2024 to 31/03/2024 gives "010324310324".
    return inicio.toString(QStringLiteral("ddMMyy")) + fim.toString(QStringLiteral("ddMMyy"));
}

QString periodoReducoes(int inicio, int fim)
{
    // From 5 to 12 gives twelve zeros, then "0005" and "0012".
    return QStringLiteral("000000000000") + DigitosECF(inicio, 4) + DigitosECF(fim, 4);
}

} // namespace

void TRURoECFSchalter::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool)
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    // The wait value grows with the range: 30 days gives 70.
    EnviaComando(bytes({0x15, 0x01}) + periodoDatas(dataInicial, dataFinal) + QStringLiteral("00000000"),
                 int(dataInicial.daysTo(dataFinal)) + 40);
}

void TRURoECFSchalter::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool)
{
    TamanhoRetorno = 1;
    AguardaImpressao = true;
    // The wait value is the number of reductions spanned plus 40; the serial forms below add 60.
    EnviaComando(bytes({0x15, 0x02}) + periodoReducoes(reducaoInicial, reducaoFinal), reducaoFinal - reducaoInicial + 40);
}

void TRURoECFSchalter::leituraSerial(const QString &cmd, int timeOutMinimo, QStringList &linhas)
{
    // -1 selects EOT-terminated reading in VerificaFimLeitura and the lone-byte rule in
    // EnviaComando_ECF.
    TamanhoRetorno = -1;
    QString r = EnviaComando(cmd, timeOutMinimo);
    linhas.clear();
    // CRLF is first turned into LF and every LF back into CRLF, so mixed endings split the same:
    // "a\r\nb\nc" gives three lines.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.replace(u'\n', QStringLiteral("\r\n"));
    linhas = r.split(QStringLiteral("\r\n"));
}

void TRURoECFSchalter::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                  QStringList &linhas, bool)
{
    leituraSerial(bytes({0x15, 0x03}) + periodoDatas(dataInicial, dataFinal) + QStringLiteral("00000000"),
                  int(dataInicial.daysTo(dataFinal)) + 60, linhas);
}

void TRURoECFSchalter::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas, bool)
{
    leituraSerial(bytes({0x15, 0x04}) + periodoReducoes(reducaoInicial, reducaoFinal),
                  reducaoFinal - reducaoInicial + 60, linhas);
}

void TRURoECFSchalter::MudaHorarioVerao()
{
    // The direction passed is the opposite of HorarioVerao(), but the overload below ignores it.
    MudaHorarioVerao(!HorarioVerao());
}

void TRURoECFSchalter::MudaHorarioVerao(bool)
{
    // The printer takes the computer's clock; the direction is not sent.
    const QDateTime t = agora();
    TamanhoRetorno = 1;
    // Seconds, minutes, hours, a space, then ddMMyy: 14:05:09 on 01/03/24 sends "090514 010324".
    // The texts for codes 111, 116 and 147 in mensagemCodigo give the limits the printer applies.
    EnviaComando(QChar(char16_t(0x16)) + t.toString(QStringLiteral("ss")) + t.toString(QStringLiteral("mm"))
                 + t.toString(QStringLiteral("hh")) + u' ' + t.toString(QStringLiteral("ddMMyy")));
}

void TRURoECFSchalter::CancelaVinculosPendentes()
{
    // Versions up to 3 are left alone.
    if (versao() <= 3)
        return;
    const QStringList relatorio{QStringLiteral("** CANCELANDO VINCULO PENDENTE **")};
    struct Pendente {
        QString forma;
        QString coo;
        kv::Decimal valor;
    };
    std::vector<Pendente> pendentes;
    // All 30 entries, 00 to 29, are read before any is cancelled. 'S' at index 3 marks a pending
    // entry.
    for (int entrada = 0; entrada <= 29; ++entrada) {
        TamanhoRetorno = 67;
        const QString r = EnviaComando(QChar(char16_t(0xE7)) + DigitosECF(entrada, 2));
        if (em(r, 3) != u'S')
            continue;
        // The value at positions 8 to 27 is used, or the one at 29 to 48 when the first is zero.
        // The form is at 5 to 6 and the COO at 50 to 55.
        kv::Decimal valor = LeValorECF(pos(r, 8, 27));
        if (valor.isZero())
            valor = LeValorECF(pos(r, 29, 48));
        pendentes.push_back({pos(r, 5, 6), pos(r, 50, 55), valor});
    }
    for (const Pendente &p : pendentes) {
        // Each pending entry gets a linked coupon with one line of text, then a cancel.
        CupomVinculadoFormMsg(p.coo, p.forma, QString(), p.valor, relatorio, 1);
        CancelaCupom(0);
    }
    CacheTotalizadores.clear();
}

void TRURoECFSchalter::CorrigeEstadoErro(bool reducaoZ)
{
    try {
        // Any std::exception from the pending-link pass is dropped, so the base recovery still
        // runs.
        CancelaVinculosPendentes();
    } catch (const std::exception &) {
        // The recovery below works from the printer's state either way.
    }
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
}

// ---- Tables ----

void TRURoECFSchalter::CarregaAliquotas()
{
    // Slots 00 to 15 are queried with 42-character answers. The rate is at positions 5 to 9, and a
    // zero or negative rate marks an empty slot. The total is at 11 to 26. 'S' at index 3 sets
    // type S.
    TRURoECFClass::CarregaAliquotas();
    try {
        for (int i = 0; i <= 15; ++i) {
            TamanhoRetorno = 42;
            const QString r = EnviaComando(QChar(char16_t(0xE1)) + DigitosECF(i, 2));
            const kv::Decimal valor = LeValorECF(pos(r, 5, 9));
            if (valor <= kv::Decimal())
                continue;
            auto *a = new TRURoECFAliquota;
            a->Indice = DigitosECF(i, 2);
            a->Aliquota = valor;
            a->Total = LeValorECF(pos(r, 11, 26));
            if (em(r, 3) == u'S')
                a->SetTipo(u'S');
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // On any failure the list is dropped before rethrowing, so no partial table remains.
        fpAliquotas.reset();
        throw;
    }
}

void TRURoECFSchalter::LerTotaisAliquota() { CarregaAliquotas(); }

void TRURoECFSchalter::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    // The rate in hundredths as 4 digits. Any type other than s or S is sent as T.
    const QString valor = ValorDigitosECF(aliquota, 100, 4);
    const QChar letra = tipo.toUpper() == u'S' ? QChar(u'S') : QChar(u'T');
    // The table is reloaded first so the free-slot search sees the printer's slots.
    CarregaAliquotas();
    int n = posicaoValida(posicao, 15);
    if (n < 0) {
        for (int i = 0; i <= 15 && n < 0; ++i)
            if (!AchaICMSIndice(DigitosECF(i, 2)))
                n = i;
        if (n < 0)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    TamanhoRetorno = 1;
    EnviaComando(QStringLiteral("\"") + DigitosECF(n, 2) + letra + valor);
    auto *a = new TRURoECFAliquota;
    a->Indice = DigitosECF(n, 2);
    a->Aliquota = aliquota;
    a->SetTipo(letra);
    // The new entry is added locally without a total.
    fpAliquotas->Add(a);
}

TRURoECFAliquota *TRURoECFSchalter::AchaICMSAliquota(QString &aliquota)
{
    const QChar primeiro = aliquota.isEmpty() ? QChar() : aliquota.at(0).toUpper();
    if (primeiro == u'F' || primeiro == u'I' || primeiro == u'N') {
        const bool nova = versao() >= 3;
        const int base = primeiro == u'F' ? 0 : (primeiro == u'I' ? 1 : 2);
        aliquota = QString::number((nova ? 16 : 12) + base);
        return nullptr;
    }
    if (primeiro == u'T')
        aliquota = QStringLiteral("T") + aliquota.mid(1, 2).rightJustified(2, u'0');
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

void TRURoECFSchalter::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    try {
        // Old versions get one fixed "00" Dinheiro entry without querying; the return still passes
        // through the catch block.
        if (versao() <= 3) {
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = QStringLiteral("00");
            f->Descricao = QStringLiteral("Dinheiro");
            f->PermiteVinculado = false;
            fpFormasPagamento->Add(f);
            return;
        }
        // Slots 00 to 19, 48-character answers. A slot counts only with 'S' at index 3 and a
        // non-blank description at 6 to 25. Index 4 says whether linked coupons are allowed, and
        // the total is at 27 to 46.
        for (int i = 0; i <= 19; ++i) {
            TamanhoRetorno = 48;
            const QString r = EnviaComando(QChar(char16_t(0xE2)) + DigitosECF(i, 2));
            const QString descricao = pos(r, 6, 25).trimmed();
            if (em(r, 3) != u'S' || descricao.isEmpty())
                continue;
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = DigitosECF(i, 2);
            f->Descricao = descricao;
            f->PermiteVinculado = em(r, 4) == u'S';
            f->Total = LeValorECF(pos(r, 27, 46));
            fpFormasPagamento->Add(f);
        }
    } catch (...) {
        fpFormasPagamento.reset();
        throw;
    }
}

void TRURoECFSchalter::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TRURoECFSchalter::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    // The description is fitted to 20 columns and written back to the caller.
    descricao = ColunasECF(descricao, 20);
    CarregaFormasPagamento();
    int n = posicaoValida(posicao, 19);
    if (n < 0) {
        for (int i = 0; i <= 19 && n < 0; ++i)
            if (!AchaFPGIndice(DigitosECF(i, 2)))
                n = i;
        if (n < 0)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    TamanhoRetorno = 1;
    EnviaComando(QStringLiteral("$") + DigitosECF(n, 2) + descricao);
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = DigitosECF(n, 2);
    f->Descricao = descricao;
    fpFormasPagamento->Add(f);
    // Also programs a voucher of type "V" plus the new index, such as "V03". PermiteVinculado is
    // set only after that succeeds.
    if (permiteVinculado) {
        QString d = descricao;
        ProgramaComprovanteNaoFiscal(d, QStringLiteral("V") + f->Indice, QString());
    }
    f->PermiteVinculado = permiteVinculado;
}

void TRURoECFSchalter::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    try {
        // Slots 00 to 19, 124-character answers. The description is at 5 to 24, the linked flag at
        // index 29, the form at 31 to 32, the counter at 34 to 39 (0 when not a number) and the
        // total at 48 to 65.
        for (int i = 0; i <= 19; ++i) {
            TamanhoRetorno = 124;
            const QString r = EnviaComando(QChar(char16_t(0xE3)) + DigitosECF(i, 2));
            const QString descricao = pos(r, 5, 24).trimmed();
            if (em(r, 3) != u'S' || descricao.isEmpty())
                continue;
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = DigitosECF(i, 2);
            c->Descricao = descricao;
            c->PermiteVinculado = em(r, 29) == u'S';
            c->FormaPagamento = pos(r, 31, 32);
            bool ok = false;
            const int contador = pos(r, 34, 39).trimmed().toInt(&ok);
            c->Contador = ok ? contador : 0;
            c->Total = LeValorECF(pos(r, 48, 65));
            fpComprovantesNaoFiscais->Add(c);
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TRURoECFSchalter::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TRURoECFSchalter::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao)
{
    QString k = tipo.toUpper();
    descricao = ColunasECF(descricao, 20);
    int forma = -1;
    bool inteiro = false;
    const int numero = k.trimmed().toInt(&inteiro);
    // An empty type means "DAC". A number, such as " 5", is a payment-form index. A type with V
    // takes the two characters after it, so "V03" gives 3, and "V" alone throws.
    if (k.isEmpty()) {
        k = QStringLiteral("DAC");
    } else if (inteiro) {
        forma = numero;
    } else if (k.contains(u'V')) {
        bool ok = false;
        forma = k.mid(k.indexOf(u'V') + 1, 2).toInt(&ok);
        if (!ok)
            throw ERURoECFErro(QStringLiteral("A impressora ") + ModeloStr()
                               + QStringLiteral(" necessita como \r\nparâmetro o Indice de uma Forma de Pagamento para "
                                                "permitir \r\no Vinculado.\r\n\r\nExperimente passar para o parametro "
                                                "Tipo \r\no valor \"V01\" onde 01 é o indice da Forma de Pagamento a "
                                                "\r\nser usada para o Vinculo."));
    }
    QString descricaoForma;
    if (forma >= 0) {
        k = QStringLiteral("V");
        // 99 skips the form lookup and the confirmation; 0 is looked up but not confirmed.
        if (forma != 99) {
            TRURoECFFormaPagamento *f = AchaFPGIndice(DigitosECF(forma, 2));
            if (!f)
                throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + DigitosECF(forma, 2)
                                   + QStringLiteral(" não encontrada."));
            descricaoForma = f->Descricao;
        }
    }
    QString flags;
    // One S/N flag per letter of DACPV: "DAC" gives "SSSNN", and any form number (k becomes "V")
    // gives "NNNNS".
    for (QChar letra : QStringLiteral("DACPV"))
        flags += k.contains(letra) ? u'S' : u'N';
    CarregaComprovantesNaoFiscais();
    int n = posicaoValida(posicao, 19);
    if (n < 0) {
        for (int i = 0; i <= 19 && n < 0; ++i)
            if (!AchaCNFIndice(DigitosECF(i, 2)))
                n = i;
        if (n < 0)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    }
    if (forma > 0 && forma != 99) {
        const QString pergunta =
            QStringLiteral("Atenção. Você irá criar um vinculo entre:\r\nForma de Pagamento: ") + descricaoForma
            + QStringLiteral(" e o \r\nComprovante não Fiscal: ") + descricao
            + QStringLiteral("\r\n\r\nDessa maneira, toda vez que a Forma de Pagamento for utilizada, será OBRIGATÓRIA "
                             "a emissao de um Comprovante Não Fiscal Vinculado. (Consulte o manual da ")
            + ModeloStr() + QStringLiteral(")\r\n\r\nContinua com a operação ?");
        // Any answer but Yes throws before the command is sent.
        if (kv::PerguntaECF(pergunta, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)
            != QMessageBox::Yes)
            throw ERURoECFErro(QStringLiteral("Programaçao de Comprovante não Fiscal cancelada"));
    }
    // Form 3 gives "03".
    const QString campoForma = QString::number(forma).rightJustified(2, u'0');
    TamanhoRetorno = 1;
    EnviaComando(QStringLiteral("#") + DigitosECF(n, 2) + descricao + QString(20, u' ') + flags + campoForma);
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = DigitosECF(n, 2);
    c->Descricao = descricao;
    // The fifth flag, V, decides whether the voucher allows linked coupons.
    c->PermiteVinculado = flags.at(4) == u'S';
    c->FormaPagamento = campoForma;
    fpComprovantesNaoFiscais->Add(c);
}
