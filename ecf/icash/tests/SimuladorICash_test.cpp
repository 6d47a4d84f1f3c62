// The ICash driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: a whole coupon against its golden command
// stream, the acknowledge retries and a damaged data block on a real line,
// and a power loss in the middle of a coupon.
#include "ecf/icash/tests/ApoioICash.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dadosICash;
using kv::test::dec;
using kv::test::frameICash;
using kv::test::mensagemDe;
using kv::test::respostaICash;

class SimuladorICashTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;
    QStringList perguntas;

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfICash);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(1);
        driver().ReTentar = false;
        // The pause after each command lets the acknowledge of a data block
        // leave the line before the next command purges the port.
        driver().IntervaloAposComando = 50;
        driver().OnMsgRetentar = [this](const QString &, const QString &situacao, bool &resultado) {
            perguntas << situacao;
            resultado = false;
        };
    }
    TRURoECFICash &driver() { return static_cast<TRURoECFICash &>(ecf->Driver()); }
    void responde(const QByteArray &cmd, const QByteArray &resposta = respostaICash())
    {
        impressora.Responde(frameICash(cmd), {"\x06" + resposta});
    }
    void ativa()
    {
        responde("67089", dadosICash("01.00.05"));
        responde("10", respostaICash('0'));
        // The component identifies its operator (none) after the activation.
        responde("67090", dadosICash(QByteArray(10, ' ')));
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        ASSERT_EQ(impressora.PassosRestantes(), 0);
        ASSERT_TRUE(perguntas.isEmpty());
    }
    // The sale command: code and description in their columns, then the
    // quantity, unit, price and tax fields.
    static QByteArray item(const QByteArray &codigo, const QByteArray &descricao, const QByteArray &campos)
    {
        return "21" + codigo.leftJustified(14) + descricao.leftJustified(28) + campos;
    }
    // Registers from `primeiro` on: these values, blanks elsewhere.
    void registradores(int primeiro, int quantos, const QMap<int, QByteArray> &valores)
    {
        for (int i = 0; i < quantos; ++i)
            responde("67" + QByteArray::number(primeiro + i).rightJustified(3, '0'),
                     dadosICash(valores.value(i, QByteArray(33, ' '))));
    }
};

TEST_F(SimuladorICashTest, AWholeCouponSendsTheConsumerOnce)
{
    ativa();
    responde("200", respostaICash('1'));
    responde("2C" + QByteArray("JOSE DA SILVA").leftJustified(30) + QByteArray("RUA DAS FLORES, 10").leftJustified(79)
                 + QByteArray(18, ' ') + "123.456.789-01",
             respostaICash('1'));
    ecf->AbreCupom(QStringLiteral("123.456.789-01"), QStringLiteral("JOSE DA SILVA"), QStringLiteral("RUA DAS FLORES, 10"));

    registradores(19, 17, {{0, "T18,00 0000000000000"}, {1, "T07,00 0000000000000"}});
    responde(item("7891000100103", "ARROZ TIPO 1 5KG", "0002000" "UN " "00002190" "2" "T18,00%"),
             dadosICash("001", '2'));
    ecf->VendeItem(QStringLiteral("7891000100103"), QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("T01"), dec("2"),
                   dec("21.9"));
    responde(item("7891000200200", "FEIJAO CARIOCA", "0001500" "KG " "00000849" "2" "T07,00%"),
             dadosICash("002", '2'));
    responde("26" "1" "1000" "000000000000" "002", respostaICash('2'));
    ecf->VendeItem(QStringLiteral("7891000200200"), QStringLiteral("FEIJAO CARIOCA"), QStringLiteral("T02"),
                   dec("1.5"), dec("8.49"), dec("10"), QStringLiteral("KG"));
    responde("27" "2" "0000" "000000000100", respostaICash('3'));
    ecf->SubtotalizaCupom(dec("-1"));

    registradores(65, 10, {{0, "00000000000000" "0DINHEIRO       0"}, {1, "00000000000000" "0CARTAO         1"}});
    responde("22" "01" "0000000003000", respostaICash('4'));
    ecf->EfetuaPagamento(QStringLiteral("01"), dec("30"));
    responde("22" "02" "0000000001629", respostaICash('5'));
    ecf->EfetuaPagamento(QStringLiteral("02"), dec("16.29"));

    const QByteArray linha1 = "0" + QByteArray("OBRIGADO PELA PREFERENCIA").leftJustified(48);
    const QByteArray linha2 = "0" + QByteArray("VOLTE SEMPRE").leftJustified(48);
    const QByteArray vazia = "0" + QByteArray(48, ' ');
    responde("23" + linha1 + linha2 + vazia + vazia, respostaICash('5'));
    responde("17", respostaICash('0'));
    ecf->FechaCupom(QStringLiteral("OBRIGADO PELA PREFERENCIA\nVOLTE SEMPRE"));
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    const QByteArray fluxo = kv::test::fluxoICash(impressora.Recebido());
    EXPECT_EQ(fluxo.count("\n2C"), 1);
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_icash.txt"), fluxo));
}

