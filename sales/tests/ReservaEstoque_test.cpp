// The reservation an order holds, moved when an existing order is changed
// and posted, the removed-line log, the server's availability function and
// the packages a line may take.

#include "core/tests/ApoioSessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ReservaEstoque.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// An order open in a retail screen: its header and items as cached datasets
// on one workstation's connection.
struct PedidoAberto {
    PedidoAberto(TDatabase &db, int pedido)
    {
        pv.SetDatabase(&db);
        pv.SQL.SetText(QStringLiteral("select * from pv where pvempparcod = 10 and pvcod = :0"));
        pv.Params[0].SetAsInteger(pedido);
        pv.SetCachedUpdates(true);
        pv.SetTableName(QStringLiteral("pv"));
        pv.SetKeyFieldNames(QStringLiteral("pvempparcod;pvcod"));
        fontePv.SetDataSet(&pv);
        pv.Open();
        pvi.SetDatabase(&db);
        pvi.SQL.SetText(
            QStringLiteral("select * from pvi where pvipvempparcod = 10 and pvipvcod = :0 order by pviprocod"));
        pvi.Params[0].SetAsInteger(pedido);
        pvi.SetCachedUpdates(true);
        pvi.SetTableName(QStringLiteral("pvi"));
        pvi.SetKeyFieldNames(QStringLiteral("pvipvempparcod;pvipvcod;pviseq"));
        fontePvi.SetDataSet(&pvi);
        pvi.Open();
    }
    // The snapshots a screen takes before the order goes into edit mode.
    void memoriza(const QString &tipo)
    {
        tipoInicial = tipo;
        statusInicial = pv.FieldByName(QStringLiteral("pvsta"))->AsString();
        CarregaListaItensPedido(linhas, &fontePvi);
        MemorizaReservaPedido(reservas, &fontePv, &fontePvi, tipo);
    }
    void linha(int produto, const char *campo, const kv::Decimal &valor)
    {
        ASSERT_TRUE(pvi.Locate(QStringLiteral("pviprocod"), produto));
        pvi.Edit();
        pvi.FieldByName(QString::fromLatin1(campo))->SetValue(valor.toVariant());
        pvi.Post();
    }
    void removeLinha(int produto)
    {
        ASSERT_TRUE(pvi.Locate(QStringLiteral("pviprocod"), produto));
        pvi.Delete();
    }
    void status(const char *s)
    {
        pv.Edit();
        pv.FieldByName(QStringLiteral("pvsta"))->SetAsString(QString::fromLatin1(s));
        pv.Post();
    }
    void operacao(int codigo)
    {
        pv.Edit();
        pv.FieldByName(QStringLiteral("pvopnfcod"))->SetAsInteger(codigo);
        pv.Post();
    }
    // The post of the change: records, reservations and removed lines in one
    // transaction of the workstation's connection (the caller's vuzov).
    void grava(TDatabase &db, const QString &tipoAtual)
    {
        db.StartTransaction();
        pv.ApplyUpdates();
        pvi.ApplyUpdates();
        AtualizaReservaEstoquePedido(reservas, &fontePv, &fontePvi, tipoInicial, tipoAtual, statusInicial);
        GravaListaItensPedido(linhas, &fontePvi);
        db.Commit();
        pv.CommitUpdates();
        pvi.CommitUpdates();
        LiberaListaReserva(reservas);
        LiberaListaItensPedido(linhas);
    }

    TQuery pv, pvi;
    TDataSource fontePv, fontePvi;
    TListaReserva reservas;
    TListaItensPedido linhas;
    QString tipoInicial, statusInicial;
};

