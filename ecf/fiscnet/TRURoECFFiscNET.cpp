// The FiscNET driver object: its presets, the activation that reads the
// printer's brand and model, the printer's state and every reading of a
// counter, total, date or sensor.

#include "ecf/fiscnet/TRURoECFFiscNET.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BaseException.h"
#include "platform/util/BibliotecaDinamica.h"

namespace {

const QString VersaoSemHora = QStringLiteral("01.00.01");

QString digitos(int n, int largura) { return QString::number(n).rightJustified(largura, u'0'); }

bool contem(const std::exception &e, const char *texto)
{
    return MensagemDeECF(e).contains(QLatin1StringView(texto));
}

QDate leData(const QString &texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw kv::EConvertError(QStringLiteral("'") + texto + QStringLiteral("' is not a valid date"));
    return d;
}

QTime leHora(const QString &texto)
{
    bool okH = false, okM = false, okS = false;
    const int h = texto.mid(0, 2).toInt(&okH);
    const int m = texto.mid(3, 2).toInt(&okM);
    const int s = texto.mid(6, 2).toInt(&okS);
    const QTime t(h, m, s);
    if (!okH || !okM || !okS || !t.isValid())
        throw kv::EConvertError(QStringLiteral("'") + texto + QStringLiteral("' is not a valid time"));
    return t;
}

} // namespace

TRURoECFFiscNETDLL::TRURoECFFiscNETDLL() = default;
TRURoECFFiscNETDLL::~TRURoECFFiscNETDLL() = default;

