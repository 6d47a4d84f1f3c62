// Price books and price columns: the base-book chain check, the book's save
// under the book-chain lock, the copy of a derived book with the rebuild of
// the price tables, the column whose days change, and the deletion guards.

#include "core/TFormL.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/pricing/LivroPreco.h"
#include "sales/pricing/TFormCLP.h"
#include "sales/pricing/TFormLP.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fixture for the screen tests. tdb and noBanco come from kv::test::BancoDeTela. Each test starts
// from the books, configurations and screen registry that the constructor sets up, and the
// destructor undoes them.
struct LivrosPreco : ::testing::Test, kv::test::BancoDeTela {
    LivrosPreco()
    {
        // Set to 1 here and back to 0 in the destructor, so no later test inherits it.
        CodigoEmpresa = 1;
        // Both configurations start at 'N', so the column test can watch the marked count go from
        // 0 to 2.
        tdb.exec("insert into conf (confempparcod, conf_precisa_refazer) values (1, 'N'), (2, 'N')");
        // Seeded links: 7 -> 9 -> 5 -> 0 is a chain that ends, 11 and 13 are based on each other
        // (a loop already stored), and 20 has a null base. The chain, lookup and deletion tests
        // rely on these exact links.
        tdb.exec("insert into lp (lpcod, lpdes, lpuf, lppercfrete, lplpcod) values "
                 "(5, 'CINCO', 'SP', 0, 0), (7, 'SETE', 'SP', 0, 9), (9, 'NOVE', 'SP', 0, 5), "
                 "(11, 'ONZE', 'SP', 0, 13), (13, 'TREZE', 'SP', 0, 11), (20, 'VINTE', 'SP', 0, null)");
        // Registers the sales screens so MostraTela can open TFormLP and TFormCLP by class name.
        kv::RegistraTelasVendas();
    }
    ~LivrosPreco() override
    {
        // Frees the screens the test opened and the registry the constructor filled, so the next
        // test builds fresh ones.
        delete FormLP;
        delete FormCLP;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }

    // Opens the book register on one book, as its search would.
    TFormLP *abreLivro(int livro)
    {
        // Opens the screen through the registry by its class name. FormLP is the screen it then
        // shows.
        kv::MostraTela(QStringLiteral("TFormLP"));
        kv::test::showActive(FormLP);
        // The query is closed before its first parameter takes the book code, then reopened, so it
        // holds just that book. No book 0 is seeded, so abreLivro(0) leaves it empty, ready for
        // tbNovo.
        FormLP->QueryLP.Close();
        FormLP->QueryLP.Params[0].SetValue(livro);
        FormLP->QueryLP.Open();
        return FormLP;
    }
    TFormCLP *abreColuna(int coluna)
    {
        // Same steps as abreLivro, for the column screen. abreColuna(0) finds no column and is
        // used before a new one.
        kv::MostraTela(QStringLiteral("TFormCLP"));
        kv::test::showActive(FormCLP);
        FormCLP->QueryCLP.Close();
        FormCLP->QueryCLP.Params[0].SetValue(coluna);
        FormCLP->QueryCLP.Open();
        return FormCLP;
    }
};

