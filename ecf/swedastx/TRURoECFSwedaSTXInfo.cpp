// The SwedaSTX information registers ("34|" + name), read through the
// driver's cache, the printer's state and the tables of the base.

#include "ecf/swedastx/TRURoECFSwedaSTX.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/sweda/CamposSweda.h"
#include "platform/util/BaseException.h"

using kv::sweda::centesimos;
using kv::sweda::inteiro;
using kv::sweda::pos;

namespace {

// A date or time field: raises when it is no number.
int campoData(const QString &texto)
{
    // QString::toInt accepts surrounding spaces and a sign, but an empty or partly non-numeric
    // field sets ok to false, and that is what makes this raise instead of returning 0.
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// Day, month, year, hour, minute and second from their positions; an
// invalid date or time raises.
QDateTime dataHora(const QString &v, int dia, int mes, int ano, int hora = 0, int minuto = 0, int segundo = 0)
{
    // The year takes four characters from ano and the other fields two each, so the layout
    // dd/mm/yyyy has dia 1, mes 4 and ano 7. QDate does not throw on a bad day or month; it only
    // becomes invalid.
    const QDate d(campoData(pos(v, ano, ano + 3)), campoData(pos(v, mes, mes + 1)), campoData(pos(v, dia, dia + 1)));
    QTime t(0, 0);
    // A hora of 0, the default, means a date-only field: no time characters are read and the time
    // stays at midnight, which DataMovimento relies on.
    if (hora > 0)
        t = QTime(campoData(pos(v, hora, hora + 1)), campoData(pos(v, minuto, minuto + 1)),
                  campoData(pos(v, segundo, segundo + 1)));
    // This one check turns an impossible value, such as month 13 or hour 25, into the conversion
    // error.
    if (!d.isValid() || !t.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(v));
    return QDateTime(d, t);
}

// Tests bit numero (0 is the lowest) of the character code at 1-based posicao. A position past the
// end of a short reply gives false instead of reading outside the string.
bool bit(const QString &texto, int posicao, int numero)
{
    return posicao <= texto.size() && (texto.at(posicao - 1).unicode() >> numero) & 1;
}

} // namespace

// Answers from the register cache when it holds the name, so each cached register costs one
// command for the life of the cache. Otherwise it asks the printer with command 34.
QString TRURoECFSwedaSTX::RetornaInfoECF(const QString &registrador)
{
    const int i = Cache.AchaRegistrador(registrador);
    if (i >= 0)
        return Cache.Items(i).Retorno;
    QString cmd = QStringLiteral("34");
    // An empty name sends the bare 34, the same status request that Estado and the drawer and
    // paper checks use.
    if (!registrador.isEmpty())
        cmd += QStringLiteral("|") + registrador;
    const QString r = EnviaComando(cmd);
    // The reply counts only if its characters 3 to 4 echo 34. The value then drops the first nine
    // characters and the last two, so a 20-character reply yields 9. A reply without the echo
    // gives an empty value, which is logged and cached like any other.
    const QString valor = pos(r, 3, 4) == QStringLiteral("34") ? r.mid(9, r.size() - 11) : QString();
    GravaLog(QStringLiteral("   Registrador: ") + registrador + QStringLiteral(" Retorno: ") + valor);
    // No name containing I8 is ever cached, because DataHora and HorarioVerao parse the current
    // date, time and daylight flag from it and need a fresh reading on each call.
    if (!registrador.contains(QStringLiteral("I8")))
        Cache.Add({registrador, valor});
    return valor;
}

// Always sends a fresh 34 rather than using the cache, and maps the 10th and 11th reply characters
// to a state. In sale mode (A then C), bit 5 of the 13th character wins over bit 4, so both set
// reports payment.
TRURoECFEstado TRURoECFSwedaSTX::Estado()
{
    // An inactive driver returns before any command is sent and leaves fpEstado untouched.
    if (!Ativo())
        return estNaoInicializada;
    // Reset first, so that a missing echo, a reply shorter than 18 characters or an unlisted
    // letter pair reports unknown instead of the previous state.
    fpEstado = estDesconhecido;
    const QString r = EnviaComando(QStringLiteral("34"));
    if (pos(r, 3, 4) != QStringLiteral("34") || r.size() < 18)
        return fpEstado;
    const QChar primeira = r.at(9);
    const QChar segunda = r.at(10);
    if (primeira == u'A') {
        if (segunda == u'A')
            fpEstado = estLivre;
        else if (segunda == u'C')
            fpEstado = bit(r, 13, 5) ? estPagamento : bit(r, 13, 4) ? estVenda : estDesconhecido;
        else if (segunda == u'D')
            fpEstado = estNaoFiscal;
        else if (segunda == u'E' || segunda == u'G' || segunda == u'I')
            fpEstado = estRelatorio;
    } else if (primeira == u'B') {
        fpEstado = estBloqueada;
    } else if (primeira == u'C') {
        fpEstado = estRequerZ;
    }
    return fpEstado;
}

bool TRURoECFSwedaSTX::GavetaAberta()
{
    // Bypasses the cache so the drawer state is current. A bad echo, or a reply shorter than 12
    // characters, reads as closed.
    const QString r = EnviaComando(QStringLiteral("34"));
    return pos(r, 3, 4) == QStringLiteral("34") && bit(r, 12, 2);
}

bool TRURoECFSwedaSTX::PoucoPapel()
{
    // Uses the same live 34 reply as GavetaAberta, but tests bit 5 of the 12th character instead
    // of bit 2.
    const QString r = EnviaComando(QStringLiteral("34"));
    return pos(r, 3, 4) == QStringLiteral("34") && bit(r, 12, 5);
}

QDateTime TRURoECFSwedaSTX::DataHora()
{
    // I8 has the day at 1, the month at 4 and the year at 7 to 10, followed by hour, minute and
    // second at 12, 15 and 18.
    return dataHora(RetornaInfoECF(QStringLiteral("I8")).trimmed(), 1, 4, 7, 12, 15, 18);
}
bool TRURoECFSwedaSTX::HorarioVerao()
{
    // Character 20 of the same I8 text, compared after upper-casing so that both v and V count.
    return pos(RetornaInfoECF(QStringLiteral("I8")).trimmed(), 20, 20).toUpper() == QStringLiteral("V");
}
QDateTime TRURoECFSwedaSTX::DataMovimento()
{
    // A2 serves both this date and the last reduction's date and time. Only the first of the two
    // calls sends a command; the other reads the cache.
    return dataHora(RetornaInfoECF(QStringLiteral("A2")).trimmed(), 22, 25, 28);
}
QDateTime TRURoECFSwedaSTX::DataHoraUltimaReducaoZ()
{
    return dataHora(RetornaInfoECF(QStringLiteral("A2")).trimmed(), 1, 4, 7, 12, 15, 18);
}
QDateTime TRURoECFSwedaSTX::DataHoraSB()
{
    // J1 has its date starting at character 10 and its time at 21, offset from the I8 and A2
    // layouts.
    return dataHora(RetornaInfoECF(QStringLiteral("J1")).trimmed(), 10, 13, 16, 21, 24, 27);
}

// Each of the eleven counters below is a fixed slice of the untrimmed A4 text. Positions therefore
// count from its first character, leading spaces included, and all eleven share one cached read.
#define KV_CONTADOR_A4(nome, de, ate) \
    QString TRURoECFSwedaSTX::nome() { return pos(RetornaInfoECF(QStringLiteral("A4")), de, ate).trimmed(); }
KV_CONTADOR_A4(NumCRO, 1, 4)
KV_CONTADOR_A4(NumCRZ, 5, 8)
KV_CONTADOR_A4(NumGNF, 9, 14)
KV_CONTADOR_A4(NumGRG, 15, 20)
KV_CONTADOR_A4(NumCCF, 21, 26)
KV_CONTADOR_A4(NumCFD, 27, 32)
KV_CONTADOR_A4(NumCupom, 33, 38)
KV_CONTADOR_A4(NumCDC, 39, 42)
KV_CONTADOR_A4(NumNCN, 43, 46)
KV_CONTADOR_A4(NumGNFC, 47, 50)
KV_CONTADOR_A4(NumCFC, 51, 54)
#undef KV_CONTADOR_A4

QString TRURoECFSwedaSTX::NumLoja() { return pos(RetornaInfoECF(QStringLiteral("H2")), 1, 5).trimmed(); }
QString TRURoECFSwedaSTX::NumECF() { return pos(RetornaInfoECF(QStringLiteral("H2")), 6, 9).trimmed(); }
QString TRURoECFSwedaSTX::NumSerie() { return pos(RetornaInfoECF(QStringLiteral("I1")), 51, 72).trimmed(); }
QString TRURoECFSwedaSTX::NumVersao() { return pos(RetornaInfoECF(QStringLiteral("I1")), 73, 81).trimmed(); }
// Kept in SubModeloCache on top of the register cache. An empty result is not remembered, so it is
// read again on the next call.
QString TRURoECFSwedaSTX::SubModeloECF()
{
    if (SubModeloCache.isEmpty())
        SubModeloCache = pos(RetornaInfoECF(QStringLiteral("I1")), 22, 42).trimmed();
    return SubModeloCache;
}
QString TRURoECFSwedaSTX::CNPJ() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("G64"))), 3, 23); }
QString TRURoECFSwedaSTX::IE() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("G64"))), 21, 41); }
QString TRURoECFSwedaSTX::IM() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("G64"))), 42, 62); }
QString TRURoECFSwedaSTX::Cliche() { return DadosAteETX(RetornaInfoECF(QStringLiteral("H4"))); }
QString TRURoECFSwedaSTX::UsuarioAtual() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("I32"))), 1, 2); }
QString TRURoECFSwedaSTX::PAF() { return DadosAteETX(RetornaInfoECF(QStringLiteral("N2"))); }

