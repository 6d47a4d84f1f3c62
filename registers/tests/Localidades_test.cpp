// Localities: the sequence number unique within a route, also with two
// workstations saving at once, copies, and the customer's hold.

#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMVen.h"
#include "registers/TFormLoc.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each test starts with TFormLoc shown and its query open. Route 1 holds sequences 5, 7 and 7
// (600, 601, 603) and route 2 holds 0 and 7 (602, 604). Locality 601 is referenced by customer
// 500. seq_loc is set to 90, so the first locality saved by a test gets code 91.
struct Localidades : ::testing::Test, kv::test::BancoDeTela {
    Localidades()
    {
        tdb.exec("insert into prac values (1, 'PRACA')");
        tdb.exec("insert into rota values (1, 'ROTA 1'), (2, 'ROTA 2')");
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP')");
        tdb.exec("insert into lp (lpcod, lpdes) values (1, 'LIVRO')");
        tdb.exec("insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, locseq) values "
                 "(600, 'CENTRO', 1, 1, 1, 1, 5), (601, 'VILA', 1, 1, 1, 1, 7), (602, 'ZERO', 1, 1, 2, 1, 0), "
                 "(603, 'REPETIDA', 1, 1, 1, 1, 7), "
                 "(604, 'SETE', 1, 1, 2, 1, 7)");
        tdb.exec("insert into cli (cliparcod, cliloccod) values (500, 601)");
        tdb.exec("select setval('seq_loc', 90)");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormLoc"));
        kv::test::showActive(FormLoc);
        // Key 0 matches no seeded locality, so the form opens on an empty result.
        abre(0);
    }
    ~Localidades() override
    {
        delete FormLoc;
        kv::LimpaRegistroTelas();
    }
    static TQuery &q() { return FormLoc->Modulo->Q; }
    // The query is closed before the parameter changes, so Open fetches the row for the new key.
    static void abre(int loc)
    {
        q().Close();
        q().Params[0].SetValue(loc);
        q().Open();
    }
    // Starts an insert through the toolbar and fills the praça, município and livro codes with the
    // seeded code 1. Only route and sequence vary. The sequence is a QVariant so a case can leave
    // it null.
    static void nova(int rota, const QVariant &seq)
    {
        FormLoc->tbNovo->Click();
        for (auto [campo, valor] : {std::pair{"locpraccod", 1}, {"locmuncod", 1}, {"loclpcod", 1}})
            q().FieldByName(campo)->SetAsInteger(valor);
        q().FieldByName("locdes")->SetAsString("NOVA");
        q().FieldByName("locrotacod")->SetAsInteger(rota);
        q().FieldByName("locseq")->SetValue(seq);
    }
    // Gravar answered with OK; the warning shown, or "" when none.
    static QString grava()
    {
        // The script is armed before the click so any dialog raised by Gravar is answered with OK.
        // section('\n', 1) drops the dialog's first line and keeps the message after it.
        kv::ModalScript script;
        script.press("OK");
        FormLoc->tbGravar->Click();
        return script.shown().empty() ? QString() : script.last().text.section('\n', 1);
    }
};

// The cases share one fixture and run in order. (1,5) clashes with 600, and (2,null) clashes with
// 602's 0. (2,5) is then saved as 91 and (1,6) as 92. The final query keeps only codes below 100,
// which leaves just those two rows.
TEST_F(Localidades, SequenceIsUniqueWithinItsRoute)
{
    struct Caso {
        int rota;
        QVariant seq;
        const char *recusa;
    } casos[] = {
        {1, 5, "Sequência já existente."},
        {2, QVariant(), "Sequência já existente."}, // empty counts as 0
        {2, 5, ""},
        {1, 6, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.rota << "/" << c.seq.toString().toStdString());
        nova(c.rota, c.seq);
        EXPECT_EQ(grava(), QString::fromUtf8(c.recusa));
        // A refused insert stays in dsInsert and is cancelled so the next case starts a fresh
        // record.
        if (q().State() == dsInsert)
            q().Cancel();
    }
    EXPECT_EQ(noBanco("select string_agg(locrotacod || ':' || locseq, ',' order by loccod) from loc where loccod < 100"),
              "2:5,1:6");
}

// 603 already shares sequence 7 with 601 on route 1, yet a description-only edit saves.
TEST_F(Localidades, RenamingKeepsItsSequenceUnchecked)
{
    abre(603);
    FormLoc->tbAlterar->Click();
    q().FieldByName("locdes")->SetAsString("RENOMEADA");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco("select locdes from loc where loccod = 603"), "RENOMEADA");
    // Moving it onto a route where its number is taken is not.
    FormLoc->tbAlterar->Click();
    // Route 2 already has 604 at sequence 7, so this move is refused and the record stays in edit.
    q().FieldByName("locrotacod")->SetAsInteger(2);
    EXPECT_EQ(grava(), "Sequência já existente.");
    EXPECT_EQ(q().State(), dsEdit);
}

