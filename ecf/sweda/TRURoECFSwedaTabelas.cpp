// The Sweda readers (document status, counter and table registers) and the
// printer's tables of tax rates, payment forms, managerial reports and
// non-fiscal receipt kinds, with their programming.
#include "ecf/sweda/TRURoECFSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/sweda/CamposSweda.h"

#include <algorithm>

using kv::sweda::centesimos;
using kv::sweda::em;
using kv::sweda::inteiro;
using kv::sweda::numero;
using kv::sweda::pos;

namespace {

// Reads the Sweda printer's state and counters by sending short command codes and cutting fixed
// positions out of each reply. It also loads and programs the printer's tables of tax rates,
// payment forms, managerial reports and non-fiscal receipt kinds. Most readers go through
// registro, which keeps a reply only if it begins with an expected prefix, then through contador,
// valorRegistro or junta, which cut fields or join slices of several registers into one
// fixed-width table. Positions depend on NivelModelo and MFD, so the same value comes from
// different registers on different models. The status readers share leDocumento, which finds the
// '!' in the reply to command 28 and reads fields relative to it.
const QString kC = QStringLiteral(".+C");
// Prefix that table registers must carry; usuario, Cliche and the table loaders pass it to
// registro or junta, so a reply of any other kind counts as missing.
const QString kT = QStringLiteral(".+T");

// A date "ddmmyy" (two-digit year in this century) and an optional time.
QDateTime dataHoraSweda(const QString &d, const QString &m, const QString &a, const QString &h = QStringLiteral("00"),
                        const QString &n = QStringLiteral("00"))
{
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false, ok5 = false;
    const int dia = d.toInt(&ok1), mes = m.toInt(&ok2), ano = a.toInt(&ok3);
    const int hora = h.toInt(&ok4), minuto = n.toInt(&ok5);
    // The two-digit year is added to 2000. A part that isn't a number, or a day, month, hour or
    // minute out of range, yields a null QDateTime.
    const QDate data(2000 + ano, mes, dia);
    if (!(ok1 && ok2 && ok3 && ok4 && ok5) || !data.isValid() || !QTime::isValid(hora, minuto, 0))
        return QDateTime();
    return QDateTime(data, QTime(hora, minuto));
}

} // namespace

// ---- Document status and state ----

TRURoECFSweda::Documento TRURoECFSweda::leDocumento()
{
    // Documento starts with dados false; callers check it before trusting any other field.
    Documento d;
    d.resposta = EnviaComando(QStringLiteral("28"));
    // indexOf is 0-based, so p is the 1-based position of the '!'. With no '!' indexOf gives -1, p
    // becomes 0 and the reply is treated as unusable.
    d.p = int(d.resposta.indexOf(u'!')) + 1;
    if (d.p <= 0)
        return d;
    d.dados = true;
    // Level-1 models place the type three positions earlier than the others. The name takes the
    // next eight characters and the complement the two after that.
    const int k = NivelModelo == 1 ? 7 : 10;
    const QString &r = d.resposta;
    d.tipo = em(r, k);
    d.nome = pos(r, k + 1, k + 8).trimmed().toUpper();
    d.complemento = pos(r, k + 9, k + 10).trimmed();
    // Subtotal lies before the '!' and the other amounts lie after it, so their place follows the
    // length of the variable front part. Each amount is a 12-character field in hundredths.
    d.subtotal = centesimos(pos(r, d.p - 24, d.p - 13));
    d.aPagar = centesimos(pos(r, d.p + 52, d.p + 63));
    d.naoFiscal = centesimos(pos(r, d.p + 64, d.p + 75));
    // Estado maps these flags: 'F' in f1 means an X reading is due, 'F' in f2 a Z reduction, and
    // 'S' in f2 a block.
    d.f1 = em(r, d.p + 76);
    d.f2 = em(r, d.p + 77);
    return d;
}

TRURoECFEstado TRURoECFSweda::Estado()
{
    // Without an active connection nothing is sent, and the state is set to not initialised.
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // The state stays unknown when the reply lacks '!' or matches none of the cases below.
    fpEstado = estDesconhecido;
    const Documento d = leDocumento();
    if (!d.dados)
        return fpEstado;
    const QString fiscal = QStringLiteral("N.FISCAL");
    // Types C and E are checked first, and f2 outranks f1, so a pending Z hides a pending X.
    if (d.tipo == u'C' || d.tipo == u'E') {
        if (d.f2 == u'S')
            fpEstado = estBloqueada;
        else if (d.f2 == u'F')
            fpEstado = estRequerZ;
        else if (d.f1 == u'F')
            fpEstado = estRequerX;
        else
            fpEstado = estLivre;
    } else if (d.nome == fiscal && d.naoFiscal > kv::Decimal()) {
        // A N.FISCAL document with a positive non-fiscal amount is a non-fiscal receipt; with zero
        // it falls through to the report case below.
        fpEstado = estNaoFiscal;
    } else if (d.nome == fiscal || d.nome == QStringLiteral("LEIT. X")) {
        fpEstado = estRelatorio;
    } else if (TotalPagoCupom >= kv::Decimal()) {
        fpEstado = estPagamento;
    } else if (!d.subtotal.isZero() && d.subtotal != d.aPagar) {
        fpEstado = estPagamento;
    } else if (d.nome == QStringLiteral("VENDAS")) {
        fpEstado = estVenda;
    }
    return fpEstado;
}

