// The Daruma driver's readings: identification, counters and totals, the
// printer's tables with their totals and programming, the last reduction Z,
// the memory readings and the reports of the maker's library.
#include "ecf/base/ExcecoesECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/daruma/ApoioDaruma.h"
#include "ecf/daruma/TRURoECFDaruma.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/BibliotecaDinamica.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

using namespace kv::daruma;

namespace {

// An escape command is the ESC byte followed by the one command byte; the readers below add any
// arguments after it.
QString escCmd(char16_t cmd) { return c(ESC) + QChar(cmd); }

// The answer when it begins with `inicio`, else empty.
QString quando(const QString &resposta, const QString &inicio)
{
    return resposta.startsWith(inicio) ? resposta : QString();
}

// The date and time of a register laid out ddmmyyyyhhnnss.
QDateTime dataHoraLonga(const QString &t)
{
    // Fourteen digits, two for each part except the four-digit year; for example "25031999143005"
    // reads as 25/03/1999 14:30:05.
    return dataHora(pos(t, 1, 2), pos(t, 3, 4), pos(t, 5, 8), pos(t, 9, 10), pos(t, 11, 12), pos(t, 13, 14));
}

// The 12 characters before the answer's last one, laid out ddmmyyhhnnss.
QDateTime dataHoraCurta(const QString &resposta)
{
    // For an answer 20 characters long, this takes characters 8 to 19; the year has two digits,
    // and dataHora moves it into the 2000s.
    const QString t = resposta.mid(resposta.size() - 13, 12);
    return dataHora(pos(t, 1, 2), pos(t, 3, 4), pos(t, 5, 6), pos(t, 7, 8), pos(t, 9, 10), pos(t, 11, 12));
}

// An entry counts as programmed unless it is blank or its second character is the FF byte; the
// table loaders skip entries that fail this test.
bool entradaValida(const QString &entrada)
{
    return !entrada.trimmed().isEmpty() && !(entrada.size() > 1 && entrada.at(1) == QChar(FF));
}

// The programming slot: the given position when within its range, else the
// first index (two digits) the table does not use, up to `ultima`.
int posicaoLivre(const QString &posicao, int de, int ate, int ultima,
                 const std::function<bool(const QString &)> &ocupada, const QString &erroCheio)
{
    // A non-numeric position gives 0, which is below every range used here, so it falls through to
    // the scan. Example: de 2, ate 15, ultima 20 with "07" gives 7; with "" and index 02 taken,
    // the scan returns 3.
    const int n = int(numero(posicao));
    if (n >= de && n <= ate)
        return n;
    // The scan may reach past `ate` up to `ultima`. Only when every index from `de` to `ultima` is
    // taken does the error below abort the programming.
    for (int i = de; i <= ultima; ++i)
        if (!ocupada(dig(i, 2)))
            return i;
    throw ERURoECFErro(erroCheio);
}

// The only routines CarregaFuncoesDLL resolves and chamaDLL can reach; the names must match the
// library's exports, and one missing name fails the whole load.
const char *const kEntradasDLL[9] = {
    "eCarregarBitmapPromocional_ECF_Daruma", "eDefinirModoRegistro_Daruma",   "eDefinirProduto",
    "regAlterarValor_Daruma",                "rGerarEspelhoMFD_ECF_Daruma",   "rGerarRelatorio_ECF_Daruma",
    "rGerarRelatorioOffline_ECF_Daruma",     "rEfetuarDownloadMF_ECF_Daruma", "rEfetuarDownloadMFD_ECF_Daruma"};

} // namespace

// ---- Answers read by several readers ----
QString TRURoECFDaruma::respostaEscEF()
{
    // This answer and respostaEscF0 must echo ":" plus the command itself. respostaEscEB and
    // respostaEscED only need the leading ":".
    return quando(EnviaComando(escCmd(0xEF)), QStringLiteral(":") + c(ESC) + QChar(0xEF));
}

QString TRURoECFDaruma::respostaEscEB() { return quando(EnviaComando(escCmd(0xEB)), QStringLiteral(":")); }

QString TRURoECFDaruma::respostaEscED() { return quando(EnviaComando(escCmd(0xED)), QStringLiteral(":")); }

QString TRURoECFDaruma::respostaEscF0()
{
    return quando(EnviaComando(escCmd(0xF0)), QStringLiteral(":") + c(ESC) + QChar(0xF0));
}

QString TRURoECFDaruma::LeRegistradores()
{
    // The dump is cached and read once until LerTotaisFormaPagamento clears it. An empty
    // (rejected) answer is not kept, so the next call asks again.
    if (RegistradoresLidos.isEmpty())
        RegistradoresLidos = quando(EnviaComando(escCmd(0xF4)), QStringLiteral(":") + c(ESC) + QChar(0xF4));
    return RegistradoresLidos;
}

kv::Decimal TRURoECFDaruma::totalF0(int de, int ate)
{
    // Only the classic family from version 345 on answers with this block of totals. Every other
    // printer reports zero instead of failing.
    if (!EhClassica() || numero(Versao) < 345)
        return kv::Decimal();
    return centesimos(pos(respostaEscF0(), de, ate));
}

// ---- Identification and counters ----
QDateTime TRURoECFDaruma::DataHora()
{
    // MFD printers give the clock as a fourteen-digit register; the other families answer a
    // dedicated command in the shorter layout.
    if (MFD)
        return dataHoraLonga(registrador(66));
    return dataHoraCurta(EnviaComando(escCmd(0xE6)));
}

QString TRURoECFDaruma::NumCupom()
{
    // A number remembered from the printer's own answers wins over a fresh register read.
    // Surrounding blanks are ignored, so a blank cache also falls back to register 26.
    if (MFD)
        return !NumCupomLido.trimmed().isEmpty() ? NumCupomLido.trimmed() : registrador(26);
    if (EhClassica()) {
        const QString r = respostaEscEF();
        if (r.isEmpty())
            return QString();
        // The counter field is characters 9 to 14. When character 8 is "2" the count is one ahead,
        // so one is taken off: "000124" becomes "000123".
        qint64 coo = numero(pos(r, 9, 14));
        if (pos(r, 8, 8) == QStringLiteral("2"))
            --coo;
        return dig(coo, 6);
    }
    // The remaining families use the cached number first and otherwise read characters 8 to 13 of
    // the EB answer, padded back to six digits.
    if (!NumCupomLido.isEmpty())
        return NumCupomLido;
    const QString r = respostaEscEB();
    return r.isEmpty() ? QString() : dig(numero(pos(r, 8, 13)), 6);
}

QString TRURoECFDaruma::NumECF()
{
    // Read once and cached. An empty reading is retried on the next call, since emptiness is the
    // "not read" mark.
    if (NumECFLido.isEmpty()) {
        if (MFD)
            NumECFLido = registrador(107);
        else if (EhClassica())
            NumECFLido = pos(respostaEscEF(), 4, 7);
        else
            NumECFLido = pos(EnviaComando(escCmd(0xE9)), 29, 32);
    }
    return NumECFLido;
}

QString TRURoECFDaruma::NumLoja()
{
    // Non-MFD printers fall back to the generic driver's own answer, and that value is cached the
    // same way.
    if (NumLojaLido.isEmpty())
        NumLojaLido = MFD ? registrador(129) : TRURoECFClass::NumLoja();
    return NumLojaLido;
}

QString TRURoECFDaruma::NumSerie()
{
    if (MFD)
        return registrador(78);
    if (EhClassica()) {
        // The serial number follows the ":V" prefix. Versions above 344 give eight characters and
        // older ones six, both starting at the third character.
        const QString r = quando(EnviaComando(escCmd(0xEC)), QStringLiteral(":V"));
        return r.isEmpty() ? QString() : r.mid(2, numero(Versao) > 344 ? 8 : 6);
    }
    return pos(EnviaComando(escCmd(0xE9)), 17, 24);
}

QString TRURoECFDaruma::NumSerieMFD() { return MFD ? registrador(77) : QString(); }

kv::Decimal TRURoECFDaruma::Subtotal()
{
    // While a coupon's total is known from earlier answers and positive, it is used rounded to
    // cents; otherwise register 47 is read in cents.
    if (MFD)
        return TotalCupomLido > kv::Decimal() ? TotalCupomLido.round(2) : registradorCentavos(47);
    if (EhClassica()) {
        const QString r = respostaEscEF();
        if (r.isEmpty())
            return kv::Decimal();
        // The subtotal sits in a different slice by version: 31–51 before 345 and 29–42 from 345
        // on. Either is read as hundredths.
        return centesimos(numero(Versao) < 345 ? pos(r, 31, 51) : pos(r, 29, 42));
    }
    return centesimos(pos(respostaEscEB(), 29, 40));
}

kv::Decimal TRURoECFDaruma::TotalPago()
{
    if (MFD)
        return registradorCentavos(48);
    // kSemSaldo marks that no balance is pending, which reports as nothing paid. Otherwise paid is
    // subtotal minus balance: subtotal 50.00 with 20.00 still due gives 30.00.
    if (SaldoAPagar == kv::Decimal(kSemSaldo))
        return kv::Decimal();
    return (Subtotal() - SaldoAPagar).round(2);
}

QString TRURoECFDaruma::NumReducoesZRestantes() { return MFD ? registrador(25) : QString(); }

QString TRURoECFDaruma::usuarioClassica(int de, int ate)
{
    // User data is only available on classic printers above version 344; the others return empty,
    // which CNPJ, IE and IM pass on.
    if (!EhClassica() || numero(Versao) <= 344)
        return QString();
    return pos(quando(EnviaComando(escCmd(0xFB) + QStringLiteral("00")), QStringLiteral(":")), de, ate);
}

QString TRURoECFDaruma::CNPJ() { return MFD ? registrador(90).trimmed() : usuarioClassica(7, 24); }

