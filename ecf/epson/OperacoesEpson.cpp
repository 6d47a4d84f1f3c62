// The Epson driver's operations: identification and state, the readers
// and their caches, the coupon, non-fiscal receipts, reports, readings and
// the printer's tables, each as the command, extension and parameters the
// printer takes and the answer fields it gives back.
#include "ecf/epson/TRURoECFEpson.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/util/Datas.h"

#include <algorithm>

namespace {

// An amount in cents as the printer takes it.
QString centavos(const kv::Decimal &valor) { return TRURoECFEpsonComando::TextoDecimais(valor, 2); }

// Same formatting with a chosen number of decimal places, used for quantity and unit price.
QString comDecimais(const kv::Decimal &valor, int decimais) { return TRURoECFEpsonComando::TextoDecimais(valor, decimais); }

// An answer field in cents as an amount; 0 when it is no number.
kv::Decimal deCentavos(const QString &campo)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(campo.trimmed(), &v))
        return {};
    // The field is read as a whole number of cents and divided by 100, rounding half to even.
    // "12345" gives 123.45, and a blank or non-numeric field gives 0.
    return v.divide(kv::Decimal(100), 2, kv::Rounding::HalfEven);
}

// Field as an integer after trimming, or padrao when it is not one.
int inteiro(const QString &campo, int padrao = 0)
{
    bool ok = false;
    const int n = campo.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

QDateTime dataHoraDe(const QString &data, const QString &hora)
{
    // Dates come as ddMMyyyy and times as hhmmss. An empty time means midnight, and a bad date
    // leaves an invalid QDateTime.
    return QDateTime(QDate::fromString(data, QStringLiteral("ddMMyyyy")),
                     hora.isEmpty() ? QTime(0, 0) : QTime::fromString(hora, QStringLiteral("hhmmss")));
}

bool dataZero(const QDateTime &dt)
{
    // An invalid value, or kv::dataZero() at midnight, counts as no date given.
    return !dt.isValid() || (dt.date() == kv::dataZero() && dt.time() == QTime(0, 0));
}

QString soLetrasEDigitos(const QString &texto)
{
    QString r;
    for (QChar c : texto)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            r += c;
    return r;
}

template <class F>
void ignorando(F f)
{
    // Only std::exception is swallowed; any other throw still leaves.
    try {
        f();
    } catch (const std::exception &) {
    }
}

// Undoes a counter when the scope ends.
struct Profundidade {
    int &n;
    // Raises the counter for as long as the object lives. It bounds the retries of CancelaCupom
    // and ReducaoZ, which call themselves again.
    explicit Profundidade(int &contador)
        : n(contador)
    {
        ++n;
    }
    ~Profundidade() { --n; }
};

} // namespace

// ---- The cycle as the operations use it ----

const QStringList &TRURoECFEpson::envia(const QString &comando, const QString &extensao, const QStringList &params)
{
    // Each call sets the command afresh. The extension is set only when given, and every parameter
    // goes as text. The returned list is the driver's Resposta.Params, which the next command
    // overwrites.
    Comando.SetComando(comando);
    if (!extensao.isEmpty())
        Comando.SetExtensao(extensao);
    for (const QString &p : params)
        Comando.AddParamString(p);
    enviaPreparado();
    return Resposta.Params;
}

// For commands whose parameters, dates or timeout were set on Comando directly.
void TRURoECFEpson::enviaPreparado() { EnviaComando(QString()); }

// Out-of-range indices give an empty string.
QString TRURoECFEpson::campo(int indice) const { return Resposta.Params.value(indice); }

void TRURoECFEpson::guardaInfo(const QString &nome, int indice)
{
    if (indice < Resposta.Params.size())
        Informacoes.AddField(nome, campo(indice));
}

void TRURoECFEpson::LimpaCache(bool lista)
{
    RespostaTotalizadores.clear();
    RespostaContadores.clear();
    RespostaJornada.clear();
    if (lista)
        Informacoes.Clear();
}

QString TRURoECFEpson::campoCache(QString &cache, const QString &comando, int indice)
{
    if (cache.isEmpty()) {
        envia(comando);
        cache = RespostaComando;
    } else {
        Resposta.SetResposta(cache);
    }
    return campo(indice);
}

kv::Decimal TRURoECFEpson::campoValor(QString &cache, const QString &comando, int indice)
{
    return deCentavos(campoCache(cache, comando, indice));
}

QDateTime TRURoECFEpson::campoDataHora(QString &cache, const QString &comando, int iData, int iHora)
{
    // The call loads the one cached answer, and both the date and the time are read from it.
    campoCache(cache, comando, iData);
    return dataHoraDe(campo(iData), campo(iHora));
}

QString TRURoECFEpson::LeRespostaTotalizadores()
{
    // Each of these readers returns the raw cached answer text, sending 0906, 0907 or 080A only
    // when its cache is empty.
    campoCache(RespostaTotalizadores, QStringLiteral("0906"), 0);
    return RespostaTotalizadores;
}

QString TRURoECFEpson::LeRespostaContadores()
{
    campoCache(RespostaContadores, QStringLiteral("0907"), 0);
    return RespostaContadores;
}

QString TRURoECFEpson::LeRespostaJornada()
{
    campoCache(RespostaJornada, QStringLiteral("080A"), 0);
    return RespostaJornada;
}

// ---- Identification ----

void TRURoECFEpson::Inicializa()
{
    try {
        // Colunas below zero means the printer was never read. 0905 gives the columns, at least
        // 48. 0585 gives the quantity and price decimals, keeping the current ones when a field is
        // not a number. 090A gives "S" for a cheque unit (field 4) and a CMC7 reader (field 14).
        if (Colunas < 0) {
            envia(QStringLiteral("0905"));
            TentarOutraVelocidade = false;
            Colunas = std::max(inteiro(campo(0)), 48);
            envia(QStringLiteral("0585"));
            SetDecimaisQtd(inteiro(campo(0), DecimaisQtd()));
            SetDecimaisPreco(inteiro(campo(1), DecimaisPreco()));
            envia(QStringLiteral("090A"));
            PossuiCheque = campo(4) == QLatin1String("S");
            PossuiCMC7 = campo(14) == QLatin1String("S");
        }
        // Worked out on every call, even when the tables above were already read; it may send 0402
        // for the submodel.
        IsFBIII = SubModeloECF().contains(QLatin1String("FBIII"));
    } catch (const std::exception &e) {
        // Any std::exception is turned into ERURoECFNaoInicializado carrying the model and the
        // printer's message.
        throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr()
                                      + QStringLiteral("\r\n") + MensagemDeECF(e));
    }
}

void TRURoECFEpson::leIdentificacao0507()
{
    // Fields of 0507: 0 cliché, 5 CNPJ, 6 IE, 7 IM, 8 ECF number (kept untrimmed), 9 store number
    // with only its ASCII digits kept, 11 user.
    envia(QStringLiteral("0507"));
    m_cliche = campo(0).trimmed();
    m_cnpj = campo(5).trimmed();
    m_ie = campo(6).trimmed();
    m_im = campo(7).trimmed();
    m_numECF = campo(8);
    m_numLoja.clear();
    for (QChar c : campo(9))
        if (c.isDigit() && c.unicode() < 128)
            m_numLoja += c;
    m_usuario = campo(11).trimmed();
}