kv::Decimal TRURoECFSweda::Subtotal()
{
    // A reply without '!' gives zero rather than an error.
    const Documento d = leDocumento();
    return d.dados ? d.subtotal : kv::Decimal();
}

kv::Decimal TRURoECFSweda::TotalPago()
{
    // The session value wins; the printer is asked only when TotalPagoCupom is negative.
    if (TotalPagoCupom >= kv::Decimal())
        return TotalPagoCupom;
    const Documento d = leDocumento();
    // Only a document of type P, in either case, reports a paid amount.
    if (!d.dados || d.tipo.toUpper() != u'P')
        return kv::Decimal();
    // The result is never below zero: subtotal 100.00 with aPagar 30.00 gives 70.00, and an aPagar
    // above the subtotal gives 0.
    return std::max(kv::Decimal(), d.subtotal - d.aPagar);
}

bool TRURoECFSweda::HorarioVerao()
{
    const Documento d = leDocumento();
    // The daylight-saving flag sits eleven characters after the '!'.
    return d.dados && em(d.resposta, d.p + 11) == u'S';
}

QDateTime TRURoECFSweda::DataHora()
{
    const Documento d = leDocumento();
    if (!d.dados)
        return QDateTime();
    const QString &r = d.resposta;
    // Day, month, year, hour and minute follow the '!' as two-digit fields.
    return dataHoraSweda(pos(r, d.p + 1, d.p + 2), pos(r, d.p + 3, d.p + 4), pos(r, d.p + 5, d.p + 6),
                         pos(r, d.p + 7, d.p + 8), pos(r, d.p + 9, d.p + 10));
}

int TRURoECFSweda::NumUltimoItem()
{
    // This sends its own command 28 instead of using leDocumento, because it tests the reply's
    // prefix, not the '!' position.
    const QString r = EnviaComando(QStringLiteral("28"));
    // A reply not starting with .+0 gives 0, and a negative parsed number is clamped to 0.
    return r.startsWith(QStringLiteral(".+0")) ? std::max(0, inteiro(pos(r, 7, 9), 0)) : 0;
}

bool TRURoECFSweda::GavetaAberta()
{
    // Model letter B uses command 22 and the others use 43; only a reply beginning .+G000 counts
    // as open.
    return EnviaComando(LetraModelo == u'B' ? QStringLiteral("22") : QStringLiteral("43"))
        .startsWith(QStringLiteral(".+G000"));
}

bool TRURoECFSweda::PoucoPapel()
{
    // The status code is cleared first, so a code left over from an earlier command is not kept.
    UltimoCodigoStatus.clear();
    // Paper is low when the sixth character of the reply to command 23 is '5'.
    return em(EnviaComando(QStringLiteral("23")), 6) == u'5';
}

bool TRURoECFSweda::ChequePosicionado()
{
    // This shares command 23 with PoucoPapel; a '0' in the fifth character means the cheque is in
    // place.
    return em(EnviaComando(QStringLiteral("23")), 5) == u'0';
}

// ---- Registers ----

QString TRURoECFSweda::registro(const QString &codigo, const QString &tipo)
{
    // A reply without the expected prefix becomes an empty string, so callers treat a wrong reply
    // like no reply.
    const QString r = EnviaComando(codigo);
    return r.startsWith(tipo) ? r : QString();
}

QString TRURoECFSweda::contador(const QString &codigo, int de, int ate, int digitos, bool tentativas)
{
    QString resultado;
    // With tentativas set there are up to three attempts, 100 ms apart, stopping at the first
    // non-empty result; without it there is a single attempt.
    for (int tentativa = 0; tentativa < (tentativas ? 3 : 1) && resultado.isEmpty(); ++tentativa) {
        if (tentativa > 0)
            dormir(100);
        const QString r = registro(codigo);
        // The field is parsed as a number and reformatted by DigitosECF to the requested digit
        // count.
        if (!r.isEmpty())
            resultado = DigitosECF(numero(pos(r, de, ate)).toInt64(), digitos);
    }
    // The result is empty when every attempt failed.
    return resultado;
}

kv::Decimal TRURoECFSweda::valorRegistro(const QString &codigo, int de, int ate)
{
    const QString r = registro(codigo);
    // A missing register reads as zero, the same as a real zero total.
    return r.isEmpty() ? kv::Decimal() : centesimos(pos(r, de, ate));
}

