// The processing after a retail or approval order is posted: the status
// history by screen and situation, commission rates, reservations of a new
// order (also above the free stock, and two workstations taking the last
// units at once), moved reservations and removed lines of a changed order,
// the observation, the cuts memo, the customer updates, and a failure in
// the transaction that keeps the user's order for another attempt.

#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPosVendaVarejo.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::PedidoVarejoCache;

// Each test starts from the database of kv::test::BancoPosVendaVarejo, read through valor,
// historico and reservado and changed through tdb.
struct PosGravacaoVarejo : ::testing::Test, kv::test::BancoPosVendaVarejo {
};

// Pads to a fixed width, so the expected memo lines match the column layout character for
// character.
QString e(const QString &texto, int largura)
{
    return texto.leftJustified(largura);
}

QString cabecalhoCortes()
{
    // Columns of 10, 42, 12 and 12 characters, the same widths linhaCorte uses.
    return e(QStringLiteral("Cod."), 10) + e(QStringLiteral("Descrição"), 42) + e(QStringLiteral("Qtde.Pedida"), 12)
           + e(QStringLiteral("Qtde.Atend."), 12);
}

QString linhaCorte(const char *codigo, const char *descricao, const char *pedida, const char *atendida)
{
    return e(QString::fromLatin1(codigo), 10) + e(QString::fromLatin1(descricao), 42)
           + e(QString::fromLatin1(pedida), 12) + e(QString::fromLatin1(atendida), 12);
}

QString valorAtendido(const char *valor)
{
    return e(QStringLiteral("Valor Atendido : "), 30) + e(QString::fromLatin1(valor), 25);
}

// The message texts shown, without the login line.
QStringList mensagens(const kv::ModalScript &s)
{
    QStringList l;
    // Each dialog's text from its second line on.
    for (const kv::ShownDialog &d : s.shown())
        l << d.text.section(u'\n', 1);
    return l;
}

TEST_F(PosGravacaoVarejo, NewApprovedRetailOrderIsWrittenWithHistoryRatesReservationAndCuts)
{
    PedidoVarejoCache pv(db);
    pv.novo(50);
    // Fully served at 1.5 boxes, so not a cut; the beans are not served.
    pv.linha(1, 101, "1.5", "1.5", 12, "30", "ARROZ TIO");
    pv.linha(2, 201, "4", "0", 10, "12.5", "FEIJAO VOVO");
    kv::ModalScript script;
    // The argument is the situation chosen; 0 approves, as the AA history shows.
    ASSERT_TRUE(pv.grava(0));

    // Nothing goes to a dialog: the cuts memo lands in pv.mostrados, where "<memo>" marks its
    // kind.
    EXPECT_EQ(script.shown().size(), 0u);
    EXPECT_EQ(historico(501), "AA:Pedido Aceito e Aprovado:aberto");
    // Ordered total 1.5 × 30 + 4 × 12.5 = 95, served total 1.5 × 30 = 45, which is also the served
    // value printed at the memo's end.
    EXPECT_EQ(valor("select concat_ws('/', pvsta, trim_scale(pvvt), trim_scale(pvvtate)) from pv where pvcod = 501"),
              "AA/95/45");
    // Both items carry the order's key and their rates; the beans' category
    // has no class rate (0) but the collection type's rates apply.
    EXPECT_EQ(valor("select string_agg(concat_ws('/', pviprocod, pvicecod, pvicrcecrcod, trim_scale(pvicrceperccom), "
                    "trim_scale(pvicrcepercdesc), trim_scale(pvicrcepercded), trim_scale(pvicrcepercinter), "
                    "trim_scale(pvicrcepercmin), pvicrcecarencia, pvialtcrcecrcod, trim_scale(pvialtcrceperccom), "
                    "trim_scale(pvialtcrcepercmin), pvialtcrcecarencia, trim_scale(pvicrtcperccom), "
                    "trim_scale(pvicrtcpercdesc), trim_scale(pvicrtcpercded)), ' ' order by pviprocod) from pvi "
                    "where pvipvcod = 501 and pvipvempparcod = 10"),
              "1/1/1/2/1/0.5/0.25/0.1/5/2/3/0.2/7/1.5/0.75/0.2 2/0/0/0/0/0/0/0/0/0/0/0/0/1.5/0.75/0.2");
    // Only the served item reserves: 1.5 boxes of 12.
    EXPECT_EQ(reservado(1), "18");
    EXPECT_EQ(reservado(2), "0");
    // A reservation within the free stock writes nothing to aux_info_est.
    EXPECT_EQ(valor("select count(*) from aux_info_est"), "0");
    EXPECT_EQ(pv.mostrados,
              (QStringList{"<memo>", "", "Este pedido apresentou o(s) seguinte(s) corte(s) :", "", cabecalhoCortes(),
                           "", linhaCorte("2", "FEIJAO VOVO", "4", "0"), "", valorAtendido("45,00")}));
    // The approved order sets the customer's automatic blocking flag and records 501 as his last
    // order.
    EXPECT_EQ(valor("select clibloqauto || '/' || cliultpvcod from cli where cliparcod = 50"), "S/501");
    EXPECT_EQ(pv.finalizacoes, 1);
    // Both caches are left with no pending updates after the save.
    EXPECT_FALSE(pv.QueryPV.UpdatesPending());
    EXPECT_FALSE(pv.QueryPVI.UpdatesPending());
}