void TRURoECFEpson::leIdentificacao0402()
{
    // Fields of 0402: 0 serial, 1 MFD serial (the last field when only one came), 3 submodel, 5
    // version.
    const QStringList &p = envia(QStringLiteral("0402"));
    m_numSerie = p.value(0);
    m_numSerieMFD = p.size() > 1 ? p.at(1) : (p.isEmpty() ? QString() : p.last());
    m_subModelo = p.value(3);
    m_numVersao = p.value(5);
}

QString TRURoECFEpson::NumLoja()
{
    if (m_numLoja.isEmpty())
        leIdentificacao0507();
    return m_numLoja;
}

QString TRURoECFEpson::NumECF()
{
    // These getters read 0507 through NumLoja, which reads only while the store number is empty.
    // Once that is filled, an empty ECF number, CNPJ, IE, IM, cliché or user stays empty without a
    // new read.
    if (m_numECF.isEmpty())
        NumLoja();
    return m_numECF;
}

QString TRURoECFEpson::CNPJ()
{
    if (m_cnpj.isEmpty())
        NumLoja();
    return m_cnpj;
}

QString TRURoECFEpson::IE()
{
    if (m_ie.isEmpty())
        NumLoja();
    return m_ie;
}

QString TRURoECFEpson::IM()
{
    if (m_im.isEmpty())
        NumLoja();
    return m_im;
}

QString TRURoECFEpson::Cliche()
{
    if (m_cliche.isEmpty())
        NumLoja();
    return m_cliche;
}

QString TRURoECFEpson::UsuarioAtual()
{
    if (m_usuario.isEmpty())
        NumLoja();
    return m_usuario;
}

QString TRURoECFEpson::NumSerie()
{
    if (m_numSerie.isEmpty())
        leIdentificacao0402();
    return m_numSerie;
}

QString TRURoECFEpson::NumSerieMFD()
{
    if (m_numSerieMFD.isEmpty())
        leIdentificacao0402();
    return m_numSerieMFD;
}

QString TRURoECFEpson::NumVersao()
{
    // The version comes with the 0402 read made for the serial, but only while the serial is
    // empty.
    if (m_numVersao.isEmpty())
        NumSerie();
    return m_numVersao;
}

QString TRURoECFEpson::SubModeloECF()
{
    if (m_subModelo.isEmpty())
        leIdentificacao0402();
    return m_subModelo;
}

// ---- Readers ----

QDateTime TRURoECFEpson::DataHora()
{
    // Not cached: every call asks 0502 for the printer's clock.
    envia(QStringLiteral("0502"));
    return dataHoraDe(campo(0), campo(1));
}

// The COO is field 0 of the cached 0907 counters.
QString TRURoECFEpson::NumCupom() { return campoCache(RespostaContadores, QStringLiteral("0907"), 0); }

kv::Decimal TRURoECFEpson::Subtotal()
{
    // A subtotal stored by an earlier operation is used without asking the printer.
    if (const TRURoInformacoesItem *i = Informacoes.FindFieldByName(QStringLiteral("SubTotal")))
        return deCentavos(i->AsString);
    // The command depends on whether a non-fiscal receipt is open. Codes 0102 and 0A13 read as a
    // zero subtotal, and a good answer is stored as "SubTotal" for later calls.
    const QString comando = Estado() == estNaoFiscal ? QStringLiteral("0E03") : QStringLiteral("0A03");
    try {
        envia(comando);
    } catch (const std::exception &) {
        if (Resposta.RetCode == QLatin1String("0102") || Resposta.RetCode == QLatin1String("0A13"))
            return {};
        throw;
    }
    guardaInfo(QStringLiteral("SubTotal"), 0);
    return deCentavos(campo(0));
}

kv::Decimal TRURoECFEpson::TotalPago()
{
    // When the printer refuses with 0102 or 0202, the sum kept locally from this coupon's payments
    // is returned; otherwise field 2 of the answer is used.
    const QString comando = Estado() == estNaoFiscal ? QStringLiteral("0E0B") : QStringLiteral("0A0A");
    try {
        envia(comando);
    } catch (const std::exception &) {
        if (Resposta.RetCode == QLatin1String("0102") || Resposta.RetCode == QLatin1String("0202"))
            return TotalPagoCupom;
        throw;
    }
    return deCentavos(campo(2));
}

// Field 7 of the cached 080A day answer.
QString TRURoECFEpson::NumReducoesZRestantes() { return campoCache(RespostaJornada, QStringLiteral("080A"), 7); }

QDateTime TRURoECFEpson::DataHoraSB()
{
    try {
        // When the base reading fails, the date in field 8 of 0402 is used, at midnight.
        return TRURoECFClass::DataHoraSB();
    } catch (const std::exception &) {
        envia(QStringLiteral("0402"));
        return dataHoraDe(campo(8), QString());
    }
}

// Each line is padded to 42 characters and the two are joined by "|", giving 85 characters for
// lines set by IdentificaPAF.
QString TRURoECFEpson::PAF() { return LinhaPAF1.leftJustified(42, u' ') + u'|' + LinhaPAF2.leftJustified(42, u' '); }

QDateTime TRURoECFEpson::DataMovimento()
{
    // Fields 0 and 1 of the cached day answer; the last Z below uses fields 2 and 3.
    return campoDataHora(RespostaJornada, QStringLiteral("080A"), 0, 1);
}

QDateTime TRURoECFEpson::DataHoraUltimaReducaoZ()
{
    return campoDataHora(RespostaJornada, QStringLiteral("080A"), 2, 3);
}

// Field 4 of the same cached answer.
QString TRURoECFEpson::NumCOOInicial() { return campoCache(RespostaJornada, QStringLiteral("080A"), 4); }

// Each generated counter reader returns one field of the cached 0907 answer. The totals below work
// the same way on the cached 0906 answer, read in cents.
#define KV_CONTADOR_EPSON(nome, indice) \
    QString TRURoECFEpson::nome() { return campoCache(RespostaContadores, QStringLiteral("0907"), indice); }
KV_CONTADOR_EPSON(NumCRZ, 1)
KV_CONTADOR_EPSON(NumCRO, 2)
KV_CONTADOR_EPSON(NumGNF, 3)
KV_CONTADOR_EPSON(NumCDC, 4)
KV_CONTADOR_EPSON(NumGNFC, 5)
KV_CONTADOR_EPSON(NumGRG, 6)
KV_CONTADOR_EPSON(NumCCF, 7)
KV_CONTADOR_EPSON(NumCFC, 8)
KV_CONTADOR_EPSON(NumCFD, 9)
KV_CONTADOR_EPSON(NumNCN, 11)
#undef KV_CONTADOR_EPSON

#define KV_TOTAL_EPSON(nome, indice) \
    kv::Decimal TRURoECFEpson::nome() { return campoValor(RespostaTotalizadores, QStringLiteral("0906"), indice); }
