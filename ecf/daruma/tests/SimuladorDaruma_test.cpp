// The Daruma driver in the fiscal-printer component against the printer
// played on a pseudo-terminal, in each of its three families: a whole
// coupon on a detail-memory printer with a busy warning and a low-paper
// notice on the way, answers that trickle in or carry noise, FS-2000 codes,
// paper out, and a power loss in the middle of a coupon.
#include "ecf/daruma/tests/ApoioDaruma.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::comandoRegistro;
using kv::test::dec;
using kv::test::FamiliaDaruma;
using kv::test::frameEsc;
using kv::test::frameFs;
using kv::test::kOkDaruma;
using kv::test::registroDaruma;
using kv::test::respostaMFD;
using kv::test::statusDaruma;

// Runs the Daruma driver over a real serial path, with TerminalTeste playing the printer on a
// pseudo-terminal scripted through Responde(expected frame, answer chunks, optional delay). liga
// registers the drivers, builds the TRURoECF component on the terminal's path, scripts the
// activation dialogue for one family and asserts every scripted step was consumed. Tests then call
// the driver directly through driver() and finish by checking that PassosRestantes is zero, so no
// scripted exchange was left unused. The small helpers pair one command with its canned answer,
// and item builds the expected MFD sale frame from the same values vende passes to VendeItem.
class SimuladorDarumaTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    // Created by liga; driver() and every helper that touches ecf need liga to have run first.
    std::unique_ptr<TRURoECF> ecf;
    // Counted by the OnMsgPoucoPapel handler installed in liga.
    int avisosPoucoPapel = 0;

    // Every test needs the pseudo-terminal open; failing here stops the test before a port error
    // can mask the cause.
    void SetUp() override { ASSERT_TRUE(impressora.Ativo()); }

    // The cast holds because liga selects ecfDaruma as the model.
    TRURoECFDaruma &driver() { return static_cast<TRURoECFDaruma &>(ecf->Driver()); }
    // esc, fs, registro and impresso each queue one exchange: the framed command the terminal
    // expects and the single chunk it answers with. esc and fs default to a plain success answer.
    void esc(const QByteArray &cmd, const QByteArray &resposta = kOkDaruma) { impressora.Responde(frameEsc(cmd), {resposta}); }
    void fs(const QByteArray &cmd, const QByteArray &resposta = respostaMFD()) { impressora.Responde(frameFs(cmd), {resposta}); }
    void registro(int n, const QByteArray &valor) { impressora.Responde(comandoRegistro(n), {registroDaruma(n, valor)}); }
    void impresso() { impressora.Responde(frameFs("\x1D\x06"), {statusDaruma("000000")}); }

    void liga(FamiliaDaruma familia)
    {
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfDaruma);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        if (qEnvironmentVariableIsSet("KV_LOG_DARUMA"))
            driver().ArqLOG = qEnvironmentVariable("KV_LOG_DARUMA");
        // Dormir is a no-op, so waits between retries, such as the busy retry, cost no real time.
        driver().Dormir = [](int) {};
        driver().OnMsgPoucoPapel = [this](TRURoECFClass *) { ++avisosPoucoPapel; };
        // The activation dialogue shared by every family, in the order the driver sends it.
        esc("\x1B\xEF", ":\x1B\xEF" "0001" "9" "000123" "\r");
        esc("\x1D\xFF", statusDaruma("00000400000"));
        // An MFD printer answers registers 82, 83 and 139, and the first test expects model 010053
        // to show as FS-600. The other families refuse register 82 with E16 and are told apart by
        // the answer to the 0x1B 0xC3 query.
        if (familia == FamiliaDaruma::MFD) {
            registro(82, "010053");
            registro(83, "010500");
            registro(139, "32");
            esc("\x1D\x08");
        } else {
            impressora.Responde(comandoRegistro(82), {":E16\r"});
            esc("\x1B\xC3", familia == FamiliaDaruma::Classica ? ":10043\r" : ":10004\r");
        }
        // The component reads the state once the driver is active.
        switch (familia) {
        case FamiliaDaruma::MFD:
            registro(56, "0");
            impressora.Responde(frameFs("\x1D\x06"), {statusDaruma("0000000")});
            break;
        case FamiliaDaruma::Classica:
            esc("\x1B\xEF", ":\x1B\xEF" "0001" "9" "000123" "\r");
            esc("\x1D\xFF", statusDaruma("00000400000"));
            break;
        case FamiliaDaruma::FS2000:
            esc("\x1B\xEB", ":\xEB" "00000" "000123" "\r");
            esc("\x1D\x05", statusDaruma("00021"));
            break;
        }
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        // Zero remaining steps proves activation sent exactly the scripted dialogue.
        ASSERT_EQ(impressora.PassosRestantes(), 0);
    }
    void vende(const char *codigo, const char *qtd, const char *preco)
    {
        driver().VendeItem(QString::fromLatin1(codigo), QStringLiteral("ARROZ"), QStringLiteral("01"), dec(qtd),
                           dec(preco), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }
    // Builds the expected MFD sale frame. For vende("1", "2", "2.5") the quantity is 0002000
    // (three decimals) and the price 00000250 (two decimals). Twelve zero digits and 18 follow,
    // then the code padded to 14 columns, the unit, and the description closed by 0xFF.
    static QByteArray item(const char *codigo, const QByteArray &qtd, const QByteArray &preco)
    {
        return "\x1C" "F\xC9" "01" + qtd + preco + QByteArray(12, '0') + "18"
               + QByteArray(codigo).leftJustified(14, ' ') + "UN " + "ARROZ\xFF";
    }
};

