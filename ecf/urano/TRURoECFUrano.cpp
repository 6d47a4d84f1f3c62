/*
 * Drives the Urano fiscal printer over a serial port by turning each fiscal operation into a
 * command text and passing it through EnviaComando_ECF. That method frames the text, retries
 * transmission, waits, reads the answer and checks its leading status byte. VerificaFimLeitura
 * decides when a read is complete from TamanhoRetorno, which a caller sets just before a command
 * and which is put back to 0 when EnviaComando_ECF returns or throws. Counters, totals and the
 * rate, payment and non-fiscal tables are read as command "24" plus a two-digit register code
 * through RetornaInfoECF. Coupon methods reset or add to TotalPagoAcumulado, while Ativar clears
 * the cached version, ECF and CRO numbers and refuses a printer whose version cannot be read.
 */
#include "ecf/urano/TRURoECFUrano.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BaseException.h"

namespace {

// First character of each non-empty frame built by MontaFrame, followed by 'f'.
constexpr char16_t ESC = 0x1B;
// Appended to command texts; EnviaComando_ECF recognises the raw status query by the literal
// "23XXXXX", so that literal and this filler have to stay in step.
const QString kFiller = QStringLiteral("XXXXX");

// Turns the status byte that EnviaComando_ECF reads ahead of an answer into the text of its
// exception, with 0 standing for an empty answer. Bytes not listed fall to the default text with
// the byte in decimal padded to two digits, so 0x07 gives "07".
QString textoStatus(char16_t byte)
{
    switch (byte) {
    case 0x00: return QStringLiteral("Nenhuma resposta do ECF");
    case 0x22: return QStringLiteral("Cancelamento inválido");
    case 0x23: return QStringLiteral("Abertura do Dia inválida");
    case 0x24: return QStringLiteral("Aliquota inexistente");
    case 0x25:
    case 0x27:
    case 0x29: return QStringLiteral("Erro na gravação da Memoria Fiscal");
    case 0x28: return QStringLiteral("Impressora em intervenção técnica");
    case 0x2A: return QStringLiteral("Indice de Aliquota inválido");
    case 0x2C:
    case 0x3D: return QStringLiteral("Desconto Inválido");
    case 0x2F: return QStringLiteral("Violaçao da memoria RAM");
    case 0x30: return QStringLiteral("Comando aceito apenas durante Interveção Técnica");
    case 0x32: return QStringLiteral("Fechamendo do dia (Redução Z) não realizada");
    case 0x33: return QStringLiteral("Fechamendo do dia (Redução Z) já realizada");
    case 0x34: return QStringLiteral("Comando fora da sequência");
    case 0x35: return QStringLiteral("Venda não iniciada (Abra o Cupom)");
    case 0x36: return QStringLiteral("Não houve pagamento");
    case 0x37: return QStringLiteral("Cupom já totalizado");
    case 0x38: return QStringLiteral("Comando inexistente");
    case 0x39: return QStringLiteral("TimeOut de transmissão de Comando");
    case 0x3F: return QStringLiteral("Cancelamento de Cupom Inválido");
    case 0x41: return QStringLiteral("Alteração do Horário de Verão não permitida nesse momento");
    case 0x42: return QStringLiteral("Aliquota já programada");
    case 0x45: return QStringLiteral("Memória fiscal cheia");
    case 0x47: return QStringLiteral("Código de Produto inválido");
    case 0x48: return QStringLiteral("Limite do Valor Total por Item ultrapassado");
    case 0x49: return QStringLiteral("Cabeçalho já impresso");
    case 0x4A: return QStringLiteral("Alteração do Horário de Verão, somente após Redução Z");
    case 0x4B: return QStringLiteral("Alteração do Horário de Verão, permitida apenas 1 vez ao dia");
    case 0x4C: return QStringLiteral("Relógio Inconsistente");
    case 0x52: return QStringLiteral("Falta Papel para autenticar documento");
    case 0x53: return QStringLiteral("Não há item a descontar");
    case 0x54: return QStringLiteral("Item a cancelar inexistente");
    case 0x55: return QStringLiteral("Item já cancelado");
    case 0x57: return QStringLiteral("Falta de Papel");
    case 0x58: return QStringLiteral("Acrescimo no SubTotal inválido");
    case 0x59: return QStringLiteral("Desconto no SubTotal inválido");
    case 0x5B: return QStringLiteral("Total do Item Vendido resulta em Zero");
    case 0x5D: return QStringLiteral("Indice de Forma de Pagamento inválido");
    case 0x5E: return QStringLiteral("Indice de Forma de Pagamento já programado");
    case 0x60: return QStringLiteral("Limite de autenticação alcançado");
    case 0x61: return QStringLiteral("Indice de Forma de Pagamento não programado");
    case 0x62: return QStringLiteral("Valor Unitário inválido");
    case 0x63: return QStringLiteral("Quantidade inválida");
    case 0x64: return QStringLiteral("Aliquota inválida");
    case 0x69: return QStringLiteral("Vinculado não encontrado");
    case 0x6A: return QStringLiteral("Valor da Aliquota inválido");
    case 0x6D: return QStringLiteral("Número de Vinculados por cupom, excedido");
    case 0x6E: return QStringLiteral("Vinculado cheio");
    case 0x6F: return QStringLiteral("Acrescimo financeiro não habilitado");
    default: return QStringLiteral("Erro retornado pelo ECF: ") + QString::number(byte).rightJustified(2, u'0');
    }
}

// Operator name cut or padded to 8 columns and followed by the filler, the tail used by the
// closing, cancelling and report-closing commands.
QString operador(const QString &nome)
{
    return ColunasECF(nome, 8) + kFiller;
}

// Start date then end date, each as ddMMyy, twelve characters in all; the time of day is ignored.
QString datasMemoria(const QDateTime &inicial, const QDateTime &final_)
{
    return inicial.date().toString(QStringLiteral("ddMMyy")) + final_.date().toString(QStringLiteral("ddMMyy"));
}

} // namespace

