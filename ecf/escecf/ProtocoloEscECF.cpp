// The EscECF driver's conversation with the printer: the command and answer
// records, the frame and its sum, synchronisation of the sequence number,
// status requests and busy answers, the error categories, the register
// read, and the same commands through the maker's library.
#include "ecf/escecf/TRURoECFEscECF.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/daruma/TRURoECFDaruma.h"
#include "ecf/epson/TRURoECFEpson.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BibliotecaDinamica.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Control characters of the link: SOH opens a full frame, ENQ asks for status, ACK confirms a
// frame was taken, DC1 and NAK start the six-byte short answers, and SYN drives the sequence
// synchronisation.
constexpr char16_t kSOH = 0x01;
constexpr char16_t kENQ = 0x05;
constexpr char16_t kACK = 0x06;
constexpr char16_t kDC1 = 0x11;
constexpr char16_t kNAK = 0x15;
constexpr char16_t kSYN = 0x16;
// Upper bound on a frame's parameter block; Pacote cuts a longer block to this many characters, so
// the two length bytes never exceed 0x0200.
constexpr int kMaxBloco = 512;

// Low byte of character i, or 0 past the end, so reading a short frame gives zeros instead of an
// out-of-range access.
quint8 byteEm(const QString &s, qsizetype i) { return i < s.size() ? quint8(s.at(i).unicode() & 0xFF) : 0; }

// Frame checksum: the low bytes from index de to ate inclusive, clipped to the string's end,
// summed modulo 256. For the bytes 0x02, 0xFF and 0x03 the sum is 0x104, giving 0x04.
quint8 soma(const QString &s, qsizetype de, qsizetype ate)
{
    unsigned t = 0;
    for (qsizetype i = de; i <= ate && i < s.size(); ++i)
        t += s.at(i).unicode() & 0xFF;
    return quint8(t & 0xFF);
}

// Runs at the end of a scope, also when it is left by an exception.
template <typename F>
struct AoSair {
    F f;
    ~AoSair() { f(); }
};
// Deduction guide, so AoSair{lambda} deduces F without naming the closure type.
template <typename F>
AoSair(F) -> AoSair<F>;

// Texts shared by several categories in textoMotivo. Categories 5, 6 and 7 start with the same
// five, and the rest sit at different positions, so one reason number can mean different texts in
// different categories.
const QString kA = QStringLiteral(
    "Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto.");
const QString kB = QStringLiteral(
    "Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal aberto.");
const QString kC = QStringLiteral(
    "Comando enviado não pode ser executado, pois existe um Comprovante de Crédito ou Débito aberto.");
const QString kD = QStringLiteral("Comando enviado não pode ser executado, pois existe um Estorno de Comprovante de "
                                  "Crédito ou Débito aberto.");
const QString kE = QStringLiteral(
    "Comando enviado não pode ser executado, pois existe um Relatório Gerencial aberto.");
const QString kF = QStringLiteral("A quantidade de parcelas somente pode ser especificada para os pagamentos que "
                                  "envolvam meios que aceitem a emissão de CCD.");
const QString kG = QStringLiteral("Limite máximo de pagamentos por documento já foi atingido.");
const QString kH = QStringLiteral("Comando não pode ser executado em documento não pago.");
const QString kI = QStringLiteral("Comando não pode ser executado após desconto ou acréscimo em Subtotal");
const QString kJ = QStringLiteral("Comando de acréscimo/desconto já executado.");
const QString kK = QStringLiteral("Comando de consumidor já executado no clichê");

// Name of an error category 1 to 16 as carried in the answer's CAT byte. Any other value gives an
// empty string, which DescreveErro appends unchanged.
QString textoCategoria(int cat)
{
    switch (cat) {
    case 1: return QStringLiteral("Comando Inválido");
    case 2: return QStringLiteral("Erro em parâmetro do comando");
    case 3: return QStringLiteral("Overflow de capacidade");
    case 4: return QStringLiteral("Erro de contexto");
    case 5: return QStringLiteral("Erro em Cupom Fiscal");
    case 6: return QStringLiteral("Erro em Comprovante Não Fiscal");
    case 7: return QStringLiteral("Erro em Relatório Gerencial ou CCD");
    case 8: return QStringLiteral("Erro em Redução Z");
    case 9: return QStringLiteral("Integridade");
    case 10: return QStringLiteral("Cheque/CMC-7");
    case 11: return QStringLiteral("Autenticação");
    case 12: return QStringLiteral("Sem Papel");
    case 13: return QStringLiteral("Relógio");
    case 14: return QStringLiteral("Programação");
    case 15: return QStringLiteral("Protocolo");
    case 16: return QStringLiteral("Erro específico do Fabricante");
    default: return QString();
    }
}

