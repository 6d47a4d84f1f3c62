// The counter order's save without the screen: the counter sale's loading,
// numbered under the company's loading lock with its order's row locked (two
// workstations at once, and the loading screens' numbering meanwhile), the
// hand-over to separation, the values no save may write, the counter's
// serving of lines with its stock and sales-restriction cuts, and two
// counters saving orders of one customer beyond his credit.

#include "core/NumeracaoCarregamento.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "sales/counter_order/GravacaoBalcao.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <QVariantList>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

Decimal dec(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Rice by the unit (packaging 101) and by the box of 6 (102), with 20 units
// free in company 10.
struct GravacaoBalcaoTeste : ::testing::Test, kv::test::BancoPedidoVenda {
    // Seeds product 1 with two packagings, multipliers 1 and 6, and a stock row in company 10 with
    // nothing reserved or counted, so its whole quantity of 20 is free. It also seeds user 101,
    // whose employee code is also 101.
    GravacaoBalcaoTeste()
    {
        tdb.exec(R"(
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (101, 1, 'P', 1, 'S'), (102, 1, 'P', 6, 'S');
insert into est (estempparcod, estprocod, estqtde, estqtderes, estqtdecont) values (10, 1, 20, 0, 0);
insert into usu (usuid, usulogin, usufunparcod) values (101, 'ana', 101);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    }
    // Saves a counter order of company 10 for customer 50 through user 101, situation APROVADO and
    // channel "BL". The default status "AA" is the approved one the counter save leaves.
    void pedidoBalcao(int codigo, const char *status = "AA") const
    {
        gravaPedido(codigo, status, "APROVADO", 101, 50, "BL");
    }
    // Inserts a stored line of product 1 in company 10 with multiplier 1 and sale value 2. The
    // two-string arg fills %4 and %5, so the served and loaded-served columns both receive `ate`.
    void linha(int pedido, int seq, int uve, const char *qtde, const char *ate) const
    {
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) values (10, %1, %2, 1, %3, %4, %5, "
                                "%5, 1, 2)")
                     .arg(pedido)
                     .arg(seq)
                     .arg(uve)
                     .arg(QString::fromLatin1(qtde), QString::fromLatin1(ate)));
    }
    // Builds the in-memory line the save hands over, always for product 1 at value 2. Its loaded
    // quantity equals its served one, as in the rows `linha` stores.
    static kv::ItemAtendimento item(int seq, int uve, const char *qtde, const char *ate)
    {
        kv::ItemAtendimento i;
        i.sequencia = seq;
        i.produto = 1;
        i.embalagem = uve;
        i.quantidade = dec(qtde);
        i.atendida = dec(ate);
        i.carregada = dec(ate);
        i.valorVenda = dec("2");
        return i;
    }
    // The counter's context: what the stored lines served counts unless the
    // stored order was a quote saved now in another status.
    static kv::ContextoAtendimento contexto(int pedido, const char *gravado, const char *alvo, bool trava = false)
    {
        kv::ContextoAtendimento c;
        c.pedido = pedido;
        c.empresa = 10;
        c.cliente = 50;
        c.tipoOperacao = QStringLiteral("G");
        c.statusCarregado = QString::fromLatin1(gravado);
        c.alvo = QString::fromLatin1(alvo);
        c.travaEstoque = trava;
        // This flag is what lets the quote cases below count nothing already held.
        c.atendidoSoZeraOrcamento = true;
        return c;
    }
};

