/*
 * Drives a fiscal printer over a serial line with RTS/CTS flow control. EnviaComando_ECF frames
 * each command as STX, ESC, '$', text and ETX, and reads the two-digit code at columns 6-7 of an
 * answer that starts with '+' or '-'; that code raises an error, warns of low paper or lets the
 * answer through. Queries read numbered registers with command 34M and cut fixed 1-based columns
 * out of the answer with pos. Ativar clears the caches and reads the version, which sets the
 * column count and the field layouts of the coupon commands. Coupon calls share VinculadoPendente,
 * which allows one linked receipt per coupon.
 */
#include "ecf/mecaf/TRURoECFMecaf.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/Datas.h"

#include <functional>

namespace {

constexpr char16_t STX = 0x02;
constexpr char16_t ETX = 0x03;
constexpr char16_t ESC = 0x1B;

// Cuts a 1-based, inclusive column range, the way the register layouts are counted: pos("+0001",
// 2, 3) gives "00". A range past the end gives a shorter or empty string.
QString pos(const QString &texto, int de, int ate)
{
    return texto.mid(de - 1, ate - de + 1);
}

// Turns the code at columns 6-7 of a '-' answer into text. Codes with no entry fall to the
// default, so the result is never empty. EnviaComando_ECF relies on that to tell an error from a
// success.
QString mensagemCodigo(int codigo)
{
    switch (codigo) {
    case 1: return QStringLiteral("Cabeçalho contém caracteres inválidos");
    case 2: return QStringLiteral("Comando inexistente");
    case 3: return QStringLiteral("Valor não numérico em campo numérico");
    case 4: return QStringLiteral("Caracteres inválidos no Comando");
    case 5: return QStringLiteral("Campo deve iniciar com `@´, `&´ ou `%´");
    case 6: return QStringLiteral("Campo deve iniciar com `$´, `#´ ou `?´");
    case 7: return QStringLiteral("O intervalo é inconsistente");
    case 9: return QStringLiteral("A palavra TOTAL não é aceita");
    case 10: return QStringLiteral("A sintaxe do comando está errada");
    case 11: return QStringLiteral("Excedeu o nº máximo de linhas permitidas pelo comando");
    case 12: return QStringLiteral("O terminador enviado não está obedecendo o protocolo de comunicação");
    case 13: return QStringLiteral("O checksum enviado está incorreto");
    case 14: return QStringLiteral("A situação tributária deve iniciar com `T´, `F´,`I´ ou ´N´");
    case 16: return QStringLiteral("Data Inválida");
    case 17: return QStringLiteral("Hora Inválida");
    case 18: return QStringLiteral("Aliquota não programada ou fora do Intervalo");
    case 20: return QStringLiteral("Comando só aceito em Intervenção Fiscal");
    case 21: return QStringLiteral("Comando só aceito em Modo Normal");
    case 22: return QStringLiteral("Necessário abrir cupom");
    case 23: return QStringLiteral("Comando não aceito durante Cupom Fiscal");
    case 26: return QStringLiteral("O relógio já está em horário de verão");
    case 27: return QStringLiteral("O relógio não está em horário de verão");
    case 28: return QStringLiteral("Necessário realizar Redução Z");
    case 29: return QStringLiteral("Fechamento diário (Redução Z) já realizada");
    case 31: return QStringLiteral("Item inexistente ou já cancelado");
    case 32: return QStringLiteral("Cupom anterior não pode ser cancelado");
    case 33: return QStringLiteral("Detectado falta de papel");
    case 37: return QStringLiteral("Necessário realizar intervenção fiscal");
    case 38:
        return QStringLiteral("Memória fiscal não permite mais realizar vendas. Só é possível efetuar Leitura X ou da "
                              "Mem.Fiscal.");
    case 39:
        return QStringLiteral("OCORREU ALGUM PROBLEMA NA MEMORIA FISCAL. Será necessário realizar uma Intervenção "
                              "Técnica Só é possível efetuar Leitura X ou da Mem.Fiscal.");
    case 40: return QStringLiteral("Necessário programar a Data do Relógio");
    case 41: return QStringLiteral("Número máximo de itens por cupom ultrapassado");
    case 44: return QStringLiteral("Impressora em Estado de impressão de cheque");
    case 46: return QStringLiteral("Necessário inserir o cheque");
    case 47: return QStringLiteral("Necessário inserir nova bobina");
    case 48: return QStringLiteral("Necessário executar uma Leitura X");
    case 49: return QStringLiteral("Detectado algum problema na Impressora. Papel encravado, sobretensão, etc...");
    case 50: return QStringLiteral("Cupom já foi totalizado");
    case 53: return QStringLiteral("Ocorreu erro de gravação na memória fiscal");
    case 58: return QStringLiteral("Falta completar valor do pagamento");
    case 61: return QStringLiteral("Troco não realizado");
    case 63: return QStringLiteral("Impressora não está respondendo");
    default: return QStringLiteral("Erro retornado pelo ECF: ") + QString::number(codigo);
    }
}

// Accented letters without their accent; anything but backspace, LF, CR
// and 32-126 as a blank.
QString textoPlano(const QString &texto)
{
    // Each character is decomposed (NFD) and only its first part is kept, so 'ç' becomes 'c' and
    // 'ã' becomes 'a'. Characters with no ASCII base, such as symbols outside 32-126, become a
    // blank. The output always has the same length as the input.
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        QChar p = base.isEmpty() ? c : base.at(0);
        const char16_t u = p.unicode();
        if (!(u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126)))
            p = u' ';
        r += p;
    }
    return r;
}

