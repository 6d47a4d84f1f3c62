// Order prices over a small fixture of a book, its channel price tables,
// payment plans, a customer's special plan and two promotions; the discount
// limits; the price explanation dialog.

#include "core/RotinasDominio.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/pricing/TFormDuvida.h"

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// The product look-up of the retail screens in company 10: the lookup
// expression over the plan's column joined from the channel's table, for one
// packaging segment (any, when 0) of the book.
kv::Decimal precoConsultaRetalho(const kv::test::TestDatabase &tdb, const QString &canal, int cliente, int livro,
                                 int plano, int rca, int segmento = 0, int cobranca = 0)
{
    const int coluna = ColunaPrecoPlano(cliente, plano);
    return kv::Decimal::fromString(tdb.scalar(
        ExpressaoPrecoPromocao(QStringLiteral("tp_preco_venda_telem"), coluna)
            .replace(QStringLiteral(" case "), QStringLiteral("select case "))
            .replace(QStringLiteral(" as valor "), QString())
        + QStringLiteral(" from tabelas_preco join (") + SQLPrecosColuna(canal, cliente, livro, coluna)
        + QStringLiteral(") as t on t.tp_cl_procod = tp_pro_codigo join pro on procod = tp_pro_codigo"
                         " join uve on uveestprocod = procod and uveestempparcod = 10 and uvessegcod = t.tp_cl_ssegcod")
        + MontaJoinPromocao(canal, QString::number(plano), QString::number(cliente), QString::number(rca),
                            QString::number(livro), QString::number(cobranca))
        + QStringLiteral(" where tp_lp_codigo = %1 and %2 in (0, uvessegcod)").arg(livro).arg(segmento)));
}

// Book 5 ("LIVRO CINCO") has columns 1 (3 extension days) and 2; column 3
// exists but is not in the book. Plan 7 ("PRAZO 30") selects column 2, plan
// 8 ("A VISTA") column 1. Customer 50 is a contributor of book 5 with a
// special plan 7 in column 3 (4 days, 5 % off); 51 is not a contributor;
// 52 gets the book through its locality. Representative 60 has book 5 as
// his special book. Product 1 sells boxes of 12 (segment 101, 5 % dearer);
// promotions: 10 % off under representative 61, a fixed 30.00 a unit under
// 62.
struct PrecoPedido : kv::test::SessaoTest {
    PrecoPedido()
    {
        tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30), "
                 "(3, 'ESPECIAL', 45)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10)");
        tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod, lpclpprorrog) values (5, 1, 3), (5, 2, null)");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio) values (7, 'PRAZO 30', 2, 30), "
                 "(8, 'A VISTA', 1, 0)");
        tdb.exec("insert into par (parcod, pardes) values (50, 'CLIENTE CONTRIBUINTE'), "
                 "(51, 'CLIENTE NAO CONTRIB'), (52, 'CLIENTE DO CENTRO'), (60, 'RCA ESPECIAL')");
        tdb.exec("insert into loc (loccod, locdes, loclpcod) values (3, 'CENTRO', 5)");
        tdb.exec("insert into cli (cliparcod, clicontricms, clilpcod, cliloccod) values (50, 'S', 5, null), "
                 "(51, 'N', 5, null), (52, null, null, 3)");
        tdb.exec("insert into rca (rcaparcod, rcalpcod) values (60, 5), (61, null), (62, null)");
        tdb.exec("insert into clipp (clippcliparcod, clippppcod, clippclpcod, clippprorrog, clippdesc) values "
                 "(50, 7, 3, 4, 5)");
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvepercdifvv) values (101, 1, 'P', 12, 5)");
        tdb.exec("insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult, uvepercdifvv) values "
                 "(9101, 1, 10, 101, 12, 5)");
        tdb.exec(
            "insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda_telem, "
            "tp_preco_venda_balcao, tp_preco_venda_forca, tp_desconto_produto) values (5, 1, 'S', 2, 2.5, 2.2, 3)");
        tdb.exec("insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2, tp_cl_3) values "
                 "(5, 1, 101, 20, 24, 22)");
        tdb.exec("insert into tp_tl_ncontr (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2, tp_cl_3) "
                 "values (5, 1, 101, 21, 25.2, 23)");
        tdb.exec("insert into tp_bl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2, tp_cl_3) values "
                 "(5, 1, 101, 26, 30, 28)");
        tdb.exec("insert into tp_av_ncontr (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1) values "
                 "(5, 1, 101, 19.5)");
        tdb.exec("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, promtipovalor, "
                 "promrcaparcod) values (1, 'PROMO DEZ', 'A', current_date, current_date, 'P', 'P', 61), "
                 "(2, 'PROMO FIXA', 'A', current_date, current_date, 'P', 'F', 62)");
        tdb.exec("insert into promocaoi (promipromcod, promiprocod, promivalor) values (1, 1, 10), (2, 1, 30)");
    }
    QString precoConsulta(const QString &canal, int cliente, int plano, int rca)
    {
        return precoConsultaRetalho(tdb, canal, cliente, 5, plano, rca).toString(2);
    }
};