QString TRURoECFDaruma::IE() { return MFD ? registrador(91).trimmed() : usuarioClassica(30, 44); }

QString TRURoECFDaruma::IM() { return MFD ? pos(registrador(92), 6, 25) : usuarioClassica(56, 70); }

QString TRURoECFDaruma::Cliche()
{
    if (MFD)
        return registrador(132).trimmed();
    if (EhClassica() && numero(Versao) > 344)
        return pos(quando(EnviaComando(escCmd(0xE8)), QStringLiteral(":")), 2, 145);
    return QString();
}

QString TRURoECFDaruma::UsuarioAtual()
{
    if (MFD) {
        // MFD printers re-read the current user on every call and refresh the cache. The classic
        // branch below trusts the cache once it is filled.
        UsuarioAtualLido = registrador(94).trimmed();
        return UsuarioAtualLido;
    }
    if (EhClassica() && numero(Versao) > 344 && UsuarioAtualLido.isEmpty()) {
        for (int i = 1; i <= 50; ++i) {
            QString r;
            try {
                r = EnviaComando(escCmd(0xFB) + dig(i, 2));
            } catch (...) {
                r.clear();
            }
            if (r.startsWith(u':') && pos(r, 2, 3) == QStringLiteral("??")) {
                UsuarioAtualLido = dig(i - 1, 2);
                break;
            }
        }
    }
    return UsuarioAtualLido;
}

QDateTime TRURoECFDaruma::DataHoraSB()
{
    if (MFD)
        return dataHoraLonga(registrador(85));
    return dataHoraCurta(EnviaComando(escCmd(0xDD)));
}

QString TRURoECFDaruma::SubModeloECF()
{
    // Read once from register 81, but a blank name is read again on later calls.
    if (SubModeloNome.trimmed().isEmpty())
        SubModeloNome = registrador(81).trimmed();
    return SubModeloNome;
}

QString TRURoECFDaruma::PAF() { return MFD ? registrador(131) : QString(); }

QDateTime TRURoECFDaruma::DataMovimento()
{
    if (MFD) {
        const QString r = registrador(70);
        // The register holds "01012000" when there is no movement date yet; that value is reported
        // as an invalid date.
        if (r == QStringLiteral("01012000"))
            return QDateTime();
        return dataHora(pos(r, 1, 2), pos(r, 3, 4), pos(r, 5, 8));
    }
    if (EhClassica() && numero(Versao) > 344) {
        const QString r = quando(EnviaComando(escCmd(0xFA)), QStringLiteral(":"));
        // The classic answer holds day, month and two-digit year as characters 2–7; an empty
        // answer yields an invalid date through dataHora.
        return dataHora(pos(r, 2, 3), pos(r, 4, 5), pos(r, 6, 7));
    }
    return QDateTime();
}

QDateTime TRURoECFDaruma::DataHoraUltimaReducaoZ()
{
    return MFD ? dataHoraLonga(registrador(154)) : QDateTime();
}

kv::Decimal TRURoECFDaruma::GrandeTotal()
{
    if (MFD)
        return registradorCentavos(1);
    if (EhClassica())
        return centesimos(pos(respostaEscEF(), 43, 60));
    return centesimos(pos(respostaEscEB(), 41, 58));
}

QString TRURoECFDaruma::NumCRO()
{
    // MFD and classic printers re-read the counter on every call. The remaining families read the
    // ED answer only while the cache is empty.
    if (MFD)
        NumCROLido = registrador(23);
    else if (EhClassica())
        NumCROLido = pos(LeRegistradores(), 38, 41);
    else if (NumCROLido.isEmpty())
        NumCROLido = pos(respostaEscED(), 49, 54);
    return NumCROLido;
}

QString TRURoECFDaruma::NumCCF()
{
    // Without MFD the fiscal-coupon count is the coupon number itself.
    if (MFD)
        return !NumCCFLido.isEmpty() ? NumCCFLido : registrador(30);
    return NumCupom();
}

QString TRURoECFDaruma::NumGNF()
{
    if (MFD)
        return registrador(28);
    return EhClassica() ? pos(LeRegistradores(), 16, 21) : pos(respostaEscED(), 19, 24);
}

// The older families report these counts as "0", unlike NumCFC below, which leaves its count
// unknown.
QString TRURoECFDaruma::NumGRG() { return MFD ? registrador(33) : QStringLiteral("0"); }
QString TRURoECFDaruma::NumCDC() { return MFD ? registrador(45) : QStringLiteral("0"); }
// The older families keep no count of cancelled coupons: unknown, not a
// count that never grows (a coupon cancelled while open would then look
// closed).
QString TRURoECFDaruma::NumCFC() { return MFD ? registrador(39) : QString(); }

QString TRURoECFDaruma::NumCRZ()
{
    if (MFD)
        return registrador(24);
    return EhClassica() ? pos(LeRegistradores(), 42, 45) : pos(respostaEscED(), 55, 60);
}

kv::Decimal TRURoECFDaruma::VendaBruta()
{
    // Gross sales are the grand total minus a second accumulated figure from each family's own
    // source. For example, 1000.00 minus 30.00 gives 970.00.
    const kv::Decimal gt = GrandeTotal();
    if (MFD)
        return gt - registradorCentavos(2);
    if (EhClassica())
        return gt - centesimos(pos(respostaEscF0(), 4, 21));
    return gt - centesimos(pos(quando(EnviaComando(escCmd(0xEC)), QStringLiteral(":")), 7, 24));
}

kv::Decimal TRURoECFDaruma::TotalTroco()
{
    // Non-MFD printers read the change total from the cached register dump, so a stale dump gives
    // a stale value until LerTotaisFormaPagamento clears it.
    return MFD ? registradorCentavos(7) : centesimos(pos(LeRegistradores(), 274, 287));
}

QString TRURoECFDaruma::NumCOOInicial()
{
    // The register keeps the last counter value, so one is added: "000122" gives "123", without
    // leading zeros.
    if (MFD)
        return QString::number(numero(registrador(27)) + 1);
    return EhClassica() ? pos(LeRegistradores(), 4, 9) : pos(respostaEscED(), 7, 12);
}

int TRURoECFDaruma::NumUltimoItem()
{
    if (MFD)
        return NumUltimoItemLido > 0 ? NumUltimoItemLido : int(numero(registrador(58)));
    // Classic printers report no last item and always give 0.
    return EhClassica() ? 0 : int(numero(pos(respostaEscEB(), 14, 16)));
}

bool TRURoECFDaruma::HorarioVerao()
{
    if (MFD)
        return registrador(108) == QStringLiteral("1");
    const QString r = EnviaComando(escCmd(0xE5));
    // The flag sits at character 9 on the FS2000 and at character 7 elsewhere; only "1" counts as
    // true.
    return pos(r, EhFS2000() ? 9 : 7, EhFS2000() ? 9 : 7) == QStringLiteral("1");
}

bool TRURoECFDaruma::Arredonda()
{
    // A blank mark means not yet read. After the first call it holds 'S' or 'N' for the life of
    // the driver, and non-classic printers are set to 'N' without asking.
    if (ArredondaLido == u' ') {
        if (EhClassica())
            ArredondaLido = pos(EnviaComando(escCmd(0xE5)), 6, 6) == QStringLiteral("1") ? u'S' : u'N';
        else
            ArredondaLido = u'N';
    }
    return ArredondaLido == u'S';
}

bool TRURoECFDaruma::PermiteISSQN() { return MFD && registrador(109) == QStringLiteral("1"); }

// ---- Totals of the day ----
kv::Decimal TRURoECFDaruma::TotalDescontos() { return MFD ? registradorCentavos(11) : totalF0(22, 35); }
// The ISSQN and non-fiscal totals that follow exist only on MFD printers; other printers report
// zero for them.
kv::Decimal TRURoECFDaruma::TotalAcrescimos() { return MFD ? registradorCentavos(12) : totalF0(316, 329); }
kv::Decimal TRURoECFDaruma::TotalCancelamentos() { return MFD ? registradorCentavos(13) : totalF0(36, 49); }
kv::Decimal TRURoECFDaruma::TotalSubstituicaoTributaria()
{
    if (!MFD)
        return totalF0(78, 91);
    // The non-taxed totals are read afresh before summing, so the answer reflects the printer now
    // and not an earlier reading.
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("F"));
}
kv::Decimal TRURoECFDaruma::TotalNaoTributado()
{
    if (!MFD)
        return totalF0(64, 77);
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("N"));
}
kv::Decimal TRURoECFDaruma::TotalIsencao()
{
    if (!MFD)
        return totalF0(50, 63);
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("I"));
}
kv::Decimal TRURoECFDaruma::TotalDescontosISSQN() { return MFD ? registradorCentavos(14) : kv::Decimal(); }
kv::Decimal TRURoECFDaruma::TotalAcrescimosISSQN() { return MFD ? registradorCentavos(15) : kv::Decimal(); }
kv::Decimal TRURoECFDaruma::TotalCancelamentosISSQN() { return MFD ? registradorCentavos(16) : kv::Decimal(); }
kv::Decimal TRURoECFDaruma::TotalIsencaoISSQN()
{
    if (!MFD)
        return kv::Decimal();
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("IS"));
}
kv::Decimal TRURoECFDaruma::TotalNaoTributadoISSQN()
{
    if (!MFD)
        return kv::Decimal();
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("NS"));
}
kv::Decimal TRURoECFDaruma::TotalSubstituicaoTributariaISSQN()
{
    if (!MFD)
        return kv::Decimal();
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("FS"));
}
kv::Decimal TRURoECFDaruma::TotalDescontosOPNF() { return MFD ? registradorCentavos(17) : kv::Decimal(); }
kv::Decimal TRURoECFDaruma::TotalAcrescimosOPNF() { return MFD ? registradorCentavos(18) : kv::Decimal(); }
kv::Decimal TRURoECFDaruma::TotalCancelamentosOPNF() { return MFD ? registradorCentavos(19) : kv::Decimal(); }