// Reads a status or mask byte written as hex digits; an empty or malformed field counts as 0, so
// every flag tested on it reads as clear.
int hexa(const QString &texto)
{
    bool ok = false;
    const int v = texto.toInt(&ok, 16);
    return ok ? v : 0;
}

// Fields are digits in cents: "000000000002190" gives 21.90. An empty or unparsable field gives a
// default-constructed Decimal instead of throwing.
kv::Decimal centesimos(const QString &digitos)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(digitos.trimmed(), &v))
        return kv::Decimal();
    return v.divide(kv::Decimal(100), 2);
}

int numero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Qt reads "yy" into the 1900s, so years before 2000 move forward a century: "05","03","24" gives
// 1924-03-05, which becomes 2024-03-05. An invalid date is returned unchanged.
QDate dataCurta(const QString &dia, const QString &mes, const QString &ano)
{
    const QDate d = QDate::fromString(dia + u'/' + mes + u'/' + ano, QStringLiteral("dd/MM/yy"));
    return d.isValid() && d.year() < 2000 ? d.addYears(100) : d;
}

} // namespace

TRURoECFMecaf::TRURoECFMecaf(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // Set here as well as in Ativar, so the handshake holds even before activation whenever a
    // device already exists.
    if (Device())
        Device()->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Mecaf");
    // The default width. Ativar raises it to 48 for newer firmware.
    Colunas = 40;
}

TRURoECFMecaf::~TRURoECFMecaf() = default;

bool TRURoECFMecaf::VersaoNova() const
{
    // Plain substring tests on the cached version, so VersaoNova only makes sense once NumVersao
    // has filled CacheVersao. Before that it returns false, and the old-firmware layouts are used.
    for (const char *v : {"201", "301", "400", "302"})
        if (CacheVersao.contains(QLatin1StringView(v)))
            return true;
    return false;
}

QString TRURoECFMecaf::RemoveNulos(const QString &texto)
{
    QString r = texto;
    r.replace(QChar(0), u' ');
    return r;
}

QString TRURoECFMecaf::EnviaComando_ECF(const QString &cmd)
{
    // TransmiteEAguarda leaves the raw answer in RespostaComando. The read ends on ETX (see
    // VerificaFimLeitura), and the first and last characters are dropped below, so columns in
    // resposta count from the sign.
    TransmiteEAguarda(QString(QChar(STX)) + QChar(ESC) + QChar(u'$') + cmd + QChar(ETX));

    const QString resposta = RespostaComando.mid(1, RespostaComando.size() - 2);
    bool ok = false;
    // A code that is not numeric counts as 0, so a '-' answer without a code still reports an
    // error, through the default message.
    int codigo = pos(resposta, 6, 7).toInt(&ok);
    if (!ok)
        codigo = 0;
    QString erro;
    if (resposta.startsWith(u'-'))
        erro = mensagemCodigo(codigo);
    else if (resposta.startsWith(u'+') && codigo == 1)
        DoOnMsgPoucoPapel();
    if (!erro.isEmpty()) {
        // Out of paper (33) is reported through DoOnErrorSemPapel and the '-' answer is returned
        // without throwing. Callers such as registrador then see no '+' and treat the answer as
        // empty.
        if (codigo == 33) {
            DoOnErrorSemPapel();
            return resposta;
        }
        throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                                  + QStringLiteral("\n\n") + erro);
    }
    // The pause comes only after a successful command. Thrown errors skip it.
    dormir(IntervaloAposComando);
    return resposta;
}

bool TRURoECFMecaf::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    return retorno.endsWith(QChar(ETX));
}

void TRURoECFMecaf::Ativar()
{
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    // Forced again on every activation, after the serial check, in case the port was set up
    // without flow control.
    Device()->SetHandShake(hsRTS_CTS);
    TRURoECFClass::Ativar();
    // The caches are cleared after the base activation so every cached value is reread from the
    // printer now on the line. A blank CacheArredonda means "not read yet".
    CacheVersao.clear();
    CacheNumCRO.clear();
    CacheCNPJ.clear();
    CacheIE.clear();
    CacheNumECF.clear();
    CacheArredonda = u' ';
    try {
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        // Firmware 302 also passes VersaoNova, so this pair gives 48 columns to the other new
        // versions and keeps 302 at 40.
        if (VersaoNova())
            Colunas = 48;
        if (CacheVersao.contains(QStringLiteral("302")))
            Colunas = 40;
    } catch (...) {
        // Any failure while identifying the printer leaves it deactivated before the exception
        // goes on.
        Desativar();
        throw;
    }
}

