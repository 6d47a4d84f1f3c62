// Quantity-discount policies: the checks before a save, the ranges written
// one by one, the freeze of a policy an order uses (asked again inside the
// alteration and the deletion), activation and copies, and two workstations
// activating the same policy at once.

#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "sales/pricing/TDMDescQtde.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Product 1 with two packagings (11, 12); books 5 and 6; policy 1 is
// active for product 1, packaging 11 and book 5, with one range.
struct DescQtde : ::testing::Test, kv::test::BancoDeTela {
    // Built with no owner before the constructor body runs, so its queries exist when abre(0) is
    // called there.
    TDMDescQtde dm{nullptr};

    DescQtde()
    {
        tdb.exec("insert into lp (lpcod, lpdes) values (5, 'ATACADO'), (6, 'VAREJO')");
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes) values (11, 1, 'CX 12'), (12, 1, 'UN')");
        tdb.exec("insert into descqtde (dqcod, dqdescricao, dqsta, dqtipo, dqfv, dqdtini, dqdtfim, dqprocod, "
                 "dquvecod, dqlpcod) values (1, 'ARROZ CX', 'A', 'A', 'S', '2026-01-01', '2026-12-31', 1, 11, 5)");
        // Values by position: policy 1, range 1 to 9, rate 2, value 0.
        tdb.exec("insert into descqtdei values (1, 1, 9, 2, 0)");
        // The next code drawn is 41. The expected codes 41, 42 and 43 and the copy's code 41
        // depend on this.
        tdb.exec("select setval('descqtde_dqcod_seq', 40)");
        // No policy has code 0, so the dataset opens empty and ready for an insert.
        abre(0);
    }
    // Closing first is needed for the new code in the first parameter to take effect on reopen.
    void abre(int codigo)
    {
        dm.QDescQtde.Close();
        dm.QDescQtde.Params[0].SetValue(codigo);
        dm.QDescQtde.Open();
    }
    TField *f(const char *nome) { return dm.QDescQtde.FieldByName(QString::fromLatin1(nome)); }
    // A new policy for product 1 with the packaging, book and status given.
    void nova(int embalagem, const QVariant &livro, const char *status = "A")
    {
        abre(0);
        dm.QDescQtde.Insert();
        f("dqdescricao")->SetAsString(QStringLiteral("NOVA"));
        f("dqdtini")->SetValue(QDate(2026, 1, 1));
        f("dqdtfim")->SetValue(QDate(2026, 6, 30));
        f("dqprocod")->SetAsInteger(1);
        f("dquvecod")->SetAsInteger(embalagem);
        f("dqlpcod")->SetValue(livro);
        f("dqsta")->SetAsString(QString::fromLatin1(status));
    }
    // Turns a refused save into its message and a successful one into an empty string, so each
    // case compares one text.
    QString erroAoGravar()
    {
        try {
            dm.Gravar();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
    // The item on product 1, packaging 11 names policy 1 in pvidescqtdecod, and that link is what
    // freezes the policy. Customer 50 must exist in par first, so the tests that call this insert
    // it beforehand.
    void pedido(int codigo, const char *status)
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod) values (1, %1, '%2', 50)")
                     .arg(codigo)
                     .arg(QString::fromLatin1(status)));
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                "pvidescqtdecod) values (1, %1, 1, 1, 11, 1)")
                     .arg(codigo));
    }
};

TEST_F(DescQtde, RangeEntryChecks)
{
    // entrada is the index of the edit to focus: 0 for from, 1 for up to, 2 for rate, 3 for value,
    // and -1 when the range is accepted.
    struct Caso {
        const char *de, *ate, *taxa, *valor;
        const char *mensagem;
        int entrada;
    } casos[] = {
        {"", "5", "", "", "Informe a Quantidade Inicial do Intervalo.", 0},
        {"10", "", "", "", "Informe a Quantidade Final do Intervalo.", 1},
        {"10", "9", "", "", "A quantidade final do intervalo deve ser maior ou igual à quantidade inicial.", 0},
        {"10", "10", "1,5", "2", "Informar o '% Desconto' ou 'R$ Valor' para o calculo do desconto.", 2},
        {"10", "10", "", "", "", -1},
        {"10", "20", "0", "2,50", "", -1},
        // What is no number is refused naming its field, never read as 0
        // (a range from 0) nor as the digits it holds.
        {"1.000", "99999", "3", "", "Valor inválido para o campo \"De (>=)\".", 0},
        {"1O", "20", "3", "", "Valor inválido para o campo \"De (>=)\".", 0},
        {"10", "2,5", "3", "", "Valor inválido para o campo \"até (<=)\".", 1},
        {"10", "20", "5%", "", "Valor inválido para o campo \"% Desconto\".", 2},
        {"10", "20", "", "10+5", "Valor inválido para o campo \"R$ Valor\".", 3},
        {"10", "20", "17.5", "", "", -1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1..%2").arg(QString::fromLatin1(c.de), QString::fromLatin1(c.ate)).toStdString());
        // A static check that takes the four edits' texts as typed and returns a message with the
        // edit to focus.
        const auto r = TDMDescQtde::ConfereIntervalo(QString::fromLatin1(c.de), QString::fromLatin1(c.ate),
                                                     QString::fromLatin1(c.taxa), QString::fromLatin1(c.valor));
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.entrada, c.entrada);
    }
}

