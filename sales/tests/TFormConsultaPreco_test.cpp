// The price quotation by book: base and unit prices, the eight plan columns
// with their titles and factors, the markup, the filters, and the export.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/TFormConsultaPreco.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Product 1: a box of 12, 5 % dearer than the book price of 2.00, with a
// divisor of 12 and a purchase cost of 20. Product 2: a unit with no cost and
// no stock. Product 3 has no price in book 10; product 4's box is not for sale.
struct ConsultaPreco : ::testing::Test, kv::test::BancoDeTela {
    ConsultaPreco()
    {
        CodigoEmpresa = 1;
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (10, 'VAREJO', 1)");
        tdb.exec("insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 7), (2, 'FEIJAO', 8), "
                 "(3, 'ACUCAR', 7), (4, 'SAL', 7)");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvedivunit, uvepercdifpreco, "
                 "uvedispven) values (101, 1, 'P', 'CX 12', 12, 12, 5, 'S'), (201, 2, 'P', 'UN', 1, 0, null, 'S'), "
                 "(301, 3, 'P', 'UN', 1, 1, 0, 'S'), (401, 4, 'P', 'UN', 1, 1, 0, 'N')");
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (10, 1, 2.00), "
                 "(10, 2, 5.00), (10, 4, 1.00)");
        tdb.exec("insert into est (estempparcod, estprocod, estqtde, estcustocompra) values (1, 1, 10, 20), "
                 "(1, 2, 0, 0), (1, 3, 5, 1), (1, 4, 5, 1); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        // Column 1: 120 days, factor 1.10; column 2: 7 days, factor 0 (none);
        // column 8 its own plan; the 'A' plan of column 3 does not count.
        tdb.exec("insert into plpg (plpgcod, plpgtipo, plpgcol, plpgpzmedio, plpgpercfin) values "
                 "(1, 'P', 1, 120, 1.10), (2, 'P', 2, 7, 0), (3, 'P', 8, 30, 1.5), (4, 'A', 3, 60, 2)");
    }
    ~ConsultaPreco() override { CodigoEmpresa = 0; }
    // The visible figures of each row: product, base, unit, columns 1, 2, 3, 8 and the markup.
    static QString linhas(TFormConsultaPreco &f)
    {
        QStringList r;
        for (f.Query1.First(); !f.Query1.Eof(); f.Query1.Next()) {
            QStringList l;
            for (const char *c : {"procod", "preco", "precounit", "preco1", "preco2", "preco3", "preco8", "markup"})
                l << f.Query1.FieldByName(QString::fromLatin1(c))->AsString();
            r << l.join(u'|');
        }
        return r.join(u' ');
    }
};

TEST_F(ConsultaPreco, PricesColumnsTitlesAndMarkup)
{
    TFormConsultaPreco f;
    f.EditLP.codigo->SetText(QStringLiteral("10"));
    f.tbSelecionarClick(nullptr);
    // 2.00 x 12 x 1.05 = 25.20, unit 2.10; column 1 x 1.10, column 2 without a factor
    // equals the base; column 3 has no 'P' plan; markup (25.20 - 20) / 20.
    // Product 2: no divisor gives no unit price, no cost gives markup 0.
    EXPECT_EQ(linhas(f), "1|25,2|2,1|27,72|25,2||37,8|26 2|5||5,5|5||7,5|0");
    QStringList titulos;
    for (int i = 0; i < f.DBGrid1->ColumnCount(); ++i)
        titulos << f.DBGrid1->Columns(i)->Title()->Caption();
    EXPECT_EQ(titulos.join(u'|'), "Produto|Descrição|Embalagem|Mult.|Preço Base|Preço Unit|C1 - 12|C2 - 07|||||"
                                  "|C8 - 30");
    EXPECT_EQ(f.Query1.FieldByName(QStringLiteral("preco"))->DisplayFormat(), "#,##0.00");
}

TEST_F(ConsultaPreco, FiltersNarrowTheListAndAMissingBookWarns)
{
    TFormConsultaPreco f;
    {
        kv::ModalScript script;
        script.press("OK");
        f.tbSelecionarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), "Selecione o livro de preço");
    }
    EXPECT_FALSE(f.Query1.Active());
    const struct {
        const char *marca;
        int estoque;
        const char *produtos;
    } casos[] = {
        {"", 0, "1 2"},
        {"7", 0, "1"},
        {"", 1, "1"},
        {"", 2, "2"},
    };
    for (const auto &c : casos) {
        f.EditLP.codigo->SetText(QStringLiteral("10"));
        f.EditMarcas.codigo->SetText(QString::fromLatin1(c.marca));
        f.cbEstoque->SetItemIndex(c.estoque);
        f.tbSelecionarClick(nullptr);
        QStringList produtos;
        for (f.Query1.First(); !f.Query1.Eof(); f.Query1.Next())
            produtos << f.Query1.FieldByName(QStringLiteral("procod"))->AsString();
        EXPECT_EQ(produtos.join(u' '), c.produtos) << c.marca << " " << c.estoque;
    }
    // Typed text that is no code is refused naming the filter, never taken
    // as "any" nor spliced, and a list is no one brand (not its first): the
    // list stays as it was.
    f.cbEstoque->SetItemIndex(0);
    for (const char *texto : {"7 or true", "1,2"}) {
        SCOPED_TRACE(texto);
        f.EditMarcas.codigo->SetText(QString::fromLatin1(texto));
        kv::ModalScript script;
        script.press("OK");
        f.tbSelecionarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Valor inválido para o campo \"Marcas\".");
        QStringList produtos;
        for (f.Query1.First(); !f.Query1.Eof(); f.Query1.Next())
            produtos << f.Query1.FieldByName(QStringLiteral("procod"))->AsString();
        EXPECT_EQ(produtos.join(u' '), "2");
        EXPECT_EQ(f.EditMarcas.codigo->Text(), QString::fromLatin1(texto));
    }
}

} // namespace