kv::Decimal TRURoECFDaruma::TotalNaoFiscal()
{
    // Reading the totals also loads the tables when they are missing.
    LerTotaisComprovanteNaoFiscal();
    kv::Decimal total;
    TRURoECFComprovantesNaoFiscais *lista = GetComprovantesNaoFiscais();
    // Plain receipts from the main list and linked ones from the separate list are summed, each
    // rounded to cents first, so the two lists never count the same entry twice.
    for (int i = 0; i < lista->Count(); ++i)
        if (!lista->Objects(i)->PermiteVinculado)
            total += lista->Objects(i)->Total.round(2);
    if (CNFVinculados)
        for (int i = 0; i < CNFVinculados->Count(); ++i)
            if (CNFVinculados->Objects(i)->PermiteVinculado)
                total += CNFVinculados->Objects(i)->Total.round(2);
    return total;
}

// ---- Tax rates ----
void TRURoECFDaruma::CarregaAliquotas()
{
    // The base call starts a fresh, empty rate table that the loop below fills.
    TRURoECFClass::CarregaAliquotas();
    try {
        if (MFD) {
            const QString r = registrador(125);
            int limite = 16;
            // The highest-numbered slot with a valid, non-zero rate sets how far the loop below
            // goes. If no slot qualifies, the limit stays at 16.
            for (int i = 16; i >= 1; --i) {
                // Each slot has five characters: a type digit and a four-digit rate in hundredths.
                // Slot 3 is characters 11–15.
                const QString e = pos(r, 5 * i - 4, 5 * i);
                if (entradaValida(e) && numero(e.mid(1, 4)) > 0) {
                    limite = i;
                    break;
                }
            }
            for (int i = 1; i <= limite; ++i) {
                const QString e = pos(r, 5 * i - 4, 5 * i);
                if (!entradaValida(e))
                    continue;
                auto *a = new TRURoECFAliquota;
                a->Indice = dig(i, 2);
                // For example, "01800" becomes rate 18.00 of type T, since a leading '0' marks an
                // ICMS rate and any other digit an ISS rate.
                a->Aliquota = centesimos(e.mid(1, 4));
                a->SetTipo(e.at(0) == u'0' ? QChar(u'T') : QChar(u'S'));
                fpAliquotas->Add(a);
            }
            return;
        }
        QString r = EnviaComando(escCmd(0xE7));
        // The first two and the last characters of the answer are not entries; the FS2000 drops
        // three trailing characters instead of one.
        r = r.mid(2);
        r.chop(EhFS2000() ? 3 : 1);
        while (!r.isEmpty()) {
            const QString e = r.left(5);
            r = r.mid(5);
            bool ok = false;
            // The FS2000 keeps the rate in the first four characters; the other families keep the
            // letter first and the rate after it. A field that is not a number becomes -100 and
            // the entry is skipped.
            const int valor = (EhFS2000() ? e.mid(0, 4) : e.mid(1, 4)).toInt(&ok);
            const int taxa = ok ? valor : -100;
            if (taxa < 0)
                continue;
            auto *a = new TRURoECFAliquota;
            const QChar letra = e.at(0);
            // The index is "T" plus the upper-cased letter. A lower-case letter marks an ISS rate:
            // "a1800" gives index "TA", rate 18.00, type S.
            a->Indice = QStringLiteral("T") + letra.toUpper();
            a->Aliquota = kv::Decimal(taxa).divide(kv::Decimal(100), 2);
            if (letra.isLower())
                a->SetTipo(u'S');
            fpAliquotas->Add(a);
        }
    } catch (...) {
        // The table is dropped on failure so no half-read rate list remains; the next request
        // loads it again.
        fpAliquotas.reset();
        throw;
    }
}

void TRURoECFDaruma::LerTotaisAliquota()
{
    TRURoECFAliquotas *lista = GetAliquotas();
    if (MFD) {
        // The totals come in table order, thirteen characters each; the first sixteen fields are
        // the rate totals.
        const QString r = registrador(3);
        for (int i = 0; i < lista->Count(); ++i)
            lista->Objects(i)->Total = centesimos(r.mid(13 * i, 13));
    } else if (EhClassica() && numero(Versao) >= 345) {
        const QString r = respostaEscF0();
        for (int i = 0; i < lista->Count(); ++i)
            lista->Objects(i)->Total = centesimos(r.mid(91 + 14 * i, 14));
    }
}

TRURoECFAliquota *TRURoECFDaruma::AchaICMSAliquota(QString &aliquota)
{
    QString texto = aliquota.trimmed();
    // A numeric T code is padded to two digits before the lookup: "T5" becomes "T05" and "T18"
    // stays "T18".
    if (texto.startsWith(u'T', Qt::CaseInsensitive)) {
        if (texto.size() > 1 && texto.at(1).isLetter())
            texto = QStringLiteral("T") + texto.left(2);
        else
            texto = QStringLiteral("T") + texto.mid(1, 2).rightJustified(2, u'0');
    }
    // The caller's string receives the normalised code, and below that, the code the printer
    // expects.
    aliquota = texto;
    TRURoECFAliquota *achada = TRURoECFClass::AchaICMSAliquota(aliquota);
    if (MFD) {
        // On MFD printers each non-taxed code is exchanged for its two-digit register index: "I1"
        // becomes "19".
        static const char *const codigos[12][2] = {{"F1", "17"},  {"F2", "18"},  {"I1", "19"},  {"I2", "20"},
                                                   {"N1", "21"},  {"N2", "22"},  {"FS1", "23"}, {"FS2", "24"},
                                                   {"IS1", "25"}, {"IS2", "26"}, {"NS1", "27"}, {"NS2", "28"}};
        for (const auto &cod : codigos)
            if (aliquota == QLatin1StringView(cod[0])) {
                aliquota = QString::fromLatin1(cod[1]);
                break;
            }
    } else if (aliquota.startsWith(u'F') || aliquota.startsWith(u'I') || aliquota.startsWith(u'N')) {
        // The other families take only the letter followed by a space: "F1" becomes "F ".
        aliquota = aliquota.left(1) + u' ';
    }
    return achada;
}

void TRURoECFDaruma::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    if (EhFS2000())
        throw ERURoECFErro(QStringLiteral("ProgramaAliquota ainda não implemenado na FS2000"));
    const bool iss = tipo.toUpper() == u'S';
    if (MFD) {
        GetAliquotas();
        // On MFD printers the same rate of the same type cannot be programmed twice; 18.00 as ICMS
        // is refused once it exists, but 18.00 as ISS is still allowed.
        if (TRURoECFAliquota *a = TRURoECFClass::AchaICMSAliquota(iss ? QChar(u'S') : QChar(u'T'), aliquota);
            a && a->Aliquota == aliquota.round(2))
            throw ERURoECFErro(QStringLiteral("Aliquota (") + aliquota.format(u"###,##0.00")
                               + QStringLiteral(") já existe."));
        const int n = int(numero(posicao));
        // Without a usable position, the programming goes on only when one of the slots 01 to 16
        // is free.
        if (n < 1 || n > 16) {
            bool livre = false;
            for (int i = 1; i <= 16 && !livre; ++i)
                livre = AchaICMSIndice(dig(i, 2)) == nullptr;
            if (!livre)
                throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas !"));
        }
    }
    // The rate is sent as four digits in hundredths (18.00 becomes "1800"), with "S" before it for
    // ISS. The table is then read back from the printer.
    EnviaComando(escCmd(0xDC) + (iss ? QStringLiteral("S") : QString()) + val(aliquota, 100, 4));
    CarregaAliquotas();
}