// CadeiaLivroBase returns true when linking livro to base would close a loop. It also writes into
// cadeia the walk from livro along the stored bases.
TEST_F(LivrosPreco, ChainCheckFindsLoopsAndWritesTheChainInOrder)
{
    // Each case gives the book, the base it would take, whether a loop is expected and the chain
    // text expected.
    struct Caso {
        int livro, base;
        bool loop;
        const char *cadeia;
    } casos[] = {
        {5, 5, true, "5 ? 5"},             // a book based on itself
        {9, 7, true, "9 ? 7 ? 9"},         // 7 is based on 9: two books
        {5, 7, true, "5 ? 7 ? 9 ? 5"},     // 7 -> 9 -> 5: three books
        {20, 9, false, "20 ? 9 ? 5"},      // the chain ends at 5, whose base is 0
        {20, 0, false, ""},                // no base: nothing walked
        {20, 11, true, "20 ? 11 ? 13 ? 11 ? 13 ? 11 ? 13 ? 11 ? 13"},  // a stored loop ends too
    };
    // Trace of the third case: 5 would take 7, 7 is based on 9 and 9 on 5, so the walk comes back
    // to 5 and reports a loop. In the fourth case the walk reaches 5, whose base is 0, and stops
    // with no loop.
    for (const Caso &c : casos) {
        QString cadeia;
        EXPECT_EQ(CadeiaLivroBase(c.livro, c.base, cadeia), c.loop) << c.cadeia;
        // In the last case the walk never meets 20 but circles 11 and 13. It still stops and
        // reports a loop, and only the start of its text is pinned, not how far it goes.
        if (c.base == 11)
            EXPECT_TRUE(cadeia.startsWith("20 ? 11 ? 13 ? 11")) << cadeia.toStdString();
        else
            EXPECT_EQ(cadeia, QString::fromLatin1(c.cadeia));
    }
    // The refusal text is the chain placed after a fixed sentence.
    EXPECT_EQ(kv::MensagemLoopLivros("5 ? 5"), "O vínculo geraria um loop entre livros: 5 ? 5");
}

// Book 5 taking base 7 would give 5 -> 7 -> 9 -> 5. The save must show the refusal, abort with
// EAbort and leave both the edit and the stored base as they were.
TEST_F(LivrosPreco, LoopIsRefusedAndTheBookStaysInEdit)
{
    TFormLP *f = abreLivro(5);
    f->tbAlterar->Click();
    f->QueryLP.FieldByName("lplpcod")->SetAsInteger(7);
    {
        // The script answers the next dialog with OK, so the modal box does not wait for a user.
        kv::ModalScript script;
        script.press("OK");
        EXPECT_THROW(f->tbGravar->Click(), EAbort);
        // section('\n', 1) drops the dialog's first line and keeps the rest of its text.
        EXPECT_EQ(script.last().text.section('\n', 1), "O vínculo geraria um loop entre livros: 5 ? 7 ? 9 ? 5");
    }
    // dsEdit means the aborted save left the record open, so the user can change the base.
    EXPECT_EQ(f->QueryLP.State(), dsEdit);
    // The stored base of 5 is still the 0 the fixture wrote.
    EXPECT_EQ(noBanco("select lplpcod from lp where lpcod = 5"), "0");
}

TEST_F(LivrosPreco, BaseBookLookupNeverOffersTheBookItself)
{
    TFormLP *f = abreLivro(5);
    f->tbAlterar->Click();
    QStringList livros;
    kv::ModalScript script;
    // The lambda runs on the lookup screen while it is shown and copies the first field of every
    // listed row.
    script.with<TFormL>([&](TFormL &l) {
        for (l.QueryLoc.First(); !l.QueryLoc.Eof(); l.QueryLoc.Next())
            livros << l.QueryLoc.Fields()[0]->AsString();
    });
    // Closes the lookup with modal result 2 once the lambda has read it.
    script.result(2);
    f->bbLPBase->Click();
    // Codes are compared as sorted strings, so 11 and 13 come before 7. 5 is absent because it is
    // the book being edited.
    livros.sort();
    EXPECT_EQ(livros, QStringList({"11", "13", "20", "7", "9"}));
}

// Book 20 is saved once with base 0 and once with an empty base. Both saves must end in browse
// with the description written.
TEST_F(LivrosPreco, BookWithoutBaseRunsNeitherCheckNorCopy)
{
    // Book 5 has a price, so a copy or rebuild that ran would leave rows behind. The counts at the
    // end must stay 0.
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (5, 1, 10)");
    struct Caso {
        bool zero;
        const char *descricao;
    } casos[] = {{true, "VINTE ZERO"}, {false, "VINTE VAZIO"}};
    for (const Caso &c : casos) {
        TFormLP *f = abreLivro(20);
        f->tbAlterar->Click();
        if (c.zero)
            f->QueryLP.FieldByName("lplpcod")->SetAsInteger(0);
        else
            f->QueryLP.FieldByName("lplpcod")->Clear();
        f->QueryLP.FieldByName("lpdes")->SetAsString(c.descricao);
        f->tbGravar->Click();
        EXPECT_EQ(f->QueryLP.State(), dsBrowse);
        EXPECT_EQ(noBanco("select lpdes from lp where lpcod = 20"), c.descricao);
        // Each case opens a fresh screen, so the previous one is deleted here.
        delete f;
    }
    // The copy would have rebuilt the price tables.
    EXPECT_EQ(noBanco("select count(*) from tabelas_preco"), "0");
    EXPECT_EQ(noBanco("select count(*) from preco where precolpcod = 20"), "0");
}