// Subtracts the reduction counter from 3693 and pads the result to four digits with zeros, so a
// difference of 87 prints as 0087.
QString TRURoECFSwedaSTX::NumReducoesZRestantes()
{
    return QStringLiteral("%1").arg(3693 - inteiro(NumCRZ(), 0), 4, 10, QLatin1Char('0'));
}

// A total of a register trimmed first, in cents.
#define KV_TOTAL(nome, registro, de, ate)                                                   \
    kv::Decimal TRURoECFSwedaSTX::nome()                                                   \
    {                                                                                      \
        return centesimos(pos(RetornaInfoECF(QStringLiteral(registro)).trimmed(), de, ate)); \
    }
// Unlike the A4 counters, these registers are trimmed before slicing, so positions count from the
// first non-space character. C1, D1 and E1 each hold three 13-character totals, starting at 1, 14
// and 27.
KV_TOTAL(GrandeTotal, "A1", 1, 18)
KV_TOTAL(VendaBruta, "A1", 33, 46)
KV_TOTAL(TotalTroco, "B1", 1, 14)
KV_TOTAL(TotalAcrescimosOPNF, "C1", 1, 13)
KV_TOTAL(TotalDescontosOPNF, "C1", 14, 26)
KV_TOTAL(TotalCancelamentosOPNF, "C1", 27, 39)
KV_TOTAL(TotalAcrescimos, "D1", 1, 13)
KV_TOTAL(TotalDescontos, "D1", 14, 26)
KV_TOTAL(TotalCancelamentos, "D1", 27, 39)
KV_TOTAL(TotalAcrescimosISSQN, "E1", 1, 13)
KV_TOTAL(TotalDescontosISSQN, "E1", 14, 26)
KV_TOTAL(TotalCancelamentosISSQN, "E1", 27, 39)
#undef KV_TOTAL

