// The Schalter driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: a whole coupon against the golden command
// stream with the state after each stage, a coupon cancelled while paying,
// and a power loss in the middle of a coupon.
#include "ecf/schalter/tests/ApoioSchalter.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::frameSchalter;
using kv::test::kOkSchalter;
using kv::test::respostaSchalter;
using kv::test::statusSchalter;

// The stream as one frame a line (each frame begins with ESC), in hex.
QByteArray framesEmLinhas(const QByteArray &fluxo)
{
    // Each byte becomes two uppercase hex digits, a newline goes before every ESC except a leading
    // one, and a space separates the bytes of one frame; e.g. bytes 1B 2E 41 1B 42 give "1B 2E
    // 41\n1B 42\n".
    QByteArray texto;
    for (qsizetype i = 0; i < fluxo.size(); ++i) {
        if (fluxo.at(i) == 0x1B && i > 0)
            texto += '\n';
        texto += QByteArray(1, fluxo.at(i)).toHex().toUpper();
        if (i + 1 < fluxo.size() && fluxo.at(i + 1) != 0x1B)
            texto += ' ';
    }
    // The final newline ends the last frame's line like every other line.
    return texto + '\n';
}

// Each test starts with the driver already active on the pseudo-terminal. Every exchange is queued
// with passo ahead of the driver call that sends it, and PassosRestantes shows whether all of them
// were consumed.
class SimuladorSchalterTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;

    // The model answer is queued twice: Ativar takes it together with the status, and NumVersao
    // sends it again, returning "4.00" as "4,00".
    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfSchalter);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        driver().Operador = QStringLiteral("ANA");
        driver().Dormir = [](int) {};
        passo("\xE4  ", respostaSchalter(0xE4, 53, {{31, "4.00"}, {36, "SC12345678"}}));
        passo("\xDF  ", statusSchalter('a'));
        ecf->Ativar();
        passo("\xE4  ", respostaSchalter(0xE4, 53, {{31, "4.00"}, {36, "SC12345678"}}));
        ASSERT_EQ(driver().NumVersao(), QStringLiteral("4,00"));
    }
    TRURoECFSchalter &driver() { return static_cast<TRURoECFSchalter &>(ecf->Driver()); }
    // With `imprime`, a status request answered 'a' is queued right after the command, for the
    // commands followed by a status poll.
    void passo(const QByteArray &cmd, const QByteArray &resposta = kOkSchalter, bool imprime = false)
    {
        impressora.Responde(frameSchalter(cmd), {resposta});
        if (imprime)
            impressora.Responde(frameSchalter("\xDF  "), {statusSchalter('a')});
    }
    // These are the two answers one Estado reading takes for a coupon in sale, so they must be
    // queued before every call that reads the state.
    void emVenda()
    {
        passo("\xDF  ", statusSchalter('A'));
        passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}, {9, "000045"}}));
    }
    // Builds the sale frame from the code padded to 13, a blank, the description padded to 62, the
    // quantity digits, "xUN", nine blanks, "2", the price digits and "01". For example, 2 x 24.9
    // gives the quantity "0000002" and the price "000002490".
    static QByteArray item(const char *codigo, const char *descricao, const QByteArray &qtd, const QByteArray &preco)
    {
        return "\xD0    " + QByteArray(codigo).leftJustified(13, ' ') + ' ' + QByteArray(descricao).leftJustified(62, ' ')
               + qtd + "xUN" + QByteArray(9, ' ') + "2" + preco + "01";
    }
    // Sells with tax "01", unit "UN", a "%" discount of type "D" and department -1.
    void vende(const char *codigo, const char *descricao, const char *qtd, const char *preco, const char *desconto = "0")
    {
        driver().VendeItem(QString::fromLatin1(codigo), QString::fromLatin1(descricao), QStringLiteral("01"), dec(qtd),
                           dec(preco), dec(desconto), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
    }
};

TEST_F(SimuladorSchalterTest, AWholeCouponMatchesTheGoldenStreamAndMovesThroughItsStates)
{
    ASSERT_TRUE(ecf->Ativo());
    passo("\xDF  ", statusSchalter('a'));
    ASSERT_EQ(driver().Estado(), estLivre);

    // With a consumer set, the opening sends two frames, the second with 20 blanks before the
    // number, and each is followed by a status poll.
    driver().Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    passo("\x01\x92", kOkSchalter, true);
    passo("\x05" + QByteArray(20, ' ') + "12345678909", kOkSchalter, true);
    driver().AbreCupom();
    emVenda();
    EXPECT_EQ(driver().Estado(), estVenda);

    passo(item("1", "ARROZ 5KG", "0000002", "000002490"));
    vende("1", "ARROZ 5KG", "2", "24.9");
    passo(item("2", "FEIJAO", "0000001", "000000899"));
    // A 10% discount on 8.99 is 0.899, which appears in the frame as "000000090", i.e. 0.90.
    passo("\xD3\x03\x20" + QByteArray(1, '\0') + QByteArray(65, ' ') + "000000090");
    vende("2", "FEIJAO", "1", "8.99", "10");
    passo(item("3", "OLEO", "0000003", "000000750"));
    vende("3", "OLEO", "3", "7.5");

    passo("\xD1 ", kOkSchalter, true);
    // SubtotalizaCupom(-1) becomes the "Desconto:" frame for 1.00. The items make 49.80 + 8.09 +
    // 22.50 = 80.39, and the discount brings the total down to 79.39.
    passo(QByteArray("\xD9") + QByteArray(2, '\0') + QByteArray("Desconto:").leftJustified(25, ' ') + "0000000100",
          kOkSchalter, true);
    driver().SubtotalizaCupom(dec("-1"), QString());
    EXPECT_EQ(driver().Estado(), estPagamento);

    // Each payment is the form code followed by the amount in cents with 10 digits, e.g. 29.39 as
    // "0000002939". 50 + 29.39 pays the 79.39 exactly.
    for (const QByteArray &pagamento : {QByteArray("010000005000"), QByteArray("020000002939")}) {
        passo(QByteArray("\xD5") + QByteArray(3, '\0') + QByteArray(10, ' ') + pagamento, kOkSchalter, true);
    }
    driver().EfetuaPagamento(QStringLiteral("01"), dec("50"), QString(), false, 0);
    driver().EfetuaPagamento(QStringLiteral("02"), dec("29.39"), QString(), false, 0);
    EXPECT_EQ(driver().TotalPago(), dec("79.39"));

    // "VOLTE SEMPRE" has 12 characters and is padded with 36 blanks to 48. FechaCupom takes this
    // frame, the operator frame and the "107" frame, in that order.
    passo("nVOLTE SEMPRE" + QByteArray(48 - 12, ' '));
    passo("\x06\x20\x20" "ANA     ", kOkSchalter, true);
    passo("\xEC" "107");
    driver().FechaCupom(QStringLiteral("VOLTE SEMPRE"), 0);
    passo("\xDF  ", statusSchalter('a'));
    EXPECT_EQ(driver().Estado(), estLivre);
    // Every queued exchange was consumed, so no expected command went unsent.
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    const QByteArray fluxo = framesEmLinhas(impressora.Recebido());
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_schalter.txt")));
}

