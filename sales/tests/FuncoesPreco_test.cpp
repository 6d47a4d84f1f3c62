// The server's price functions, called the way the screens call them:
// untyped NULL arguments, a code or a LIKE pattern as the product filter,
// and the promotion join the order screens build.

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using kv::test::TestDatabase;

// Book 10 of company 1 prices products 1 and 2; book 20 prices product 1.
// Product 1 sells a unit, a box of 12 (5 % dearer) and a box of 6 that is
// not for sale; product 3 has no price in any book.
struct FuncoesPreco : ::testing::Test {
    TestDatabase tdb;
    FuncoesPreco()
    {
        tdb.exec("insert into conf (confempparcod, conflpcod) values (1, 10)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (10, 'VAREJO', 1), (20, 'ATACADO', 1)");
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ TIPO 1'), (2, 'FEIJAO PRETO'), "
                 "(3, 'ACUCAR')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvepercdifpreco, uvedispven) values "
                 "(101, 1, 'P', 1, null, 'S'), (102, 1, 'A', 12, 5, 'S'), (103, 1, 'A', 6, 0, 'N'), "
                 "(201, 2, 'P', 1, 0, 'S'), (301, 3, 'P', 1, 0, 'S')");
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc, precoaum) values "
                 "(10, 1, 2.00, 3, 1), (10, 2, 5.00, null, null), (20, 1, 3.00, null, null)");
        tdb.exec("insert into est (estempparcod, estprocod, estaliqipi) values (1, 1, 10), (1, 2, 0)");
        tdb.exec("insert into plpg (plpgcod, plpgtipo, plpgpercfin) values (7, 'P', 1.10), (8, 'P', 0)");
    }
    // The rows of a call as "product:packaging:table:sale:promotion", in order.
    QString precos(const QString &chamada) const
    {
        return tdb.scalar("select string_agg(concat_ws(':', fprprocod, fprembcod, fprvltab, fprvlven, fprpromcod), "
                          "' ' order by fprprocod, fprembcod) from "
                          + chamada);
    }
};

TEST_F(FuncoesPreco, PriceRowsPerSellablePackagingFilteredAndLimited)
{
    const struct {
        const char *chamada;
        const char *esperado;
    } casos[] = {
        // Untyped NULLs resolve; the box of 12 is 2.00 x 12 x 1.05; the box not for sale is left out.
        {"f_preco(10, null, null, null, null, null, null)",
         "1:101:2.0000:2.0000:0 1:102:25.2000:25.2000:0 2:201:5.0000:5.0000:0"},
        {"f_preco(10, null, null, null, null)",
         "1:101:2.0000:2.0000:0 1:102:25.2000:25.2000:0 2:201:5.0000:5.0000:0"},
        // A code, a pattern over the description, a limit counting products.
        {"f_preco(10, null, null, null, null, '2', null)", "2:201:5.0000:5.0000:0"},
        {"f_preco(10, null, null, null, null, '%FEIJ%', 200)", "2:201:5.0000:5.0000:0"},
        {"f_preco(10, null, null, null, null, '%', 1)", "1:101:2.0000:2.0000:0 1:102:25.2000:25.2000:0"},
        // Another book, and a book nobody priced product 3 in.
        {"f_preco(20, null, null, null, null, null, null)", "1:101:3.0000:3.0000:0 1:102:37.8000:37.8000:0"},
        {"f_preco(10, null, null, null, null, '3', null)", ""},
        // The plan's financial factor; a factor of 0 leaves the price.
        {"f_preco(10, null, null, 7, null, '2', null)", "2:201:5.0000:5.5000:0"},
        {"f_preco(10, null, null, 8, null, '2', null)", "2:201:5.0000:5.0000:0"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(precos(QString::fromLatin1(c.chamada)), QString::fromLatin1(c.esperado)) << c.chamada;

    EXPECT_EQ(tdb.scalar("select concat_ws(':', fprlpcod, fprpercdesctab, fprpercaumtab, round(fprindiceipi, 2)) "
                         "from f_preco(10, null, null, null, null, '1', null) where fprembcod = 101"),
              "10:3:1:0.10");
}

TEST_F(FuncoesPreco, BasePricesOfEveryBook)
{
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws(':', fprbaselpcod, fprbaseprocod, fprbaseembcod, fprbasevl1), "
                         "' ' order by fprbaselpcod, fprbaseprocod, fprbaseembcod) from f_preco_base()"),
              "10:1:101:2.0000 10:1:102:25.2000 10:2:201:5.0000 20:1:101:3.0000 20:1:102:37.8000");
}