// ---- Status and registers ----

QString TRURoECFMecaf::registrador(int numero)
{
    // Register numbers are two digits: register 84 is asked as "34M84". Only a '+' answer is kept.
    // Anything else becomes an empty string, which makes every column read on it blank and every
    // value zero.
    const QString r = EnviaComando(QStringLiteral("34M") + DigitosECF(numero, 2));
    return r.startsWith(u'+') ? r : QString();
}

kv::Decimal TRURoECFMecaf::valorRegistrador(int numero, int de, int ate)
{
    return centesimos(pos(registrador(numero), de, ate));
}

std::array<int, 4> TRURoECFMecaf::status()
{
    const QString r = EnviaComando(QStringLiteral("32"));
    // The four bytes come back as a, s, b and c in Estado. Columns 8-9 are not read.
    return {hexa(pos(r, 6, 7)), hexa(pos(r, 10, 11)), hexa(pos(r, 12, 13)), hexa(pos(r, 14, 15))};
}

int TRURoECFMecaf::byteRegistrador84()
{
    return hexa(pos(registrador(84), 6, 7));
}

TRURoECFEstado TRURoECFMecaf::Estado()
{
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // The states are checked in priority order: a pending Z, then a pending X, then a day already
    // closed, then payment, then sale, and last report or free. For example, a=0x01 with c=0x10
    // gives estPagamento even when register 84 shows a report.
    const auto [a, s, b, c] = status();
    QString movimento;
    // Register 83 is asked only when bit 0x04 is set. Its date, with slashes removed, is compared
    // with today as ddMMyy to decide estBloqueada.
    if (a & 0x04)
        movimento = pos(registrador(83), 6, 13).remove(u'/');
    TRURoECFEstado estado;
    if (a & 0x20)
        estado = estRequerZ;
    else if (b & 0x80)
        estado = estRequerX;
    else if ((a & 0x04) && movimento == agora().toString(QStringLiteral("ddMMyy")))
        estado = estBloqueada;
    else if ((a & 0x01) && (c & (0x02 | 0x10 | 0x20)))
        estado = estPagamento;
    else if (a & 0x01)
        estado = estVenda;
    else
        estado = (byteRegistrador84() & 0x07) ? estRelatorio : estLivre;
    fpEstado = estado;
    return fpEstado;
}

// Each flag is one bit of one status byte and costs a full status command per call.
bool TRURoECFMecaf::GavetaAberta() { return status()[1] & 0x02; }
bool TRURoECFMecaf::PoucoPapel() { return status()[1] & 0x40; }
bool TRURoECFMecaf::HorarioVerao() { return status()[0] & 0x40; }
bool TRURoECFMecaf::ChequePronto() { return status()[2] & 0x04; }

bool TRURoECFMecaf::Arredonda()
{
    // Read once per activation: bit 0x40 of register 84 is stored as 'S' or 'N', and Ativar resets
    // it to blank.
    if (CacheArredonda == u' ')
        CacheArredonda = (byteRegistrador84() & 0x40) ? u'S' : u'N';
    return CacheArredonda == u'S';
}

QDateTime TRURoECFMecaf::DataHora()
{
    const QString r = EnviaComando(QStringLiteral("33"));
    // The date columns skip the separators at 8 and 11, and the time columns skip those at 17 and
    // 20.
    const QDate d = dataCurta(pos(r, 6, 7), pos(r, 9, 10), pos(r, 12, 13));
    return QDateTime(d, QTime(numero(pos(r, 15, 16)), numero(pos(r, 18, 19)), numero(pos(r, 21, 22))));
}

QDateTime TRURoECFMecaf::DataMovimento()
{
    const QString r = registrador(83);
    return QDateTime(dataCurta(pos(r, 6, 7), pos(r, 8, 9), pos(r, 10, 11)), QTime(0, 0));
}

QString TRURoECFMecaf::NumCupom()
{
    const QString r = registrador(41);
    // An unreadable register gives an empty string, not a zero number. A non-numeric field passes
    // through numero as 0.
    return r.isEmpty() ? QString() : DigitosECF(numero(pos(r, 6, 11)), 6);
}

QString TRURoECFMecaf::NumCCF() { return pos(registrador(82), 6, 11); }
QString TRURoECFMecaf::NumCOOInicial() { return pos(registrador(82), 12, 17); }

QString TRURoECFMecaf::NumCRO()
{
    // The cache fills only from a register that could be read, so a failed read leaves it blank
    // and the next call asks again.
    if (CacheNumCRO.trimmed().isEmpty()) {
        const QString r = registrador(43);
        if (!r.isEmpty())
            CacheNumCRO = DigitosECF(numero(pos(r, 6, 9)), 4);
    }
    return CacheNumCRO;
}

