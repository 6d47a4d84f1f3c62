// The Sweda driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: identification with the handshake line
// handled on a line without modem signals, and a printer that goes silent
// and answers again.
#include "ecf/sweda/tests/ApoioSweda.h"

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

class SimuladorSwedaTest : public ::testing::Test
{
protected:
    kv::test::TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfSweda);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        driver().Dormir = [](int) {};
    }
    TRURoECFSweda &driver() { return static_cast<TRURoECFSweda &>(ecf->Driver()); }
};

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

} // namespace
