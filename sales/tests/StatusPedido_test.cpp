// The order's vocabulary (situations, reserving statuses, the SQL lists),
// its numbers and status history, and the in-use mark taken by two
// workstations at once.

#include "core/RotinasDominio.h"
#include "core/tests/ApoioSessao.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(StatusPedidoVocabulario, SituationTextsAndClassification)
{
    const struct {
        int situacao;
        const char *texto;
    } textos[] = {{0, "DIGITANDO"}, {1, "APROVADO"}, {2, "BLOQUEADO"}, {3, ""}, {-1, ""}};
    for (const auto &c : textos)
        EXPECT_EQ(StatusPedidoToStr(c.situacao), QString::fromUtf8(c.texto)) << c.situacao;

    const struct {
        const char *texto;
        int situacao;
    } leituras[] = {{"", 0}, {"DIGITANDO", 0}, {"aprovado", 1}, {"Bloqueado", 2}, {"APROVADO ", 0}, {"FATURADO", 0}};
    for (const auto &c : leituras)
        EXPECT_EQ(StrToStatusPedido(QString::fromUtf8(c.texto)), c.situacao) << c.texto;

    const struct {
        const char *status;
        const char *situacao;
    } classes[] = {{"", "DIGITANDO"},  {"AP", "BLOQUEADO"}, {"EX", "APROVADO"},
                   {"FT", "APROVADO"}, {"AA", "APROVADO"},  {"NC", "APROVADO"}};
    for (const auto &c : classes)
        EXPECT_EQ(StatusPedidoToStr(ClassificaStatusPedido(QString::fromLatin1(c.status))),
                  QString::fromLatin1(c.situacao))
            << c.status;
}

TEST(StatusPedidoVocabulario, ReservingStatusesUnderEachOperationKind)
{
    // Columns: the status itself, then the order under kinds "C", "G", "GC".
    const struct {
        const char *status;
        bool reserva, sobC, sobG, sobGC;
    } casos[] = {
        {"AA", true, false, true, true},    {"AB", true, false, true, true},    {"MP", true, false, true, true},
        {"MT", true, false, true, true},    {"FN", true, false, true, true},    {"AP", false, false, false, false},
        {"FT", false, false, false, false}, {"EX", false, false, false, false}, {"EP", false, false, false, false},
        {"NC", false, false, false, false}, {"OR", false, false, false, false}, {"", false, false, false, false},
    };
    for (const auto &c : casos) {
        const QString s = QString::fromLatin1(c.status);
        EXPECT_EQ(StatusReservaEstoque(s), c.reserva) << c.status;
        EXPECT_EQ(PedidoReservaEstoque(QStringLiteral("C"), s), c.sobC) << c.status;
        EXPECT_EQ(PedidoReservaEstoque(QStringLiteral("G"), s), c.sobG) << c.status;
        EXPECT_EQ(PedidoReservaEstoque(QStringLiteral("GC"), s), c.sobGC) << c.status;
    }
    // The kind as the operation column holds it, padded.
    EXPECT_FALSE(PedidoReservaEstoque(QStringLiteral("C "), QStringLiteral("AA")));
}

TEST(StatusPedidoVocabulario, FilterTextsCharacterForCharacter)
{
    EXPECT_EQ(FiltroStatusPedidoAberto(), " ('AA','FN','MT','MP','AB') ");
    EXPECT_EQ(ExpressaoEstoqueDisponivel(),
              "((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) ");
    EXPECT_EQ(ExpressaoEstoqueDisponivelUnidades(),
              "((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)) ");
    EXPECT_EQ(ExpressaoEstoqueDisponivelSemPendente(), "((estqtde - estqtderes - estqtdebloq - estqtdediverg)) ");
    const struct {
        const char *tipo;
        bool itens;
        const char *filtro;
    } casos[] = {
        {"C", false, " ('G','GC','C') "}, {"C", true, " ('C','GC') "},    {"GC", true, " ('G','GC','C') "},
        {"G", true, " ('G','GC','C') "},  {"", true, " ('G','GC','C') "}, {"", false, " ('G','GC','C') "},
    };
    for (const auto &c : casos)
        for (const int parceiro : {0, 77})
            EXPECT_EQ(FiltroStatusOperacaoPedido(QString::fromLatin1(c.tipo), c.itens, parceiro),
                      QString::fromLatin1(c.filtro))
                << c.tipo << c.itens << parceiro;
}