kv::Decimal TRURoECFSwedaSTX::Subtotal() { return centesimos(pos(RetornaInfoECF(QStringLiteral("L1")), 26, 38)); }
// L1 is sliced untrimmed, unlike the totals above.
kv::Decimal TRURoECFSwedaSTX::TotalPago() { return centesimos(pos(RetornaInfoECF(QStringLiteral("L1")), 52, 64)); }
int TRURoECFSwedaSTX::NumUltimoItem() { return inteiro(pos(RetornaInfoECF(QStringLiteral("L2")).trimmed(), 1, 4), 0); }

void TRURoECFSwedaSTX::CarregaAliquotas()
{
    const QString d4 = DadosAteETX(RetornaInfoECF(QStringLiteral("D4")));
    const QString e4 = DadosAteETX(RetornaInfoECF(QStringLiteral("E4")));
    TRURoECFClass::CarregaAliquotas();
    // D4 rates, with letter T, are added before E4 rates, with letter S. LerTotaisAliquota depends
    // on this order.
    for (const auto &[tabela, tipo] : {std::pair{d4, QChar(u'T')}, std::pair{e4, QChar(u'S')}}) {
        // Integer division drops a trailing group shorter than four characters.
        for (int i = 1; i <= tabela.size() / 4; ++i) {
            auto *a = new TRURoECFAliquota;
            a->Indice = QString(tipo) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            // Group i spans characters 4i-3 to 4i, so an 8-character D4 gives T01 from characters
            // 1 to 4 and T02 from 5 to 8. Numbering restarts at 01 for the S table.
            a->Aliquota = centesimos(pos(tabela, 4 * i - 3, 4 * i));
            a->SetTipo(tipo);
            fpAliquotas->Add(a);
        }
    }
}

