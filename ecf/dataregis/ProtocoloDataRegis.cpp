/*
 * Speaks the printer's serial protocol and reads its status and counters. MontaFrame wraps a
 * command in a frame with a sequence number and a checksum. EnviaComando_ECF sends the frame,
 * reads the reply's first byte and result letter to raise an error or a paper-out event, and
 * returns the data that ExtraiResposta joins from the reply blocks. VerificaFimLeitura decides
 * when a reply is complete and asks for the answer with "R" after a bare ACK. The model family
 * comes from the last two characters of the version that NumVersao caches during Ativar, and it
 * selects the commands and field positions of the getters.
 */
#include "ecf/dataregis/TRURoECFDataRegis.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/dataregis/ApoioDataRegis.h"
#include "platform/device/TRURoDevice.h"

using dataregis::pos;

namespace {

// INICIO starts each reply block and CR ends it. SUB before CR marks a block as the last one, EOT
// acknowledges a data block, and a two-character ACK or BS reply reports the command's fate.
constexpr char16_t EOT = 0x04;
constexpr char16_t ACK = 0x06;
constexpr char16_t BS = 0x08;
constexpr char16_t CR = 0x0D;
constexpr char16_t SUB = 0x1A;
constexpr char16_t INICIO = 0xFE;
// The driver's own verdicts, outside the printer's letters.
constexpr char16_t kRespostaInvalida = 0xF001;
constexpr char16_t kErroIndetectavel = 0xF002;

// Turns the result letter of an answer into the user's message. Unknown letters show the letter
// itself. 'K' is never thrown, because EnviaComando_ECF treats it as success.
QString textoResultado(QChar letra)
{
    switch (letra.unicode()) {
    case kRespostaInvalida: return QStringLiteral("Resposta do ECF inválida");
    case kErroIndetectavel: return QStringLiteral("Não foi possivel detectar o Erro");
    case u'A': return QStringLiteral("Memoria Fiscal Trocada");
    case u'a': return QStringLiteral("Sem Número de Fabricação");
    case u'B': return QStringLiteral("Buffer de impressão Cheia");
    case u'b': return QStringLiteral("Item de Cancelamento não encontrado");
    case u'C': return QStringLiteral("Comando Não Executado");
    case u'c': return QStringLiteral("Cancelamento Acima do Limite");
    case u'D': return QStringLiteral("Desconto Acima do Permitido");
    case u'd': return QStringLiteral("Data Inválida");
    case u'E': return QStringLiteral("EPROM Fiscal Desconectada");
    case u'e': return QStringLiteral("Versão Incorreta do Software Básico");
    case u'F': return QStringLiteral("ERRO FISCAL");
    case u'f': return QStringLiteral("Sem Cliche");
    case u'G': return QStringLiteral("Sem CNPJ;IE/CCM");
    case u'g': return QStringLiteral("Quantidade ou Número de Comprovante Inválido");
    case u'H': return QStringLiteral("Quantidade ou\u00B4Número de Relatórios Gerenciais Inválido");
    case u'h': return QStringLiteral("Esgotado Número de Vias para o Vinculado");
    case u'I': return QStringLiteral("COMANDO INVÁLIDO");
    case u'i': return QStringLiteral("DADOS DO COMANDO INVÁLIDO");
    case u'J': return QStringLiteral("Venda Sujeita ao ICMS sem Inscrição Estadual programada");
    case u'K': return QString();
    case u'M': return QStringLiteral("Memória Fiscal sem Logotipo");
    case u'N': return QStringLiteral("ESTADO INVÁLIDO");
    case u'n': return QStringLiteral("Número de Finalizadora Inválido");
    case u'P': return QStringLiteral("FIM DE PAPEL");
    case u'p': return QStringLiteral("Falha na Impressora");
    case u'R': return QStringLiteral("Redução Z Obrigatória");
    case u'S': return QStringLiteral("Venda Sujeita ao ISSQN sem Inscrição Municipal Programada");
    case u's': return QStringLiteral("Desconto em Subtotal com Venda Sujeita ao ICMS/ISSQN não Permitido");
    case u'T': return QStringLiteral("Indice do Tributo Inválido");
    case u't': return QStringLiteral("Palavra TOTAL e/ou suas variantes encontrada");
    case u'U': return QStringLiteral("Unidade de Medida Inválida");
    case u'V': return QStringLiteral("Valor Total do Item Acima do Permitido");
    case u'v': return QStringLiteral("Cancelamento do Cupom Totalizado em Zero");
    case u'W': return QStringLiteral("Falta Senha para Permitir Gravação da Senha do Primeiro Usuário");
    case u'X': return QStringLiteral("Leitura X Obrigatória para abertura do Caixa");
    case u'Y': return QStringLiteral("Tentativa de Redução Z com Data/Hora anterior a última redução Gravada");
    case u'y': return QStringLiteral("Tentativa de Ajusta Relógio com Data/Hora anterior a última redução Gravada");
    case u'Z': return QStringLiteral("Redução Z Realizada");
    case u'z': return QStringLiteral("Esgotamento da Capacidade de Gravação de dados na MF");
    default: return QStringLiteral("Erro Código (") + letra + u')';
    }
}

// ReTentar off for one call, restored however it ends.
struct SemRetentar {
    bool &retentar;
    bool salvo;
    // With desliga false, the flag is only saved and restored. This lets EnviaComando_ECF turn
    // retries off for "R" alone with the same object.
    explicit SemRetentar(bool &r, bool desliga = true)
        : retentar(r)
        , salvo(r)
    {
        if (desliga)
            retentar = false;
    }
    ~SemRetentar() { retentar = salvo; }
};

} // namespace

