// The Mecaf driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: a whole coupon against the golden command
// stream with the state after each stage, a coupon cancelled while paying,
// and a power loss in the middle of a coupon.
#include "ecf/mecaf/tests/ApoioMecaf.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::frameMecaf;
using kv::test::kOkMecaf;
using kv::test::registroMecaf;
using kv::test::respostaMecaf;
using kv::test::statusMecaf;

// The stream as one frame a line, the frame's text between ESC "$" and ETX.
QByteArray comandosEmLinhas(const QByteArray &fluxo)
{
    // Splitting on ETX leaves each frame with its lead-in. A frame that does not start with the
    // expected three bytes keeps all its bytes behind a "?", so a malformed frame shows up in the
    // golden diff instead of vanishing. Empty pieces, such as the one after the last ETX, are
    // skipped.
    QByteArray texto;
    for (const QByteArray &frame : fluxo.split('\x03')) {
        if (frame.isEmpty())
            continue;
        QByteArray linha = frame.startsWith("\x02\x1B$") ? frame.mid(3) : "?" + frame;
        // A frame that carries a line feed, such as the closing command with its message, still
        // takes one line of the golden file.
        linha.replace('\n', "<LF>");
        texto += linha + '\n';
    }
    return texto;
}

// Each test scripts the printer step by step: every passo queues the frame the driver must send
// and the reply the terminal gives to it, in the order the driver is expected to send them.
class SimuladorMecafTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;

    void SetUp() override
    {
        // Without the pseudo-terminal there is nothing to play the printer, so the test stops
        // here.
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfMecaf);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        // With Dormir replaced by a lambda that does nothing, the driver's pauses take no time.
        driver().Dormir = [](int) {};
        // A status with the sale bit reads as the low-paper code "01".
        driver().OnMsgPoucoPapel = [](TRURoECFClass *) {};
        // Activation sends register 47, then the status and, the printer being free, register 84.
        // These replies are queued before Ativar because Ativar asks for them.
        passo("34M47", registroMecaf("01.100 "));
        estado(0);
        ecf->Ativar();
    }
    TRURoECFMecaf &driver() { return static_cast<TRURoECFMecaf &>(ecf->Driver()); }
    void passo(const QByteArray &cmd, const QByteArray &resposta = kOkMecaf)
    {
        impressora.Responde(frameMecaf(cmd), {resposta});
    }
    // The status and, for a free printer, register 84.
    void estado(int a, int c = 0)
    {
        passo("32", statusMecaf(a, 0, 0, c));
        // Bit 0x01 of the first status byte marks an open document: estado(0x01) reads as
        // estVenda, and with 0x10 in the fourth byte as estPagamento. Register 84 is only asked
        // for when that bit is clear.
        if (!(a & 0x01))
            passo("34M84", registroMecaf("00"));
    }
    void pagamento(const QByteArray &cmd, const QByteArray &pago, const QByteArray &subtotal)
    {
        // After a payment the driver reads register 97 and then register 96 twice, in exactly this
        // order.
        passo(cmd);
        passo("34M97", registroMecaf(pago));
        passo("34M96", registroMecaf(subtotal));
        passo("34M96", registroMecaf(subtotal));
    }
    static QByteArray item(const char *codigo, const char *descricao, const QByteArray &qtd, const QByteArray &preco,
                           const QByteArray &desconto = "%0000")
    {
        // Quantity goes in 7 digits with three decimals and price in 11 digits with two: "2"
        // becomes "0002000" and 24.9 becomes "00000002490". A 10 percent discount is "%1000". The
        // code is padded to 13 columns and the description to 20.
        return "11G" + qtd + preco + "T01" + desconto + "UN" + QByteArray(codigo).leftJustified(13, ' ') + "0"
               + QByteArray(descricao).leftJustified(20, ' ');
    }
    void vende(const char *codigo, const char *descricao, const char *qtd, const char *preco, const char *desconto = "0")
    {
        // Every sale uses tax "T01", unit "UN", a percent discount and "D" for discount, so only
        // code, text, quantity, price and discount vary.
        driver().VendeItem(QString::fromLatin1(codigo), QString::fromLatin1(descricao), QStringLiteral("T01"), dec(qtd),
                           dec(preco), dec(desconto), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
    }
};