QString TRURoECFMecaf::NumECF()
{
    if (CacheNumECF.trimmed().isEmpty()) {
        const QString r = registrador(48);
        if (!r.isEmpty())
            CacheNumECF = DigitosECF(numero(pos(r, 6, 11)), 4);
    }
    return CacheNumECF;
}

QString TRURoECFMecaf::NumCRZ() { return pos(registrador(42), 6, 9); }
QString TRURoECFMecaf::NumSerie() { return pos(registrador(49), 6, 15); }

QString TRURoECFMecaf::NumVersao()
{
    // An empty register yields an empty slice, so the cache stays empty and Ativar then fails with
    // ERURoECFNaoInicializado.
    if (CacheVersao.isEmpty())
        CacheVersao = pos(registrador(47), 6, 12);
    return CacheVersao;
}

QString TRURoECFMecaf::CNPJ()
{
    // Register 88 holds both numbers, so one read fills CacheCNPJ (columns 6-23) and CacheIE
    // (columns 24-38).
    if (CacheCNPJ.trimmed().isEmpty()) {
        const QString r = registrador(88);
        CacheCNPJ = pos(r, 6, 23);
        CacheIE = pos(r, 24, 38);
    }
    return CacheCNPJ;
}

QString TRURoECFMecaf::IE()
{
    // Called only to fill CacheIE when it is still blank.
    CNPJ();
    return CacheIE;
}

QString TRURoECFMecaf::NumGNF()
{
    // Read from a fixed column range of the long answer to command 31, not from a register.
    return DigitosECF(numero(pos(EnviaComando(QStringLiteral("31")), 352, 355)), 4);
}

kv::Decimal TRURoECFMecaf::Subtotal() { return valorRegistrador(96, 6, 20); }

kv::Decimal TRURoECFMecaf::TotalPago()
{
    // Register 97 holds a value relative to the subtotal, and a trailing '-' means it is
    // subtracted. For example, 1.00 with '-' against a subtotal of 46.29 gives 45.29.
    const QString r = registrador(97);
    const kv::Decimal v = centesimos(pos(r, 6, 20));
    const kv::Decimal subtotal = Subtotal();
    return (r.endsWith(u'-') ? subtotal - v : subtotal + v).round(2);
}

kv::Decimal TRURoECFMecaf::GrandeTotal() { return valorRegistrador(39, 6, 24); }
kv::Decimal TRURoECFMecaf::VendaBruta() { return valorRegistrador(40, 6, 24); }
kv::Decimal TRURoECFMecaf::TotalAcrescimos() { return valorRegistrador(37, 6, 20); }
kv::Decimal TRURoECFMecaf::TotalCancelamentos() { return valorRegistrador(38, 6, 20); }
kv::Decimal TRURoECFMecaf::TotalDescontos() { return valorRegistrador(36, 6, 20); }
kv::Decimal TRURoECFMecaf::TotalIsencao() { return valorRegistrador(32, 6, 20); }
kv::Decimal TRURoECFMecaf::TotalNaoTributado() { return valorRegistrador(33, 6, 20); }
kv::Decimal TRURoECFMecaf::TotalSubstituicaoTributaria() { return valorRegistrador(34, 6, 20); }
// Register 87 packs three 15-digit fields in a row: discounts at 6-20, surcharges at 21-35 and
// cancellations at 36-50.
kv::Decimal TRURoECFMecaf::TotalDescontosISSQN() { return valorRegistrador(87, 6, 20); }
kv::Decimal TRURoECFMecaf::TotalAcrescimosISSQN() { return valorRegistrador(87, 21, 35); }
kv::Decimal TRURoECFMecaf::TotalCancelamentosISSQN() { return valorRegistrador(87, 36, 50); }

// ---- Documents ----

void TRURoECFMecaf::LeituraX() { EnviaComando(QStringLiteral("150"), 40); }
// The second argument of EnviaComando is the minimum time-out, as leituraSerial names it. Long
// documents get larger values.
void TRURoECFMecaf::ReducaoZ(const QDateTime &) { EnviaComando(QStringLiteral("160"), 40); }

void TRURoECFMecaf::AbreGaveta()
{
    dormir(300);
    EnviaComando(QStringLiteral("240") + QChar(char16_t(0x14)) + u'P');
}

void TRURoECFMecaf::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

// '+' enters summer time and '-' leaves it. The parameterless overload toggles by reading the
// current bit first.
void TRURoECFMecaf::MudaHorarioVerao(bool eHorarioVerao)
{
    EnviaComando(QStringLiteral("27") + (eHorarioVerao ? u'+' : u'-'), 3);
}

void TRURoECFMecaf::MudaArredondamento(bool arredondar)
{
    EnviaComando(QStringLiteral("50") + (arredondar ? u'1' : u'0'));
}