struct MarcaPedido : kv::test::SessaoTest {
    MarcaPedido()
    {
        // Order 500 in two companies (the retail numbering repeats codes);
        // order 501 is held by user 7; 502 has an empty mark.
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvusuparcodalterando) values "
                 "(10, 500, 'AA', 0), (20, 500, 'AA', 0), (10, 501, 'AA', 7), (10, 502, 'AA', null)");
        // Every user here works in both companies: their marks hold.
        tdb.exec("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) select e, u from (values (10), "
                 "(20)) empresas(e), (values (7), (101), (202)) usuarios(u)");
    }
    QString marcas(int pedido) const
    {
        return tdb.scalar(QStringLiteral("select string_agg(coalesce(pvusuparcodalterando, 0)::text, ',' order by "
                                         "pvempparcod) from pv where pvcod = %1")
                              .arg(pedido));
    }
};

TEST_F(MarcaPedido, FreeAndHeldOrders)
{
    EXPECT_TRUE(PedidoLivre(500));
    EXPECT_TRUE(PedidoLivre(502));
    EXPECT_FALSE(PedidoLivre(501));
    EXPECT_TRUE(PedidoLivre(999));

    int titular = -1;
    EXPECT_FALSE(kv::MarcaPedidoEmUso(10, 501, 101, true, &titular));
    EXPECT_EQ(titular, 7);
    EXPECT_TRUE(kv::MarcaPedidoEmUso(10, 502, 101, false));
    EXPECT_EQ(marcas(502), "101");

    // Each company numbers its own orders: company 20's order 500 is
    // another order and keeps its mark.
    EXPECT_TRUE(kv::MarcaPedidoEmUso(10, 500, 101, false));
    EXPECT_EQ(marcas(500), "101,0");
    EXPECT_FALSE(PedidoLivre(500));

    // The user's own mark passes where the screen allows it, and refuses
    // where any holder refuses.
    EXPECT_TRUE(kv::MarcaPedidoEmUso(10, 500, 101, true));
    titular = -1;
    EXPECT_FALSE(kv::MarcaPedidoEmUso(10, 500, 101, false, &titular));
    EXPECT_EQ(titular, 101);

    // Held by another user in company 20 only: company 10's order is free,
    // and company 20's refusal names its own holder.
    tdb.exec("update pv set pvusuparcodalterando = 0 where pvcod = 500 and pvempparcod = 10");
    tdb.exec("update pv set pvusuparcodalterando = 202 where pvcod = 500 and pvempparcod = 20");
    titular = -1;
    EXPECT_FALSE(kv::MarcaPedidoEmUso(20, 500, 101, false, &titular));
    EXPECT_EQ(titular, 202);
    EXPECT_TRUE(kv::MarcaPedidoEmUso(10, 500, 101, false));
    EXPECT_EQ(marcas(500), "101,202");

    // Freed, whoever held it, in the session's company only: company 20's
    // order of the same number keeps its holder, who alone gives it back.
    MarcaRegistroEmUso(false, QStringLiteral("pedido"), 500, 0);
    EXPECT_TRUE(PedidoLivre(500));
    EXPECT_EQ(marcas(500), "0,202");
    EXPECT_EQ(UsuarioAlterando(QStringLiteral("pedido"), 500), 0);
    kv::MarcaPedidoEmUso(10, 500, 101, false);
    kv::LiberaPedidoDoUsuario(500, 202);
    EXPECT_EQ(marcas(500), "101,202") << "company 20's holder gives back nothing of company 10";
    kv::LiberaPedidoDoUsuario(500, 101);
    EXPECT_EQ(marcas(500), "0,202");
    CodigoEmpresa = 20;
    EXPECT_FALSE(PedidoLivre(500));
    kv::LiberaPedidoDoUsuario(500, 202);
    EXPECT_EQ(marcas(500), "0,0");
    CodigoEmpresa = 10;
    titular = -1;
    EXPECT_FALSE(kv::MarcaPedidoEmUso(10, 999, 101, true, &titular));
    EXPECT_EQ(titular, 0);
}

