// The packaging and supplier kinds and their stored letters.

#include "registers/TiposProduto.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TiposProduto, KindsAndTheirLettersBothWays)
{
    EXPECT_EQ(TipoEmbalagemParaTexto(TTipoEmbalagem::Principal), "P");
    EXPECT_EQ(TipoEmbalagemParaTexto(TTipoEmbalagem::Alternativa), "A");
    EXPECT_EQ(TipoEmbalagemParaTexto(TTipoEmbalagem(7)), "");
    EXPECT_EQ(TipoFPEParaTexto(TTipoFPE::Alternativo), "A");
    EXPECT_EQ(TipoFPEParaTexto(TTipoFPE(-1)), "");
    EXPECT_EQ(TipoFPEParaInteiro(TTipoFPE::Alternativo), 1);
    EXPECT_EQ(TipoFPEParaInteiro(TTipoFPE(5)), -1);

    struct Texto {
        const char *letra;
        TTipoFPE tipo;
        bool encontrado;
    } textos[] = {{"P", TTipoFPE::Principal, true}, {"a", TTipoFPE::Alternativo, true},
                  {"X", TTipoFPE::Principal, false}, {"", TTipoFPE::Principal, false},
                  {"PA", TTipoFPE::Principal, false}};
    for (const Texto &t : textos) {
        bool encontrado = !t.encontrado;
        EXPECT_EQ(TextoParaTipoFPE(QString::fromLatin1(t.letra), encontrado), t.tipo) << t.letra;
        EXPECT_EQ(encontrado, t.encontrado) << t.letra;
    }
    for (int i : {-1, 0, 1, 2}) {
        bool encontrado = false;
        EXPECT_EQ(InteiroParaTipoFPE(i, encontrado), i == 1 ? TTipoFPE::Alternativo : TTipoFPE::Principal) << i;
        EXPECT_EQ(encontrado, i == 0 || i == 1) << i;
    }
}

} // namespace