TEST_F(PrecoPedido, ColumnsAndExtensionDaysOfAPlan)
{
    const struct {
        int cliente, plano;
        int coluna, prorrog;
    } casos[] = {
        {50, 7, 3, 4},  // the special plan's column wins, though book 5 lacks it
        {51, 7, 2, 0},  // neither the special plan nor the book carries days
        {51, 8, 1, 3},  // the book's days of the plan's column
    };
    for (const auto &c : casos) {
        EXPECT_EQ(ColunaPrecoPlano(c.cliente, c.plano), c.coluna) << c.cliente << " " << c.plano;
        const TColunaProrrogacao r = ColunaEProrrogacaoPlano(c.cliente, c.plano, 5);
        EXPECT_EQ(r.clpcod, c.coluna) << c.cliente << " " << c.plano;
        EXPECT_EQ(r.prorrog, c.prorrog) << c.cliente << " " << c.plano;
    }
    const TColunaProrrogacao semPlano = ColunaEProrrogacaoPlano(50, 9, 5);
    EXPECT_EQ(semPlano.clpcod, 0);
    EXPECT_EQ(semPlano.prorrog, 0);
}

// A price statement names the plan's column: an order without a plan, or a
// plan that selects no column, is refused with the user's words before any
// statement is built, never as the server's "column tp_cl_0 does not exist".
TEST_F(PrecoPedido, NoPlanOrAPlanWithoutAColumnIsRefusedBeforeAnyPriceStatement)
{
    tdb.exec("insert into plpg (plpgcod, plpgdes, plpgpzmedio) values (10, 'SEM COLUNA', 0)");
    const struct {
        int cliente, plano;
        const char *mensagem;
    } casos[] = {
        {51, 0, "Informe o Plano de Pagamento."},
        {51, 9, "O plano de pagamento 9 não está cadastrado."},
        {51, 10, "O plano de pagamento 10 - SEM COLUNA não tem coluna de preço: informe a Coluna do plano em "
                 "\"Manutenção de Planos de Pagamento\"."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.plano);
        try {
            ColunaPrecoPlano(c.cliente, c.plano);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
    // The customer's special column serves a plan without one of its own.
    tdb.exec("insert into clipp (clippcliparcod, clippppcod, clippclpcod) values (51, 10, 2)");
    EXPECT_EQ(ColunaPrecoPlano(51, 10), 2);

    // No statement names a column that is not there.
    const QString semColuna = QStringLiteral("Nenhuma coluna de preço para o plano de pagamento: informe o plano e a "
                                             "sua Coluna.");
    const std::function<void()> chamadas[] = {
        [] { SQLPrecosColuna(QStringLiteral("BL"), 51, 5, 0); },
        [] { ExpressaoPrecoPromocao(QStringLiteral("tp_preco_venda_balcao"), 0); },
        [] { PrecoColuna(5, 1, 101, QStringLiteral("tp_bl"), 0); },
        [] { PrecoItemPedido(QStringLiteral("BL"), 51, 5, true, 0, 10, 101, 1, 0); },
    };
    for (const auto &chamada : chamadas) {
        try {
            chamada();
            ADD_FAILURE() << "a statement was built without a column";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), semColuna);
        }
    }
}