KV_TOTAL_EPSON(GrandeTotal, 0)
KV_TOTAL_EPSON(VendaBruta, 1)
KV_TOTAL_EPSON(TotalCancelamentos, 2)
KV_TOTAL_EPSON(TotalDescontos, 3)
KV_TOTAL_EPSON(TotalCancelamentosISSQN, 5)
KV_TOTAL_EPSON(TotalDescontosISSQN, 6)
KV_TOTAL_EPSON(TotalAcrescimos, 8)
KV_TOTAL_EPSON(TotalAcrescimosISSQN, 9)
KV_TOTAL_EPSON(TotalCancelamentosOPNF, 11)
KV_TOTAL_EPSON(TotalDescontosOPNF, 12)
KV_TOTAL_EPSON(TotalAcrescimosOPNF, 13)
KV_TOTAL_EPSON(TotalTroco, 14)
KV_TOTAL_EPSON(TotalSubstituicaoTributaria, 15)
KV_TOTAL_EPSON(TotalIsencao, 16)
KV_TOTAL_EPSON(TotalNaoTributado, 17)
KV_TOTAL_EPSON(TotalSubstituicaoTributariaISSQN, 18)
KV_TOTAL_EPSON(TotalIsencaoISSQN, 19)
KV_TOTAL_EPSON(TotalNaoTributadoISSQN, 20)
#undef KV_TOTAL_EPSON

int TRURoECFEpson::NumUltimoItem()
{
    try {
        envia(QStringLiteral("0903"));
    } catch (const std::exception &e) {
        // Code 0102 in the error reads as item 0. A good answer is stored as "NumUltItem".
        if (MensagemDeECF(e).contains(QLatin1String("0102")))
            return 0;
        throw;
    }
    guardaInfo(QStringLiteral("NumUltItem"), 0);
    return inteiro(campo(0));
}

// Field 0 of 0708 equal to "S" is true; any other answer is false.
bool TRURoECFEpson::GavetaAberta() { return envia(QStringLiteral("0708")).value(0) == QLatin1String("S"); }

bool TRURoECFEpson::PoucoPapel()
{
    envia(QStringLiteral("0001"));
    // Either status bit 0x01 or 0x04 counts.
    return (Resposta.StatusImpressora & 0x05) != 0;
}

bool TRURoECFEpson::HorarioVerao() { return envia(QStringLiteral("0511")).value(0) == QLatin1String("S"); }

bool TRURoECFEpson::ChequePosicionado()
{
    envia(QStringLiteral("0001"));
    // Both bits of 0x60 must be set.
    return (Resposta.StatusImpressora & 0x60) == 0x60;
}

bool TRURoECFEpson::PermiteISSQN() { return envia(QStringLiteral("0513")).value(0) == QLatin1String("S"); }

quint8 TRURoECFEpson::TipoDocumentoEpson(const QString &codigo)
{
    // Maps the printer's document code to the driver's document type, for example "01" to 2, and
    // both 14 and 29 to 16. A code that is not a number, or not listed, gives
    // kTipoDocumentoNenhum.
    switch (inteiro(codigo, -1)) {
    case 1:
        return 2;
    case 2:
        return 0;
    case 3:
        return 1;
    case 5:
        return 17;
    case 14:
    case 29:
        return 16;
    case 22:
        return 4;
    case 23:
        return 5;
    case 24:
        return 11;
    case 25:
        return 12;
    case 26:
        return 15;
    case 27:
        return 6;
    case 28:
        return 10;
    default:
        return kTipoDocumentoNenhum;
    }
}

quint8 TRURoECFEpson::TipoUltimoDocumento() { return TipoDocumentoEpson(envia(QStringLiteral("0908")).value(0)); }

TRURoECFEstado TRURoECFEpson::Estado()
{
    // The state is kept in fpEstado. An inactive driver reports estNaoInicializada without sending
    // anything.
    fpEstado = estNaoInicializada;
    if (!Ativo())
        return fpEstado;
    fpEstado = estDesconhecido;
    try {
        envia(QStringLiteral("0810"));
    } catch (const std::exception &e) {
        // 0106 leaves the state unknown instead of failing.
        if (MensagemDeECF(e).contains(QLatin1String("0106")))
            return fpEstado;
        throw;
    }
    // The low 16 bits of the fiscal status become a 16-character binary string. Unless its two top
    // bits are set, the state stays unknown, and its last four bits name the open document. For
    // example, 0xC001 gives "1100000000000001" and document "0001".
    const QString bits = QStringLiteral("%1").arg(Resposta.StatusFiscal & 0xFFFF, 16, 2, QLatin1Char('0'));
    if (!bits.startsWith(QLatin1String("11")))
        return fpEstado;
    const QString documento = bits.mid(12, 4);
    const QString jornada = campo(0);
    if (documento == QLatin1String("0001")) {
        // In a coupon, EmPagamento settles the state. Otherwise field 10 of 0A0A decides, compared
        // as text, so "0" and "1" mean sale.
        if (EmPagamento) {
            fpEstado = estPagamento;
        } else {
            envia(QStringLiteral("0A0A"));
            fpEstado = campo(10) < QLatin1String("2") ? estVenda : estPagamento;
        }
    } else if (documento == QLatin1String("1000")) {
        fpEstado = estNaoFiscal;
    } else if (documento == QLatin1String("0010") || documento == QLatin1String("0011")
               || documento == QLatin1String("0100")) {
        fpEstado = estRelatorio;
    } else if (jornada == QLatin1String("2")) {
        fpEstado = estBloqueada;
    } else if (jornada == QLatin1String("4")) {
        fpEstado = estRequerZ;
    } else if (jornada == QLatin1String("3")) {
        fpEstado = estRequerX;
    } else if (documento == QLatin1String("0000")) {
        fpEstado = estLivre;
    }
    return fpEstado;
}

// ---- Fiscal coupon ----

void TRURoECFEpson::consumidor(const QString &extensao)
{
    // Sends the document, the name and two 40-character halves of the address. The extension marks
    // the stage: 0001 at opening, 0002 at closing.
    const QString endereco = Consumidor.Endereco();
    envia(QStringLiteral("0A20"), extensao,
          {Consumidor.Documento().left(20), Consumidor.Nome().left(30), endereco.mid(0, 40), endereco.mid(40, 40)});
}

void TRURoECFEpson::AbreCupom()
{
    // Consumer data goes before the opening and is marked sent, so FechaCupom does not send it
    // again. The payment state starts empty.
    if (Consumidor.Atribuido())
        consumidor(QStringLiteral("0001"));
    envia(QStringLiteral("0A01"), QString(), {QString(), QString()});
    Consumidor.SetEnviado(true);
    LimpaCache();
    EmPagamento = false;
    TotalPagoCupom = kv::Decimal();
}

TRURoECFAliquota *TRURoECFEpson::AchaICMSAliquota(QString &aliquota)
{
    // Codes are rewritten to the form the base lookup takes. "SF", "SN" and "SI" swap their
    // letters, so "SF1" becomes "FS1". Any other code led by S or T becomes "T", that letter and
    // the next two characters, so "S05" becomes "TS05".
    const QString s = aliquota.left(2).toUpper();
    if (s == QLatin1String("SF") || s == QLatin1String("SN") || s == QLatin1String("SI")) {
        aliquota = QString(s.at(1)) + QStringLiteral("S") + aliquota.mid(2);
    } else if (!aliquota.isEmpty() && (aliquota.at(0).toUpper() == u'S' || aliquota.at(0).toUpper() == u'T')) {
        aliquota = QStringLiteral("T") + aliquota.left(1).toUpper() + aliquota.mid(1, 2);
    }
    TRURoECFAliquota *achada = TRURoECFClass::AchaICMSAliquota(aliquota);
    if (!aliquota.isEmpty() && (aliquota.at(0) == u'F' || aliquota.at(0) == u'I' || aliquota.at(0) == u'N'))
        aliquota = aliquota.size() > 1 && aliquota.at(1) == u'S' ? aliquota.left(2) : aliquota.left(1);
    return achada;
}