kv::Decimal TRURoECFSweda::positivoRegistro(const QString &codigo, int de, int ate)
{
    // Negative register values are reported as zero.
    return std::max(kv::Decimal(), valorRegistro(codigo, de, ate));
}

QString TRURoECFSweda::NumCupom()
{
    // MFD models read the counters from register 27H and the others from 271, each at its own
    // positions.
    return MFD ? contador(QStringLiteral("27H"), 73, 78, 6) : contador(QStringLiteral("271"), 14, 17, 6);
}
QString TRURoECFSweda::NumCCF()
{
    return MFD ? contador(QStringLiteral("27H"), 61, 66, 6) : contador(QStringLiteral("271"), 121, 124, 6);
}
QString TRURoECFSweda::NumGNF()
{
    return MFD ? contador(QStringLiteral("27H"), 49, 54, 6) : contador(QStringLiteral("271"), 117, 120, 6);
}
// GRG and CDC are read only from 27H, so non-MFD models return an empty string.
QString TRURoECFSweda::NumGRG() { return MFD ? contador(QStringLiteral("27H"), 55, 60, 6) : QString(); }
QString TRURoECFSweda::NumCDC() { return MFD ? contador(QStringLiteral("27H"), 79, 82, 4) : QString(); }

QString TRURoECFSweda::NumCRO()
{
    // The value is read once and kept. A blank cache, including one left by a failed read,
    // triggers a new single-attempt read on the next call.
    if (CacheNumCRO.trimmed().isEmpty())
        CacheNumCRO = NivelModelo > 1 ? contador(QStringLiteral("27G"), 16, 19, 4, false)
                                      : contador(QStringLiteral("279"), 116, 119, 4, false);
    return CacheNumCRO;
}

QString TRURoECFSweda::NumECF()
{
    // Same caching as NumCRO, always from register 27F.
    if (CacheNumECF.trimmed().isEmpty())
        CacheNumECF = contador(QStringLiteral("27F"), 4, 6, 4, false);
    return CacheNumECF;
}

QString TRURoECFSweda::NumSerie()
{
    // Level 5 takes 21 characters from 27H, level 1 eleven from 272, and the other levels nine
    // from 273.
    if (NivelModelo == 5)
        return pos(registro(QStringLiteral("27H")), 8, 28).trimmed();
    if (NivelModelo == 1)
        return pos(registro(QStringLiteral("272")), 8, 18).trimmed();
    return pos(registro(QStringLiteral("273")), 13, 21).trimmed();
}

QString TRURoECFSweda::NumCOOInicial()
{
    // The value comes from 271 on level 1, 27G on levels 2 to 4 and 27H above that, and is
    // returned untrimmed.
    if (NivelModelo == 1)
        return pos(registro(QStringLiteral("271")), 14, 17);
    if (NivelModelo <= 4)
        return pos(registro(QStringLiteral("27G")), 8, 11);
    return pos(registro(QStringLiteral("27H")), 49, 54);
}

// The four raw characters are returned with no retry or reformatting; NumReducoesZRestantes parses
// them.
QString TRURoECFSweda::NumCRZ() { return pos(registro(QStringLiteral("271")), 41, 44); }

QString TRURoECFSweda::NumReducoesZRestantes()
{
    // The counter is subtracted from 3693, so a counter of 10 gives 3683.
    return DigitosECF(3693 - numero(NumCRZ()).toInt64(), 4);
}

QDateTime TRURoECFSweda::DataMovimento()
{
    const QString r = registro(QStringLiteral("271"));
    // Without the register, today's date from agora() is returned instead of a null value.
    if (r.isEmpty())
        return QDateTime(agora().date(), QTime());
    // Positions 8 to 13 hold day, month and two-digit year; no time is read.
    return dataHoraSweda(pos(r, 8, 9), pos(r, 10, 11), pos(r, 12, 13));
}

QDateTime TRURoECFSweda::DataHoraSB()
{
    const QString r = EnviaComando(QStringLiteral("29H"));
    // Any reply lacking an 'H' is treated as failed.
    if (!r.contains(u'H'))
        return QDateTime();
    // The date starts at 71 on MFD models and at 67 on others, laid out as day, month, year, hour
    // and minute.
    const int i = MFD ? 71 : 67;
    return dataHoraSweda(pos(r, i, i + 1), pos(r, i + 2, i + 3), pos(r, i + 4, i + 5), pos(r, i + 6, i + 7),
                         pos(r, i + 8, i + 9));
}