void TRURoECFMecaf::AbreCupom()
{
    // Sets the last low-paper warning time back to the zero date when each coupon opens.
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
    QString cmd = QStringLiteral("10");
    const QString documento = Consumidor.Documento();
    // Only old firmware takes the consumer document in the opening command, as 28 columns. Newer
    // firmware opens with bare "10".
    const bool comDocumento = !VersaoNova() && !documento.isEmpty();
    if (comDocumento)
        cmd += ColunasECF(documento, 28);
    EnviaComando(cmd, 8);
    // The command carries only the document, so the consumer counts as sent only when a document
    // went out and there is no name or address left to send.
    Consumidor.SetEnviado(comDocumento && Consumidor.Nome().trimmed().isEmpty()
                          && Consumidor.Endereco().trimmed().isEmpty());
}

void TRURoECFMecaf::CancelaCupom(int)
{
    try {
        EnviaComando(QStringLiteral("14"), 18);
    } catch (const ERURoECFErro &e) {
        // Only an error whose message contains "51" is handled here. Every other error propagates.
        if (!e.message().contains(QStringLiteral("51")))
            throw;
        // The printer cancels only a coupon with an item: sell the smallest
        // one and cancel again.
        VendeItem(QStringLiteral("00000"), QStringLiteral("CUPOM SERA CANCELADO"), QStringLiteral("NN"),
                  kv::Decimal(1), kv::Decimal::fromString(u"0.01"), kv::Decimal(), QString(), QStringLiteral("%"),
                  QStringLiteral("D"), -1);
        // The second cancel follows the placeholder sale of one unit at 0.01. If it fails too, the
        // exception propagates.
        EnviaComando(QStringLiteral("14"), 18);
    }
    // Closes any report or linked receipt that register 84 still shows as open, so a cancelled
    // coupon does not leave one behind.
    FechaRelatorio();
}

void TRURoECFMecaf::CancelaItemVendido(int numItem)
{
    EnviaComando(QStringLiteral("12") + DigitosECF(numItem, 3), 1);
}

void TRURoECFMecaf::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                              const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                              const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                              const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // A surcharge ('A') with a positive value is refused before anything is sent. A zero value
    // with 'A' passes.
    if (valorDescontoAcrescimo > kv::Decimal() && descontoAcrescimo.toUpper() == QStringLiteral("A"))
        throw ERURoECFCMDInvalido(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não permite Acréscimo por Item"));
    QString quantidade;
    QString marca;
    QString preco;
    // The field widths depend on the firmware. Newer versions take a 6-digit quantity and a
    // 2-decimal price, and mark a short description with '-' unless DescricaoGrande is set.
    if (VersaoNova()) {
        quantidade = ValorDigitosECF(qtd, 1000, 6);
        marca = DescricaoGrande ? QString() : QStringLiteral("-");
        preco = ValorDigitosECF(valorUnitario, 100, 11);
    } else {
        quantidade = ValorDigitosECF(qtd, 1000, 7);
        // Old firmware switches to a 3-decimal price, marked 'H', when the price has more than two
        // decimals. For example, 8.495 differs from its 2-place rounding, so it goes as 'H' with
        // factor 1000, while 8.49 goes as 'G' with factor 100.
        if (valorUnitario != valorUnitario.round(2)) {
            marca = QStringLiteral("H");
            preco = ValorDigitosECF(valorUnitario, 1000, 11);
        } else {
            marca = QStringLiteral("G");
            preco = ValorDigitosECF(valorUnitario, 100, 11);
        }
    }
    // A percentage goes as '%' with 4 digits. Any other type goes as a '&' amount with 15 digits.
    const QString desconto = tipoDescontoAcrescimo == QStringLiteral("%")
                                 ? QStringLiteral("%") + ValorDigitosECF(valorDescontoAcrescimo, 100, 4)
                                 : QStringLiteral("&") + ValorDigitosECF(valorDescontoAcrescimo, 100, 15);
    QString texto = descricao;
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    // Trailing blanks are trimmed and the text is capped at 190 characters, so a long description
    // never passes five 38-column lines.
    texto = textoPlano(texto.left(190));
    int linhas = 0;
    // A long description takes whole 38-column lines: 50 characters give two lines padded to 76
    // columns. Otherwise the text is fitted to 20 columns with a line count of 0.
    if (texto.size() > 20 && DescricaoGrande) {
        if (texto.size() <= 38) {
            texto = ColunasECF(texto, 38);
            linhas = 1;
        } else {
            linhas = int(texto.size() / 38 + (texto.size() % 38 ? 1 : 0));
            texto = ColunasECF(texto, linhas * 38);
        }
    } else {
        texto = ColunasECF(texto, 20);
    }
    // Field order: marca, quantity, price, tax code, discount, 2-column unit, 13-column code, line
    // count and description.
    EnviaComando(QStringLiteral("11") + marca + quantidade + preco + aliquotaICMS + desconto + ColunasECF(unidade, 2)
                     + ColunasECF(codigo, 13) + QString::number(linhas) + texto,
                 2);
}

