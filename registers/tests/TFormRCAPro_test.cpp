// The products each representative may sell: the products listed, the
// changed marks written for every chosen representative in one
// transaction, a failure that writes nothing, and two workstations saving
// one representative at once.

#include "registers/TFormRCAPro.h"

#include "core/TGridCustomizado.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/tests/ApoioRCA.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::CorpoMensagem;

// Fixture with supplier 600, an extra representative 11, six products of company 10 and existing
// restrictions for representatives 7, 9 and 11. All existing restrictions carry creator 55, so
// rows rewritten by a save (creator 101) stand apart. The form is built directly, not through the
// registry.
struct RestricaoRCA : ::testing::Test, kv::test::BancoRCA {
    RestricaoRCA()
    {
        // 300 is out of line, 400 has no main packaging, 500 no principal
        // supplier: none of them is ever listed.
        tdb.exec(R"(insert into par (parcod, pardes, parsit) values (600, 'FORNECEDOR A', 'A'), (11, 'OUTRO RCA', 'A');
            insert into forn (forparcod) values (600);
            insert into pro (procod, prodes, proref) values (100, 'ARROZ', 'A1'), (150, 'BATATA', 'B1'),
              (200, 'FEIJAO', 'F1'), (300, 'MILHO', 'M1'), (400, 'SAL', 'S1'), (500, 'OLEO', 'O1');
            insert into est (estprocod, estempparcod, estforalinha) values (100, 10, 'N'), (150, 10, 'N'),
              (200, 10, 'N'), (300, 10, 'S'), (400, 10, 'N'), (500, 10, 'N');
            insert into uve (uvecod, uveprocod, uvetipo, uvedes) values (1001, 100, 'P', 'FARDO'), (1501, 150, 'P', 'SACO'),
              (2001, 200, 'P', 'FARDO'), (3001, 300, 'P', 'SACO'), (4001, 400, 'A', 'CAIXA'), (5001, 500, 'P', 'CAIXA');
            insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) values (10, 100, 600, 'P'),
              (10, 150, 600, 'P'), (10, 200, 600, 'P'), (10, 300, 600, 'P'), (10, 400, 600, 'P'), (10, 500, 600, 'A');
            insert into rca (rcaparcod) values (11);
            insert into rcapro (rcaprocadusuparcod, rcaprocadhorario, rcaprorcaparcod, rcaproprocod) values
              (55, '2024-01-01', 7, 100), (55, '2024-01-01', 9, 100), (55, '2024-01-01', 9, 150),
              (55, '2024-01-01', 11, 100))");
        form = new TFormRCAPro();
    }
    ~RestricaoRCA() override { delete form; }
    TFormRCAPro *form;

    // Puts the code in the representative field and the comma-separated codes in its description.
    // For a choice of several, "VÁRIOS" goes in the code field and "7,9" in the description; the
    // description defaults to empty for one representative.
    void escolhe(const char *codigo, const char *codigos = "")
    {
        form->EditRCA->SetText(QString::fromUtf8(codigo));
        form->EditRCADes->SetText(QString::fromLatin1(codigos));
    }
    // Lists the in-memory rows from index 1 as product code followed by its mark, so "100X" is
    // product 100 marked and "200" is unmarked.
    QString lista()
    {
        QStringList l;
        for (int i = 1; i <= form->QRcaPro.RecordCount(); ++i)
            l << form->QRcaPro.ValueAt(i, form->QRcaPro.FieldByName("estprocod")).toString()
                     + form->QRcaPro.ValueAt(i, form->QRcaPro.FieldByName("chk")).toString();
        return l.join(QLatin1Char(','));
    }
    // Finds the product's row and toggles its mark through the grid, as a user would. A failed
    // ASSERT here returns only from this helper, so the test goes on.
    void alterna(int produto)
    {
        ASSERT_TRUE(form->QRcaPro.Locate(QStringLiteral("estprocod"), produto));
        form->Grade()->AlternarMarca();
    }
    // Every stored restriction as representative:product:creator in a fixed order, so one string
    // shows which rows were kept (creator 55) and which were written by the save (101).
    QString gravadas() const
    {
        return noBanco("select string_agg(rcaprorcaparcod || ':' || rcaproprocod || ':' || rcaprocadusuparcod, ' '"
                       " order by rcaprorcaparcod, rcaproprocod) from rcapro");
    }
};

