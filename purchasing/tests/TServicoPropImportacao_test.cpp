/*
 * Tests the proposal save service by driving PropostaTela screens against the test database and
 * reading the stored rows back as text. A refused save is shown to write nothing and to leave the
 * screen in insert with what was typed. A failure inside the transaction is shown to roll
 * everything back and leave no transaction owner. Expense numbers continue after the highest
 * stored one, and a deleted proposal keeps its code. DuasEstacoes runs one step on a second
 * connection with its transaction left open, and commits it from a thread only once the main
 * connection is seen waiting on a lock.
 */
#include "purchasing/import/TServicoPropImportacao.h"

#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/tests/ApoioProposta.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using kv::test::PropostaTela;

struct ServicoProposta : ::testing::Test, kv::test::BancoProposta {
    // Each item as "seq product freight other-expenses purchase-cost real-cost", items joined by
    // "; " in seq order, so one string compares a whole proposal.
    QString itens(int picod) const
    {
        return noBanco(QStringLiteral("select string_agg(concat_ws(' ', piiseq, "
                                      "piiprocod, piivlfrete, piivloutrasdesp, "
                                      "piicustocompra, piicustoreal), '; ' order "
                                      "by piiseq) from pii where piipicod = %1")
                           .arg(picod));
    }
    // Expenses as "number:type=value" ordered by number, which shows both the numbering and the
    // values kept.
    QString despesas(int picod) const
    {
        return noBanco(QStringLiteral("select string_agg(piodcod || ':' || "
                                      "piodtopcod || '=' || piodvc, ' ' order by "
                                      "piodcod) from piod where piodpicod = %1")
                           .arg(picod));
    }
    // Row counts of pi, pii and piod over the whole database, so "0 / 0 / 0" after a failed save
    // proves not even the header was left behind.
    QString rastro() const
    {
        return noBanco("select concat_ws(' / ', (select count(*) from pi), (select "
                       "count(*) from pii), "
                       "(select count(*) from piod))");
    }
    // A saved fixture proposal with expenses of 100 (type 5) and 50 (type 2).
    int salva()
    {
        PropostaTela p;
        p.nova();
        PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 5}, {"piodvc", 100}, {"piodvldolar", 20}});
        PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 2}, {"piodvc", 50}});
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_EQ(p.grava(), QString());
        return p.picod();
    }
};

TEST_F(ServicoProposta, SaveSpreadsExpensesAndFreightDrawsTheCodeAndComputesCosts)
{
    PropostaTela p;
    p.nova();
    // The code is still 0 before saving; the save draws it, and the next check ties it to the last
    // value of pi_picod_seq.
    EXPECT_EQ(p.picod(), 0);
    PropostaTela::define(p.dm.QPI, {{"pivloutrasdesp", 10}});
    PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 5}, {"piodvc", 100}});
    PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 2}, {"piodvc", 50}});
    ASSERT_EQ(p.grava(), QString());
    const int picod = p.picod();
    EXPECT_EQ(noBanco("select last_value from pi_picod_seq"), QString::number(picod));
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', pista, pidolarptax, "
                                     "piempparcod, picadusuparcod, "
                                     "pitipofrete, picadhorario) from pi where picod = %1")
                          .arg(picod)),
              "AA 5.1 10 101 C 2026-12-10 15:00:00");
    // Rice: no freight, so 20 x 10; beans keep their 5. Both carry the
    // whole 160 of expenses. Rice's purchase cost 600 + 200 + 160 = 960,
    // its real cost less the ICMS credit of 126; beans 400 + 5 + 160.
    EXPECT_EQ(itens(picod), "1 1 200 160 960.00 834.00; 2 2 5 160 565.00 565.00");
    EXPECT_EQ(despesas(picod), "1:5=100 2:2=50");
    // The screen shows the saved proposal again with its rows.
    EXPECT_EQ(p.dm.QPII.RecordCount(), 2);
    EXPECT_EQ(p.dm.QPIOD.RecordCount(), 2);
    EXPECT_TRUE(p.dm.FornecedorEstrangeiro);
    p.dm.QPII.First();
    // The first item's vlCusto of 96 is one tenth of its stored purchase cost of 960.
    EXPECT_EQ(p.dm.QPII.FieldByName("vlCusto")->AsDecimal(), kv::Decimal(96));
}