void TRURoECFEpson::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                              const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                              const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                              const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    // The code is cut to 14 characters and the unit to 3, both stripped to ASCII letters and
    // digits.
    const QString cod = soLetrasEDigitos(codigo.left(14));
    const QString und = soLetrasEDigitos(unidade).left(3).trimmed();
    QString aliquota = aliquotaICMS;
    AchaICMSAliquota(aliquota);
    // FBIII models take 0A12 with the decimal places and the rounding flag. Others take 0A02 and
    // have ArredondaItemMFD forced off.
    if (IsFBIII) {
        envia(QStringLiteral("0A12"), QString(),
              {cod, descricao.left(233), comDecimais(qtd, DecimaisQtd()), und,
               comDecimais(valorUnitario, DecimaisPreco()), aliquota, QString::number(DecimaisQtd()),
               QString::number(DecimaisPreco()), ArredondaItemMFD ? QStringLiteral("S") : QStringLiteral("N"),
               QStringLiteral("N")});
    } else {
        ArredondaItemMFD = false;
        envia(QStringLiteral("0A02"), QString(),
              {cod, descricao.left(233), comDecimais(qtd, DecimaisQtd()), und,
               comDecimais(valorUnitario, DecimaisPreco()), aliquota});
    }
    // After a sale, the cached answers and the payment state are reset and the item number is
    // stored.
    LimpaCache();
    EmPagamento = false;
    TotalPagoCupom = kv::Decimal();
    guardaInfo(QStringLiteral("NumUltItem"), 0);
    // Only a positive value sends a discount or surcharge, through the method below.
    if (valorDescontoAcrescimo > kv::Decimal())
        DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, 0);
}

void TRURoECFEpson::DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo,
                                                  const QString &descontoAcrescimo,
                                                  const QString &tipoDescontoAcrescimo, int numItem)
{
    // Anything but "A" is a discount, and only "%" is a percentage. The four combinations pick the
    // extension, and the value goes in cents.
    const bool desconto = descontoAcrescimo.trimmed().toUpper() != QLatin1String("A");
    const bool percentual = tipoDescontoAcrescimo.trimmed() == QLatin1String("%");
    if (IsFBIII) {
        const QString ext = percentual ? (desconto ? QStringLiteral("0000") : QStringLiteral("0001"))
                                       : (desconto ? QStringLiteral("0010") : QStringLiteral("0011"));
        // Only FBIII passes numItem to the printer.
        envia(QStringLiteral("0A07"), ext, {QString::number(numItem), centavos(valorDescontoAcrescimo)});
    } else {
        const QString ext = percentual ? (desconto ? QStringLiteral("0000") : QStringLiteral("0001"))
                                       : (desconto ? QStringLiteral("0004") : QStringLiteral("0005"));
        envia(QStringLiteral("0A04"), ext, {centavos(valorDescontoAcrescimo)});
    }
    // Only the cached answers are dropped; the stored field list stays.
    LimpaCache(false);
    guardaInfo(QStringLiteral("SubTotal"), 0);
    EmPagamento = false;
}

void TRURoECFEpson::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    TotalPagoCupom = kv::Decimal();
    // Zero sends nothing. A positive value is a surcharge (0007) and a negative one a discount
    // (0006), sent as its absolute value, so -1.50 goes as a discount of 1.50.
    if (!descontoAcrescimo.isZero()) {
        envia(QStringLiteral("0A04"), descontoAcrescimo.sign() >= 0 ? QStringLiteral("0007") : QStringLiteral("0006"),
              {centavos(descontoAcrescimo.abs())});
        LimpaCache();
        guardaInfo(QStringLiteral("SubTotal"), 0);
    }
    // From here on, Estado reports payment without asking 0A0A.
    EmPagamento = true;
}

void TRURoECFEpson::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                    bool, int)
{
    // The observation is split into two 40-character fields.
    envia(QStringLiteral("0A05"), QString(), {codFormaPagto, centavos(valor), observacao.mid(0, 40), observacao.mid(40, 40)});
    // The local sum that TotalPago falls back on adds each value rounded half to even to cents, so
    // 10.005 adds 10.00.
    TotalPagoCupom += valor.round(2, kv::Rounding::HalfEven);
    LimpaCache();
    guardaInfo(QStringLiteral("TotalAPagar"), 0);
    guardaInfo(QStringLiteral("TotalTroco"), 1);
}

void TRURoECFEpson::enviaTextoFechamento(const QString &observacao)
{
    // Blank text sends nothing.
    if (observacao.trimmed().isEmpty())
        return;
    QString resto = AjustaLinhasECF(observacao, std::max(Colunas, 1));
    QStringList linhas;
    // The wrapped text always goes as exactly eight lines. Shorter text is padded with empty
    // lines, and lines past the eighth are dropped.
    for (int i = 0; i < 8; ++i) {
        const qsizetype lf = resto.indexOf(u'\n');
        if (lf < 0) {
            linhas << resto;
            resto.clear();
        } else {
            linhas << resto.left(lf);
            resto = resto.mid(lf + 1);
        }
    }
    envia(QStringLiteral("0A22"), QString(), linhas);
}

void TRURoECFEpson::ImprimeLinhasPAF()
{
    // Nothing is sent while both PAF lines are empty, and a refusal of 0A23 is ignored.
    if ((LinhaPAF1 + LinhaPAF2).isEmpty())
        return;
    ignorando([this] { envia(QStringLiteral("0A23"), QString(), {LinhaPAF1, LinhaPAF2}); });
}

void TRURoECFEpson::FechaCupom(const QString &observacao, int)
{
    // Consumer data not sent at opening goes now, with extension 0002. If that fails, the coupon
    // still closes.
    if (!Consumidor.Enviado()) {
        ignorando([this] {
            consumidor(QStringLiteral("0002"));
            Consumidor.SetEnviado(true);
        });
    }
    enviaTextoFechamento(observacao);
    ImprimeLinhasPAF();
    envia(QStringLiteral("0A06"), QStringLiteral("0001"));
    LimpaCache();
    EmPagamento = false;
    TotalPagoCupom = kv::Decimal();
    // Fields 0 to 2 of the closing answer are kept as CCF, total paid and change.
    guardaInfo(QStringLiteral("NumCCF"), 0);
    guardaInfo(QStringLiteral("TotalPago"), 1);
    guardaInfo(QStringLiteral("TotalTroco"), 2);
}