TEST_F(RestricaoRCA, TheChangedMarksAreWrittenForEveryChosenRepresentativeAndTheRestStays)
{
    {
        kv::ModalScript script;
        script.result(1);
        // Selecting with no representative is refused with one message.
        form->tbSelecionarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), "Informe o Rca.");
    }
    escolhe("VÁRIOS", "7,9");
    form->tbSelecionarClick(nullptr);
    // Marked where any of the chosen has the product.
    EXPECT_EQ(lista(), "100X,150X,200");
    EXPECT_TRUE(form->tbAlterar->isEnabled());
    EXPECT_FALSE(form->tbGravar->isEnabled());

    form->tbAlterarClick(nullptr);
    EXPECT_FALSE(form->tbSelecionar->isEnabled());
    alterna(100);
    alterna(200);
    kv::ModalScript script;
    // Answering "Não" to the confirmation writes nothing, as the unchanged string shows.
    script.press("&Não");
    form->tbGravarClick(nullptr);
    EXPECT_EQ(gravadas(), "7:100:55 9:100:55 9:150:55 11:100:55");
    // With "Sim", product 100 (unmarked) is removed for 7 and 9, and 200 (marked) is inserted for
    // both with creator 101. Rows of products not toggled, and representative 11, are left as they
    // were.
    script.press("&Sim");
    form->tbGravarClick(nullptr);
    // 150, left untouched, keeps 7 without it; 11 was not chosen.
    EXPECT_EQ(gravadas(), "7:200:101 9:150:55 9:200:101 11:100:55");
    // Every row written by this save shares one creation time.
    EXPECT_EQ(noBanco("select count(distinct rcaprocadhorario) from rcapro where rcaprocadusuparcod = 101"), "1");
    EXPECT_TRUE(form->tbSelecionar->isEnabled());
    EXPECT_FALSE(form->tbGravar->isEnabled());

    // The one representative of the field; the filters restrict the list.
    escolhe("7");
    // Supplier 600 with family 99 matches no product, so the list is empty. Clearing the family
    // lists all three again, with 200 now marked for 7 alone.
    form->EditForn->SetText(QStringLiteral("600"));
    form->EditFam->SetText(QStringLiteral("99"));
    form->tbSelecionarClick(nullptr);
    EXPECT_EQ(lista(), "");
    form->EditFam->Clear();
    form->tbSelecionarClick(nullptr);
    EXPECT_EQ(lista(), "100,150,200X");
}

TEST_F(RestricaoRCA, AFailureForOneRepresentativeWritesNothingForAny)
{
    // The trigger refuses only inserts for representative 9, so part of the save can succeed
    // before the failure. The unchanged table afterwards shows that nothing from the save was
    // kept.
    tdb.exec(R"(create function recusa_nove() returns trigger language plpgsql as $$
                begin if new.rcaprorcaparcod = 9 then raise exception 'restricao recusada'; end if; return new; end $$;
                create trigger recusa_nove before insert on rcapro for each row execute function recusa_nove())");
    escolhe("VÁRIOS", "7,9");
    form->tbSelecionarClick(nullptr);
    form->tbAlterarClick(nullptr);
    alterna(100);
    alterna(200);
    kv::ModalScript script;
    script.press("&Sim");
    // The error leaves tbGravarClick as an exception; the catch checks that the server's message
    // is carried in it.
    try {
        form->tbGravarClick(nullptr);
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const kv::BaseException &e) {
        EXPECT_TRUE(e.message().contains("restricao recusada"));
    }
    EXPECT_EQ(gravadas(), "7:100:55 9:100:55 9:150:55 11:100:55");
    // Still marking: the user may try again.
    EXPECT_TRUE(form->tbGravar->isEnabled());
}

TEST_F(RestricaoRCA, TwoWorkstationsSavingOneRepresentativeEndWithTheSecondsChoice)
{
    // Workstation B allows product 200 to representative 7 and has not
    // committed yet when this one saves its own change of 200 and 100.
    TDatabase estacaoB;
    // A second connection to the same database plays the other workstation.
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // B locks representative 7's row and rewrites 200 under creator 77 without committing. The
    // form's save must then wait on B, which the helper thread detects.
    estacaoB.Execute(QStringLiteral("select rcaparcod from rca where rcaparcod = 7 for update"));
    estacaoB.Execute(QStringLiteral("delete from rcapro where rcaprorcaparcod = 7 and rcaproprocod = 200"));
    estacaoB.Execute(QStringLiteral("insert into rcapro values (77, now(), 7, 200)"));

    escolhe("7");
    form->tbSelecionarClick(nullptr);
    form->tbAlterarClick(nullptr);
    alterna(100);
    alterna(200);
    kv::ModalScript script;
    script.press("&Sim");
    // B commits only after the database shows this save waiting on a lock, so B always finishes
    // first.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    EXPECT_NO_THROW(form->tbGravarClick(nullptr));
    terminaB.join();
    // The second save's choice is what remains: 7 keeps only 200, written by 101. B's 77 row and
    // the old 100 are gone, and there is no duplicate 7:200.
    EXPECT_EQ(gravadas(), "7:200:101 9:100:55 9:150:55 11:100:55");
}

} // namespace