TRURoECFUrano::TRURoECFUrano(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    // Set only when a device already exists at construction; Ativar sets it again before
    // activating.
    if (Device())
        Device()->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Urano");
}

TRURoECFUrano::~TRURoECFUrano() = default;

// No checksum or terminator is added, and an empty command yields an empty frame.
QString TRURoECFUrano::MontaFrame(const QString &cmd) const
{
    return cmd.isEmpty() ? QString() : QString(QChar(ESC)) + u'f' + cmd;
}

// Returns the answer text after the status byte. A '!' status waits IntervaloAposComando and
// returns, 'W' reports no paper through DoOnErrorSemPapel but still returns, and any other byte
// throws ERURoECFSemResposta with the textoStatus message.
QString TRURoECFUrano::EnviaComando_ECF(const QString &cmd)
{
    // Puts TamanhoRetorno back to 0 on every exit, exceptions included, so a reply length set for
    // one command never carries into the next.
    struct Volta {
        int &tamanho;
        ~Volta() { tamanho = 0; }
    } volta{TamanhoRetorno};
    // The status query and commands starting with "27" get the whole answer back unchecked,
    // because Estado reads its first character as the state and PoucoPapel compares the full
    // answer.
    const bool cru = cmd == u"23XXXXX" || cmd.startsWith(u"27");
    // Starts the quiet-read comparison from zero, so the length left by the previous command
    // cannot end this read early.
    m_tamanhoAnterior = 0;
    // As the base's exchange, but the printer needs 300 ms before it is read.
    const QString frame = MontaFrame(cmd);
    ComandoEnviado.clear();
    RespostaComando.clear();
    if (Device())
        Device()->DeadLockTimeOut = 2000;
    // Clears the device and transmits again until TransmitirComando reports success; the loop has
    // no attempt limit.
    while (ComandoEnviado.isEmpty()) {
        if (Device())
            Device()->Limpar();
        if (TransmitirComando(frame))
            ComandoEnviado = frame;
    }
    dormir(300);
    AguardaResposta();
    if (cru)
        return RespostaComando;
    // An empty answer is treated as status 0, which textoStatus reports as no answer from the ECF.
    const char16_t status = RespostaComando.isEmpty() ? 0 : RespostaComando.at(0).unicode();
    const QString resultado = RespostaComando.mid(1);
    if (status != u'!') {
        // Out of paper is reported through the handler and the answer is still returned instead of
        // thrown.
        if (status == u'W') {
            DoOnErrorSemPapel();
            return resultado;
        }
        throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                                  + QStringLiteral("\n\n") + textoStatus(status));
    }
    dormir(IntervaloAposComando);
    return resultado;
}