void TRURoECFEpson::CancelaCupom(int)
{
    // The local payment state is reset before trying, so it is empty whatever the outcome.
    LimpaCache();
    EmPagamento = false;
    TotalPagoCupom = kv::Decimal();
    try {
        envia(QStringLiteral("0A18"), QStringLiteral("0008"), {QStringLiteral("1")});
        guardaInfo(QStringLiteral("SubTotal"), 0);
        guardaInfo(QStringLiteral("ValorCancelado"), 1);
        return;
    } catch (const std::exception &e) {
        const QString mensagem = MensagemDeECF(e);
        // On 0A15 the credit/debit receipts are reversed, through the component when there is one,
        // and the cancel is tried again. This nests at most MaxRepeticoes times, counted by
        // m_cancelamentos.
        if (mensagem.contains(QLatin1String("0A15"))) {
            if (m_cancelamentos >= MaxRepeticoes)
                throw ERURoECFErro(QStringLiteral("O cupom não foi cancelado: a impressora %1 continua pedindo o "
                                                  "estorno dos comprovantes de crédito ou débito (0A15) após %2 "
                                                  "tentativas.")
                                       .arg(ModeloStr())
                                       .arg(MaxRepeticoes));
            Profundidade p(m_cancelamentos);
            if (TRURoECF *c = TRURoECF::GetECFComponente(this))
                c->EstornaCCD(true);
            else
                EstornaCCD(true);
            CancelaCupom(0);
            return;
        }
        // Any other error goes up unless a report is open. In that case the report is closed and
        // the call returns without the error; if closing fails, the cancel's own message is
        // thrown.
        if (Estado() != estRelatorio)
            throw;
        try {
            FechaRelatorio();
        } catch (const std::exception &) {
            throw ERURoECFErro(mensagem);
        }
    }
}

void TRURoECFEpson::CancelaItemVendido(int numItem)
{
    envia(QStringLiteral("0A18"), QStringLiteral("0004"), {QString::number(numItem)});
    LimpaCache();
    guardaInfo(QStringLiteral("SubTotal"), 0);
    guardaInfo(QStringLiteral("ValorCancelado"), 1);
}

void TRURoECFEpson::CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto)
{
    // "D" cancels a discount (0000); anything else cancels a surcharge (0001).
    envia(QStringLiteral("0A18"),
          tipoAcrescimoDesconto.trimmed().toUpper() == QLatin1String("D") ? QStringLiteral("0000")
                                                                          : QStringLiteral("0001"),
          {QString::number(numItem)});
    LimpaCache();
    guardaInfo(QStringLiteral("SubTotal"), 0);
    guardaInfo(QStringLiteral("ValorCancelado"), 1);
}

// ---- Non-fiscal receipts ----

void TRURoECFEpson::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    // A given CPF/CNPJ replaces the consumer, and an assigned consumer is sent before the receipt
    // opens.
    if (!cpfCnpj.trimmed().isEmpty())
        Consumidor.AtribuiConsumidor(cpfCnpj, nome, endereco);
    if (Consumidor.Atribuido())
        consumidor(QStringLiteral("0001"));
    envia(QStringLiteral("0E01"), QString(), {QString()});
    LimpaCache();
}

void TRURoECFEpson::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    // The local payment sum starts again with each item.
    envia(QStringLiteral("0E15"), QString(), {codCNF, centavos(valor)});
    TotalPagoCupom = kv::Decimal();
    LimpaCache();
}

void TRURoECFEpson::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &)
{
    TotalPagoCupom = kv::Decimal();
    // Same rule as the coupon: zero sends nothing, positive uses 0007, negative uses 0006 with its
    // absolute value.
    if (descontoAcrescimo.isZero())
        return;
    envia(QStringLiteral("0E16"), descontoAcrescimo.sign() >= 0 ? QStringLiteral("0007") : QStringLiteral("0006"),
          {centavos(descontoAcrescimo.abs())});
    LimpaCache();
    guardaInfo(QStringLiteral("SubTotal"), 0);
}

void TRURoECFEpson::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                             const QString &observacao, bool)
{
    envia(QStringLiteral("0E1A"), QString(), {codFormaPagto, centavos(valor), observacao.mid(0, 40), observacao.mid(40, 40)});
    TotalPagoCupom += valor.round(2, kv::Rounding::HalfEven);
    LimpaCache();
    guardaInfo(QStringLiteral("TotalAPagar"), 0);
    guardaInfo(QStringLiteral("TotalTroco"), 1);
}

void TRURoECFEpson::FechaNaoFiscal(const QString &observacao, int)
{
    enviaTextoFechamento(observacao);
    ImprimeLinhasPAF();
    envia(QStringLiteral("0E06"), QStringLiteral("0001"));
    LimpaCache();
}

void TRURoECFEpson::CancelaNaoFiscal()
{
    envia(QStringLiteral("0E18"), QStringLiteral("0008"), {QStringLiteral("1")});
    LimpaCache();
    guardaInfo(QStringLiteral("SubTotal"), 0);
    guardaInfo(QStringLiteral("ValorCancelado"), 1);
}

void TRURoECFEpson::CancelaItemNaoFiscal(int numItem)
{
    // Unlike the other cancels, this one keeps the cached answers and stored fields.
    envia(QStringLiteral("0E18"), QStringLiteral("0004"), {QString::number(numItem)});
}

void TRURoECFEpson::NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                                      const QString &obs, int indiceBMP)
{
    // Every step goes through the component, so its own handling applies. A failing subtotal or
    // payment is ignored and the close still runs.
    TRURoECFComponente *c = GetECFComponente();
    try {
        c->AbreNaoFiscal(QString(), QString(), QString());
        c->RegistraItemNaoFiscal(codCNF, valor, QString());
        ignorando([&] { c->SubtotalizaNaoFiscal(kv::Decimal(), QString()); });
        ignorando([&] { c->EfetuaPagamentoNaoFiscal(codFormaPagto, valor, QString(), false); });
        try {
            c->FechaNaoFiscal(obs, indiceBMP);
        } catch (const std::exception &e) {
            // 0A27 at closing is retried once with no observation.
            if (!MensagemDeECF(e).contains(QLatin1String("0A27")))
                throw;
            c->FechaNaoFiscal(QString(), indiceBMP);
        }
    } catch (...) {
        // Any failure cancels the receipt, ignoring errors from the cancel, and rethrows the first
        // error.
        ignorando([c] { c->CancelaNaoFiscal(); });
        throw;
    }
}

namespace {

QString descricaoSuprimento(const QString &descricao)
{
    // "SUPRIMENTO" in any case and with outer blanks is looked up and sent as "FUNDO DE TROCO";
    // other descriptions pass unchanged.
    return descricao.trimmed().toUpper() == QLatin1String("SUPRIMENTO") ? QStringLiteral("FUNDO DE TROCO") : descricao;
}

} // namespace

void TRURoECFEpson::Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                               const QString &descricaoFPG, int indiceBMP)
{
    TRURoECFClass::Suprimento(valor, obs, descricaoSuprimento(descricaoCNF), descricaoFPG, indiceBMP);
}

TRURoECFComprovanteNaoFiscal *TRURoECFEpson::AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                              bool ignorarCase)
{
    return TRURoECFClass::AchaCNFDescricao(descricaoSuprimento(descricao), buscaExata, ignorarCase);
}