TEST_F(PosGravacaoVarejo, NothingServedIsRefusedWithItsMemo)
{
    PedidoVarejoCache pv(db);
    pv.novo(50);
    pv.linha(1, 101, "2", "0", 12, "30", "ARROZ TIO");
    pv.linha(2, 201, "3", "0", 10, "12", "FEIJAO VOVO");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    ASSERT_TRUE(pv.grava(0));

    // One dialog shows the refusal; its text and flags are checked.
    EXPECT_EQ(mensagens(script), QStringList{"Nenhum Item foi atendido. Pedido Recusado."});
    EXPECT_EQ(script.last().flags, 8);
    // A refused order is still stored, with status RE.
    EXPECT_EQ(historico(501), "RE:Pedido Recusado:aberto");
    // The memo already has lines: the items follow without the heading.
    EXPECT_EQ(pv.mostrados, (QStringList{"<memo>", "", "Pedido Recusado.", "", linhaCorte("1", "ARROZ TIO", "2", "0"),
                                         linhaCorte("2", "FEIJAO VOVO", "3", "0"), "", valorAtendido("0,00")}));
    EXPECT_EQ(reservado(1), "0");
    // No reservation and no finalisation follow a refusal.
    EXPECT_EQ(pv.finalizacoes, 0);
}

TEST_F(PosGravacaoVarejo, PendingAndFullyServedOrdersAnnounceSuccess)
{
    const struct Caso {
        const char *nome;
        int situacao;
        const char *historico;
        int finalizacoes;
    } casos[] = {
        {"approved, all served", 0, "AA:Pedido Aceito e Aprovado:aberto", 1},
        {"pending", 1, "AP:Pedido Aceito e Pendente:aberto", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case clears the orders and zeroes every reservation, so the new order is 501 again
        // and the reservation read is this case's alone.
        tdb.exec("delete from pvs; delete from pvi; delete from pv; select teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est");
        PedidoVarejoCache pv(db);
        pv.novo(50);
        pv.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
        kv::ModalScript script;
        ASSERT_TRUE(pv.grava(c.situacao));
        EXPECT_EQ(historico(501), QString::fromLatin1(c.historico));
        EXPECT_EQ(pv.mostrados, QStringList{"<sucesso>"});
        EXPECT_EQ(pv.finalizacoes, c.finalizacoes);
        // A pending new order reserves nothing.
        EXPECT_EQ(reservado(1), c.situacao == 0 ? "24" : "0");
    }
}

TEST_F(PosGravacaoVarejo, ReservationAboveTheFreeStockIsAppliedAndLogged)
{
    // 30 units of stock is 30 / 12 = 2.5 boxes, less than the 3 ordered.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 30) from est where estprocod = 1");
    PedidoVarejoCache pv(db);
    pv.novo(50);
    pv.linha(1, 101, "3", "3", 12, "30", "ARROZ TIO");
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(0));
    // The reservation is made anyway, 3 × 12 = 36, and the shortfall is logged in boxes.
    EXPECT_EQ(reservado(1), "36");
    EXPECT_EQ(valor("select string_agg(aux_info_est_texto, '|') from aux_info_est"),
              "Erro: qtde disp = 2,5 , qtde a ser reservada = 3");
}