TEST_F(MarcaPedido, AMarkLeftByASessionThatIsGoneHoldsNothing)
{
    // User 7 holds order 501 of company 10; what keeps user 101 out is a
    // live session of 7 in that company (the support login is never
    // recorded, and counts as live).
    tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'kelvora', 8)");
    const struct {
        const char *caso;
        const char *sessoes;  // usuonline rows of the holder after the setup
        int titular;
        bool livre;
    } casos[] = {
        {"live session in the order's company", "(10, 7)", 7, false},
        {"session in another company only", "(20, 7)", 7, true},
        {"no session (the workstation died)", "", 7, true},
        {"support login, never recorded", "", 8, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(QStringLiteral("update pv set pvusuparcodalterando = %1 where pvcod = 501").arg(c.titular));
        tdb.exec("delete from usuonline where usuonlineusuparcod in (7, 8)");
        if (*c.sessoes)
            tdb.exec(QStringLiteral("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values %1")
                         .arg(QLatin1String(c.sessoes)));
        EXPECT_EQ(PedidoLivre(501), c.livre);
        EXPECT_EQ(UsuarioAlterando(QStringLiteral("pedido"), 501), c.livre ? 0 : c.titular);
        EXPECT_EQ(kv::MarcaPedidoEmUso(10, 501, 101, false), c.livre);
        EXPECT_EQ(marcas(501), QString::number(c.livre ? 101 : c.titular));
    }
}

TEST_F(MarcaPedido, TwoWorkstationsPressingAlterarAtOnceOnlyOneHoldsIt)
{
    for (const bool aceitaPropria : {true, false}) {
        SCOPED_TRACE(aceitaPropria);
        tdb.exec("update pv set pvusuparcodalterando = 0 where pvcod = 500");
        // Workstation B (user 202) takes the mark in its open transaction;
        // A (user 101) asks while B has not committed, and waits for it.
        TDatabase estacaoB;
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        vuzov = &estacaoB;
        EXPECT_TRUE(kv::MarcaPedidoEmUso(10, 500, 202, aceitaPropria));
        vuzov = &database;

        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        int titular = -1;
        const bool tomou = kv::MarcaPedidoEmUso(10, 500, 101, aceitaPropria, &titular);
        terminaB.join();
        EXPECT_FALSE(tomou);
        EXPECT_EQ(titular, 202);
        EXPECT_EQ(marcas(500), "202,0");
    }
}

TEST_F(MarcaPedido, OrderNumbersOfBothSchemes)
{
    tdb.exec("create sequence if not exists seq_pv10");
    const int a = kv::NovoCodigoPedido();
    const int b = kv::NovoCodigoPedido();
    EXPECT_GE(a, 100000000);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(kv::NovoCodigoPedidoEmpresa(10), 1);
    EXPECT_EQ(kv::NovoCodigoPedidoEmpresa(10), 2);
}

TEST_F(MarcaPedido, StatusHistoryClosesTheOpenPeriodAndOpensTheNewOne)
{
    kv::RegistraStatusPedido(10, 500, QString(), QStringLiteral("AP"), QStringLiteral("Pedido Pendente"), 101, 3, 4);
    kv::RegistraStatusPedido(10, 500, QStringLiteral("AP"), QStringLiteral("AA"),
                             QStringLiteral("Pedido Aceito e Aprovado"), 102, 3, 5);
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', pvspvsta, pvsparcod, pvsobs, pvspvtccod, pvspvppcod, "
                         "pvsdhf is null), ';' order by pvsdhi, pvspvsta desc) from pvs where pvspvcod = 500"),
              "AP|101|Pedido Pendente|3|4|f;AA|102|Pedido Aceito e Aprovado|3|5|t");
    // The other company's order of the same code keeps no history.
    EXPECT_EQ(tdb.scalar("select count(*) from pvs where pvspvempparcod = 20"), "0");
}

}  // namespace
