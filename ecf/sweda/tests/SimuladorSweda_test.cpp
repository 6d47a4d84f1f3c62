// The Sweda driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: identification with the handshake line
// handled on a line without modem signals, and a printer that goes silent
// and answers again.
#include "ecf/sweda/tests/ApoioSweda.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::frameSweda;
using kv::test::identificacaoSweda;
using kv::test::registroSweda;

// Runs the whole component against the printer played by TerminalTeste: each step answers one
// framed command. The driver gets a 2-second time-out, no retries and a Dormir that does nothing.
class SimuladorSwedaTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;

    void SetUp() override
    {
        // Without the pseudo-terminal there is nothing to talk to, so the test stops here.
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfSweda);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        driver().Dormir = [](int) {};
    }
    // The component's driver cast to the Sweda type; it is only valid after SetModelo(ecfSweda).
    TRURoECFSweda &driver() { return static_cast<TRURoECFSweda &>(ecf->Driver()); }

    // Each step answers one framed command with a single block.
    void passo(const QByteArray &cmd, const QByteArray &resposta) { impressora.Responde(frameSweda(cmd), {resposta}); }
    // A command that prints, then the end-of-printing poll.
    void imprime(const QByteArray &cmd)
    {
        passo(cmd, kOk);
        passo("23", kOk);
    }
    // Answers identification, adds 27H for letters from G on, and answers status 28 as free before
    // activating.
    void ativa(char letra, const QByteArray &versao)
    {
        identificacaoSweda(impressora, letra, versao);
        if (letra >= 'G')
            passo("27H", registroSweda('H', 28, "01.00.05 ST1"));
        passo("28", kLivre);
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
    }
    // Opening prints, so it is followed by the 23 poll; 28 then shows the selling state. 17 is the
    // default opening command.
    void abre(const QByteArray &cmd = "17")
    {
        imprime(cmd);
        passo("28", kVenda);
        driver().AbreCupom();
    }
    // The item goes out as its own cmd frame; any discount command must be queued separately by
    // the caller.
    void vende(const QByteArray &cmd, const char *qtd, const char *preco, const char *desconto = "0")
    {
        passo(cmd, kOk);
        driver().VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("T01"), dec(qtd), dec(preco),
                           dec(desconto), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }
    // vinculado marks a payment that allows a linked receipt.
    void paga(const QByteArray &cmd, const char *fpg, const char *valor, bool vinculado)
    {
        passo(cmd, kOk);
        driver().EfetuaPagamento(QString::fromLatin1(fpg), dec(valor), QString(), vinculado, 0);
    }
    // A second coupon cancelled while paying.
    void cancelaEmPagamento(const QByteArray &abertura)
    {
        abre(abertura);
        vende(kItem1, "2.5", "1.999");
        passo("10", kOk);
        driver().SubtotalizaCupom(0, QString());
        paga("1001000000000100", "01", "1", false);
        // Cancelling prints 05 and waits for the end of printing; 28 then shows the printer free.
        imprime("05");
        passo("28", kLivre);
        driver().CancelaCupom(0);
        // TotalPagoCupom returns to -1 after the cancel, the value the state cases use for no
        // payment begun by the driver.
        EXPECT_EQ(driver().TotalPagoCupom, kv::Decimal(-1));
    }

    static kv::Decimal dec(const char *t) { return kv::Decimal::fromString(QString::fromLatin1(t)); }

    // kLivre and kVenda differ only in the type at 10: C for a free printer, V while selling. Both
    // carry the "!" at 60 and a blank at 137.
    static inline const QByteArray kOk = ".+0000}";
    static inline const QByteArray kLivre = kv::test::camposSweda(".+0010000", {{10, "CVENDAS   "}, {60, "!"}, {137, " "}});
    static inline const QByteArray kVenda = kv::test::camposSweda(".+0010000", {{10, "VVENDAS   "}, {60, "!"}, {137, " "}});
    // 2.5 x 1.999 cut to 4.99; 1 x 10.00.
    static inline const QByteArray kItem1 = "01789          0002500000001999000000000499~ARROZ UN               T01";
    // 1 × 10.000 = 10.00, sent as 000000001000.
    static inline const QByteArray kItem2 = "01789          0001000000010000000000001000~ARROZ UN               T01";
};

// The exact bytes received show the level-5 order 271, 27G, 27H, 28, with nothing else sent.
TEST_F(SimuladorSwedaTest, IdentifiesALevelFivePrinterOverTheLine)
{
    identificacaoSweda(impressora, 'G', "0.1");
    impressora.Responde(frameSweda("27H"), {registroSweda('H', 28, "01.00.05 ST1")}, 0);
    impressora.Responde(frameSweda("28"), {".+0010000C VENDAS}"}, 0);
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(driver().NivelModelo, 5);
    EXPECT_EQ(driver().ModeloStr(), "Sweda ST1000 (ST)");
    EXPECT_EQ(driver().CacheVersao, "01.00.05 ST1");
    EXPECT_EQ(impressora.Recebido(), frameSweda("271") + frameSweda("27G") + frameSweda("27H") + frameSweda("28"));
}

// A silent line raises ERURoECFTimeOut without deactivating. Once the printer is back, an answer
// split into blocks 100 ms apart is returned whole, line end included.
TEST_F(SimuladorSwedaTest, ASilentPrinterTimesOutAndLeavesTheDriverActive)
{
    identificacaoSweda(impressora, 'E', "1.2");
    impressora.Responde(frameSweda("28"), {".+0010000C VENDAS}"}, 0);
    ecf->Ativar();
    ASSERT_EQ(driver().NivelModelo, 3);

    impressora.Desliga();
    EXPECT_THROW(driver().EnviaComando(QStringLiteral("XY")), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());

    impressora.Liga();
    // An answer in two blocks, the second after a pause.
    impressora.Responde(frameSweda("XY"), {".+01", "23}\r\n"}, 100);
    EXPECT_EQ(driver().EnviaComando(QStringLiteral("XY")), ".+0123}\r\n");
    EXPECT_EQ(driver().UltimoCodigoStatus, "0123");
}