// A new book based on 5 at 10 %. The save must insert it, copy the base prices raised by 10 % and
// rebuild the price tables.
TEST_F(LivrosPreco, NewDerivedBookIsSavedCopiedAndItsTablesRebuilt)
{
    tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo) "
             "values (5, 1, 'S', 10, 11)");
    // Product 1 gets a packaging and, below, a stock row in company 1 before the rebuild runs.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecom) "
             "values (300, 1, 'P', 'CX', 'CX', 1, 'S')");
    tdb.exec("insert into est (estprocod, estempparcod) values (1, 1)");
    // The sequence is set to 40 so the new book draws code 41.
    tdb.exec("select setval('lp_lpcod_seq', 40)");
    // No book 0 exists, so the screen opens empty before tbNovo.
    TFormLP *f = abreLivro(0);
    f->tbNovo->Click();
    f->QueryLP.FieldByName("lpdes")->SetAsString("DERIVADO");
    f->QueryLP.FieldByName("lpuf")->SetAsString("SP");
    f->QueryLP.FieldByName("lplpcod")->SetAsInteger(5);
    // The percentage goes in as text, as a user would type it.
    f->QueryLP.FieldByName("lplpperc")->SetAsString("10");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select lpdes || ' ' || lplpcod from lp where lpcod = 41"), "DERIVADO 5");
    // The base's current price of 10, raised by 10 %, gives 11.0000.
    EXPECT_EQ(noBanco("select precovlvendaatual from preco where precolpcod = 41 and precoprocod = 1"), "11.0000");
    // The rebuilt table carries the same copied price.
    EXPECT_EQ(noBanco("select tp_preco_venda from tabelas_preco where tp_lp_codigo = 41"), "11.0000");
}

// A new book whose save fails at the server is given back still new, with
// the code its post drew: the next save writes that code, leaving no gap.
TEST_F(LivrosPreco, ANewBookWhoseSaveFailsKeepsTheCodeItDrewForTheNextSave)
{
    // Set so the post draws code 41.
    tdb.exec("select setval('lp_lpcod_seq', 40)");
    // The trigger makes every insert into lp fail at the server.
    tdb.exec("create function tst_falha() returns trigger language plpgsql as $$ begin raise exception 'livro "
             "recusado para teste'; end $$; create trigger tst_falha before insert on lp for each row execute "
             "function tst_falha()");
    TFormLP *f = abreLivro(0);
    f->tbNovo->Click();
    f->QueryLP.FieldByName("lpdes")->SetAsString("NOVO");
    f->QueryLP.FieldByName("lpuf")->SetAsString("SP");
    // The failed save throws. The record must come back in dsInsert, still holding its text and
    // the code 41 it already drew.
    EXPECT_ANY_THROW(f->tbGravar->Click());
    EXPECT_EQ(f->QueryLP.State(), dsInsert);
    EXPECT_EQ(f->QueryLP.FieldByName("lpdes")->AsString(), "NOVO");
    EXPECT_EQ(f->QueryLP.FieldByName("lpcod")->AsInteger(), 41);
    // Nothing reached the table.
    EXPECT_EQ(noBanco("select count(*) from lp where lpdes = 'NOVO'"), "0");

    // With the trigger gone, the same record is saved again unchanged.
    tdb.exec("drop trigger tst_falha on lp");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select lpcod from lp where lpdes = 'NOVO'"), "41");
    // A last_value still at 41 shows the second save drew no new code.
    EXPECT_EQ(noBanco("select last_value from lp_lpcod_seq"), "41");
}