TEST_F(ServicoProposta, RefusalsWriteNothingAndKeepWhatWasTyped)
{
    // campo tells which refusal is expected: a TExcecaoDataSet naming pivldolar, or a plain
    // Exception with only a message. The specific handler is listed first so the field refusal is
    // checked for its field.
    const struct {
        const char *caso;
        std::function<void(PropostaTela &)> altera;
        const char *mensagem;
        bool campo;
    } casos[] = {
        {"sem itens",
         [](PropostaTela &p) {
             while (!p.dm.QPII.IsEmpty())
                 p.dm.QPII.Delete();
         },
         "Informe os itens da proposta.", false},
        {"sem cambio FOB", [](PropostaTela &p) { p.dm.QPI.FieldByName("pivldolar")->Clear(); },
         "É obrigatório o preenchimento do campo \"pivldolar\"", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        PropostaTela p;
        p.nova();
        c.altera(p);
        try {
            // Gravar is called directly because grava only reports a failure as a non-empty
            // string, while this test needs the exception's type and field.
            p.servico.Gravar();
            ADD_FAILURE() << "saved";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_TRUE(c.campo);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(e.Campo()->FieldName(), "pivldolar");
        } catch (const Exception &e) {
            EXPECT_FALSE(c.campo);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(rastro(), "0 / 0 / 0");
        // The refused save leaves QPI in insert, and piparcod still holds 40, so nothing the user
        // typed was reset.
        EXPECT_EQ(p.dm.QPI.State(), dsInsert);
        EXPECT_EQ(p.dm.QPI.FieldByName("piparcod")->AsInteger(), 40);
    }
}

TEST_F(ServicoProposta, AFailureInTheTransactionStoresNothingAndTheCorrectedSaveSucceeds)
{
    PropostaTela p;
    p.nova();
    // A second rice line in the same packaging: the item key repeats and
    // the server refuses the second insert, after the header went in.
    PropostaTela::linha(p.dm.QPII, {{"piiseq", 3}, {"piiprocod", 1}, {"piiuvecod", 11}, {"piiqtde", 1}, {"piivl", 5}});
    PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 5}, {"piodvc", 100}});
    // A non-empty message from grava marks the failed save.
    EXPECT_NE(p.grava(), QString());
    EXPECT_EQ(rastro(), "0 / 0 / 0");
    // No transaction owner remains, so the corrected save below can open its own.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    p.dm.QPII.Last();
    // Dropping the repeated line lets the same screen save. The count 1 / 2 / 1 shows only the
    // remaining rows went in, and expense numbering starts again at 1.
    p.dm.QPII.Delete();
    ASSERT_EQ(p.grava(), QString());
    EXPECT_EQ(rastro(), "1 / 2 / 1");
    EXPECT_EQ(despesas(p.picod()), "1:5=100");
}

TEST_F(ServicoProposta, AFailureWorkingOutTheItemsCostsStoresNothingAndTheSaveCanBeRepeated)
{
    // The cost function is swapped for one that raises 'sem custo', with the real one kept under
    // another name and restored below. The failure therefore comes after the rows were inserted in
    // the same transaction.
    tdb.exec("alter function f_calcular_custo_pii(integer) rename to f_calcular_custo_pii_guardada; create function "
             "f_calcular_custo_pii(p integer) returns void language plpgsql as $$ begin raise exception 'sem custo'; "
             "end $$");
    PropostaTela p;
    p.nova();
    PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 5}, {"piodvc", 100}});
    EXPECT_NE(p.grava(), QString());
    EXPECT_EQ(rastro(), "0 / 0 / 0");
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    tdb.exec("drop function f_calcular_custo_pii(integer); alter function f_calcular_custo_pii_guardada(integer) "
             "rename to f_calcular_custo_pii");
    ASSERT_EQ(p.grava(), QString());
    EXPECT_EQ(rastro(), "1 / 2 / 1");
    // On the repeated save, both items get a purchase cost.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pii where piipicod = %1 and piicustocompra is not null")
                          .arg(p.picod())),
              "2");
}

TEST_F(ServicoProposta, NewExpensesContinueAfterTheHighestStoredNumber)
{
    const int picod = salva();
    // Expense 4 is stored directly, leaving a gap at 3. New lines must therefore take 5 and 6 from
    // the highest number, not 3 and 4 from the count.
    tdb.exec(QStringLiteral("insert into piod (piodpicod, piodcod, "
                            "piodpiempparcod, piodtopcod, piodvc) values "
                            "(%1, 4, 10, 1, 30)")
                 .arg(picod));
    PropostaTela p;
    p.carrega(picod);
    p.servico.Alterar();
    PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 3}, {"piodvc", 7}});
    PropostaTela::linha(p.dm.QPIOD, {{"piodtopcod", 4}, {"piodvc", 8}});
    ASSERT_EQ(p.grava(), QString());
    // The total of 195 is 100 + 50 + 30 + 7 + 8.
    EXPECT_EQ(despesas(picod), "1:5=100 2:2=50 4:1=30 5:3=7 6:4=8");
    // Every item carries the new total of 195.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(distinct piivloutrasdesp::text, "
                                     "',') from pii where piipicod = %1")
                          .arg(picod)),
              "195");
}