// Totals are matched to rates by position only: D2 and E2 are joined, and the k-th rate takes the
// k-th 13-character slice, so k = 2 reads characters 14 to 26. This lines up only while D2 holds
// exactly one total per D4 rate, so that E2's totals fall on the S rates.
void TRURoECFSwedaSTX::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    const QString e2 = DadosAteETX(RetornaInfoECF(QStringLiteral("E2")));
    const QString totais = DadosAteETX(RetornaInfoECF(QStringLiteral("D2"))) + e2;
    for (int k = 1; k <= fpAliquotas->Count(); ++k)
        fpAliquotas->Objects(k - 1)->Total = centesimos(pos(totais, 13 * k - 12, 13 * k));
}

void TRURoECFSwedaSTX::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &)
{
    // Sends 32| followed directly by the type letter and then the rate in the 00.00 mask.
    EnviaComando(QStringLiteral("32|") + tipo + aliquota.format(u"00.00"));
}

void TRURoECFSwedaSTX::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    const QString b4 = DadosAteETX(RetornaInfoECF(QStringLiteral("B4")));
    const QString b2 = RetornaInfoECF(QStringLiteral("B2"));
    // B4 holds one 21-character description per payment form, numbered from 01. B2 is read
    // untrimmed, and a 2 as its i-th character marks form i as allowing linked receipts, the same
    // flag ProgramaFormaPagamento writes.
    for (int i = 1; i <= b4.size() / 21; ++i) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        f->Descricao = pos(b4, 21 * i - 20, 21 * i);
        f->PermiteVinculado = pos(b2, i, i) == QStringLiteral("2");
        fpFormasPagamento->Add(f);
    }
}

void TRURoECFSwedaSTX::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamento)
        CarregaFormasPagamento();
    const QString b8 = DadosAteETX(RetornaInfoECF(QStringLiteral("B8")));
    // Totals follow list order, in 13-character slices of B8.
    for (int k = 1; k <= fpFormasPagamento->Count(); ++k)
        fpFormasPagamento->Objects(k - 1)->Total = centesimos(pos(b8, 13 * k - 12, 13 * k));
}

void TRURoECFSwedaSTX::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    // Sends the flag, 2 or 0, then the description, separated by pipes. A 2 here is the value
    // CarregaFormasPagamento reads back from B2.
    EnviaComando(QStringLiteral("36|") + (permiteVinculado ? QStringLiteral("2") : QStringLiteral("0"))
                 + QStringLiteral("|") + descricao);
}

void TRURoECFSwedaSTX::CarregaRelatoriosGerenciais()
{
    TRURoECFClass::CarregaRelatoriosGerenciais();
    const QString f1 = DadosAteETX(RetornaInfoECF(QStringLiteral("F1")));
    const QString f2 = DadosAteETX(RetornaInfoECF(QStringLiteral("F2")));
    // F1 slots are 26 characters long, but the description takes only the first 25. Counters come
    // from F2 in 4-character groups, with slot i at 4i-3 to 4i.
    for (int i = 1; i <= f1.size() / 26; ++i) {
        auto *r = new TRURoECFRelatorioGerencial;
        r->Indice = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        r->Descricao = pos(f1, 26 * i - 25, 26 * i - 1);
        r->Contador = inteiro(pos(f2, 4 * i - 3, 4 * i), 0);
        fpRelatoriosGerenciais->Add(r);
    }
}

void TRURoECFSwedaSTX::ProgramaRelatoriosGerenciais(QString &descricao, const QString &)
{
    EnviaComando(QStringLiteral("42|") + descricao);
}

