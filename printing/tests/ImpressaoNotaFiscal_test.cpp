// The invoice print dispatcher: invoices grouped by the layout of their
// operation, the printer of each layout, and the print recorded for the
// layouts whose routines do not record it themselves.
#include "printing/ImpressaoNotaFiscal.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Chamada {
    int layout;
    QString notas;  // numbers of the statement's invoices, in order
    QString impressora;
    // The note passed to the routine, which the layout-41 test uses as the reprint reason.
    QString nota;
};

// Company 1 maps operation 510 to layout 7, operations 530 and 610 to layout 2, and operation 540
// to layout 41. Those layouts print on LPT1 to LPT3. Operation 520 has no layout, invoice 303 is
// 'EX', and invoice 304 already has an 'IM' history row.
struct Despacho : kv::test::BaseImpressao {
    std::vector<Chamada> chamadas;

    Despacho()
        : BaseImpressao(QStringLiteral(R"(
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 7), (1, 530, 2), (1, 540, 41), (1, 610, 2);
insert into el (elempparcod, ellaycod, elimp, elserie) values (1, 2, 'LPT1', '1'), (1, 7, 'LPT2', '1'), (1, 41, 'LPT3', '1');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values
  (1, 1, 100, 300, '1', 510, 'AB'), (2, 1, 100, 301, '1', 530, 'AB'), (3, 1, 101, 302, '1', 510, 'AB'),
  (4, 1, 101, 303, '1', 530, 'EX'), (5, 1, 100, 304, '1', 540, 'IM'), (6, 1, 100, 305, '1', 520, 'AB'),
  (7, 1, 100, 306, '1', 610, 'AB');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi) values
  (1, 100, 304, '1', 'IM', '2026-01-05 10:00'), (1, 100, 300, '1', 'AB', '2026-01-05 09:00');
)"))
    {
        // Each layout's routine is replaced by a recorder. It runs the statement it receives and
        // stores the invoice numbers in that statement's order, together with the printer and the
        // note. The bool argument is ignored.
        for (int codigo : {2, 7, 41})
            kv::RegistraLayoutNotaFiscal(codigo, [this, codigo](const QString &sql, const QString &nota,
                                                                const QString &impressora, bool) {
                auto q = AbreConsulta(sql);
                QStringList numeros;
                for (; !q->Eof(); q->Next())
                    numeros << q->FieldByName("nfnum")->AsString();
                chamadas.push_back({codigo, numeros.join(u','), impressora, nota});
            });
    }
    // The registered recorders capture this, so the registrations are cleared before the fixture
    // goes.
    ~Despacho() { kv::LimpaRegistrosImpressao(); }

    // Company "1" and output type 'S' are fixed. Only the printer, the repeat-prompt flag, the
    // note, the condition and the printed filter vary.
    void imprime(const QString &impressora, bool perguntaNovamente, const QString &nota = {},
                 const QString &condicao = {}, const QString &filtro = {})
    {
        kv::DespachaNotaFiscal("1", condicao, "", "", "", u'S', impressora, nota, filtro, "", perguntaNovamente, false);
    }
};

TEST(DespachoNotas, EachLayoutPrintsItsOwnInvoicesInLayoutOrder)
{
    Despacho d;
    // An empty printer means each layout uses its configured one. Invoice 306 of operation 610 is
    // expected to be left out.
    d.imprime("", false);
    ASSERT_EQ(d.chamadas.size(), 3u);
    // Layout 2 before 7; cancelled invoices and operations without a
    // layout of the company are left out; incoming operations too.
    EXPECT_EQ(d.chamadas[0].layout, 2);
    EXPECT_EQ(d.chamadas[0].notas, "301");
    EXPECT_EQ(d.chamadas[0].impressora, "LPT1");
    EXPECT_EQ(d.chamadas[1].layout, 7);
    EXPECT_EQ(d.chamadas[1].notas, "300,302");
    EXPECT_EQ(d.chamadas[1].impressora, "LPT2");
    EXPECT_EQ(d.chamadas[2].layout, 41);
    EXPECT_EQ(d.chamadas[2].impressora, "LPT3");
}

TEST(DespachoNotas, PrinterIsAskedPerLayoutAndACancelSkipsOnlyThatLayout)
{
    Despacho d;
    // Answers are taken in prompt order. Layout 2 gets an empty answer, which skips that layout
    // only, while layouts 7 and 41 get LPT9 and LPT8.
    d.respostas = {"", "LPT9", "LPT8"};
    d.imprime("Escolhe", false);
    EXPECT_EQ(d.escolhas, QStringList({"Prepare a impressora com o Layout : 2", "Prepare a impressora com o Layout : 7",
                                       "Prepare a impressora com o Layout : 41"}));
    ASSERT_EQ(d.chamadas.size(), 2u);
    EXPECT_EQ(d.chamadas[0].layout, 7);
    EXPECT_EQ(d.chamadas[0].impressora, "LPT9");
    EXPECT_EQ(d.chamadas[1].impressora, "LPT8");

    // A fixed printer: the first layout uses it, every further one asks.
    Despacho f;
    f.respostas = {"LPT5", "LPT6"};
    // With a fixed printer and perguntaNovamente true, layout 2 prints to "<Arquivo>". Layouts 7
    // and 41 each prompt, taking LPT5 and LPT6 in turn.
    f.imprime("<Arquivo>", true);
    EXPECT_EQ(f.escolhas.size(), 2);
    ASSERT_EQ(f.chamadas.size(), 3u);
    EXPECT_EQ(f.chamadas[0].impressora, "<Arquivo>");
    EXPECT_EQ(f.chamadas[1].impressora, "LPT5");
}

