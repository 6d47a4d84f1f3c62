// Correcting the lots of a recorded entry: the sum check, the save that
// moves lot stock by what changed (nothing when nothing changed) and never
// below zero, a failure that leaves nothing, two workstations saving one
// entry or one lot, and the lot panel of the screen.

#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/returns/LotesEntrada.h"
#include "purchasing/returns/TFormEntrLote.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

// Entry 200 ('NA', operation 1, status 'G') of Alimentos: rice (lot
// control) 10 in packaging 11 of 6 units, in lots 1 (6, 36 units in lot
// stock) and 2 (4, 24 units), and beans (no lot control) 4. Lot 3 of the
// rice exists with no stock.
struct LotesEntrada : ::testing::Test, kv::test::BancoEntrada {
    LotesEntrada()
    {
        tdb.exec(R"(
update est set estusacontrolelote = case when estprocod = 1 then 'S' else 'N' end where estempparcod = 10;
insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (1, 1, 'LOTE A', 'P1'), (2, 1, 'LOTE B', 'P2'),
  (3, 1, 'LOTE C', 'P3');
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 1, 1, 36, 0), (10, 1, 2, 24, 0), (10, 1, 3, 0, 0);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi, nfdtsai,
                nfcadhorario) values (200, 10, 20, 5000, '1', 'NA', 1, 'T', '2026-06-01', '2026-06-02', '2026-06-03');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfiqtde, nfiqtdedevolpend) values
  (200, 10, 20, 5000, '1', 1, 11, 'FARDO 6X5KG', 'FD', 6, 10, 0), (200, 10, 20, 5000, '1', 2, 21, 'FARDO', 'FD', 10, 4, 0);
insert into nfilote (nfilotenfcod, nfilotenfempparcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun,
                     nfiloteuvemult, nfilotelotecod, nfiloteqtde, nfiloteqtdedevolpend) values
  (200, 10, 1, 11, 'FARDO 6X5KG', 'FD', 6, 1, 6, 0), (200, 10, 1, 11, 'FARDO 6X5KG', 'FD', 6, 2, 4, 0);
select f_estoque_refaz(10, 'estqtdebloq', array[1, 2]);
)");
    }
    QString q(const char *sql) const { return tdb.scalar(QString::fromUtf8(sql)); }
    QString estoque() const
    {
        return tdb.scalar("select string_agg(estlotelotecod || ':' || estloteqtde::numeric(10,2) || '/' || "
                          "estloteqtdepend::numeric(10,2), ' ' order by estlotelotecod) from estlote");
    }
    QString linhas() const
    {
        return tdb.scalar("select string_agg(nfilotelotecod || ':' || nfiloteqtde::numeric(10,2) || '/' || "
                          "nfiloteqtdedevolpend::numeric(10,2), ' ' order by nfilotelotecod) from nfilote");
    }
    static TNFILote lote(int numero, const char *qtde, const char *pend = "0")
    {
        return TNFILote{1, numero, Decimal::fromString(QString::fromLatin1(qtde)),
                        Decimal::fromString(QString::fromLatin1(pend)), 11, "FARDO 6X5KG", "FD", Decimal(6)};
    }
};

TEST_F(LotesEntrada, TheLotsOfEachLotControlledItemMustAddUp)
{
    const QList<kv::ItemLoteEntrada> itens = kv::ItensLoteEntrada(200);
    ASSERT_EQ(itens.size(), 1);  // beans take no part
    EXPECT_EQ(kv::RecusaSomaLotes(itens, {lote(1, "6"), lote(2, "3")}),
              "A quantidade em lotes lançada difere com a quantidade do item.\r\nQtde Item: 10,00\r\nQtde Lotes: 9,00");
    EXPECT_EQ(kv::RecusaSomaLotes(itens, {lote(1, "6", "1"), lote(2, "4")}),
              "A quantidade pendente em lotes lançada difere com a quantidade pendente do item.\r\nQtde Pend. Item: "
              "0,00\r\nQtde Pend. Lotes: 1,00");
    EXPECT_EQ(kv::RecusaSomaLotes(itens, {lote(1, "7"), lote(3, "3")}), "");
}

