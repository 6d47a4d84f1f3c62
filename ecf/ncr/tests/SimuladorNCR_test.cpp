// The NCR driver in the fiscal-printer component against the printer played
// on a pseudo-terminal: activation and the sequence taken from the printer,
// DC1 to the packet and to ENQ, NAK, error packets, a foreign sequence, a
// silent printer, a whole coupon with a credit or debit receipt and its
// cancellation against the golden stream, and a power loss in a coupon.
#include "ecf/ncr/tests/ApoioNCR.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/ncr/TRURoECFNCR.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"
#include "ecf/tests/ApoioComponente.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dec;

class SimuladorNCRTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    kv::test::RoteiroNCR<kv::test::TerminalTeste> roteiro{impressora};
    std::unique_ptr<TRURoECF> ecf;
    QList<int> pausas;
    QStringList perguntas;

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfNCR);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(1);
        driver().IntervaloAposComando = 0;
        driver().Dormir = [this](int ms) {
            if (ms >= 100)
                pausas << ms;
        };
        driver().OnMsgRetentar = [this](const QString &, const QString &situacao, bool &resultado) {
            perguntas << situacao;
            resultado = false;
        };
    }
    TRURoECFNCR &driver() { return static_cast<TRURoECFNCR &>(ecf->Driver()); }
    void ativa()
    {
        roteiro.ativacao();
        roteiro.estadoLivre();
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
    }
};