// Text of reason motivo within category cat, taken from a 1-based list for each category.
// Categories 12 and 16 have no list here, and reasons outside a list's range give an empty string.
QString textoMotivo(int cat, int motivo)
{
    // Picks the motivo-th entry: for category 4, motivo 3 returns the third text, while motivo 0
    // or 5 returns an empty string.
    const auto de = [motivo](std::initializer_list<QString> textos) {
        return motivo >= 1 && motivo <= int(textos.size()) ? *(textos.begin() + (motivo - 1)) : QString();
    };
    switch (cat) {
    case 1: return de({QStringLiteral("O comando enviado para a impressora não existe no Software Básico")});
    case 2:
        return de({QStringLiteral("Conteúdo de parâmetro inválido no comando."),
                   QStringLiteral("Falta parâmetro no comando"), QStringLiteral("Excesso de parâmetros no comando"),
                   QStringLiteral("COO inicial maior que COO final."),
                   QStringLiteral("CRZ inicial maior que CRZ final"),
                   QStringLiteral("Data inicial maior que Data final")});
    case 3: return de({QStringLiteral("Excedeu a capacidade máxima do totalizador.")});
    case 4:
        return de({QStringLiteral("Comando só pode ser executado em intervenção"),
                   QStringLiteral("Comando não pode ser executado em intervenção"),
                   QStringLiteral("Comando não pode ser executado localmente"),
                   QStringLiteral("Comando não pode ser executado remotamente")});
    case 5:
        // Here reason 6 is the idle text and reason 8 is kF; in category 6 the same kF sits at
        // reason 7, because that list has no idle entry.
        return de({kA, kB, kC, kD, kE,
                   QStringLiteral("Comando enviado não pode ser executado, pois o ECF está em repouso."),
                   QStringLiteral("A quantidade máxima de itens em um Cupom Fiscal foi ultrapassada."), kF, kG,
                   QStringLiteral("Cancelamento de um Cupom Fiscal somente será permitido após o estorno de todos "
                                  "os CCDs emitidos."),
                   kH, kI, kJ, kK});
    case 6:
        return de({kA, kB, kC, kD, kE,
                   QStringLiteral("A quantidade máxima de itens em um Comprovante Não Fiscal foi ultrapassada."), kF,
                   kG,
                   QStringLiteral("Cancelamento de um Comprovante Não Fiscal somente será permitido após o estorno "
                                  "de todos os CCDs emitidos."),
                   kH, kI, kJ, kK});
    case 7:
        return de({kA, kB, kC, kD, kE, QStringLiteral("Não existe CCD para o pagamento especificado."),
                   QStringLiteral("CCD especificado já foi impresso."),
                   QStringLiteral("CCD especificado já foi re-impresso"),
                   QStringLiteral("CCD especificado já foi estornado."),
                   QStringLiteral("CDD não especificado no estorno não foi impresso"),
                   QStringLiteral("limite máximo de CCD’s por cupom foi excedido."),
                   QStringLiteral("Comando enviado não pode ser executado dentro de CCD"),
                   QStringLiteral("Documento anterior diferente de Cupom Fiscal e Comprovante Não fiscal."),
                   QStringLiteral("Envio de texto genérico para CCD ou Relatório Gerencial já fechado.")});
    case 8: return de({QStringLiteral("Redução Z pendente ou já realizada na data")});
    case 9:
        return de({QStringLiteral("Memória Fiscal inicializada em outro ECF"),
                   QStringLiteral("Memória de Fita Detalhe inicializada em outro de ECF."),
                   QStringLiteral("Marca do ECF, Tipo ou Modelo incompatível com o gravado na Memória Fiscal."),
                   QStringLiteral("Número de série da MF diferente do gravado na MFD."),
                   QStringLiteral("Não foi localizado o número de série na MF."),
                   QStringLiteral("Não foi localizado na MF o registro do BR."),
                   QStringLiteral("Não foi localizado na MF o Símbolo da moeda."),
                   QStringLiteral("Não foram localizados na MF os símbolos de criptografia do GT."),
                   QStringLiteral("Não foi localizado na MF o CNPJ/ IE ou IM do usuário"),
                   QStringLiteral("Versão do Software básico inválida."),
                   QStringLiteral("Memória Fiscal foi desconectada."), QStringLiteral("MFD foi desconectada"),
                   QStringLiteral("Erro de gravação na Memória fiscal."), QStringLiteral("Erro de gravação na MFD"),
                   QStringLiteral("Erro na recuperação de dados da MF."),
                   QStringLiteral("Erro na recuperação de dados da MFD"),
                   QStringLiteral("Checksum inválido no comando recebido pelo ECF.")});
    case 10: return de({QStringLiteral("Documento não inserido")});
    case 11: return de({QStringLiteral("Excedida a quantidade permitida."), QStringLiteral("Não permitida na condição")});
    case 13:
        return de({QStringLiteral("Qualquer alteração do relógio não permitida."),
                   QStringLiteral("Entrada ou saída de verão não permitida"),
                   QStringLiteral("Relógio com data/hora anterior ao último documento gravado na MFD."),
                   QStringLiteral("Data/hora do relógio inválida")});
    case 14:
        return de({QStringLiteral("Índice de alíquota de ICMS já existente."),
                   QStringLiteral("Índice de alíquota de ISSQN já existente  "),
                   QStringLiteral("Índice de ISSQN não permitido."),
                   QStringLiteral("Índice de Meio de pagamento já existente"),
                   QStringLiteral("Índice de Não Fiscal já existente."),
                   QStringLiteral("Índice de relatório gerencial já existente"),
                   QStringLiteral("Excedida a quantidade máxima")});
    case 15:
        return de({QStringLiteral("Caractere de controle inválido no comando recebido pelo ECF."),
                   QStringLiteral("Checksum inválido no comando recebido pelo ECF")});
    default: return QString();
    }
}

} // namespace

// ---- Command record ----

QString TRURoECFEscECFComando::Escapa(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    // Each character whose low byte is below 0x20 or at least 0x80 becomes \xHH, in upper-case hex
    // of that low byte; printable ASCII passes through. So "a" followed by a line feed gives
    // "a\x0A".
    for (QChar c : texto) {
        const ushort u = c.unicode() & 0xFF;
        if (u < 0x20 || u >= 0x80)
            r += QStringLiteral("\\x") + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            r += c;
    }
    return r;
}