TEST_F(ServicoProposta, DeletedProposalKeepsItsCodeAndIsActiveAgainOnceSaved)
{
    const int picod = salva();
    PropostaTela p;
    p.carrega(picod);
    // ExcluirProposta only sets pista to EX: the row, its code and its items stay.
    p.servico.ExcluirProposta();
    EXPECT_EQ(noBanco(QStringLiteral("select pista from pi where picod = %1").arg(picod)), "EX");
    // Still shown, with its items.
    EXPECT_EQ(p.picod(), picod);
    EXPECT_EQ(p.dm.QPI.FieldByName("pista")->AsString(), "EX");
    EXPECT_EQ(p.dm.QPII.RecordCount(), 2);

    kv::ModalScript script;
    // The script answers the single dialog with 0. Excluir on a proposal already marked EX only
    // shows that notice.
    script.result(0);
    p.servico.Excluir();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith(QString::fromUtf8("Esta Nota Fiscal já foi excluída!")))
        << script.shown()[0].text.toStdString();

    p.servico.Alterar();
    // Altering and saving makes the same code AA again. The pi count is still one and the expenses
    // are unchanged.
    ASSERT_EQ(p.grava(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', picod, pista) from pi")), QString::number(picod) + " AA");
    EXPECT_EQ(despesas(picod), "1:5=100 2:2=50");
}

// Workstation B holds its step's transaction open until A waits for it.
struct DuasEstacoes : ServicoProposta {
    TDatabase estacaoB;

    void naEstacaoB(int picod, const std::function<void(PropostaTela &)> &passo)
    {
        // A second connection to the same test database, so its locks block the main one.
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        // vuzov and TControleTransacao are pointed at estacaoB so the screen and the service work
        // there. They are set back to db afterwards, and B's transaction stays open for
        // enquantoBEspera to commit.
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        {
            PropostaTela b;
            b.carrega(picod);
            estacaoB.StartTransaction();
            passo(b);
        }
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
    }
    QString enquantoBEspera(const std::function<QString()> &passo)
    {
        // The commit waits until tdb sees a session waiting on a lock. Only then does it commit B,
        // so passo is known to have blocked on B's row before B finishes.
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        const QString resultado = passo();
        // Joined before returning, so B's commit has happened whatever passo returned.
        terminaB.join();
        return resultado;
    }
};

TEST_F(DuasEstacoes, TwoWorkstationsAddingExpensesToOneProposalGetDistinctNumbers)
{
    const int picod = salva();
    naEstacaoB(picod, [](PropostaTela &b) {
        b.servico.Alterar();
        PropostaTela::linha(b.dm.QPIOD, {{"piodtopcod", 3}, {"piodvc", 7}});
        EXPECT_EQ(b.grava(), QString());
    });
    PropostaTela a;
    a.carrega(picod);
    a.servico.Alterar();
    PropostaTela::linha(a.dm.QPIOD, {{"piodtopcod", 4}, {"piodvc", 8}});
    // A's save blocks on B's open step and, once B commits, numbers its expense 4 instead of
    // repeating B's 3.
    EXPECT_EQ(enquantoBEspera([&] { return a.grava(); }), QString());
    EXPECT_EQ(despesas(picod), "1:5=100 2:2=50 3:3=7 4:4=8");
}

TEST_F(DuasEstacoes, OfTwoWorkstationsDeletingAProposalTheSecondIsToldItIsDeleted)
{
    const int picod = salva();
    naEstacaoB(picod, [](PropostaTela &b) { b.servico.ExcluirProposta(); });
    PropostaTela a;
    a.carrega(picod);
    const QString resultado = enquantoBEspera([&] {
        try {
            // B has already marked the proposal EX under its open transaction. After waiting, A's
            // delete finds it deleted and throws the notice.
            a.servico.ExcluirProposta();
        } catch (const Exception &e) {
            return e.message();
        }
        // An empty result means A was not refused, which fails the check below.
        return QString();
    });
    EXPECT_EQ(resultado, QString::fromUtf8("Esta Nota Fiscal já foi excluída!"));
    EXPECT_EQ(noBanco(QStringLiteral("select pista from pi where picod = %1").arg(picod)), "EX");
}

} // namespace