TEST_F(GravacaoBalcaoTeste, AnApprovedCounterSaleGetsOneLoadingNumberedAfterTheCompanysLast)
{
    // Car 500 is company 10's last loading, number 7. Car 501 belongs to company 11 and has a
    // higher number, 30, which must not count.
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (500, 10, 7, 'FT'), (501, 11, 30, 'MT')");
    pedidoBalcao(700);
    const int carregamento = kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA"));
    ASSERT_GT(carregamento, 0);
    // The new loading takes 7 + 1 = 8 and status MT. It also gets the fixed note, creator 101 and
    // company 10.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select concat_ws('|', carnum, carsta, carobs, carcadusuparcod, carempparcod) "
                                        "from car where carcod = %1")
                             .arg(carregamento)),
              "8|MT|Carregamento Balcão|101|10");
    // The order itself now points at its loading.
    EXPECT_EQ(pedido(700, "pvcarcod"), QString::number(carregamento));
    // Once linked, never a second one; nor for a quote or another channel.
    EXPECT_EQ(kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA")), 0);
    // Status "AP" is the quote, and "TL" below is a channel other than the counter; both get 0 and
    // no loading.
    pedidoBalcao(701, "AP");
    gravaPedido(702, "AA", "APROVADO", 101, 50, "TL");
    EXPECT_EQ(kv::CriaCarregamentoBalcao(701, 10, QStringLiteral("BL"), QStringLiteral("AP")), 0);
    EXPECT_EQ(kv::CriaCarregamentoBalcao(702, 10, QStringLiteral("TL"), QStringLiteral("AA")), 0);
    // Two rows: the seeded car 500 and the one loading created for 700.
    EXPECT_EQ(tdb.scalar("select count(*) from car where carempparcod = 10"), "2");
}

TEST_F(GravacaoBalcaoTeste, TwoCountersAndTheLoadingScreenNumberTheCompanysLoadingsApart)
{
    pedidoBalcao(700);
    pedidoBalcao(701);
    // Workstation B's counter save has drawn number 1 and not committed;
    // this one waits for the company's lock, then draws 2.
    kv::test::DuasEstacoes(
        tdb, db, [] { kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA")); },
        [] { kv::CriaCarregamentoBalcao(701, 10, QStringLiteral("BL"), QStringLiteral("AA")); });
    // Both orders are linked, and the numbers are drawn one after the other, never twice.
    EXPECT_EQ(tdb.scalar("select string_agg(pvcod || ':' || carnum, ' ' order by pvcod) from pv join car on carcod = "
                         "pvcarcod"),
              "700:1 701:2");

    // The loading screen numbering a loading of the company at the same
    // moment: the counter's own gets the number after it.
    pedidoBalcao(703);
    kv::test::DuasEstacoes(
        tdb, db,
        [] {
            // The screen's path: it draws the next number itself and inserts the car with status
            // AB, outside the counter function.
            const int numero = kv::ProximoNumeroCarregamento(10);
            ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carnum, carsta) values "
                                      "(nextval('car_carcod_seq'), 10, :0, 'AB')"),
                       numero);
        },
        [] { kv::CriaCarregamentoBalcao(703, 10, QStringLiteral("BL"), QStringLiteral("AA")); });
    // Numbers 1 and 2 come from the first pair, 3 from the screen and 4 from the counter, with no
    // duplicate.
    EXPECT_EQ(tdb.scalar("select string_agg(carnum::text, ' ' order by carnum) from car"), "1 2 3 4");
    EXPECT_EQ(tdb.scalar("select carnum from car join pv on pvcarcod = carcod where pvcod = 703"), "4");
}