QString TRURoECFEscECFComando::Desescapa(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    // Turns each \x followed by two hex digits back into the character with that code, then skips
    // the three extra characters. A backslash not followed by that pattern is copied as is. Pacote
    // and PacoteTexto apply this to the escaped parameters.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i) == u'\\' && i + 3 < texto.size() && texto.at(i + 1) == u'x') {
            bool ok = false;
            const int b = texto.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && texto.mid(i + 2, 2).size() == 2) {
                r += QChar(b);
                i += 3;
                continue;
            }
        }
        r += texto.at(i);
    }
    return r;
}

// Starts a new command: sets CMD and resets EXT, the per-command timeout and the parameters. SEQ
// is kept, because Sincronizar and EnviaComando_ECF maintain it across commands.
void TRURoECFEscECFComando::Limpar(quint8 cmd)
{
    CMD = cmd;
    EXT = 0;
    TimeOut = 0;
    Params.clear();
}

void TRURoECFEscECFComando::AddParamString(const QString &texto)
{
    // Escaping comes first, so a trailing tab or other control character survives as \xHH; only
    // plain trailing spaces are cut.
    QString e = Escapa(texto);
    while (!e.isEmpty() && e.back() == u' ')
        e.chop(1);
    Params << e;
}

void TRURoECFEscECFComando::AddParamInteger(qint64 valor) { Params << QString::number(valor); }

// Sends the value as an integer scaled by 10 to the power decimais, after round(9) and
// truncate(0). With decimais 2, the value 12.34 is sent as 1234.
void TRURoECFEscECFComando::AddParamDouble(int decimais, const kv::Decimal &valor)
{
    kv::Decimal fator(1);
    for (int i = 0; i < decimais; ++i)
        fator = fator * kv::Decimal(10);
    const kv::Decimal v = valor.multiply(fator).round(9).truncate(0);
    Params << QString::number(v.toInt64());
}

void TRURoECFEscECFComando::AddParamDateTime(QChar tipo, const QDateTime &valor, const QString &sufixo)
{
    // Case is ignored. D gives ddMMyyyy, H or T gives hhmmss, and any other letter gives both
    // together. The suffix goes through AddParamString with the date, so it is escaped and trimmed
    // along with it.
    const QChar t = tipo.toUpper();
    QString s;
    if (t == u'D')
        s = valor.toString(QStringLiteral("ddMMyyyy"));
    else if (t == u'H' || t == u'T')
        s = valor.toString(QStringLiteral("hhmmss"));
    else
        s = valor.toString(QStringLiteral("ddMMyyyyhhmmss"));
    AddParamString(s + sufixo);
}

// Frame layout: SOH, SEQ, CMD, EXT, the block length low byte then high byte, the block, and a
// checksum. The block is each parameter followed by '|'. For CMD 26 with the single parameter
// "X|0", the block is "X|0|" and the length bytes are 4 and 0.
QString TRURoECFEscECFComando::Pacote() const
{
    // CMD 255 is the only one that takes an EXT and it must be nonzero; MontaComando also enforces
    // the converse.
    if (CMD == 255 && EXT == 0)
        throw ERURoECFErro(QStringLiteral("Para comandos 255, EXT deve ser especificado"));
    QString bloco;
    for (const QString &p : Params)
        bloco += Desescapa(p) + u'|';
    // A longer block loses its tail, including its final separator.
    bloco = bloco.left(kMaxBloco);
    QString f;
    f += QChar(kSOH);
    f += QChar(SEQ);
    f += QChar(CMD);
    f += QChar(EXT);
    // Length is little-endian: a 300-character block gives 0x2C and then 0x01.
    f += QChar(int(bloco.size() & 0xFF));
    f += QChar(int((bloco.size() >> 8) & 0xFF));
    f += bloco;
    // The sum runs from SEQ to the last block byte, leaving out SOH; Decodificar checks answers
    // over the same span.
    f += QChar(soma(f, 1, f.size() - 1));
    return f;
}

QString TRURoECFEscECFComando::PacoteTexto() const
{
    // Text form used with the maker's library: CMD as two upper-case hex digits and '|', then each
    // decoded parameter and '|'. CMD 26 with "X|0" gives "1A|X|0|". NULs become [NULL], because
    // the text is later passed as a C string, which a NUL would end.
    QString t = QStringLiteral("%1|").arg(int(CMD), 2, 16, QLatin1Char('0')).toUpper();
    for (const QString &p : Params)
        t += Desescapa(p) + u'|';
    return t.replace(QChar(0), QStringLiteral("[NULL]"));
}

// ---- Return bytes and answer record ----

void TRURoECFEscECFRET::Limpar()
{
    Motivo = Sinalizadores = Complemento = ErroFabricante = 0;
    RET.clear();
}

// Splits the bytes into reason, complement, maker error and flags, in that order. An identical RET
// returns at once. Fewer than four bytes throws before any field changes. Bytes beyond the fourth
// are stored in RET but not decoded.
void TRURoECFEscECFRET::AtribuirRET(const QString &bytes)
{
    if (bytes == RET)
        return;
    if (bytes.size() < 4)
        throw ERURoECFErro(QStringLiteral("RET deve ter tamanho de 4 bytes"));
    RET = bytes;
    Motivo = byteEm(bytes, 0);
    Complemento = byteEm(bytes, 1);
    ErroFabricante = byteEm(bytes, 2);
    Sinalizadores = byteEm(bytes, 3);
}

// With campos false, Params is kept, so successive blocks of one answer decoded by Decodificar add
// up their fields. EnviaComando_ECF passes true before each command.
void TRURoECFEscECFResposta::Limpar(bool campos)
{
    RET.Limpar();
    CMD = EXT = CAT = CHK = 0;
    TBR = 0;
    BRS.clear();
    if (campos)
        Params.clear();
}