int TRURoECFEpson::EstornaCCD(bool todos)
{
    // Something is reversed only when the last document was of type 6; otherwise the result is 0.
    if (TipoUltimoDocumento() != 6)
        return 0;
    envia(QStringLiteral("0907"));
    bool okA = false;
    bool okB = false;
    // Fields 0 and 12 of 0907 must both be numbers, or the call throws with both values.
    const int a = campo(0).trimmed().toInt(&okA);
    const int b = campo(12).trimmed().toInt(&okB);
    if (!okA || !okB)
        throw ERURoECFErro(QStringLiteral("Contadores inválidos na resposta da impressora %1: \"%2\" e \"%3\"")
                               .arg(ModeloStr(), campo(0), campo(12)));
    int n = 0;
    while (a - n > b) {
        envia(QStringLiteral("0E30"), QStringLiteral("0001"), {QString(), QString(), QString(), QString::number(a - n)});
        FechaRelatorio();
        ++n;
        if (!todos)
            break;
    }
    return n;
}

// ---- Reports, linked coupons and paper ----

void TRURoECFEpson::AbreRelatorioGerencial(int indice)
{
    // Indices below 1 open report 1.
    envia(QStringLiteral("0E01"), QStringLiteral("0004"), {QString::number(std::max(indice, 1))});
    LimpaCache();
}

void TRURoECFEpson::linhasTexto(const QString &texto)
{
    QString todas = AjustaLinhasECF(texto, std::max(Colunas, 1));
    // One trailing newline is dropped so the wrap adds no blank line; each line then goes as its
    // own 0E02.
    if (todas.endsWith(u'\n'))
        todas.chop(1);
    for (const QString &linha : todas.split(u'\n'))
        envia(QStringLiteral("0E02"), QString(), {linha});
}

void TRURoECFEpson::LinhaRelatorioGerencial(const QString &linha, int)
{
    try {
        linhasTexto(linha);
    } catch (const std::exception &e) {
        // An error mentioning 0E01 closes the report before the error goes up.
        if (MensagemDeECF(e).contains(QLatin1String("0E01")))
            FechaRelatorio();
        throw;
    }
}

void TRURoECFEpson::AbreCupomVinculado(const QString &, const QString &codFormaPagto, const QString &,
                                       const kv::Decimal &valor)
{
    // An unknown payment form fails before anything is sent.
    if (!AchaFPGIndice(codFormaPagto))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 não foi cadastrada.").arg(codFormaPagto));
    envia(QStringLiteral("0E30"), QString(), {codFormaPagto, centavos(valor), QStringLiteral("1"), QString()});
    LimpaCache();
}

void TRURoECFEpson::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFEpson::FechaRelatorio()
{
    // The report is closed only if one is open, but the cache is always cleared.
    if (Estado() == estRelatorio) {
        ImprimeLinhasPAF();
        envia(QStringLiteral("0E06"), QStringLiteral("0001"));
    }
    LimpaCache();
}

void TRURoECFEpson::PulaLinhas(int numLinhas)
{
    // 0 means LinhasEntreCupons.
    envia(QStringLiteral("0701"), QString(), {QString::number(numLinhas == 0 ? LinhasEntreCupons : numLinhas)});
}

void TRURoECFEpson::CortaPapel(bool)
{
    envia(QStringLiteral("0702"));
    // Short pause after the cut.
    dormir(100);
}

void TRURoECFEpson::AbreGaveta()
{
    // Both extensions of 0707 are sent, 0000 then 0001.
    envia(QStringLiteral("0707"), QStringLiteral("0000"));
    envia(QStringLiteral("0707"), QStringLiteral("0001"));
}

// ---- Readings ----

void TRURoECFEpson::LeituraX()
{
    // A pending X (estRequerX) uses 0805, otherwise 0802. The reading gets two seconds more
    // timeout than TempoInicioMsg.
    Comando.SetComando(Estado() == estRequerX ? QStringLiteral("0805") : QStringLiteral("0802"));
    Comando.TimeOut = TempoInicioMsg + 2;
    enviaPreparado();
    LimpaCache();
}

void TRURoECFEpson::leituraSerial(const QString &comando, const QString &extensao, const QString &extProxima,
                                  const QStringList &params, QStringList &linhas, bool ultimoIndicaMais)
{
    // The first block uses extensao, and each later block uses extProxima with the same params. A
    // failed later block ends the reading quietly with the lines gathered so far.
    envia(comando, extensao, params);
    dormir(200);
    linhas.clear();
    // Each block tells whether another follows: in its second field (the
    // reading X) or its last (the fiscal-memory readings).
    while (Resposta.Params.size() > 1) {
        const QStringList p = Resposta.Params;
        QString mais;
        // With ultimoIndicaMais, ["L1", "L2", "S"] adds L1 and L2 and asks for more. Otherwise
        // fields 0 and 1 are left out and field 1 is the flag.
        if (ultimoIndicaMais) {
            linhas << p.mid(0, p.size() - 1);
            mais = p.last();
        } else {
            linhas << p.mid(2);
            mais = p.at(1);
        }
        if (mais != QLatin1String("S"))
            break;
        try {
            envia(comando, extProxima, params);
        } catch (const std::exception &) {
            break;
        }
    }
}

void TRURoECFEpson::LeituraXSerial(QStringList &linhas)
{
    leituraSerial(QStringLiteral("0802"), QStringLiteral("0001"), QStringLiteral("0003"), {}, linhas, false);
}

void TRURoECFEpson::ReducaoZ(const QDateTime &dataHora)
{
    QDateTime quando = dataHora;
    const bool comData = !dataZero(dataHora);
    if (comData) {
        const QDateTime relogio = DataHora();
        // A given date is held within five minutes of the printer's clock. With the clock at
        // 10:00:00, 10:07:00 is sent as 10:05:00.
        quando = std::clamp(quando, relogio.addSecs(-300), relogio.addSecs(300));
    }
    Comando.SetComando(QStringLiteral("0801"));
    // The reduction gets 30 seconds beyond TempoInicioMsg.
    Comando.TimeOut = TempoInicioMsg + 30;
    if (comData) {
        Comando.SetExtensao(QStringLiteral("0001"));
        Comando.AddParamDateTime(u'D', quando);
        Comando.AddParamDateTime(u'T', quando);
    } else {
        Comando.AddParamString(QString());
        Comando.AddParamString(QString());
    }
    try {
        enviaPreparado();
    } catch (const std::exception &e) {
        const QString mensagem = MensagemDeECF(e);
        // 0107 or 0503 means the date was refused, so the reduction is retried without one. 0102
        // without those means a coupon is open, which is cancelled before retrying with the same
        // date. Retries nest at most MaxRepeticoes times, counted by m_reducoesZ.
        const bool semData = mensagem.contains(QLatin1String("0107")) || mensagem.contains(QLatin1String("0503"));
        const bool cupomAberto = !semData && mensagem.contains(QLatin1String("0102"));
        if (!semData && !cupomAberto)
            throw;
        if (m_reducoesZ >= MaxRepeticoes)
            throw ERURoECFErro(QStringLiteral("A Redução Z não foi emitida: a impressora %1 repetiu o erro %2 após %3 "
                                              "tentativas.")
                                   .arg(ModeloStr(), Resposta.RetCode)
                                   .arg(MaxRepeticoes));
        Profundidade p(m_reducoesZ);
        if (semData) {
            ReducaoZ(QDateTime());
        } else {
            CancelaCupom(0);
            ReducaoZ(dataHora);
        }
    }
    LimpaCache();
}