// ---- Non-taxed totalizers ----
void TRURoECFDaruma::CarregaTotalizadoresNaoTributados()
{
    if (!MFD)
        return TRURoECFClass::CarregaTotalizadoresNaoTributados();
    // On MFD printers the twelve totalizers are fixed and are not read from the printer. The first
    // six are ICMS (T) and the last six ISS (S), matching the index list.
    fpTotalizadoresNaoTributados = std::make_unique<TRURoECFTotalizadoresNaoTributados>();
    static const char *const indices[12] = {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"};
    for (int i = 0; i < 12; ++i) {
        TRURoECFTotalizadorNaoTributado *t = fpTotalizadoresNaoTributados->New();
        t->Indice = QString::fromLatin1(indices[i]);
        t->SetTipo(i < 6 ? QChar(u'T') : QChar(u'S'));
    }
}

void TRURoECFDaruma::LerTotaisTotalizadoresNaoTributados()
{
    if (!MFD)
        return TRURoECFClass::LerTotaisTotalizadoresNaoTributados();
    TRURoECFTotalizadoresNaoTributados *lista = GetTotalizadoresNaoTributados();
    const QString r = registrador(3);
    for (int k = 0; k < lista->Count(); ++k)
        lista->Objects(k)->Total = centesimos(pos(r, 209 + 13 * k, 221 + 13 * k));
}

// ---- Payment forms and non-fiscal receipts ----
void TRURoECFDaruma::CarregaFormasPagamento()
{
    // One pass fills three tables: payment forms, plain non-fiscal receipts and the linked
    // receipts. The two base calls start them empty and CNFVinculados is replaced here.
    TRURoECFClass::CarregaFormasPagamento();
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    CNFVinculados = std::make_unique<TRURoECFComprovantesNaoFiscais>();
    try {
        if (EhFS2000()) {
            const QString r = EnviaComando(escCmd(0xEA));
            const QString recibos = pos(r, 33, 384);
            const QString formas = pos(r, 721, 1424);
            for (int i = 1; i <= 32; ++i) {
                const QString e = formas.mid(22 * (i - 1), 22);
                const QString desc = pos(e, 2, 18).trimmed();
                if (desc.isEmpty() || (e.size() > 1 && e.at(1) == QChar(FF)))
                    continue;
                auto *f = new TRURoECFFormaPagamento;
                // The FS2000 has 32 forms of 22 characters. Indices 01–16 are kept, and slots
                // 17–32 get 51–66 (i + 34). A leading 'V' allows a linked receipt.
                f->Indice = dig(i <= 16 ? i : i + 34, 2);
                f->Descricao = desc;
                f->PermiteVinculado = e.startsWith(u'V');
                fpFormasPagamento->Add(f);
            }
            for (int i = 1; i <= 16; ++i) {
                const QString e = recibos.mid(22 * (i - 1), 22);
                if (!entradaValida(e))
                    continue;
                auto *cnf = new TRURoECFComprovanteNaoFiscal;
                cnf->Indice = QChar(u'A' + i - 1);
                cnf->Descricao = e.trimmed();
                fpComprovantesNaoFiscais->Add(cnf);
            }
        } else if (MFD) {
            const QString formas = registrador(126);
            const QString recibos = registrador(127);
            for (int i = 1; i <= 20; ++i) {
                const QString f = formas.mid(15 * (i - 1), 15);
                if (entradaValida(f)) {
                    auto *fpg = new TRURoECFFormaPagamento;
                    fpg->Indice = dig(i, 2);
                    fpg->Descricao = f.trimmed();
                    // On MFD printers form 01 never allows a linked receipt; every other
                    // programmed form does.
                    fpg->PermiteVinculado = i != 1;
                    fpFormasPagamento->Add(fpg);
                }
                const QString rc = recibos.mid(15 * (i - 1), 15);
                if (entradaValida(rc)) {
                    auto *cnf = new TRURoECFComprovanteNaoFiscal;
                    cnf->Indice = dig(i, 2);
                    cnf->Descricao = rc.trimmed();
                    cnf->PermiteVinculado = false;
                    fpComprovantesNaoFiscais->Add(cnf);
                }
            }
        } else {
            const QString r = EnviaComando(escCmd(0xEE));
            const QString recibos = pos(r, 22, 373);
            const QString vinculados = pos(r, 374, 709);
            const QString formas = pos(r, 710, 997);
            for (int i = 1; i <= 16; ++i) {
                const QChar letra(u'A' + i - 1);
                const QString f = formas.mid(18 * (i - 1), 18);
                const QString desc = pos(f, 2, 18).trimmed();
                // Forms still carrying the default "PAGAMENTO TIPO" plus their own letter are
                // treated as unprogrammed and left out.
                if (!desc.isEmpty() && !(f.size() > 1 && f.at(1) == QChar(FF))
                    && desc.toUpper() != QStringLiteral("PAGAMENTO TIPO ") + letra) {
                    auto *fpg = new TRURoECFFormaPagamento;
                    fpg->Indice = letra;
                    fpg->Descricao = desc;
                    fpg->PermiteVinculado = f.startsWith(u'V');
                    fpFormasPagamento->Add(fpg);
                }
                const QString rc = recibos.mid(22 * (i - 1), 22);
                const QString descRc = pos(rc, 2, 22).trimmed();
                if (!rc.trimmed().isEmpty() && !(descRc.size() > 1 && descRc.at(1) == QChar(FF))) {
                    auto *cnf = new TRURoECFComprovanteNaoFiscal;
                    cnf->Indice = letra;
                    cnf->Descricao = descRc;
                    cnf->PermiteVinculado = false;
                    fpComprovantesNaoFiscais->Add(cnf);
                }
                // Linked receipts share the letter of the form at the same position but go into
                // their own list, so AchaCNFIndice does not find them; AchaCNFVinculadoIndice
                // does.
                const QString v = vinculados.mid(21 * (i - 1), 21);
                if (entradaValida(v)) {
                    auto *cnf = new TRURoECFComprovanteNaoFiscal;
                    cnf->Indice = letra;
                    cnf->Descricao = v.trimmed();
                    cnf->PermiteVinculado = true;
                    CNFVinculados->Add(cnf);
                }
            }
        }
    } catch (...) {
        // All three tables are dropped together, so the rest of the driver never sees them out of
        // step.
        fpFormasPagamento.reset();
        fpComprovantesNaoFiscais.reset();
        CNFVinculados.reset();
        throw;
    }
}

void TRURoECFDaruma::CarregaComprovantesNaoFiscais() { CarregaFormasPagamento(); }

void TRURoECFDaruma::carregaTabelasSeFaltam()
{
    // Any missing table triggers a rebuild of all three through the payment-form table.
    if (!fpFormasPagamento || !fpComprovantesNaoFiscais || !CNFVinculados) {
        fpFormasPagamento.reset();
        GetFormasPagamento();
    }
}

void TRURoECFDaruma::LerTotaisFormaPagamento()
{
    carregaTabelasSeFaltam();
    // The dump cache is cleared so the classic branch below and the dump readers elsewhere read
    // current values.
    RegistradoresLidos.clear();
    TRURoECFFormasPagamento *formas = fpFormasPagamento.get();
    TRURoECFComprovantesNaoFiscais *recibos = fpComprovantesNaoFiscais.get();
    if (!formas || !recibos)
        return;
    if (MFD) {
        // Each form's total needs its own command, addressed by the form's position in the list
        // from 01, and read as characters 6–18.
        for (int k = 1; k <= formas->Count(); ++k)
            formas->Objects(k - 1)->Total =
                centesimos(pos(EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC9) + QStringLiteral("009") + dig(k, 2)), 6, 18));
        for (int k = 1; k <= recibos->Count(); ++k) {
            // Each receipt takes two commands: "010" for the total (characters 6–18) and "011" for
            // its counter (characters 6–9).
            recibos->Objects(k - 1)->Total =
                centesimos(pos(EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC9) + QStringLiteral("010") + dig(k, 2)), 6, 18));
            recibos->Objects(k - 1)->Contador = int(
                numero(pos(EnviaComando(c(FS) + QStringLiteral("R") + QChar(0xC9) + QStringLiteral("011") + dig(k, 2)), 6, 9)));
        }
    } else if (EhFS2000()) {
        const QString r = respostaEscED();
        for (int k = 0; k < formas->Count(); ++k)
            formas->Objects(k)->Total = centesimos(r.mid(162 + 14 * k, 14));
    } else if (numero(Versao) >= 345) {
        const QString dump = LeRegistradores();
        const QString totais = pos(dump, 50, 273);
        for (int k = 0; k < formas->Count(); ++k)
            formas->Objects(k)->Total = centesimos(totais.mid(14 * k, 14));
        const QString naoVinculados = pos(dump, 288, 511);
        for (int k = 0; k < recibos->Count(); ++k)
            if (!recibos->Objects(k)->PermiteVinculado) {
                // Each plain receipt slot has 18 characters: a 14-digit total followed by a
                // 4-digit counter.
                recibos->Objects(k)->Total = centesimos(naoVinculados.mid(18 * k, 14));
                recibos->Objects(k)->Contador = int(numero(naoVinculados.mid(18 * k + 14, 4)));
            }
        const QString vinculados = pos(dump, 618, 841);
        if (CNFVinculados)
            for (int k = 0; k < CNFVinculados->Count(); ++k)
                if (CNFVinculados->Objects(k)->PermiteVinculado) {
                    // Linked receipts use the same 18-character slots in a later part of the dump.
                    CNFVinculados->Objects(k)->Total = centesimos(vinculados.mid(18 * k, 14));
                    CNFVinculados->Objects(k)->Contador = int(numero(vinculados.mid(18 * k + 14, 4)));
                }
    }
}

void TRURoECFDaruma::LerTotaisComprovanteNaoFiscal() { LerTotaisFormaPagamento(); }

TRURoECFComprovanteNaoFiscal *TRURoECFDaruma::AchaCNFVinculadoIndice(const QString &indice)
{
    if (!CNFVinculados)
        carregaTabelasSeFaltam();
    if (CNFVinculados)
        for (int i = 0; i < CNFVinculados->Count(); ++i)
            if (CNFVinculados->Objects(i)->Indice == indice)
                return CNFVinculados->Objects(i);
    return nullptr;
}

TRURoECFComprovanteNaoFiscal *TRURoECFDaruma::AchaCNFVinculadoDescricao(const QString &descricao)
{
    if (!CNFVinculados)
        carregaTabelasSeFaltam();
    const QString procurada = descricao.trimmed().toUpper();
    if (CNFVinculados)
        for (int i = 0; i < CNFVinculados->Count(); ++i)
            if (CNFVinculados->Objects(i)->Descricao.trimmed().toUpper() == procurada)
                return CNFVinculados->Objects(i);
    return nullptr;
}