TEST_F(SimuladorNCRTest, ActivationTakesTheSequenceFromThePrinterAndReadsItsCapabilities)
{
    roteiro.seq = 200;
    roteiro.ativacao(QStringLiteral("56"), true);
    roteiro.estadoLivre();
    ecf->Ativar();
    ASSERT_TRUE(ecf->Ativo());
    EXPECT_EQ(driver().Colunas, 56);
    EXPECT_TRUE(driver().PermiteCheque);
    EXPECT_TRUE(driver().PermiteCMC7);
    EXPECT_EQ(driver().fpEstado, estLivre);
    // The CMC-7 answer has no layout: its whole data are the line.
    const quint8 s = roteiro.proximo();
    impressora.Responde(kv::test::pacoteNCR(s, 216, {"0", ""}), {QByteArray(1, kv::test::kAckNCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR),
                        {kv::test::respostaNCR(s, 216, "<34191234<0010000015>123456789012:")});
    EXPECT_EQ(driver().LeCMC7(), "<34191234<0010000015>123456789012:");
    EXPECT_EQ(kv::test::fluxoNCR(impressora.Recebido()),
              "SYN\n201 63 \nENQ\n202 187 \nENQ\n203 65 \nENQ\n204 64 \nENQ\n205 216 0\\\\\nENQ\n");
}

TEST_F(SimuladorNCRTest, ARefusedCapabilityLeavesTheDriverInactive)
{
    roteiro.sincroniza();
    roteiro.passo(63, {}, {QStringLiteral("1")});  // technical intervention
    try {
        ecf->Ativar();
        ADD_FAILURE() << "activated";
    } catch (const ERURoECFNaoInicializado &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Erro inicializando a impressora NCR 7167/7197"));
    }
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_FALSE(driver().Ativo());
}

TEST_F(SimuladorNCRTest, SynchronisationWaitsOnDc1AndAsksBeforeGivingUpOnAStrangeByte)
{
    impressora.Responde(QByteArray(1, kv::test::kSynNCR), {QByteArray(1, kv::test::kDc1NCR)});
    impressora.Responde(QByteArray(1, kv::test::kSynNCR), {QByteArray("X")});
    EXPECT_THROW(ecf->Ativar(), ERURoECFNaoInicializado);
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(perguntas, QStringList{"Sincronismo"});
    EXPECT_EQ(pausas.count(1000), 1);
    EXPECT_EQ(impressora.Recebido(), QByteArray(2, kv::test::kSynNCR));
}

TEST_F(SimuladorNCRTest, Dc1ToThePacketAndToEnqEachBringOneResendAfterASecond)
{
    ativa();
    pausas.clear();
    const QByteArray antes = impressora.Recebido();
    const quint8 s = roteiro.proximo();
    const QByteArray pacote = kv::test::pacoteNCR(s, 67);
    impressora.Responde(pacote, {QByteArray(1, kv::test::kDc1NCR)});
    impressora.Responde(pacote, {QByteArray(1, kv::test::kAckNCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR), {QByteArray(1, kv::test::kDc1NCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR),
                        {kv::test::respostaNCR(s, 67, kv::test::camposNCR(67, {QStringLiteral("1")}))});
    EXPECT_TRUE(driver().GavetaAberta());
    const QByteArray depois = impressora.Recebido().mid(antes.size());
    EXPECT_EQ(depois, pacote + pacote + kv::test::kEnqNCR + kv::test::kEnqNCR);
    EXPECT_EQ(pausas.count(1000), 2);
}

TEST_F(SimuladorNCRTest, PrinterRefusalsBecomeOneErrorWithTheModel)
{
    ativa();
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: NCR 7167/7197\n\n");
    // An error packet: the paper ran out.
    roteiro.erro(206, {}, 21, 64);
    EXPECT_EQ(kv::test::mensagemDe([&] { driver().AbreGaveta(); }), prefixo + QStringLiteral("Erro: 021/064 - Fim de bobina."));
    // A data answer carrying another command's sequence.
    const quint8 s = roteiro.proximo();
    impressora.Responde(kv::test::pacoteNCR(s, 67), {QByteArray(1, kv::test::kAckNCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR),
                        {kv::test::respostaNCR(quint8(s + 7), 67, kv::test::camposNCR(67, {QStringLiteral("0")}))});
    EXPECT_EQ(kv::test::mensagemDe([&] { driver().GavetaAberta(); }), prefixo + QStringLiteral("Sequencia de Resposta diferente da enviada"));
    // NAK to ENQ; an unexpected first byte.
    const quint8 s2 = roteiro.proximo();
    impressora.Responde(kv::test::pacoteNCR(s2, 67), {QByteArray(1, kv::test::kAckNCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR), {QByteArray("\x15\x15\x15\x15\x15")});
    EXPECT_EQ(kv::test::mensagemDe([&] { driver().GavetaAberta(); }),
              prefixo + QStringLiteral("Impressora NCR 7167/7197 não reconheceu o Comando\r\n (NAK)"));
    const quint8 s3 = roteiro.proximo();
    impressora.Responde(kv::test::pacoteNCR(s3, 67), {QByteArray(1, kv::test::kAckNCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR), {QByteArray("ABCDE")});
    EXPECT_EQ(kv::test::mensagemDe([&] { driver().GavetaAberta(); }),
              prefixo + QStringLiteral("Erro. Resposta da Impressora NCR 7167/7197 inválida\r\n (SOH = 65)"));
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(SimuladorNCRTest, NakOrSilenceToThePacketEndsInTheRetryQuestion)
{
    ativa();
    const quint8 s = roteiro.proximo();
    impressora.Responde(kv::test::pacoteNCR(s, 67), {QByteArray(1, kv::test::kNakNCR)});
    try {
        driver().GavetaAberta();
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Impressora NCR 7167/7197 não reconheceu o Comando\r\n (NAK)"));
    }
    // Silence: the same packet, with the next sequence as the printer never saw it.
    impressora.Desliga();
    try {
        driver().GavetaAberta();
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Impressora NCR 7167/7197 não responde (ACK = 0)"));
    }
    EXPECT_EQ(perguntas, (QStringList{"LerACK", "LerACK"}));
}

TEST_F(SimuladorNCRTest, AWholeCouponWithALinkedReceiptAndItsCancellationMatchesTheGoldenStream)
{
    ativa();
    roteiro.passo(160, {"1"}, {"02"});
    roteiro.passo(161, {"1", "01"}, {"1800"});
    roteiro.passo(72, {"1", "18"}, {"000000000000012345", "000000000000012345"});
    roteiro.passo(161, {"1", "02"}, {"0700"});
    roteiro.passo(72, {"1", "7"}, {"0", "0"});
    driver().CarregaAliquotas();
    ASSERT_EQ(driver().GetAliquotas()->Count(), 2);
    EXPECT_EQ(driver().GetAliquotas()->Objects(0)->Indice, "01");
    EXPECT_EQ(driver().GetAliquotas()->Objects(0)->Aliquota, dec("18"));
    EXPECT_EQ(driver().GetAliquotas()->Objects(0)->Total, dec("12345"));  // not in cents
    EXPECT_EQ(driver().GetAliquotas()->Objects(1)->Aliquota, dec("7"));

    roteiro.passo(21, {"4"});
    driver().AbreCupom();
    roteiro.passo(30, {"1", "ARROZ 5KG", "3", "UN", "0,335", "1", "1", "18,00"});
    driver().VendeItem("1", "ARROZ 5KG", "01", dec("3"), dec("0.335"), dec("0"), "UN", "%", "D", -1);
    roteiro.passo(30, {"2", "FEIJAO", "1", "KG", "7,5", "7,5", "3", "0,00"});
    roteiro.passo(31, {"0", "0,75"});
    driver().VendeItem("2", "FEIJAO", "F", dec("1"), dec("7.5"), dec("10"), "KG", "%", "D", -1);
    roteiro.passo(30, {"3", "SABAO", "2", "UN", "1,25", "2,5", "2", "0,00"});
    driver().VendeItem("3", "SABAO", "I", dec("2"), dec("1.25"), dec("0"), "UN", "$", "D", -1);
    roteiro.passo(36);
    driver().SubtotalizaCupom(dec("0"), QString());
    roteiro.passo(42, {"02", "1", "9,25", ""});
    driver().EfetuaPagamento("02", dec("9.25"), QString(), true, 0);
    roteiro.passo(22);
    driver().FechaCupom(QString(), 0);
    // The linked receipt finds the card payment.
    roteiro.passo(224, {}, {"0001", "0000", "0001"});
    roteiro.passo(225, {"1"}, {"01", "01", "1", "02", "000000000000000925"});
    roteiro.passo(210, {"01", "1", "0"});
    driver().AbreCupomVinculado("000123", "02", "", dec("9.25"));
    roteiro.passo(204, {"COMPROVANTE CARTAO"});
    driver().LinhaCupomVinculado("COMPROVANTE CARTAO");
    roteiro.passo(22);
    driver().FechaRelatorio();
    // Cancelling the coupon reverses the issued receipt first.
    roteiro.passo(68, {}, {"1"});
    roteiro.passo(224, {}, {"0001", "0000", "0001"});
    roteiro.passo(225, {"1"}, {"01", "01", "2", "02", "000000000000000925"});
    roteiro.passo(211, {"01", "1", "0"});
    roteiro.passo(22);
    roteiro.passo(37);
    driver().CancelaCupom(0);

    EXPECT_EQ(impressora.PassosRestantes(), 0);
    EXPECT_EQ(kv::test::fluxoNCR(impressora.Recebido()), kv::test::goldenNCR(QStringLiteral("cupom_vinculado.txt")));
}

TEST_F(SimuladorNCRTest, APowerLossInACouponTimesOutAndTheOpenCouponIsCancelledLater)
{
    ativa();
    roteiro.passo(21, {"4"});
    driver().AbreCupom();
    roteiro.passo(30, {"1", "ARROZ", "1", "UN", "10", "10", "2", "0,00"});
    driver().VendeItem("1", "ARROZ", "I", dec("1"), dec("10"), dec("0"), "UN", "%", "D", -1);
    // The second item is acknowledged, then the printer goes dark.
    const quint8 s = roteiro.proximo();
    impressora.Responde(kv::test::pacoteNCR(s, 30, {"2", "OLEO", "1", "UN", "8", "8", "2", "0,00"}),
                        {QByteArray(1, kv::test::kAckNCR)});
    impressora.Responde(QByteArray(1, kv::test::kEnqNCR), {});
    EXPECT_THROW(driver().VendeItem("2", "OLEO", "I", dec("1"), dec("8"), dec("0"), "UN", "%", "D", -1),
                 ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(driver().TimeOut(), 1);
    // Back on line with the coupon still open.
    roteiro.passo(68, {}, {"1"});
    roteiro.passo(224, {}, {"0000", "0000", "0000"});
    roteiro.passo(37);
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorNCRTest, ACouponCancelledWhileOpenIsNeverTakenAsClosed)
{
    ativa();
    const auto cancela = [&] {
        roteiro.passo(21, {"4"});
        driver().AbreCupom();
        roteiro.passo(30, {"1", "ARROZ", "1", "UN", "10", "10", "2", "0,00"});
        driver().VendeItem("1", "ARROZ", "I", dec("1"), dec("10"), dec("0"), "UN", "%", "D", -1);
        roteiro.passo(68, {}, {"1"});
        roteiro.passo(224, {}, {"0000", "0000", "0000"});
        roteiro.passo(37);
        driver().CancelaCupom(0);
    };
    const auto le = [&](int coo) {
        roteiro.estadoLivre();
        roteiro.passo(220, {"02"}, {QString::number(coo).rightJustified(6, u'0')});
    };
    // The protocol keeps no count of cancelled coupons: the printer free at
    // the coupon's number may have closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(*ecf, le, cancela);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