// ---- Non-fiscal receipts ----

void TRURoECFSwedaSTX::CarregaComprovantesNaoFiscais()
{
    const QString c4 = DadosAteETX(RetornaInfoECF(QStringLiteral("C4")));
    // Integer division drops a trailing slot shorter than 20 characters.
    const int n = int(c4.size() / 20);
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    for (int i = 1; i <= n; ++i) {
        auto *c = new TRURoECFComprovanteNaoFiscal;
        c->Indice = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // The first character of each slot is not part of the description.
        c->Descricao = c4.mid(20 * (i - 1) + 1, 19);
        fpComprovantesNaoFiscais->Add(c);
    }
}

void TRURoECFSwedaSTX::LerTotaisComprovanteNaoFiscal()
{
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    // C2 and C8 are used as returned, without the DadosAteETX cut applied to C4. Totals are
    // 13-character slices and counters 4-character ones, both in list order.
    const QString c2 = RetornaInfoECF(QStringLiteral("C2"));
    const QString c8 = RetornaInfoECF(QStringLiteral("C8"));
    for (int k = 1; k <= fpComprovantesNaoFiscais->Count(); ++k) {
        TRURoECFComprovanteNaoFiscal *c = fpComprovantesNaoFiscais->Objects(k - 1);
        c->Total = centesimos(pos(c2, 13 * k - 12, 13 * k));
        c->Contador = inteiro(pos(c8, 4 * k - 3, 4 * k), 0);
    }
}

void TRURoECFSwedaSTX::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &)
{
    // Type and description are joined with no separator, unlike the pipe-separated 36 command.
    EnviaComando(QStringLiteral("37|") + tipo + descricao);
}

// ---- Non-taxed totalizers ----

QString TRURoECFSwedaSTX::InfoPeloComponente(const QString &registrador)
{
    QString valor;
    // The lambda writes through a reference, so the value comes back out of whatever runs it. If
    // the component's Leitura does not run it, the result stays empty.
    const auto le = [&] { valor = RetornaInfoECF(registrador); };
    // With no owner, or no component, the read is done directly.
    if (TRURoECFComponente *c = Owner() ? Owner()->Componente() : nullptr)
        c->Leitura(QStringLiteral("RetornaInfoECF(") + registrador + QStringLiteral(")"), le);
    else
        le();
    return valor;
}

void TRURoECFSwedaSTX::CarregaTotalizadoresNaoTributados()
{
    // Replaces any earlier list; its entries come only from the counts below.
    fpTotalizadoresNaoTributados = std::make_unique<TRURoECFTotalizadoresNaoTributados>();
    const QString h8 = InfoPeloComponente(QStringLiteral("H8"));
    static const struct {
        const char *tipo;
        int padrao;
        QChar letra;
    } tipos[] = {{"F", 1, u'T'}, {"I", 1, u'T'}, {"N", 1, u'T'}, {"FS", 0, u'S'}, {"IS", 0, u'S'}, {"NS", 0, u'S'}};
    for (int k = 0; k < 6; ++k) {
        // The first six characters of H8 give how many totalizers of each kind exist, in the order
        // F, I, N, FS, IS, NS. A missing character, a non-digit or a non-ASCII digit (digitValue
        // accepts other scripts) falls back to 1 for the first three kinds and 0 for the ISS ones.
        // For example, H8 210300 gives F1, F2, I1, FS1, FS2 and FS3, while an empty H8 gives F1,
        // I1 and N1.
        const int digito = k < h8.size() ? h8.at(k).digitValue() : -1;
        const int quantos = digito >= 0 && h8.at(k).unicode() < 128 ? digito : tipos[k].padrao;
        for (int i = 1; i <= quantos; ++i) {
            TRURoECFTotalizadorNaoTributado *t = fpTotalizadoresNaoTributados->New();
            t->Indice = QString::fromLatin1(tipos[k].tipo) + QString::number(i);
            t->SetTipo(tipos[k].letra);
        }
    }
}