// With a fixed TamanhoRetorno the answer needs that many characters plus the status byte, so 21
// waits for 22 characters and 0 ends at the first one.
bool TRURoECFUrano::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    if (TamanhoRetorno < 0) {
        // A long reading: complete once a read interval brought nothing new.
        const bool quieto = !retorno.isEmpty() && retorno.size() == m_tamanhoAnterior;
        m_tamanhoAnterior = int(retorno.size());
        return quieto;
    }
    return retorno.size() >= TamanhoRetorno + 1;
}

void TRURoECFUrano::Ativar()
{
    // Only a serial device is accepted; anything else, or no device, throws before any activation.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    Device()->SetHandShake(hsRTS_CTS);
    TRURoECFClass::Ativar();
    // Cleared after the base activation, so the reads that follow ask the printer now connected.
    CacheVersao.clear();
    CacheNumECF.clear();
    CacheNumCRO.clear();
    // Any failure here, including an empty version answer, deactivates before rethrowing, so a
    // printer that cannot answer is not left active.
    try {
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
    } catch (...) {
        Desativar();
        throw;
    }
}

// Sends "24", the two-character register code and the filler, expects 21 characters after the
// status byte and trims the padding.
QString TRURoECFUrano::RetornaInfoECF(const QString &registrador)
{
    TamanhoRetorno = 21;
    return EnviaComando(QStringLiteral("24") + registrador + kFiller).trimmed();
}

kv::Decimal TRURoECFUrano::LeValorRegistrador(int registrador)
{
    kv::Decimal v;
    // The register number goes as two digits, so 2 becomes "02". Unparseable text gives a
    // default-constructed Decimal rather than an error, and parsed values are rounded to two
    // places.
    if (!kv::Decimal::tryParse(RetornaInfoECF(DigitosECF(registrador, 2)), &v))
        return kv::Decimal();
    return v.round(2);
}

TRURoECFEstado TRURoECFUrano::Estado()
{
    // An inactive component answers estNaoInicializada without sending anything.
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const QString r = EnviaComando(QStringLiteral("23XXXXX"));
    // The first character of the raw answer picks the state, which is also stored in fpEstado; an
    // empty answer or an unlisted character gives estDesconhecido.
    switch (r.isEmpty() ? 0 : r.at(0).unicode()) {
    case u'2': fpEstado = estRequerZ; break;
    case u'v': fpEstado = estLivre; break;
    case u'w': fpEstado = estVenda; break;
    case u'x':
    case u'y': fpEstado = estPagamento; break;
    case u'|': fpEstado = estBloqueada; break;
    case u'}':
    case u'~':
    case 0x7F: fpEstado = estRelatorio; break;
    default: fpEstado = estDesconhecido; break;
    }
    return fpEstado;
}

bool TRURoECFUrano::PoucoPapel()
{
    // The answer comes back raw because the command starts with "27"; only an exact "1" counts as
    // low paper.
    return EnviaComando(QStringLiteral("271XXXXX")) == u"1";
}

QDateTime TRURoECFUrano::DataHora()
{
    // The first 8 characters are read as dd/MM/yy, which Qt places in the 1900s, so years below
    // 1950 move ahead a century: "05" becomes 2005 and "99" stays 1999. A date that does not parse
    // stays invalid.
    QDate data = QDate::fromString(RetornaInfoECF(QStringLiteral("27")).left(8), QStringLiteral("dd/MM/yy"));
    if (data.isValid() && data.year() < 1950)
        data = data.addYears(100);
    // Hours, minutes and seconds are taken at positions 0, 3 and 6, skipping one separator each,
    // so "12:34:56" gives 12, 34 and 56.
    const QString hora = RetornaInfoECF(QStringLiteral("28"));
    // A non-numeric part throws EConvertError instead of silently becoming 0.
    const auto numero = [](const QString &t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok)
            throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return n;
    };
    return QDateTime(data, QTime(numero(hora.mid(0, 2)), numero(hora.mid(3, 2)), numero(hora.mid(6, 2))));
}