TEST_F(GravacaoBalcaoTeste, TheSameOrderSavedOnTwoCountersAtOnceGetsOneLoading)
{
    pedidoBalcao(700);
    int segundo = -1;
    // The second save waits on the order's locked row. Once the first commits, it finds the order
    // already linked and returns 0.
    kv::test::DuasEstacoes(
        tdb, db, [] { kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA")); },
        [&] { segundo = kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA")); });
    EXPECT_EQ(segundo, 0);
    // Exactly one loading, numbered 1.
    EXPECT_EQ(tdb.scalar("select count(*) || '|' || min(carnum) from car"), "1|1");
}

TEST_F(GravacaoBalcaoTeste, SeparationTakesOnlyASavedUnblockedOrderAndLeavesQuotesAndBlockedOnesAlone)
{
    const QString movido = QStringLiteral("Este pedido não está mais disponível para alteração.\r\nSituação atual: ");
    // Per case: the status now stored, the status the save left, pvbloq, and whether the screen
    // still has unsaved edits. Then comes the expected message, or its tail after `movido` for
    // moved orders, and the status afterwards.
    const struct {
        const char *gravado, *salvo, *bloqueio;
        bool editando;
        const char *informacao, *depois;
    } casos[] = {
        {"AA", "AA", "N", false, "", "MP"},
        {"AA", "AA", "N", true, "É necessário gravar os dados antes de imprimir.", "AA"},
        {"AA", "AA", "S", false, "Pedido pendente de autorização de desconto!", "AA"},
        {"CX", "AA", "N", false, "Pedido já está no caixa!", "CX"},
        {"AP", "AP", "N", false, "", "AP"},
        {"FT", "FT", "N", false, "", "FT"},
        // Saved blocked for separation: it waits for its release.
        {"AB", "AB", "N", false, "", "AB"},
        // Moved by another workstation since the save left it approved.
        {"AB", "AA", "N", false, "AB.", "AB"},
        {"FT", "AA", "N", false, "FT.", "FT"},
        {"EX", "AA", "N", false, "EX.", "EX"},
        {"EP", "AA", "N", false, "EP.", "EP"},
        {"MT", "AA", "N", false, "MT.", "MT"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.gravado) + "/" + c.salvo + "/" + c.bloqueio);
        tdb.exec("delete from pv");
        pedidoBalcao(700, c.gravado);
        tdb.exec(QStringLiteral("update pv set pvbloq = '%1'").arg(QLatin1String(c.bloqueio)));
        // An order counts as moved when its stored status differs from the one its save left. CX
        // is the exception, since a cash-desk order has its own message instead of the moved
        // prefix.
        const bool moveu = std::string(c.gravado) != c.salvo && std::string(c.gravado) != "CX";
        // Example: stored "EX", saved "AA" gives the prefix followed by "EX.", and the status
        // stays EX. Only the first case, saved and stored AA with pvbloq N and no edits, returns
        // an empty message and moves to MP.
        EXPECT_EQ(kv::EnviaParaSeparacao(700, 10, QString::fromLatin1(c.salvo), c.editando),
                  moveu ? movido + QString::fromLatin1(c.informacao) : QString::fromUtf8(c.informacao));
        EXPECT_EQ(pedido(700, "pvsta"), c.depois);
    }
    // Order code 0 means no order was fetched, and it is refused before anything else.
    EXPECT_EQ(kv::EnviaParaSeparacao(0, 10, QStringLiteral("AA"), false), "Busque um pedido!");
    // The order moved to separation records who moved it.
    tdb.exec("delete from pv");
    pedidoBalcao(700);
    tdb.exec("update pv set pvbloq = 'N'");
    kv::EnviaParaSeparacao(700, 10, QStringLiteral("AA"), false);
    // `pedido` joins the asked columns with '|'. The moved order carries altering user 101 and a
    // non-null alteration time.
    EXPECT_EQ(pedido(700, "pvaltusuparcod, pvalthorario is not null"), "101|t");
}

TEST_F(GravacaoBalcaoTeste, SeparationWaitsForACashDeskInvoicingTheOrderAndLeavesItInvoiced)
{
    pedidoBalcao(700);
    tdb.exec("update pv set pvbloq = 'N'");
    QString informacao;
    // The other workstation sets FT and holds its row uncommitted. Separation waits for that row,
    // then reads FT and refuses.
    kv::test::DuasEstacoes(
        tdb, db, [] { ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 700")); },
        [&] { informacao = kv::EnviaParaSeparacao(700, 10, QStringLiteral("AA"), false); });
    EXPECT_EQ(informacao, "Este pedido não está mais disponível para alteração.\r\nSituação atual: FT.");
    // The refused order keeps FT and gets no altering user.
    EXPECT_EQ(pedido(700, "pvsta, coalesce(pvaltusuparcod, 0)"), "FT|0");
}

TEST_F(GravacaoBalcaoTeste, SeparationAndTheLoadingLeaveAnOrderAnotherClerkOpenedMeanwhileToHim)
{
    // Beto, logged in, opens the order while the counter's steps after its
    // save wait for his row; his own clerk's mark stops neither.
    tdb.exec("insert into par (parcod, pardes) values (120, 'BETO BALCAO');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 120)");
    pedidoBalcao(700);
    tdb.exec("update pv set pvbloq = 'N'");
    const QString emUso = QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO BALCAO!");
    // Run on the other workstation, this marks the order as being edited by 120 while the
    // counter's step waits for the row.
    const auto abre = [] {
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 120 where pvcod = 700"));
    };

    QString informacao;
    kv::test::DuasEstacoes(tdb, db, abre,
                           [&] { informacao = kv::EnviaParaSeparacao(700, 10, QStringLiteral("AA"), false); });
    // Separation returns the in-use message naming the clerk, and the order stays AA with no
    // altering user.
    EXPECT_EQ(informacao, emUso);
    EXPECT_EQ(pedido(700, "pvsta, coalesce(pvaltusuparcod, 0)"), "AA|0");

    tdb.exec("update pv set pvusuparcodalterando = 0");
    QString recusa;
    // Loading creation throws the same message instead of returning it. It leaves neither a car
    // nor a link behind.
    kv::test::DuasEstacoes(tdb, db, abre, [&] {
        try {
            kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA"));
        } catch (const Exception &e) {
            recusa = e.message();
        }
    });
    EXPECT_EQ(recusa, emUso);
    EXPECT_EQ(pedido(700, "coalesce(pvcarcod, 0)"), "0");
    EXPECT_EQ(tdb.scalar("select count(*) from car"), "0");

    // With the mark set to the session's own clerk 101, both steps go through: a loading is
    // created and separation returns an empty message.
    tdb.exec("update pv set pvusuparcodalterando = 101");
    EXPECT_GT(kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA")), 0);
    EXPECT_EQ(kv::EnviaParaSeparacao(700, 10, QStringLiteral("AA"), false), QString());
    EXPECT_EQ(pedido(700, "pvsta"), "MP");
}

TEST_F(GravacaoBalcaoTeste, AnOrderExcludedOrInvoicedAfterItsSaveTakesNoLoading)
{
    // The save left the order approved; before its loading is made another
    // workstation excludes or invoices it, and commits once this one waits.
    const struct {
        const char *caso, *status;
    } casos[] = {{"excluded", "EX"}, {"invoiced", "FT"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from pv; delete from car");
        pedidoBalcao(700);
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, db,
            [&] {
                // The other workstation first runs the status-loading prefix, then changes the
                // status. This one is waiting when that commits.
                ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "select 1"));
                ExecutaSQL(QStringLiteral("update pv set pvsta = :0 where pvcod = 700"), QString::fromLatin1(c.status));
            },
            [&] {
                try {
                    // The fifth argument is the status the save left, "AA". The loading is refused
                    // once the stored status no longer matches it.
                    kv::CriaCarregamentoBalcao(700, 10, QStringLiteral("BL"), QStringLiteral("AA"),
                                               QStringLiteral("AA"));
                } catch (const Exception &e) {
                    recusa = e.message();
                }
            });
        EXPECT_EQ(recusa, QStringLiteral("Este pedido não está mais disponível para alteração.\r\nSituação atual: %1.")
                              .arg(QLatin1String(c.status)));
        EXPECT_EQ(pedido(700, "pvsta, coalesce(pvcarcod, 0)"), QStringLiteral("%1|0").arg(QLatin1String(c.status)));
        EXPECT_EQ(tdb.scalar("select count(*) from car"), "0");
        // The refusal must not leave the test connection inside an open transaction.
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(GravacaoBalcaoTeste, ImpossibleValuesAreRefusedByTheSaveItself)
{
    const struct {
        // Per case: quantity, sale value, order discount, and the expected refusal, where empty
        // means accepted.
        const char *qtde, *venda, *desconto;
        const char *recusa;
    } casos[] = {
        {"2", "5", "0", ""},
        {"0", "5", "0", "Produto 1: A quantidade deve ser maior que zero!"},
        {"-1", "5", "0", "Produto 1: A quantidade deve ser maior que zero!"},
        {"2", "-5", "0", "Produto 1: Informe o valor ou o desconto do produto."},
        {"2", "5", "-1", "Só é possível conceder um desconto menor que o valor do pedido"},
        {"2", "5", "10", "Só é possível conceder um desconto menor que o valor do pedido"},
        {"2", "5", "9.99", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.qtde) + " x " + c.venda + " - " + c.desconto);
        kv::ItemAtendimento i = item(1, 101, c.qtde, "0");
        i.valorVenda = dec(c.venda);
        // The order total passed is 10, matching 2 x 5. A discount must lie in [0, 10): 10 and -1
        // are refused, while 9.99 passes.
        EXPECT_EQ(kv::RecusaValoresPedidoBalcao({i}, dec(c.desconto), dec("10")), QString::fromUtf8(c.recusa));
    }
}

TEST_F(GravacaoBalcaoTeste, TheCounterServesEachLineByItsOwnKeyAndCutsByStockAndRestriction)
{
    // Each case: the stored status and the target, the lock, the free
    // stock, the lines (typed quantity, stored served, the stored line
    // holding its served quantity), what each line is served and the stored
    // lines' quantity and served quantity afterwards.
    const struct {
        // `atendidas` lists each line's served quantity after the call, space-separated. `banco`
        // lists each stored line's quantity/served quantity, ordered by sequence.
        const char *caso, *gravado, *alvo;
        bool trava;
        const char *estoque;
        std::vector<kv::ItemAtendimento> itens;
        const char *atendidas, *banco;
    } casos[] = {
        // A line lowered from 5 to 3 is written by its own key: the box line
        // of the same product keeps its 2.
        {"two packagings keep their own quantities", "AA", "AA", false, "20",
         {item(1, 101, "3", "5"), item(2, 102, "2", "2")}, "3 2", "3/5 2/2"},
        {"an increase beyond the free stock is cut to held plus free", "AA", "AA", false, "3",
         {item(1, 101, "10", "5")}, "8", "5/8"},
        {"a quote changed to approved counts nothing as held", "AP", "AA", false, "3", {item(1, 101, "10", "5")},
         "3", "5/3"},
        {"approved saved again counts what it held", "MP", "AA", false, "0", {item(1, 101, "5", "5")}, "5", "5/5"},
        {"negative free stock serves everything with the lock off", "AA", "AA", false, "-4",
         {item(1, 101, "6", "0")}, "6", "0/6"},
        {"negative free stock serves nothing with the lock on", "AA", "AA", true, "-4", {item(1, 101, "6", "0")},
         "0", "0/0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from pvi; delete from pv");
        // Sets the company's stock to the case's figure, negative included, before the order is
        // stored.
        tdb.exec(QStringLiteral("select teste_estoque(estempparcod, estprocod, 'estqtde', %1) from est").arg(QLatin1String(c.estoque)));
        pedidoBalcao(700, c.gravado);
        for (const kv::ItemAtendimento &i : c.itens) {
            const QByteArray ate = i.atendida.toString().toLatin1();
            // Each stored row starts with the item's served quantity as both its quantity and its
            // served quantity. That is what the order held before this save.
            linha(700, i.sequencia, i.embalagem, ate.constData(), ate.constData());
        }
        // A copy is needed because `CalculaQuantidadesAtendidas` rewrites the served quantities in
        // place. The case table must stay untouched for the trace.
        std::vector<kv::ItemAtendimento> itens = c.itens;
        // Worked cut: 5 held plus 3 free gives 8 for a line typed 10. The quote turned approved
        // holds nothing, so it gets only the free 3. MP saved again holds 5, so it keeps 5 with
        // nothing free.
        kv::CalculaQuantidadesAtendidas(contexto(700, c.gravado, c.alvo, c.trava), itens);
        QStringList atendidas;
        for (const kv::ItemAtendimento &i : itens)
            atendidas << i.atendida.toString();
        EXPECT_EQ(atendidas.join(QLatin1Char(' ')), c.atendidas);
        EXPECT_EQ(tdb.scalar("select string_agg(trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate), ' ' order by "
                             "pviseq) from pvi where pvipvcod = 700"),
                  c.banco);
    }
}

TEST_F(GravacaoBalcaoTeste, ARestrictionWindowFilledByTheCustomerCutsTheOrderUnlessItIsAQuote)
{
    // 10 units in 30 days; the customer ordered 8 in another order of the
    // window; this order asks for 5.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est;"
             "insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, "
             "restrvendadias) values (10, 1, 101, 10, 30)");
    pedidoBalcao(690);
    // Backdated by 3 days, order 690 falls inside the 30-day window, and its 8 served units count
    // toward the customer's restriction.
    tdb.exec("update pv set pvcadhorario = now() - interval '3 days' where pvcod = 690");
    linha(690, 1, 101, "8", "8");
    for (const char *gravado : {"AA", "AP"}) {
        SCOPED_TRACE(gravado);
        tdb.exec("delete from pvi where pvipvcod = 700; delete from pv where pvcod = 700");
        pedidoBalcao(700, gravado);
        linha(700, 1, 101, "5", "5");
        std::vector<kv::ItemAtendimento> itens{item(1, 101, "5", "5")};
        // The returned totals report through `cortou` whether any line was cut.
        const kv::TotaisAtendimento t = kv::CalculaQuantidadesAtendidas(contexto(700, gravado, gravado), itens);
        const bool contado = QLatin1String(gravado) == QLatin1String("AA");
        // Approved: 10 allowed minus 8 already ordered leaves 2 of the 5 asked. The quote is not
        // counted and keeps its 5 with no cut.
        EXPECT_EQ(itens[0].atendida.toString(), contado ? "2" : "5");
        EXPECT_EQ(t.cortou, contado);
    }
}

TEST_F(GravacaoBalcaoTeste, TwoCountersSavingOneCustomersOrdersBeyondHisCreditRefuseTheSecond)
{
    // Limit 1000; two counter orders of 600, typed, on the 30-day plan.
    for (int p : {800, 801}) {
        // Both orders start typed, with situation DIGITANDO. Only a successful save changes that
        // situation, through `aplica`.
        gravaPedido(p, "AA", "DIGITANDO", 101, 50, "BL");
        // Plan 4 and charging type 2 on each. The served total of 600 is what the credit check
        // weighs against the limit.
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2, pvvltotalate = 600 where pvcod = %1").arg(p));
        linha(p, 1, 101, "1", "1");
    }
    const auto grava = [](int pedido) {
        kv::GravacaoPedido g;
        g.pedido = pedido;
        g.empresa = 10;
        g.cliente = 50;
        g.rca = 7;
        g.alvo = QStringLiteral("AA");
        // The minimum-value check and the automatic-block marking are both switched off for this
        // save.
        g.verificaValorMinimo = false;
        g.marcaBloqueioAutomatico = false;
        // The credit check is given the same order, company, customer and target as the save, plus
        // the plan and charging type set on the rows.
        g.credito.pedido = pedido;
        g.credito.empresa = 10;
        g.credito.cliente = 50;
        g.credito.rca = 7;
        g.credito.plano = 4;
        g.credito.cobranca = 2;
        g.credito.alvo = g.alvo;
        g.credito.tipoOperacao = QStringLiteral("G");
        g.credito.subTotal = dec("600");
        g.atendimento = contexto(pedido, "AA", "AA");
        g.itens.push_back(item(1, 101, "1", "1"));
        kv::PassosGravacao passos;
        // The only step supplied: it writes the status and situation the save decided into the
        // order's row.
        passos.aplica = [](const kv::GravacaoPedido &gravacao) {
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1 where pvcod = :2"),
                       QVariantList{gravacao.status, gravacao.situacao, gravacao.pedido});
        };
        try {
            static const int dono = 0;
            // Each refusal surfaces as a `BaseException` whose message is returned. An empty
            // string means the save went through.
            kv::GravaPedido(g, passos, &dono);
            return QString();
        } catch (const kv::BaseException &e) {
            return e.message();
        }
    };
    QString recusaB, recusaA;
    // B saves 800 first and holds. A's credit check for 801 runs after B commits, so it sees 1000
    // - 600 = 400 left against 600 asked.
    kv::test::DuasEstacoes(tdb, db, [&] { recusaB = grava(800); }, [&] { recusaA = grava(801); });
    EXPECT_EQ(recusaB, "");
    EXPECT_EQ(recusaA.toStdString(),
              "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum limite "
              "disponível.\r\nValor:  600,00\r\nLimite: 400,00\r\n");
    EXPECT_EQ(pedido(800, "pvsit"), "APROVADO");
    // The refused order keeps its typed situation.
    EXPECT_EQ(pedido(801, "pvsit"), "DIGITANDO");
    // The counter's save leaves the customer's automatic block alone.
    EXPECT_EQ(tdb.scalar("select clibloqauto from cli where cliparcod = 50"), "N");
}

TEST_F(GravacaoBalcaoTeste, ExcludingACounterOrderExcludesItsLoadingOnceNoLiveOrderIsInIt)
{
    // The exclusion reads company and user from these session globals. They are reset at the end
    // so later tests start without a session.
    CodigoEmpresa = 10;
    CodigoUsuario = 101;
    // Exclusion reason 3, which later appears as the excluded loading's reason.
    tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (3, 'DESISTENCIA', 'P')");
    for (const int pedido : {801, 802, 803})
        pedidoBalcao(pedido);
    // 801 and 802 share one loading; 803 has its own.
    const int compartilhado = kv::CriaCarregamentoBalcao(801, 10, QStringLiteral("BL"), QStringLiteral("AA"));
    // Links 802 by hand to 801's loading, so one car holds two live orders.
    tdb.exec(QStringLiteral("update pv set pvcarcod = %1 where pvcod = 802").arg(compartilhado));
    const int proprio = kv::CriaCarregamentoBalcao(803, 10, QStringLiteral("BL"), QStringLiteral("AA"));
    // `concat_ws` skips nulls, so a loading without a reason shows only status and action.
    const auto carregamento = [this](int car) {
        return tdb.scalar(QStringLiteral("select concat_ws('|', carsta, cartmecod, caracao) from car where carcod = %1")
                              .arg(car));
    };
    const auto status = [this](int pedido) {
        return tdb.scalar(QStringLiteral("select pvsta from pv where pvcod = %1").arg(pedido));
    };

    EXPECT_EQ(ExcluiPedidoBalcao(801, 10, 3, QStringLiteral("CLIENTE DESISTIU DA COMPRA")), "");
    EXPECT_EQ(status(801), "EX");
    // 802 is still live in the shared loading, so the loading stays MT and gets no reason.
    EXPECT_EQ(carregamento(compartilhado), "MT|CARREGAMENTO VIA PEDIDO BALCAO");
    EXPECT_EQ(ExcluiPedidoBalcao(802, 10, 3, QStringLiteral("CLIENTE DESISTIU DA COMPRA")), "");
    // With its last live order gone, the loading is excluded with status EX, reason 3 and the
    // exclusion action.
    EXPECT_EQ(carregamento(compartilhado), "EX|3|EXCLUSÃO");

    // A failure while the loading is excluded leaves the order as it was.
    tdb.exec("create function kv_recusa_car() returns trigger language plpgsql as $$ begin "
             "raise exception 'carregamento recusado'; end $$; "
             "create trigger kv_recusa_car before update on car for each row execute function kv_recusa_car()");
    // The trigger makes any update of a loading raise, so the exclusion fails with the engine's
    // error. The order's status stays AA, rolled back with the loading.
    EXPECT_THROW(ExcluiPedidoBalcao(803, 10, 3, QStringLiteral("CLIENTE DESISTIU DA COMPRA")), EDBEngineError);
    EXPECT_EQ(status(803), "AA");
    EXPECT_EQ(carregamento(proprio), "MT|CARREGAMENTO VIA PEDIDO BALCAO");
    CodigoEmpresa = 0;
    CodigoUsuario = 0;
}

} // namespace
