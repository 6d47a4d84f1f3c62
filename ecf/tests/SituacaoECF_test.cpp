// After a printer error the printer is asked what it did: a table of the
// points where a coupon's answer is lost (the printer did the command) or
// where it refused, and what each leaves standing; the same asked after a
// reading or a reduction Z followed, and from a stage that may lag behind
// the printer; and whether the cancellation of the last coupon went
// through, right after the command (by the count of cancelled coupons or,
// on a printer that keeps none, by its last number) and later (by the
// count only, or the cashier).

#include "ecf/component/SituacaoECF.h"

#include "ecf/tests/ImpressoraSimulada.h"

#include <gtest/gtest.h>

#include <exception>

namespace {

using kv::test::dec;
using kv::test::ImpressoraSimulada;

constexpr TRURoECFModelo kModeloSimulado = TRURoECFModelo(92);

// A printer whose readings stand for the drivers without a count of
// cancelled coupons.
class SimuladaSemCFC : public ImpressoraSimulada
{
public:
    using ImpressoraSimulada::ImpressoraSimulada;
    QString NumCFC() override { return QString(); }
};

struct Apuracao : ::testing::Test {
    std::unique_ptr<TRURoECF> ecf;
    void SetUp() override { liga(false); }
    void TearDown() override { kv::RegistraDriversECF(); }
    void liga(bool semCFC, bool canceladosDesdeReducao = false)
    {
        kv::test::RegistraDriversTeste();
        if (semCFC)
            kv::RegistraDriverECF(kModeloSimulado,
                                  [](TRURoComponent *d) { return std::make_unique<SimuladaSemCFC>(d); });
        else
            kv::RegistraDriverECF(kModeloSimulado,
                                  [](TRURoComponent *d) { return std::make_unique<ImpressoraSimulada>(d); });
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(kModeloSimulado);
        ecf->SetPorta(QStringLiteral("COM1"));
        ecf->Ativar();
        impressora().CanceladosDesdeReducao = canceladosDesdeReducao;
    }
    ImpressoraSimulada &impressora() { return static_cast<ImpressoraSimulada &>(ecf->Driver()); }
    // A reading made at the printer afterwards, before anyone asks it.
    enum Leitura { Nenhuma, X, Z };
    void le(Leitura l)
    {
        if (l == X)
            ecf->LeituraX();
        else if (l == Z)
            ecf->ReducaoZ();
    }
    // One coupon of 10,00 in cash as the program runs it (its number read
    // once open and once closed), up to the error; or paid and then
    // cancelled while still open.
    kv::CupomEmCurso cupom(std::exception_ptr *erro = nullptr, bool cancela = false)
    {
        kv::CupomEmCurso c;
        c.antes = kv::LeSituacaoECF(*ecf);
        try {
            ecf->AbreCupom();
            c.numero = ecf->NumCupom().trimmed();
            ecf->VendeItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("18"), dec("2"), dec("5"));
            ecf->SubtotalizaCupom();
            c.pagamento = true;
            ecf->EfetuaPagamento(QStringLiteral("01"), dec("10"));
            if (cancela) {
                ecf->CancelaCupom();
                return c;
            }
            ecf->FechaCupom();
            ecf->NumCupom();
        } catch (...) {
            if (erro)
                *erro = std::current_exception();
        }
        return c;
    }
};