TEST_F(PosGravacaoVarejo, KindCOperationReservesNothing)
{
    PedidoVarejoCache pv(db);
    // Operation 214 is the one this test's name takes as kind C; the order is still stored and
    // approved.
    pv.novo(50, 214);
    pv.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(0));
    EXPECT_EQ(reservado(1), "0");
    EXPECT_EQ(historico(501), "AA:Pedido Aceito e Aprovado:aberto");
}

TEST_F(PosGravacaoVarejo, ChangedRetailOrderMovesReservationsAndLogsRemovedLines)
{
    gravaPedido(600, "AA");
    gravaItem(600, 1, 101, "5", "5", 12, "30");
    gravaItem(600, 2, 201, "3", "3", 10, "12");
    // The stored reservations match the lines: 5 × 12 = 60 and 3 × 10 = 30.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 60) from est where estprocod = 1; select teste_estoque(estempparcod, estprocod, 'estqtderes', 30) from est where estprocod = 2");
    PedidoVarejoCache pv(db);
    pv.carrega(600);
    pv.altera();
    ASSERT_TRUE(pv.QueryPVI.Locate(QStringLiteral("pviprocod"), 2));
    pv.QueryPVI.Delete();
    ASSERT_TRUE(pv.QueryPVI.Locate(QStringLiteral("pviprocod"), 1));
    pv.QueryPVI.Edit();
    pv.item("pviqtde")->SetAsInteger(2);
    pv.item("pviqtdeate")->SetAsInteger(2);
    pv.QueryPVI.Post();
    // Someone else's observation meanwhile: the unchanged memo leaves it.
    tdb.exec("update pv set pvobs = 'OUTRA' where pvcod = 600");
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(0));

    // The status did not move, so no history entry is written.
    EXPECT_EQ(historico(600), "");
    // The first product falls to 2 × 12 = 24 and the removed line's 30 are released whole.
    EXPECT_EQ(reservado(1), "24");
    EXPECT_EQ(reservado(2), "0");
    EXPECT_EQ(valor("select concat_ws('/', pvixpvcod, pvixprocod, pvixuvessegcod, trim_scale(pvixqtde)) from pvix"),
              "600/2/201/3");
    EXPECT_EQ(valor("select string_agg(pviprocod || ':' || trim_scale(pviqtde), ' ') from pvi where pvipvcod = 600"),
              "1:2");
    // The hold column is set back to 0.
    EXPECT_EQ(valor("select pvobs || '/' || pvusuparcodalterando from pv where pvcod = 600"), "OUTRA/0");
    // Both snapshots are emptied once the save has used them.
    EXPECT_TRUE(pv.reservas.itens.empty());
    EXPECT_TRUE(pv.itensAnteriores.itens.empty());
}