QString TRURoECFUrano::NumCupom() { return RetornaInfoECF(QStringLiteral("18")); }
// Filled on the first non-empty answer and kept until Ativar clears it; an empty answer is not
// kept, so the register is asked again on the next call.
QString TRURoECFUrano::NumCRO()
{
    if (CacheNumCRO.isEmpty())
        CacheNumCRO = RetornaInfoECF(QStringLiteral("23"));
    return CacheNumCRO;
}
QString TRURoECFUrano::NumECF()
{
    if (CacheNumECF.isEmpty())
        CacheNumECF = RetornaInfoECF(QStringLiteral("26"));
    return CacheNumECF;
}
QString TRURoECFUrano::NumSerie() { return RetornaInfoECF(QStringLiteral("25")); }
QString TRURoECFUrano::NumVersao()
{
    if (CacheVersao.isEmpty())
        CacheVersao = RetornaInfoECF(QStringLiteral("97"));
    return CacheVersao;
}
QString TRURoECFUrano::NumCRZ() { return RetornaInfoECF(QStringLiteral("24")); }
QString TRURoECFUrano::NumGNF() { return RetornaInfoECF(QStringLiteral("20")); }
QString TRURoECFUrano::NumCOOInicial() { return RetornaInfoECF(QStringLiteral("17")); }
QString TRURoECFUrano::CNPJ() { return RetornaInfoECF(QStringLiteral("30")); }
QString TRURoECFUrano::IE() { return RetornaInfoECF(QStringLiteral("31")); }
kv::Decimal TRURoECFUrano::Subtotal() { return LeValorRegistrador(0); }
kv::Decimal TRURoECFUrano::GrandeTotal() { return LeValorRegistrador(1); }
kv::Decimal TRURoECFUrano::TotalCancelamentos() { return LeValorRegistrador(2); }
kv::Decimal TRURoECFUrano::TotalDescontos() { return LeValorRegistrador(4); }
kv::Decimal TRURoECFUrano::TotalAcrescimos() { return LeValorRegistrador(5); }
kv::Decimal TRURoECFUrano::TotalIsencao() { return LeValorRegistrador(13); }
kv::Decimal TRURoECFUrano::TotalNaoTributado() { return LeValorRegistrador(14); }
kv::Decimal TRURoECFUrano::TotalSubstituicaoTributaria() { return LeValorRegistrador(15); }
// Two register reads: the grand total minus the value of register 32.
kv::Decimal TRURoECFUrano::VendaBruta() { return GrandeTotal() - LeValorRegistrador(32); }

void TRURoECFUrano::CarregaAliquotas()
{
    // The base call runs first and the list it leaves is filled below.
    TRURoECFClass::CarregaAliquotas();
    try {
        // Reads registers 34 to 40. The index is the slot number, not a count, so a rate present
        // only in register 36 gets index "02".
        for (int i = 0; i <= 6; ++i) {
            // Set on each pass because EnviaComando_ECF puts it back to 0 after every command.
            TamanhoRetorno = 21;
            const QString bruto = EnviaComando(QStringLiteral("24") + DigitosECF(34 + i, 2) + kFiller);
            QString texto = bruto.trimmed();
            // A decimal comma becomes a dot, so "18,00" parses as 18.00.
            texto.replace(texto.indexOf(u','), texto.contains(u',') ? 1 : 0, u'.');
            kv::Decimal valor;
            // Unparseable, zero or negative values are skipped and leave no entry for that slot.
            if (!kv::Decimal::tryParse(texto, &valor) || valor.sign() <= 0)
                continue;
            auto *a = new TRURoECFAliquota;
            a->Indice = DigitosECF(i, 2);
            a->Aliquota = valor;
            // The fourth character of the untrimmed answer being 'S' marks the rate with type S.
            if (bruto.mid(3, 1) == u"S")
                a->SetTipo(u'S');
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // Any failure drops the whole list, so it is null afterwards and LerTotaisAliquota loads
        // it again.
        fpAliquotas.reset();
        throw;
    }
}

void TRURoECFUrano::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    // Totals come from register 6 onward by list position: the third loaded rate reads register 8
    // whatever its Indice.
    for (int i = 0; i < fpAliquotas->Count(); ++i)
        fpAliquotas->Objects(i)->Total = LeValorRegistrador(6 + i);
}