// The entry's lots are in lot stock since the entry wrote them: saving them
// unchanged moves nothing.
TEST_F(LotesEntrada, SavingWithoutChangeMovesNothing)
{
    const QString antes = estoque();
    const QList<TNFILote> anteriores = kv::CarregarLotesAnteriores(200);
    kv::GravaLotesEntrada(200, anteriores, anteriores, 101);
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(q("select count(*) from estlotemv"), "0");
    EXPECT_EQ(q("select count(*) from estlotependmv"), "0");
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:4.00/0.00");
}

// What leaves a lot has to be in it: a lot whose stock went out elsewhere
// (sold, or never held by the company) is not taken below zero by a
// correction, and nothing of the save stays.
struct CasoLoteNegativo {
    const char *nome;
    const char *preparo;
    QList<TNFILote> (*atuais)();
    const char *mensagem;
};

struct LoteNegativo : LotesEntrada, ::testing::WithParamInterface<CasoLoteNegativo> {};

TEST_P(LoteNegativo, ACorrectionThatTakesALotBelowZeroIsRefused)
{
    const CasoLoteNegativo &c = GetParam();
    tdb.exec(c.preparo);
    const QString antes = estoque();
    QString mensagem;
    try {
        kv::GravaLotesEntrada(200, kv::CarregarLotesAnteriores(200), c.atuais(), 101);
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    EXPECT_EQ(mensagem, c.mensagem);
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:4.00/0.00");
    EXPECT_EQ(q("select count(*) from estlotemv"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LoteNegativo,
    ::testing::Values(
        // 18 of lot 2's 24 units were sold: its 4 packs cannot go to lot 3.
        CasoLoteNegativo{"ALotSoldMeanwhile", "update estlote set estloteqtde = 6 where estlotelotecod = 2",
                         [] { return QList<TNFILote>{LotesEntrada::lote(1, "6"), LotesEntrada::lote(3, "4")}; },
                         "O lote 2 do produto 1 ficaria com estoque negativo na empresa (-18,00, pendente 0,00): a "
                         "quantidade já saiu do lote. Gravação cancelada."},
        // The company never held lot 2: 2 of its packs moved to lot 3.
        CasoLoteNegativo{"ALotTheCompanyNeverHeld", "delete from estlote where estlotelotecod = 2",
                         [] {
                             return QList<TNFILote>{LotesEntrada::lote(1, "6"), LotesEntrada::lote(2, "2"),
                                                    LotesEntrada::lote(3, "2")};
                         },
                         "O lote 2 do produto 1 ficaria com estoque negativo na empresa (-12,00, pendente 0,00): a "
                         "quantidade já saiu do lote. Gravação cancelada."}),
    [](const ::testing::TestParamInfo<CasoLoteNegativo> &i) { return std::string(i.param.nome); });

// A lot the correction leaves as it was is not its question, whatever its
// stock.
TEST_F(LotesEntrada, ALotLeftAsItWasIsNotChecked)
{
    tdb.exec("update estlote set estloteqtde = -6 where estlotelotecod = 1");
    kv::GravaLotesEntrada(200, kv::CarregarLotesAnteriores(200), {lote(1, "6"), lote(3, "4")}, 101);
    EXPECT_EQ(estoque(), "1:-6.00/0.00 2:0.00/0.00 3:24.00/0.00");
    EXPECT_EQ(linhas(), "1:6.00/0.00 3:4.00/0.00");
}

// Workstation B sells 20 of lot 2's 24 units while the correction moves
// lot 2 into lot 3: the correction waits for the lot's row and then finds
// too little in it.
TEST_F(LotesEntrada, ASaleOnAnotherWorkstationLeavesTooLittleForTheCorrection)
{
    const QList<TNFILote> anteriores = kv::CarregarLotesAnteriores(200);
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update estlote set estloteqtde = estloteqtde - 20 where estloteempparcod = 10 and "
                                    "estloteprocod = 1 and estlotelotecod = 2"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    QString mensagem;
    try {
        kv::GravaLotesEntrada(200, anteriores, {lote(1, "6"), lote(3, "4")}, 101);
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    terminaB.join();
    EXPECT_EQ(mensagem, "O lote 2 do produto 1 ficaria com estoque negativo na empresa (-20,00, pendente 0,00): a "
                        "quantidade já saiu do lote. Gravação cancelada.");
    EXPECT_EQ(estoque(), "1:36.00/0.00 2:4.00/0.00 3:0.00/0.00");
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:4.00/0.00");
    EXPECT_EQ(q("select count(*) from estlotemv"), "0");
}

TEST_F(LotesEntrada, ChangedLotsMoveTheLotStockAndTheRowsByKey)
{
    tdb.exec("update nfi set nfiqtdedevolpend = 2 where nfiprocod = 1");
    kv::GravaLotesEntrada(200, kv::CarregarLotesAnteriores(200), {lote(1, "7", "2"), lote(3, "3")}, 101);
    EXPECT_EQ(estoque(), "1:42.00/12.00 2:0.00/0.00 3:18.00/0.00");
    EXPECT_EQ(linhas(), "1:7.00/2.00 3:3.00/0.00");
    // Only the lot with a pending part gets a pending movement.
    EXPECT_EQ(q("select string_agg(estlotependmvlotecod || estlotependmvnatcod, ' ') from estlotependmv"), "1E");
    EXPECT_EQ(q("select string_agg(distinct estlotemvrotina || ' ' || estlotemvdoccod, ' ') from estlotemv"),
              "ENTRADA DE LOTE [v15.02.06.01] 5000");
}

TEST_F(LotesEntrada, AFailureInsideTheSaveLeavesNoMovementAndNoLotWrite)
{
    const QString antes = estoque();
    tdb.exec("create function falha() returns trigger language plpgsql as $$ begin raise exception 'lote recusado pelo "
             "teste'; end $$; create trigger falha before insert on nfilote for each row execute function falha()");
    EXPECT_THROW(kv::GravaLotesEntrada(200, kv::CarregarLotesAnteriores(200), {lote(1, "7"), lote(3, "3")}, 101),
                 EDatabaseError);
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(q("select count(*) from estlotemv"), "0");
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:4.00/0.00");
}

TEST_F(LotesEntrada, TheSecondOfTwoWorkstationsSavingOneEntryIsRefused)
{
    const QList<TNFILote> anteriores = kv::CarregarLotesAnteriores(200);
    // Workstation B saves the same entry first: it holds the entry's row and
    // has moved lot 2 into lot 3.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("select nfcod from nf where nfcod = 200 for update"));
    estacaoB.Execute(QStringLiteral("update nfilote set nfilotelotecod = 3 where nfilotenfcod = 200 and nfilotelotecod "
                                    "= 2; update estlote set estloteqtde = estloteqtde + case estlotelotecod when 2 "
                                    "then -24 else 24 end where estlotelotecod in (2, 3)"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    QString mensagem;
    try {
        kv::GravaLotesEntrada(200, anteriores, {lote(1, "5"), lote(2, "5")}, 101);
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    terminaB.join();
    EXPECT_EQ(mensagem, "Os lotes desta nota foram alterados em outra estação depois que ela foi carregada. Carregue a "
                        "nota novamente.");
    EXPECT_EQ(estoque(), "1:36.00/0.00 2:0.00/0.00 3:24.00/0.00");
    EXPECT_EQ(linhas(), "1:6.00/0.00 3:4.00/0.00");
    EXPECT_EQ(q("select count(*) from estlotemv"), "0");
}

// Lot 4 of the rice is registered but has never been in company 10's stock:
// its first movement makes its stock row.
struct CasoLoteNovo {
    const char *nome;
    const char *preparo;
    QList<TNFILote> (*atuais)();
    const char *estoque;
    const char *linhas;
};

struct LoteNovo : LotesEntrada, ::testing::WithParamInterface<CasoLoteNovo> {
    LoteNovo() { tdb.exec("insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (4, 1, 'LOTE D', 'P4')"); }
};

TEST_P(LoteNovo, TheSaveMakesTheLotsStockRowWithItsFirstMovement)
{
    const CasoLoteNovo &c = GetParam();
    if (*c.preparo)
        tdb.exec(c.preparo);
    const QList<TNFILote> anteriores = kv::CarregarLotesAnteriores(200);
    kv::GravaLotesEntrada(200, anteriores, c.atuais ? c.atuais() : anteriores, 101);
    EXPECT_EQ(estoque(), c.estoque);
    EXPECT_EQ(linhas(), c.linhas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LoteNovo,
    ::testing::Values(
        CasoLoteNovo{"WholeEntryWithoutLotsIntoTheNewLot", "delete from nfilote",
                     [] { return QList<TNFILote>{LotesEntrada::lote(4, "10")}; },
                     "1:36.00/0.00 2:24.00/0.00 3:0.00/0.00 4:60.00/0.00", "4:10.00/0.00"},
        CasoLoteNovo{"TwoUnitsFromLot2IntoTheNewLot", "",
                     [] {
                         return QList<TNFILote>{LotesEntrada::lote(1, "6"), LotesEntrada::lote(2, "2"),
                                                LotesEntrada::lote(4, "2")};
                     },
                     "1:36.00/0.00 2:12.00/0.00 3:0.00/0.00 4:12.00/0.00", "1:6.00/0.00 2:2.00/0.00 4:2.00/0.00"}),
    [](const ::testing::TestParamInfo<CasoLoteNovo> &i) { return std::string(i.param.nome); });

// A lot the register does not know for the product (lot 5 is the beans')
// is refused, and nothing of the save stays.
TEST_F(LotesEntrada, ALotTheRegisterDoesNotKnowForTheProductIsRefused)
{
    tdb.exec("insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (5, 2, 'FEIJAO A', 'F1')");
    QString mensagem;
    try {
        kv::GravaLotesEntrada(200, kv::CarregarLotesAnteriores(200), {lote(1, "6"), lote(2, "2"), lote(5, "2")}, 101);
    } catch (const Exception &e) {
        mensagem = e.Message();
    }
    EXPECT_TRUE(mensagem.contains("Lote 5 do produto 1 não encontrado")) << mensagem.toStdString();
    EXPECT_EQ(estoque(), "1:36.00/0.00 2:24.00/0.00 3:0.00/0.00");
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:4.00/0.00");
    EXPECT_EQ(q("select count(*) from estlotemv"), "0");
}

struct TelaEntrLote : LotesEntrada {
    TFormEntrLote *f = nullptr;
    TelaEntrLote()
    {
        f = new TFormEntrLote;
        kv::test::showActive(f);
        f->Abre(200);
    }
    ~TelaEntrLote() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    void painel(const char *lote, const char *qtde, const char *pend = "")
    {
        f->EditLote->SetText(lote);
        f->EditQtde->SetText(qtde);
        f->EditQtdePend->SetText(pend);
        f->ConfirmarLote();
    }
};

TEST_F(TelaEntrLote, ThePanelChecksReplacesAndTheSaveRetakesTheSnapshot)
{
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(f->GridItens->RowCount(), 1);
    EXPECT_EQ(f->GridLotes->RowCount(), 2);
    EXPECT_EQ(f->GridLotes->Cells(1, 0), "LOTE A");
    {
        kv::ModalScript script;
        script.press("&OK");
        painel("1", "3", "4");
        EXPECT_EQ(script.last().text.section('\n', 1), "A quantidade pendente não pode ser maior do que a quantidade.");
    }
    {
        // Typing an existing lot offers to alter it; altering replaces.
        kv::ModalScript script;
        script.press("&Alterar");
        f->EditLote->SetText("2");
        f->EditLoteExit();
        EXPECT_EQ(f->EditQtde->Text(), "4,00");
    }
    painel("2", "1");
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->tbGravarClick());
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "A quantidade em lotes lançada difere com a quantidade do item.\nQtde Item: 10,00\nQtde Lotes: 7,00");
    }
    EXPECT_TRUE(f->Editando());
    painel("3", "3");
    ASSERT_TRUE(f->tbGravarClick());
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:1.00/0.00 3:3.00/0.00");
    EXPECT_EQ(f->Anteriores().size(), 3);
    // Saved again unchanged, nothing moves.
    f->Abre(200);
    ASSERT_TRUE(f->tbGravarClick());
    EXPECT_EQ(estoque(), "1:36.00/0.00 2:6.00/0.00 3:18.00/0.00");
}

TEST_F(TelaEntrLote, EscAfterConfirmationDropsTheChangesAndLeavesTheEdit)
{
    painel("3", "2");
    ASSERT_EQ(f->Lotes().size(), 3);
    kv::ModalScript script;
    script.press("&Sim");
    quint16 tecla = VK_ESCAPE;
    f->OnKeyDown(f, tecla, TShiftState());
    EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente desistir da operação?");
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(f->Lotes().size(), 2);
    EXPECT_EQ(linhas(), "1:6.00/0.00 2:4.00/0.00");
}

} // namespace