// Two lines of one product and packaging: the one changed and the one
// deleted are each written alone.
TEST_F(PosGravacaoVarejo, ChangedLinesOfOneProductAreWrittenEachByItsNumber)
{
    gravaPedido(600, "AA");
    gravaItem(600, 1, 101, "5", "5", 12, "30");
    gravaItem(600, 1, 101, "4", "4", 12, "30");
    gravaItem(600, 1, 101, "3", "3", 12, "30");
    // 144 = (5 + 4 + 3) × 12, the three lines' reservation.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 144) from est where estprocod = 1");
    PedidoVarejoCache pv(db);
    pv.carrega(600);
    pv.altera();
    ASSERT_TRUE(pv.QueryPVI.Locate(QStringLiteral("pviseq"), 2));
    pv.QueryPVI.Edit();
    pv.item("pviqtde")->SetAsInteger(2);
    pv.item("pviqtdeate")->SetAsInteger(2);
    pv.QueryPVI.Post();
    ASSERT_TRUE(pv.QueryPVI.Locate(QStringLiteral("pviseq"), 3));
    pv.QueryPVI.Delete();
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(0));
    // Only the edited line changed and the deleted one went; the first keeps its 5.
    EXPECT_EQ(valor("select string_agg(pviseq || ':' || trim_scale(pviqtde), ' ' order by pviseq) from pvi where "
                    "pvipvcod = 600"),
              "1:5 2:2");
}

TEST_F(PosGravacaoVarejo, ChangedObservationIsWritten)
{
    gravaPedido(600, "AP");
    gravaItem(600, 1, 101, "1", "0", 12, "30");
    PedidoVarejoCache pv(db);
    pv.carrega(600);
    pv.altera();
    pv.e.observacao = QStringLiteral("ENTREGAR DE MANHA");
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(1));
    // The same text goes to both observation columns.
    EXPECT_EQ(valor("select pvobs || '/' || pvobsnf from pv where pvcod = 600"), "ENTREGAR DE MANHA/ENTREGAR DE MANHA");
    // The loaded observation follows the saved text, so the next save compares against it and not
    // against the first load.
    EXPECT_EQ(pv.observacaoCarregada, "ENTREGAR DE MANHA");
}

TEST_F(PosGravacaoVarejo, ApprovalScreenHistoryAndCustomerAsATableOfCases)
{
    const struct Caso {
        const char *nome;
        const char *armazenado;  // empty: a new order
        int operacao;
        int situacao;
        const char *historico;
        const char *cliente;  // clibloqauto/cliultpvcod
    } casos[] = {
        {"new, pending", "", 211, 1, "AP:Pedido Aceito Pendente:aberto", "S/0"},
        {"new, rejected", "", 211, 2, "RJ:Pedido Rejeitado!:aberto", "S/0"},
        {"new, approved, sale", "", 211, 0, "AA:Pedido Aceito e Aprovado:aberto", "S/501"},
        {"new, approved, not a sale", "", 215, 0, "AA:Pedido Aceito e Aprovado:aberto", "S/0"},
        {"pending again", "AP", 211, 1, "AP:cadastro:aberto", "S/0"},
        {"pending approved", "AP", 211, 0, "AP:cadastro:fechado | AA:Pedido Aceito e Aprovado:aberto", "S/600"},
        {"approved changed", "AA", 211, 0, "", "S/0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts with no orders and the customer unblocked with no last order.
        tdb.exec("delete from pvs; delete from pvi; delete from pv; update cli set clibloqauto = 'N', cliultpvcod = 0");
        // The second argument is the one every approval test passes; no case here finalises.
        PedidoVarejoCache pv(db, true);
        const QString armazenado = QString::fromLatin1(c.armazenado);
        if (armazenado.isEmpty()) {
            pv.novo(50, c.operacao);
            pv.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
        } else {
            gravaPedido(600, c.armazenado, 50, c.operacao);
            gravaItem(600, 1, 101, "2", "2", 12, "30");
            if (armazenado == QLatin1String("AP"))
                tdb.exec("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs) values "
                         "(10, 600, 101, 'AP', now() - interval '2 days', 'cadastro')");
            pv.carrega(600);
            pv.altera();
        }
        kv::ModalScript script;
        ASSERT_TRUE(pv.grava(c.situacao));
        EXPECT_EQ(historico(armazenado.isEmpty() ? 501 : 600), QString::fromLatin1(c.historico));
        // Only the approval with operation 211 records the order as the customer's last; 215 does
        // not, as its case's name says not a sale.
        EXPECT_EQ(valor("select clibloqauto || '/' || cliultpvcod from cli where cliparcod = 50"),
                  QString::fromLatin1(c.cliente));
        EXPECT_EQ(pv.finalizacoes, 0);
    }
}

// The remote code is a text column, left out of the generated statements:
// a code typed on a new approved order, and one changed on a stored order,
// must still reach the row.
TEST_F(PosGravacaoVarejo, ApprovalWritesTheTypedRemoteCode)
{
    {
        PedidoVarejoCache pv(db, true);
        pv.novo(50);
        pv.campo("pvcodrem")->SetAsString(QStringLiteral("FV-77"));
        pv.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
        kv::ModalScript script;
        ASSERT_TRUE(pv.grava(0));
    }
    EXPECT_EQ(valor("select pvcodrem from pv where pvcod = 501"), "FV-77");

    gravaPedido(600, "AP", 50, 211);
    gravaItem(600, 1, 101, "2", "2", 12, "30");
    PedidoVarejoCache pv(db, true);
    pv.carrega(600);
    pv.altera();
    pv.campo("pvcodrem")->SetAsString(QStringLiteral("FV-78"));
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(1));
    EXPECT_EQ(valor("select pvcodrem from pv where pvcod = 600"), "FV-78");
}