// These are 17- and 12-character fields of 271 in hundredths.
kv::Decimal TRURoECFSweda::GrandeTotal() { return valorRegistro(QStringLiteral("271"), 20, 36); }
kv::Decimal TRURoECFSweda::VendaBruta() { return valorRegistro(QStringLiteral("271"), 45, 56); }
kv::Decimal TRURoECFSweda::TotalCancelamentos()
{
    const QString r = registro(QStringLiteral("271"));
    // Two separate cancellation fields of 271 are added; a missing register gives zero.
    return r.isEmpty() ? kv::Decimal() : centesimos(pos(r, 61, 72)) + centesimos(pos(r, 77, 88));
}
kv::Decimal TRURoECFSweda::TotalDescontos() { return valorRegistro(QStringLiteral("271"), 93, 104); }
kv::Decimal TRURoECFSweda::TotalCancelamentosISSQN() { return valorRegistro(QStringLiteral("272"), 28, 39); }
kv::Decimal TRURoECFSweda::TotalDescontosISSQN() { return valorRegistro(QStringLiteral("272"), 44, 55); }
// These three 273 totals are clamped at zero, unlike their ISSQN counterparts from 27J.
kv::Decimal TRURoECFSweda::TotalIsencao() { return positivoRegistro(QStringLiteral("273"), 22, 33); }
kv::Decimal TRURoECFSweda::TotalNaoTributado() { return positivoRegistro(QStringLiteral("273"), 34, 45); }
kv::Decimal TRURoECFSweda::TotalSubstituicaoTributaria() { return positivoRegistro(QStringLiteral("273"), 46, 57); }
kv::Decimal TRURoECFSweda::TotalTroco() { return valorRegistro(QStringLiteral("277"), 56, 67); }
kv::Decimal TRURoECFSweda::TotalAcrescimos() { return valorRegistro(QStringLiteral("27F"), 12, 23); }
kv::Decimal TRURoECFSweda::TotalAcrescimosISSQN() { return valorRegistro(QStringLiteral("27F"), 44, 55); }
kv::Decimal TRURoECFSweda::TotalIsencaoISSQN() { return valorRegistro(QStringLiteral("27J"), 80, 91); }
kv::Decimal TRURoECFSweda::TotalNaoTributadoISSQN() { return valorRegistro(QStringLiteral("27J"), 44, 55); }
kv::Decimal TRURoECFSweda::TotalSubstituicaoTributariaISSQN() { return valorRegistro(QStringLiteral("27J"), 8, 19); }

// ---- User data and header ----

QString TRURoECFSweda::usuario(QChar *letra)
{
    QString ultimo;
    QChar qual;
    // Scans registers 29H to 29L in order and keeps the last one whose positions 8 to 29 aren't
    // all blank, so the highest letter with data wins.
    for (const char16_t l : {u'H', u'I', u'J', u'K', u'L'}) {
        const QString r = registro(QStringLiteral("29") + QChar(l), kT);
        if (!r.isEmpty() && pos(r, 8, 29) != QString(22, u' ')) {
            ultimo = r;
            qual = QChar(l);
        }
    }
    // letra is optional; it receives a null QChar when no register has data.
    if (letra)
        *letra = qual;
    return ultimo;
}

// CNPJ, IE and IM are consecutive fields of the same reply, and each call sends all five queries
// again.
QString TRURoECFSweda::CNPJ() { return pos(usuario(), 8, 29).trimmed(); }
QString TRURoECFSweda::IE() { return pos(usuario(), 30, 50).trimmed(); }
QString TRURoECFSweda::IM() { return pos(usuario(), 51, 66).trimmed(); }

QString TRURoECFSweda::UsuarioAtual()
{
    QChar letra;
    usuario(&letra);
    // H maps to 1 and L to 5, formatted to four digits; having no user yields an empty string.
    return letra.isNull() ? QString() : DigitosECF(letra.unicode() - u'H' + 1, 4);
}

QString TRURoECFSweda::Cliche()
{
    QString texto;
    // Up to five 40-character lines are joined with CR LF: two from 291, two from 292 and one from
    // 293. A missing register is skipped with its lines.
    QString r = registro(QStringLiteral("291"), kT);
    if (!r.isEmpty())
        texto += pos(r, 12, 51) + QStringLiteral("\r\n") + pos(r, 53, 92) + QStringLiteral("\r\n");
    r = registro(QStringLiteral("292"), kT);
    if (!r.isEmpty())
        texto += pos(r, 9, 48) + QStringLiteral("\r\n") + pos(r, 50, 89) + QStringLiteral("\r\n");
    r = registro(QStringLiteral("293"), kT);
    if (!r.isEmpty())
        texto += pos(r, 9, 48);
    return texto;
}

// ---- Tables ----

QString TRURoECFSweda::junta(const QList<std::tuple<QString, int, int>> &partes, const QString &tipo, bool *completo)
{
    QString texto;
    if (completo)
        *completo = true;
    // Slices are appended in the given order. At the first register that fails the prefix check
    // the loop stops and *completo becomes false, but the text built so far is still returned.
    for (const auto &[codigo, de, ate] : partes) {
        const QString r = registro(codigo, tipo);
        if (r.isEmpty()) {
            if (completo)
                *completo = false;
            break;
        }
        texto += pos(r, de, ate);
    }
    return texto;
}