TEST_F(Localidades, CopyIsRefusedUntilSequenceOrRouteChanges)
{
    abre(600);
    ASSERT_TRUE(FormLoc->tbCopiar->Enabled());
    // The copy keeps route 1 and sequence 5, which collide with 600. On route 2, sequence 5 is
    // free, so the copy saves as 91.
    FormLoc->tbCopiar->Click();
    EXPECT_EQ(q().FieldByName("locdes")->AsString(), "CENTRO - COPIA");
    EXPECT_EQ(grava(), "Sequência já existente.");
    q().FieldByName("locrotacod")->SetAsInteger(2);
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(noBanco("select locdes || '/' || locrotacod || '/' || locseq from loc where loccod = 91"),
              "CENTRO - COPIA/2/5");
}

// The other connection locks route 1's row and inserts sequence 8 without committing.
TEST_F(Localidades, TwoWorkstationsCannotBothTakeOneSequence)
{
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    // The other workstation saves number 8 on route 1 the same way, and has
    // not committed yet when this one checks.
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select rotacod from rota where rotacod = 1 for update"));
    outra.Execute(QStringLiteral("insert into loc (loccod, locdes, locrotacod, locseq) values (700, 'OUTRA', 1, 8)"));
    // The thread commits only once a lock waiter shows up on tdb. grava then returns after the
    // commit and must find 8 already taken.
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    nova(1, 8);
    const QString recusa = grava();
    // The thread is joined before the expectations, so the commit has finished when the count is
    // read.
    confirma.join();
    EXPECT_EQ(recusa, "Sequência já existente.");
    EXPECT_EQ(q().State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from loc where locrotacod = 1 and locseq = 8"), "1");
    // Nothing was left open on this workstation's connection.
    EXPECT_FALSE(db.InTransaction());
}

// "&Sim" confirms the deletion and OK closes the refusal that names Clientes, since 601 is held by
// customer 500.
TEST_F(Localidades, LocalityOfACustomerStays)
{
    abre(601);
    kv::ModalScript script;
    script.press("&Sim").press("OK");
    FormLoc->tbExcluir->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Exclusão Rejeitada. Localidade está sendo usada em Clientes!");
    EXPECT_EQ(noBanco("select count(*) from loc where loccod = 601"), "1");
}

// The sales module's QueryLoc is a second query on loc. Opening or editing it updates the open
// TFormLoc, shown by the route description and the state of bbRota.
TEST_F(Localidades, TheSalesModulesCopyKeepsTheRulesAndShowsItsRowInTheOpenRegister)
{
    TDMVen modulo;
    TQuery &copia = modulo.QueryLoc;
    // Post must throw with exactly the given message and leave no transaction open on db.
    const auto recusa = [&](const char *mensagem) {
        try {
            copia.Post();
            ADD_FAILURE() << "posted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(mensagem));
        }
        EXPECT_FALSE(db.InTransaction());
    };
    copia.Params[0].SetAsInteger(604);
    copia.Open();
    EXPECT_EQ(FormLoc->EditRotaDes->Text(), "ROTA 2");
    EXPECT_FALSE(FormLoc->bbRota->isEnabled());

    copia.Edit();
    EXPECT_TRUE(FormLoc->bbRota->isEnabled());
    // Number 7 is taken on route 1.
    copia.FieldByName("locrotacod")->SetAsInteger(1);
    recusa("Sequência já existente.");
    // Sequence 9 is free on route 1. This lets the empty description be the refusal reported next.
    copia.FieldByName("locseq")->SetAsInteger(9);
    copia.FieldByName("locdes")->SetAsString("");
    recusa("É obrigatório o preenchimento do campo \"Descrição\"");
    copia.FieldByName("locdes")->SetAsString("SETE");
    copia.Post();
    EXPECT_EQ(noBanco("select concat_ws('|', locrotacod, locseq) from loc where loccod = 604"), "1|9");
    EXPECT_FALSE(FormLoc->bbRota->isEnabled());

    copia.Close();
    copia.Params[0].SetAsInteger(601);
    copia.Open();
    // Deleting through the copy is refused for 601 as well, and the row stays in the table.
    EXPECT_THROW(copia.Delete(), Exception);
    EXPECT_EQ(noBanco("select count(*) from loc where loccod = 601"), "1");
}

} // namespace