TEST_F(PosGravacaoVarejo, ApprovalCutsUseTheCalculatedDescription)
{
    PedidoVarejoCache pv(db, true);
    pv.novo(50);
    pv.linha(1, 101, "2", "1", 12, "30", "ARROZ TIO");
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(0));
    // The line's description is the calculated "DESC 1", not the one given to linha; served 1 × 30
    // = 30,00.
    EXPECT_EQ(pv.mostrados, (QStringList{"<memo>", "", "Este pedido apresentou o(s) seguinte(s) corte(s) :", "",
                                         cabecalhoCortes(), "", linhaCorte("1", "DESC 1", "2", "1"), "",
                                         valorAtendido("30,00")}));
}

TEST_F(PosGravacaoVarejo, FailureInTheTransactionWritesNothingAndKeepsTheOrderForAnotherAttempt)
{
    PedidoVarejoCache pv(db);
    pv.novo(50);
    pv.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
    pv.linha(2, 201, "3", "1", 10, "12", "FEIJAO VOVO");
    // The collection type's rates cannot be read.
    tdb.exec("alter table crtc rename column crtcpercded to crtc_outro");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // The save answers false and shows one dialog whose text names the missing column.
        EXPECT_FALSE(pv.grava(0));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_TRUE(script.last().text.contains(QStringLiteral("crtcpercded"))) << script.last().text.toStdString();
    }
    // Nothing of the order reached the database: no header, lines, history or reservation.
    EXPECT_EQ(valor("select (select count(*) from pv) || '/' || (select count(*) from pvi) || '/' || "
                    "(select count(*) from pvs) || '/' || (select sum(estqtderes) from est)"),
              "0/0/0/0");
    EXPECT_EQ(valor("select clibloqauto || '/' || cliultpvcod from cli where cliparcod = 50"), "N/0");
    EXPECT_EQ(pv.finalizacoes, 0);
    // Still being inserted, with everything the user typed.
    EXPECT_EQ(pv.QueryPV.State(), dsInsert);
    EXPECT_EQ(pv.campo("pvcliparcod")->AsInteger(), 50);
    EXPECT_EQ(pv.campo("pvopnfcod")->AsInteger(), 211);
    EXPECT_EQ(pv.QueryPVI.RecordCount(), 2);
    EXPECT_TRUE(pv.QueryPVI.UpdatesPending());

    tdb.exec("alter table crtc rename column crtc_outro to crtcpercded");
    kv::ModalScript script;
    // With the column back the same cache saves; the order is stored as 502, not 501, and reserves
    // 2 × 12 + 1 × 10 = 34.
    ASSERT_TRUE(pv.grava(0));
    EXPECT_EQ(valor("select (select string_agg(pvcod::text, ',') from pv) || '/' || (select count(*) from pvi where "
                    "pvipvcod = 502) || '/' || (select sum(estqtderes) from est)"),
              "502/2/34");
    EXPECT_EQ(historico(502), "AA:Pedido Aceito e Aprovado:aberto");
    EXPECT_EQ(pv.finalizacoes, 1);
}