void TRURoECFDaruma::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    carregaTabelasSeFaltam();
    // The check is exact and ignores case, so "Dinheiro" is refused when "DINHEIRO" exists.
    if (AchaFPGDescricao(descricao.trimmed(), true, true, false))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento já cadastrada"));
    if (EhFS2000())
        throw ERURoECFErro(QStringLiteral("ProgramaFormaPagamento ainda não implemenado na FS2000"));
    if (MFD) {
        const QString desc = ColunasECF(descricao, 15);
        // MFD printers accept a given position from 02 to 15. Otherwise the first free index from
        // 02 to 20 is taken, and the description is fitted to 15 columns.
        const int n = posicaoLivre(posicao, 2, 15, 20, [this](const QString &i) { return AchaFPGIndice(i) != nullptr; },
                                   QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
        EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xCB) + dig(n, 2) + desc);
        CarregaFormasPagamento();
        return;
    }
    const QString desc = ColunasECF(descricao, 17);
    // A blank position becomes -1, which starts the search for the first free letter. Letter 'Q'
    // (n = 16) is out of range and raises the error below.
    int n = posicao.trimmed().isEmpty() ? -1 : int(numero(posicao));
    if (n < 0 || n > 15) {
        n = -1;
        for (int i = 0; i <= 16 && n < 0; ++i)
            if (!AchaFPGIndice(QString(QChar(u'A' + i))))
                n = i;
        if (n < 0 || n > 15)
            throw ERURoECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    const QChar letra(u'A' + n);
    // 'V' or 'X' marks whether the form allows a linked receipt. The letter and the description,
    // fitted to 17 columns, follow.
    EnviaComando(escCmd(0xDA) + QStringLiteral("PG") + (permiteVinculado ? QStringLiteral("V") : QStringLiteral("X"))
                 + letra + desc);
    auto *f = new TRURoECFFormaPagamento;
    f->Indice = letra;
    f->Descricao = descricao.trimmed();
    f->PermiteVinculado = permiteVinculado;
    // The form is added locally instead of reloading all three tables, so it is known at once.
    fpFormasPagamento->Add(f);
    // A form that allows linked receipts gets a linked receipt of the same name, unless one
    // already exists.
    if (permiteVinculado && !AchaCNFVinculadoDescricao(descricao)) {
        QString d = descricao;
        ProgramaComprovanteNaoFiscal(d, QStringLiteral("V"), QString());
    }
}

void TRURoECFDaruma::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao)
{
    carregaTabelasSeFaltam();
    // The caller's description is trimmed in place.
    descricao = descricao.trimmed();
    if (EhFS2000())
        throw ERURoECFErro(QStringLiteral("ProgramaComprovanteNaoFiscal ainda não implemenado na FS2000"));
    const QString jaExiste = QStringLiteral("Comprovante não fiscal (") + descricao + QStringLiteral(") já existe.");
    if (MFD) {
        if (AchaCNFDescricao(descricao, true, true))
            throw ERURoECFErro(jaExiste);
        // MFD receipts take a position from 03 to 20 when given, or the first free index from 03
        // to 20.
        const int n = posicaoLivre(posicao, 3, 20, 20, [this](const QString &i) { return AchaCNFIndice(i) != nullptr; },
                                   QStringLiteral("Não há espaço para programar novas CNFs"));
        EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xCC) + dig(n, 2) + ColunasECF(descricao, 15));
    } else {
        QString t = tipo.trimmed().toUpper();
        // Types are V for linked, + and - for other receipts; no type means linked.
        if (t.isEmpty())
            t = QStringLiteral("V");
        if (t.size() != 1 || !QStringLiteral("V+-").contains(t))
            throw ERURoECFErro(QStringLiteral("Os Tipos válidos para Daruma são:\r\nV  Comprovante Vinculado\r\n+  "
                                              "Entrada de Recursos\r\n-  Saida de Recursos"));
        // Linked receipts are checked against their own list and the others against the plain
        // list, so one description may exist once in each.
        const bool existe = t == QStringLiteral("V") ? AchaCNFVinculadoDescricao(descricao) != nullptr
                                                     : AchaCNFDescricao(descricao, true, true) != nullptr;
        if (existe)
            throw ERURoECFErro(jaExiste);
        EnviaComando(escCmd(0xE2) + t + ColunasECF(descricao, 21));
    }
    // The tables are reread so the new receipt appears with the index the printer gave it.
    CarregaFormasPagamento();
}

// ---- Managerial reports ----
void TRURoECFDaruma::CarregaRelatoriosGerenciais()
{
    TRURoECFClass::CarregaRelatoriosGerenciais();
    try {
        // Both refusals pass through the handler below, so the report table is left unset rather
        // than empty.
        if (EhFS2000())
            throw ERURoECFErro(QStringLiteral("ProgramaRelatorioGerencial ainda não implemenado na FS2000"));
        if (!MFD)
            throw ERURoECFErro(QStringLiteral("ECF FS345 não suporta RelatorioGerencial"));
        const QString nomes = registrador(128);
        const QString contadores = registrador(44);
        for (int i = 1; i <= 20; ++i) {
            const QString e = nomes.mid(15 * (i - 1), 15);
            if (!entradaValida(e))
                continue;
            auto *rg = new TRURoECFRelatorioGerencial;
            rg->Indice = dig(i, 2);
            rg->Descricao = e.trimmed();
            // Names are 15-character slots in register 128. Counters are 4-digit slots in register
            // 44 at the same position.
            rg->Contador = int(numero(contadores.mid(4 * (i - 1), 4)));
            fpRelatoriosGerenciais->Add(rg);
        }
    } catch (...) {
        fpRelatoriosGerenciais.reset();
        throw;
    }
}

// Counters come only with the names, so reading them reloads the whole table.
void TRURoECFDaruma::LerTotaisRelatoriosGerenciais() { CarregaRelatoriosGerenciais(); }

void TRURoECFDaruma::ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao)
{
    GetRelatoriosGerenciais();
    if (!fpRelatoriosGerenciais)
        CarregaRelatoriosGerenciais();
    descricao = descricao.trimmed();
    if (AchaRGDescricao(descricao, true, true))
        throw ERURoECFErro(QStringLiteral("Relatório Gerencial (") + descricao + QStringLiteral(") já existe."));
    // A position from 02 to 20 is used when given; otherwise the first free index from 02 to 20.
    const int n = posicaoLivre(posicao, 2, 20, 20, [this](const QString &i) { return AchaRGIndice(i) != nullptr; },
                               QStringLiteral("Não há espaço para programar novos RGs"));
    EnviaComando(c(FS) + QStringLiteral("C") + QChar(0xCD) + dig(n, 2) + ColunasECF(descricao, 15));
    CarregaRelatoriosGerenciais();
}

// ---- Last reduction Z ----
QString TRURoECFDaruma::DadosUltimaReducaoZ()
{
    if (!MFD)
        return QString();
    // Loads the tables copied below before the reduction record is read.
    IniciaDadosRZ();
    GetAliquotas();
    GetComprovantesNaoFiscais();
    try {
        // A report-table failure leaves fpRelatoriosGerenciais unset (see
        // CarregaRelatoriosGerenciais), and the report counters below are then skipped.
        GetRelatoriosGerenciais();
    } catch (...) {
        // A printer without reports still has its other figures.
    }
    DadosRZ.DataHoraEmissao = DataHoraUltimaReducaoZ();
    const QString r = registrador(140);
    // Every amount in register 140 is read as hundredths and rounded to cents; every counter is
    // read as a whole number.
    const auto v = [&](int de, int ate) { return centesimos(pos(r, de, ate)).round(2); };
    const auto n = [&](int de, int ate) { return int(numero(pos(r, de, ate))); };
    // Characters 5–6 are skipped; the year is the two digits at 7–8, which dataHora moves into the
    // 2000s.
    DadosRZ.SetDataDoMovimento(dataHora(pos(r, 1, 2), pos(r, 3, 4), pos(r, 7, 8)));
    DadosRZ.GrandeTotal = v(9, 26);
    DadosRZ.VendaBruta = DadosRZ.GrandeTotal - v(27, 44);
    DadosRZ.TotalDescontos = v(45, 58);
    DadosRZ.TotalDescontosISSQN = v(59, 72);
    DadosRZ.TotalCancelamentos = v(73, 86);
    DadosRZ.TotalCancelamentosISSQN = v(87, 100);
    DadosRZ.TotalAcrescimos = v(101, 114);
    DadosRZ.TotalAcrescimosISSQN = v(115, 128);
    TRURoECFAliquotas *aliquotas = GetAliquotas();
    for (int i = 0; i < aliquotas->Count(); ++i) {
        // Each rate is copied before its total is set, so the driver's own table keeps its current
        // totals.
        auto *a = new TRURoECFAliquota;
        a->Assign(*aliquotas->Objects(i));
        // Rate totals are 14-character fields from 129, in table order; sixteen of them end at
        // 352, where the non-taxed fields start.
        a->Total = v(129 + 14 * i, 142 + 14 * i);
        DadosRZ.AdicionaAliquota(a);
    }
    // Each non-taxed figure is the sum of its two totalizer fields.
    DadosRZ.TotalSubstituicaoTributaria = v(353, 366) + v(367, 380);
    DadosRZ.TotalIsencao = v(381, 394) + v(395, 408);
    DadosRZ.TotalNaoTributado = v(409, 422) + v(423, 436);
    DadosRZ.TotalSubstituicaoTributariaISSQN = v(437, 450) + v(451, 464);
    DadosRZ.TotalIsencaoISSQN = v(465, 478) + v(479, 492);
    DadosRZ.TotalNaoTributadoISSQN = v(493, 506) + v(507, 520);
    TRURoECFComprovantesNaoFiscais *recibos = GetComprovantesNaoFiscais();
    for (int i = 0; i < recibos->Count(); ++i) {
        auto *cnf = new TRURoECFComprovanteNaoFiscal;
        cnf->Assign(*recibos->Objects(i));
        // Receipt totals start at 521 (14 characters each) and their counters at 1005 (4 each),
        // indexed by the receipt's place in the table.
        cnf->Total = v(521 + 14 * i, 534 + 14 * i);
        cnf->Contador = n(1005 + 4 * i, 1008 + 4 * i);
        DadosRZ.NaoFiscais.Add(cnf);
    }
    DadosRZ.TotalDescontosOPNF = v(801, 814);
    DadosRZ.TotalCancelamentosOPNF = v(815, 828);
    DadosRZ.TotalAcrescimosOPNF = v(829, 842);
    DadosRZ.NumCRO = n(923, 926);
    DadosRZ.NumCRZ = n(927, 930);
    DadosRZ.NumCOO = n(935, 940);
    DadosRZ.NumGNF = n(941, 946);
    DadosRZ.NumCCF = n(947, 952);
    DadosRZ.NumGRG = n(959, 964);
    DadosRZ.NumCFD = n(965, 970);
    DadosRZ.NumCFC = n(985, 988);
    DadosRZ.NumNCN = n(997, 1000);
    DadosRZ.NumCDC = n(1001, 1004);
    if (fpRelatoriosGerenciais)
        for (int i = 0; i < fpRelatoriosGerenciais->Count(); ++i) {
            auto *rg = new TRURoECFRelatorioGerencial;
            rg->Assign(*fpRelatoriosGerenciais->Objects(i));
            rg->Contador = n(1085 + 4 * i, 1088 + 4 * i);
            DadosRZ.RelatoriosGerenciais.Add(rg);
        }
    // The derived totals are computed only after every field is set, and the formatted record is
    // built from them.
    DadosRZ.CalculaTotais();
    return DadosRZ.MontaDadosReducaoZ();
}