TEST_F(PrecoPedido, ChannelTableOfContributorsAndNonContributors)
{
    EXPECT_EQ(SQLPrecosColuna(QStringLiteral("TL"), 51, 5, 2),
              " select tp_cL_lpcod,tp_cL_procod,tp_cL_ssegcod,tp_cl_2 from tp_TL_ncontr where tp_cl_lpcod =5");
    EXPECT_EQ(SQLPrecosColuna(QStringLiteral("TL"), 52, 5, 2),
              " select tp_cL_lpcod,tp_cL_procod,tp_cL_ssegcod,tp_cl_2 from tp_TL where tp_cl_lpcod =5");
    const struct {
        const char *canal;
        int cliente, coluna;
        const char *preco;
    } casos[] = {{"TL", 50, 2, "24"}, {"TL", 51, 2, "25.2"}, {"TL", 52, 1, "20"}, {"BL", 50, 3, "28"}};
    for (const auto &c : casos) {
        const QString tabela = kv::TabelaPrecosCanal(QString::fromLatin1(c.canal), c.cliente);
        EXPECT_EQ(PrecoColuna(5, 1, 101, tabela, c.coluna), d(c.preco)) << c.canal << c.cliente;
        // Without a promotion the item is priced by the column.
        EXPECT_EQ(PrecoItemPedido(QString::fromLatin1(c.canal), c.cliente, 5, true, 0, 7, 101, 1, c.coluna), d(c.preco))
            << c.canal << c.cliente;
    }
    // No row, or no price in the column, is no price, not 0.
    EXPECT_EQ(PrecoColuna(5, 1, 999, QStringLiteral("tp_tl"), 1), std::nullopt);
    EXPECT_EQ(PrecoColuna(5, 1, 101, QStringLiteral("tp_av_ncontr"), 2), std::nullopt);
    EXPECT_EQ(PrecoItemPedido(QStringLiteral("AV"), 51, 5, true, 0, 7, 101, 1, 2), std::nullopt);
    EXPECT_EQ(PrecoItemPedido(QStringLiteral("TL"), 50, 5, true, 0, 7, 999, 1, 1), std::nullopt);
    // A channel or table that is not a plain code never reaches the server.
    EXPECT_THROW(kv::TabelaPrecosCanal(QStringLiteral("TL; drop table pv"), 50), Exception);
    EXPECT_THROW(PrecoColuna(5, 1, 101, QStringLiteral("tp_tl where 1=1 --"), 1), Exception);
}

TEST_F(PrecoPedido, PromotionsPriceTheItemAndTheLookupAlike)
{
    const struct {
        int rca;
        const char *item;      // PrecoItemPedido, promotion asked
        const char *consulta;  // the look-up expression
    } casos[] = {
        {61, "22.68", "22.68"},   // 0.9 x (2.00 x 12 x 1.05) in both
        {62, "360", "360.00"},    // a fixed 30.00 a unit, for the box of 12
        {0, "20", "20.00"},       // no promotion: the column price
    };
    for (const auto &c : casos) {
        EXPECT_EQ(PrecoItemPedido(QStringLiteral("TL"), 52, 5, true, c.rca, 8, 101, 1, 1), d(c.item)) << c.rca;
        EXPECT_EQ(precoConsulta(QStringLiteral("TL"), 52, 8, c.rca), c.consulta) << c.rca;
    }
    // Not asked for, a promotion gives the book's channel price per unit.
    EXPECT_EQ(PrecoItemPedido(QStringLiteral("TL"), 52, 5, false, 61, 8, 101, 1, 1), d("2"));
    EXPECT_EQ(PrecoItemPedido(QStringLiteral("BL"), 52, 5, false, 62, 8, 101, 1, 1), d("2.5"));
}