void TRURoECFMecaf::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // A positive value is a surcharge, marked by '@', and zero or negative is a discount. The
    // magnitude is always sent: -0.5 goes as '&' with 0.50 in 15 digits.
    EnviaComando(QStringLiteral("06") + (descontoAcrescimo > kv::Decimal() ? QStringLiteral("@") : QString())
                     + QStringLiteral("&") + ValorDigitosECF(descontoAcrescimo.abs(), 100, 15),
                 2);
    // Clears the pending linked-receipt flag.
    VinculadoPendente = false;
}

void TRURoECFMecaf::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                    bool imprimeVinculado, int)
{
    if (imprimeVinculado) {
        // Only one payment per coupon may ask for a linked receipt. The flag is set before the
        // payment command is sent.
        if (VinculadoPendente)
            throw ERURoECFErro(QStringLiteral("Já existe Forma de Pagamento com \ncomprovante NAO fiscal vinculado "
                                              "pendente. \nImpressora: ")
                               + ModeloStr()
                               + QStringLiteral(" aceita apenas um \nComprovante não Fiscal Viculado por Cupom."));
        VinculadoPendente = true;
    }
    QString nota = VersaoNova() ? QString() : textoPlano(observacao);
    QString tipo;
    // Notes (old firmware only) over 41 characters go as type 4 in 80 columns, and 2 to 41
    // characters go as type 2 in 40 columns. Shorter notes send no type or text at all.
    if (nota.size() > 41) {
        tipo = QStringLiteral("4");
        nota = ColunasECF(nota, 80);
    } else if (nota.size() >= 2) {
        tipo = QStringLiteral("2");
        nota = ColunasECF(nota, 40);
    }
    EnviaComando(QStringLiteral("07") + codFormaPagto + ValorDigitosECF(valor, 100, 15) + tipo + nota, 5);
    const kv::Decimal pago = TotalPago();
    // Checked after every payment: with a subtotal of 46.29, payments of 30 and 20 give 50 >
    // 46.29, so a zero payment in the cash form follows.
    if (pago > Subtotal()) {
        // The printer gives the change only after a payment in cash.
        QString dinheiro = QStringLiteral("00");
        TRURoECFFormasPagamento *formas = GetFormasPagamento();
        for (int i = 0; i < formas->Count(); ++i)
            if (formas->Objects(i)->Descricao.startsWith(QStringLiteral("Dinheiro"), Qt::CaseInsensitive)) {
                // Uses the first form whose description starts with "Dinheiro", ignoring case.
                // Without one, index "00" is used.
                dinheiro = formas->Objects(i)->Indice;
                break;
            }
        EnviaComando(QStringLiteral("07") + dinheiro + QString(15, u'0'), 5);
    }
}

void TRURoECFMecaf::FechaCupom(const QString &observacao, int)
{
    QString rodape;
    // Newlines split the footer into lines. A trailing empty line is dropped, and an empty footer
    // still sends one blank line, so the command never carries an empty text.
    const QString ajustado = AjustaLinhasECF(textoPlano(observacao), Colunas, 8);
    QStringList linhas = ajustado.split(u'\n');
    if (!linhas.isEmpty() && linhas.back().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty())
        linhas << QString();
    for (const QString &linha : linhas)
        rodape += ColunasECF(linha, Colunas) + u'\n';
    // The text length goes as three digits: two 40-column lines with their newlines make 82
    // characters. The time-out grows by one per line.
    EnviaComando(QStringLiteral("08S") + DigitosECF(rodape.size(), 3) + rodape, int(rodape.count(u'\n')) + 7);
    VinculadoPendente = false;
}

void TRURoECFMecaf::AbreRelatorioGerencial(int) { EnviaComando(QStringLiteral("151"), 40); }

void TRURoECFMecaf::LinhaRelatorioGerencial(const QString &linha, int)
{
    ImprimirLinhaALinha(textoPlano(linha), QStringLiteral("260"));
}

void TRURoECFMecaf::AbreCupomVinculado(const QString &, const QString &, const QString &, const kv::Decimal &)
{
    EnviaComando(QStringLiteral("20"), 8);
}

void TRURoECFMecaf::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFMecaf::FechaRelatorio()
{
    // Sends the close only when the low bits of register 84 show an open report. Otherwise the
    // register read is the only traffic.
    if (byteRegistrador84() & 0x07)
        EnviaComando(QStringLiteral("21"), 12);
}

void TRURoECFMecaf::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool)
{
    // The time-out grows with the range: 30 days give a minimum of 430.
    EnviaComando(QStringLiteral("17") + dataInicial.toString(QStringLiteral("ddMMyy"))
                     + dataFinal.toString(QStringLiteral("ddMMyy")),
                 int(dataInicial.daysTo(dataFinal)) + 400);
}

