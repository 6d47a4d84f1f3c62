// The purchase order query: the list by period, codes, product, value and
// status (the day's bounds, "Entre" with one value, no status ticked), its
// orders; and the copy of an order on the server as a new open order that
// the order screen loads with its lines and instalments.

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/orders/ConsultaPedidoCompra.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/tests/ApoioPedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Orders of company 10: 501 open and 502 received, both of Alimentos on
// 10/06 (at 00:05 and 23:59), 503 deleted, of Bebidas under operation 2 on
// 11/06, and 504 open without representative; 505, of company 11, would
// match every filter but is never listed.
struct ConsultaPedidos : ::testing::Test, kv::test::BancoPedidoCompra {
    TQuery q;

    // By default all three statuses are ticked, quoted and comma-separated for the query.
    ConsultaPedidos()
    {
        tdb.exec(R"(
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pcplpgcod, pctccod, pcrepparcod, pccadusuparcod,
                pccadhorario, pcdtprog, pcvltotal, pctipofrete, pcobs) values
  (501, 10, 'AA', 20, 1, 2, 2, 7, 101, '2026-06-10 00:05', '2026-06-20', 100, 'F', 'URGENTE'),
  (502, 10, 'FT', 20, 1, 2, 2, 7, 101, '2026-06-10 23:59', '2026-06-25', 150, 'F', null),
  (503, 10, 'EX', 21, 2, 1, 1, 7, 101, '2026-06-11 08:00', '2026-06-21', 40, 'C', null),
  (504, 10, 'AA', 20, 1, 2, 2, null, 101, '2026-06-10 12:00', '2026-06-22', 80, 'F', null),
  (505, 11, 'AA', 20, 1, 2, 2, 7, 101, '2026-06-10 12:00', '2026-06-22', 80, 'F', null);
insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciuvedes, pciqtde, pciuvemult, pcimultentr, pcivl,
                 pcivlun, pcipercfrete, pcivlunfrete, pcivlfrete) values
  (10, 501, 1, 11, '6 X FARDO 6X5KG', 2, 6, 6, 50, 8.3333, 5, 0.4167, 2.5),
  (10, 502, 2, 21, '10 X FARDO 10X1KG', 3, 10, 10, 50, 5, 0, 0, 0);
insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, pcpgtccod, pcpgdtvenc) values
  (10, 501, 1, 50, 2, '2026-07-10'), (10, 501, 2, 50, 2, '2026-08-09');
)");
    }
    QString lista(const kv::FiltroConsultaPedido &f)
    {
        kv::FiltroConsultaPedido daEmpresa = f;
        // Opens the order screen's data module on the new copy.
        daEmpresa.empresa = 10;
        const kv::ConsultaPedido c = kv::SQLConsultaPedidoCompra(daEmpresa);
        q.Close();
        q.SetDatabase(vuzov);
        kv::AbreComValores(q, c.sql, c.valores);
        QStringList s;
        // The dataset's order is not relied on, so the lines are sorted.
        for (q.First(); !q.Eof(); q.Next())
            s << q.FieldByName(QStringLiteral("pccod"))->AsString();
        return s.join(u' ');
    }
};