TEST(DespachoNotas, PrintedFilterAndTheEmptySelection)
{
    Despacho d;
    // Filter "N" leaves out invoice 304 because of its 'IM' history row, so layout 41 is not
    // called. Invoice 300 still prints, since its row is 'AB'.
    d.imprime("LPT1", false, {}, {}, "N");
    ASSERT_EQ(d.chamadas.size(), 2u);  // 304 has an 'IM' history row
    EXPECT_EQ(d.chamadas[1].notas, "300,302");

    Despacho vazio;
    kv::ModalScript script;
    script.press("&OK");
    // With no invoice matching, no routine runs, and the scripted OK closes the message.
    vazio.imprime("LPT1", false, {}, "nfnum = 999");
    EXPECT_TRUE(vazio.chamadas.empty());
    EXPECT_TRUE(script.last().text.endsWith("Não existe nada a ser impresso."));
}

TEST(DespachoNotas, ReprintOfLayout41AddsAHistoryRowAndKeepsTheStatus)
{
    Despacho d;
    // Invoice 304 is already 'IM' and a note is given, so this is a reprint. A new open 'IM' row
    // is added with the note and user code 9, the old row is closed, and the status is kept.
    d.imprime("LPT1", false, "Papel enroscou", "nfnum = 304");
    ASSERT_EQ(d.chamadas.size(), 1u);
    EXPECT_EQ(d.chamadas[0].nota, "Papel enroscou");
    EXPECT_EQ(d.noBanco("select nfsta from nf where nfcod = 5"), "IM");
    EXPECT_EQ(d.noBanco("select count(*) from nfs where nfsnfnum = 304 and nfsnfsta = 'IM' and nfsobs = 'Papel enroscou' "
                        "and nfsparcod = 9 and nfsdhf is null"),
              "1");
    EXPECT_EQ(d.noBanco("select count(*) from nfs where nfsnfnum = 304 and nfsdhf is not null"), "1");

    // A first print of a layout-41 invoice takes the status 'IM'.
    d.tdb.exec("update nf set nfsta = 'AB' where nfcod = 5");
    // With the status set back to 'AB', the print moves it to 'IM' and adds another 'IM' row. That
    // makes three: the original row, the reprint row and this one.
    d.imprime("LPT1", false, "", "nfnum = 304");
    EXPECT_EQ(d.noBanco("select nfsta from nf where nfcod = 5"), "IM");
    EXPECT_EQ(d.noBanco("select count(*) from nfs where nfsnfnum = 304 and nfsnfsta = 'IM'"), "3");
}

// A managerial invoice of layout 6, under the company's G restriction, is
// recorded as printed only once its draft came out: a draft that fails
// leaves it for the next print.
TEST(DespachoNotas, ManagerialInvoiceOfLayout6IsMarkedOnlyAfterItsDraft)
{
    Despacho d;
    // These settings put operation 520 on layout 6 with series 'G' while conf_ImprimeNotaG is 'N',
    // which makes invoice 305 a managerial invoice.
    d.tdb.exec("update conf set conf_ImprimeNotaG = 'N' where confempparcod = 1;"
               "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 520, 6);"
               "insert into el (elempparcod, ellaycod, elimp, elserie) values (1, 6, 'LPT6', 'G');");
    QStringList rascunhos;
    bool falha = true;
    // Resets the draft hook when the test ends, so no later code calls this lambda, which captures
    // locals.
    struct Gancho {
        ~Gancho() { kv::ImprimeRascunhoHook = {}; }
    } gancho;
    // Records the status the draft sees, and throws while falha is set.
    kv::ImprimeRascunhoHook = [&](const QString &, const QString &, bool, bool, bool) {
        rascunhos << d.noBanco("select nfsta from nf where nfcod = 6");
        if (falha)
            throw Exception(QStringLiteral("impressora desligada"));
    };
    const auto imprime = [] {
        kv::DespachaNotaFiscal("1", "nfnum = 305", "", "", "", u'S', "", "", "", "", false, true);
    };
    // The draft's exception reaches the caller, leaving invoice 305 'AB' and without any history
    // row.
    EXPECT_THROW(imprime(), Exception);
    EXPECT_EQ(d.noBanco("select nfsta from nf where nfcod = 6"), "AB");
    EXPECT_EQ(d.noBanco("select count(*) from nfs where nfsnfnum = 305"), "0");

    falha = false;
    // The draft succeeds this time, and only then is the invoice marked.
    imprime();
    // The draft saw the invoice not yet marked, both times.
    EXPECT_EQ(rascunhos, QStringList({"AB", "AB"}));
    EXPECT_EQ(d.noBanco("select nfsta from nf where nfcod = 6"), "IM");
    EXPECT_EQ(d.noBanco("select count(*) from nfs where nfsnfnum = 305 and nfsnfsta = 'IM' and nfsdhf is null"), "1");
}