TRURoECFDataRegis::TRURoECFDataRegis(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    if (Device())
        Device()->SetHandShake(hsDTR_DSR);
    // This width is what EnviaRodape and the report commands pad their lines to.
    Colunas = 40;
    fpModeloStr = QStringLiteral("DataRegis");
}

TRURoECFDataRegis::~TRURoECFDataRegis() = default;

// The family is the last two characters of the cached version. Before NumVersao fills the cache,
// every family test is false.
bool TRURoECFDataRegis::EhModelo03() const { return CacheVersao.right(2) == u"03"; }
bool TRURoECFDataRegis::EhModelo04() const { return CacheVersao.right(2) == u"04"; }
bool TRURoECFDataRegis::EhModelo0506() const
{
    const QString f = CacheVersao.right(2);
    return f == u"05" || f == u"06";
}

// The frame is 0xFE, the sequence, the command letter, the parameter length, the parameters, and
// the low byte of the sum of letter, length and parameters. "R" with sequence 1 gives FE 01 52 00
// 52.
QString TRURoECFDataRegis::MontaFrame(const QString &cmd)
{
    if (cmd.isEmpty())
        return QString();
    const QByteArray parametros = cmd.mid(1).toLatin1();
    // The length travels in one byte.
    if (parametros.size() > 255)
        throw ERURoECFCMDInvalido(QStringLiteral("Comando para a impressora DataRegis maior que 255 bytes"));
    // The sequence advances on every call, in the range 1 to 250, and wraps back to 1.
    if (++SeqComando > 250)
        SeqComando = 1;
    QByteArray corpo;
    corpo += cmd.at(0).toLatin1();
    corpo += char(parametros.size());
    corpo += parametros;
    unsigned soma = 0;
    for (char c : corpo)
        soma += quint8(c);
    QByteArray frame;
    frame += char(0xFE);
    frame += char(SeqComando);
    frame += corpo;
    frame += char(soma & 0xFF);
    // Latin-1 maps each byte to one character, so the frame passes through QString unchanged.
    return QString::fromLatin1(frame);
}

QString TRURoECFDataRegis::ExtraiResposta(const QString &resposta)
{
    QString dados;
    QString a = resposta;
    while (!a.isEmpty()) {
        const qsizetype inicio = a.indexOf(QChar(INICIO));
        if (inicio < 0)
            break;
        // Each block's INICIO and the three characters after it are skipped. The data runs up to
        // CR, minus its last character, or minus two when the block ends in SUB. The data of all
        // blocks is joined.
        a = a.mid(inicio + 4);
        qsizetype fim = a.indexOf(QChar(CR));
        if (fim < 0)
            fim = a.size();
        const QString bloco = a.left(fim);
        const qsizetype corta = bloco.endsWith(QChar(SUB)) ? 2 : 1;
        if (bloco.size() > corta)
            dados += bloco.left(bloco.size() - corta);
        a = a.mid(fim + 1);
    }
    return dados;
}

