/*
 * Exercises the service register screen against a seeded test database by clicking its toolbar and
 * report buttons, answering its message boxes through a modal script, and reading the rows back
 * with SQL. The fixture seeds one partner and two services, moves the service code sequence, sets
 * the session's company and user, and opens the screen. The destructor undoes all of this. Each
 * test then checks the order in which saves are refused, how codes are drawn, whether the notes
 * are written, recovery after a failed apply, a save racing another connection, deletion of a
 * service in use, and the product relation printed through the print hook.
 */
#include "registers/TFormProServ.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// Combines a gtest fixture with the screen database support that supplies tdb and noBanco; a fresh
// instance is built and destroyed around every test.
struct CadastroServicos : ::testing::Test, kv::test::BancoDeTela {
    CadastroServicos()
    {
        // Partner 101 is the user set below, and saves stamp it into the creator and editor
        // columns that the tests read back.
        tdb.exec("insert into par (parcod, pardes) values (101, 'ANA')");
        // Service 1 has notes and service 2 has none; the INSTALACAO description is what the
        // duplicate check in the first test collides with.
        tdb.exec("insert into proserv (proservcod, proservdes, proservvl, proservobs) values "
                 "(1, 'INSTALACAO', 50, 'nota antiga'), (2, 'MANUTENCAO', 80, null)");
        // The next nextval returns 11, which is the base for the code arithmetic in the first
        // test.
        tdb.exec("select setval('proserv_proservcod_seq', 10)");
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        // Screens must be registered before MostraTela can find one by its name.
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormProServ"));
        kv::test::showActive(FormProServ);
        // Cached so the tests can reach the form without touching the global each time.
        f = FormProServ;
    }
    ~CadastroServicos() override
    {
        delete FormProServ;
        // Clears any print hook a test installed so it cannot outlive that test.
        kv::ExecutaRaveHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        // Session values and the screen registry are globals, so they are reset here for the next
        // test.
        kv::LimpaRegistroTelas();
    }
    // Re-runs the register query for one code; the parameter only takes effect when the query is
    // reopened.
    void carrega(int codigo)
    {
        f->QueryCadastro.Close();
        // Parameter 0 is the service code the register query selects by, as every call here relies
        // on.
        f->QueryCadastro.Params[0].SetAsInteger(codigo);
        f->QueryCadastro.Open();
    }
    TField *campo(const char *nome) { return f->QueryCadastro.FieldByName(QString::fromLatin1(nome)); }
    // Saves and returns the messages shown, each answered with OK.
    QStringList grava(int respostas = 1)
    {
        kv::ModalScript script;
        for (int i = 0; i < respostas; ++i)
            script.press("&OK");
        // Only EAbort is swallowed, so any other exception escapes and fails the test.
        try {
            f->tbGravar->Click();
        } catch (const EAbort &) {
            // a refusal after its message: the silent stop
        }
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section('\n', 1);
        return textos;
    }

    TFormProServ *f = nullptr;
};

// Walks one insert through three saves: refused for the price, refused for the description, then
// accepted.
TEST_F(CadastroServicos, ANewServiceIsCheckedInTheRightOrderAndNumberedFromTheSequence)
{
    f->tbNovo->Click();
    // Price 0 is refused before anything else, the empty description included.
    EXPECT_EQ(grava(), QStringList({"O valor do serviço deve ser maior que zero."}));
    // A refused save leaves the record in insert so the user can correct it.
    EXPECT_EQ(f->QueryCadastro.State(), dsInsert);

    campo("proservvl")->SetAsFloat(30);
    campo("proservdes")->SetAsString(QStringLiteral("  INSTALACAO "));
    // The description with surrounding blanks still matches INSTALACAO, while the message quotes
    // it exactly as typed.
    EXPECT_EQ(grava(), QStringList({"A Descrição: '  INSTALACAO ' já está sendo utilizada."}));
    EXPECT_EQ(f->QueryCadastro.State(), dsInsert);

    campo("proservdes")->SetAsString(QStringLiteral("PINTURA"));
    f->MemoObs->SetText(QStringLiteral("com material"));
    // An empty list means the save showed no message at all.
    EXPECT_EQ(grava(), QStringList());
    // Code 11, drawn by the save the description refused, is not used again.
    EXPECT_EQ(noBanco("select proservcod || ':' || proservvl || ':' || proservobs || ':' || proservcadusuparcod "
                      "|| ':' || (proservcadhorario is not null) from proserv where proservdes = 'PINTURA'"),
              "12:30:com material:101:true");
}

TEST_F(CadastroServicos, NotesAreWrittenOnlyWhenChanged)
{
    carrega(1);
    EXPECT_EQ(f->MemoObs->Text(), "nota antiga");
    // Another workstation changes the notes meanwhile; a save that did not
    // touch them must not put the old text back.
    tdb.exec("update proserv set proservobs = 'nota de outro' where proservcod = 1");
    f->tbAlterar->Click();
    campo("proservvl")->SetAsFloat(55);
    // Only the price was edited, so the memo is not compared against the row's current notes.
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select proservvl || ':' || proservobs || ':' || proservaltusuparcod from proserv "
                      "where proservcod = 1"),
              "55:nota de outro:101");
    f->tbAlterar->Click();
    f->MemoObs->SetText(QStringLiteral("nova nota"));
    // This time the memo was edited, so its text goes to the row.
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select proservobs from proserv where proservcod = 1"), "nova nota");
}