void TRURoECFEscECFResposta::Decodificar(const QString &bruta)
{
    Limpar(false);
    if (bruta.isEmpty())
        return;
    const ushort primeiro = bruta.at(0).unicode();
    // Short answer: six bytes, or any answer opening with DC1 or NAK. It carries CAT at byte 1 and
    // RET at bytes 2 to 5, with no SEQ, data or checksum.
    if (bruta.size() == 6 || primeiro == kDC1 || primeiro == kNAK) {
        RespostaBruta = bruta;
        CAT = byteEm(bruta, 1);
        RET.AtribuirRET(bruta.mid(2, 4));
        return;
    }
    // A full frame needs at least SOH, SEQ, CMD, EXT, CAT, four RET bytes, two length bytes and
    // the checksum, which is 12 bytes.
    if (bruta.size() < 12)
        throw ERURoECFSemResposta(QStringLiteral("Tamanho de Resposta muito curto: %1 bytes").arg(bruta.size()));
    RespostaBruta = bruta;
    SEQ = byteEm(bruta, 1);
    CMD = byteEm(bruta, 2);
    EXT = byteEm(bruta, 3);
    CAT = byteEm(bruta, 4);
    RET.AtribuirRET(bruta.mid(5, 4));
    // TBR is little-endian. Length bytes 0x05 and 0x00 mean five data bytes, with BRS at indices
    // 11 to 15 and CHK at 16.
    TBR = byteEm(bruta, 9) | (byteEm(bruta, 10) << 8);
    BRS = bruta.mid(11, TBR);
    CHK = byteEm(bruta, 11 + TBR);
    // The checksum spans SEQ through the last data byte, indices 1 to 10 + TBR, the same span
    // Pacote sums for a command.
    const quint8 calculado = soma(bruta, 1, 10 + TBR);
    if (calculado != CHK)
        throw ERURoECFSemResposta(
            QStringLiteral("Erro CHK Resposta. Calculado:%1 Recebido:%2").arg(calculado).arg(CHK));
    if (BRS.isEmpty())
        return;
    // Fields are '|'-separated, and one trailing separator is dropped. "A|B|" gives two fields,
    // while "A||" gives A and one empty field.
    QStringList campos = BRS.split(u'|');
    if (BRS.endsWith(u'|'))
        campos.removeLast();
    Params << campos;
}

// ---- Serial exchange ----

TRURoECFEscECFProtocolo::TRURoECFEscECFProtocolo(TRURoECFEscECF *ecf)
    : ECF(ecf)
{
}

// Bytes go out as Latin-1; without a device nothing is sent.
void TRURoECFEscECFProtocolo::escreve(const QString &bytes)
{
    if (TRURoDevice *d = ECF->Device())
        d->EnviaString(bytes.toLatin1());
}

void TRURoECFEscECFProtocolo::purga()
{
    if (TRURoDevice *d = ECF->Device())
        d->Limpar();
}

void TRURoECFEscECFProtocolo::Ativar()
{
    TRURoDevice *d = ECF->Device();
    // Only a serial device is accepted for this exchange.
    if (d && d->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ECF->ModeloStr() + QStringLiteral(" requer")
                           + QStringLiteral("\r\n") + QStringLiteral("Porta Serial:  (COM1, COM2, COM3, ...)"));
    ECF->TRURoECFClass::Ativar();
    // If the printer is not online within the timeout, DTR/DSR handshake is tried first, then no
    // handshake at all.
    if (d && !ECF->EmLinha(ECF->TimeOut())) {
        if (d->HandShake() != hsDTR_DSR)
            d->SetHandShake(hsDTR_DSR);
        if (!ECF->EmLinha(ECF->TimeOut()) && d->HandShake() != hsNenhum)
            d->SetHandShake(hsNenhum);
    }
    // Link state is reset so that Sincronizar really sends SYN and obtains the sequence number
    // before the first command.
    Sincronizado = false;
    QtdReenvio = 0;
    TempoLimiteStatus = QDateTime();
    ECF->Informacoes.Clear();
    Sincronizar();
}

void TRURoECFEscECFProtocolo::Desativar() { ECF->TRURoECFClass::Desativar(); }

void TRURoECFEscECFProtocolo::Sincronizar()
{
    TRURoDevice *d = ECF->Device();
    Falhas = 0;
    // Up to six tries are made, with Falhas running from 0 to 5. If all fail, Sincronizado stays
    // false and callers go on with the SEQ already in Comando.
    while (!Sincronizado && Falhas <= 5) {
        ECF->GravaLog(QStringLiteral("    Sincronismo TX -> ") + QChar(kSYN), true);
        QByteArray lido;
        if (d) {
            // A read error counts as an empty reply, so it becomes a counted failure instead of
            // leaving the loop.
            try {
                d->EnviaString(QByteArray(1, char(kSYN)));
                lido = d->LeString(2000, 2);
            } catch (const std::exception &) {
                lido.clear();
            }
        }
        ECF->GravaLog(QStringLiteral("    Sincronismo RX <- ") + QString::fromLatin1(lido), true);
        // The reply must be SYN followed by the printer's last sequence number. The next command
        // uses that number plus one, and 255 wraps to 0.
        if (lido.size() == 2 && quint8(lido.at(0)) == kSYN) {
            ECF->Comando.SEQ = quint8(quint8(lido.at(1)) + 1);
            Sincronizado = true;
        } else {
            ++Falhas;
            ECF->GravaLog(QStringLiteral("     Falha SYN: ") + QString::number(Falhas));
            // The port is purged after each failure, so stray bytes do not spoil the next try.
            purga();
            ECF->Dormir_(100);
        }
    }
}