QString TRURoECFDataRegis::EnviaComando_ECF(const QString &cmd)
{
    RespostaComando.clear();
    ComandoEnviado.clear();
    // Retries stay on for every command except "R".
    SemRetentar retentar(ReTentar, cmd == u"R");
    const QString frame = MontaFrame(cmd);
    TransmiteEAguarda(frame);

    QString resultado;
    QChar letra;
    // On ACK, the result letter is the sixth character of the data, and an answer shorter than six
    // is reported as undetectable. On BS, the reply's fifth character must equal the command
    // letter of the frame; otherwise the reply is invalid.
    if (RespostaComando.size() >= 2) {
        const char16_t primeiro = RespostaComando.at(0).unicode();
        if (primeiro == ACK) {
            resultado = ExtraiResposta(RespostaComando);
            letra = resultado.size() < 6 ? QChar(kErroIndetectavel) : resultado.at(5);
        } else if (primeiro == BS) {
            resultado = ExtraiResposta(RespostaComando);
            if (RespostaComando.mid(4, 1) != frame.mid(2, 1))
                letra = QChar(kRespostaInvalida);
        }
    }
    // No letter and 'K' both count as success. 'P' fires the paper-out event instead of throwing.
    if (!letra.isNull() && letra != u'K') {
        if (letra == u'P') {
            DoOnErrorSemPapel();
        } else {
            throw ERURoECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + ModeloStr()
                                      + QStringLiteral("\n\n") + textoResultado(letra));
        }
    }
    // Waits at least 300 for family 03 and 100 for the others, or IntervaloAposComando when that
    // is larger.
    dormir(std::max(IntervaloAposComando, EhModelo03() ? 300 : 100));
    return resultado;
}

bool TRURoECFDataRegis::VerificaFimLeitura(QString &retorno, QDateTime &)
{
    // A reply counts only once it ends in CR. A two-character reply is an acknowledgement: EOT
    // ends the read, BS keeps waiting, and ACK to anything but "R" sends the "R" request and keeps
    // reading.
    if (retorno.size() < 2 || !retorno.endsWith(QChar(CR)))
        return false;
    if (retorno.size() == 2) {
        switch (retorno.at(0).unicode()) {
        case EOT: return true;
        case BS: return false;
        case ACK: {
            // Accepted: the answer is to be asked for with "R".
            if (MontaFrame(QStringLiteral("R")) == ComandoEnviado)
                return true;
            const QString pedido = MontaFrame(QStringLiteral("R"));
            if (Device()) {
                Device()->Limpar();
                Device()->EnviaString(pedido.toLatin1());
            }
            return false;
        }
        default: return true;
        }
    }
    // Each longer reply is a data block that is answered with EOT. Reading ends at the block that
    // ends in SUB CR.
    if (Device())
        Device()->EnviaString(QByteArray(1, char(EOT)));
    return retorno.endsWith(QString(QChar(SUB)) + QChar(CR));
}

bool TRURoECFDataRegis::VerificaFimImpressao(QDateTime &)
{
    return EmLinhaRapido();
}

// Polls with "R" for up to ten reads of 100 each. The printer is ready when the answer has data
// that does not start with 'X', the letter Estado maps to blocked. Device errors are swallowed, so
// a busy printer simply reads as not ready.
bool TRURoECFDataRegis::EmLinhaRapido()
{
    if (!EmLinha(1)) {
        dormir(100);
        return false;
    }
    const QString pedido = MontaFrame(QStringLiteral("R"));
    try {
        if (Device()) {
            Device()->Limpar();
            Device()->EnviaString(pedido.toLatin1());
        }
    } catch (const std::exception &) {
    }
    QString resposta;
    QDateTime limite;
    bool completo = false;
    for (int i = 0; i < 10 && !completo; ++i) {
        try {
            if (Device())
                resposta += QString::fromLatin1(Device()->LePacote(100));
        } catch (const std::exception &) {
        }
        completo = VerificaFimLeitura(resposta, limite);
    }
    if (!completo)
        return false;
    const QString dados = ExtraiResposta(resposta);
    return !dados.isEmpty() && dados.at(0) != u'X';
}

void TRURoECFDataRegis::Ativar()
{
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    Device()->SetHandShake(hsDTR_DSR);
    TRURoECFClass::Ativar();
    // The caches are cleared so that the version and identity come from the printer now connected.
    CacheVersao.clear();
    CacheNumSerie.clear();
    CacheNumECF.clear();
    try {
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        // Without a configured name, the file carries the ECF number padded to three digits, so
        // number 7 gives a name ending in "007.ini". Any failure deactivates the printer before
        // the exception goes on.
        ArqEstado = !ArqEstadoConfigurado.isEmpty()
                        ? ArqEstadoConfigurado
                        : kv::PastaPrograma() + QStringLiteral("RURoECFDataRegis")
                              + NumECF().trimmed().rightJustified(3, u'0') + QStringLiteral(".ini");
        LeEstado();
    } catch (...) {
        Desativar();
        throw;
    }
}