void TRURoECFSweda::CarregaAliquotas()
{
    TRURoECFClass::CarregaAliquotas();
    try {
        const bool nivel1 = NivelModelo == 1;
        // Level 1 joins 64+112+64 = 240 characters into 15 entries of 16; other levels join
        // 28+49+28 = 105 characters into 15 entries of 7.
        const QString tabela = nivel1 ? junta({{QStringLiteral("293"), 49, 112}, {QStringLiteral("294"), 8, 119},
                                               {QStringLiteral("295"), 8, 71}},
                                              kT)
                                      : junta({{QStringLiteral("293"), 49, 76}, {QStringLiteral("294"), 8, 56},
                                               {QStringLiteral("295"), 8, 35}},
                                              kT);
        const int tamanho = nivel1 ? 16 : 7;
        for (int i = 0; i < 15; ++i) {
            const QString entrada = tabela.mid(i * tamanho, tamanho);
            const QChar letra = em(entrada, 1);
            const int posicao = inteiro(pos(entrada, 2, 3), 0);
            // Each entry starts with T or S and a two-digit position; other letters and a zero
            // position are skipped.
            if (posicao <= 0 || (letra != u'T' && letra != u'S'))
                continue;
            auto *a = new TRURoECFAliquota;
            a->Indice = pos(entrada, 1, 3);
            // The rate in hundredths sits at 9 to 12 on level 1 and at 4 to 7 otherwise. Indice
            // keeps the letter and position, e.g. T01.
            a->Aliquota = centesimos(nivel1 ? pos(entrada, 9, 12) : pos(entrada, 4, 7));
            a->SetTipo(letra);
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // Any failure drops the half-built list and rethrows, so no partial table is left behind.
        fpAliquotas.reset();
        throw;
    }
}

void TRURoECFSweda::LerTotaisAliquota()
{
    TRURoECFAliquotas *lista = GetAliquotas();
    // GetAliquotas is called before the level check; level 1 has no totals to read.
    if (NivelModelo == 1)
        return;
    QString totais;
    // 15+105+105 = 225 characters make 15 slots of 15, each with a 12-digit total at 4 to 15.
    for (const auto &[codigo, de, ate] : {std::tuple{QStringLiteral("273"), 94, 108},
                                          std::tuple{QStringLiteral("274"), 8, 112},
                                          std::tuple{QStringLiteral("275"), 8, 112}})
        totais += pos(registro(codigo), de, ate);
    // Totals are assigned by list position, so the nth loaded rate gets the nth slot.
    for (int n = 0; n < lista->Count(); ++n)
        lista->Objects(n)->Total = centesimos(pos(totais.mid(n * 15, 15), 4, 15));
}

void TRURoECFSweda::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    const QString valor = ValorDigitosECF(aliquota, 100, 4);
    // The table is reloaded so the free-position search below sees what is currently programmed.
    CarregaAliquotas();
    int n = inteiro(posicao, -1);
    // A position outside 1 to 15 asks for the first free one. n climbs while a T or S rate holds
    // it, so with T01 and S02 taken the rate goes to 03; reaching 16 means the table is full.
    if (n < 1 || n > 15) {
        n = 1;
        while (n <= 16
               && (AchaICMSIndice(QStringLiteral("T") + DigitosECF(n, 2))
                   || AchaICMSIndice(QStringLiteral("S") + DigitosECF(n, 2))))
            ++n;
        if (n > 15)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    // Any type other than S, in either case, is programmed as T.
    const QChar letra = tipo.toUpper() == u'S' ? QChar(u'S') : QChar(u'T');
    // Command 33 carries the letter, the two-digit position and the formatted rate. The local list
    // is then extended without rereading the printer.
    EnviaComando(QStringLiteral("33") + letra + DigitosECF(n, 2) + valor);
    auto *a = new TRURoECFAliquota;
    a->Indice = letra + DigitosECF(n, 2);
    a->Aliquota = aliquota;
    a->SetTipo(letra);
    GetAliquotas()->Add(a);
}

TRURoECFAliquota *TRURoECFSweda::AchaICMSAliquota(QString &aliquota)
{
    // A doubled letter such as TT18 is cut to at most five characters after the first one, giving
    // T18.
    if (aliquota.startsWith(QStringLiteral("TT")) || aliquota.startsWith(QStringLiteral("SS")))
        aliquota = aliquota.mid(1, 5).trimmed();
    const QString dois = aliquota.left(2);
    QString codigo;
    if (dois == QStringLiteral("SF") || dois == QStringLiteral("SN") || dois == QStringLiteral("SI"))
        codigo = QString(dois.at(1)) + QStringLiteral("S1");
    else if (!aliquota.isEmpty()) {
        const QChar c = aliquota.at(0);
        if (c == u'F' || c == u'I' || c == u'N')
            codigo = QString(c) + QStringLiteral("  ");
        else if (c == u'S' || c == u'T')
            codigo = QString(u'T') + c + aliquota.mid(1, 2).leftJustified(2, u' ');
    }
    // When a code was built, the argument is rewritten and nullptr is returned; only empty text or
    // another first letter reaches the base lookup.
    if (!codigo.isEmpty()) {
        aliquota = codigo;
        return nullptr;
    }
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

void TRURoECFSweda::CarregaFormasPagamento()
{
    QStringList entradas;
    // From level 4 on, 48+112+96+64 = 320 characters give 20 entries, each a permit flag plus a
    // 15-character description.
    if (NivelModelo >= 4) {
        const QString tabela = junta({{QStringLiteral("295"), 36, 83}, {QStringLiteral("296"), 8, 119},
                                      {QStringLiteral("29Q"), 8, 103}, {QStringLiteral("29R"), 8, 71}},
                                     kT);
        for (int i = 0; i < 20; ++i)
            entradas << tabela.mid(i * 16, 16);
    } else {
        // Below level 4, 295 holds three descriptions starting at 72 on level 1 or at 36
        // otherwise. Their flags are at 0-based indexes 80 to 82 and default to S when the reply
        // is shorter. 296 adds seven more, with flags from 113.
        const int k = NivelModelo == 1 ? 72 : 36;
        const QString r = registro(QStringLiteral("295"), kT);
        for (int i = 0; i < 3; ++i) {
            const QChar flag = 81 + i <= r.size() ? r.at(80 + i) : QChar(u'S');
            entradas << QString(flag) + pos(r, k + 15 * i, k + 15 * i + 14);
        }
        const QString r6 = registro(QStringLiteral("296"), kT);
        if (!r6.isEmpty())
            for (int i = 0; i < 7; ++i)
                entradas << QString(em(r6, 113 + i)) + pos(r6, 8 + 15 * i, 22 + 15 * i);
    }
    TRURoECFClass::CarregaFormasPagamento();
    int numero = 0;
    for (const QString &e : entradas) {
        QString entrada = e;
        while (!entrada.isEmpty() && entrada.back().isSpace())
            entrada.chop(1);
        const QString descricao = entrada.mid(1, 15).trimmed();
        // The first blank description ends the list, so entries after a gap are not loaded. Kept
        // forms are numbered 01, 02 and so on in order.
        if (descricao.isEmpty())
            break;
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = DigitosECF(++numero, 2);
        f->Descricao = descricao;
        // Only an N flag forbids linked receipts.
        f->PermiteVinculado = entrada.at(0) != u'N';
        fpFormasPagamento->Add(f);
    }
}

void TRURoECFSweda::LerTotaisFormaPagamento()
{
    if (NivelModelo == 1)
        return;
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    // 112+48 characters give ten 16-character slots. Level 5 adds ten more from 27L, whose
    // 12-character totals get four leading zeros to keep the same slot layout.
    QString totais = pos(registro(QStringLiteral("276")), 8, 119) + pos(registro(QStringLiteral("277")), 8, 55);
    if (NivelModelo == 5) {
        const QString l = pos(registro(QStringLiteral("27L")), 8, 127);
        for (int i = 0; i < 10; ++i)
            totais += QStringLiteral("0000") + l.mid(i * 12, 12);
    }
    // Each slot's total, at 5 to 16, is assigned by list position.
    for (int n = 0; n < lista->Count(); ++n)
        lista->Objects(n)->Total = centesimos(pos(totais.mid(n * 16, 16), 5, 16));
}

void TRURoECFSweda::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    // Below level 4 the flag is forced true. It is sent only from level 3 on, so entries are 16
    // characters wide there and 15 below.
    const bool flag = NivelModelo >= 4 ? permiteVinculado : true;
    const bool comFlag = NivelModelo >= 3;
    const auto entrada = [&](bool f, const QString &d) {
        return (comFlag ? QString(f ? u'S' : u'N') : QString()) + ColunasECF(d, 15);
    };
    const QString nova = entrada(flag, descricao);
    QString tabela;
    int escrita = 0;  // the position the printer gives the new form
    // Up to level 4, the whole table is rebuilt from the reloaded list and resent.
    if (NivelModelo <= 4) {
        CarregaFormasPagamento();
        TRURoECFFormasPagamento *lista = GetFormasPagamento();
        for (int i = 0; i < lista->Count(); ++i)
            tabela += entrada(lista->Objects(i)->PermiteVinculado, lista->Objects(i)->Descricao);
        const int p = inteiro(posicao, -1);
        // A position from 1 to 10 within the current count inserts the form there; the offset
        // (p-1) times the entry width works because all entries have the same width. Otherwise the
        // form is appended.
        if (p >= 1 && p <= 10 && p <= lista->Count()) {
            tabela.insert((p - 1) * nova.size(), nova);
            escrita = p;
        } else {
            tabela += nova;
            escrita = lista->Count() + 1;
        }
        // Ten entries fit: 160 characters with flags, 150 without.
        if (tabela.size() > (NivelModelo >= 3 ? 160 : 150))
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    } else {
        // Level 5 sends only the new entry and numbers it after the existing ones.
        tabela = nova;
        escrita = GetFormasPagamento()->Count() + 1;
    }
    EnviaComando(QStringLiteral("39") + tabela);
    // The forms from the written position on moved one place down.
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFFormaPagamento *f = lista->Objects(i);
        // Indices that don't parse give -1 and are left unchanged.
        const int n = inteiro(f->Indice, -1);
        if (n >= escrita)
            f->Indice = DigitosECF(n + 1, 2);
    }
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = DigitosECF(escrita, 2);
    f->Descricao = descricao;
    f->PermiteVinculado = flag;
    // The new form is added at the end of the list, so after an insert the list order can differ
    // from index order.
    lista->Add(f);
}