TEST_F(PrecoPedido, RepricingSetsEveryLineToItsColumnPriceAndKeepsALineWithoutOne)
{
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pvivv) values "
             "(10, 800, 1, 1, 101, 1), (10, 800, 2, 1, 999, 1)");
    TQuery q;
    q.SetDatabase(&database);
    q.SQL.SetText(QStringLiteral("select * from pvi where pvipvcod = 800 order by pviseq"));
    q.SetCachedUpdates(true);
    TDataSource fonte;
    fonte.SetDataSet(&q);
    q.Open();
    // Customer 50's plan 7 selects the special column 3 of the TL table.
    ReprecificaItensPedido(&fonte, 50, 7, QStringLiteral("TL"));
    EXPECT_FALSE(q.ControlsDisabled());
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("pvivv"))->AsDecimal(), d("22"));
    q.Next();
    // Segment 999 has no price in the book: the line keeps its value.
    EXPECT_EQ(q.FieldByName(QStringLiteral("pvivv"))->AsDecimal(), d("1"));
    EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(PrecoPedido, ItemDiscountWithinTheLimit)
{
    const struct {
        int cliente;
        const char *digitado;
        bool usaDescontoPedido;
        bool permitido;
    } casos[] = {
        // Special plan of 5 %, whatever the book's 3 % and the classes' 8 %.
        {50, "5.00", false, true},
        {50, "5.01", false, false},
        {50, "5.01", true, false},
        // No special plan: the largest of book 3 %, order RCA 8 %, user RCA 4 %.
        {51, "8.00", false, true},
        {51, "8.01", false, false},
        // The customer's own order discount of 9 % when he uses it.
        {51, "9.00", true, true},
        {51, "9.01", true, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DescontoItemPermitido(c.cliente, 7, 5, 1, d(c.digitado), d("5"), d("8"), d("4"), d("9"),
                                        c.usaDescontoPedido),
                  c.permitido)
            << c.cliente << " " << c.digitado << " " << c.usaDescontoPedido;

    EXPECT_TRUE(DescontoClientePermitido(false, d("50"), d("2")));
    EXPECT_TRUE(DescontoClientePermitido(true, d("2"), d("2")));
    EXPECT_FALSE(DescontoClientePermitido(true, d("2.01"), d("2")));
}

TEST_F(PrecoPedido, PriceExplanationPanels)
{
    const struct Caso {
        const char *nome;
        int rca, rcaPromocao, cliente, plano;
        const char *canal;
        QStringList livro, promocao, coluna, info, preco;
    } casos[] = {
        {"special book, special plan column missing from the book",
         60,
         0,
         50,
         7,
         "TL",
         {"Livro especial 5 - LIVRO CINCO obtido através do RCA 60 - RCA ESPECIAL", "Canal : Telemarketing. ",
          "Preço obtido no livro: 2,00", ""},
         {},
         {"Coluna 3 - ESPECIAL obtida através do Plano especial 7 - PRAZO 30 do Cliente 50 - CLIENTE CONTRIBUINTE",
          "Multiplicador: 12", "Preço obtido na coluna: 22,00", ""},
         {"A coluna 3 utilizada pelo plano não foi encontrada no livro: 5", "Os preços podem aparecer zerados."},
         {"Preço Final: 22,00", ""}},
        {"locality's book and a promotion",
         0,
         61,
         52,
         8,
         "BL",
         {"Livro 5 - LIVRO CINCO obtido através da Localidade 3 - CENTRO", "Canal : Balcão. ",
          "Preço obtido no livro: 2,50", ""},
         {"Promoção encontrada: 1 - PROMO DEZ", "Multiplicador: 12", "Perc. Dif. Embalagem: 5,00",
          "Perc. Desc. Promoção: 10,00", "Preço obtido na Promoção: 28,35", ""},
         {},
         {},
         {"Preço Final: 28,35", ""}},
        {"a fixed price: the final price is the order's",
         0,
         62,
         52,
         8,
         "TL",
         {"Livro 5 - LIVRO CINCO obtido através da Localidade 3 - CENTRO", "Canal : Telemarketing. ",
          "Preço obtido no livro: 2,00", ""},
         {"Promoção encontrada: 2 - PROMO FIXA", "Multiplicador: 12", "Perc. Dif. Embalagem: 5,00",
          "Perc. Desc. Promoção: 360,00", "Preço obtido na Promoção: 360,00", ""},
         {},
         {},
         {"Preço Final: 360,00", ""}},
        {"customer's book, the plan's column",
         0,
         0,
         51,
         8,
         "AV",
         {"Livro 5 - LIVRO CINCO obtido através do Cliente 51 - CLIENTE NAO CONTRIB", "Canal : Força de Vendas. ",
          "Preço obtido no livro: 2,20", ""},
         {},
         {"Coluna 1 - A VISTA obtida através do Plano 8 - A VISTA", "Multiplicador: 12",
          "Preço obtido na coluna: 19,50", ""},
         {},
         {"Preço Final: 19,50", ""}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        kv::ModalScript script;
        script.with<TFormDuvida>([&](TFormDuvida &f) {
            EXPECT_EQ(f.MemoLivro->Lines(), c.livro);
            EXPECT_EQ(f.MemoPromo->Lines(), c.promocao);
            EXPECT_EQ(f.MemoCol->Lines(), c.coluna);
            EXPECT_EQ(f.MemoINFO->Lines(), c.info);
            EXPECT_EQ(f.MemoPreco->Lines(), c.preco);
            EXPECT_FALSE(f.PanelLivro->isHidden());
            EXPECT_EQ(f.PanelPromo->isHidden(), c.promocao.isEmpty());
            EXPECT_EQ(f.PanelCol->isHidden(), c.coluna.isEmpty());
            EXPECT_EQ(f.MemoINFO->isHidden(), c.info.isEmpty());
            f.done(1);
        });
        JustificaPreco(1, 101, c.rca, c.rcaPromocao, QString::fromLatin1(c.canal), c.plano, c.cliente);
        EXPECT_EQ(script.remaining(), 0);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].caption, "Informações sobre o Preço do Produto.");
    }
}