TEST_F(PosGravacaoVarejo, FailureWhileChangingKeepsTheEditAndTheSnapshots)
{
    gravaPedido(600, "AA");
    gravaItem(600, 1, 101, "5", "5", 12, "30");
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 60) from est where estprocod = 1");
    PedidoVarejoCache pv(db);
    pv.carrega(600);
    pv.altera();
    pv.QueryPVI.Edit();
    pv.item("pviqtde")->SetAsInteger(2);
    pv.item("pviqtdeate")->SetAsInteger(2);
    pv.QueryPVI.Post();
    tdb.exec("alter table crtc rename column crtcpercded to crtc_outro");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_FALSE(pv.grava(0));
    }
    // The order stays in edit with its reservation snapshot, the database still holds the old 60,
    // and the hold column still reads 101.
    EXPECT_EQ(pv.QueryPV.State(), dsEdit);
    EXPECT_FALSE(pv.reservas.itens.empty());
    EXPECT_EQ(reservado(1), "60");
    EXPECT_EQ(valor("select pvusuparcodalterando from pv where pvcod = 600"), "101");

    // The second attempt moves the reservation once, from the snapshot.
    tdb.exec("alter table crtc rename column crtc_outro to crtcpercded");
    kv::ModalScript script;
    ASSERT_TRUE(pv.grava(0));
    // From 60 to 2 × 12 = 24, moved once; the hold column is then cleared.
    EXPECT_EQ(reservado(1), "24");
    EXPECT_EQ(valor("select trim_scale(pviqtde) || '/' || (select pvusuparcodalterando from pv where pvcod = 600) "
                    "from pvi where pvipvcod = 600"),
              "2/0");
}

TEST_F(PosGravacaoVarejo, TwoWorkstationsTakingTheLastUnitsBothReserveAndTheSecondLogsIt)
{
    // 24 units, exactly the 2 boxes of 12 that each order asks.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 24) from est where estprocod = 1");
    PedidoVarejoCache a(db);
    // This order starts at 502 so it does not collide with the other workstation's 501.
    a.proximoCodigo = 502;
    a.novo(51);
    a.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
    kv::ModalScript script;
    // B saves on its own connection while this workstation saves on db; both orders are written.
    kv::test::DuasEstacoes(
        tdb, db,
        [] {
            PedidoVarejoCache b(*vuzov);
            b.novo(50);
            b.linha(1, 101, "2", "2", 12, "30", "ARROZ TIO");
            ASSERT_TRUE(b.grava(0));
        },
        [&] { ASSERT_TRUE(a.grava(0)); });
    // Both reservations stand, 24 + 24 = 48, above the stock of 24; the second to reserve found 0
    // free and logged it.
    EXPECT_EQ(reservado(1), "48");
    EXPECT_EQ(valor("select string_agg(aux_info_est_texto, '|') from aux_info_est"),
              "Erro: qtde disp = 0 , qtde a ser reservada = 2");
    EXPECT_EQ(valor("select string_agg(pvcod::text, ',' order by pvcod) from pv"), "501,502");
}

} // namespace