TEST_F(FuncoesPreco, BookChainOfRepresentativeCustomerAndLocality)
{
    tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (25, 'ESPECIAL', 2), (30, 'CENTRO', 1), "
             "(40, 'REPRESENTANTE', 1)");
    tdb.exec("insert into loc (loccod, locdes, loclpcod) values (5, 'CENTRO', 30), (6, 'SEM LIVRO', null)");
    tdb.exec("insert into cli (cliparcod, clilpcod, cliloccod) values (50, 20, 5), (51, null, 5), (52, 0, 6)");
    tdb.exec("insert into rca (rcaparcod, rcalpcod) values (60, 40), (61, null)");
    tdb.exec("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (50, 2, 25)");
    const struct {
        const char *chamada;
        const char *livro;
    } casos[] = {
        {"f_retorna_livro(60, 50)", "40"},  // the representative's special book first
        {"f_retorna_livro(61, 50)", "20"},  // then the customer's
        {"f_retorna_livro(61, 51)", "30"},  // then the locality's
        {"f_retorna_livro(null, 52)", "0"},
        {"f_livro_do_cliente(50)", "20"},
        {"f_livro_do_cliente(51)", "0"},
        {"f_livro_do_cliente(50, 2)", "25"},  // the book registered for the company
        {"f_livro_do_cliente(50, 1)", "10"},  // else the company's default book
    };
    for (const auto &c : casos)
        EXPECT_EQ(tdb.scalar(QStringLiteral("select ") + QString::fromLatin1(c.chamada)), QString::fromLatin1(c.livro))
            << c.chamada;
    // Without a book, f_preco prices by the chain.
    EXPECT_EQ(precos("f_preco(null, 61, 50, null, null, '1', null)"), "1:101:3.0000:3.0000:0 1:102:37.8000:37.8000:0");
}

TEST_F(FuncoesPreco, HighestPriorityActivePromotionPricesTheProduct)
{
    // A general 5 % off everything; 10 % off product 2 for everyone; a fixed
    // 4.00 for product 2 for customer 50 only; and an expired and an inactive
    // promotion that must be ignored.
    tdb.exec("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, promtipovalor, "
             "promvalor, promcliparcod) values "
             "(1, 'GERAL', 'A', current_date, current_date, 'G', 'P', 5, null), "
             "(2, 'FEIJAO', 'A', current_date - 1, current_date + 1, 'P', 'P', 0, null), "
             "(3, 'CLIENTE', 'A', current_date, current_date, 'P', 'F', 0, 50), "
             "(4, 'VENCIDA', 'A', current_date - 9, current_date - 1, 'G', 'P', 50, null), "
             "(5, 'INATIVA', 'I', current_date, current_date, 'G', 'P', 50, null)");
    tdb.exec("insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) values "
             "(2, 2, 201, 10), (3, 2, 201, 4.00)");
    const char *definicao = " as (popprocod integer, popcod integer, popprioridade integer, valor_promo numeric, "
                            "popdescricao varchar(254), pop_tipo integer, popuvecod integer)";
    // One row per product and packaging.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select string_agg(concat_ws(':', popprocod, popuvecod, popcod, popprioridade, "
                                        "valor_promo, pop_tipo), ' ' order by popprocod, popuvecod) "
                                        "from f_retorna_left_join_promocao('', 0, 50, 0, 1)")
                         + QString::fromLatin1(definicao)),
              "1:101:1:0:5:0 1:102:1:0:5:0 1:103:1:0:5:0 2:201:3:8:4.00:1 3:301:1:0:5:0");
    EXPECT_EQ(precos("f_preco(10, null, 50, null, null, null, null)"),
              "1:101:2.0000:1.9000:1 1:102:25.2000:23.9400:1 2:201:5.0000:4.0000:3");
    // Product 2 for another customer: the item promotion set for its packaging.
    EXPECT_EQ(precos("f_preco(10, null, 51, null, null, '2', null)"), "2:201:5.0000:4.5000:2");

    // The join the order screens append opens on the function.
    const int empresa = CodigoEmpresa;
    CodigoEmpresa = 1;
    const QString join = ::MontaJoinPromocao(QStringLiteral("V"), QString(), QStringLiteral("50"), QString());
    CodigoEmpresa = empresa;
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws(':', procod, uvessegcod, popcod), ' ' order by procod, "
                         "uvessegcod) from pro join uve on uveestprocod = procod and uveestempparcod = 1"
                         + join),
              "1:101:1 1:102:1 1:103:1 2:201:3");
}

}  // namespace