// 501's instalments fell 30 and 60 days after its creation on 10/06. Counted from 15/06, they
// become 15/07 and 14/08.
TEST_F(ConsultaPedidos, TheListByPeriodCodesProductValueAndStatus)
{
    using F = kv::FaixaValorPedido;
    using O = kv::OrdemConsultaPedido;
    const struct {
        const char *caso;
        std::function<void(kv::FiltroConsultaPedido &)> altera;
        const char *lista;
    } casos[] = {
        // An order without representative is listed too.
        {"any date", [](kv::FiltroConsultaPedido &) {}, "504 503 502 501"},
        {"one day, any time of it",
         [](kv::FiltroConsultaPedido &f) {
             f.qualquerData = false;
             f.de = f.ate = QDate(2026, 6, 10);
         },
         "504 502 501"},
        {"deleted unticked", [](kv::FiltroConsultaPedido &f) { f.excluido = false; }, "504 502 501"},
        {"open only", [](kv::FiltroConsultaPedido &f) { f.faturado = f.excluido = false; }, "504 501"},
        {"no status", [](kv::FiltroConsultaPedido &f) { f.aberto = f.faturado = f.excluido = false; }, ""},
        {"order", [](kv::FiltroConsultaPedido &f) { f.pedido = 502; }, "502"},
        {"supplier", [](kv::FiltroConsultaPedido &f) { f.fornecedor = 21; }, "503"},
        {"representative", [](kv::FiltroConsultaPedido &f) { f.representante = 7; }, "503 502 501"},
        {"operation", [](kv::FiltroConsultaPedido &f) { f.operacao = 2; }, "503"},
        {"product", [](kv::FiltroConsultaPedido &f) { f.produto = 1; }, "501"},
        {"at least", [](kv::FiltroConsultaPedido &f) { f.valorInicial = Decimal(100); }, "502 501"},
        {"below",
         [](kv::FiltroConsultaPedido &f) {
             f.faixa = F::Inferior;
             f.valorInicial = Decimal(100);
         },
         "504 503"},
        {"between",
         [](kv::FiltroConsultaPedido &f) {
             f.faixa = F::Entre;
             f.valorInicial = Decimal(50);
             f.valorFinal = Decimal(120);
         },
         "504 501"},
        // Between the first value and 0: nothing when it is positive.
        {"between, first only",
         [](kv::FiltroConsultaPedido &f) {
             f.faixa = F::Entre;
             f.valorInicial = Decimal(50);
         },
         ""},
        {"between, second only",
         [](kv::FiltroConsultaPedido &f) {
             f.faixa = F::Entre;
             f.valorFinal = Decimal(120);
         },
         "504 503 501"},
        // Without the first value the other kinds filter nothing.
        {"below, no value", [](kv::FiltroConsultaPedido &f) { f.faixa = F::Inferior; }, "504 503 502 501"},
        {"by total", [](kv::FiltroConsultaPedido &f) { f.ordem = O::Total; }, "502 501 504 503"},
        {"by programmed delivery", [](kv::FiltroConsultaPedido &f) { f.ordem = O::Programacao; }, "502 504 503 501"},
        {"by creation", [](kv::FiltroConsultaPedido &f) { f.ordem = O::Emissao; }, "503 502 504 501"},
    };
    for (const auto &c : casos) {
        kv::FiltroConsultaPedido f;
        f.qualquerData = true;
        c.altera(f);
        EXPECT_EQ(lista(f), QString::fromLatin1(c.lista)) << c.caso;
    }
    kv::FiltroConsultaPedido f;
    EXPECT_EQ(f.ListaStatus(), "'AA','FT','EX'");
    f.faturado = false;
    EXPECT_EQ(f.ListaStatus(), "'AA','EX'");
}

TEST_F(ConsultaPedidos, ACopyIsANewOpenOrderOfTheUserThatTheOrderScreenLoads)
{
    const int novo = kv::CopiaPedidoCompra(502, 101);
    EXPECT_EQ(QString::number(novo), tdb.scalar("select last_value from pc_pccod_seq"));
    // Created now; the programmed delivery as far from the creation as the
    // source's was.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select pcsta || ' ' || pccadusuparcod || ' ' || pccadhorario || ' ' || "
                                        "pcdtprog || ' ' || pcvltotal || ' ' || pcforparcod from pc where pccod = %1")
                             .arg(novo)),
              "AA 101 2026-06-15 10:30:00 2026-06-30 150 20");
    EXPECT_EQ(tdb.scalar("select pcsta from pc where pccod = 502"), "FT");
    // The copy is on order: its 30 beans, the source received.
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtdecompra) from est where estprocod = 2 and estempparcod = 10"), "30");

    const int outro = kv::CopiaPedidoCompra(501, 101);
    TDMPC dm(nullptr);
    kv::AbreComValores(dm.QueryPC, dm.QueryPC.SQL.Text(), {outro});
    EXPECT_EQ(dm.Pedido(), outro);
    EXPECT_EQ(dm.QueryPC.FieldByName(QStringLiteral("pcsta"))->AsString(), "AA");
    EXPECT_EQ(dm.QueryPC.FieldByName(QStringLiteral("pesototal"))->AsDecimal(), Decimal(360));
    ASSERT_EQ(dm.QueryPCI.RecordCount(), 1);
    EXPECT_EQ(dm.QueryPCI.FieldByName(QStringLiteral("pciprocod"))->AsInteger(), 1);
    EXPECT_EQ(dm.QueryPCI.FieldByName(QStringLiteral("pcivlfrete"))->AsDecimal(), Decimal::fromString(u"2.5"));
    QStringList parcelas;
    for (dm.QueryPCPg.First(); !dm.QueryPCPg.Eof(); dm.QueryPCPg.Next())
        parcelas << dm.QueryPCPg.FieldByName(QStringLiteral("pcpgcod"))->AsString() + u' '
                        + dm.QueryPCPg.FieldByName(QStringLiteral("pcpgdtvenc"))->AsDate().toString(u"dd/MM");
    parcelas.sort();
    EXPECT_EQ(parcelas.join(u"; "), "1 15/07; 2 14/08");
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtdecompra) from est where estprocod = 1 and estempparcod = 10"), "24");

    EXPECT_THROW(kv::CopiaPedidoCompra(999, 101), Exception);
}

} // namespace