TEST_F(DescQtde, SaveChecksTheRangesAndTheOneActivePolicyPerProductPackagingAndBook)
{
    struct Caso {
        int embalagem;
        QVariant livro;
        const char *status;
        bool comFaixa;
        const char *mensagem;
    } casos[] = {
        {11, 6, "A", false, "Informe pelo menos um intervalo com sua respectiva taxa."},
        {11, 5, "A", true, "Já existe um Desconto por QTDE cadastrado para esse produto, cód: 1"},
        {11, 6, "A", true, ""},   // another book
        {12, 5, "A", true, ""},   // another packaging
        {11, 5, "I", true, ""},   // an inactive policy stands beside the active one
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // The first two cases are refused and draw no code, which is why the three accepted ones
        // get 41, 42 and 43.
        nova(c.embalagem, c.livro, c.status);
        // One range from 10 to 10 at 5 % with an empty value; the first case leaves it out to hit
        // the no-range message.
        if (c.comFaixa)
            dm.LancaIntervalo(10, 10, kv::Decimal(5), kv::Decimal());
        const int antes = noBanco("select count(*) from descqtde").toInt();
        EXPECT_EQ(erroAoGravar(), QString::fromUtf8(c.mensagem));
        // The row count grows by one only when no message is expected.
        EXPECT_EQ(noBanco("select count(*) from descqtde").toInt(), antes + (*c.mensagem ? 0 : 1));
        // A refused save leaves the record in insert mode with what was typed.
        if (*c.mensagem)
            EXPECT_EQ(dm.QDescQtde.State(), dsInsert);
        else
            EXPECT_EQ(noBanco(QStringLiteral("select dqiqtde || '-' || dqiqtate || ' ' || dqitaxa || ' ' || dqivl "
                                             "from descqtdei where dqidqcod = %1")
                                  .arg(f("dqcod")->AsInteger())),
                      "10-10 5 0");
        // Both the policy and its pending ranges are dropped so the next case does not save this
        // case's range.
        dm.QDescQtde.Cancel();
        dm.QIDescQtde.CancelUpdates();
    }
    EXPECT_EQ(noBanco("select string_agg(dqcod || ':' || dqsta || dqlpcod || '/' || dquvecod, ' ' order by dqcod) "
                      "from descqtde"),
              "1:A5/11 41:A6/11 42:A5/12 43:I5/11");
}

TEST_F(DescQtde, ChangingOneRangeWritesOnlyThatRow)
{
    // Three ranges now; only the middle one is changed below.
    tdb.exec("insert into descqtdei values (1, 10, 19, 4, 0), (1, 20, 99, 6, 0)");
    abre(1);
    // PostgreSQL's xmin changes whenever a row is rewritten, so comparing it before and after
    // shows which range rows the save wrote.
    const QString antes = noBanco("select string_agg(xmin::text, ',' order by dqiqtde) from descqtdei");
    dm.QDescQtde.Edit();
    dm.LancaIntervalo(10, 19, kv::Decimal::fromString(u"4.5"), kv::Decimal());
    dm.Gravar();
    EXPECT_EQ(noBanco("select string_agg(dqiqtde || '-' || dqiqtate || ':' || dqitaxa, ' ' order by dqiqtde) "
                      "from descqtdei"),
              "1-9:2 10-19:4.5 20-99:6");
    const QStringList depois = noBanco("select string_agg(xmin::text, ',' order by dqiqtde) from descqtdei").split(',');
    const QStringList era = antes.split(',');
    // Only the second row, 10 to 19, has a new xmin; the first and third were not touched.
    ASSERT_EQ(depois.size(), 3);
    EXPECT_EQ(depois[0], era[0]);
    EXPECT_NE(depois[1], era[1]);
    EXPECT_EQ(depois[2], era[2]);
    // The save stamps the alteration, not the creation.
    EXPECT_EQ(noBanco("select dqalthorario is not null and dqcadhorario is null from descqtde where dqcod = 1"), "t");
}