TRURoECFAliquota *TRURoECFUrano::AchaICMSAliquota(QString &aliquota)
{
    const QChar primeira = aliquota.isEmpty() ? QChar() : aliquota.at(0).toUpper();
    if (primeira == u'F' || primeira == u'I' || primeira == u'N') {
        aliquota = primeira == u'F' ? QStringLiteral("16") : primeira == u'I' ? QStringLiteral("17") : QStringLiteral("18");
        return nullptr;
    }
    // T forms get a two-digit number: "T5" or "t5" becomes "T05", "T18" stays, and characters past
    // the third are dropped before the base lookup.
    if (primeira == u'T')
        aliquota = QStringLiteral("T") + aliquota.mid(1, 2).rightJustified(2, u'0');
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

void TRURoECFUrano::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    try {
        // Names come from registers 42 to 51, cut to 22 characters and trimmed; blank slots are
        // skipped while the index keeps the slot number, and any failure drops the list.
        for (int j = 0; j <= 9; ++j) {
            const QString nome = RetornaInfoECF(DigitosECF(42 + j, 2)).left(22).trimmed();
            if (nome.isEmpty())
                continue;
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = DigitosECF(j, 2);
            f->Descricao = nome;
            fpFormasPagamento->Add(f);
        }
    } catch (...) {
        fpFormasPagamento.reset();
        throw;
    }
}

void TRURoECFUrano::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamento)
        CarregaFormasPagamento();
    // Totals come from register 52 onward by list position, not by Indice.
    for (int i = 0; i < fpFormasPagamento->Count(); ++i)
        fpFormasPagamento->Objects(i)->Total = LeValorRegistrador(52 + i);
}

void TRURoECFUrano::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    try {
        // Fifteen slots, registers 62 to 76, with the same cut, skip and index rules as the
        // payment forms.
        for (int i = 0; i <= 14; ++i) {
            const QString nome = RetornaInfoECF(DigitosECF(62 + i, 2)).left(22).trimmed();
            if (nome.isEmpty())
                continue;
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = DigitosECF(i, 2);
            c->Descricao = nome;
            fpComprovantesNaoFiscais->Add(c);
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TRURoECFUrano::AbreCupom()
{
    try {
        EnviaComando(QStringLiteral("00") + kFiller);
    } catch (const ERURoECFSemResposta &e) {
        // An error whose message contains "já impresso" (status 0x49 in textoStatus) is accepted
        // as the coupon already being open; every other error is rethrown.
        if (!MensagemDeECF(e).contains(QStringLiteral("já impresso")))
            throw;
    }
    TotalPagoAcumulado = kv::Decimal();
}

void TRURoECFUrano::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                              const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                              const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                              const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // Only quantities above 9999 are refused; 9999 itself passes.
    if (qtd > kv::Decimal(9999))
        throw ERURoECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // A positive amount with "A" throws before anything is sent; any other descontoAcrescimo value
    // is sent as a discount below.
    if (valorDescontoAcrescimo.sign() > 0 && descontoAcrescimo == u"A")
        throw ERURoECFCMDInvalido(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não permite Acréscimo por Item"));
    QString q, u, flag;
    // A whole quantity goes as 7 digits (3 units give "0000003") with the price in cents over 9
    // digits and flag "0".
    if (qtd.round(0) == qtd) {
        q = DigitosECF(qtd.toInt(), 7);
        u = ValorDigitosECF(valorUnitario, 100, 9);
        flag = QStringLiteral("0");
    } else {
        // A fractional quantity is scaled by 1000 into seven characters, the first is dropped and
        // a comma goes after the next three: "0001500" for 1.5 becomes "001,500". The price then
        // carries three decimals and the flag is "2".
        const QString t = ValorDigitosECF(qtd, 1000, 7);
        q = t.mid(1, 3) + u',' + t.mid(4, 3);
        u = ValorDigitosECF(valorUnitario, 1000, 9);
        flag = QStringLiteral("2");
    }
    EnviaComando(QStringLiteral("01") + ColunasECF(codigo, 13) + ColunasECF(descricao, 66) + q + u + aliquotaICMS
                     + ColunasECF(unidade, 2) + flag + kFiller,
                 20);
    if (valorDescontoAcrescimo.sign() > 0) {
        // For "%" the amount is unit price times quantity times the value, rounded half-even to an
        // integer in 11 digits: 10.00 × 2 × 5 gives "00000000100". Any other type sends the value
        // in cents over 9 digits.
        const QString valor =
            tipoDescontoAcrescimo == u"%"
                ? DigitosECF(valorUnitario.multiply(qtd).multiply(valorDescontoAcrescimo).toInt(kv::Rounding::HalfEven), 11)
                : ValorDigitosECF(valorDescontoAcrescimo, 100, 9);
        EnviaComando(QStringLiteral("030") + ColunasECF(QStringLiteral("Desconto Aplicado"), 26) + valor + kFiller);
    }
    TotalPagoAcumulado = kv::Decimal();
}

void TRURoECFUrano::CancelaItemVendido(int numItem)
{
    // The item number goes as three digits, so item 7 becomes "007".
    EnviaComando(QStringLiteral("02") + ColunasECF(QStringLiteral("Item Cancelado"), 22) + DigitosECF(numItem, 3)
                 + kFiller);
}

void TRURoECFUrano::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // A zero amount sends nothing. The sign picks "090" or "100" and the absolute value goes in
    // cents over ten digits, so -2.50 sends "100" with "0000000250".
    if (!descontoAcrescimo.isZero())
        EnviaComando((descontoAcrescimo.sign() > 0 ? QStringLiteral("090") : QStringLiteral("100")) + QString(10, u' ')
                     + ValorDigitosECF(descontoAcrescimo.abs(), 100, 10) + kFiller);
    TotalPagoAcumulado = kv::Decimal();
}

void TRURoECFUrano::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                    const QString &observacao, bool imprimeVinculado, int)
{
    // The payment code is sent as given, then the observation in 17 columns, the value in cents
    // over 11 digits and '1' or '0' for the linked coupon flag.
    EnviaComando(QStringLiteral("04") + codFormaPagto + ColunasECF(observacao, 17) + ValorDigitosECF(valor, 100, 11)
                 + (imprimeVinculado ? u'1' : u'0') + kFiller);
    // TotalPago reports this sum until the next coupon step resets it.
    TotalPagoAcumulado = TotalPagoAcumulado + valor.round(2);
}

