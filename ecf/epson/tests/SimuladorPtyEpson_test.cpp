// The Epson driver over a pseudo-terminal standing for the serial port,
// the printer's frames scripted at the far end: a coupon whose printer
// goes dark after taking an item, and the commands after it comes back.
#include "ecf/epson/tests/ApoioEpson.h"
#include "platform/device/TRURoDevice.h"
#include "tests/support/TerminalTeste.h"

using namespace kv::test;

namespace {

class PtyEpsonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ativo());
        ecf = std::make_unique<TRURoECFEpson>(&comp);
        comp.driver = ecf.get();
        comp.dispositivo.SetPorta(terminal.Caminho());
        comp.dispositivo.TimeOut = 1;
        ecf->OnMsgRetentar = [this](const QString &msg, const QString &situacao, bool &resultado) {
            perguntas << situacao + u'|' + msg;
            resultado = false;
        };
    }
    void TearDown() override { ecf.reset(); }

    // The printer answers the command of the next sequence number.
    QByteArray responde(const char *codigo, const char *extensao, const QList<QByteArray> &params,
                        const QList<QByteArray> &campos, quint16 statusFiscal = 0xC000, bool soAck = false)
    {
        seq = QuadrosEpson::Proxima(seq);
        const QByteArray quadro = QuadrosEpson::Comando(seq, codigo, extensao, params);
        if (soAck)
            terminal.Responde(quadro, {QByteArray(1, QuadrosEpson::ACK)});
        else
            terminal.Responde(quadro, {QByteArray(1, QuadrosEpson::ACK),
                                       QuadrosEpson::Resposta(seq, campos, 0, statusFiscal)});
        return quadro;
    }

    TerminalTeste terminal;
    ComponentePty comp;
    std::unique_ptr<TRURoECFEpson> ecf;
    QStringList perguntas;
    quint8 seq = 129;
};

TEST_F(PtyEpsonTest, PowerLossInTheMiddleOfACoupon)
{
    QByteArray esperado;
    esperado += responde("0905", "0000", {}, {"48"});
    esperado += responde("0585", "0000", {}, {"3", "2"});
    esperado += responde("090A", "0000", {}, {"", "", "", "", "N"});
    esperado += responde("0402", "0000", {}, {"EP0100", "MFD01", "", "TM-T81 FBII"});
    esperado += responde("0A01", "0000", {"", ""}, {}, 0xC001);
    esperado += responde("0542", "0000", {}, {"T01", "1800", "0"}, 0xC001);
    esperado += responde("0A02", "0000", {"1", "ITEM 1", "1000", "UN", "199", "T01"}, {"001"}, 0xC001);
    ecf->Ativar();
    ecf->AbreCupom();
    ecf->VendeItem(QStringLiteral("1"), QStringLiteral("ITEM 1"), QStringLiteral("18"), valorEpson("1"),
                   valorEpson("1.99"), {}, QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    ASSERT_EQ(terminal.PassosRestantes(), 0);

    // The printer takes the second item and goes dark before answering.
    esperado += responde("0A02", "0000", {"2", "ITEM 2", "1000", "UN", "299", "T01"}, {}, 0xC001, true);
    EXPECT_THROW(ecf->VendeItem(QStringLiteral("2"), QStringLiteral("ITEM 2"), QStringLiteral("18"), valorEpson("1"),
                                valorEpson("2.99"), {}, QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"),
                                0),
                 ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(perguntas.filter(QStringLiteral("LerResposta|")).size(), 1);

    // Power back: the next command goes out with the next sequence number;
    // the coupon is still open and can be cancelled.
    QList<QByteArray> fase(11, "0");
    fase[10] = "1";
    esperado += responde("0810", "0000", {}, {"0"}, 0xC001);
    esperado += responde("0A0A", "0000", {}, fase, 0xC001);
    esperado += responde("0A18", "0008", {"1"}, {"0", "498"});
    EXPECT_EQ(ecf->Estado(), estVenda);
    ecf->CancelaCupom(0);
    EXPECT_EQ(terminal.PassosRestantes(), 0);

    // Every frame as sent, each answer acknowledged once (no frame here
    // holds the ACK byte).
    QByteArray recebido = terminal.Recebido();
    EXPECT_EQ(recebido.count(QuadrosEpson::ACK), 10);
    EXPECT_EQ(recebido.replace(QByteArray(1, QuadrosEpson::ACK), QByteArray()), esperado);
}

} // namespace