TEST_F(DescQtde, APolicyUsedByAnOrderThatIsNotDeletedIsFrozen)
{
    tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO')");
    // An order with status EX that uses the policy does not freeze it, so the check still reports
    // it as free.
    pedido(100, "EX");
    abre(1);
    EXPECT_TRUE(dm.VerificaPoliticaUtilizada());
    // An order with status AB does freeze it, and the refusal names the order and the product.
    pedido(101, "AB");
    try {
        dm.VerificaPoliticaUtilizada();
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Essa Política já está sendo utilizada.\r\nPedido : 101\r\nProduto: 1 - ARROZ");
    }
    // Deletion runs the same check and is refused, leaving the row.
    EXPECT_THROW(dm.QDescQtde.Delete(), Exception);
    EXPECT_EQ(noBanco("select count(*) from descqtde where dqcod = 1"), "1");

    // Once order 101 has status EX like order 100, nothing holds the policy and the deletion goes
    // through.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 101");
    dm.QDescQtde.Delete();
    EXPECT_EQ(noBanco("select count(*) from descqtde where dqcod = 1"), "0");
}

TEST_F(DescQtde, ActivationFollowsTheSameRuleAndACopyKeepsTheRangesWithoutValues)
{
    // Inactive policy 2 has the same product, packaging and book as active policy 1.
    tdb.exec("insert into descqtde (dqcod, dqdescricao, dqsta, dqtipo, dqfv, dqdtini, dqdtfim, dqprocod, dquvecod, "
             "dqlpcod) values (2, 'ARROZ VELHA', 'I', 'A', 'S', '2025-01-01', '2025-12-31', 1, 11, 5)");
    // One range with a rate of 3 and one with a value of 1.5; the copy below keeps the rate and
    // zeroes the value.
    tdb.exec("insert into descqtdei values (2, 1, 9, 3, 0), (2, 10, 99, 0, 1.5)");
    abre(2);
    // Activating 2 while 1 is active is refused, and neither the field nor the stored row changes.
    EXPECT_THROW(dm.AtivarDesativar(), Exception);
    EXPECT_EQ(f("dqsta")->AsString(), "I");
    EXPECT_EQ(noBanco("select dqsta from descqtde where dqcod = 2"), "I");

    abre(1);
    // Returns the new status. Turning 1 off frees the product, packaging and book, so 2 can then
    // be turned on.
    EXPECT_EQ(dm.AtivarDesativar(), "I");
    abre(2);
    EXPECT_EQ(dm.AtivarDesativar(), "A");
    EXPECT_EQ(noBanco("select string_agg(dqcod || dqsta, ' ' order by dqcod) from descqtde"), "1I 2A");

    dm.Duplicar();
    // The copy comes out active, so it is moved to book 6; in book 5 it would clash with policy 2.
    f("dqlpcod")->SetAsInteger(6);
    dm.Gravar();
    EXPECT_EQ(noBanco("select dqdescricao || ' ' || dqsta || dqlpcod from descqtde where dqcod = 41"),
              "ARROZ VELHA - COPIA A6");
    EXPECT_EQ(noBanco("select string_agg(dqiqtde || '-' || dqiqtate || ':' || dqitaxa || '/' || dqivl, ' ' "
                      "order by dqiqtde) from descqtdei where dqidqcod = 41"),
              "1-9:3/0 10-99:0/0");
}

TEST_F(DescQtde, TwoWorkstationsActivatingTheSamePolicyAtOnceTheSecondIsRefused)
{
    // Workstation B is saving an active policy for product 1, packaging 12
    // and book 5 and holds the product's lock when A saves the same.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // B holds the transaction-level advisory lock keyed by 'descqtde' and product 1 until it
    // commits, with its own active policy 90 written but not yet visible.
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('descqtde'), 1)"));
    estacaoB.Execute(QStringLiteral("insert into descqtde (dqcod, dqdescricao, dqsta, dqprocod, dquvecod, dqlpcod) "
                                    "values (90, 'DE B', 'A', 1, 12, 5)"));
    // A's policy has the same product, packaging 12 and book 5 as B's policy 90.
    nova(12, 5);
    dm.LancaIntervalo(1, 5, kv::Decimal(1), kv::Decimal());
    // Waits until A's save is blocked on a lock, then commits B, so A's check runs after policy 90
    // becomes visible.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString erro = erroAoGravar();
    terminaB.join();
    EXPECT_EQ(erro, "Já existe um Desconto por QTDE cadastrado para esse produto, cód: 90");
    EXPECT_EQ(noBanco("select string_agg(dqcod::text, ' ' order by dqcod) from descqtde where dquvecod = 12"), "90");
    // Given back as typed: still new, without the code its post drew, its
    // range waiting for it.
    EXPECT_EQ(dm.QDescQtde.State(), dsInsert);
    EXPECT_EQ(f("dqcod")->AsInteger(), 0);
    EXPECT_EQ(dm.QIDescQtde.RecordCount(), 1);
    EXPECT_TRUE(dm.QIDescQtde.UpdatesPending());
}

