// After a printer error the printer is asked what it did: a table of the
// points where a coupon's answer is lost (the printer did the command) or
// where it refused, and what each leaves standing; and whether the
// cancellation of the last coupon went through, by the count of cancelled
// coupons or, on a printer that keeps none, by its last number.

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
    void liga(bool semCFC)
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
    }
    ImpressoraSimulada &impressora() { return static_cast<ImpressoraSimulada &>(ecf->Driver()); }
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
    // A number that is not the coupon's is another document.
    impressora().coo = 1005;
    EXPECT_EQ(int(kv::ApuraCupom(*ecf, c).desfecho), int(kv::DesfechoCupom::NaoEmitido));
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

TEST(NumeroECF, CountersCompareWithOrWithoutLeadingZeros)
{
    EXPECT_TRUE(kv::MesmoNumeroECF(QStringLiteral("001234"), QStringLiteral("1234")));
    EXPECT_TRUE(kv::MesmoNumeroECF(QStringLiteral(" 1234 "), QStringLiteral("1234")));
    EXPECT_FALSE(kv::MesmoNumeroECF(QStringLiteral("1235"), QStringLiteral("1234")));
    EXPECT_FALSE(kv::MesmoNumeroECF(QString(), QStringLiteral("1234")));
}

} // namespace
