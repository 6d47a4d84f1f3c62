// The title entry datasets: the instalments checked against the title, the
// numbering, the refusal of duplicates (also between two workstations) and
// of changes to titles whose documents are live.

#include "finance/receivables/TDMCprCprpg.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

// Fixture that enters receivable titles through TDMCprCprpg against the receivables test database;
// each test starts with the title sequence at 700.
struct EntradaTitulo : ::testing::Test, kv::test::BancoReceber {
    // Passed as owner to every module that Modulo creates; the tests themselves never delete those
    // modules.
    QObject dono;

    // Setting the sequence to 700 makes the first title saved in each test get code 701, the
    // second 702, and so on. The "if not exists" lets this run whether or not the schema already
    // has the sequence.
    EntradaTitulo() { tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700)"); }

    // Enters a title of customer 50 on document 4455 series "1" with that
    // total and instalments (number, amount) and saves it; the refusal's
    // message, empty when saved.
    QString Entra(TDMCprCprpg *m, const char *total, const std::vector<std::pair<int, const char *>> &parcelas)
    {
        return Falha([&] {
            // Code 0 is opened before every new title in these tests; the title's real code is
            // drawn at save time.
            m->AbreTitulo(0);
            m->QCPR.Insert();
            m->QCPR.FieldByName("cprtipo")->SetAsString("CRO");
            m->QCPR.FieldByName("cprparcod")->SetAsInteger(50);
            m->QCPR.FieldByName("cprdocnum")->SetAsInteger(4455);
            m->QCPR.FieldByName("cprdocserie")->SetAsString("1");
            // Amounts are parsed as decimals from text, so values such as 33.33 are held exactly
            // and the cent comparisons below are not blurred by binary rounding.
            m->QCPR.FieldByName("cprvt")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(total)));
            for (const auto &[numero, valor] : parcelas) {
                m->QCPRPg.Insert();
                m->QCPRPg.FieldByName("cprpgcod")->SetAsInteger(numero);
                m->QCPRPg.FieldByName("cprpgv")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
                m->QCPRPg.FieldByName("cprpgtccod")->SetAsInteger(1);
                // The instalment number is used as the day in April, so the numbers in the cases
                // must stay between 1 and 30.
                m->QCPRPg.FieldByName("cprpgdvenc")->SetAsDate(QDate(2026, 4, numero));
                m->QCPRPg.Post();
            }
            // Gravar runs the instalment and duplicate checks; a refusal raised there is the
            // message that Entra returns.
            m->Gravar();
        });
    }

    // A fresh module for each entry, so datasets left open by one entry never carry over to the
    // next.
    TDMCprCprpg *Modulo() { return new TDMCprCprpg(&dono); }

    static QString Duplicado()
    {
        // The values named are those that Entra always writes, with the value fixed at 100,00.
        // Only entries with a total of "100" can match this message.
        return QStringLiteral("Já existe um lançamento com essas mesmas caracteristicas.\r\nParceiro: 50\r\nNum Nota: "
                              "4455\r\nSérie Nota: 1\r\nValor: 100,00\r\n");
    }
};

TEST_F(EntradaTitulo, TheInstalmentsMustBeNumberedFromOneAndAddUpToTheTotalToTheCent)
{
    const QString ordem = QStringLiteral("As parcelas não estão lançadas em ordem. Observe a coluna Parc da tabela de "
                                         "parcelas.\r\nElas devem começar com 1 e ir aumentando de uma em uma.");
    const QString total = QStringLiteral("Valor total da conta não confere com o valor total das parcelas.");
    const struct {
        const char *caso;
        std::vector<std::pair<int, const char *>> parcelas;
        QString recusa;
    } casos[] = {
        {"in order", {{1, "33.33"}, {2, "33.33"}, {3, "33.34"}}, QString()},
        {"out of order", {{3, "33.34"}, {1, "33.33"}, {2, "33.33"}}, QString()},
        {"a gap", {{1, "33.33"}, {2, "33.33"}, {4, "33.34"}}, ordem},
        {"from two", {{2, "50"}, {3, "50"}}, ordem},
        {"one cent short", {{1, "33.33"}, {2, "33.33"}, {3, "33.33"}}, total},
        {"one cent over", {{1, "33.34"}, {2, "33.33"}, {3, "33.34"}}, total},
        {"none", {}, QStringLiteral("Uma conta deve ter ao menos uma parcela.")},
        {"an instalment of 0", {{1, "100"}, {2, "0"}}, QStringLiteral("O valor da parcela deve ser maior que zero.")},
    };
    // Each case enters a title with a total of 100. An empty recusa means the title must save.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Both tables are cleared before every case. Otherwise an earlier accepted case, with the
        // same customer, document and total, would make the next one a duplicate.
        tdb.exec("delete from cprpg; delete from cpr");
        // "out of order" (3, 1, 2) is accepted, so numbering is checked on the set of numbers and
        // not on entry order. 33.33 × 3 = 99.99 and 33.34 + 33.33 + 33.34 = 100.01 both miss 100
        // by a cent.
        EXPECT_EQ(Entra(Modulo(), "100", c.parcelas), c.recusa);
        EXPECT_EQ(noBanco("select count(*) from cpr"), c.recusa.isEmpty() ? "1" : "0");
    }
    // Numbered from the company's sequence (refused titles draw no number),
    // the instalments carrying its code and the user.
    tdb.exec("delete from cprpg; delete from cpr");
    // This entry gets 703 because the two accepted cases drew 701 and 702, and the six refused
    // cases drew nothing.
    ASSERT_EQ(Entra(Modulo(), "100", casos[0].parcelas), "");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprcod, cprdevparcod, cpr_notafiscal, cprfunparcod), ',') "
                      "from cpr"),
              "703 50 4455 101");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcprcod, cprpgcod, cprpgsta, cprpgparc, cprpgfunparcod), "
                      "',' order by cprpgcod) from cprpg"),
              "703 1 E 1 101,703 2 E 2 101,703 3 E 3 101");
}