// ---- Memory readings ----
QString TRURoECFDaruma::MascaraDocumentos(const TRURoECFTiposDocumento &documentos)
{
    bool outros = false;
    // With no type or only kTipoDocumentoTodos, every document is asked for.
    for (int k : documentos)
        outros = outros || k != kTipoDocumentoTodos;
    if (!outros)
        return QString(31, u'1');
    QString mascara;
    // One flag per type 0 to 17, padded with '1' to 31 flags. For example, {2, 5} gives '1' at
    // positions 3 and 6 and '0' elsewhere up to 18.
    for (int k = 0; k < 18; ++k)
        mascara += documentos.contains(k) ? u'1' : u'0';
    return mascara.leftJustified(31, u'1');
}

void TRURoECFDaruma::leituraSerial(const QString &cmd, int timeOutMinimo, QStringList &linhas)
{
    // The cached coupon number is dropped before the reading, so NumCupom asks the printer again
    // afterwards.
    NumCupomLido.clear();
    LeituraBinaria = true;
    QString texto = EnviaComando(cmd, timeOutMinimo);
    std::vector<QString> sequencias(ComandosFormatacao.begin(), ComandosFormatacao.end());
    // Longer sequences are removed first, so one that contains a shorter one is not broken up by
    // the shorter one's removal.
    std::stable_sort(sequencias.begin(), sequencias.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &s : sequencias)
        texto.remove(s);
    linhas.clear();
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = texto.split(u'\n');
    // A final line break would leave an empty last entry; it is removed.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
}

void TRURoECFDaruma::LeituraXSerial(QStringList &linhas)
{
    // Only MFD printers return the reading as text; the others return an empty list.
    if (!MFD) {
        linhas.clear();
        return;
    }
    leituraSerial(c(FS) + QStringLiteral("F") + QChar(0xEB) + QStringLiteral("1"), 10, linhas);
}

namespace {
QString ddmmyy(const QDateTime &d) { return d.toString(QStringLiteral("ddMMyy")); }
// The absolute difference in days, so the ends may be given in either order.
int dias(const QDateTime &a, const QDateTime &b) { return int(std::abs(a.date().daysTo(b.date()))); }
} // namespace

void TRURoECFDaruma::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada)
{
    const QString intervalo = ddmmyy(dataInicial) + ddmmyy(dataFinal);
    const QString cmd = MFD ? c(FS) + QStringLiteral("F") + QChar(0xE9) + (simplificada ? u'2' : u'3')
                            : escCmd(EhFS2000() ? 0xFB : 0xD1) + (simplificada ? u'X' : u'x');
    AguardaImpressao = true;
    // The wait grows with the range: two per day plus 20, so a 10-day reading allows 40.
    EnviaComando(cmd + intervalo, dias(dataInicial, dataFinal) * 2 + 20);
}

void TRURoECFDaruma::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    const QString intervalo = dig(reducaoInicial, 6) + dig(reducaoFinal, 6);
    const QString cmd = MFD ? c(FS) + QStringLiteral("F") + QChar(0xE9) + (simplificada ? u'2' : u'3')
                            : escCmd(EhFS2000() ? 0xFB : 0xD1) + (simplificada ? u'X' : u'x');
    AguardaImpressao = true;
    // The same allowance is counted in reductions: from 1 to 31 allows 80.
    EnviaComando(cmd + intervalo, std::abs(reducaoFinal - reducaoInicial) * 2 + 20);
}

void TRURoECFDaruma::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                QStringList &linhas, bool simplificada)
{
    const QString cmd = MFD ? c(FS) + QStringLiteral("F") + QChar(0xE9) + (simplificada ? u'0' : u'1')
                            : escCmd(0xD1) + (simplificada ? u'S' : u's');
    leituraSerial(cmd + ddmmyy(dataInicial) + ddmmyy(dataFinal), dias(dataInicial, dataFinal) * 2 + 20, linhas);
}

void TRURoECFDaruma::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                                bool simplificada)
{
    const QString cmd = MFD ? c(FS) + QStringLiteral("F") + QChar(0xE9) + (simplificada ? u'0' : u'1')
                            : escCmd(0xD1) + (simplificada ? u'S' : u's');
    leituraSerial(cmd + dig(reducaoInicial, 6) + dig(reducaoFinal, 6),
                  std::abs(reducaoFinal - reducaoInicial) * 2 + 20, linhas);
}

void TRURoECFDaruma::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                      const TRURoECFTiposDocumento &documentos)
{
    // "11" marks a date range, with 30 of wait per day; "12" below marks a COO range, with 5 per
    // coupon.
    leituraSerial(c(FS) + QStringLiteral("R") + QChar(0xC9) + QStringLiteral("024") + ddmmyy(dataInicial)
                      + ddmmyy(dataFinal) + QStringLiteral("11") + MascaraDocumentos(documentos),
                  dias(dataInicial, dataFinal) * 30 + 20, linhas);
}

void TRURoECFDaruma::LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                      const TRURoECFTiposDocumento &documentos)
{
    leituraSerial(c(FS) + QStringLiteral("R") + QChar(0xC9) + QStringLiteral("024") + dig(cooInicial, 6)
                      + dig(cooFinal, 6) + QStringLiteral("12") + MascaraDocumentos(documentos),
                  std::abs(cooFinal - cooInicial) * 5 + 20, linhas);
}

// ---- The maker's library ----
QString TRURoECFDaruma::DescricaoRetornoDLL(int codigo)
{
    // Only 1 means success; ConfiguraDLL and the library calls below treat every other code as an
    // error and show this text with it.
    switch (codigo) {
    case 0: return QStringLiteral("Erro durante a execução.");
    case 1: return QStringLiteral("Operação realizada com sucesso.");
    case -1: return QStringLiteral("Erro do Método.");
    case -2: return QStringLiteral("Parâmetro incorreto.");
    case -3: return QStringLiteral("Alíquota (Situação tributária) não programada.");
    case -4: return QStringLiteral("Chave do Registry não encontrada.");
    case -5: return QStringLiteral("Erro ao Abrir a porta de Comunicação.");
    case -6: return QStringLiteral("Impressora Desligada.");
    case -7: return QStringLiteral("Erro no Número do Banco.");
    case -8: return QStringLiteral("Erro ao Gravar as informações no arquivo de Status ou de Retorno de Info.");
    case -9: return QStringLiteral("Erro ao Fechar a porta de Comunicação.");
    case -10: return QStringLiteral("O ECF não tem a forma de pagamento e não permite cadastrar esta forma.");
    case -12:
        return QStringLiteral("A função executou o comando porém o ECF sinalizou Erro, chame a "
                              "rStatusUltimoCmdInt_ECF_Daruma para identificar o Erro.");
    case -24: return QStringLiteral("Forma de Pagamento não Programada.");
    case -25: return QStringLiteral("Totalizador nao ECF Não Vinculado não Programado.");
    case -27: return QStringLiteral("Foi Detectado Erro ou Warning na Impressora.");
    case -28: return QStringLiteral("Time-Out.");
    case -40: return QStringLiteral("Tag XML Inválida.");
    case -50: return QStringLiteral("Problemas ao Criar Chave no Registry.");
    case -51: return QStringLiteral("Erro ao Gravar LOG.");
    case -52: return QStringLiteral("Erro ao abrir arquivo.");
    case -53: return QStringLiteral("Fim de arquivo.");
    case -60: return QStringLiteral("Erro na tag de formatação DHTML.");
    case -90: return QStringLiteral("Erro Configurar a Porta de Comunicação.");
    case -99: return QStringLiteral("Parâmetro inválido ou ponteiro nulo de parâmetro.");
    case -101:
    case -102: return QStringLiteral("Erro ao LER ou ESCREVER arquivo.");
    case -103: return QStringLiteral("Não foram encontradas as DLLs auxiliares (lebin.dll e LeituraMFDBin.dll)");
    case -104: return QStringLiteral("Data informada é inferior ao primeiro documento emitido");
    case -105: return QStringLiteral("Data informada é maior que a ultima redução Z impressa");
    case -106: return QStringLiteral("Nao possui movimento fiscal");
    case -107: return QStringLiteral("Porta de comunicação ocupada");
    case -110: return QStringLiteral("Indica que o GT foi atualizado no arquivo de registro do PAF");
    case -112: return QStringLiteral("O numero de serie ja existe no arquivo do PAF");
    case -113: return QStringLiteral("ECF conectado nao cadastrado no arquivo do PAF");
    case -114: return QStringLiteral("MFD Danificada");
    case -115: return QStringLiteral("Erro ao abrir arquivos .idx/.dat/.mf");
    case -116: return QStringLiteral("Intervalo solicitado não é válido");
    case -117: return QStringLiteral("Impressora não identificada durante download dos binários");
    case -118: return QStringLiteral("Erro ao abrir porta serial");
    case -119: return QStringLiteral("Leitura dos binários abortada");
    default: return QStringLiteral("Erro desconhecido.");
    }
}