// One product in book 5 of company 10 at 5.00 a unit: packaging 101 is the
// unit, 102 a box of 12 that costs 5 % more (63.00). The order is customer
// 50's (group 3, locality 2, activity branch 4) through representative 60
// (supervisor 70) on plan 8 (column 1, no financial factor) and collection
// type 1. The book's tables are rebuilt by the server, as the program does.
struct PromocaoPorEmbalagem : kv::test::SessaoTest {
    PromocaoPorEmbalagem()
    {
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10)");
        tdb.exec("insert into clp (clpcod, clpdes) values (1, 'A VISTA')");
        tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod, lpclppercfin) values (5, 1, 0)");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpercfin) values (8, 'A VISTA', 1, 0)");
        tdb.exec("insert into par (parcod, pardes) values (50, 'CLIENTE'), (60, 'RCA'), (70, 'SUPERVISOR')");
        tdb.exec("insert into cli (cliparcod, clicontricms, clilpcod, cli_cg_codigo, cliloccod, cliracod) values "
                 "(50, 'S', 5, 3, 2, 4)");
        tdb.exec("insert into rca (rcaparcod, rcasupparcod) values (60, 70)");
        tdb.exec("insert into pro (procod, prodes, prodeppcod) values (1, 'ARROZ', 1)");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvepercdifpreco, uvedispven, uvecom) "
                 "values (101, 1, 'P', 'UN', 1, 0, 'S', 'S'), (102, 1, 'A', 'CX 12', 12, 5, 'S', 'S')");
        tdb.exec("insert into est (estempparcod, estprocod) values (10, 1)");
        tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values (5, 1, 'S', 5)");
        tdb.exec("select f_refazer_tabelas_preco(10)");
    }
    // The sale price of the packaging by the server's look-up.
    kv::Decimal precoServidor(int embalagem)
    {
        return kv::Decimal::fromString(
            tdb.scalar(QStringLiteral("select fprvlven from f_preco(5, 60, 50, 8, 1, null, null) "
                                      "where fprembcod = %1")
                           .arg(embalagem)));
    }
};