// Sends ENQ with SeqStatus, which VerificaFimLeitura sets to 0 after ACK and raises by one for
// each data block taken. The receive buffer is cleared. The status reply gets one second through
// TempoLimiteStatus, and the overall read deadline restarts.
void TRURoECFEscECFProtocolo::PedeStatus(QString &retorno, QDateTime &tempoLimite)
{
    const QString enq = QString(QChar(kENQ)) + QChar(SeqStatus);
    ECF->GravaLog(QStringLiteral("         Status TX -> ") + enq, true);
    escreve(enq);
    retorno.clear();
    TempoLimiteStatus = ECF->Agora_().addMSecs(1000);
    tempoLimite = ECF->Agora_().addSecs(ECF->TimeOut());
}

void TRURoECFEscECFProtocolo::MontaComando(const QString &texto)
{
    // Text command: byte 0 is CMD, byte 1 is EXT, and the rest is one parameter per line, with
    // CRLF or LF breaks. Parameters are stored as given, without AddParamString's escaping or
    // trimming.
    if (texto.size() < 7)
        throw ERURoECFErro(QStringLiteral("Comando EscECF inválido"));
    const quint8 cmd = byteEm(texto, 0);
    const quint8 ext = byteEm(texto, 1);
    // EXT must be nonzero exactly when CMD is 255.
    if (cmd == 255 && ext == 0)
        throw ERURoECFErro(QStringLiteral("Erro ! CMD = 255 e EXT = 0"));
    if (cmd != 255 && ext != 0)
        throw ERURoECFErro(QStringLiteral("Erro ! EXT deve ser 0 quando comando <> 255"));
    ECF->Comando.Limpar(cmd);
    ECF->Comando.EXT = ext;
    QString resto = texto.mid(2);
    resto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ECF->Comando.Params = resto.split(u'\n');
}

void TRURoECFEscECFProtocolo::TrataErro(const QString &erro)
{
    const QString msg = QStringLiteral("Erro retornado pela Impressora: ") + ECF->ModeloStr()
                        + QStringLiteral("\r\n\r\n") + erro;
    // Category 12 goes to the out-of-paper handler and returns; every other category throws,
    // naming the model and giving the description.
    if (ECF->Resposta.CAT == 12) {
        ECF->DoOnErrorSemPapel();
        return;
    }
    throw ERURoECFSemResposta(msg);
}

QString TRURoECFEscECFProtocolo::EnviaComando_ECF(const QString &cmd)
{
    // The busy count and status timer start fresh. Sincronizar does nothing while Sincronizado
    // holds, so SYN is only resent after Ativar or after a retry below clears it.
    QtdOcupado = 0;
    TempoLimiteStatus = QDateTime();
    Sincronizar();
    // An empty cmd sends the command already held in ECF->Comando, as the retry below does.
    if (!cmd.isEmpty())
        MontaComando(cmd);
    TRURoECFEscECFResposta &resp = ECF->Resposta;
    resp.Limpar(true);
    const QString frame = ECF->Comando.Pacote();
    if (QtdReenvio > 0)
        ECF->GravaLog(QStringLiteral("         Status TX -> ") + frame, true);
    ACKRecebido = false;
    Falhas = 0;
    SeqStatus = 0;

    // A command's own timeout can only lengthen the device timeout. AoSair restores the old value
    // and zeroes QtdReenvio on every exit, including a throw from TrataErro. A nested retry raises
    // QtdReenvio again before its own call.
    const int timeOutSalvo = ECF->TimeOut();
    ECF->SetTimeOut(std::max(timeOutSalvo, ECF->Comando.TimeOut));
    AoSair restaura{[this, timeOutSalvo] {
        ECF->SetTimeOut(timeOutSalvo);
        QtdReenvio = 0;
    }};

    if (TRURoDevice *d = ECF->Device()) {
        // Leftover input is purged before sending, so it cannot be taken for this command's
        // answer.
        d->DeadLockTimeOut = 2000;
        d->Limpar();
    }
    // Hands the frame to TransmiteEAguarda. The answer fields logged next are those
    // VerificaFimLeitura decoded into Resposta.
    ECF->EnviaEAguarda(frame);

    ECF->GravaLog(QStringLiteral("            Resposta: SEQ:%1 CMD:%2 EXT:%3 CAT:%4 RET:")
                      .arg(resp.SEQ)
                      .arg(resp.CMD)
                      .arg(resp.EXT)
                      .arg(resp.CAT)
                  + resp.RET.RET + QStringLiteral(" TBR:%1 BRS:\"").arg(resp.TBR) + resp.BRS
                  + QStringLiteral("\" CHK:%1").arg(resp.CHK),
                  true);
    // SEQ advances after every answer, error or not, and wraps from 255 to 0.
    ECF->Comando.SEQ = quint8(ECF->Comando.SEQ + 1);

    if (resp.CAT == 0) {
        ECF->Dormir_(ECF->IntervaloAposComando);
        return QString();
    }
    QString erro;
    // A failure while describing the error still yields a message, so the retry test and TrataErro
    // are reached.
    try {
        erro = ECF->DescreveErro(resp);
    } catch (const std::exception &e) {
        erro = QStringLiteral("Resposta do ECF inválida\r\n") + MensagemDeECF(e);
    }
    // Category 15 reason 1, and on Daruma category 16 reason 140, force a new SYN and resend the
    // same command. This happens at most five times; a sixth such answer goes to TrataErro. Daruma
    // first waits 200 ms.
    const bool protocolo = resp.CAT == 15 && resp.RET.Motivo == 1;
    const bool daruma140 = ECF->EhDaruma() && resp.CAT == 16 && resp.RET.Motivo == 140;
    if (QtdReenvio < 5 && (protocolo || daruma140)) {
        if (protocolo) {
            ECF->GravaLog(QStringLiteral("    Falha SYN - RX <- ") + resp.RespostaBruta, true);
        } else {
            ECF->GravaLog(QStringLiteral("    Daruma Erro:140 - RX <- ") + resp.RespostaBruta, true);
            ECF->Dormir_(200);
        }
        Sincronizado = false;
        const int reenvio = QtdReenvio + 1;
        QtdReenvio = reenvio;
        return EnviaComando_ECF(QString());
    }
    TrataErro(erro);
    return QString();
}

