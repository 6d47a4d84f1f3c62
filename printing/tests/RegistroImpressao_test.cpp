// What the program's start gets from the printing subsystem: the hooks of
// core/ filled, and the text routines and draft layouts registered.
#include "printing/RegistroImpressao.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasGravacao.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(RegistroImpressao, StartFillsTheCoreHooksAndTheDispatchTables)
{
    kv::test::BaseImpressao b;
    kv::test::ImpressaoRegistrada registrada;
    EXPECT_TRUE(kv::MostraGerenciadorImpressao);
    EXPECT_TRUE(kv::MostraEscolhaImpressora);
    EXPECT_TRUE(kv::ImprimeNotaFiscalHook);
    EXPECT_TRUE(kv::ImprimeNotaFiscalBalcaoHook);
    EXPECT_TRUE(kv::ImprimeRascunhoHook);
    EXPECT_TRUE(kv::MostraListagem);
    EXPECT_TRUE(kv::EscolheTipoImpressoraHook);
    EXPECT_TRUE(kv::ExecutaRaveHook);
    EXPECT_TRUE(kv::ImprimeDuplicatasMarcadasHook);
    EXPECT_TRUE(kv::ImprimeNotasPromissoriasMarcadasHook);
    for (const char *sigla : {"ROMANEIO", "RASCUNHO_NF", "MAPA_SEP_CAR", "MAPA_SEP_PED", "PEDIDO_VENDA"})
        EXPECT_TRUE(kv::RotinaTexto(QString::fromLatin1(sigla))) << sigla;
    // Every draft layout by its key and, but for lay0002, by its number.
    for (const char *chave : {"lay0001", "lay0002", "lay0003", "LAY_RASCUNHO_QUIBERA", "LAY_RASCUNHO_BORMIA",
                              "LAY_RASCUNHO_FALQUIR", "LAY_RASCUNHO_GUNDERA", "LAY_RASCUNHO_SOLTEMA"})
        EXPECT_TRUE(kv::RascunhoPorChave(QString::fromLatin1(chave))) << chave;
    for (int numero = 1; numero <= 7; ++numero)
        EXPECT_TRUE(kv::RascunhoPorNumero(numero)) << numero;
    EXPECT_FALSE(kv::RascunhoPorChave("LAY0001"));
    // The invoice text layouts by their codes.
    for (const int codigo : {2, 3, 4, 5, 7, 20, 21, 28, 30})
        EXPECT_TRUE(kv::LayoutNota(codigo)) << codigo;

    // The sales and finance screens reach the dispatcher through core/.
    kv::ModalScript script;
    script.press("&OK");
    ImprimeNotaFiscal("1", "nfnum = 1", "", "", "", u'S', "", "", "", "", false, false);
    EXPECT_TRUE(script.last().text.endsWith("Não existe nada a ser impresso."));

}