void TRURoECFSweda::CarregaRelatoriosGerenciais()
{
    // Non-MFD models keep whatever the base loader leaves.
    TRURoECFClass::CarregaRelatoriosGerenciais();
    if (!MFD)
        return;
    try {
        // 120×3+90 = 450 characters give 30 descriptions of 15, and the 120 characters of 27K give
        // 30 four-digit counters in the same order.
        const QString descricoes = junta({{QStringLiteral("29M"), 8, 127}, {QStringLiteral("29N"), 8, 127},
                                          {QStringLiteral("29O"), 8, 127}, {QStringLiteral("29P"), 8, 97}},
                                         kT);
        const QString contadores = pos(registro(QStringLiteral("27K")), 8, 127);
        for (int i = 1; i <= 30; ++i) {
            const QString bruta = descricoes.mid((i - 1) * 15, 15);
            const QString descricao = bruta.trimmed();
            // Blank slots and slots whose second character is 0xFF are skipped. Indice keeps the
            // slot number, so gaps stay visible.
            if (descricao.isEmpty() || em(bruta, 2).unicode() == 0xFF)
                continue;
            auto *rg = new TRURoECFRelatorioGerencial;
            rg->Indice = DigitosECF(i, 2);
            rg->Descricao = descricao;
            rg->Contador = numero(contadores.mid((i - 1) * 4, 4)).toInt();
            fpRelatoriosGerenciais->Add(rg);
        }
    } catch (...) {
        // On failure the list is dropped and the exception rethrown.
        fpRelatoriosGerenciais.reset();
        throw;
    }
}