// Company 10. Product 1 is sold in boxes of 12 (segment 101) and units
// (segment 102); product 2 in packs of 6 (segment 201). Order 700 ("AA",
// operation 1 of kind "G") serves 10 boxes of product 1 and 4 packs of
// product 2; order 701 ("AA") serves 5 boxes of product 1. The stock's
// reservations match the orders.
struct ReservaPedido : kv::test::SessaoTest {
    ReservaPedido()
    {
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnfesp, opnf_conta_id, opnfsta, opnftopnfcod) "
                 "values (1, 'VENDA', 'S', 'NF', 0, 'G', 'VE'), (2, 'VENDA C', 'S', 'NF', 0, 'C', 'VE'), "
                 "(3, 'VENDA GC', 'S', 'NF', 0, 'GC', 'VE')");
        // The reservations are those of the orders written in the same
        // transaction, so nothing else has to hold them.
        tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdecont) values "
                 "(1, 10, 1000, 180, 500), (2, 10, 100, 24, 100);"
                 "insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult) values "
                 "(9101, 1, 10, 101, 12), (9102, 1, 10, 102, 1), (9201, 2, 10, 201, 6);"
                 "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod) values (10, 700, 'AA', 1), "
                 "(10, 701, 'AA', 1);"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pviuvemult, pviqtde, "
                 "pviqtdeate, pvivv) values (10, 700, 1, 1, 101, 12, 10, 10, 30), (10, 700, 2, 2, 201, 6, 4, 4, 9), "
                 "(10, 701, 1, 1, 101, 12, 5, 5, 30); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
    }
    QString reservado() const
    {
        return tdb.scalar("select string_agg(estqtderes::numeric(14,2)::text, ' ' order by estprocod) from est");
    }
    QString versaoEstoque() const
    {
        return tdb.scalar("select string_agg(xmin::text, ' ' order by estprocod) from est");
    }
};