bool TRURoECFEscECFProtocolo::VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite)
{
    // Nothing received yet still counts against the status request's
    // second: a silent printer is asked again (or sent the command again).
    const qsizetype n = retorno.size();
    const ushort primeiro = n > 0 ? retorno.at(0).unicode() : 0;
    bool completo = false;
    // With nothing received, only the status timer at the end applies.
    if (n == 0) {
    } else if (primeiro == kSOH) {
        // A full frame is complete once 12 + TBR bytes are in, with TBR read from bytes 9 and 10.
        // With TBR 5, that is 17 bytes.
        completo = n >= 11 && n >= 12 + (byteEm(retorno, 9) | (byteEm(retorno, 10) << 8));
    } else if (primeiro == kACK) {
        // ACK means the frame was taken. Status is requested from block 0, and from now on a DC1
        // counts as busy instead of a reason to resend.
        SeqStatus = 0;
        ACKRecebido = true;
        ECF->GravaLog(QStringLiteral("                RX <- ") + retorno, true);
        PedeStatus(retorno, tempoLimite);
    } else if (primeiro == kDC1 && n >= 6 && !ACKRecebido) {
        ECF->GravaLog(QStringLiteral("                RX <- ") + retorno, true);
        ECF->Dormir_(100);
        ECF->GravaLog(QStringLiteral("        Reenvio TX -> ") + ECF->ComandoEnviado, true);
        escreve(ECF->ComandoEnviado);
        retorno.clear();
        tempoLimite = ECF->Agora_().addSecs(ECF->TimeOut());
    } else if ((primeiro == kDC1 || primeiro == kNAK) && n >= 6) {
        completo = true;
    }

    if (completo) {
        const QString bloco = retorno;
        // The field count is saved so that a discarded block's fields can be cut off again.
        const qsizetype camposAntes = ECF->Resposta.Params.size();
        ECF->Resposta.Decodificar(bloco);
        // A full frame whose SEQ differs from the command's is dropped. Comando.SEQ still holds
        // the sent number here, because EnviaComando_ECF raises it only after the exchange. Up to
        // five such failures purge the port and ask for status again.
        if (primeiro == kSOH && ECF->Resposta.SEQ != ECF->Comando.SEQ) {
            // A discarded block leaves no fields behind.
            ECF->Resposta.Params = ECF->Resposta.Params.mid(0, camposAntes);
            const QString msg = QStringLiteral("Sequencia de Resposta (%1)diferente da enviada (%2). Bloco Desprezado")
                                    .arg(ECF->Resposta.SEQ)
                                    .arg(ECF->Comando.SEQ);
            // Thrown and caught at once, so the mismatch is logged with the exception's message
            // while the read continues.
            try {
                throw ERURoECFCMDInvalido(msg);
            } catch (const ERURoECFCMDInvalido &e) {
                ECF->GravaLog(QStringLiteral("              Erro <- ") + MensagemDeECF(e) + QStringLiteral(" - ")
                                  + bloco,
                              true);
            }
            retorno.clear();
            ++Falhas;
            ECF->GravaLog(QStringLiteral("         Falha: ") + QString::number(Falhas));
            if (Falhas <= 5) {
                purga();
                PedeStatus(retorno, tempoLimite);
            }
            completo = false;
        } else if (primeiro == kDC1) {
            const quint8 cmd = ECF->Comando.CMD;
            // For commands 20, 22 and 26 on Bematech or Daruma, busy answers are counted at 50 ms
            // each against the timeout. With TimeOut 3, once 60 have been counted, the next busy
            // answer resends the last frame and the count restarts.
            if (QtdOcupado > 0 && (cmd == 20 || cmd == 22 || cmd == 26) && (ECF->EhBematech() || ECF->EhDaruma())
                && qint64(QtdOcupado) * 50 >= qint64(ECF->TimeOut()) * 1000) {
                ECF->GravaLog(QStringLiteral("*** ECF em possível loop infinito: %1 respostas de ocupado. "
                                             "Reenviando o último comando")
                                  .arg(QtdOcupado));
                ECF->GravaLog(QStringLiteral("        Reenvio TX -> ") + ECF->ComandoEnviado, true);
                escreve(ECF->ComandoEnviado);
                retorno.clear();
                QtdOcupado = 0;
                tempoLimite = ECF->Agora_().addSecs(ECF->TimeOut());
            } else {
                // Any other busy answer raises the count and asks for status again after 50 ms.
                ++QtdOcupado;
                ECF->GravaLog(QStringLiteral("                RX <- ") + retorno
                                  + QStringLiteral(" (%1)").arg(QtdOcupado),
                              true);
                ECF->Dormir_(50);
                PedeStatus(retorno, tempoLimite);
            }
            return false;
        } else {
            QtdOcupado = 0;
            // A full frame with CAT 0 and bit 0 of Motivo clear is logged, its fields kept, and
            // the next block requested. The read ends with true only on that bit set, a nonzero
            // CAT, or a NAK answer.
            if (primeiro == kSOH && ECF->Resposta.CAT == 0 && (ECF->Resposta.RET.Motivo & 1) == 0) {
                ECF->GravaLog(QStringLiteral("     %1 bytes RX <- ").arg(ECF->Resposta.TBR, 4, 10, QLatin1Char('0'))
                                  + retorno,
                              true);
                ++SeqStatus;
                PedeStatus(retorno, tempoLimite);
                return false;
            }
            return true;
        }
    }

    // The status timer stays invalid until a status request or resend sets it. Once its second
    // passes, up to five failures are counted and the port purged. Command 21 always asks for
    // status again, and 26 does so on its first failure. Other commands get the last frame resent
    // with a new one-second window.
    if (TempoLimiteStatus.isValid() && ECF->Agora_() > TempoLimiteStatus && Falhas < 5) {
        ++Falhas;
        ECF->GravaLog(QStringLiteral("         Falha: ") + QString::number(Falhas));
        purga();
        ECF->Dormir_(50);
        const quint8 cmd = ECF->Comando.CMD;
        if ((Falhas == 1 && cmd == 26) || cmd == 21) {
            PedeStatus(retorno, tempoLimite);
        } else {
            ECF->GravaLog(QStringLiteral("        Reenvio TX -> ") + ECF->ComandoEnviado, true);
            escreve(ECF->ComandoEnviado);
            TempoLimiteStatus = ECF->Agora_().addMSecs(1000);
        }
    }
    return false;
}

