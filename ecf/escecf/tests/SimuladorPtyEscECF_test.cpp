// The EscECF driver over a pseudo-terminal standing for the serial port,
// the printer scripted at the far end byte for byte: synchronisation, the
// acknowledgement and status requests of each command, a busy printer, the
// paper running out, and a power loss in the middle of a coupon.
#include "ecf/escecf/tests/ApoioEscECF.h"
#include "platform/device/TRURoDevice.h"
#include "tests/support/TerminalTeste.h"

using namespace kv::test;

namespace {

class PtyEscECFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ativo());
        ecf = std::make_unique<TRURoECFEscECF>(&comp);
        comp.driver = ecf.get();
        comp.dispositivo.SetPorta(terminal.Caminho());
        comp.dispositivo.TimeOut = 1;
        ecf->PastaInformacoes = pasta.path();
        ecf->IntervaloAposComando = 0;
        ecf->OnMsgRetentar = [](const QString &, const QString &, bool &resultado) { resultado = false; };
    }
    void TearDown() override { ecf.reset(); }

    // The printer takes the command of the next sequence number, then
    // answers the status request (after `ocupado` busy answers).
    QByteArray responde(quint8 cmd, const QList<QByteArray> &params, const QByteArray &brs, quint8 cat = 0,
                        quint8 motivo = 1, int ocupado = 0)
    {
        const quint8 s = seq++;
        const QByteArray quadro = QuadrosEscECF::Comando(s, cmd, params);
        terminal.Responde(quadro, {QByteArray(1, QuadrosEscECF::ACK)});
        const QByteArray enq("\x05\x00", 2);
        QByteArray enviado = quadro + enq;
        for (int i = 0; i < ocupado; ++i) {
            terminal.Responde(enq, {QuadrosEscECF::Curto(QuadrosEscECF::DC1)});
            enviado += enq;
        }
        terminal.Responde(enq, {QuadrosEscECF::Resposta(s, cmd, brs, cat, motivo)});
        return enviado;
    }

    QTemporaryDir pasta;
    TerminalTeste terminal;
    ComponentePty comp;
    std::unique_ptr<TRURoECFEscECF> ecf;
    quint8 seq = 0x31;
};

TEST_F(PtyEscECFTest, CupomComQuedaDeEnergia)
{
    QByteArray esperado("\x16");
    terminal.Responde("\x16", {QByteArray("\x16\x30")});
    esperado += responde(26, {"15|0"}, "BEMATECH|MP-4000 TH FI|||1|||||||2|3|01.00.02|");
    ecf->Ativar();
    ASSERT_TRUE(ecf->Ativo());
    EXPECT_EQ(ecf->MaxLinhasRodape, 20);

    esperado += responde(1, {"", "", ""}, "100|05032026101010|100000|SERIE|");
    ecf->AbreCupom();
    esperado += responde(2, {"001", "ITEM 1", "T01", "UN", "1000", "3", "199", "2", "T"}, "1|199|199|", 0, 1, 2);
    esperado += responde(26, {"4|2"}, "4|100199|");
    ecf->VendeItem("1", "ITEM 1", "T01", 1, valorEsc("1.99"), 0, "UN", "%", "D", 0);
    ASSERT_EQ(terminal.PassosRestantes(), 0);
    EXPECT_EQ(terminal.Recebido(esperado.size()), esperado);
    EXPECT_EQ(ecf->Subtotal(), valorEsc("1.99"));

    // The printer goes dark as the second item goes out.
    const QByteArray item2 = QuadrosEscECF::Comando(seq, 2, {"002", "ITEM 2", "T01", "UN", "1000", "3", "299", "2", "T"});
    terminal.Desliga();
    EXPECT_THROW(ecf->VendeItem("2", "ITEM 2", "T01", 1, valorEsc("2.99"), 0, "UN", "%", "D", 0), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(ecf->TimeOut(), 1);

    // Power back: the coupon is still open and is cancelled; the exchange
    // that never ended did not advance the sequence.
    terminal.Liga();
    const qsizetype antes = terminal.Recebido().size();
    QByteArray depois;
    depois += responde(26, {"16|5"}, "10|");
    depois += responde(26, {"16|5"}, "10|");
    depois += responde(31, {}, "101|");
    depois += responde(26, {"4|2"}, "4|100000|");
    EXPECT_EQ(ecf->Estado(), estVenda);
    ecf->CancelaCupom(0);
    ASSERT_EQ(terminal.PassosRestantes(), 0);
    EXPECT_EQ(terminal.Recebido(antes + depois.size()).mid(antes), depois);
    EXPECT_TRUE(terminal.Recebido().contains(item2));
}

TEST_F(PtyEscECFTest, SemPapelComEventoEErroDaImpressora)
{
    terminal.Responde("\x16", {QByteArray("\x16\x30")});
    responde(26, {"15|0"}, "DARUMA|FS700|||1|||||||2|3|01.00.00|");
    ecf->Ativar();
    int avisos = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++avisos; };
    responde(20, {"0"}, "", 12, 0);
    ecf->LeituraX();
    EXPECT_EQ(avisos, 1);
    responde(20, {"0"}, "", 8, 1);
    EXPECT_EQ(erroDe([&] { ecf->LeituraX(); }),
              QStringLiteral("Erro retornado pela Impressora: DARUMA\r\n\r\nCategoria: 8-Erro em Redução Z\r\n"
                             "Motivo: 1-Redução Z pendente ou já realizada na data"));
    EXPECT_EQ(terminal.PassosRestantes(), 0);
}

} // namespace