void TRURoECFSwedaSTX::LerTotaisTotalizadoresNaoTributados()
{
    if (!fpTotalizadoresNaoTributados)
        CarregaTotalizadoresNaoTributados();
    // Each register is trimmed and holds nine 13-character totals starting at 40: slot 0 at 40 to
    // 52, slot 1 at 53 to 65. Their order is F, N, I, unlike the F, I, N order of H8. A name with
    // no totalizer in the list is skipped, so the slots for kinds that H8 left out are ignored.
    const auto le = [this](const char *registrador, const char *const nomes[9]) {
        const QString valor = RetornaInfoECF(QString::fromLatin1(registrador)).trimmed();
        for (int i = 0; i < 9; ++i)
            if (TRURoECFTotalizadorNaoTributado *t = AchaTotalizadorNaoTributadoIndice(QString::fromLatin1(nomes[i])))
                t->Total = centesimos(pos(valor, 40 + 13 * i, 52 + 13 * i));
    };
    static const char *const icms[9] = {"F1", "F2", "F3", "N1", "N2", "N3", "I1", "I2", "I3"};
    static const char *const iss[9] = {"FS1", "FS2", "FS3", "NS1", "NS2", "NS3", "IS1", "IS2", "IS3"};
    le("D1", icms);
    le("E1", iss);
}

// Each total reruns the read, which is answered from the register cache after the first time, and
// then sums the totalizers by index prefix.
#define KV_NAO_TRIBUTADO(nome, prefixo)                               \
    kv::Decimal TRURoECFSwedaSTX::nome()                              \
    {                                                                 \
        LerTotaisTotalizadoresNaoTributados();                        \
        return SomaTotalizadoresNaoTributados(QStringLiteral(prefixo)); \
    }
KV_NAO_TRIBUTADO(TotalSubstituicaoTributaria, "F")
KV_NAO_TRIBUTADO(TotalNaoTributado, "N")
KV_NAO_TRIBUTADO(TotalIsencao, "I")
KV_NAO_TRIBUTADO(TotalSubstituicaoTributariaISSQN, "FS")
KV_NAO_TRIBUTADO(TotalNaoTributadoISSQN, "NS")
KV_NAO_TRIBUTADO(TotalIsencaoISSQN, "IS")
#undef KV_NAO_TRIBUTADO

// ---- Rate texts, flags and identification ----

