// What the program's start gets from the printing subsystem: the hooks of
// core/ filled, and the text routines and draft layout registered.
#include "printing/RegistroImpressao.h"

#include "core/GanchosImpressao.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(RegistroImpressao, StartFillsTheCoreHooksAndTheDispatchTables)
{
    kv::test::BaseImpressao b;
    const auto escolhaDoTeste = kv::MostraEscolhaImpressora;
    kv::RegistraImpressao();
    EXPECT_TRUE(kv::MostraGerenciadorImpressao);
    EXPECT_TRUE(kv::MostraEscolhaImpressora);
    EXPECT_TRUE(kv::ImprimeNotaFiscalHook);
    EXPECT_TRUE(kv::ImprimeRascunhoHook);
    for (const char *sigla : {"ROMANEIO", "RASCUNHO_NF", "MAPA_SEP_CAR"})
        EXPECT_TRUE(kv::RotinaTexto(QString::fromLatin1(sigla))) << sigla;
    // Built with later layouts: they say so when reached.
    EXPECT_FALSE(kv::RotinaTexto("MAPA_SEP_PED"));
    EXPECT_FALSE(kv::RotinaTexto("PEDIDO_VENDA"));
    EXPECT_TRUE(kv::RascunhoPorChave("lay0001"));
    EXPECT_TRUE(kv::RascunhoPorNumero(1));
    EXPECT_FALSE(kv::RascunhoPorChave("LAY0001"));

    // The sales and finance screens reach the dispatcher through core/.
    kv::ModalScript script;
    script.press("&OK");
    ImprimeNotaFiscal("1", "nfnum = 1", "", "", "", u'S', "", "", "", "", false, false);
    EXPECT_TRUE(script.last().text.endsWith("Não existe nada a ser impresso."));

    kv::MostraGerenciadorImpressao = {};
    kv::MostraEscolhaImpressora = escolhaDoTeste;
    kv::ImprimeNotaFiscalHook = {};
    kv::ImprimeRascunhoHook = {};
    kv::LimpaRegistrosImpressao();
}