TEST_F(LivrosPreco, TwoWorkstationsLinkingTwoBooksBothWaysCannotBothPass)
{
    // Workstation B saves 20 based on 5 and holds the book-chain lock in its
    // open save when A saves 5 based on 20: A waits, then sees B's chain.
    TDatabase estacaoB;
    // estacaoB is a second connection to the test database, standing for the other workstation.
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // Takes the transaction-scoped advisory lock on hashtext('lp.lplpcod'), which is held until B
    // commits. The save on this workstation must wait on the same lock.
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('lp.lplpcod'))"));
    // B links 20 to 5 without committing, so A cannot see the change yet.
    estacaoB.Execute(QStringLiteral("update lp set lplpcod = 5 where lpcod = 20"));

    TFormLP *f = abreLivro(5);
    f->tbAlterar->Click();
    f->QueryLP.FieldByName("lplpcod")->SetAsInteger(20);
    // waitForLockWaiter runs before the commit, so B commits only after A has started waiting.
    // Committing earlier would let A read the link without ever taking the wait path.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    {
        kv::ModalScript script;
        script.press("OK");
        EXPECT_THROW(f->tbGravar->Click(), EAbort);
        // Joined inside the scope, so the thread ends before estacaoB and the script go away.
        terminaB.join();
        // After the wait A sees 20 based on 5, so 5 taking 20 closes the loop 5 -> 20 -> 5.
        EXPECT_EQ(script.last().text.section('\n', 1), "O vínculo geraria um loop entre livros: 5 ? 20 ? 5");
    }
    EXPECT_EQ(f->QueryLP.State(), dsEdit);
    EXPECT_EQ(noBanco("select lplpcod from lp where lpcod = 5"), "0");
    // B's link stands and A's was refused.
    EXPECT_EQ(noBanco("select lplpcod from lp where lpcod = 20"), "5");
}

TEST_F(LivrosPreco, BooksAndColumnsInUseAreNotDeleted)
{
    // Column 4 is the only column nothing refers to.
    tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30), "
             "(3, 'SESSENTA', 60), (4, 'LIVRE', 90)");
    tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod) values (5, 1)");
    // Column 1 sits in lpclp, in a plan and in a client plan. Its message names the price book, so
    // that check comes first.
    tdb.exec("insert into pp (ppcod, ppdes, ppclpcod) values (1, 'PLANO', 1), (2, 'PLANO 2', 2)");
    // Plan 3 appears only among the client plans, with column 3, so column 3 is held by that table
    // alone.
    tdb.exec("insert into clipp (clippcliparcod, clippppcod, clippclpcod) values (100, 1, 1), (100, 3, 3)");
    tdb.exec("insert into loc (loccod, loclpcod) values (1, 5)");
    // Book 5 is used by a locality and a client, and book 7 only by a client. The message for 5
    // names localities, so that use is checked before clients.
    tdb.exec("insert into cli (cliparcod, clilpcod) values (100, 5), (101, 7)");
    struct Caso {
        bool livro;
        int chave;
        const char *mensagem;
    } casos[] = {
        {true, 5, "Exclusão Rejeitada. Livro de Preços está sendo utilizado em Localidades!"},
        {true, 7, "Exclusão Rejeitada. Livro de Preços está sendo utilizado em Clientes!"},
        {false, 1, "Exclusão Rejeitada. Coluna está sendo utilizada em Livro de Preços!"},
        {false, 2, "Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento!"},
        {false, 3, "Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento do Cliente!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // The two branches differ in type, so one is cast to their common base TForm to give the
        // conditional a single type.
        TForm *f = c.livro ? static_cast<TForm *>(abreLivro(c.chave)) : abreColuna(c.chave);
        kv::ModalScript script;
        script.press("OK");
        (c.livro ? FormLP->tbExcluir : FormCLP->tbExcluir)->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, 8);
        delete f;
    }
    // Every refusal left its row in place.
    EXPECT_EQ(noBanco("select count(*) from lp where lpcod in (5, 7)"), "2");
    EXPECT_EQ(noBanco("select count(*) from clp"), "4");
    // A column no one uses goes after the confirmation.
    abreColuna(4);
    {
        kv::ModalScript script;
        // &Sim confirms the deletion the screen asks about.
        script.press("&Sim");
        FormCLP->tbExcluir->Click();
    }
    EXPECT_EQ(noBanco("select count(*) from clp where clpcod = 4"), "0");
}