// Workstation A records the first print of invoice 310 and has not committed
// when B records a print of it too: B waits for A's lock on the invoice,
// then reads the status A left. The excluded invoice under the same number
// stays as it is.
TEST(DespachoNotas, TwoWorkstationsPrintingOneInvoiceRecordItOnce)
{
    const struct Caso {
        const char *nome;
        const char *notaB;
        const char *historico;
    } casos[] = {
        {"both first prints: B records nothing", "", "FT fechado 0 | IM aberto 9"},
        {"B reprints: it closes A's row and opens its own", "Papel enroscou",
         "FT fechado 0 | IM fechado 9 | IM aberto 12 Papel enroscou"},
    };
    // Selects invoice 310 but not its 'EX' twin with the same number.
    const QString sql = QStringLiteral("select nfempparcod, nfparcod, nfnum, nfserie, nfsta from nf where nfnum = 310 "
                                       "and nfsta <> 'EX'");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Despacho d;
        d.tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values "
                   "(20, 1, 100, 310, '1', 510, 'FT'), (21, 1, 100, 310, '1', 510, 'EX');"
                   "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod) "
                   "values (1, 100, 310, '1', 'FT', '2026-01-05 10:00', 0)");
        // A's transaction stays open after marking, so A still holds the lock on the invoice when
        // B starts.
        d.db.StartTransaction();
        kv::MarcaNotasImpressas(sql, QString());
        TDatabase estacaoB;
        estacaoB.SetConnectionString(d.tdb.conninfo());
        estacaoB.Open();
        // Station B gets its own connection, set in vuzov and in the transaction control, and runs
        // as user 12.
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        CodigoUsuario = 12;
        // A is committed only once B is seen waiting on its lock, which fixes the order of the two
        // stations.
        std::thread terminaA([&d] {
            kv::test::waitForLockWaiter(d.tdb);
            d.db.Commit();
        });
        // This call blocks until A commits and then reads 'IM'. Without a note B adds nothing.
        // With a note B closes A's open row and opens its own.
        kv::MarcaNotasImpressas(sql, QString::fromUtf8(c.notaB));
        terminaA.join();
        // Hands the connection back to station A for the checks and the teardown.
        vuzov = &d.db;
        TControleTransacao::DefineDatabase(&d.db);
        EXPECT_EQ(d.noBanco("select string_agg(concat_ws(' ', nfsnfsta, case when nfsdhf is null then 'aberto' else "
                            "'fechado' end, nfsparcod, nullif(nfsobs, '')), ' | ' order by nfsdhi, nfsparcod) from nfs "
                            "where nfsnfnum = 310"),
                  c.historico);
        EXPECT_EQ(d.noBanco("select string_agg(nfsta, ',' order by nfcod) from nf where nfnum = 310"), "IM,EX");
    }
}

// The three statements of one invoice stand or fall together.
TEST(DespachoNotas, AFailureBetweenTheStatementsOfAnInvoiceLeavesItAsItWas)
{
    Despacho d;
    d.tdb.exec("update nf set nfsta = 'AB' where nfcod = 5");
    d.tdb.exec("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi) values "
               "(1, 100, 304, '1', 'AB', '2026-01-06 08:00')");
    // Every insert into nfs now fails. The status change and the closing of the open 'AB' row must
    // roll back with that insert.
    d.tdb.exec(R"(create function f_falha_nfs() returns trigger language plpgsql as $$
begin raise exception 'falha injetada'; end $$;
create trigger nfs_falha before insert on nfs for each row execute function f_falha_nfs();)");
    EXPECT_THROW(d.imprime("LPT1", false, "", "nfnum = 304"), Exception);
    EXPECT_EQ(d.noBanco("select nfsta from nf where nfcod = 5"), "AB");
    EXPECT_EQ(d.noBanco("select count(*) from nfs where nfsnfnum = 304 and nfsdhf is not null"), "0");
}

TEST(DespachoNotas, ArgumentsSplicedIntoTheSelectionAreChecked)
{
    // A condition carrying extra SQL is refused.
    EXPECT_THROW(kv::SelecaoNotasImpressao("1 or 1=1", "", "", "", "", u'S', "", ""), Exception);
    // A quote given as the type character is refused.
    EXPECT_THROW(kv::SelecaoNotasImpressao("1", "", "", "", "", u'\'', "", ""), Exception);
    // A quote in the loading status is doubled inside its literal rather than refused.
    EXPECT_TRUE(kv::SelecaoNotasImpressao("1", "", "", "", "", u'S', "", "E'F")
                    .contains("(carscarsta = 'E''F')"));
}

} // namespace