void TRURoECFEpson::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada)
{
    Comando.SetComando(QStringLiteral("0910"));
    // By date: extension 0003 for simplified or 0001 for full, with the reduction fields empty and
    // the dates sent as dates.
    Comando.SetExtensao(simplificada ? QStringLiteral("0003") : QStringLiteral("0001"));
    Comando.AddParamString(QString());
    Comando.AddParamString(QString());
    Comando.AddParamDateTime(u'D', dataInicial);
    Comando.AddParamDateTime(u'D', dataFinal);
    enviaPreparado();
    LimpaCache();
}

void TRURoECFEpson::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    // By reduction number: extension 0002 for simplified or 0000 for full, with the date fields
    // empty.
    envia(QStringLiteral("0910"), simplificada ? QStringLiteral("0002") : QStringLiteral("0000"),
          {QString::number(reducaoInicial), QString::number(reducaoFinal), QString(), QString()});
    LimpaCache();
}

void TRURoECFEpson::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                               QStringList &linhas, bool simplificada)
{
    const QStringList params{QString(), QString(), dataInicial.toString(QStringLiteral("ddMMyyyy")),
                             dataFinal.toString(QStringLiteral("ddMMyyyy"))};
    // Serial readings by date use 000B/0009 for the first block and 000F/000D for the rest; by
    // reduction they use 000A/0008 and 000E/000C. The flag for more is in each block's last field.
    leituraSerial(QStringLiteral("0910"), simplificada ? QStringLiteral("000B") : QStringLiteral("0009"),
                  simplificada ? QStringLiteral("000F") : QStringLiteral("000D"), params, linhas, true);
}

void TRURoECFEpson::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                               bool simplificada)
{
    const QStringList params{QString::number(reducaoInicial), QString::number(reducaoFinal), QString(), QString()};
    leituraSerial(QStringLiteral("0910"), simplificada ? QStringLiteral("000A") : QStringLiteral("0008"),
                  simplificada ? QStringLiteral("000E") : QStringLiteral("000C"), params, linhas, true);
}

void TRURoECFEpson::CorrigeEstadoErro(bool reducaoZ)
{
    TRURoECFClass::CorrigeEstadoErro(reducaoZ);
    // After the base handling, a printer that is not free gets 0210 and half a second; a refusal
    // is ignored.
    if (Estado() != estLivre) {
        ignorando([this] {
            envia(QStringLiteral("0210"));
            dormir(500);
        });
    }
    LimpaCache();
}

// The overload ignores its argument. 0510 always flips the printer's setting, so this toggles it.
void TRURoECFEpson::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFEpson::MudaHorarioVerao(bool) { envia(QStringLiteral("0510")); }

void TRURoECFEpson::IdentificaOperador(const QString &nomeOperador)
{
    QString atual;
    try {
        envia(QStringLiteral("0551"));
        // A failed read counts as no current operator.
        atual = campo(0).trimmed().toUpper();
    } catch (const std::exception &) {
        atual.clear();
    }
    // The same name, ignoring case and outer blanks, sends nothing.
    if (nomeOperador.trimmed().toUpper() == atual)
        return;
    bool respondeu = false;
    try {
        envia(QStringLiteral("0550"), QStringLiteral("0001"), {nomeOperador.left(20)});
        // After 0550 the COO is polled every 100 ms, up to MaxEsperaOperador times. If 0550 itself
        // fails the call returns quietly, but no COO in time throws.
        for (int i = 0; i < MaxEsperaOperador && !respondeu; ++i) {
            dormir(100);
            try {
                respondeu = !NumCupom().isEmpty();
            } catch (const std::exception &) {
            }
        }
    } catch (const std::exception &) {
        return;
    }
    if (!respondeu)
        throw ERURoECFErro(QStringLiteral("A impressora %1 não voltou a informar o número do cupom após a troca do "
                                          "operador (%2 consultas).")
                               .arg(ModeloStr())
                               .arg(MaxEsperaOperador));
}

void TRURoECFEpson::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    // The first PAF line takes the MD5 and the second the name and version, each cut to 42
    // characters.
    LinhaPAF1 = md5.left(42);
    LinhaPAF2 = nomeVersao.left(42);
}

// ---- Reduction Z data ----

QString TRURoECFEpson::DadosUltimaReducaoZ()
{
    // Rates are loaded first so the rate totals below can be matched by type and rate. The state
    // and CRZ come from the component when there is one.
    IniciaDadosRZ();
    GetAliquotas();
    TRURoECF *c = TRURoECF::GetECFComponente(this);
    QDateTime movimento = DataMovimento();
    const TRURoECFEstado estado = c ? c->Estado() : Estado();
    const QString crz = c ? c->NumCRZ() : NumCRZ();
    TRURoECFDadosRZ &rz = DadosRZ;

    // 090D for the current CRZ: fields 0 to 2 are CRZ, COO and CRO; 3 to 18 the sixteen totals in
    // the order of valores; 21 the non-fiscal total; 22 and 23 the emission date and time; 24 the
    // grand total; from 25 on, rate and total pairs.
    envia(QStringLiteral("090D"), QString(), {crz});
    rz.NumCRZ = inteiro(campo(0));
    rz.NumCOO = inteiro(campo(1));
    rz.NumCRO = inteiro(campo(2));
    kv::Decimal *valores[] = {&rz.VendaBruta,
                              &rz.TotalSubstituicaoTributaria,
                              &rz.TotalIsencao,
                              &rz.TotalNaoTributado,
                              &rz.TotalSubstituicaoTributariaISSQN,
                              &rz.TotalIsencaoISSQN,
                              &rz.TotalNaoTributadoISSQN,
                              &rz.TotalCancelamentos,
                              &rz.TotalCancelamentosISSQN,
                              &rz.TotalCancelamentosOPNF,
                              &rz.TotalDescontos,
                              &rz.TotalDescontosISSQN,
                              &rz.TotalDescontosOPNF,
                              &rz.TotalAcrescimos,
                              &rz.TotalAcrescimosISSQN,
                              &rz.TotalAcrescimosOPNF};
    for (int i = 0; i < 16; ++i)
        *valores[i] = deCentavos(campo(3 + i));
    rz.TotalNaoFiscal = deCentavos(campo(21));
    rz.GrandeTotal = deCentavos(campo(24));
    const QDateTime emissao = dataHoraDe(campo(22), campo(23));
    // When the reduction was emitted before the movement date and the printer is neither blocked
    // nor waiting for an X, the movement date moves back. It becomes the emission when the days
    // differ, or 23:59:59.999 of the day before when they match.
    if (estado != estBloqueada && estado != estRequerX && emissao.isValid() && emissao < movimento) {
        if (movimento.date() != emissao.date())
            movimento = emissao;
        else
            movimento = QDateTime(emissao.date().addDays(-1), QTime(23, 59, 59, 999));
    }
    rz.SetDataDoMovimento(movimento);
    rz.DataHoraEmissao = emissao;

    const auto aliquotas = [&](QChar tipo) {
        // Pairs from field 25 on are a rate and its total, both in cents. A rate not in the table
        // is skipped; each match is copied with this total and added to rz.
        for (int i = 25; i < Resposta.Params.size(); i += 2) {
            TRURoECFAliquota *a = AchaICMSAliquota(tipo, deCentavos(campo(i)));
            if (!a)
                continue;
            auto *copia = new TRURoECFAliquota;
            copia->Assign(*a);
            copia->Total = deCentavos(campo(i + 1));
            rz.AdicionaAliquota(copia);
        }
    };
    aliquotas(u'T');
    // The same command with extension 0001 gives the S rates.
    envia(QStringLiteral("090D"), QStringLiteral("0001"), {crz});
    aliquotas(u'S');
    rz.CalculaTotais();
    return rz.MontaDadosReducaoZ();
}