// Changing a column's days asks before saving. On yes the column is saved and every configuration
// row is marked to be redone. On no nothing is saved.
TEST_F(LivrosPreco, ColumnWhoseDaysChangeMarksEveryConfigurationOnYesOnly)
{
    tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (2, 'TRINTA', 30)");
    // Counts the configurations marked 'S'. The fixture leaves both at 'N'.
    const QString marcadas = QStringLiteral("select count(*) from conf where conf_precisa_refazer = 'S'");
    TFormCLP *f = abreColuna(2);

    // Same days: no question, no mark.
    f->tbAlterar->Click();
    // Only the description changes, so the days stay 30 and no question is asked.
    f->QueryCLP.FieldByName("clpdes")->SetAsString("TRINTA DIAS");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select clpdes from clp where clpcod = 2"), "TRINTA DIAS");
    EXPECT_EQ(noBanco(marcadas), "0");

    // Answered No: nothing saved, the edit stays open.
    f->tbAlterar->Click();
    f->QueryCLP.FieldByName("clpqtdedias")->SetAsInteger(45);
    {
        kv::ModalScript script;
        // &Não turns down the recalculation, so the save aborts with EAbort.
        script.press("&Não");
        EXPECT_THROW(f->tbGravar->Click(), EAbort);
        EXPECT_TRUE(script.last().text.contains("resultará num recalculo dos preço"));
    }
    EXPECT_EQ(f->QueryCLP.State(), dsEdit);
    EXPECT_EQ(noBanco("select clpqtdedias from clp where clpcod = 2"), "30");
    EXPECT_EQ(noBanco(marcadas), "0");

    {
        kv::ModalScript script;
        script.press("&Sim");
        // The screen is still in edit holding 45, so clicking save again asks the same question,
        // now answered yes.
        f->tbGravar->Click();
    }
    EXPECT_EQ(noBanco("select clpqtdedias from clp where clpcod = 2"), "45");
    // Both configuration rows, of companies 1 and 2, are now marked.
    EXPECT_EQ(noBanco(marcadas), "2");
}

// A new column takes its key from seq_clp, which is set to 70 so the column draws 71. clp_impr_lp
// is never set on the screen and must come out 'S'.
TEST_F(LivrosPreco, NewColumnTakesItsKeyAndIsPrintedByDefault)
{
    tdb.exec("select setval('seq_clp', 70)");
    TFormCLP *f = abreColuna(0);
    f->tbNovo->Click();
    f->QueryCLP.FieldByName("clpdes")->SetAsString("NOVENTA");
    f->QueryCLP.FieldByName("clpqtdedias")->SetAsInteger(90);
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select clpdes || ' ' || clp_impr_lp from clp where clpcod = 71"), "NOVENTA S");
    // Its price column exists in the channel tables.
    EXPECT_EQ(noBanco("select count(*) from information_schema.columns where column_name = 'tp_cl_71'"), "6");
}

} // namespace