TEST_F(CadastroServicos, AFailedApplyKeepsTheChangeForTheNextSave)
{
    // A check constraint on one value makes the database reject the apply, not the form's own
    // checks.
    tdb.exec("alter table proserv add constraint proserv_teste check (proservref is distinct from 'FALHA')");
    f->tbNovo->Click();
    campo("proservdes")->SetAsString(QStringLiteral("LIMPEZA"));
    campo("proservvl")->SetAsFloat(20);
    campo("proservref")->SetAsString(QStringLiteral("FALHA"));
    const QStringList erro = grava();
    ASSERT_EQ(erro.size(), 1);
    // The database's error text reaches the user as the single message.
    EXPECT_TRUE(erro[0].contains("proserv_teste")) << erro[0].toStdString();
    EXPECT_EQ(noBanco("select count(*) from proserv where proservdes = 'LIMPEZA'"), "0");
    // Still new and being typed, without the code its post drew.
    EXPECT_EQ(f->QueryCadastro.State(), dsInsert);
    // The field reads back as 0 once the drawn code is removed.
    EXPECT_EQ(campo("proservcod")->AsInteger(), 0);

    campo("proservref")->SetAsString(QStringLiteral("OK"));
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select count(*) || ':' || max(proservref) from proserv where proservdes = 'LIMPEZA'"), "1:OK");
    // Nothing is left cached after the second save succeeds.
    EXPECT_FALSE(f->QueryCadastro.UpdatesPending());
}

TEST_F(CadastroServicos, TwoWorkstationsSavingOneNewDescription)
{
    // The other workstation is saving the same description and holds the
    // services' save lock until it commits.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    // This takes the same advisory key the form's save waits on, and the transaction holds it
    // until commit.
    outra.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.proserv'))"));
    outra.Execute(QStringLiteral("insert into proserv (proservcod, proservdes, proservvl) values (20, 'PINTURA', 10)"));
    // The commit runs on another thread only after tdb has a session waiting for the lock, so the
    // form's save blocks and then sees the committed row.
    auto libera = std::async(std::launch::async, [&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    f->tbNovo->Click();
    campo("proservdes")->SetAsString(QStringLiteral("PINTURA"));
    campo("proservvl")->SetAsFloat(30);
    EXPECT_EQ(grava(), QStringList({"A Descrição: 'PINTURA' já está sendo utilizada."}));
    // Joins the helper thread and rethrows anything it raised.
    libera.get();
    // Only the other connection's row exists, with code 20.
    EXPECT_EQ(noBanco("select string_agg(proservcod::text, ',') from proserv where proservdes = 'PINTURA'"), "20");
}

TEST_F(CadastroServicos, ABilledServiceIsNotDeletedAndTheRelationPrintsThroughTheHook)
{
    // An invoice item that points to service 1 makes that service count as in use.
    tdb.exec("insert into servi (serviservempparcod, serviservcod, serviproservcod) values (1, 900, 1)");
    carrega(1);
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbExcluir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Exclusão Rejeitada. Serviço está sendo utilizado Nota Fiscal de Serviço!");
    }
    EXPECT_EQ(noBanco("select count(*) from proserv where proservcod = 1"), "1");
    carrega(2);
    {
        kv::ModalScript script;
        // Answering Sim confirms the deletion of service 2, which is not in use.
        script.press("&Sim");
        f->tbExcluir->Click();
    }
    EXPECT_EQ(noBanco("select count(*) from proserv where proservcod = 2"), "0");

    // The relation: nothing to print, then one product of the company.
    f->bbSelVend->Click();
    // With no product rows yet, the selection counts zero and the print below refuses.
    EXPECT_EQ(f->PanelTotal->Caption(), "Qtde Total: 0");
    {
        kv::ModalScript script;
        script.press("&OK");
        f->BitBtn2->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Nestas condições não há o que ser impresso.");
    }
    tdb.exec("insert into pro (procod, prodes, prodeppcod, promarcascod) values (100, 'PRODUTO', 1, 1)");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) values (500, 100, 'P', 'CX', 'CX')");
    // Stock rows exist for companies 1 and 2, yet the total below is 1 because only the session's
    // company 1 is selected.
    tdb.exec("insert into est (estprocod, estempparcod, estcecod) values (100, 1, 1), (100, 2, 1)");
    // The lookups are inserted only when absent, so the test works whether or not the base data
    // already has them.
    tdb.exec("insert into depp (deppcod, deppdes) select 1, 'DEP' where not exists (select 1 from depp where deppcod = 1)");
    tdb.exec("insert into marcas (marcascod, marcasdes) select 1, 'MARCA' "
             "where not exists (select 1 from marcas where marcascod = 1)");
    tdb.exec("insert into ce (cecod, cedes) select 1, 'CE' where not exists (select 1 from ce where cecod = 1)");
    f->bbSelVend->Click();
    EXPECT_EQ(f->PanelTotal->Caption(), "Qtde Total: 1");
    // The service relation names the description "Descricao": the same
    // report prints it.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(1));
    tdb.exec("update pro set proref = 'SRV-1', proncm = '00000000' where procod = 100");
    f->bbSelVend->Click();
    // Captures the report request instead of printing it; the fixture's destructor clears the
    // hook.
    kv::test::ImpressaoRave impressao;
    f->BitBtn2->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "RelPro.RAV");
    EXPECT_EQ(impressao.impressoes[0].valores, QStringList{"1"});
    // Faltam returns the texts not found in the print, so an empty list means every one was
    // printed.
    EXPECT_EQ(impressao.Faltam({"Relação de Produtos", "PRODUTO", "SRV-1", "DEP", "Total de itens:"}), QStringList{});
}

} // namespace