// ---- Tables ----

void TRURoECFEpson::CarregaAliquotas()
{
    // The base call starts the list. Each triple of 0542 is then an index, a rate and a total in
    // cents, with the index's first character giving the type; a trailing incomplete triple is
    // ignored.
    TRURoECFClass::CarregaAliquotas();
    try {
        const QStringList p = envia(QStringLiteral("0542"));
        for (int i = 0; i + 2 < p.size(); i += 3) {
            auto *a = new TRURoECFAliquota;
            a->Indice = p.at(i);
            a->SetTipo(p.at(i).isEmpty() ? QChar(u' ') : p.at(i).at(0));
            a->Aliquota = deCentavos(p.at(i + 1));
            a->Total = deCentavos(p.at(i + 2));
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // Any failure discards the whole list, so the next call reloads it, and the error goes up.
        fpAliquotas.reset();
        throw;
    }
}

void TRURoECFEpson::LerTotaisAliquota() { CarregaAliquotas(); }

void TRURoECFEpson::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &)
{
    // S rates use extension 0001. The list is reloaded so the new rate's index is known.
    envia(QStringLiteral("0540"), tipo.toUpper() == u'S' ? QStringLiteral("0001") : QString(), {centavos(aliquota)});
    CarregaAliquotas();
    LimpaCache();
}

void TRURoECFEpson::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    // The count comes from 0901, or 20 when that fails or is not a number.
    int quantidade = 20;
    try {
        envia(QStringLiteral("0901"), QStringLiteral("0000"));
        quantidade = inteiro(campo(0), 20);
    } catch (const std::exception &) {
        quantidade = 20;
    }
    try {
        int achadas = 0;
        // Positions from 1 on are tried until that many forms are found. 090C marks an empty
        // position, and passing MaxFormasPagamento throws with the counts.
        for (int n = 1; achadas < quantidade; ++n) {
            if (n > MaxFormasPagamento)
                throw ERURoECFErro(QStringLiteral("A impressora %1 informa %2 formas de pagamento, mas só %3 foram "
                                                  "encontradas nas %4 posições.")
                                       .arg(ModeloStr())
                                       .arg(quantidade)
                                       .arg(achadas)
                                       .arg(MaxFormasPagamento));
            try {
                envia(QStringLiteral("050D"), QString(), {QString::number(n)});
            } catch (const std::exception &e) {
                if (MensagemDeECF(e).contains(QLatin1String("090C")))
                    continue;
                throw;
            }
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = QString::number(n);
            f->Descricao = campo(0);
            f->PermiteVinculado = campo(1) == QLatin1String("S");
            fpFormasPagamento->Add(f);
            ++achadas;
        }
    } catch (...) {
        fpFormasPagamento.reset();
        throw;
    }
}

void TRURoECFEpson::LerTotaisFormaPagamento()
{
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFFormaPagamento *f = lista->Objects(i);
        envia(QStringLiteral("0902"), QString(), {f->Indice});
        // Field 1 of 0902 is each form's total in cents.
        f->Total = deCentavos(campo(1));
    }
}

void TRURoECFEpson::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    // A position outside 1..20 picks the first free one from 2 to 20, and throws when all are
    // taken.
    int n = inteiro(posicao);
    if (n < 1 || n > 20) {
        n = 0;
        for (int i = 2; i <= 20 && n == 0; ++i)
            if (!AchaFPGIndice(QString::number(i)))
                n = i;
        if (n == 0)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    // Only 15 characters are sent. The loaded list, if any, gets the new form without a reload.
    const QString texto = descricao.left(15);
    envia(QStringLiteral("050C"), permiteVinculado ? QStringLiteral("0001") : QString(), {QString::number(n), texto});
    if (fpFormasPagamento) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = QString::number(n);
        f->Descricao = texto;
        f->PermiteVinculado = permiteVinculado;
        fpFormasPagamento->Add(f);
    }
    LimpaCache();
}

void TRURoECFEpson::CarregaRelatoriosGerenciais()
{
    TRURoECFClass::CarregaRelatoriosGerenciais();
    try {
        envia(QStringLiteral("0901"), QStringLiteral("0002"));
        // The count from 0901/0002 says how many reports are read, each as a description and a
        // counter.
        const int quantidade = inteiro(campo(0));
        for (int n = 1; n <= quantidade; ++n) {
            envia(QStringLiteral("0902"), QStringLiteral("0002"), {QString::number(n)});
            auto *r = new TRURoECFRelatorioGerencial;
            r->Indice = QString::number(n);
            r->Descricao = campo(0);
            r->Contador = inteiro(campo(1));
            fpRelatoriosGerenciais->Add(r);
        }
    } catch (...) {
        fpRelatoriosGerenciais.reset();
        throw;
    }
}

void TRURoECFEpson::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TRURoECFEpson::ProgramaRelatoriosGerenciais(QString &descricao, const QString &)
{
    CarregaRelatoriosGerenciais();
    // The list is reloaded first so a case-insensitive exact match on the trimmed 15-character
    // name catches an existing report. The caller's descricao is left trimmed and cut; it is sent
    // padded to 15, and the list is reloaded.
    descricao = descricao.trimmed().left(15);
    if (AchaRGDescricao(descricao, true, true))
        throw ERURoECFErro(QStringLiteral("Relatório Gerencial (%1) já existe.").arg(descricao));
    envia(QStringLiteral("0570"), QStringLiteral("0000"), {descricao.leftJustified(15, u' ')});
    CarregaRelatoriosGerenciais();
}

void TRURoECFEpson::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    try {
        // Positions 1 to 20 are read. 0701 errors and answers of two fields or fewer are skipped
        // as empty.
        for (int n = 1; n <= 20; ++n) {
            try {
                envia(QStringLiteral("0902"), QStringLiteral("0001"), {QString::number(n)});
            } catch (const std::exception &e) {
                if (MensagemDeECF(e).contains(QLatin1String("0701")))
                    continue;
                throw;
            }
            if (Resposta.Params.size() <= 2)
                continue;
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = QString::number(n);
            c->Descricao = campo(0);
            c->Total = deCentavos(campo(1));
            c->Contador = inteiro(campo(2));
            fpComprovantesNaoFiscais->Add(c);
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TRURoECFEpson::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TRURoECFEpson::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &, const QString &)
{
    // The list is reloaded after programming.
    envia(QStringLiteral("0572"), QString(), {descricao});
    CarregaComprovantesNaoFiscais();
    LimpaCache();
}
