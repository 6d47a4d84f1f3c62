// The entry row of the counter order: the product found by code, reference
// or barcode, its price row with the tax presence the counter refuses
// without, the question about an item already in the order, and the line's
// final value with the ST the server gives for that line, without IPI.

#include "core/tests/ApoioBusca.h"
#include "sales/counter_order/EntradaItemBalcao.h"
#include "sales/counter_order/TFormPVBuscaPro.h"
#include "sales/tests/ApoioItensPV.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kv::CampoPedidoPV;

class EntradaBalcaoTest : public kv::test::ItensPVTest
{
protected:
    EntradaBalcaoTest()
    {
        // Product 8 has an ICMS rule of its own without tax substitution.
        tdb.exec(R"(
insert into gt (gtcod, gtdes, gtaliqicms) values (21, 'TRIBUTADO SEM ST', 18);
insert into pro (procod, prodes, proref, promarcascod, proncm, proembmaster) values
  (8, 'FARINHA TIO 1KG', 'R8', 1, '11010010', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult, uvedivunit, uvepesobruto,
                 uvedispven, uvepermitirvendafracionada) values (81, 8, 'P', 'PACOTE', 'PC', '7900', 1, 1, 1, 'S', 'N');
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estdispven, estcstpiscofinscod, estcalcdebcred)
  values (10, 8, 50, 5, 'S', '01', 'S');
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc, precoaum) values (5, 8, 4, 0, 0);
insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod)
  values (1, 'SP', 'SP', 8, 21);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        pedido.Config.Canal = QStringLiteral("BL");
    }

    void digita(const QString &modo, const QString &texto, const QString &embalagem = {})
    {
        balcao.LimpaEntrada();
        balcao.ModoBusca = modo;
        balcao.Entrada.ProCod = texto;
        balcao.Entrada.UVECod = embalagem;
        balcao.EditProCodExit();
    }

    kv::EntradaItemBalcao balcao{pedido, totais};
};