// ---- Library exchange ----

TRURoECFEscECFProtocoloEpsonDLL::TRURoECFEscECFProtocoloEpsonDLL(TRURoECFEscECF *ecf)
    : TRURoECFEscECFProtocolo(ecf)
    , m_buffer(TamanhoBuffer, '\0')
{
    const QString arquivo = QString::fromLatin1(Biblioteca);
    // Loads the library once, from GetPathDLL or else the application directory, then looks up a
    // routine. A thrown error or a null address becomes ERURoECFErro naming the routine and the
    // file. A pointer already set is left alone.
    const auto resolve = [&](auto &ponteiro, const char *nome) {
        using Tipo = std::remove_reference_t<decltype(ponteiro)>;
        if (ponteiro)
            return;
        try {
            if (!m_biblioteca)
                m_biblioteca = std::make_unique<kv::BibliotecaDinamica>(
                    ECF->GetPathDLL().isEmpty() ? QCoreApplication::applicationDirPath() : ECF->GetPathDLL(),
                    arquivo);
            ponteiro = reinterpret_cast<Tipo>(m_biblioteca->Rotina(nome));
        } catch (const std::exception &) {
            ponteiro = nullptr;
        }
        if (!ponteiro)
            throw ERURoECFErro(QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(nome)
                               + QStringLiteral(" de: ") + arquivo);
    };
    // All three routines are resolved here, so a missing one stops construction.
    resolve(xEPSON_Serial_Abrir_Porta, "EPSON_Serial_Abrir_Porta");
    resolve(xEPSON_Serial_Fechar_Porta, "EPSON_Serial_Fechar_Porta");
    resolve(xEPSON_Send_From_FileEX, "EPSON_Send_From_FileEX");
}

TRURoECFEscECFProtocoloEpsonDLL::~TRURoECFEscECFProtocoloEpsonDLL() = default;

void TRURoECFEscECFProtocoloEpsonDLL::Ativar()
{
    ECF->PaginaDeCodigo = 852;
    ECF->GravaLog(QStringLiteral("   xEPSON_Serial_Abrir_Porta( 115200, 0 )"));
    // The port is opened through the library before the base activation; the serial path's
    // handshake and SYN steps are not used here.
    const int r = xEPSON_Serial_Abrir_Porta(115200, 0);
    if (r != 0)
        throw ERURoECFErro(QStringLiteral("Erro: %1 ao abrir a Porta: ").arg(r)
                           + (ECF->Device() ? ECF->Device()->Porta() : QString()) + QStringLiteral(", usando: ")
                           + QString::fromLatin1(Biblioteca));
    ECF->TRURoECFClass::Ativar();
}

void TRURoECFEscECFProtocoloEpsonDLL::Desativar()
{
    ECF->GravaLog(QStringLiteral("   xEPSON_Serial_Fechar_Porta"));
    // If closing through the library fails, the exception skips the base deactivation.
    const int r = xEPSON_Serial_Fechar_Porta();
    if (r != 0)
        throw ERURoECFErro(QStringLiteral("Erro: %1 ao Fechar a PortaPorta: ").arg(r)
                           + (ECF->Device() ? ECF->Device()->Porta() : QString()) + QStringLiteral(", usando: ")
                           + QString::fromLatin1(Biblioteca));
    TRURoECFEscECFProtocolo::Desativar();
}