void TRURoECFDaruma::CarregaFuncoesDLL()
{
    const QString arquivo = QStringLiteral("DarumaFrameWork.dll");
    // The library is loaded once per driver, from the configured folder and file or from the
    // default file name.
    if (!m_dll) {
        const QString pasta = GetPathDLL();
        try {
            m_dll = std::make_unique<kv::BibliotecaDinamica>(pasta.isEmpty() ? QString() : pasta,
                                                             ArquivoDLL.isEmpty() ? arquivo : ArquivoDLL);
        } catch (const std::exception &e) {
            throw ERURoECFErro(QStringLiteral("Erro ao carregar a biblioteca: ") + arquivo + QStringLiteral("\r\n")
                               + MensagemDeECF(e));
        }
    }
    // Entries already resolved are skipped, so a repeated call only fills in what is missing; any
    // name the library lacks stops the load.
    for (const char *nome : kEntradasDLL) {
        if (m_funcoes.count(nome))
            continue;
        void *f = m_dll->Rotina(nome);
        if (!f)
            throw ERURoECFErro(QStringLiteral("Erro ao carregar a função: ") + QString::fromLatin1(nome)
                               + QStringLiteral(" de: ") + arquivo);
        m_funcoes[nome] = f;
    }
}

void TRURoECFDaruma::DescarregaDLL()
{
    // The function pointers are cleared before the library is released, so no call can reach an
    // unloaded address.
    m_funcoes.clear();
    m_dll.reset();
    dormir(300);
}

int TRURoECFDaruma::chamaDLL(const char *nome, std::initializer_list<QString> argumentos)
{
    const auto it = m_funcoes.find(nome);
    if (it == m_funcoes.end() || !it->second)
        throw ERURoECFErro(QStringLiteral("Erro ao carregar a função: ") + QString::fromLatin1(nome)
                           + QStringLiteral(" de: DarumaFrameWork.dll"));
    // The Latin-1 copies live in this vector until the call returns, and the pointers passed to
    // the library point into them.
    std::vector<QByteArray> textos;
    for (const QString &a : argumentos)
        textos.push_back(a.toLatin1());
    std::vector<const char *> p;
    for (const QByteArray &t : textos)
        p.push_back(t.constData());
    using C = const char *;
    void *f = it->second;
    // The argument count selects the signature. Only counts 1, 2, 3, 4 and 7 occur among the
    // library's routines here; any other count throws.
    switch (p.size()) {
    case 1: return reinterpret_cast<int (*)(C)>(f)(p[0]);
    case 2: return reinterpret_cast<int (*)(C, C)>(f)(p[0], p[1]);
    case 3: return reinterpret_cast<int (*)(C, C, C)>(f)(p[0], p[1], p[2]);
    case 4: return reinterpret_cast<int (*)(C, C, C, C)>(f)(p[0], p[1], p[2], p[3]);
    case 7: return reinterpret_cast<int (*)(C, C, C, C, C, C, C)>(f)(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    default: throw ERURoECFErro(QStringLiteral("Chamada inválida a ") + QString::fromLatin1(nome));
    }
}

void TRURoECFDaruma::ConfiguraDLL(const QString &pastaPedida)
{
    QString pasta = pastaPedida;
    // An empty folder means the application's own folder. A separator is added, because the
    // library settings take the folder as a prefix.
    if (pasta.isEmpty())
        pasta = QCoreApplication::applicationDirPath();
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += u'/';
    // With no device, the port and speed settings are sent empty.
    const QString porta = Device() ? Device()->Porta() : QString();
    const QString baud = Device() ? QString::number(Device()->Baud) : QString();
    // Each setting must return 1; otherwise the error names the code, its description and the call
    // that failed.
    const auto exige = [](int r, const QString &chamada, bool comBranco = true) {
        if (r != 1)
            throw ERURoECFErro(QStringLiteral("Erro: ") + QString::number(r) + u' ' + DescricaoRetornoDLL(r)
                               + QStringLiteral("\r\nao chamar:") + (comBranco ? QStringLiteral(" ") : QString())
                               + QStringLiteral("\r\n") + chamada);
    };
    exige(chamaDLL("eDefinirModoRegistro_Daruma", {QStringLiteral("2")}),
          QStringLiteral("xeDefinirModoRegistro_Daruma( \"2\" )"));
    exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("START\\Produto"), QStringLiteral("ECF")}),
          QStringLiteral("xregAlterarValor_Daruma( \"START\\Produto\", \"ECF\" ) "));
    exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("ECF\\ControleAutomatico"), QStringLiteral("1")}),
          QStringLiteral("xregAlterarValor_Daruma( \"ECF\\ControleAutomatico\", \"1\" ) "));
    exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("ECF\\PortaSerial"), porta}),
          QStringLiteral("xregAlterarValor_Daruma( \"ECF\\PortaSerial\", \"") + porta + QStringLiteral("\" ) "));
    auto *comp = dynamic_cast<TRURoECF *>(Owner());
    // The extra setting is sent only when the owning component drives the ESC/ECF model.
    if (comp && comp->Modelo() == ecfEscECF)
        exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("ECF\\SCU\\Habilitar"), QStringLiteral("1")}),
              QStringLiteral("xregAlterarValor_Daruma( \"ECF\\SCU\\Habilitar\", \"1\" ) "));
    exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("ECF\\Velocidade"), baud}),
          QStringLiteral("xregAlterarValor_Daruma( \"ECF\\Velocidade\", \"") + baud + QStringLiteral("\" ) "));
    exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("START\\LocalArquivos"), pasta}),
          QStringLiteral("xregAlterarValor_Daruma( \"START\\LocalArquivos\",  \"") + pasta + QStringLiteral("\" ) "),
          false);
    exige(chamaDLL("regAlterarValor_Daruma", {QStringLiteral("START\\LocalArquivosRelatorios"), pasta}),
          QStringLiteral("xregAlterarValor_Daruma( \"START\\LocalArquivosRelatorios\", \"") + pasta
              + QStringLiteral("\" ) "),
          false);
}

void TRURoECFDaruma::comDLL(const QString &pasta, const std::function<void()> &chamada)
{
    // The state is taken before anything changes, so restaura reactivates only a driver that was
    // active on entry.
    const bool ativo = Ativo();
    const auto restaura = [&] {
        DescarregaDLL();
        if (ativo && !Ativo())
            Ativar();
    };
    try {
        CarregaFuncoesDLL();
        ConfiguraDLL(pasta);
        // The driver is deactivated only after the library is configured, and stays inactive while
        // the library works.
        Desativar();
        chamada();
    } catch (...) {
        // On failure the driver is still restored, but an error from the restore is dropped in
        // favour of the first one.
        try {
            restaura();
        } catch (...) {
            // The first error is the one the caller needs.
        }
        throw;
    }
    // The normal path restores the same way, so the library is unloaded after every call.
    restaura();
}

namespace {

QString pastaDe(const QString &arquivo)
{
    const QString pasta = QFileInfo(arquivo).path();
    // A bare file name gives ".", which becomes the current folder, where the library is told to
    // write.
    return pasta.isEmpty() || pasta == QStringLiteral(".") ? QDir::currentPath() : pasta;
}

QString erroDLL(const QString &prefixo, int codigo)
{
    return prefixo + QString::number(codigo) + u' ' + TRURoECFDaruma::DescricaoRetornoDLL(codigo);
}

// Copies the working file over the requested one (when they differ) and
// always deletes the working copy afterwards.
struct ArquivoTrabalho {
    QString trabalho;
    QString pedido;
    // Names are compared ignoring case, so "espelho_mfd.txt" and "Espelho_MFD.txt" count as the
    // same file.
    bool diferente() const { return trabalho.toUpper() != pedido.toUpper(); }
    ~ArquivoTrabalho()
    {
        // When the names differ the generated file is always removed, even after an error; when
        // they match it is the result and stays.
        if (diferente())
            QFile::remove(trabalho);
    }
    void copia() const
    {
        if (!diferente())
            return;
        // An existing target is removed first so the copy can take its place.
        QFile::remove(pedido);
        QFile::copy(trabalho, pedido);
    }
};

} // namespace

void TRURoECFDaruma::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                    const QString &nomeArquivo, const TRURoECFTiposDocumento &)
{
    const QString pasta = pastaDe(nomeArquivo);
    // The library writes to a fixed name in the target folder; the holder moves it to the
    // requested name and removes the working copy when the method ends.
    ArquivoTrabalho arquivo{pasta + QStringLiteral("/Espelho_MFD.txt"), nomeArquivo};
    comDLL(pasta, [&] {
        // "1" selects a date range as ddMMyy, and "2" below a COO range as six digits; the
        // document types are not used.
        const int r = chamaDLL("rGerarEspelhoMFD_ECF_Daruma",
                               {QStringLiteral("1"), ddmmyy(dataInicial), ddmmyy(dataFinal)});
        if (r != 1)
            throw ERURoECFErro(erroDLL(QStringLiteral("Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: "), r));
        if (!QFile::exists(arquivo.trabalho))
            throw ERURoECFErro(QStringLiteral("Erro na execução de rGerarEspelhoMFD_ECF_Daruma.\r\nArquivo: "
                                              "\"Espelho_MFD.txt\" não gerado"));
        arquivo.copia();
    });
}

void TRURoECFDaruma::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                    const TRURoECFTiposDocumento &)
{
    const QString pasta = pastaDe(nomeArquivo);
    ArquivoTrabalho arquivo{pasta + QStringLiteral("/Espelho_MFD.txt"), nomeArquivo};
    comDLL(pasta, [&] {
        const int r = chamaDLL("rGerarEspelhoMFD_ECF_Daruma", {QStringLiteral("2"), dig(cooInicial, 6), dig(cooFinal, 6)});
        if (r != 1)
            throw ERURoECFErro(erroDLL(QStringLiteral("Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: "), r));
        if (!QFile::exists(arquivo.trabalho))
            throw ERURoECFErro(QStringLiteral("Erro na execução de rGerarEspelhoMFD_ECF_Daruma.\r\nArquivo: "
                                              "\"Espelho_MFD.txt\" não gerado"));
        arquivo.copia();
    });
}