void TRURoECFUrano::FechaCupom(const QString &observacao, int)
{
    const QString documento = Consumidor.Documento().trimmed();
    // The consumer block goes only when the document is not blank. Its flag is '0' when the
    // document fitted to 18 columns is exactly 11 characters and '1' otherwise, followed by 84
    // spaces.
    if (!documento.isEmpty()) {
        const QString d = ColunasECF(documento, 18);
        EnviaComando(QStringLiteral("34") + ColunasECF(QStringLiteral("IDENTIFICACAO DO CONSUMIDOR"), 42)
                     + (d.trimmed().size() == 11 ? u'0' : u'1') + d + QString(84, u' ') + kFiller);
    }
    // The observation is sent only when it is not blank, fitted to 192 columns.
    if (!observacao.trimmed().isEmpty())
        EnviaComando(QStringLiteral("170") + ColunasECF(observacao, 192) + kFiller, 10);
    EnviaComando(QStringLiteral("050") + operador(Operador), 10);
    TotalPagoAcumulado = kv::Decimal();
}

void TRURoECFUrano::CancelaCupom(int)
{
    // The state picks the command: free sends "081", sale or payment sends "07", and any other
    // state sends nothing.
    const TRURoECFEstado estado = Estado();
    if (estado == estLivre)
        EnviaComando(QStringLiteral("081") + operador(Operador), 20);
    else if (estado == estVenda || estado == estPagamento)
        EnviaComando(QStringLiteral("07") + operador(Operador), 20);
    // Afterwards any open report is closed; FechaRelatorio queries the state a second time.
    FechaRelatorio();
    TotalPagoAcumulado = kv::Decimal();
}

void TRURoECFUrano::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    // The code is sent as given, followed by 20 spaces and the value in cents over 9 digits.
    EnviaComando(QStringLiteral("41") + codCNF + QString(20, u' ') + ValorDigitosECF(valor, 100, 9) + kFiller);
}