QString TRURoECFDataRegis::NumVersao()
{
    if (!CacheVersao.isEmpty())
        return CacheVersao;
    // Tries "PS", "l" and "PA" with retries off. Each takes five characters starting at 1, 39 and
    // 1 respectively, and the first non-empty result is cached. If all fail, the result is empty,
    // which Ativar treats as not initialised.
    SemRetentar retentar(ReTentar);
    const struct {
        const char16_t *cmd;
        int de;
    } tentativas[] = {{u"PS", 1}, {u"l", 39}, {u"PA", 1}};
    for (const auto &t : tentativas) {
        try {
            CacheVersao = pos(EnviaComando(QString::fromUtf16(t.cmd)), t.de, t.de + 4);
        } catch (const std::exception &) {
            CacheVersao.clear();
        }
        if (!CacheVersao.isEmpty())
            break;
    }
    return CacheVersao;
}

TRURoECFEstado TRURoECFDataRegis::Estado()
{
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const QString r = EnviaComando(QStringLiteral("R"));
    // An empty answer keeps the last known state instead of guessing.
    if (r.isEmpty())
        return fpEstado;
    switch (r.at(0).unicode()) {
    case u'L': fpEstado = estLivre; break;
    case u'V': fpEstado = estVenda; break;
    case u'F': fpEstado = estPagamento; break;
    case u'R': fpEstado = estRelatorio; break;
    case u'X': fpEstado = estBloqueada; break;
    case u'O': fpEstado = estRequerZ; break;
    case u'A': fpEstado = estRequerX; break;
    case u'I': fpEstado = estNaoFiscal; break;
    default: fpEstado = estDesconhecido; break;
    }
    return fpEstado;
}

bool TRURoECFDataRegis::GavetaAberta()
{
    // The fourth character of the status answer is read. Anything other than "N" counts as open,
    // including an answer too short to have one.
    return pos(EnviaComando(QStringLiteral("R")), 4, 4) != u"N";
}

bool TRURoECFDataRegis::PoucoPapel()
{
    // A second character of "N" means the paper is low.
    return pos(EnviaComando(QStringLiteral("R")), 2, 2) == u"N";
}

bool TRURoECFDataRegis::HorarioVerao()
{
    // Character 15 of the "d" answer for families 03 and 04, or character 9 for the others, is "V"
    // during summer time.
    const int p = EhModelo03() || EhModelo04() ? 15 : 9;
    return pos(EnviaComando(QStringLiteral("d")), p, p) == u"V";
}

QDateTime TRURoECFDataRegis::DataHora()
{
    const QString r = EnviaComando(QStringLiteral("d"));
    QDate data = QDate::fromString(pos(r, 1, 8), QStringLiteral("dd/MM/yy"));
    // Two-digit years parse into the 1900s, so a year below 1950 gets a century added: 24 becomes
    // 2024, while 99 stays 1999. Hours at 10 to 11 and minutes at 13 to 14 become 0 when
    // unreadable.
    if (data.isValid() && data.year() < 1950)
        data = data.addYears(100);
    const auto numero = [](const QString &t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? n : 0;
    };
    return QDateTime(data, QTime(numero(pos(r, 10, 11)), numero(pos(r, 13, 14))));
}

QString TRURoECFDataRegis::NumCupom()
{
    const QString r = EnviaComando(QStringLiteral("d"));
    return EhModelo03() || EhModelo04() ? pos(r, 16, 21) : pos(r, 15, 20);
}

// The identity answer of the family.
QString TRURoECFDataRegis::identificacao()
{
    if (EhModelo03())
        return EnviaComando(QStringLiteral("PS"));
    if (EhModelo04())
        return EnviaComando(QStringLiteral("PA"));
    return EnviaComando(QStringLiteral("l"));
}

void TRURoECFDataRegis::leIdentificacao()
{
    const QString r = identificacao();
    const bool curta = EhModelo03() || EhModelo04();
    // Short answers from families 03 and 04 hold the ECF number at 7 to 9 and the serial at 14 to
    // 19. The others hold them at 15 to 17 and 32 to 38.
    CacheNumECF = curta ? pos(r, 7, 9) : pos(r, 15, 17);
    CacheNumSerie = (curta ? pos(r, 14, 19) : pos(r, 32, 38)).trimmed();
}

QString TRURoECFDataRegis::NumECF()
{
    if (CacheNumECF.isEmpty())
        leIdentificacao();
    return CacheNumECF;
}

