// The FiscNET driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: a whole coupon whose command stream is kept
// in a golden file, and a printer that goes silent in the middle of a
// coupon and answers again with the coupon open.

#include "ecf/fiscnet/tests/ApoioFiscNET.h"

#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/TerminalTeste.h"

#include <QFile>

namespace kv::test {
namespace {

// The golden stream, one frame a line; with KV_ATUALIZA_GOLDEN set the file
// is written with `atual`.
QByteArray goldenFiscNET(const QString &nome, const QByteArray &atual)
{
    // The golden file is looked up under KV_SOURCE_DIR. With that variable unset the path starts
    // at /ecf, the read fails and the missing-file text is returned instead.
    const QString caminho = qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/ecf/fiscnet/tests/golden/") + nome;
    QFile f(caminho);
    if (qEnvironmentVariableIsSet("KV_ATUALIZA_GOLDEN")) {
        if (f.open(QIODevice::WriteOnly))
            f.write(atual);
        // In update mode the stream is returned as well as written, so the comparison in the test
        // passes and only the file changes.
        return atual;
    }
    // A missing file gives a text that no real stream can equal, so the test fails with a message
    // that names the file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<golden file missing: ") + nome.toUtf8() + '>';
}

QByteArray emLinhas(QByteArray fluxo)
{
    // Each frame of the stream ends in '}', so a break after it puts one frame on each line: the
    // stream A}B} becomes the two lines A} and B}.
    fluxo.replace('}', "}\n");
    return fluxo;
}

class SimuladorFiscNETTest : public ::testing::Test
{
protected:
    // The printer played on a pseudo-terminal. It holds the answers the test queues and every byte
    // it has received.
    TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        impressora.AjustaRespostas(comSequenciaFN);
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfFiscNET);
        ecf->SetPorta(impressora.Caminho());
        // A short timeout keeps the silent-printer test quick. With ReTentar off and a Dormir that
        // does nothing, a timeout reaches the test at once instead of being retried or slept on.
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        driver().Dormir = [](int) {};
    }
    void TearDown() override
    {
        // On failure the whole received stream is printed, which shows where it left the expected
        // commands.
        if (HasFailure())
            fprintf(stderr, "RECEBIDO %s\n", impressora.Recebido().constData());
    }
    // The static_cast is right only because SetUp picked the FiscNET model, whose driver is a
    // TRURoECFFiscNET.
    TRURoECFFiscNET &driver() { return static_cast<TRURoECFFiscNET &>(ecf->Driver()); }
    // Queues one success answer for the next frame that ends in '}'. Answers are used in order,
    // one for each command, so the ok() calls must match the commands the next call sends.
    void ok(const QByteArray &valores = QByteArray()) { impressora.Responde("}", {respostaFN(0, valores)}); }
    void ativa()
    {
        // Activation sends six commands, so six answers are queued before Ativar. One answer too
        // few leaves a command unanswered until the timeout.
        ok("ValorTexto=\"01.01.05\"");
        ok("ValorTexto=\"\"");
        ok("ValorTexto=\"Elgin\"");
        ok("ValorTexto=\"ELGIN K\"");
        ok("ValorInteiro=1");  // the component's state reading
        ok("ValorInteiro=0");
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
    }
    void vende(const char *codigo)
    {
        driver().VendeItem(QString::fromLatin1(codigo), QStringLiteral("ARROZ TIPO 1 \"5KG\""), QStringLiteral("2"),
                           kv::Decimal(2), kv::Decimal::fromString(u"21.9"), kv::Decimal(), QStringLiteral("PC"),
                           QStringLiteral("%"), QStringLiteral("D"), -1);
    }
};

TEST_F(SimuladorFiscNETTest, AWholeCouponsCommandStreamMatchesItsGoldenFile)
{
    ativa();
    EXPECT_EQ(driver().Colunas, 48);
    driver().Operador = QStringLiteral("CAIXA 1");
    driver().CacheTextoPAF = QStringLiteral("MD5: 0123456789ABCDEF");
    driver().Consumidor.AtribuiConsumidor(QStringLiteral("123.456.789-09"), QStringLiteral("JOSÉ DA SILVA"),
                                          QString());
    ok();
    driver().AbreCupom();
    ok();
    vende("7891");
    ok();
    // The second item, with its extra arguments, sends two commands, so two answers are queued for
    // it.
    ok();
    driver().VendeItem(QStringLiteral("7892"), QStringLiteral("FEIJAO"), QStringLiteral("-2"), kv::Decimal::fromString(u"1.5"),
                       kv::Decimal::fromString(u"8.333"), kv::Decimal(5), QStringLiteral("KG"), QStringLiteral("%"),
                       QStringLiteral("D"), 4);
    ok();
    driver().SubtotalizaCupom(kv::Decimal::fromString(u"-0.5"), QString());
    ok();
    driver().EfetuaPagamento(QStringLiteral("0"), kv::Decimal(60), QStringLiteral("TROCO 7,55"), false, 0);
    ok();
    ok();
    driver().FechaCupom(QStringLiteral("VOLTE SEMPRE"), 0);
    // No answer is left over, so the coupon sent exactly as many commands as were answered.
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    const QByteArray fluxo = emLinhas(impressora.Recebido());
    EXPECT_EQ(fluxo, goldenFiscNET(QStringLiteral("cupom.txt"), fluxo));
}

TEST_F(SimuladorFiscNETTest, AStaleAnswerArrivingFirstIsIgnoredAndTheCommandsOwnIsUsed)
{
    ativa();
    // The printer sends a late answer of an earlier command (sequence 3)
    // before the subtotal asked now.
    impressora.Responde("}", {respostaSeqFN("3", 0, "ValorMoeda=9999,99"), respostaFN(0, "ValorMoeda=14,00")}, 20);
    // Only the answer with the command's own sequence counts, so the subtotal is 14 and not
    // 9999,99.
    EXPECT_EQ(driver().LeMoeda(QStringLiteral("SubTotal")), kv::Decimal(14));
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorFiscNETTest, APrinterSilentInACouponTimesOutThenTheCouponIsCancelled)
{
    ativa();
    ok();
    driver().AbreCupom();
    ok();
    vende("1");
    ok();
    vende("2");

    // From here the printer answers nothing, so the third sale waits out the two-second timeout.
    impressora.Desliga();
    EXPECT_THROW(vende("3"), ERURoECFTimeOut);
    // The timeout leaves both the component and the driver active, so the open coupon can still be
    // cancelled.
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_TRUE(driver().Ativo());

    // Back with the coupon open: the cancellation goes through.
    impressora.Liga();
    // Three answers are queued: one for the cancellation and one for each of the two integer
    // readings that follow it.
    ok();
    ok("ValorInteiro=1");
    ok("ValorInteiro=0");
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    const QList<QByteArray> cmds = comandosFN(impressora.Recebido());
    // The last four commands are the unanswered third sale, with the quotes in its name escaped,
    // then the cancellation and the two state readings.
    EXPECT_EQ(cmds.mid(cmds.size() - 4),
              (QList<QByteArray>{"VendeItem;CodAliquota=2 CodProduto=\"3\" NomeProduto=\"ARROZ TIPO 1 \\\"5KG\\\"\" "
                                 "PrecoUnitario=21,9 Quantidade=2 Unidade=\"PC\"",
                                 "CancelaCupom;", "LeInteiro;NomeInteiro=\"EstadoFiscal\"",
                                 "LeInteiro;NomeInteiro=\"Indicadores\""}));
}

} // namespace
} // namespace kv::test