TEST_F(SimuladorDarumaTest, AWholeMfdCouponWithABusyWarningAndLowPaper)
{
    liga(FamiliaDaruma::MFD);
    EXPECT_EQ(driver().SubModeloNome, QStringLiteral("FS-600"));

    // The opening answer carries the coupon number, read back as 000123.
    fs("\x1C" "F\xC8" "\xFF\xFF\xFF", respostaMFD("00", "000", "00", "0000123000045"));
    impresso();
    driver().AbreCupom();
    EXPECT_EQ(driver().NumCupomLido, QStringLiteral("000123"));

    // Busy once, then sold with a low-paper warning.
    fs(item("1", "0002000", "00000250"), respostaMFD("10", "000", "40"));
    fs(item("1", "0002000", "00000250"), respostaMFD("00", "000", "01", "0001" "000000000500"));
    vende("1", "2", "2.5");
    EXPECT_EQ(driver().NumUltimoItemLido, 1);
    EXPECT_EQ(avisosPoucoPapel, 1);

    fs("\x1C" "F\xCE" "1000000000000", respostaMFD("00", "000", "00", "0000000000500"));
    driver().SubtotalizaCupom(kv::Decimal(), QString());
    // Paying 2.00 of 5.00 leaves 300 cents, kept raw in Informacoes under Saldo and as 3 in
    // SaldoAPagar.
    fs("\x1C" "F\xD1" "01000000000200\xFF", respostaMFD("00", "000", "00", "0+000000000300"));
    driver().EfetuaPagamento(QStringLiteral("01"), dec("2"), QString(), false, 0);
    EXPECT_EQ(driver().SaldoAPagar, dec("3"));
    EXPECT_EQ(driver().Informacoes.Valor(QStringLiteral("Saldo")), QStringLiteral("000000000300"));
    fs("\x1C" "F\xD1" "01000000000300\xFF", respostaMFD("00", "000", "00", "0+000000000000"));
    driver().EfetuaPagamento(QStringLiteral("01"), dec("3"), QString(), false, 0);
    EXPECT_EQ(driver().SaldoAPagar, kv::Decimal());

    fs("\x1C" "F\xD2" "0OBRIGADO\xFF", respostaMFD("00", "000", "00", "0000123000000000500"));
    impresso();
    driver().FechaCupom(QStringLiteral("OBRIGADO"), 0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    // Register 56 at 0, together with a clear status, reads as a free printer.
    registro(56, "0");
    impressora.Responde(frameFs("\x1D\x06"), {statusDaruma("0000000")});
    EXPECT_EQ(driver().Estado(), estLivre);
}

TEST_F(SimuladorDarumaTest, ClassicAnswersThatTrickleOrCarryNoiseAreCutAtTheirColon)
{
    liga(FamiliaDaruma::Classica);
    // A colon arrives, the CR only 300 ms later: the read goes on.
    impressora.Responde(frameEsc("\x1B\xEF"), {"\x06\x06:\x1B\xEF" "0001" "2", "000045\r"}, 300);
    EXPECT_EQ(driver().NumCupom(), QStringLiteral("000044"));
    // Error and paper-out answers on the wire.
    impressora.Responde(frameEsc("\x1B\xF1" "1000000000000"), {"::E24\r"});
    EXPECT_THROW(driver().SubtotalizaCupom(kv::Decimal(), QString()), ERURoECFSemResposta);
    impressora.Responde(frameEsc("\x1B\xF1" "1000000000000"), {":E50\r"});
    EXPECT_THROW(driver().SubtotalizaCupom(kv::Decimal(), QString()), ERURoECFSemPapel);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorDarumaTest, Fs2000CodesOnTheWire)
{
    liga(FamiliaDaruma::FS2000);
    EXPECT_EQ(driver().Versao, QStringLiteral("2000"));
    const QByteArray cmd = "\x1B\xCE" "1000000000000";
    // Code 08 passes, and the subtotal goes on to the 0x1B 0xEB query scripted next; code 17 later
    // fails.
    impressora.Responde(frameEsc(cmd), {":\xCE" "08\r"});
    impressora.Responde(frameEsc("\x1B\xEB"), {":\xEB" "000000" "0000000000000000000000000001234\r"});
    EXPECT_NO_THROW(driver().SubtotalizaCupom(kv::Decimal(), QString()));
    impressora.Responde(frameEsc(cmd), {":\xCE" "17\r"});
    EXPECT_THROW(driver().SubtotalizaCupom(kv::Decimal(), QString()), ERURoECFSemResposta);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorDarumaTest, APowerLossInTheMiddleOfACouponEndsInTheTimeOutAndTheCouponCanBeCancelled)
{
    liga(FamiliaDaruma::MFD);
    fs("\x1C" "F\xC8" "\xFF\xFF\xFF", respostaMFD("00", "000", "00", "0000123000045"));
    impresso();
    driver().AbreCupom();
    fs(item("1", "0001000", "00001000"), respostaMFD("00", "000", "00", "0001" "000000001000"));
    vende("1", "1", "10");

    // With the terminal off, the sale times out, yet the component stays active so the coupon can
    // be recovered.
    impressora.Desliga();
    EXPECT_THROW(vende("2", "1", "8.99"), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());

    impressora.Liga();
    // Once power is back, registers 56 and 57 at 1 read as a sale in progress.
    registro(56, "1");
    registro(57, "1");
    EXPECT_EQ(driver().Estado(), estVenda);
    // Cancelling reads registers 46, 50 and 26, sends 0x1C F 0xD3, checks the printed status and
    // reads register 56 again; every one of these steps must be consumed.
    registro(46, "1");
    registro(50, "000123");
    registro(26, "000123");
    fs("\x1C" "F\xD3", respostaMFD("00", "000", "00", "0000123000045000000001000"));
    impresso();
    registro(56, "0");
    driver().CancelaCupom(0);
    // The cancelled value is the 10.00 of the one sold item, taken from the cancel answer.
    EXPECT_EQ(driver().Informacoes.Valor(QStringLiteral("ValorCancelado")), QStringLiteral("000000001000"));
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