QString TRURoECFDataRegis::NumSerie()
{
    // Reads the printer on every call and refreshes both caches, unlike NumECF, which returns its
    // cache.
    leIdentificacao();
    return CacheNumSerie;
}

QString TRURoECFDataRegis::CNPJ()
{
    const QString r = identificacao();
    return EhModelo03() || EhModelo04() ? pos(r, 141, 160) : pos(r, 195, 214);
}

QString TRURoECFDataRegis::IE()
{
    const QString r = identificacao();
    return EhModelo03() || EhModelo04() ? pos(r, 161, 180) : pos(r, 214, 233);
}

QString TRURoECFDataRegis::NumCRO()
{
    // Only families 04, 05 and 06 read these counters from "o". The others return an empty string.
    if (!EhModelo04() && !EhModelo0506())
        return QString();
    return pos(EnviaComando(QStringLiteral("o")), 1, 3);
}

QString TRURoECFDataRegis::NumCCF()
{
    if (!EhModelo04() && !EhModelo0506())
        return QString();
    return pos(EnviaComando(QStringLiteral("o")), 8, 13);
}

QString TRURoECFDataRegis::NumCRZ()
{
    // Families 03 and 04 read this counter from the "gSN" answer instead of "o".
    if (EhModelo03() || EhModelo04())
        return pos(EnviaComando(QStringLiteral("gSN")), 88, 93);
    return pos(EnviaComando(QStringLiteral("o")), 4, 7);
}

QString TRURoECFDataRegis::NumCOOInicial()
{
    if (EhModelo03() || EhModelo04())
        return pos(EnviaComando(QStringLiteral("gSN")), 94, 99);
    return pos(EnviaComando(QStringLiteral("o")), 38, 43);
}

kv::Decimal TRURoECFDataRegis::GrandeTotal()
{
    // Amounts are digit fields in cents. dataregis::valor turns them into decimals and gives zero
    // when the field is unreadable.
    if (EhModelo03() || EhModelo04())
        return dataregis::valor(pos(EnviaComando(QStringLiteral("gSN")), 118, 133));
    return dataregis::valor(pos(EnviaComando(QStringLiteral("d")), 21, 36));
}

kv::Decimal TRURoECFDataRegis::VendaBruta()
{
    if (EhModelo03() || EhModelo04())
        return dataregis::valor(pos(EnviaComando(QStringLiteral("gSN")), 150, 163));
    return dataregis::valor(pos(EnviaComando(QStringLiteral("V")), 33, 48));
}

namespace {

// A total of the "gSN" answer (families 03, 04) or the sum of two fields of
// the "V" answer (the others).
kv::Decimal totalDuplo(TRURoECFDataRegis &ecf, int de03, int de1, int de2)
{
    if (ecf.EhModelo03() || ecf.EhModelo04())
        return dataregis::valor(pos(ecf.EnviaComando(QStringLiteral("gSN")), de03, de03 + 13));
    // Each field is 14 characters. TotalCancelamentos, for example, adds positions 49 to 62 and 91
    // to 104.
    const QString r = ecf.EnviaComando(QStringLiteral("V"));
    return dataregis::valor(pos(r, de1, de1 + 13)) + dataregis::valor(pos(r, de2, de2 + 13));
}

} // namespace

kv::Decimal TRURoECFDataRegis::TotalCancelamentos() { return totalDuplo(*this, 164, 49, 91); }
kv::Decimal TRURoECFDataRegis::TotalAcrescimos() { return totalDuplo(*this, 178, 63, 105); }
kv::Decimal TRURoECFDataRegis::TotalDescontos() { return totalDuplo(*this, 192, 77, 119); }

kv::Decimal TRURoECFDataRegis::Subtotal()
{
    // The "C" answer is a letter followed by 14 digits in cents at positions 2 to 15, and the
    // pending discount is added to that amount. "S" adds it to the payments made and "T" subtracts
    // it from them. Any other letter, or unreadable digits, gives zero. "S00000000001000" with no
    // payments or discount gives 10.00.
    const QString r = EnviaComando(QStringLiteral("C"));
    kv::Decimal v;
    if (!kv::Decimal::tryParse(pos(r, 2, 15).trimmed(), &v))
        return kv::Decimal();
    v = v.divide(kv::Decimal(100)) + DescontoAcrescimo;
    kv::Decimal s;
    if (r.startsWith(u'S'))
        s = TotalPagoAcumulado + v;
    else if (r.startsWith(u'T'))
        s = TotalPagoAcumulado - v;
    return s.round(2);
}