TEST_F(SimuladorICashTest, OnTheLineNakIsRetriedSilentlyAndADamagedBlockIsAskedAgain)
{
    ativa();
    const qsizetype antes = impressora.Recebido().size();
    for (int i = 0; i < 3; ++i)
        impressora.Responde(frameICash("45"), {"\x15"});
    EXPECT_EQ(mensagemDe([&] { driver().AbreGaveta(); }),
              QStringLiteral("Impressora ICash não reconheceu o Comando\r\n (ACK = 21)"));
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("LerACK")});
    EXPECT_EQ(impressora.Recebido().mid(antes), frameICash("45").repeated(3));

    QByteArray estragado = dadosICash("000120000135");
    estragado[estragado.size() - 2] = char(estragado.at(estragado.size() - 2) ^ 0x01);
    responde("67002", estragado);
    impressora.Responde("\x15", {dadosICash("000120000135")});
    const qsizetype depois = impressora.Recebido().size();
    EXPECT_EQ(driver().NumCupom(), QStringLiteral("000135"));
    const QByteArray esperado = frameICash("67002") + "\x15\x06";
    EXPECT_EQ(impressora.Recebido(depois + esperado.size()).mid(depois).toHex(' '), esperado.toHex(' '));
}

TEST_F(SimuladorICashTest, PowerLossInTheMiddleOfACouponThenCancelled)
{
    ativa();
    responde("200", respostaICash('1'));
    ecf->AbreCupom();
    responde(item("1", "SAL", "0001000UN 000002002F1     "), dadosICash("001", '2'));
    ecf->VendeItem(QStringLiteral("1"), QStringLiteral("SAL"), QStringLiteral("F"), dec("1"), dec("2"));
    responde(item("2", "OLEO", "0001000UN 000006502F1     "), dadosICash("002", '2'));
    ecf->VendeItem(QStringLiteral("2"), QStringLiteral("OLEO"), QStringLiteral("F"), dec("1"), dec("6.5"));
    ASSERT_EQ(impressora.PassosRestantes(), 0);

    // Off: no acknowledge, two silent repetitions and the operator's refusal.
    impressora.Desliga();
    EXPECT_EQ(mensagemDe([&] { ecf->SubtotalizaCupom(dec("-0.5")); }),
              QStringLiteral("Impressora ICash não responde (ACK = 0)"));
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("LerACK")});
    EXPECT_TRUE(ecf->Ativo());

    // The power goes between the acknowledge and the answer: the base's
    // time-out ends the command.
    impressora.Liga();
    impressora.Responde(frameICash("2720000000000000050"), {"\x06"});
    EXPECT_THROW(ecf->SubtotalizaCupom(dec("-0.5")), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());

    // Back with the coupon open: cancelled.
    responde("10", respostaICash('2'));
    responde("29", respostaICash('0'));
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

TEST_F(SimuladorICashTest, ACouponCancelledWhileOpenIsNeverTakenAsClosed)
{
    ativa();
    const auto cancela = [&] {
        responde("200", respostaICash('1'));
        ecf->AbreCupom();
        responde(item("1", "SAL", "0001000UN 000002002F1     "), dadosICash("001", '2'));
        ecf->VendeItem(QStringLiteral("1"), QStringLiteral("SAL"), QStringLiteral("F"), dec("1"), dec("2"));
        responde("10", respostaICash('2'));
        responde("29", respostaICash('0'));
        ecf->CancelaCupom();
    };
    const auto le = [&](int coo) {
        responde("10", respostaICash('0'));
        responde("67002", dadosICash("001000" + QByteArray::number(coo).rightJustified(6, '0')));
    };
    // The protocol keeps no count of cancelled coupons (its registers hold
    // their amount only): the printer free at the coupon's number may have
    // closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(*ecf, le, cancela);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