void TRURoECFSweda::ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao)
{
    // The table is loaded before the MFD check, and the duplicate search below uses it.
    CarregaRelatoriosGerenciais();
    descricao = descricao.trimmed();
    if (!MFD)
        throw ERURoECFErro(QStringLiteral("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais"));
    TRURoECFRelatoriosGerenciais *lista = GetRelatoriosGerenciais();
    // A duplicate is refused ignoring case, after trimming.
    for (int i = 0; i < lista->Count(); ++i)
        if (lista->Objects(i)->Descricao.compare(descricao, Qt::CaseInsensitive) == 0)
            throw ERURoECFErro(QStringLiteral("Relatório Gerencial (") + descricao + QStringLiteral(") já existe."));
    int n = inteiro(posicao, -1);
    // Slot 01 is never chosen: an invalid position searches from 02 and fails only when slots 02
    // to 30 are all taken.
    if (n < 2 || n > 30) {
        n = 2;
        while (n <= 30 && AchaRGIndice(DigitosECF(n, 2)))
            ++n;
        if (n > 30)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos RGs"));
    }
    // Command 32 carries only the 15-column description. The list is then reloaded so indices and
    // counters come from the printer.
    EnviaComando(QStringLiteral("32") + ColunasECF(descricao, 15));
    CarregaRelatoriosGerenciais();
}

void TRURoECFSweda::CarregaComprovantesNaoFiscais()
{
    // Level 1 reads 120+120+60 = 300 characters, 20 slots of 15. Other levels add four more
    // 120-character registers and end with 60, of which the first 50 slots are used.
    QList<std::tuple<QString, int, int>> partes{{QStringLiteral("297"), 8, 127}, {QStringLiteral("298"), 8, 127}};
    if (NivelModelo == 1) {
        partes.append({QStringLiteral("299"), 8, 67});
    } else {
        for (const QString &c : {QStringLiteral("299"), QStringLiteral("29A"), QStringLiteral("29B"),
                                 QStringLiteral("29C")})
            partes.append({c, 8, 127});
        partes.append({QStringLiteral("29D"), 8, 67});
    }
    bool completo = false;
    const QString tabela = junta(partes, kT, &completo);
    // If any register is missing, the current list is kept unchanged.
    if (!completo)
        return;
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    const int total = NivelModelo == 1 ? 20 : 50;
    for (int i = 1; i <= total; ++i) {
        const QString descricao = tabela.mid((i - 1) * 15, 15).trimmed();
        if (descricao.isEmpty())
            continue;
        auto *c = new TRURoECFComprovanteNaoFiscal;
        // The first two slots are A and B, and slot 3 onward are numbered 01, 02 and so on. Blank
        // slots are skipped without shifting later numbers.
        c->Indice = i == 1 ? QStringLiteral("A ") : i == 2 ? QStringLiteral("B ") : DigitosECF(i - 2, 2);
        c->Descricao = descricao;
        fpComprovantesNaoFiscais->Add(c);
    }
}