TEST_F(PromocaoPorEmbalagem, TheServerTheOrderAndTheLookupPriceEveryPackagingAlike)
{
    const struct Caso {
        const char *nome;
        const char *tipo, *tipoValor, *valor;  // no promotion when tipo is null
        int embalagem;                         // the packaging an item names (0: none)
        const char *escopo;                    // one condition of the promotion, or none
        int valorEscopo;
        const char *unidade, *caixa;
    } casos[] = {
        {"no promotion", nullptr, nullptr, nullptr, 0, nullptr, 0, "5", "63"},
        {"a fixed price for the unit only", "P", "F", "3.99", 101, nullptr, 0, "3.99", "63"},
        {"a fixed price per unit, any packaging", "P", "F", "3.99", 0, nullptr, 0, "3.99", "47.88"},
        {"10 % off the box only", "P", "P", "10", 102, nullptr, 0, "5", "56.7"},
        {"10 % off every packaging", "P", "P", "10", 0, nullptr, 0, "4.5", "56.7"},
        {"a general applied percentage", "G", "A", "10", 0, nullptr, 0, "4.5", "56.7"},
        {"a general fixed price per unit", "G", "F", "4", 0, nullptr, 0, "4", "48"},
        // Each condition alone: the sale's value applies it, another does not.
        {"book", "G", "P", "10", 0, "promlivrocod", 5, "4.5", "56.7"},
        {"another book", "G", "P", "10", 0, "promlivrocod", 6, "5", "63"},
        {"customer group", "G", "P", "10", 0, "promgrupoclicod", 3, "4.5", "56.7"},
        {"another customer group", "G", "P", "10", 0, "promgrupoclicod", 9, "5", "63"},
        {"locality", "G", "P", "10", 0, "promloccod", 2, "4.5", "56.7"},
        {"another locality", "G", "P", "10", 0, "promloccod", 9, "5", "63"},
        {"supervisor", "G", "P", "10", 0, "promsupparcod", 70, "4.5", "56.7"},
        {"another supervisor", "G", "P", "10", 0, "promsupparcod", 71, "5", "63"},
        {"activity branch", "G", "P", "10", 0, "promracod", 4, "4.5", "56.7"},
        {"another activity branch", "G", "P", "10", 0, "promracod", 9, "5", "63"},
        {"collection type", "G", "P", "10", 0, "promtccod", 1, "4.5", "56.7"},
        {"another collection type", "G", "P", "10", 0, "promtccod", 2, "5", "63"},
        {"customer", "P", "P", "10", 0, "promcliparcod", 50, "4.5", "56.7"},
        {"another customer", "P", "P", "10", 0, "promcliparcod", 51, "5", "63"},
        {"representative", "P", "P", "10", 0, "promrcaparcod", 60, "4.5", "56.7"},
        {"another representative", "P", "P", "10", 0, "promrcaparcod", 61, "5", "63"},
        {"plan", "G", "P", "10", 0, "promplpgcod", 8, "4.5", "56.7"},
        {"another plan", "G", "P", "10", 0, "promplpgcod", 7, "5", "63"},
        {"company", "G", "P", "10", 0, "promempparcod", 10, "4.5", "56.7"},
        {"another company", "G", "P", "10", 0, "promempparcod", 11, "5", "63"},
        {"department", "P", "P", "10", 0, "promdeppcod", 1, "4.5", "56.7"},
        {"another department", "P", "P", "10", 0, "promdeppcod", 2, "5", "63"},
    };
    const int coluna = ColunaPrecoPlano(50, 8);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("delete from promocao");
        if (c.tipo) {
            tdb.exec(QStringLiteral("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, "
                                    "promtipovalor, promvalor) values (1, 'PROMO', 'A', current_date, current_date, "
                                    "'%1', '%2', %3)")
                         .arg(QLatin1String(c.tipo), QLatin1String(c.tipoValor),
                              QLatin1String(*c.tipo == 'G' ? c.valor : "0")));
            if (*c.tipo == 'P')
                tdb.exec(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) "
                                        "values (1, 1, %1, %2)")
                             .arg(c.embalagem)
                             .arg(QLatin1String(c.valor)));
            if (c.escopo)
                tdb.exec(QStringLiteral("update promocao set %1 = %2").arg(QLatin1String(c.escopo)).arg(c.valorEscopo));
        }
        for (const auto &[embalagem, esperado] : {std::pair{101, c.unidade}, std::pair{102, c.caixa}}) {
            EXPECT_EQ(precoServidor(embalagem), d(esperado)) << embalagem;
            EXPECT_EQ(PrecoItemPedido(QStringLiteral("TL"), 50, 5, true, 60, 8, embalagem, 1, coluna, 1), d(esperado))
                << embalagem;
            EXPECT_EQ(precoConsultaRetalho(tdb, QStringLiteral("TL"), 50, 5, 8, 60, embalagem, 1), d(esperado))
                << embalagem;
        }
    }
}

TEST_F(PromocaoPorEmbalagem, TheBestPromotionIsChosenForEachPackaging)
{
    // For customer 50 his own 10 % off the unit outranks the general 20 %;
    // on the box, both of no condition, the item set for the box beats the
    // newer general promotion. Another customer gets the general one.
    tdb.exec("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, promtipovalor, "
             "promvalor, promcliparcod) values "
             "(1, 'CAIXA', 'A', current_date, current_date, 'P', 'F', 0, null), "
             "(2, 'GERAL', 'A', current_date, current_date, 'G', 'P', 20, null), "
             "(3, 'DO CLIENTE', 'A', current_date, current_date, 'P', 'P', 0, 50)");
    tdb.exec("insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) values "
             "(1, 1, 102, 55), (3, 1, 101, 10)");
    EXPECT_EQ(tdb.scalar("select string_agg(fprembcod || ':' || fprpromcod || ':' || fprvlven, ' ' "
                         "order by fprembcod) from f_preco(5, 60, 50, 8, 1, null, null)"),
              "101:3:4.5000 102:1:55.0000");
    EXPECT_EQ(tdb.scalar("select string_agg(fprembcod || ':' || fprpromcod || ':' || fprvlven, ' ' "
                         "order by fprembcod) from f_preco(5, 60, 51, 8, 1, null, null)"),
              "101:2:4.0000 102:1:55.0000");
}

}  // namespace