TEST_F(EntradaBalcaoTest, ProductFoundByCodeReferenceOrBarcodeFillsTheRowAndItsFinalValue)
{
    const struct {
        const char *modo, *texto, *produto, *embalagem, *un, *vlFinal;
    } casos[] = {
        // One barcode of one packaging: the unit of product 1, priced a unit,
        // its ST of 1,00 (1,40 x 18 % - 1,00 x 18 % = 0,072) on the line.
        {"C.B.", "7892", "1", "12", "UN", "1,07"},
        {"Ref.", "R8", "8", "81", "PC", "4,00"},
        {"Pro.", "8", "8", "81", "PC", "4,00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modo);
        kv::ModalScript script;
        digita(QString::fromLatin1(c.modo), QString::fromLatin1(c.texto));
        EXPECT_TRUE(script.shown().empty());
        const kv::EntradaItemTexto &e = balcao.Entrada;
        EXPECT_EQ(e.ProCod, c.produto);
        EXPECT_EQ(e.UVECod, c.embalagem);
        EXPECT_EQ(e.Un, c.un);
        EXPECT_EQ(e.Qtde, "1");
        EXPECT_EQ(e.PviVlFinal, c.vlFinal);
        // The counter's line has neither IPI nor the separate ST figures.
        EXPECT_TRUE(e.PviVlIPI.isEmpty());
        EXPECT_TRUE(e.PviVlST.isEmpty());
        // A loaded price goes on to the applied percentage.
        EXPECT_EQ(pedido.Foco, CampoPedidoPV::InfoAdicional);
    }
}

TEST_F(EntradaBalcaoTest, SeveralSellablePackagingsOpenTheSearchOnTheTypedText)
{
    kv::ModalScript script;
    QString coluna, texto;
    script.answer(kv::ModalAnswer::with<TFormPVBuscaPro>([&](TFormPVBuscaPro &f) {
        coluna = f.ColunaBusca;
        texto = f.TextoBusca;
        apoiobusca::teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
    }));
    digita(QStringLiteral("Ref."), QStringLiteral("R7"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(coluna, "proref");
    EXPECT_EQ(texto, "R7");
    // Nothing taken: the code is cleared and waits.
    EXPECT_TRUE(balcao.Entrada.ProCod.isEmpty());
    EXPECT_EQ(pedido.Foco, CampoPedidoPV::ProCod);
}

TEST_F(EntradaBalcaoTest, AProductWithoutTaxRulesSaysWhatIsMissingAndClearsTheCode)
{
    const struct {
        const char *produto, *embalagem, *mensagem;
    } casos[] = {
        {"3", "31", "Produto sem Tributação ICMS.\nEstado :SP\nNCM:    25010020"},
        {"4", "41", "Produto sem Tributação Federal."},
        {"5", "51", "Produto sem NCM."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.produto);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        digita(QStringLiteral("Pro."), QString::fromLatin1(c.produto), QString::fromLatin1(c.embalagem));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(balcao.Entrada.ProCod.isEmpty());
        EXPECT_TRUE(balcao.Entrada.PviVlFinal.isEmpty());
    }
}

TEST_F(EntradaBalcaoTest, TheSameProductAndPackagingAgainAsksWhatToDo)
{
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun, "
             "pviuvemult, pviqtde, pviqtdeate, pvivltab, pvivlven, pvivltotal) values "
             "(10, 900, 1, 8, 81, 'PACOTE', 'PC', 1, 3, 3, 4, 3.5, 10.5)");
    abre(900);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        digita(QStringLiteral("Pro."), QStringLiteral("8"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Registro já existente. O que deseja fazer?");
    }
    // The stored item comes back into the row to be typed over.
    EXPECT_EQ(balcao.Entrada.VlVenda, "3,50");
    EXPECT_EQ(balcao.Entrada.Qtde, "3");
    EXPECT_EQ(pedido.Foco, CampoPedidoPV::VlVenda);
}

TEST_F(EntradaBalcaoTest, ASaleValueBelowTheTableShowsItsPercentageAndTheLineWithItsST)
{
    digita(QStringLiteral("Pro."), QStringLiteral("1"), QStringLiteral("11"));
    kv::EntradaItemTexto &e = balcao.Entrada;
    ASSERT_EQ(e.VlProduto, "12,00");
    const struct {
        const char *produto, *embalagem, *tabela, *venda, *qtde, *percentual, *unitario, *vlFinal;
    } casos[] = {
        // 3 boxes at 9,99: line 29,97; ST 29,97 x 1,4 x 18 % - 29,97 x 18 %
        // = 2,15784, so 32,13 to the cent.
        {"1", "11", "12,00", "9,99", "3", "16,75", "0,83", "32,13"},
        // 7 boxes at 11,50: line 80,50, ST 5,796: 86,30.
        {"1", "11", "12,00", "11,50", "7", "4,17", "0,96", "86,30"},
        // No tax substitution: the plain line value.
        {"8", "81", "4,00", "3,90", "3", "2,50", "3,90", "11,70"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.produto) + "/" + c.venda);
        digita(QStringLiteral("Pro."), QString::fromLatin1(c.produto), QString::fromLatin1(c.embalagem));
        ASSERT_EQ(e.VlProduto, c.tabela);
        e.Qtde = QString::fromLatin1(c.qtde);
        balcao.EditQtdeKeyUp(false);
        e.VlVenda = QString::fromLatin1(c.venda);
        balcao.SaiValorVenda();
        EXPECT_EQ(e.PercDescAplicado, c.percentual);
        EXPECT_EQ(e.VlUnit, c.unitario);
        EXPECT_EQ(e.PviVlFinal, c.vlFinal);
    }

    // The percentage typed gives the sale value back, and the line follows.
    digita(QStringLiteral("Pro."), QStringLiteral("8"), QStringLiteral("81"));
    e.Qtde = QStringLiteral("2");
    e.PercDescAplicado = QStringLiteral("-10");
    balcao.SaiPercentualAplicado();
    EXPECT_EQ(e.VlVenda, "4,40");
    EXPECT_EQ(e.PviVlFinal, "8,80");
    // Without a product nothing moves.
    balcao.LimpaEntrada();
    e.VlVenda = QStringLiteral("5");
    balcao.SaiValorVenda();
    EXPECT_TRUE(e.PercDescAplicado.isEmpty());
    EXPECT_TRUE(e.PviVlFinal.isEmpty());
}

} // namespace

// A quantity-discount band sets the sale value; a quantity that leaves every
// band puts back the product value and shows the percentage as the counter
// shows it, with four decimals.
TEST_F(EntradaBalcaoTest, AQuantityLeavingEveryBandResetsThePercentageToFourDecimals)
{
    tdb.exec(R"(
insert into descqtde (dqcod, dqsta, dqdtini, dqdtfim, dqprocod, dquvecod)
  values (3, 'A', current_date - 1, current_date + 1, 8, 81);
insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, dqivl) values (3, 10, 99, 10, 0);
)");
    digita(QStringLiteral("Pro."), QStringLiteral("8"), QStringLiteral("81"));
    kv::EntradaItemTexto &e = balcao.Entrada;
    ASSERT_EQ(e.VlProduto, "4,00");
    const struct {
        const char *qtde, *percentual, *venda, *faixa;
    } passos[] = {
        {"10", "10,00", "3,60", "3"},
        {"9", "0,0000", "4,00", ""},
    };
    for (const auto &p : passos) {
        SCOPED_TRACE(p.qtde);
        e.Qtde = QString::fromLatin1(p.qtde);
        balcao.EditQtdeKeyUp(false);
        EXPECT_EQ(e.PercDescAplicado, p.percentual);
        EXPECT_EQ(e.VlVenda, p.venda);
        EXPECT_EQ(e.DescQtdeCod, p.faixa);
    }
}