void TRURoECFDaruma::arquivoMFD(const QString &, const QString &inicial, const QString &final_,
                                const QString &tipoIntervalo, const QString &nomeArquivo, const QString &finalidade,
                                const QString &nomeTrabalho, bool verificaArquivo)
{
    const QString pasta = pastaDe(nomeArquivo);
    ArquivoTrabalho arquivo{pasta + u'/' + nomeTrabalho, nomeArquivo};
    // The library works on-line when the driver is active, or when the owning ESC/ECF component is
    // active; otherwise it reads the memory files in the folder.
    bool onLine = Ativo();
    if (!onLine)
        if (auto *comp = dynamic_cast<TRURoECF *>(Owner()); comp && comp->Modelo() == ecfEscECF && comp->Ativo())
            onLine = true;
    comDLL(pasta, [&] {
        int r = 0;
        if (onLine) {
            r = chamaDLL("rGerarRelatorio_ECF_Daruma", {finalidade, tipoIntervalo, inicial, final_});
            if (r != 1)
                throw ERURoECFErro(erroDLL(QStringLiteral("Erro ao executar xrGerarRelatorio_ECF_Daruma.\r\nCod.: "), r));
        } else {
            const QString base = pasta + u'/';
            r = chamaDLL("rGerarRelatorioOffline_ECF_Daruma",
                         {finalidade, tipoIntervalo, inicial, final_, base + QStringLiteral("Daruma.mf"),
                          base + QStringLiteral("Daruma.mfd"), base + QStringLiteral("Daruma.inf")});
            if (r != 1)
                throw ERURoECFErro(
                    erroDLL(QStringLiteral("Erro ao executar rGerarRelatorioOffline_ECF_Daruma.\r\nCod.: "), r));
        }
        // Some purposes create no working file, so nothing is checked or copied for them.
        if (!verificaArquivo)
            return;
        if (!QFile::exists(arquivo.trabalho))
            throw ERURoECFErro(erroDLL(QStringLiteral("Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: "), r)
                               + QStringLiteral("\r\nModo: ")
                               + (onLine ? QStringLiteral("On-Line") : QStringLiteral("Off-Line"))
                               + QStringLiteral("\r\nArquivo: \"") + nomeTrabalho + QStringLiteral("\" não gerado"));
        arquivo.copia();
    });
}

void TRURoECFDaruma::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                    const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    // The purpose is an index into these names; 3 and 4 have none and are refused like any value
    // outside 0 to 8.
    static const char *const nomes[9] = {"MF", "MFD", "TDM", nullptr, nullptr, "NFP", "NFPTDM", "SINTEGRA", "SPED"};
    if (finalidade < 0 || finalidade > 8 || !nomes[finalidade])
        throw ERURoECFErro(QStringLiteral("Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, "
                                          "NFPTDM, SINTEGRA, SPED"));
    const QString fin = QString::fromLatin1(nomes[finalidade]);
    // For example, purpose 1 reads from "ATO_MFD_DATA.TXT". SINTEGRA and SPED use their own file
    // names.
    QString trabalho = QStringLiteral("ATO_") + fin + QStringLiteral("_DATA.TXT");
    if (finalidade == 7)
        trabalho = QStringLiteral("SINTEGRA.TXT");
    else if (finalidade == 8)
        trabalho = QStringLiteral("SPED_DRM.TXT");
    const QString fmt = QStringLiteral("ddMMyyyy");
    // Dates go as ddMMyyyy with the DATAM range type. Purposes 5 and 6 skip the file check and
    // copy.
    arquivoMFD(QString(), dataInicial.toString(fmt), dataFinal.toString(fmt), QStringLiteral("DATAM"), nomeArquivo,
               fin, trabalho, finalidade != 5 && finalidade != 6);
}

void TRURoECFDaruma::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                    const TRURoECFTiposDocumento &, int finalidade, int tipoContador)
{
    if (finalidade == 7 || finalidade == 8)
        throw ERURoECFErro(QStringLiteral("Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE "
                                          "MOVIMENTO"));
    static const char *const nomes[7] = {"MF", "MFD", "TDM", nullptr, nullptr, "NFP", "NFPTDM"};
    if (finalidade < 0 || finalidade > 6 || !nomes[finalidade])
        throw ERURoECFErro(QStringLiteral("Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM"));
    if (tipoContador != 0 && tipoContador != 1)
        throw ERURoECFErro(QStringLiteral("Tipo de contador desconhecido, tipos válidos: CRZ, COO"));
    const QString fin = QString::fromLatin1(nomes[finalidade]);
    // Counter type 0 is COO and 1 is CRZ; purpose 2 by COO reads "ATO_TDM_COO.TXT".
    const QString tipo = tipoContador == 0 ? QStringLiteral("COO") : QStringLiteral("CRZ");
    arquivoMFD(QString(), dig(contInicial, 6), dig(contFinal, 6), tipo, nomeArquivo, fin,
               QStringLiteral("ATO_") + fin + u'_' + tipo + QStringLiteral(".TXT"), true);
}

void TRURoECFDaruma::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    const QString pasta = pastaDe(nomeArquivo);
    comDLL(pasta, [&] {
        QFile::remove(nomeArquivo);
        GravaLog(QStringLiteral("   xrEfetuarDownloadMF_ECF_Daruma"));
        // Only the file name is passed; the folder comes from ConfiguraDLL, which comDLL gives the
        // target's folder.
        const int r = chamaDLL("rEfetuarDownloadMF_ECF_Daruma", {QFileInfo(nomeArquivo).fileName()});
        if (r != 1)
            throw ERURoECFErro(erroDLL(QStringLiteral("Erro ao executar rEfetuarDownloadMF_ECF_Daruma.\r\nCod.: "), r));
    });
}

void TRURoECFDaruma::ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                            const QString &final_)
{
    QString faixa = QStringLiteral("COO");
    QString de = inicial;
    QString ate = final_;
    // Type 1 is a date range and type 2 a COO range; any other type downloads COO 000001 to
    // 999999.
    if (tipo == 1) {
        faixa = QStringLiteral("DATAM");
    } else if (tipo != 2) {
        de = QStringLiteral("000001");
        ate = QStringLiteral("999999");
    }
    const QString pasta = pastaDe(nomeArquivo);
    comDLL(pasta, [&] {
        QFile::remove(nomeArquivo);
        GravaLog(QStringLiteral("   xrEfetuarDownloadMFD_ECF_Daruma"));
        const int r =
            chamaDLL("rEfetuarDownloadMFD_ECF_Daruma", {faixa, de, ate, QFileInfo(nomeArquivo).fileName()});
        if (r != 1)
            throw ERURoECFErro(erroDLL(QStringLiteral("Erro ao executar rEfetuarDownloadMFD_ECF_Daruma.\r\nCod.: "), r));
    });
}

void TRURoECFDaruma::ArquivosMFDDiarios(const QString &pasta, const QString &numSerie, const QDateTime &dataInicial,
                                        const QDateTime &dataFinal)
{
    // One file for the whole period, named in the folder by the daily
    // detail-memory rule with the given serial number.
    const QString serie = numSerie.trimmed().isEmpty() ? NumSerie() : numSerie;
    // A separator is added only when a folder is given, so an empty folder leaves the bare file
    // name.
    QString prefixo = pasta;
    if (!prefixo.isEmpty() && !prefixo.endsWith(u'/') && !prefixo.endsWith(u'\\'))
        prefixo += u'/';
    // Purpose 6 is used, whose file is not checked or copied (see ArquivoMFD_DLL); the file is
    // named after the first date.
    ArquivoMFD_DLL(dataInicial, dataFinal, prefixo + NomeArquivoMFDDiario(serie, dataInicial.date()),
                   TRURoECFTiposDocumento{kTipoDocumentoTodos}, 6);
}

void TRURoECFDaruma::ProgramarBitmapPromocional(int indice, const QString &nomeArquivo, int alinhamento)
{
    if (!MFD)
        ErroNaoImplementado(QStringLiteral("ProgramarBitmapPromocional"));
    // Only the upper bound is checked here; a blank path, a missing file or another suffix is
    // refused before the library is loaded.
    if (indice > 5)
        throw ERURoECFErro(QStringLiteral("Posição do Bitmap dever ser um número entre 1 e 5."));
    if (nomeArquivo.trimmed().isEmpty())
        throw ERURoECFErro(QStringLiteral("Caminho para o arquivo de imagem não foi informado."));
    if (!QFile::exists(nomeArquivo))
        throw ERURoECFErro(QStringLiteral("Arquivo \"") + nomeArquivo + QStringLiteral("\", não foi encontrado."));
    if (QFileInfo(nomeArquivo).suffix().toUpper() != QStringLiteral("BMP"))
        throw ERURoECFErro(QStringLiteral("Arquivo \"") + nomeArquivo
                           + QStringLiteral("\", deve ser um arquivo do tipo bitmap."));
    comDLL(QString(), [&] {
        // Alignment 2 is sent as "000" and every other value as "001". The empty folder given to
        // comDLL means the application's folder.
        const int r = chamaDLL("eCarregarBitmapPromocional_ECF_Daruma",
                               {nomeArquivo, dig(indice, 2), alinhamento == 2 ? QStringLiteral("000") : QStringLiteral("001")});
        if (r != 1)
            throw ERURoECFErro(
                erroDLL(QStringLiteral("Erro ao executar eCarregarBitmapPromocional_ECF_Daruma.\r\nCod.: "), r));
    });
}