// An order takes policy 1 after the screen found it free: committed before
// the save, or still being written at another workstation when the save
// locks the policy (the order's line holds the policy's row shared until it
// commits). The alteration and the deletion ask again under the row's lock
// and are refused naming the order, with nothing written; an order that is
// given up lets the alteration through once it is.
TEST_F(DescQtde, AnOrderThatTookThePolicyMeanwhileStopsItsAlterationAndDeletion)
{
    tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO')");
    enum Pedido { Gravado, EmGravacao, Desistido };
    struct Caso {
        const char *nome;
        bool exclusao;
        Pedido pedido;
        const char *erro;
    } casos[] = {
        {"alteração, pedido gravado antes", false, Gravado,
         "Essa Política já está sendo utilizada.\r\nPedido : 101\r\nProduto: 1 - ARROZ"},
        {"alteração, pedido em gravação", false, EmGravacao,
         "Essa Política já está sendo utilizada.\r\nPedido : 102\r\nProduto: 1 - ARROZ"},
        {"exclusão, pedido em gravação", true, EmGravacao,
         "Essa Política já está sendo utilizada.\r\nPedido : 103\r\nProduto: 1 - ARROZ"},
        {"alteração, pedido desistido", false, Desistido, ""},
    };
    // Each case uses a fresh order number, 101 to 104, so the refusal message shows which case it
    // came from.
    int pedido = 100;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ++pedido;
        abre(1);
        // Before B writes anything, the screen's check finds the policy free.
        ASSERT_TRUE(dm.VerificaPoliticaUtilizada());
        if (!c.exclusao) {
            dm.QDescQtde.Edit();
            f("dqdescricao")->SetAsString(QStringLiteral("ARROZ CX NOVA"));
        }
        TDatabase estacaoB;
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        // B writes the order and its item on policy 1 inside its open transaction; nothing is
        // visible to the test's connection yet.
        estacaoB.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod) values (1, %1, 'AB', 50)")
                             .arg(pedido));
        estacaoB.Execute(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                                        "pvidescqtdecod) values (1, %1, 1, 1, 11, 1)")
                             .arg(pedido));
        std::thread terminaB;
        // A committed order is in place before the save starts. For the other cases, the thread
        // waits for the save to block on the policy's row and then commits or rolls back B.
        if (c.pedido == Gravado)
            estacaoB.Commit();
        else
            terminaB = std::thread([&] {
                kv::test::waitForLockWaiter(tdb);
                if (c.pedido == EmGravacao)
                    estacaoB.Commit();
                else
                    estacaoB.Rollback();
            });
        QString erro;
        try {
            if (c.exclusao)
                dm.QDescQtde.Delete();
            else
                dm.Gravar();
        } catch (const Exception &e) {
            erro = e.Message();
        }
        // A thread exists only for the cases that did not commit before the save.
        if (terminaB.joinable())
            terminaB.join();
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
        // After a refusal the stored description and the single range are unchanged; only the case
        // where B gave up stores the new description.
        EXPECT_EQ(noBanco("select dqdescricao || ' ' || (select count(*) from descqtdei where dqidqcod = 1) "
                          "from descqtde where dqcod = 1"),
                  *c.erro ? "ARROZ CX 1" : "ARROZ CX NOVA 1");
        // A refused alteration keeps the record in edit mode with the typed description, so the
        // user loses nothing.
        if (!c.exclusao && *c.erro) {
            EXPECT_EQ(dm.QDescQtde.State(), dsEdit);
            EXPECT_EQ(f("dqdescricao")->AsString(), "ARROZ CX NOVA");
        }
        // The next case starts from a policy no order uses.
        tdb.exec("delete from pvi");
        tdb.exec("delete from pv");
        tdb.exec("update descqtde set dqdescricao = 'ARROZ CX' where dqcod = 1");
    }
}

} // namespace