namespace {

// The server functions over a small fixture: base book 5 with two products,
// derived book 8 with 10 % majoration that already has product 2 and lacks
// product 1.
struct CopiaLivro : ::testing::Test {
    // Owns its own test database. No screen is opened in these tests.
    kv::test::TestDatabase tdb;
    CopiaLivro()
    {
        // Both companies start flagged 'S', so clearing only company 1 after its rebuild shows as
        // 1N,2S.
        tdb.exec("insert into conf (confempparcod, conf_precisa_refazer) values (1, 'S'), (2, 'S')");
        // Book 8 takes 10 % over book 5 and carries margin and increase ('S') but not discount
        // ('N'). Book 9 belongs to company 2.
        tdb.exec("insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod, lplpperc, lpaplicmgideallpbase, "
                 "lpaplicdesclpbase, lpaplicaumlpbase) values (5, 'BASE', 'SP', 1, 0, null, null, null, null), "
                 "(8, 'DERIVADO', 'SP', 1, 5, 10, 'S', 'N', 'S'), (9, 'OUTRA EMPRESA', 'SP', 2, 0, null, null, "
                 "null, null)");
        // Book 8 already has product 2 with its own values and lacks product 1. Book 9's price
        // belongs to company 2.
        tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendafuturo, precovlvendaatual, "
                 "precomargideal, precodesc, precoaum, precopercncontr) values "
                 "(5, 1, 'S', 10.12345, 9.99995, 30, 5, 2, 10), "
                 "(5, 2, 'N', 20, 20, 31, 6, 3, 0), "
                 "(8, 2, 'S', 1, 1, 99, 98, 97, 0), "
                 "(9, 1, 'S', 50, 50, 0, 0, 0, 0)");
        tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30)");
        // Book 8 uses column 1 at 0 % and column 2 at 5 % financial percentage.
        tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod, lpclppercfin) values (8, 1, 0), (8, 2, 5)");
        // Packaging 301 of product 1 differs from 300 and 302 in type and in its last flag. It is
        // the one left out of tp_tl.
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecom) values "
                 "(300, 1, 'P', 'CX', 'CX', 12, 'S'), (301, 1, 'A', 'UN', 'UN', 1, 'N'), "
                 "(302, 2, 'P', 'UN', 'UN', 1, 'S')");
        tdb.exec("insert into est (estprocod, estempparcod) values (1, 1), (2, 1)");
    }
};

TEST_F(CopiaLivro, DerivedBookFollowsItsBaseWithMajorationAndFlags)
{
    tdb.exec("select f_copiar_livro(8)");
    // Product 1 future: 10.12345 x 1.10 = 11.135795 -> 11.1358. Current: 9.99995 x 1.10 =
    // 10.999945 -> 10.9999. concat_ws skips nulls, so product 1's row has no discount field.
    // Product 2 keeps its own availability 'S' and discount 98, its price 20 becomes 22, and
    // margin 31 and increase 3 come from the base.
    const QString linhas = tdb.scalar(
        "select string_agg(concat_ws('|', precoprocod, precodisp, precovlvendafuturo, precovlvendaatual, "
        "precomargideal, precodesc, precoaum, acao), ';' order by precoprocod) from preco where precolpcod = 8");
    // Prices x 1.10 to four decimals; margin and increase carried (flags 'S'),
    // the discount not: the new row has none, the old row keeps its own.
    EXPECT_EQ(linhas, "1|S|11.1358|10.9999|30|2|COPIA LIVRO BASE;"
                      "2|S|22.0000|22.0000|31|98|3|COPIA LIVRO BASE");
    // A book without a base, or an unknown one, changes nothing.
    tdb.exec("select f_copiar_livro(5)");
    tdb.exec("select f_copiar_livro(404)");
    // Both calls leave book 5's two rows alone.
    EXPECT_EQ(tdb.scalar("select count(*) from preco where precolpcod = 5"), "2");
}

TEST_F(CopiaLivro, EveryPriceFunctionRoundsHalvesToEvenAsTheProgramDoes)
{
    // Product 2 of the base book at 1.00005 now and 1.0003 in future; the
    // derived book raises by 50 %.
    tdb.exec("update preco set precovlvendaatual = 1.00005, precovlvendafuturo = 1.0003 "
             "where precolpcod = 5 and precoprocod = 2");
    // The derived book now raises by 50 %.
    tdb.exec("update lp set lplpperc = 50 where lpcod = 8");
    tdb.exec("update uve set uvedispven = 'S' where uvecod = 302");
    tdb.exec("insert into pro (procod, prodes) values (2, 'FEIJAO')");
    tdb.exec("select f_copiar_livro(8)");
    // Rebuilds company 1, the company books 5 and 8 belong to.
    tdb.exec("select f_refazer_tabelas_preco(1)");
    // 1.0003 x 1.5 = 1.50045: the even 1.5004, as the program rounds it.
    const kv::Decimal futuro =
        (kv::Decimal::fromString(u"1.0003") * kv::Decimal::fromString(u"1.5")).round(4, kv::Rounding::HalfEven);
    EXPECT_EQ(futuro.toString(4), "1.5004");
    EXPECT_EQ(tdb.scalar("select precovlvendafuturo from preco where precolpcod = 8 and precoprocod = 2"),
              futuro.toString(4));
    // 1.00005 to four decimals: 1.0000, in the rebuilt tables and the look-ups.
    EXPECT_EQ(tdb.scalar("select tp_preco_venda || ' ' || tp_preco_venda_telem from tabelas_preco "
                         "where tp_lp_codigo = 5 and tp_pro_codigo = 2"),
              "1.0000 1.0000");
    // f_preco and f_preco_base must round the same way as the rebuilt tables.
    EXPECT_EQ(tdb.scalar("select fprvltab || ' ' || fprvlven from f_preco(5, null, null, null, null, '2', null)"),
              "1.0000 1.0000");
    EXPECT_EQ(tdb.scalar("select fprbasevl1 from f_preco_base() where fprbaselpcod = 5 and fprbaseprocod = 2"),
              "1.0000");
}