TRURoECFAliquota *TRURoECFSwedaSTX::AchaICMSAliquota(QString &aliquota)
{
    // Letters other than T and S leave the text as given.
    const QString tipo = aliquota.left(1).toUpper();
    // "T5", "t05" and "T05" all name the rate of index "T05": the type letter
    // twice makes the base read a lookup by index (which knows the letter in
    // upper case only).
    if (tipo == QStringLiteral("T") || tipo == QStringLiteral("S"))
        aliquota = tipo + tipo + aliquota.mid(1, 2).rightJustified(2, u'0');
    // aliquota is a reference, so the caller sees the rewritten text, such as TT05 for T5.
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

// Reads character 13 of H2, the same register that gives the shop and printer numbers.
bool TRURoECFSwedaSTX::PermiteISSQN() { return pos(RetornaInfoECF(QStringLiteral("H2")), 13, 13) == QStringLiteral("S"); }

QString TRURoECFSwedaSTX::NumSerieMFD()
{
    // Without the MFD flag, no command is sent. Otherwise this reads positions 3 to 23 of I32,
    // whose first two characters UsuarioAtual reads.
    if (!MFD)
        return QString();
    return pos(RetornaInfoECF(QStringLiteral("I32")), 3, 23).trimmed();
}

// ---- The last reduction Z ----

namespace {

// The reduction data after the command's own head: positions count from 1
// in what follows its 16th character.
QString dadosReducao(const QString &resposta) { return TRURoECFSwedaSTX::DadosAteETX(resposta).mid(16); }

// A labelled total of the reduction data: the 18 characters after the label
// padded to five; 0 when the label is not there.
kv::Decimal valorRZ(const QString &z, const QString &rotulo)
{
    // The padded label must match including its trailing spaces, so a short label is not found
    // inside a longer one that starts with the same characters. Only the first occurrence is used.
    const qsizetype p = z.indexOf(rotulo.leftJustified(5, u' '));
    if (p < 0)
        return kv::Decimal();
    return centesimos(z.mid(p + 5, 18));
}

QDateTime dataOuNula(const QString &texto, const QString &mascara)
{
    // fromString gives an invalid value when the text does not fit the mask, and that becomes a
    // default QDateTime.
    const QDateTime d = QDateTime::fromString(texto, mascara);
    return d.isValid() ? d : QDateTime();
}

} // namespace

QString TRURoECFSwedaSTX::NumCOOInicial()
{
    // Sends 65|0000 straight to the printer, outside the register cache, and takes characters 210
    // to 215 after the head. DadosUltimaReducaoZ reads the same field from 65|9999.
    return pos(dadosReducao(EnviaComando(QStringLiteral("65|0000"))), 210, 215);
}

QString TRURoECFSwedaSTX::DadosUltimaReducaoZ()
{
    // Clears DadosRZ before filling it.
    IniciaDadosRZ();
    // If no rate list exists, this loads one together with its current totals, because the loop
    // below labels each reduction total by a rate.
    if (!fpAliquotas)
        LerTotaisAliquota();
    const QString z = dadosReducao(EnviaComando(QStringLiteral("65|9999")));
    TRURoECFDadosRZ &rz = DadosRZ;
    rz.NumSerie = pos(z, 51, 72);
    rz.NumECF = pos(z, 73, 75);
    rz.NumSerieMFD = pos(z, 76, 96);
    rz.NumCRZ = inteiro(pos(z, 168, 171), 0);
    // The date at 172 to 181 and the time at 183 to 190 are joined with one space to fit the mask.
    // Text that does not fit leaves the field null.
    rz.DataHoraEmissao = dataOuNula(pos(z, 172, 181) + u' ' + pos(z, 183, 190), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    rz.NumCOO = inteiro(pos(z, 193, 198), 0);
    rz.SetDataDoMovimento(dataOuNula(pos(z, 199, 208), QStringLiteral("dd/MM/yyyy")));
    rz.NumCOOInicial = pos(z, 210, 215);
    rz.NumCRO = inteiro(pos(z, 216, 219), 0);
    rz.VendaLiquida = centesimos(pos(z, 272, 289));
    rz.TotalNaoFiscal = centesimos(pos(z, 344, 361));

    for (int i = 0; i < fpAliquotas->Count(); ++i) {
        const TRURoECFAliquota *a = fpAliquotas->Objects(i);
        auto *copia = new TRURoECFAliquota;
        copia->Assign(*a);
        // The label is the type letter followed by the rate times 100 in four digits, so a T rate
        // of 18.00 looks for T1800. The copies receive the reduction's totals, leaving the
        // driver's own list as it was.
        const QString rotulo = QString(a->Tipo()) + DigitosECF(a->Aliquota.multiply(kv::Decimal(100), 0).toInt64(), 4);
        copia->Total = valorRZ(z, rotulo);
        rz.AdicionaAliquota(copia);
    }
    // Sums labelled values, where a label absent from the data adds zero. For example,
    // TotalIsencao is I1 + I2 + I3, counting whichever of them exist.
    const auto soma = [&z](std::initializer_list<const char *> rotulos) {
        kv::Decimal s;
        for (const char *r : rotulos)
            s += valorRZ(z, QString::fromLatin1(r));
        return s;
    };
    rz.GrandeTotal = soma({"GT"});
    rz.VendaBruta = soma({"VB"});
    rz.TotalDescontos = soma({"DT"});
    rz.TotalDescontosISSQN = soma({"DS"});
    rz.TotalAcrescimos = soma({"AT"});
    rz.TotalAcrescimosISSQN = soma({"AS"});
    rz.TotalCancelamentos = soma({"CT"});
    rz.TotalCancelamentosISSQN = soma({"CS"});
    rz.TotalSubstituicaoTributaria = soma({"F1", "F2", "F3"});
    rz.TotalNaoTributado = soma({"N1", "N2", "N3"});
    rz.TotalIsencao = soma({"I1", "I2", "I3"});
    rz.TotalSubstituicaoTributariaISSQN = soma({"FS1", "FS2", "FS3"});
    rz.TotalNaoTributadoISSQN = soma({"NS1", "NS2", "NS3"});
    rz.TotalIsencaoISSQN = soma({"IS1", "IS2", "IS3"});
    // Called after every field above is filled and before the text is built.
    rz.CalculaTotais();
    return rz.MontaDadosReducaoZ();
}