void TRURoECFUrano::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                      const QString &obs, int)
{
    // Each step goes through the component returned by GetECFComponente rather than straight to
    // this class.
    TRURoECFComponente *componente = GetECFComponente();
    componente->RegistraItemNaoFiscal(codCNF, valor, QString());
    // If payment or closing fails, CancelaNaoFiscal is tried, its own failure is ignored and the
    // original error is rethrown; a failure while registering the item propagates without a
    // cancel.
    try {
        componente->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false);
        componente->FechaNaoFiscal(obs, 0);
    } catch (...) {
        try {
            componente->CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TRURoECFUrano::enviaLinhas(const QString &texto)
{
    // Lines are fitted to Colunas, and the empty piece after a final newline is dropped.
    QStringList linhas = AjustaLinhasECF(texto, Colunas).split(u'\n');
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    // Ten lines per command, each padded to Colunas, with the block padded with NUL characters to
    // 480, so 23 lines go out as 10, 10 and 3. leftJustified never cuts a longer block.
    for (int i = 0; i < linhas.size(); i += 10) {
        QString bloco;
        for (int j = i; j < std::min<int>(i + 10, int(linhas.size())); ++j)
            bloco += ColunasECF(linhas.at(j), Colunas);
        bloco = bloco.leftJustified(480, QChar(0));
        EnviaComando(QStringLiteral("06") + bloco + kFiller, 35);
    }
}

// Report lines and linked coupon lines both go out as command "06".
void TRURoECFUrano::LinhaRelatorioGerencial(const QString &linha, int) { enviaLinhas(linha); }
void TRURoECFUrano::LinhaCupomVinculado(const QString &linha) { enviaLinhas(linha); }

void TRURoECFUrano::AbreCupomVinculado(const QString &, const QString &codFormaPagto, const QString &,
                                       const kv::Decimal &)
{
    // Only the payment code is checked, through AchaFPGIndice, before the fixed open command is
    // sent.
    if (!AchaFPGIndice(codFormaPagto))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: ") + codFormaPagto
                           + QStringLiteral(" não foi cadastrada."));
    EnviaComando(QStringLiteral("4400000001") + kFiller);
}

void TRURoECFUrano::FechaRelatorio()
{
    // Outside a report only the status query is sent.
    if (Estado() == estRelatorio)
        EnviaComando(QStringLiteral("12") + operador(Operador), 5);
}

void TRURoECFUrano::PulaLinhas(int numLinhas)
{
    // Zero lines means LinhasEntreCupons; the count goes as two digits.
    EnviaComando(QStringLiteral("200") + DigitosECF(numLinhas == 0 ? LinhasEntreCupons : numLinhas, 2) + kFiller);
}

void TRURoECFUrano::LeituraX() { EnviaComando(QStringLiteral("110") + kFiller, 35); }
// No date is sent; the dataHora argument is not part of the command.
void TRURoECFUrano::ReducaoZ(const QDateTime &) { EnviaComando(QStringLiteral("111") + kFiller, 35); }
void TRURoECFUrano::AbreGaveta() { EnviaComando(QStringLiteral("19") + kFiller, 5); }

void TRURoECFUrano::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool)
{
    // The day span is absolute, so the order of the dates does not change it. Dates ten days apart
    // give 300 and the same day gives 0 for the extra EnviaComando argument.
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    EnviaComando(QStringLiteral("160") + datasMemoria(dataInicial, dataFinal) + QString(8, u' ') + kFiller, 30 * dias);
}

void TRURoECFUrano::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool)
{
    // Each reduction number goes as four digits after 12 spaces, and the span is inclusive, so 5
    // to 8 gives 30 × 4 = 120.
    EnviaComando(QStringLiteral("161") + QString(12, u' ') + DigitosECF(reducaoInicial, 4)
                     + DigitosECF(reducaoFinal, 4) + kFiller,
                 30 * (reducaoFinal - reducaoInicial + 1));
}

void TRURoECFUrano::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                               QStringList &linhas, bool)
{
    const int dias = int(std::abs(dataInicial.date().daysTo(dataFinal.date())));
    // A quiet-read answer of unknown length; since the command starts with "16" its status byte is
    // still checked and stripped.
    TamanhoRetorno = -1;
    // The extra value is dias / 5 plus TimeOut(), so 30 days add 6.
    const QString r = EnviaComando(QStringLiteral("16") + datasMemoria(dataInicial, dataFinal)
                                       + QStringLiteral("00000000") + kFiller,
                                   dias / 5 + TimeOut());
    QString t = r;
    // CRLF pairs become LF before splitting, and the empty piece after a final newline is dropped.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = t.split(u'\n');
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
}