void TRURoECFSweda::LerTotaisComprovanteNaoFiscal()
{
    if (NivelModelo == 1)
        return;
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    // 32+6×112+96 = 800 characters make 50 slots of 16, each a four-digit counter followed by a
    // 12-digit total.
    QString totais = pos(registro(QStringLiteral("277")), 88, 119);
    for (const QString &c : {QStringLiteral("278"), QStringLiteral("279"), QStringLiteral("27A"), QStringLiteral("27B"),
                             QStringLiteral("27C"), QStringLiteral("27D")})
        totais += pos(registro(c), 8, 119);
    totais += pos(registro(QStringLiteral("27E")), 8, 103);
    // Item k of the list, from k = 2 on, gets slot k-2; the first two items get nothing here.
    for (int k = 2; k < lista->Count(); ++k) {
        const QString r = totais.mid((k - 2) * 16, 16);
        lista->Objects(k)->Contador = numero(pos(r, 1, 4)).toInt();
        lista->Objects(k)->Total = centesimos(pos(r, 5, 16));
    }
}

void TRURoECFSweda::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao)
{
    // An empty type means +; the sign becomes the first character of the 15-column entry.
    const QString sinal = tipo.isEmpty() ? QStringLiteral("+") : tipo;
    if (sinal != QStringLiteral("&") && sinal != QStringLiteral("+") && sinal != QStringLiteral("-"))
        throw ERURoECFErro(QStringLiteral("Os Tipos válidos para Sweda são:\r\n"
                                          "&  Criaçao de um novo Grupo (Titulo)\r\n"
                                          "+  Entrada de Recursos\r\n"
                                          "-  Saida de Recursos\r\n\r\n"
                                          "Dentro de um Grupo (titulo) deve ter\r\n"
                                          "apenas legendas de mesmo sinal"));
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    const QString nova = ColunasECF(sinal + descricao, 15);
    QString tabela;
    int escrita = 0;
    int entradas = 0;
    // Up to level 4, the table is rebuilt from the items after the first two. At level 5, only
    // items with a two-character index are counted, and just the new entry is sent.
    if (NivelModelo <= 4)
        for (int i = 2; i < lista->Count(); ++i, ++entradas)
            tabela += ColunasECF(lista->Objects(i)->Descricao, 15);
    else
        for (int i = 0; i < lista->Count(); ++i)
            entradas += lista->Objects(i)->Indice.trimmed().size() == 2 ? 1 : 0;
    const int p = inteiro(posicao, -1);
    // Insertion at p needs level 4 or below and a p between 1 and the number of existing entries;
    // otherwise the entry is appended as entries+1.
    if (NivelModelo <= 4 && p >= 1 && p <= 50 && p <= entradas) {
        tabela.insert((p - 1) * 15, nova);
        escrita = p;
    } else {
        tabela += nova;
        escrita = entradas + 1;
    }
    // Fifty entries of 15 fill 750 characters.
    if (tabela.size() > 750)
        throw ERURoECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    EnviaComando(QStringLiteral("38N") + tabela);
    // A and B have one-character trimmed indices, give -1 and are never renumbered; numbered items
    // at or after the written slot move up by one.
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFComprovanteNaoFiscal *c = lista->Objects(i);
        const int n = c->Indice.trimmed().size() == 2 ? inteiro(c->Indice, -1) : -1;
        if (n >= escrita)
            c->Indice = DigitosECF(n + 1, 2);
    }
    auto *c = new TRURoECFComprovanteNaoFiscal;
    c->Indice = DigitosECF(escrita, 2);
    // The local description is stored without the sign that was sent.
    c->Descricao = descricao;
    lista->Add(c);
}

TRURoECFComprovanteNaoFiscal *TRURoECFSweda::AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                               bool ignorarCase)
{
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    // The search text is trimmed, but stored descriptions are not.
    QString procurado = descricao.trimmed();
    if (ignorarCase)
        procurado = procurado.toUpper();
    for (int i = 0; i < lista->Count(); ++i) {
        TRURoECFComprovanteNaoFiscal *c = lista->Objects(i);
        const QString d = ignorarCase ? c->Descricao.toUpper() : c->Descricao;
        // Matching at offset 0 or 1 lets a stored description with a leading sign still match,
        // e.g. stored +ABC is found by ABC. Without buscaExata this is a prefix match, so an empty
        // search returns the first item.
        for (int inicio : {0, 1}) {
            if (d.mid(inicio, procurado.size()) == procurado && (!buscaExata || d.mid(inicio) == procurado))
                return c;
        }
    }
    // nullptr is returned when nothing matches, including when the list is empty.
    return nullptr;
}