TEST_F(SimuladorSchalterTest, ACouponCancelledWhilePayingIsPaidClosedAndCancelledAndNeverTakenAsClosed)
{
    // This calls the base-class load rather than the driver override, then adds form "01" so that
    // EfetuaPagamento finds it.
    driver().TRURoECFClass::CarregaFormasPagamento();
    auto *dinheiro = new TRURoECFFormaPagamento;
    dinheiro->Indice = QStringLiteral("01");
    dinheiro->Descricao = QStringLiteral("DINHEIRO");
    driver().GetFormasPagamento()->Add(dinheiro);

    const auto cancela = [&] {
        passo("\x01\x92", kOkSchalter, true);
        driver().AbreCupom();
        // The opening leaves the next command waiting for the end of printing too.
        passo(item("1", "ARROZ 5KG", "0000001", "000001000"), kOkSchalter, true);
        vende("1", "ARROZ 5KG", "1", "10");
        passo("\xD1 ", kOkSchalter, true);
        driver().SubtotalizaCupom(kv::Decimal(), QString());
        passo(QByteArray("\xD5") + QByteArray(3, '\0') + QByteArray(10, ' ') + "010000000400", kOkSchalter, true);
        driver().EfetuaPagamento(QStringLiteral("01"), dec("4"), QString(), false, 0);
        EXPECT_EQ(driver().Estado(), estPagamento);

        // Cancelling reads a subtotal of 10,00 with 4 already paid. The driver then pays the
        // remaining 6.00 ("0000000600") in form 01, prints the cancellation message, closes the
        // coupon and cancels it.
        passo("\xE0  ", respostaSchalter(0xE0, 73, {{8, "2"}, {31, "                10,00"}}));
        passo(QByteArray("\xD5") + QByteArray(1, '\0') + "\x01" + QByteArray(1, '\0') + QByteArray(10, ' ') + "01"
                  + "0000000600",
              kOkSchalter, true);
        passo("nCUPOM SERA CANCELADO" + QByteArray(28, ' '), kOkSchalter, true);
        passo("\x06\x20\x20" "ANA     ", kOkSchalter, true);
        passo("\xC7\x20\x20" "ANA     ", kOkSchalter, true);
        passo("\xEC" "107");
        passo("\xDF  ", statusSchalter('a'), true);
        driver().CancelaCupom(0);
        passo("\xDF  ", statusSchalter('a'));
        EXPECT_EQ(driver().Estado(), estLivre);
    };
    // This is the reading the helper makes of the coupon number, with the COO at position 9
    // zero-padded to six digits; e.g. 45 gives "000045".
    const auto le = [&](int coo) {
        passo("\xDF  ", statusSchalter('a'));
        passo("\xE0  ", respostaSchalter(0xE0, 73, {{9, QByteArray::number(coo).rightJustified(6, '0')}}));
    };
    // The protocol keeps no count of cancelled coupons (only their amount,
    // which an item's cancellation moves too): the printer free past the
    // coupon may have closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(*ecf, le, cancela);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorSchalterTest, APowerLossInTheMiddleOfACouponEndsInTheTimeOutAndTheCouponCanBeCancelled)
{
    passo("\x01\x92", kOkSchalter, true);
    driver().AbreCupom();
    // The opening leaves the next command waiting for the end of printing too.
    passo(item("1", "ARROZ 5KG", "0000001", "000001000"), kOkSchalter, true);
    vende("1", "ARROZ 5KG", "1", "10");

    // With the printer silent, the next sale raises the time-out while the component stays active.
    impressora.Desliga();
    EXPECT_THROW(vende("2", "FEIJAO", "1", "8.99"), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(driver().TamanhoRetorno, 1);

    impressora.Liga();
    emVenda();
    EXPECT_EQ(driver().Estado(), estVenda);
    // The first emVenda answers the Estado check. The second answers the state reading
    // CancelaCupom makes before it sends its cancel frame.
    emVenda();
    passo("\x07\x20\x20" "ANA     " "    ", kOkSchalter, true);
    passo("\xEC" "107");
    passo("\xDF  ", statusSchalter('a'), true);
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