TEST_F(ReservaPedido, ChangesOfAnOrderMoveTheReservationByTheDifference)
{
    const struct Caso {
        const char *nome;
        const char *tipoInicial;
        const char *tipoAtual;
        std::function<void(PedidoAberto &)> muda;
        const char *reservado;  // products 1 and 2 after the post
        int removidas;          // pvix rows written
    } casos[] = {
        {"reduces a served line", "G", "G", [](PedidoAberto &p) { p.linha(1, "pviqtdeate", d("8")); }, "156.00 24.00",
         0},
        {"leaves a reserving status", "G", "G", [](PedidoAberto &p) { p.status("AP"); }, "60.00 0.00", 0},
        {"removes a line", "G", "G", [](PedidoAberto &p) { p.removeLinha(2); }, "180.00 0.00", 1},
        {"changes a price only", "G", "G", [](PedidoAberto &p) { p.linha(1, "pvivv", d("31.5")); }, "180.00 24.00", 0},
        {"raises a served line under GC", "GC", "GC", [](PedidoAberto &p) { p.linha(2, "pviqtdeate", d("5.5")); },
         "180.00 33.00", 0},
        {"moves to an accounting operation", "G", "C",
         [](PedidoAberto &p) {
             p.operacao(2);
             p.linha(1, "pviqtdeate", d("8"));
         },
         "60.00 0.00", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Order 700 as the fixture has it, its reservation recounted.
        tdb.exec(KV_CARGA_STATUS "begin; delete from pvix; update pv set pvsta = 'AA', pvopnfcod = 1 where pvcod = 700; "
                 "update pvi set pviqtdeate = pviqtde, pvivv = 30 where pvipvcod = 700 and pviprocod = 1; "
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pviuvemult, pviqtde, "
                 "pviqtdeate, pvivv) select 10, 700, 2, 2, 201, 6, 4, 4, 9 where not exists "
                 "(select 1 from pvi where pvipvcod = 700 and pviprocod = 2); "
                 "update pvi set pviqtdeate = 4 where pvipvcod = 700 and pviprocod = 2; "
                 "select f_tratar_reserva(10); commit");
        const QString antes = versaoEstoque();
        PedidoAberto p(database, 700);
        p.memoriza(QString::fromLatin1(c.tipoInicial));
        c.muda(p);
        p.grava(database, QString::fromLatin1(c.tipoAtual));
        EXPECT_EQ(reservado(), c.reservado);
        EXPECT_EQ(tdb.scalar("select count(*) from pvix"), QString::number(c.removidas));
        if (QByteArray(c.nome) == "changes a price only")
            EXPECT_EQ(versaoEstoque(), antes) << "no stock row may be written";
    }
    // The removed line's log row, in the table's own column order.
    tdb.exec("delete from pvix; update pv set pvopnfcod = 1 where pvcod = 700; select f_tratar_reserva(10)");
    PedidoAberto p(database, 700);
    p.memoriza(QStringLiteral("G"));
    p.removeLinha(2);
    p.grava(database, QStringLiteral("G"));
    EXPECT_EQ(tdb.scalar("select concat_ws('|', pvixpvempparcod, pvixpvcod, pvixprocod, pvixuvessegcod, "
                         "pvixqtde::numeric(14,2), pvixvv::numeric(14,2), pvixfunparcod, pvdxedx is not null) "
                         "from pvix"),
              "10|700|2|201|4.00|9.00|101|t");
}

TEST_F(ReservaPedido, AnOrderUnderAnAccountingOperationLeavesTheStockAlone)
{
    tdb.exec("update pv set pvopnfcod = 2 where pvcod = 700");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', case estprocod when 1 then 60 else 0 end) from est");
    const QString antes = versaoEstoque();
    PedidoAberto p(database, 700);
    p.memoriza(QStringLiteral("C"));
    EXPECT_TRUE(p.reservas.itens.empty());
    p.linha(1, "pviqtdeate", d("3"));
    p.removeLinha(2);
    p.grava(database, QStringLiteral("C"));
    EXPECT_EQ(versaoEstoque(), antes);
    EXPECT_EQ(reservado(), "60.00 0.00");
}

TEST_F(ReservaPedido, TwoWorkstationsPostingDifferentOrdersBothCount)
{
    // B adds 2 boxes to order 701 and has not committed when A takes 3
    // boxes off order 700: A's move waits for B's and adds to it.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    PedidoAberto b(estacaoB, 701);
    PedidoAberto a(database, 700);
    vuzov = &estacaoB;
    b.memoriza(QStringLiteral("G"));
    b.linha(1, "pviqtdeate", d("7"));
    estacaoB.StartTransaction();
    b.pvi.ApplyUpdates();
    AtualizaReservaEstoquePedido(b.reservas, &b.fontePv, &b.fontePvi, QStringLiteral("G"), QStringLiteral("G"),
                                 QStringLiteral("AA"));

    vuzov = &database;
    a.memoriza(QStringLiteral("G"));
    a.linha(1, "pviqtdeate", d("7"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    a.grava(database, QStringLiteral("G"));
    terminaB.join();
    // 180 + 24 (B) - 36 (A).
    EXPECT_EQ(reservado(), "168.00 24.00");

    // The full recomputation finds every move already right.
    const QString antes = versaoEstoque();
    tdb.exec("select f_tratar_reserva(10)");
    EXPECT_EQ(versaoEstoque(), antes);
    EXPECT_EQ(reservado(), "168.00 24.00");
}

TEST_F(ReservaPedido, AfterTheCasesTheFullRecomputationChangesNothing)
{
    PedidoAberto p(database, 700);
    p.memoriza(QStringLiteral("G"));
    p.linha(1, "pviqtdeate", d("6"));
    p.removeLinha(2);
    p.grava(database, QStringLiteral("G"));
    PedidoAberto q(database, 701);
    q.memoriza(QStringLiteral("G"));
    q.status("AP");
    q.grava(database, QStringLiteral("G"));
    EXPECT_EQ(reservado(), "72.00 0.00");
    const QString antes = versaoEstoque();
    tdb.exec("select f_tratar_reserva(10)");
    EXPECT_EQ(versaoEstoque(), antes);
}

TEST_F(ReservaPedido, ServerAvailabilityInPackagesOfTheSegment)
{
    // The fixture's orders gone: the figures below are the whole of it.
    tdb.exec("delete from pvi; delete from pv");
    tdb.exec("update est set estqtdediverg = 2 where estprocod = 1; select teste_estoque(estempparcod, estprocod, "
             "'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtderes', 20), teste_estoque(estempparcod, "
             "estprocod, 'estqtdebloq', 5), teste_estoque(estempparcod, estprocod, 'estqtdepend', 3), "
             "teste_estoque(estempparcod, estprocod, 'estqtdecont', 10) from est where estprocod = 1");
    tdb.exec("insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult) values "
             "(9103, 1, 10, 103, 0)");
    const struct {
        const char *chamada;
        const char *pacotes;
    } casos[] = {
        {"f_qtdedisp(1, 101, 10, 'G', 'VE')", "5.8333"},    // 70 units free in boxes of 12
        {"f_qtdedisp(1, 102, 10, 'GC', 'VE')", "70.0000"},  // in units
        {"f_qtdedisp(1, 101, 10, 'C', 'VE')", "-1.6667"},   // the accounting stock: 10 - 30
        {"f_qtdedisp(1, 103, 10, 'G', 'VE')", "70.0000"},   // a multiplier of 0 counts as 1
        {"f_qtdedisp(1, 101, 20, 'G', 'VE')", "0.0000"},    // no stock in that company
        {"f_qtdedisp(1, 999, 10, 'G', 'VE')", "0.0000"},    // no such packaging
    };
    for (const auto &c : casos)
        EXPECT_EQ(tdb.scalar(QStringLiteral("select round(%1, 4)").arg(QString::fromLatin1(c.chamada))), c.pacotes)
            << c.chamada;
    EXPECT_EQ(QtdeDisponivelProduto(QStringLiteral("G"), QStringLiteral("VE"), 1, 101).round(4).toString(), "5.8333");
}

TEST_F(ReservaPedido, PackagesALineMayTake)
{
    // An order that does not reserve: 50 packages free on the server, and
    // the order's other packaging of the product takes 24 units.
    TListaReserva reservas;
    TListaDisponivel disponiveis;
    RegistraDisponivel(disponiveis, 1, 102, d("30"), d("24"), d("1"));
    EXPECT_EQ(
        QtdeDisponivelItem(QStringLiteral("G"), QStringLiteral("AP"), reservas, disponiveis, 1, 101, d("12"), d("50")),
        d("48"));
    // 5 units free of a box of 12, as the server's packages read to ten
    // decimals: the packages a save would serve of them, no box while the
    // box is sold whole, a quarter box (3 units) once it is sold in
    // fractions and the units are whole (0,4166 box would leave 0,0008 unit
    // behind).
    EXPECT_EQ(QtdeDisponivelItem(QStringLiteral("G"), QStringLiteral("AP"), reservas, TListaDisponivel(), 1, 101,
                                 d("12"), d("0.4166666667")),
              d("0"));
    tdb.exec("update uve set uvepermitirvendafracionada = 'S' where uvecod = 101 or uvessegcod = 101");
    EXPECT_EQ(QtdeDisponivelItem(QStringLiteral("G"), QStringLiteral("AP"), reservas, TListaDisponivel(), 1, 101,
                                 d("12"), d("0.4166666667")),
              d("0.25"));
    tdb.exec("update uve set uvepermitirvendafracionada = 'N' where uvecod = 101 or uvessegcod = 101");
    // Reserving, the order's own reservation of the product comes back.
    AdicionaReserva(reservas, 1, 101, d("2"), d("12"));
    AdicionaReserva(reservas, 1, 102, d("12"), d("1"));
    EXPECT_EQ(
        QtdeDisponivelItem(QStringLiteral("G"), QStringLiteral("AA"), reservas, disponiveis, 1, 101, d("12"), d("50")),
        d("51"));
    // Under an accounting operation it does not.
    EXPECT_EQ(
        QtdeDisponivelItem(QStringLiteral("C"), QStringLiteral("AA"), reservas, disponiveis, 1, 101, d("12"), d("50")),
        d("48"));
    // A pair stored again replaces its value; a missing pair reads 0 and
    // zeroing it does nothing.
    AdicionaReserva(reservas, 1, 101, d("3"), d("12"));
    EXPECT_EQ(QtdeReservadaLista(reservas, 1, 101), d("36"));
    EXPECT_EQ(SomaReservadaProduto(reservas, 1), d("48"));
    EXPECT_EQ(QtdeReservadaLista(reservas, 2, 201), d("0"));
    ZeraDisponivel(disponiveis, 9, 9);
    ZeraDisponivel(disponiveis, 1, 102);
    EXPECT_EQ(SomaDisponivelProduto(disponiveis, 1), d("0"));
    EXPECT_EQ(disponiveis.itens.size(), 1u);
}

TEST_F(ReservaPedido, AvailabilityListOfAnOrder)
{
    // 30 units free of product 1: 2.5 boxes on the server; order 700
    // reserving takes back its own 120 units, so its 10 boxes are covered;
    // pending, it may take only the 2 whole boxes (the box is not sold in
    // fractions) the save would serve of them.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 210) from est where estprocod = 1");
    TListaReserva reservas;
    AdicionaReserva(reservas, 1, 101, d("10"), d("12"));
    AdicionaReserva(reservas, 2, 201, d("4"), d("6"));
    TListaDisponivel disponiveis;
    MontaListaDisponivel(reservas, disponiveis, 700, QStringLiteral("G"), QStringLiteral("VE"));
    EXPECT_EQ(QtdeDisponivelLista(disponiveis, 1, 101), d("120"));
    EXPECT_EQ(QtdeDisponivelLista(disponiveis, 2, 201), d("24"));
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AP' where pvcod = 700");
    MontaListaDisponivel(TListaReserva(), disponiveis, 700, QStringLiteral("G"), QStringLiteral("VE"));
    EXPECT_EQ(QtdeDisponivelLista(disponiveis, 1, 101), d("24"));
    // Product 2: 100 - 24 reserved = 76 units, 12.66 packs, more than the 4 ordered.
    EXPECT_EQ(QtdeDisponivelLista(disponiveis, 2, 201), d("24"));
}

TEST_F(ReservaPedido, QuantitiesShownWithOrWithoutDecimals)
{
    PedidoAberto p(database, 700);
    TDBGrid grade;
    grade.SetDataSource(&p.fontePvi);
    TEdit edit;
    const struct {
        const char *fracionada;
        const char *valor;
        const char *texto;
    } casos[] = {{"S", "3", "3,00"},  {"S", "1234.5", "1.234,50"},
                 {"S", "-2", "0,00"}, {"N", "3", "3"},
                 {"N", "-2", "0"},    {"N", "2.6", "3"}};
    for (const auto &c : casos) {
        tdb.exec(QStringLiteral("delete from conf where confempparcod = 10; insert into conf (confempparcod, "
                                "conf_usa_qtde_frac) values (10, '%1')")
                     .arg(QString::fromLatin1(c.fracionada)));
        MostraQuantidade(&edit, d(c.valor));
        EXPECT_EQ(edit.Text(), QString::fromLatin1(c.texto)) << c.fracionada << c.valor;
        FormatoQuantidadeGrade(&grade);
        const QString formato = QByteArray(c.fracionada) == "S" ? "#,##0.00" : "#,##0";
        EXPECT_EQ(p.pvi.FieldByName("pviqtde")->DisplayFormat(), formato);
        EXPECT_EQ(p.pvi.FieldByName("pviqtdeate")->DisplayFormat(), formato);
    }
}

}  // namespace