TEST_F(CopiaLivro, RebuildWritesTheCompanysTablesAndClearsItsFlag)
{
    tdb.exec("select f_copiar_livro(8)");
    // In tp_tl, product 1 of book 8 is 10.9999 x 12 (packaging 300) = 131.9988 in column 1 at 0 %,
    // and x 1.05 = 138.59874 -> 138.5987 in column 2. Product 2 is 22 x 1 = 22, and x 1.05 = 23.1.
    // For non-contributors, 131.9988 x 1.10 (product 1's 10 %) = 145.19868 -> 145.1987.
    tdb.exec("select f_refazer_tabelas_preco(1)");
    // Book 5 product 1 at 9.99995 becomes 10.0000, because the 9 before the final 5 is odd and
    // rounds up. Book 8 product 1 has no discount, so concat_ws leaves that field out.
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda, "
                         "tp_preco_venda_telem, tp_desconto_produto), ';' order by tp_lp_codigo, tp_pro_codigo) "
                         "from tabelas_preco"),
              "5|1|S|10.0000|10.0000|5;5|2|N|20.0000|20.0000|6;8|1|S|10.9999|10.9999;8|2|S|22.0000|22.0000|98");
    // Columns of the book only, times the packaging's multiplier, with the
    // column's financial percentage; the sold packagings only.
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2), ';' "
                         "order by tp_cl_procod) from tp_tl where tp_cl_lpcod = 8"),
              "1|300|131.9988|138.5987;2|302|22.0000|23.1000");
    // Non-contributors pay the product's percentage on top.
    EXPECT_EQ(tdb.scalar("select tp_cl_1 from tp_av_ncontr where tp_cl_lpcod = 8 and tp_cl_procod = 1"),
              "145.1987");
    // Only company 1, the one rebuilt, drops to 'N'.
    EXPECT_EQ(tdb.scalar("select string_agg(confempparcod || conf_precisa_refazer, ',' order by confempparcod) "
                         "from conf"),
              "1N,2S");
    // Another company's book is left alone.
    EXPECT_EQ(tdb.scalar("select count(*) from tabelas_preco where tp_lp_codigo = 9"), "0");

    // A second rebuild after a price change keeps the channel prices the
    // price update aligns, and drops products the book no longer has.
    tdb.exec("update preco set precovlvendaatual = 30 where precolpcod = 8 and precoprocod = 2");
    // A channel price is written straight into the table. The second rebuild must keep 21.
    tdb.exec("update tabelas_preco set tp_preco_venda_balcao = 21 where tp_lp_codigo = 8 and tp_pro_codigo = 2");
    // Product 1 leaves book 8, so its rows in the tables must go.
    tdb.exec("delete from preco where precolpcod = 8 and precoprocod = 1");
    tdb.exec("select f_refazer_tabelas_preco(1)");
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', tp_pro_codigo, tp_preco_venda, tp_preco_venda_balcao), "
                         "';') from tabelas_preco where tp_lp_codigo = 8"),
              "2|30.0000|21");
    // One row remains for book 8 once product 1 is dropped.
    EXPECT_EQ(tdb.scalar("select count(*) from tp_bl where tp_cl_lpcod = 8"), "1");
}

} // namespace