TEST_F(Apuracao, TheCouponStandsOnlyWhenThePrinterClosedIt)
{
    const struct Caso {
        const char *nome;
        const char *perde;      // the operation whose answer is lost
        int naVez;              // its call that loses it
        bool silencia;          // the printer answers nothing afterwards
        QStringList recusadas;  // operations the printer refuses
        kv::DesfechoCupom desfecho;
        int validos;
        bool cancelou;  // the open coupon was cancelled by the inquiry
    } casos[] = {
        {"answer lost after opening", "AbreCupom", 1, false, {}, kv::DesfechoCupom::NaoEmitido, 0, true},
        {"answer lost after an item", "VendeItem", 1, false, {}, kv::DesfechoCupom::NaoEmitido, 0, true},
        {"answer lost after the payment", "EfetuaPagamento", 1, false, {}, kv::DesfechoCupom::NaoEmitido, 0, true},
        {"answer lost after closing", "FechaCupom", 1, false, {}, kv::DesfechoCupom::Fechado, 1, false},
        // Read before opening, once open and once closed.
        {"the number after closing lost", "NumCupom", 3, false, {}, kv::DesfechoCupom::Fechado, 1, false},
        {"an item refused", "", 1, false, {"VendeItem"}, kv::DesfechoCupom::NaoEmitido, 0, true},
        {"the close refused", "", 1, false, {"FechaCupom"}, kv::DesfechoCupom::NaoEmitido, 0, true},
        {"answer lost after closing, then silent", "FechaCupom", 1, true, {}, kv::DesfechoCupom::Desconhecido, 1,
         false},
        {"the open coupon's cancellation answer lost", "CancelaCupom", 1, false, {"VendeItem"},
         kv::DesfechoCupom::NaoEmitido, 0, true},
        {"the open coupon's cancellation refused", "", 1, false, {"VendeItem", "CancelaCupom"},
         kv::DesfechoCupom::Desconhecido, 0, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        liga(false);
        impressora().PerdeResposta = QString::fromLatin1(c.perde);
        impressora().PerdeNaVez = c.naVez;
        impressora().SilenciaAposPerda = c.silencia;
        for (const QString &r : c.recusadas)
            impressora().Falhas << r;
        std::exception_ptr erro;
        const kv::CupomEmCurso emCurso = cupom(&erro);
        ASSERT_TRUE(erro) << "the coupon went through";
        const kv::ApuracaoCupom a = kv::ApuraCupom(*ecf, emCurso);
        EXPECT_EQ(int(a.desfecho), int(c.desfecho)) << a.erro.toStdString();
        EXPECT_EQ(impressora().CuponsValidos().size(), c.validos);
        EXPECT_EQ(impressora().cfc, c.cancelou ? 1 : 0);
        if (c.desfecho == kv::DesfechoCupom::Fechado) {
            EXPECT_EQ(a.numero, "001001");
        }
        if (c.desfecho == kv::DesfechoCupom::Desconhecido) {
            EXPECT_FALSE(a.erro.isEmpty());
        }
        // Nothing is left open once the printer has answered.
        impressora().Religa();
        if (c.desfecho != kv::DesfechoCupom::Desconhecido) {
            EXPECT_FALSE(kv::CupomAbertoECF(ecf->Estado()));
        }
    }
}

TEST_F(Apuracao, AFreePrinterBeforeThePaymentHoldsNoCouponEvenWithANewNumber)
{
    // A printer that cancels the open coupon when it comes back from a
    // power loss, on a printer without a count of cancellations.
    liga(true);
    const kv::SituacaoECF antes = kv::LeSituacaoECF(*ecf);
    EXPECT_TRUE(antes.cancelamentos.isEmpty());
    ecf->AbreCupom();
    kv::CupomEmCurso c{antes, ecf->NumCupom().trimmed(), false};
    impressora().documentos.last().cancelado = true;
    impressora().estado = estLivre;
    EXPECT_EQ(int(kv::ApuraCupom(*ecf, c).desfecho), int(kv::DesfechoCupom::NaoEmitido));

    // After the payment the same printer may have closed the coupon or
    // cancelled it: without a count it cannot say, and the cashier is asked.
    c.pagamento = true;
    const kv::ApuracaoCupom a = kv::ApuraCupom(*ecf, c);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_EQ(a.erro, "A impressora não informa os cupons cancelados: confira na impressora se o cupom 001001 foi "
                      "emitido ou cancelado.");
    // Other documents printed since do not make it any less the coupon's
    // question: the cashier is asked about the coupon itself.
    impressora().coo = 1005;
    const kv::ApuracaoCupom depois = kv::ApuraCupom(*ecf, c);
    EXPECT_EQ(int(depois.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_EQ(depois.numero, "001001");
}

TEST_F(Apuracao, ACouponCancelledWhileOpenIsNeverTakenAsClosed)
{
    // Paid, then cancelled on the printer before it closed: free again at
    // the coupon's own number, as after a close.
    for (const bool semCFC : {false, true}) {
        SCOPED_TRACE(semCFC ? "without a count of cancelled coupons" : "with a count of cancelled coupons");
        liga(semCFC);
        std::exception_ptr erro;
        kv::CupomEmCurso c = cupom(&erro, true);
        ASSERT_FALSE(erro);
        ASSERT_EQ(ecf->Estado(), estLivre);
        ASSERT_EQ(ecf->NumCupom(), "001001");
        const kv::ApuracaoCupom a = kv::ApuraCupom(*ecf, c);
        EXPECT_EQ(int(a.desfecho),
                  int(semCFC ? kv::DesfechoCupom::Desconhecido : kv::DesfechoCupom::NaoEmitido));
        // Without the count, the printer's last coupon goes to the cashier.
        EXPECT_EQ(a.numero, semCFC ? "001001" : "");
        EXPECT_TRUE(impressora().CuponsValidos().isEmpty());
        if (!semCFC) {
            // A count that went back (a reduction Z meanwhile) says nothing.
            c.antes.cancelamentos = QStringLiteral("0003");
            EXPECT_EQ(int(kv::ApuraCupom(*ecf, c).desfecho), int(kv::DesfechoCupom::Desconhecido));
        }
    }
}

TEST_F(Apuracao, ACancellationIsJudgedByTheCountOfCancelledCouponsOrTheNumber)
{
    const struct Caso {
        const char *nome;
        bool semCFC;
        const char *perde, *recusa;
        bool silencia;
        kv::DesfechoCancelamento desfecho;
        const char *erro;  // a text of what the caller is told; empty: nothing
    } casos[] = {
        {"done", false, "", "", false, kv::DesfechoCancelamento::Cancelado, ""},
        {"done, its answer lost", false, "CancelaCupom", "", false, kv::DesfechoCancelamento::Cancelado,
         "não responde"},
        {"refused", false, "", "CancelaCupom", false, kv::DesfechoCancelamento::NaoCancelado, "CancelaCupom falhou"},
        {"done, its answer lost, then silent", false, "CancelaCupom", "", true, kv::DesfechoCancelamento::Desconhecido,
         "A impressora não informou se o cupom foi cancelado"},
        {"no count: done", true, "", "", false, kv::DesfechoCancelamento::Cancelado, ""},
        {"no count: refused", true, "", "CancelaCupom", false, kv::DesfechoCancelamento::NaoCancelado,
         "CancelaCupom falhou"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        liga(c.semCFC);
        cupom();
        ASSERT_EQ(impressora().CuponsValidos().size(), 1);
        const kv::SituacaoECF antes = kv::LeSituacaoECF(*ecf);
        impressora().PerdeResposta = QString::fromLatin1(c.perde);
        impressora().SilenciaAposPerda = c.silencia;
        if (*c.recusa)
            impressora().Falhas << QString::fromLatin1(c.recusa);
        QString erro;
        EXPECT_EQ(int(kv::CancelaCupomECF(*ecf, antes, &erro)), int(c.desfecho)) << erro.toStdString();
        if (*c.erro) {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
        } else {
            EXPECT_EQ(erro, "");
        }
        EXPECT_EQ(impressora().CuponsValidos().size(), c.desfecho == kv::DesfechoCancelamento::NaoCancelado ? 1 : 0);
    }
}

// The closing's answer lost (or the close never reaching the printer, the
// coupon left open), then a reading before anyone asks: the printer's last
// document is the reading, not the coupon. A count of cancelled coupons
// that did not move says the coupon was closed only with no reduction Z
// between (a count kept since the last Z restarts there, and a Z cancels a
// coupon left open first); otherwise the cashier is asked about the coupon.
TEST_F(Apuracao, AReadingAfterTheCouponNeverMakesAClosedCouponNotIssued)
{
    const struct Caso {
        const char *nome;
        bool semCFC, desdeReducao;
        bool fechou;  // the close reached the printer
        Leitura leitura;
        kv::DesfechoCupom desfecho;
    } casos[] = {
        {"closed, then X", false, false, true, X, kv::DesfechoCupom::Fechado},
        {"closed, then Z", false, false, true, Z, kv::DesfechoCupom::Desconhecido},
        {"closed, then Z, the count restarting there", false, true, true, Z, kv::DesfechoCupom::Desconhecido},
        {"left open, then Z, the count restarting there", false, true, false, Z, kv::DesfechoCupom::Desconhecido},
        {"left open, then Z", false, false, false, Z, kv::DesfechoCupom::Desconhecido},
        {"no count: closed, then X", true, false, true, X, kv::DesfechoCupom::Desconhecido},
        {"no count: closed, then Z", true, false, true, Z, kv::DesfechoCupom::Desconhecido},
        {"no count: left open, then Z", true, false, false, Z, kv::DesfechoCupom::Desconhecido},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        liga(c.semCFC, c.desdeReducao);
        impressora().PerdeResposta = QStringLiteral("FechaCupom");
        if (!c.fechou)
            impressora().Falhas << QStringLiteral("FechaCupom");
        std::exception_ptr erro;
        const kv::CupomEmCurso emCurso = cupom(&erro);
        ASSERT_TRUE(erro);
        ASSERT_EQ(impressora().CuponsValidos().size(), c.fechou ? 1 : 0);
        impressora().Falhas.clear();
        le(c.leitura);
        ASSERT_EQ(impressora().coo, 1002);
        const kv::ApuracaoCupom a = kv::ApuraCupom(*ecf, emCurso);
        EXPECT_EQ(int(a.desfecho), int(c.desfecho)) << a.erro.toStdString();
        // Closed, or the cashier asked about the coupon itself (never about
        // the reading that followed it).
        EXPECT_EQ(a.numero, "001001");
        if (c.desfecho == kv::DesfechoCupom::Desconhecido) {
            EXPECT_TRUE(a.erro.contains(QStringLiteral("cupom 001001"))) << a.erro.toStdString();
        }
    }
}

// A stage read back from a record that may lag behind the printer (the
// payment's mark lost): a free printer at a new number is never taken as
// "not issued" from it; only a count that shows the coupon's number
// cancelled, or nothing printed since, says so.
TEST_F(Apuracao, AStageThatMayLagBehindThePrinterIsNeverTakenAsNotIssued)
{
    const struct Caso {
        const char *nome;
        bool semCFC;
        bool cancela;     // the coupon cancelled while open, else closed
        Leitura leitura;
        kv::DesfechoCupom desfecho;
    } casos[] = {
        {"closed", false, false, Nenhuma, kv::DesfechoCupom::Desconhecido},
        {"closed, then X", false, false, X, kv::DesfechoCupom::Desconhecido},
        {"cancelled while open", false, true, Nenhuma, kv::DesfechoCupom::NaoEmitido},
        {"no count: closed", true, false, Nenhuma, kv::DesfechoCupom::Desconhecido},
        {"no count: cancelled while open", true, true, Nenhuma, kv::DesfechoCupom::Desconhecido},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        liga(c.semCFC);
        kv::CupomEmCurso emCurso = cupom(nullptr, c.cancela);
        emCurso.numero.clear();
        emCurso.pagamento = false;
        emCurso.etapaIncerta = true;
        le(c.leitura);
        const kv::ApuracaoCupom a = kv::ApuraCupom(*ecf, emCurso);
        EXPECT_EQ(int(a.desfecho), int(c.desfecho)) << a.erro.toStdString();
        EXPECT_EQ(a.numero, c.desfecho == kv::DesfechoCupom::Desconhecido ? "001001" : "");
    }
    // Nothing printed since the row was written: no coupon opened.
    liga(false);
    kv::CupomEmCurso nada;
    nada.antes = kv::LeSituacaoECF(*ecf);
    nada.etapaIncerta = true;
    EXPECT_EQ(int(kv::ApuraCupom(*ecf, nada).desfecho), int(kv::DesfechoCupom::NaoEmitido));
}

// A cancellation left pending (its command lost before or after the
// printer did it), asked later, after a reading or none: the number moved
// says nothing then, and a count missing, or one a Z restarted, leaves the
// cashier to say.
TEST_F(Apuracao, APendingCancellationAskedLaterIsDecidedByTheCountOrByTheCashier)
{
    const struct Caso {
        const char *nome;
        bool semCFC, desdeReducao;
        bool cancelou;  // the command reached the printer
        Leitura leitura;
        kv::DesfechoCancelamento desfecho;
        bool perguntar;
    } casos[] = {
        {"never reached", false, false, false, Nenhuma, kv::DesfechoCancelamento::NaoCancelado, false},
        {"done", false, false, true, Nenhuma, kv::DesfechoCancelamento::Cancelado, false},
        {"never reached, then X", false, false, false, X, kv::DesfechoCancelamento::NaoCancelado, false},
        {"done, then X", false, false, true, X, kv::DesfechoCancelamento::Cancelado, false},
        {"never reached, then Z, the count restarting", false, true, false, Z, kv::DesfechoCancelamento::Desconhecido,
         true},
        {"done, then Z, the count restarting", false, true, true, Z, kv::DesfechoCancelamento::Desconhecido, true},
        {"no count: never reached", true, false, false, Nenhuma, kv::DesfechoCancelamento::Desconhecido, true},
        {"no count: never reached, then X", true, false, false, X, kv::DesfechoCancelamento::Desconhecido, true},
        {"no count: never reached, then Z", true, false, false, Z, kv::DesfechoCancelamento::Desconhecido, true},
        {"no count: done", true, false, true, Nenhuma, kv::DesfechoCancelamento::Desconhecido, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        liga(c.semCFC, c.desdeReducao);
        cupom();
        const kv::SituacaoECF antes = kv::LeSituacaoECF(*ecf);
        if (c.cancelou)
            ecf->CancelaCupom();
        le(c.leitura);
        const kv::ApuracaoCancelamento a = kv::ApuraCancelamento(*ecf, antes, QStringLiteral("001001"));
        EXPECT_EQ(int(a.desfecho), int(c.desfecho)) << a.erro.toStdString();
        EXPECT_EQ(a.perguntar, c.perguntar);
        if (c.perguntar) {
            EXPECT_TRUE(a.erro.contains(QStringLiteral("cupom 001001"))) << a.erro.toStdString();
        }
    }
    // A printer that does not answer is asked again, not the cashier.
    liga(false);
    cupom();
    const kv::SituacaoECF antes = kv::LeSituacaoECF(*ecf);
    impressora().silenciosa = true;
    const kv::ApuracaoCancelamento muda = kv::ApuraCancelamento(*ecf, antes, QStringLiteral("001001"));
    EXPECT_EQ(int(muda.desfecho), int(kv::DesfechoCancelamento::Desconhecido));
    EXPECT_FALSE(muda.perguntar);
}

TEST(NumeroECF, CountersCompareWithOrWithoutLeadingZeros)
{
    EXPECT_TRUE(kv::MesmoNumeroECF(QStringLiteral("001234"), QStringLiteral("1234")));
    EXPECT_TRUE(kv::MesmoNumeroECF(QStringLiteral(" 1234 "), QStringLiteral("1234")));
    EXPECT_FALSE(kv::MesmoNumeroECF(QStringLiteral("1235"), QStringLiteral("1234")));
    EXPECT_FALSE(kv::MesmoNumeroECF(QString(), QStringLiteral("1234")));
}

} // namespace