void TRURoECFMecaf::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool)
{
    EnviaComando(QStringLiteral("18") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4),
                 reducaoFinal - reducaoInicial + 400);
}

void TRURoECFMecaf::leituraSerial(const QString &cmd, int timeOutMinimo, QStringList &linhas)
{
    // NULs become blanks, CRLF becomes LF, and the trailing empty piece after the last newline is
    // dropped before splitting into lines.
    const QString r = RemoveNulos(EnviaComando(cmd, timeOutMinimo));
    linhas.clear();
    QString texto = r;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = texto.split(u'\n');
    if (!linhas.isEmpty() && linhas.back().isEmpty())
        linhas.removeLast();
}

void TRURoECFMecaf::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                               QStringList &linhas, bool)
{
    leituraSerial(QStringLiteral("36") + dataInicial.toString(QStringLiteral("ddMMyy"))
                      + dataFinal.toString(QStringLiteral("ddMMyy")),
                  int(dataInicial.daysTo(dataFinal)) + 60, linhas);
}

void TRURoECFMecaf::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas, bool)
{
    leituraSerial(QStringLiteral("37") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4),
                  reducaoFinal - reducaoInicial + 60, linhas);
}

void TRURoECFMecaf::CancelaImpressaoCheque() { EnviaComando(QStringLiteral("04")); }

void TRURoECFMecaf::ImprimeCheque(const QString &, const kv::Decimal &valor, const QString &favorecido,
                                  const QString &cidade, const QDateTime &data, const QString &observacao)
{
    EnviaComando(QStringLiteral("011"));
    // The cheque layout goes in the second command after "011". The description is capped at 160
    // characters and flattened to plain ASCII.
    EnviaComando(QStringLiteral("02") + QStringLiteral("$KH\n$\n$$($$K") + ValorDigitosECF(valor, 100, 15)
                     + ColunasECF(favorecido, 80) + ColunasECF(cidade, 20) + u'1'
                     + data.toString(QStringLiteral("ddMMyy")) + textoPlano(observacao.left(160)),
                 10);
}

void TRURoECFMecaf::AbreNaoFiscal(const QString &, const QString &, const QString &)
{
    EnviaComando(QStringLiteral("22"), 10);
}

void TRURoECFMecaf::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs)
{
    // The item carries its value and a '&' discount field of 15 zeros. A non-blank note is printed
    // afterwards as report lines, up to two lines of width.
    EnviaComando(QStringLiteral("23") + codCNF + ValorDigitosECF(valor, 100, 15) + u'&' + QString(15, u'0'), 5);
    if (!obs.trimmed().isEmpty())
        LinhaRelatorioGerencial(obs.left(2 * Colunas), 0);
}

void TRURoECFMecaf::FechaNaoFiscal(const QString &, int) { EnviaComando(QStringLiteral("21"), 12); }
void TRURoECFMecaf::CancelaNaoFiscal() { EnviaComando(QStringLiteral("25"), 10); }

// ---- Tables ----

void TRURoECFMecaf::CarregaAliquotas()
{
    // Register 86 holds the ISS masks: columns 10-11 cover rates 0-7 and columns 8-9 cover rates
    // 8-15.
    const QString marcas = registrador(86);
    const int h = hexa(pos(marcas, 8, 9));
    const int l = hexa(pos(marcas, 10, 11));
    const QString r = EnviaComando(QStringLiteral("30"));
    TRURoECFClass::CarregaAliquotas();
    // Command 30 returns sixteen 4-digit rates from column 6. Rates of zero are empty slots and
    // are skipped.
    for (int i = 0; i <= 15; ++i) {
        const kv::Decimal valor = centesimos(pos(r, 6 + 4 * i, 9 + 4 * i));
        if (valor.isZero())
            continue;
        auto *a = new TRURoECFAliquota;
        a->Indice = QStringLiteral("T") + DigitosECF(i, 2);
        a->Aliquota = valor;
        // Bit i of the 16-bit mask marks rate i as ISS. For example, rate 9 tests bit 1 of h.
        if (i <= 7 ? (l >> i) & 1 : (h >> (i - 8)) & 1)
            a->SetTipo(u'S');
        fpAliquotas->Add(a);
    }
}

void TRURoECFMecaf::LerTotaisAliquota()
{
    TRURoECFAliquotas *lista = GetAliquotas();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFAliquota *a = lista->Objects(i);
        bool ok = false;
        // The two digits after 'T' are the register number: "T03" reads register 3, with the total
        // at columns 6-20.
        const int n = a->Indice.mid(1, 2).toInt(&ok);
        if (!ok || n < 0)
            continue;
        const QString r = registrador(n);
        if (!r.isEmpty())
            a->Total = centesimos(pos(r, 6, 20));
    }
}