QString TRURoECFEscECFProtocoloEpsonDLL::EnviaComando_ECF(const QString &cmd)
{
    if (!cmd.isEmpty())
        MontaComando(cmd);
    TRURoECFEscECFResposta &resp = ECF->Resposta;
    resp.Limpar(true);
    const QString texto = ECF->Comando.PacoteTexto();
    // The buffer is zeroed before each call, so qstrnlen finds where this reply ends.
    m_buffer.fill('\0');
    ECF->GravaLog(QStringLiteral("   xEPSON_Send_From_FileEX -> ") + texto, true);
    const int r = xEPSON_Send_From_FileEX(texto.toLatin1().constData(), m_buffer.data());
    ECF->ComandoEnviado = texto;
    // The reply is taken up to the first NUL in the buffer. Trailing spaces and control characters
    // are then dropped.
    const qsizetype tamanho = qsizetype(qstrnlen(m_buffer.constData(), size_t(m_buffer.size())));
    QString resposta = QString::fromLatin1(m_buffer.constData(), tamanho);
    while (!resposta.isEmpty() && resposta.back().unicode() <= 0x20)
        resposta.chop(1);
    ECF->RespostaComando = resposta;
    ECF->GravaLog(QStringLiteral("      Resp: %1  Retorno:").arg(r) + resposta, true);
    // A nonzero result throws only when nothing came back; otherwise the reply's own category
    // decides.
    if (r != 0 && resposta.isEmpty())
        throw ERURoECFErro(QStringLiteral("Erro: %1 ao executar EPSON_Send_From_FileEX").arg(r));

    // The reply is CAT and the four RET bytes as decimal numbers, then data, all '|'-separated.
    // "0|0|0|0|0|A|B|" gives CAT 0, zero RET bytes, and the fields A and B.
    QStringList itens = resposta.split(u'|');
    if (resposta.endsWith(u'|'))
        itens.removeLast();
    if (resposta.isEmpty() || itens.size() < 5)
        throw ERURoECFCMDInvalido(QStringLiteral("Resposta Inválida de EPSON_Send_From_FileEX"));
    // A non-numeric item throws kv::EConvertError. Values keep only their low byte, so 300 becomes
    // 44.
    const auto numero = [&](int i) {
        bool ok = false;
        const int v = itens.at(i).trimmed().toInt(&ok);
        if (!ok)
            throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(itens.at(i)));
        return quint8(v);
    };
    resp.CAT = numero(0);
    QString ret;
    ret += QChar(numero(1));
    ret += QChar(numero(2));
    ret += QChar(numero(3));
    ret += QChar(numero(4));
    resp.RET.AtribuirRET(ret);
    qsizetype pos = -1;
    // Finds the fifth '|'. BRS is what follows it, so the example above gives "A|B|" with TBR 4.
    // With only four separators, pos ends at -1 and BRS is empty.
    for (int k = 0; k < 5 && (pos = resposta.indexOf(u'|', pos + 1)) >= 0; ++k) {
    }
    resp.BRS = pos >= 0 ? resposta.mid(pos + 1) : QString();
    resp.TBR = int(resp.BRS.size());
    resp.Params << itens.mid(5);
    // Category 12 returns the reply after the out-of-paper handler; other categories throw from
    // TrataErro.
    if (resp.CAT != 0) {
        TrataErro(ECF->DescreveErro(resp));
        return resposta;
    }
    ECF->Dormir_(ECF->IntervaloAposComando);
    return resposta;
}

// The library returns the whole reply in one call, so every read counts as finished.
bool TRURoECFEscECFProtocoloEpsonDLL::VerificaFimLeitura(QString &, QDateTime &) { return true; }

// ---- Driver operations of this layer ----

QString TRURoECFEscECF::EnviaComando_ECF(const QString &cmd) { return Protocolo->EnviaComando_ECF(cmd); }

bool TRURoECFEscECF::VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite)
{
    return Protocolo->VerificaFimLeitura(retorno, tempoLimite);
}

void TRURoECFEscECF::EnviaEAguarda(const QString &frame) { TransmiteEAguarda(frame); }

QString TRURoECFEscECF::RetornaInfoECF(const QString &registrador)
{
    QString reg = registrador;
    // A register name without '|' gets "|0" appended, so "X" is sent as the single parameter "X|0"
    // with command 26.
    if (!reg.contains(u'|'))
        reg += QStringLiteral("|0");
    Comando.Limpar(26);
    Comando.AddParamString(reg);
    EnviaComando(QString());
    QString r = Resposta.BRS;
    // The data block is returned without its trailing separators.
    while (r.endsWith(u'|'))
        r.chop(1);
    return r;
}

QString TRURoECFEscECF::DescreveErro(const TRURoECFEscECFResposta &resposta) const
{
    const int cat = resposta.CAT;
    const int motivo = resposta.RET.Motivo;
    QString textoMot;
    // Category 16 uses the maker's table: for Epson the maker error byte and reason, for Daruma
    // the reason alone. Other makers get only the number.
    if (cat == 16) {
        if (EhEpson())
            textoMot = DescricaoErroEpson(resposta.RET.ErroFabricante, resposta.RET.Motivo);
        else if (EhDaruma())
            textoMot = TRURoECFDaruma::DescricaoMotivoDaruma(resposta.RET.Motivo);
    } else {
        textoMot = textoMotivo(cat, motivo);
    }
    // For CAT 2 and reason 2, this gives "Categoria: 2-Erro em parâmetro do comando", a line
    // break, then "Motivo: 2-Falta parâmetro no comando". When the text is empty, the number
    // stands alone.
    QString r = QStringLiteral("Categoria: %1-").arg(cat) + textoCategoria(cat) + QStringLiteral("\r\n")
                + QStringLiteral("Motivo: %1").arg(motivo);
    if (!textoMot.isEmpty())
        r += u'-' + textoMot;
    return r;
}

// Maker checks are case-insensitive substring tests on NomeFabricante.
bool TRURoECFEscECF::EhBematech() const { return NomeFabricante.toUpper().contains(QStringLiteral("BEMATECH")); }
bool TRURoECFEscECF::EhDaruma() const { return NomeFabricante.toUpper().contains(QStringLiteral("DARUMA")); }
bool TRURoECFEscECF::EhEpson() const { return NomeFabricante.toUpper().contains(QStringLiteral("EPSON")); }