// Every command of a coupon is scripted. The received stream, one frame per line, is compared with
// a golden file.
TEST_F(SimuladorSwedaTest, AWholeCouponOnALevelThreePrinter)
{
    ativa('E', "1.2");
    abre();
    vende(kItem1, "2.5", "1.999");
    passo(kItem2, kOk);
    // 10 % of the 10.00 item is 1.00, sent as 000000000100.
    passo("0210,00     000000000100", kOk);
    driver().VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("T01"), 1, 10, 10,
                       QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    passo("10", kOk);
    driver().SubtotalizaCupom(0, QString());
    paga("1001000000000300", "01", "3", true);
    // One linked receipt per coupon on this family: refused before sending.
    const QByteArray antes = impressora.Recebido();
    EXPECT_THROW(driver().EfetuaPagamento(QStringLiteral("02"), dec("1"), QString(), true, 0), ERURoECFErro);
    paga("1002000000001099", "02", "10.99", false);
    // 3.00 + 10.99 = 13.99, the items 4.99 + 10.00 − 1.00.
    EXPECT_EQ(driver().TotalPago(), dec("13.99"));
    // The closing text is padded to 40 characters after 12SN0.
    imprime("12SN0" + QByteArray("VOLTE SEMPRE").leftJustified(40, ' '));
    passo("28", kLivre);
    driver().FechaCupom(QStringLiteral("VOLTE SEMPRE"), 0);

    cancelaEmPagamento("17");
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    // Every byte received before the refused payment is still the start of the stream.
    EXPECT_TRUE(impressora.Recebido().startsWith(antes));
    const QByteArray fluxo = kv::test::framesPontoEmLinhas(impressora.Recebido());
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_sweda_nivel3.txt"), fluxo));
}

// Level 5: the consumer's document goes into the opening, the discount has its own format, and
// every payment may be linked.
TEST_F(SimuladorSwedaTest, AWholeCouponOnALevelFivePrinter)
{
    ativa('G', "0.1");
    driver().Consumidor.AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    // The taxpayer number is padded to 20 characters after 17.
    abre("17" + QByteArray("12345678909").leftJustified(20, ' '));
    EXPECT_TRUE(driver().Consumidor.Enviado());
    vende(kItem1, "2.5", "1.999");
    passo(kItem2, kOk);
    passo("020000000000000100", kOk);
    driver().VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("T01"), 1, 10, 10,
                       QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    passo("030000000000000100", kOk);
    passo("10", kOk);
    driver().SubtotalizaCupom(dec("-1"), QString());
    // Linked receipts without a limit on this family.
    paga("1001000000000300", "01", "3", true);
    paga("1002000000000500", "02", "5", true);
    // Payments 3 + 5 + 4.99 = 12.99.
    paga("1003000000000499", "03", "4.99", false);
    imprime("12SN0" + QByteArray("VOLTE SEMPRE").leftJustified(40, ' '));
    passo("28", kLivre);
    driver().FechaCupom(QStringLiteral("VOLTE SEMPRE"), 0);

    // Consumer cleared so the second coupon opens with the plain 17.
    driver().Consumidor.Zera();
    cancelaEmPagamento("17");
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    const QByteArray fluxo = kv::test::framesPontoEmLinhas(impressora.Recebido());
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_sweda_nivel5.txt"), fluxo));
}

TEST_F(SimuladorSwedaTest, ACouponCancelledWhilePayingIsNeverTakenAsClosed)
{
    ativa('E', "1.2");
    // le answers 28 as free and answers 271 with the coupon number coo at position 14.
    const auto le = [&](int coo) {
        passo("28", kLivre);
        passo("271", registroSweda('1', 14, QByteArray::number(coo)));
    };
    // The protocol's registers keep no count of cancelled coupons (only
    // their amount): the printer free at the coupon's number may have closed
    // it or cancelled it.
    const kv::ApuracaoCupom a =
        kv::test::ApuraCupomCanceladoAberto(*ecf, le, [&] { cancelaEmPagamento("17"); });
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    // The message must carry the coupon number 001001.
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

// 13| starts the reading and each ++ fetches the next block. A block that arrives in pieces is
// joined, and .] ends the report. The status prefix is stripped from each line.
TEST_F(SimuladorSwedaTest, AReadingXComesBackInBlocks)
{
    ativa('G', "0.1");
    passo("13|", ".+0001LEITURA X}");
    // A block that arrives in pieces, and the last with the end mark.
    impressora.Responde(frameSweda("++"), {".+0002TOTAL ", "GERAL 10,00}"}, 100);
    impressora.Responde(frameSweda("++"), {".+0003FIM}", ".]}"});
    QStringList linhas;
    driver().LeituraXSerial(linhas);
    EXPECT_EQ(linhas, QStringList({"LEITURA X", "TOTAL GERAL 10,00", "FIM"}));
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

// Power is lost after the first item: the second item times out and the driver stays active. Once
// the printer is back, the coupon is cancelled with 05 and the 23 poll.
TEST_F(SimuladorSwedaTest, APowerLossMidCouponTimesOutAndTheCouponIsCancelledAfterwards)
{
    ativa('E', "1.2");
    abre();
    vende(kItem1, "2.5", "1.999");

    impressora.Desliga();
    EXPECT_THROW(driver().VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("T01"), 1, 10, 0,
                                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0),
                 ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());

    impressora.Liga();
    imprime("05");
    passo("28", kLivre);
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