// The serial presets are set only when a device is attached, and the column count, code page and
// printer-type flags set here hold until Ativar reads the model; FiscNET is the brand-less name
// shown until then.
TRURoECFFiscNET::TRURoECFFiscNET(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
    , m_comando(std::make_unique<TRURoECFFiscNETComando>())
    , m_resposta(std::make_unique<TRURoECFFiscNETResposta>())
{
    if (Device()) {
        Device()->SetHandShake(hsRTS_CTS);
        Device()->Baud = 115200;
        Device()->Parity = pEven;
    }
    fpModeloStr = QStringLiteral("FiscNET");
    PaginaDeCodigo = 850;
    Colunas = 57;
    MFD = true;
    Termica = true;
    // Formatting sequences the driver hands on as they stand: most begin with ESC (0x1B), and the
    // last two are the single control characters 0x1E and 0x0C.
    const QString esc(QChar(0x1B));
    SequenciasFormatacao = {esc + QStringLiteral("E1"), esc + QStringLiteral("E0"), esc + u'E', esc + u'F',
                            esc + QStringLiteral("!("), esc + u'!' + QChar(1), esc + u'!' + QChar(2),
                            esc + QStringLiteral("W1"), esc + QStringLiteral("W0"), QString(QChar(0x1E)),
                            QString(QChar(0x0C))};
}

TRURoECFFiscNET::~TRURoECFFiscNET() = default;

void TRURoECFFiscNET::Ativar()
{
    // Only a serial device is accepted; any other device type, or none, fails before the base
    // activation opens anything.
    if (!Device() || Device()->DeviceType() != dtSerial)
        throw ERURoECFErro(QStringLiteral("A impressora: ") + ModeloStr()
                           + QStringLiteral(" requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    TRURoECFClass::Ativar();
    // Every cache is emptied so that a printer swapped on the same port is read afresh: the
    // version, ECF and store numbers, rounding (-1 means not yet read) and the 99 payment and
    // non-fiscal indices.
    CacheVersao.clear();
    CacheNumECF.clear();
    CacheNumLoja.clear();
    ComandoVenda.clear();
    Marca.clear();
    Modelo.clear();
    CacheArredondamento = -1;
    IndiceMeioPagamento = 99;
    IndiceNaoFiscal = 99;
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 3;
    // Any failure from here on, a printer error or a time-out alike, deactivates the driver before
    // the exception goes on, so a half-read printer is never left active.
    try {
        // The version is the first command sent; an empty answer is taken as a printer that is not
        // answering properly.
        if (NumVersao().isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        // PAF refreshes CacheTextoPAF as a side effect; its return value is not needed here.
        PAF();
        const QString marca = LeTexto(QStringLiteral("Marca"));
        fpModeloStr = QStringLiteral("FiscNET: ") + marca;
        Marca = marca.trimmed().toLower();
        Modelo = LeTexto(QStringLiteral("Modelo"));
        fpModeloStr += QStringLiteral(" - ") + Modelo;
        // The model decides the column count: 40 for TPF2001, and 48 when the model text occurs
        // anywhere in the "|"-joined list or contains "simulador" in any case; otherwise the
        // constructor's 57 stays.
        if (Modelo == u"TPF2001")
            Colunas = 40;
        else if (!Modelo.isEmpty()
                 && QStringLiteral("X5|3202DT|ELGIN FIT|ELGIN K|URANO/1FIT LOGGER|ZPM/1FIT LOGGER").contains(Modelo))
            Colunas = 48;
        else if (Modelo.toLower().contains(u"simulador"))
            Colunas = 48;
    } catch (...) {
        Desativar();
        throw;
    }
}

TRURoECFEstado TRURoECFFiscNET::Estado()
{
    // An inactive driver answers estNaoInicializada without sending anything, so this is safe to
    // call before Ativar.
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TRURoECFEstado e = estDesconhecido;
    // EstadoFiscal is a single bit value; 4, 8 and 16 all count as payment and 32 and 64 as a
    // report, and any other value, a mix of bits included, stays estDesconhecido.
    switch (LeInteiro(QStringLiteral("EstadoFiscal"))) {
    case 1: e = estLivre; break;
    case 2: e = estVenda; break;
    case 4:
    case 8:
    case 16: e = estPagamento; break;
    case 32:
    case 64: e = estRelatorio; break;
    case 128: e = estNaoFiscal; break;
    default: break;
    }
    // A sale already subtotalled by this driver is reported as payment even though the printer
    // still says sale.
    if (Subtotalizado && e == estVenda)
        e = estPagamento;
    // Indicadores is read only when the state is unknown or free, in a second command; bit 32 wins
    // over bit 128, so a locked printer that also needs a Z reads estBloqueada.
    if (e == estDesconhecido || e == estLivre) {
        const int ind = LeInteiro(QStringLiteral("Indicadores"));
        if (ind & 32)
            e = estBloqueada;
        else if (ind & 128)
            e = estRequerZ;
    }
    fpEstado = e;
    return fpEstado;
}

void TRURoECFFiscNET::CorrigeEstadoErro(bool reducaoZ)
{
    // The base correction runs first; Estado is then read outside the try, so a failure to read
    // the state still propagates.
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    if (Estado() != estLivre) {
        try {
            // The restart is tried only when the printer is not free; its error is swallowed, and
            // the 200 ms pause runs only when the command succeeded.
            m_comando->SetComando(QStringLiteral("ReinicializaEquipamento"));
            EnviaComando(QString());
            dormir(200);
        } catch (const std::exception &) {
            // A printer that will not restart is left as it is; the caller
            // reads its state again.
        }
    }
}

// Date and time come from two commands; a date that does not parse as dd/MM/yyyy throws
// EConvertError and the time is never asked.
QDateTime TRURoECFFiscNET::DataHora()
{
    m_comando->SetComando(QStringLiteral("LeData"));
    m_comando->AdicionaParamTexto(QStringLiteral("NomeData"), QStringLiteral("Data"));
    EnviaComando(QString());
    const QDate data = leData(m_resposta->Valor(QStringLiteral("ValorData")));
    QTime hora;
    try {
        m_comando->SetComando(QStringLiteral("LeHora"));
        m_comando->AdicionaParamTexto(QStringLiteral("NomeHora"), QStringLiteral("Hora"));
        EnviaComando(QString());
        hora = leHora(m_resposta->Valor(QStringLiteral("ValorHora")));
    } catch (const ERURoECFErro &) {
        // That firmware does not answer the time.
        if (NumVersao() != VersaoSemHora)
            throw;
        hora = agora().time();
    }
    // Rebuilding the time from hours, minutes and seconds drops the milliseconds the host clock
    // fallback would carry.
    return QDateTime(data, QTime(hora.hour(), hora.minute(), hora.second()));
}

QDateTime TRURoECFFiscNET::DataMovimento()
{
    // Unlike LeIndicador, this reads ValorTextoIndicador, so the value compared with "1" comes
    // from the text field of the answer.
    const auto indicadorTexto = [this](const char *nome) {
        m_comando->SetComando(QStringLiteral("LeIndicador"));
        m_comando->AdicionaParamTexto(QStringLiteral("NomeIndicador"), QString::fromLatin1(nome));
        EnviaComando(QString());
        return m_resposta->Valor(QStringLiteral("ValorTextoIndicador")) == u"1";
    };
    const bool aberto = indicadorTexto("DiaAberto");
    const bool fechado = indicadorTexto("DiaFechado");
    m_comando->SetComando(QStringLiteral("LeData"));
    // When the day is either open or closed the opening date is read, otherwise the current date;
    // the time is always midnight.
    m_comando->AdicionaParamTexto(QStringLiteral("NomeData"),
                                  aberto || fechado ? QStringLiteral("DataAbertura") : QStringLiteral("Data"));
    EnviaComando(QString());
    return QDateTime(leData(m_resposta->Valor(QStringLiteral("ValorData"))), QTime(0, 0));
}

QDateTime TRURoECFFiscNET::DataHoraUltimaReducaoZ()
{
    // The CRZ comes through the owning component when there is one, otherwise from this driver;
    // text that is not a number gives index 0, and "000012" gives DataReducao[12].
    TRURoECF *comp = TRURoECF::GetECFComponente(this);
    bool ok = false;
    int n = (comp ? comp->NumCRZ() : NumCRZ()).trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    m_comando->SetComando(QStringLiteral("LeData"));
    m_comando->AdicionaParamTexto(QStringLiteral("NomeData"), QStringLiteral("DataReducao[%1]").arg(n));
    EnviaComando(QString());
    const QDate data = leData(m_resposta->Valor(QStringLiteral("ValorData")));
    try {
        m_comando->SetComando(QStringLiteral("LeHora"));
        m_comando->AdicionaParamTexto(QStringLiteral("NomeHora"), QStringLiteral("HoraReducao[%1]").arg(n));
        EnviaComando(QString());
    } catch (const std::exception &e) {
        // An error whose message holds 11000 means the time is not available; the date is kept
        // with midnight.
        if (contem(e, "11000"))
            return QDateTime(data, QTime(0, 0));
        throw;
    }
    return QDateTime(data, leHora(m_resposta->Valor(QStringLiteral("ValorHora"))));
}

// Counters are zero-padded to fixed widths (6 for most, 5 for the ECF number, 3 for the store and
// user); a value wider than the width is kept whole.
QString TRURoECFFiscNET::NumCupom() { return digitos(LeInteiro(QStringLiteral("COO")), 6); }

QString TRURoECFFiscNET::NumECF()
{
    // digitos never returns an empty string, so the ECF and store numbers are read once per
    // activation until Ativar clears them.
    if (CacheNumECF.isEmpty())
        CacheNumECF = digitos(LeInteiro(QStringLiteral("ECF")), 5);
    return CacheNumECF;
}

QString TRURoECFFiscNET::NumLoja()
{
    if (CacheNumLoja.isEmpty())
        CacheNumLoja = digitos(LeInteiro(QStringLiteral("Loja")), 3);
    return CacheNumLoja;
}

QString TRURoECFFiscNET::NumCCF() { return digitos(LeInteiro(QStringLiteral("CCF")), 6); }
QString TRURoECFFiscNET::NumCRO() { return digitos(LeInteiro(QStringLiteral("CRO")), 6); }
QString TRURoECFFiscNET::NumCRZ() { return digitos(LeInteiro(QStringLiteral("CRZ")), 6); }
QString TRURoECFFiscNET::NumGNF() { return digitos(LeInteiro(QStringLiteral("GNF")), 6); }
QString TRURoECFFiscNET::NumGRG() { return digitos(LeInteiro(QStringLiteral("GRG")), 6); }
QString TRURoECFFiscNET::NumCDC() { return digitos(LeInteiro(QStringLiteral("CDC")), 6); }
QString TRURoECFFiscNET::NumCFC() { return digitos(LeInteiro(QStringLiteral("CFC")), 6); }
QString TRURoECFFiscNET::NumCOOInicial() { return digitos(LeInteiro(QStringLiteral("COOInicioDia")), 6); }
QString TRURoECFFiscNET::NumReducoesZRestantes() { return digitos(LeInteiro(QStringLiteral("CRZRestantes")), 6); }
QString TRURoECFFiscNET::UsuarioAtual() { return digitos(LeInteiro(QStringLiteral("ContadorProprietarios")), 3); }
// The last item number is returned as the bare integer, with no padding.
int TRURoECFFiscNET::NumUltimoItem() { return LeInteiro(QStringLiteral("ContadorDocUltimoItemVendido")); }
QString TRURoECFFiscNET::NumSerie() { return LeTexto(QStringLiteral("NumeroSerieECF")).trimmed(); }
QString TRURoECFFiscNET::NumSerieMFD() { return LeTexto(QStringLiteral("NumeroSerieMFD")); }

QString TRURoECFFiscNET::NumVersao()
{
    // An empty version is not cached, so a printer that answers nothing here is asked again on
    // every call.
    if (CacheVersao.isEmpty())
        CacheVersao = LeTexto(QStringLiteral("VersaoSW"));
    return CacheVersao;
}

QString TRURoECFFiscNET::CNPJ() { return LeTexto(QStringLiteral("CNPJ")); }
QString TRURoECFFiscNET::IE() { return LeTexto(QStringLiteral("IE")); }
QString TRURoECFFiscNET::IM() { return LeTexto(QStringLiteral("IM")); }
QString TRURoECFFiscNET::Cliche() { return LeTexto(QStringLiteral("Cliche")); }

QString TRURoECFFiscNET::PAF()
{
    // Each call reads the text again and overwrites CacheTextoPAF; the cache is only ever as fresh
    // as the last call.
    CacheTextoPAF = LeTexto(QStringLiteral("TextoLivre"));
    return CacheTextoPAF;
}

// Each total is a single LeMoeda read: the answer's dots are dropped and its comma becomes the
// decimal point, and an unparsable value gives a default Decimal.
kv::Decimal TRURoECFFiscNET::Subtotal() { return LeMoeda(QStringLiteral("TotalDocLiquido")); }
kv::Decimal TRURoECFFiscNET::TotalPago() { return LeMoeda(QStringLiteral("TotalDocValorPago")); }
kv::Decimal TRURoECFFiscNET::GrandeTotal() { return LeMoeda(QStringLiteral("GT")); }
kv::Decimal TRURoECFFiscNET::VendaBruta() { return LeMoeda(QStringLiteral("TotalDiaVendaBruta")); }
kv::Decimal TRURoECFFiscNET::TotalTroco() { return LeMoeda(QStringLiteral("TotalDiaTroco")); }
kv::Decimal TRURoECFFiscNET::TotalAcrescimos() { return LeMoeda(QStringLiteral("TotalDiaAcrescimos")); }
kv::Decimal TRURoECFFiscNET::TotalCancelamentos() { return LeMoeda(QStringLiteral("TotalDiaCancelamentosIcms")); }
kv::Decimal TRURoECFFiscNET::TotalDescontos() { return LeMoeda(QStringLiteral("TotalDiaDescontos")); }
kv::Decimal TRURoECFFiscNET::TotalSubstituicaoTributaria()
{
    return LeMoeda(QStringLiteral("TotalDiaSubstituicaoTributariaICMS"));
}
kv::Decimal TRURoECFFiscNET::TotalNaoTributado() { return LeMoeda(QStringLiteral("TotalDiaNaoTributadoICMS")); }
kv::Decimal TRURoECFFiscNET::TotalIsencao() { return LeMoeda(QStringLiteral("TotalDiaIsencaoICMS")); }
kv::Decimal TRURoECFFiscNET::TotalAcrescimosISSQN() { return LeMoeda(QStringLiteral("TotalDiaAcrescimosISSQN")); }
kv::Decimal TRURoECFFiscNET::TotalCancelamentosISSQN() { return LeMoeda(QStringLiteral("TotalDiaCancelamentosISSQN")); }
kv::Decimal TRURoECFFiscNET::TotalDescontosISSQN() { return LeMoeda(QStringLiteral("TotalDiaDescontosISSQN")); }
kv::Decimal TRURoECFFiscNET::TotalSubstituicaoTributariaISSQN()
{
    return LeMoeda(QStringLiteral("TotalDiaSubstituicaoTributariaISSQN"));
}
kv::Decimal TRURoECFFiscNET::TotalNaoTributadoISSQN() { return LeMoeda(QStringLiteral("TotalDiaNaoTributadoISSQN")); }
kv::Decimal TRURoECFFiscNET::TotalIsencaoISSQN() { return LeMoeda(QStringLiteral("TotalDiaIsencaoISSQN")); }
kv::Decimal TRURoECFFiscNET::TotalAcrescimosOPNF() { return LeMoeda(QStringLiteral("TotalDiaAcrescimosNaoFiscais")); }
kv::Decimal TRURoECFFiscNET::TotalCancelamentosOPNF()
{
    return LeMoeda(QStringLiteral("TotalDiaCancelamentosNaoFiscais"));
}
kv::Decimal TRURoECFFiscNET::TotalDescontosOPNF() { return LeMoeda(QStringLiteral("TotalDiaDescontosNaoFiscais")); }

// Sensors are true only when the numeric indicator is exactly "1".
bool TRURoECFFiscNET::GavetaAberta() { return LeIndicador(QStringLiteral("SensorGaveta")); }
bool TRURoECFFiscNET::ChequePosicionado() { return LeIndicador(QStringLiteral("SensorCheque")); }

bool TRURoECFFiscNET::PoucoPapel()
{
    // For the firmware with version VersaoSemHora a printer error here means "not low"; any other
    // firmware's error propagates.
    try {
        return LeIndicador(QStringLiteral("SensorPoucoPapel"));
    } catch (const ERURoECFErro &) {
        if (NumVersao() == VersaoSemHora)
            return false;
        throw;
    }
}

bool TRURoECFFiscNET::HorarioVerao()
{
    try {
        // The same firmware exception as PoucoPapel applies: that version's error answers false,
        // others throw.
        return LeIndicador(QStringLiteral("HorarioVerao"));
    } catch (const ERURoECFErro &) {
        if (NumVersao() == VersaoSemHora)
            return false;
        throw;
    }
}

bool TRURoECFFiscNET::PermiteISSQN()
{
    try {
        // Only the value 15 counts as allowing ISSQN; a printer that does not know the register
        // name answers false.
        return LeInteiro(QStringLiteral("PermiteISS")) == 15;
    } catch (const std::exception &e) {
        if (contem(e, "ErroProtNomeRegistrador"))
            return false;
        throw;
    }
}

bool TRURoECFFiscNET::Arredonda()
{
    // Read once per activation (a negative answer is not asked again).
    if (CacheArredondamento < 0) {
        try {
            CacheArredondamento = LeInteiro(QStringLiteral("Arredondamento"));
        } catch (const std::exception &e) {
            // A printer without the register truncates.
            if (!contem(e, "ErroProtNomeRegistrador"))
                throw;
            CacheArredondamento = 1;
        }
    }
    // Rounding is reported for the values 0 and 2 only; 1, the fallback for a missing register,
    // means truncation.
    return CacheArredondamento == 0 || CacheArredondamento == 2;
}

quint8 TRURoECFFiscNET::TipoUltimoDocumento()
{
    // The printer's document type codes are mapped onto the component's numbering; several printer
    // codes share one result, and any code not listed gives kTipoDocumentoNenhum.
    switch (LeInteiro(QStringLiteral("TipoUltimoDocEmitido"))) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    case 4:
    case 5:
    case 6: return 11;
    case 7:
    case 8: return 5;
    case 9: return 12;
    case 10: return 4;
    case 11: return 17;
    case 12:
    case 13:
    case 14: return 6;
    case 15: return 16;
    case 16: return 15;
    case 17: return 10;
    default: return kTipoDocumentoNenhum;
    }
}