TEST_F(EntradaTitulo, ASecondTitleLikeALiveOneIsRefusedUnlessEveryInstalmentOfTheFirstIsCancelled)
{
    // Saved as 701, with two instalments.
    ASSERT_EQ(Entra(Modulo(), "100", {{1, "60"}, {2, "40"}}), "");
    // Refused even though the instalments differ, and it draws no code. The duplicate test looks
    // at customer, document, series and total.
    EXPECT_EQ(Entra(Modulo(), "100", {{1, "100"}}), Duplicado());
    // Another total, or another series, is another title.
    EXPECT_EQ(Entra(Modulo(), "90", {{1, "90"}}), "");
    // Cancelling one of the two instalments still leaves 701 live.
    tdb.exec("update cprpg set cprpgsta = 'X' where cprpgcprcod = 701 and cprpgcod = 1");
    EXPECT_EQ(Entra(Modulo(), "100", {{1, "100"}}), Duplicado());
    tdb.exec("update cprpg set cprpgsta = 'X' where cprpgcprcod = 701");
    // With every instalment of 701 cancelled, the same title saves, as 703.
    EXPECT_EQ(Entra(Modulo(), "100", {{1, "100"}}), "");
    EXPECT_EQ(noBanco("select string_agg(cprcod || ' ' || cprvt, ',' order by cprcod) from cpr"),
              "701 100,702 90,703 100");
}

TEST_F(EntradaTitulo, TwoWorkstationsEnteringTheSameTitleAtOnceEndWithOne)
{
    // Workstation B saves the title in a transaction it keeps open.
    TDatabase estacaoB;
    // A second connection to the same database, standing for another workstation.
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // Both vuzov and the transaction control point at B only while B's title is entered. They are
    // pointed back at db so the next entry runs as workstation A.
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    ASSERT_EQ(Entra(Modulo(), "100", {{1, "100"}}), "");
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    // A checked before B committed: it waits in its save for B and then
    // finds B's title.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // A's split, 50 + 50, differs from B's single instalment, but the total of 100 still makes it
    // a duplicate.
    const QString recusa = Entra(Modulo(), "100", {{1, "50"}, {2, "50"}});
    // Joined before the assertions, so B's commit has finished.
    terminaB.join();
    EXPECT_EQ(recusa, Duplicado());
    // "1 1" means B's one title and its one instalment: A's refused save left no rows.
    EXPECT_EQ(noBanco("select count(*) || ' ' || (select count(*) from cprpg) from cpr"), "1 1");
}

TEST_F(EntradaTitulo, ANewInstalmentStartsOpenOnlyForATitleWithAnInvoiceAndLiveTitlesCannotBeChanged)
{
    // No invoice (code 0) gives a new instalment status E; invoice 5 gives A.
    for (const auto &[nota, status] : {std::pair{0, "E"}, std::pair{5, "A"}}) {
        TDMCprCprpg *m = Modulo();
        m->AbreTitulo(0);
        m->QCPR.Insert();
        m->QCPR.FieldByName("cprnfcod")->SetAsInteger(nota);
        m->QCPRPg.Insert();
        EXPECT_EQ(m->QCPRPg.FieldByName("cprpgsta")->AsString(), status);
        // Both inserts are cancelled, so nothing is saved and the next round starts clean.
        m->QCPRPg.Cancel();
        m->QCPR.Cancel();
    }

    ASSERT_EQ(Entra(Modulo(), "100", {{1, "60"}, {2, "40"}}), "");
    // Ties document 931 to title 701, so that document's status decides whether the title may
    // change.
    tdb.exec("insert into cde values (10, 701, 2, 931)");
    // Open, or settled in any way (its money in the cash): refused.
    const struct {
        const char *status;
        bool recusa;
    } casos[] = {{"EX", false}, {"RN", false}, {"AC", false}, {"LA", true},
                 {"BA", true},  {"AN", true},  {"CS", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        // Document 931 is recreated with each case's status. Its history rows are removed at the
        // end of each round.
        tdb.exec(QStringLiteral("delete from doc where doccod = 931"));
        Documento(931, c.status, 1, "40");
        TDMCprCprpg *m = Modulo();
        m->AbreTitulo(701);
        // The refusal is raised by Edit itself, before any field is changed.
        EXPECT_EQ(Falha([&] { m->QCPR.Edit(); }),
                  !c.recusa ? QString()
                            : QStringLiteral("Esta conta possui parcelas que já foram efetivadas! Não é possivel "
                                             "alterar as parcelas que já foram efetivadas."));
        tdb.exec("delete from docs where docsdoccod = 931");
    }
}

} // namespace