TEST_F(SimuladorMecafTest, AWholeCouponMatchesTheGoldenStreamAndMovesThroughItsStates)
{
    ASSERT_TRUE(ecf->Ativo());
    estado(0);
    EXPECT_EQ(driver().Estado(), estLivre);

    driver().Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    // The consumer document travels with the open command, padded to 28 columns.
    passo("10" + QByteArray("12345678909").leftJustified(28, ' '));
    driver().AbreCupom();
    EXPECT_TRUE(driver().Consumidor.Enviado());
    estado(0x01);
    EXPECT_EQ(driver().Estado(), estVenda);

    passo(item("1", "ARROZ 5KG", "0002000", "00000002490"));
    vende("1", "ARROZ 5KG", "2", "24.9");
    passo(item("2", "FEIJAO", "0001000", "00000000899", "%1000"));
    vende("2", "FEIJAO", "1", "8.99", "10");
    passo(item("3", "OLEO", "0003000", "00000000750"));
    vende("3", "OLEO", "3", "7.5");

    // A subtotal of -1 is sent as a discount of 1.00.
    passo("06&000000000000100");
    driver().SubtotalizaCupom(dec("-1"), QString());
    estado(0x01, 0x10);
    EXPECT_EQ(driver().Estado(), estPagamento);

    // The subtotal register reads 79.39. The items 49.80, 8.99 less 10% and 22.50 come to 80.39,
    // and the 1.00 discount leaves 79.39, which the payments of 50 and 29.39 cover.
    pagamento("0700000000000005000", "000000000005000-", "000000000007939");
    driver().EfetuaPagamento(QStringLiteral("00"), dec("50"), QString(), false, 0);
    pagamento("0701000000000002939", "000000000000000", "000000000007939");
    driver().EfetuaPagamento(QStringLiteral("01"), dec("29.39"), QString(), false, 0);

    passo("08S041" + QByteArray("VOLTE SEMPRE").leftJustified(40, ' ') + "\n");
    driver().FechaCupom(QStringLiteral("VOLTE SEMPRE"), 0);
    estado(0);
    EXPECT_EQ(driver().Estado(), estLivre);
    // No queued step is left over, so the driver sent every expected frame.
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    const QByteArray fluxo = comandosEmLinhas(impressora.Recebido());
    // The golden file holds one frame a line, in the form comandosEmLinhas writes.
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_mecaf.txt")));
}

TEST_F(SimuladorMecafTest, ACouponCancelledWhilePayingEndsFreeAndIsNeverTakenAsClosed)
{
    // Opens a 10.00 coupon and pays 4.00 of it, so it stays in payment. It then cancels the coupon
    // with command 14 and a read of register 84.
    const auto cancela = [&] {
        passo("10");
        driver().AbreCupom();
        passo(item("1", "ARROZ 5KG", "0001000", "00000001000"));
        vende("1", "ARROZ 5KG", "1", "10");
        passo("06&000000000000000");
        driver().SubtotalizaCupom(kv::Decimal(), QString());
        pagamento("0700000000000000400", "000000000000600-", "000000000001000");
        driver().EfetuaPagamento(QStringLiteral("00"), dec("4"), QString(), false, 0);
        estado(0x01, 0x10);
        EXPECT_EQ(driver().Estado(), estPagamento);

        passo("14");
        passo("34M84", registroMecaf("00"));
        driver().CancelaCupom(0);
    };
    const auto le = [&](int coo) {
        // Each reading finds the printer free and reports coo in register 41 as six digits.
        estado(0);
        passo("34M41", registroMecaf(QByteArray::number(coo).rightJustified(6, '0')));
    };
    // The protocol keeps no count of cancelled coupons: the printer free at
    // the coupon's number may have closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(*ecf, le, cancela);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    // The error must name 001001, in the six-digit form register 41 gives.
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorMecafTest, APowerLossInTheMiddleOfACouponEndsInTheTimeOutAndTheCouponCanBeCancelled)
{
    passo("10");
    driver().AbreCupom();
    passo(item("1", "ARROZ 5KG", "0001000", "00000001000"));
    vende("1", "ARROZ 5KG", "1", "10");

    // From here the terminal stops answering, so the next sale gets no reply within the two-second
    // time-out.
    impressora.Desliga();
    EXPECT_THROW(vende("2", "FEIJAO", "1", "8.99"), ERURoECFTimeOut);
    // A time-out leaves the driver active, so it can still be used once the printer is back.
    EXPECT_TRUE(ecf->Ativo());

    impressora.Liga();
    // Back on, the printer still reports the coupon open, which reads as estVenda and allows
    // cancelling it.
    estado(0x01);
    EXPECT_EQ(driver().Estado(), estVenda);
    passo("14");
    passo("34M84", registroMecaf("00"));
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