void TRURoECFMecaf::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    const QString valor = ValorDigitosECF(aliquota, 100, 4);
    const bool iss = tipo.toUpper() == u'S';
    CarregaAliquotas();
    bool ok = false;
    int n = posicao.trimmed().toInt(&ok);
    // A position outside 1-15 picks the first free index from T01. Slot T00 is never chosen this
    // way, and reaching 16 means the table is full.
    if (!ok || n < 1 || n > 15) {
        n = 1;
        while (n <= 16 && AchaICMSIndice(QStringLiteral("T") + DigitosECF(n, 2)))
            ++n;
        if (n > 15)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    EnviaComando(QStringLiteral("46") + DigitosECF(n, 2) + valor + (iss ? QStringLiteral("001") : QStringLiteral("000")));
    // The new rate is added to the local list without reloading the table.
    auto *a = new TRURoECFAliquota;
    a->Indice = QStringLiteral("T") + DigitosECF(n, 2);
    a->Aliquota = aliquota;
    if (iss)
        a->SetTipo(u'S');
    fpAliquotas->Add(a);
}

TRURoECFAliquota *TRURoECFMecaf::AchaICMSAliquota(QString &aliquota)
{
    // An index already written as "TT.." loses its first letter and is rebuilt below: "TT18"
    // becomes "T18" and then "TT18" again.
    if (aliquota.startsWith(QStringLiteral("TT")))
        aliquota = aliquota.mid(1, 5);
    const QChar primeiro = aliquota.isEmpty() ? QChar() : aliquota.at(0);
    if (primeiro == u'F' || primeiro == u'I' || primeiro == u'N') {
        aliquota = QString(primeiro) + QStringLiteral("00");
        return nullptr;
    }
    if (primeiro == u'T')
        aliquota = QStringLiteral("TT") + aliquota.mid(1, 2).rightJustified(2, u'0');
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

namespace {

// Loads forms or receipt kinds from the registers 50 + i.
template <class Registro, class Lista>
void carregaTabela(Lista *lista, int de, int ate, const std::function<QString(int)> &registrador)
{
    for (int i = de; i <= ate; ++i) {
        // Slot i sits in register 50+i: payment forms 0-15 use registers 50-65 and receipt kinds
        // 16-31 use registers 66-81. The description is at columns 6-21 and the total at 22-36.
        const QString r = registrador(50 + i);
        const QString descricao = pos(r, 6, 21).trimmed();
        // Slots with a blank description are empty and are not added.
        if (descricao.isEmpty())
            continue;
        auto *item = new Registro;
        item->Indice = DigitosECF(i, 2);
        item->Descricao = descricao;
        item->Total = centesimos(pos(r, 22, 36));
        lista->Add(item);
    }
}

} // namespace

void TRURoECFMecaf::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    try {
        carregaTabela<TRURoECFFormaPagamento>(fpFormasPagamento.get(), 0, 15, [this](int n) { return registrador(n); });
    } catch (...) {
        // On a failed read the list is dropped rather than kept half filled, then the error goes
        // on.
        fpFormasPagamento.reset();
        throw;
    }
}

// The totals come with the table, so reading them reloads all sixteen registers.
void TRURoECFMecaf::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TRURoECFMecaf::ProgramaFormaPagamento(QString &descricao, bool, const QString &posicao)
{
    descricao = ColunasECF(descricao, 16);
    CarregaFormasPagamento();
    bool ok = false;
    int n = posicao.trimmed().toInt(&ok);
    // A position outside 1-15 picks the first free index counting from 00. Reaching 16 means every
    // slot is taken.
    if (!ok || n < 1 || n > 15) {
        n = 0;
        while (n <= 16 && AchaFPGIndice(DigitosECF(n, 2)))
            ++n;
        if (n > 15)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    // The same command 29 programs payment forms and receipt kinds, and the slot number tells them
    // apart.
    EnviaComando(QStringLiteral("29") + DigitosECF(n, 2) + descricao);
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = DigitosECF(n, 2);
    f->Descricao = descricao;
    fpFormasPagamento->Add(f);
}

void TRURoECFMecaf::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    try {
        carregaTabela<TRURoECFComprovanteNaoFiscal>(fpComprovantesNaoFiscais.get(), 16, 31,
                                                    [this](int n) { return registrador(n); });
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TRURoECFMecaf::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TRURoECFMecaf::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &, const QString &posicao)
{
    descricao = ColunasECF(descricao, 16);
    CarregaComprovantesNaoFiscais();
    bool ok = false;
    int n = posicao.trimmed().toInt(&ok);
    // Receipt kinds use slots 16-31. An invalid position picks the first free one from 16, and 32
    // means none is left.
    if (!ok || n < 16 || n > 31) {
        n = 16;
        while (n <= 32 && AchaCNFIndice(DigitosECF(n, 2)))
            ++n;
        if (n >= 32)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    }
    EnviaComando(QStringLiteral("29") + DigitosECF(n, 2) + descricao);
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = DigitosECF(n, 2);
    c->Descricao = descricao;
    fpComprovantesNaoFiscais->Add(c);
}
