// The product list of the label print screen: one row per product and
// packaging, whether the layout's view holds the product for the current
// company, the print items and the interval.

#include "core/tests/ApoioTelas.h"
#include "printing/labels/ListaImprEtiq.h"

#include <gtest/gtest.h>

namespace {

struct ListaEtiquetasProduto : ::testing::Test, kv::test::BancoDeTela {
    ListaEtiquetasProduto()
    {
        CodigoEmpresa = 10;
        // Product 7 is held by company 10, product 8 by company 20 only.
        tdb.exec("insert into pro (procod, prodes) values (7, 'OLEO'), (8, 'SABAO');"
                 "insert into est (estprocod, estempparcod) values (7, 10), (8, 20)");
    }
    ~ListaEtiquetasProduto() override { CodigoEmpresa = 0; }
    static QStringList linhas(const kv::ListaImprEtiq &lista)
    {
        QStringList r;
        for (const kv::LinhaImprEtiq &l : lista.Linhas())
            r << QStringLiteral("%1/%2 %3 x%4").arg(l.procod).arg(l.uvecod).arg(l.presente).arg(l.qtde);
        return r;
    }
    kv::ListaImprEtiq lista;
};

TEST_F(ListaEtiquetasProduto, OneRowPerProductAndPackagingMarkedByTheCurrentCompanysView)
{
    lista.Adiciona(7, 1, 2, "sd.vw_etiq_produto");
    lista.Adiciona(8, 3, 1, "SD.VW_ETIQ_PRODUTO");          // another company's product
    lista.Adiciona(7, 2, 5, "vw_nao_existe; select 1");     // not a view: absent, runs nothing
    lista.Adiciona(7, 1, 4, "sd.vw_etiq_produto");          // same pair: the later count
    EXPECT_EQ(linhas(lista), (QStringList{"7/1 S x4", "8/3  x1", "7/2  x5"}));

    // The print goes by product code in list order; the print keeps the
    // later count of a code listed twice.
    const QList<TZebraItem> itens = lista.Itens();
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].Codigo, "7");
    EXPECT_EQ(itens[0].Copias, 4);
    EXPECT_EQ(itens[2].Codigo, "7");
    EXPECT_EQ(itens[2].Copias, 5);

    lista.Exclui(1);
    lista.Exclui(9);
    EXPECT_EQ(linhas(lista), (QStringList{"7/1 S x4", "7/2  x5"}));
}

TEST(IntervaloEtiquetas, SecondsBecomeMillisecondsAndWhatIsNotANumberIsOneSecond)
{
    const struct {
        const char *texto;
        int ms;
    } casos[] = {{"", 1000}, {"  ", 1000}, {"2", 2000}, {"0", 0}, {"1,5", 1000}, {"abc", 1000}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::IntervaloEtiquetasMs(c.texto), c.ms) << c.texto;
}

} // namespace
