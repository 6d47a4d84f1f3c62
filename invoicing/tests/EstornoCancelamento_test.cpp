// The reversal of an invoice's cancellation: the order invoiced again and
// the stock that must cover the items refuse it; a reversal brings back
// invoice, order, stock exit and receivable together, a failure none of
// them, and two workstations reversing one invoice reverse it once.

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "invoicing/cancellation/EstornoCancelamento.h"
#include "invoicing/cancellation/TFormEstCancNF.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Order 700 of customer 50 invoiced by the server (3 boxes of ARROZ = 36
// units, 7 bundles of FEIJAO = 70, 2 boxes of SAL = 12; two instalments),
// then the invoice cancelled: the order excluded, the stock back.
struct EstornoCancelamento : ::testing::Test, kv::test::BancoFaturamento {
    int nota = 0;
    // estado() counts only movements with a code above this one, so its "-" means the reversal
    // wrote none.
    int marco = 0; // the last stock movement of the invoicing and its cancellation
    // Holds each (title, company) pair the hook received, so a test can show the receivables' step
    // ran once per reversal.
    QList<QPair<int, int>> reativadas;
    // Owned by the fixture and deleted in the destructor. tela() overwrites it, so a second screen
    // needs a delete first, as the failure test's loop does.
    TFormEstCancNF *f = nullptr;

    EstornoCancelamento()
    {
        // Order 700 for customer 50 under operation 211, in status FN, with plan 2 and collection
        // 1, in the argument order the other fixtures name.
        kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 1);
        // The item arguments are order, product, packaging, quantity and unit value. Three boxes
        // of 12 leave 36 units to come back out of stock on a reversal, which is why estado()
        // moves from 1200 to 1164.
        kv::test::Item(tdb, 700, 1, 101, "3", "30");
        kv::test::Item(tdb, 700, 2, 201, "7", "10");
        kv::test::Item(tdb, 700, 3, 301, "2", "5");
        // The order is approved and unblocked so that the server run takes it, and user 101 is
        // given PERMITIR_CANCELAR_NF before the cancellation below.
        tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700;"
                 "insert into privesp values (101, 'PERMITIR_CANCELAR_NF')");
        // The server run is made as user 101 for company 10 on order 700. frfnfcod is the code of
        // the invoice it wrote, and every later check reads that invoice.
        nota = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, localtimestamp, "
                     "0, 0, 0)")
                   .toInt();
        // Cancelling here means each test starts from the state estado() prints as "EX EX | 1200
        // 1000 600 | - | XX".
        TGerenteCancelamentoNotaFiscal(nota, "X").Executar();
        // The invoice's own movements stay (the reversal reads them); the
        // checks look at what comes after them.
        marco = valor("select coalesce(max(estmvcod), 0) from estmv").toInt();
        // Each call is recorded, then every instalment of that title and company is set back to A
        // with no observation. That gives the "AA" that estado() expects after a reversal, and a
        // rollback undoes it with the rest.
        kv::ReativarParcelasHook = [this](int titulo, int empresa) {
            reativadas << qMakePair(titulo, empresa);
            // The receivables' step writes in the reversal's transaction.
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'A', cprpgobs = null where cprpgcprcod = :0 and "
                                      "cprpgcprempparcod = :1"),
                       QVariantList{titulo, empresa});
        };
    }
    // The hook captures this fixture, so it is emptied here. Otherwise a later call would write
    // into a destroyed list.
    ~EstornoCancelamento() override
    {
        delete f;
        kv::ReativarParcelasHook = {};
    }
    // Prints one line in four parts: the invoice and order status; company 10's stock by product;
    // the new movements as product, nature and quantity, or "-"; and the instalment statuses in
    // code order.
    QString estado() const
    {
        return valor(QStringLiteral(
                         "select (select nfsta from nf where nfcod = %1) || ' ' || (select pvsta from pv where pvcod = "
                         "700) || ' | ' || (select string_agg(trim_scale(estqtde)::text, ' ' order by estprocod) from "
                         "est where estempparcod = 10) || ' | ' || coalesce((select string_agg(estmvprocod || estmvnatcod "
                         "|| trim_scale(estmvqtde), ' ' order by estmvprocod) from estmv where estmvcod > %2), '-') || ' | ' || "
                         "(select string_agg(cprpgsta, '' order by cprpgcod) from cprpg)")
                         .arg(nota)
                         .arg(marco));
    }
    // Binds the invoice code to QueryNF's first parameter and opens it. tbEst is enabled or not
    // from that row.
    TFormEstCancNF *tela()
    {
        f = new TFormEstCancNF;
        kv::test::showActive(f);
        f->QueryNF.Params[0].SetAsInteger(nota);
        f->QueryNF.Open();
        return f;
    }
};

TEST_F(EstornoCancelamento, AReversalBringsBackInvoiceOrderStockExitAndInstalments)
{
    EXPECT_EQ(estado(), "EX EX | 1200 1000 600 | - | XX");
    tela();
    ASSERT_TRUE(f->tbEst->isEnabled());
    kv::ModalScript script;
    // The answers go to the dialogs in the order they show: the confirmation first, then the
    // closing message.
    script.press("&Sim").press("&OK");
    f->tbEst->Click();
    // section('\n', 1) drops the dialog text's first line and keeps the message proper.
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja realmente estornar o cancelamento desta nota fiscal?");
    EXPECT_EQ(script.last().text.section('\n', 1), "Nota Fiscal Estornada.");
    // Stock falls by the units the items served: 1200-36, 1000-70 and 600-12. The movements carry
    // packaging quantities 3, 7 and 2 with nature S.
    EXPECT_EQ(estado(), "SA FT | 1164 930 588 | 1S3 2S7 3S2 | AA");
    // distinct folds every new movement into one string, so all of them carry this same routine
    // and history.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(distinct estmvrotina || '/' || estmvhistorico, '') from estmv "
                                   "where estmvcod > %1")
                        .arg(marco)),
              "ESTORNO DE CANCELAMENTO DE NOTA FISCAL [V15.5.18.1]/ESTORNO DE CANCELAMENTO DE NOTA FISCAL");
    // One receivable was reactivated: the only cpr row, for company 10.
    ASSERT_EQ(reativadas.size(), 1);
    EXPECT_EQ(reativadas[0].first, valor("select cprcod from cpr").toInt());
    EXPECT_EQ(reativadas[0].second, 10);
    // After a success the button is disabled and the query is closed, so the screen cannot reverse
    // the invoice twice.
    EXPECT_FALSE(f->tbEst->isEnabled());
    EXPECT_FALSE(f->QueryNF.Active());
    // No longer offered.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from (%1) s").arg(TFormEstCancNF::SQLBusca(10).replace(":0", "'%'"))),
              "0");
}

TEST_F(EstornoCancelamento, TheOrderInvoicedAgainRefusesUntilThatInvoiceIsCancelledToo)
{
    // A second invoice, 950, of order 700 is still in status FT.
    tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfpvcod) "
                            "values (950, 10, 50, 777, '1', 'FT', 211, 700)"));
    // An empty answer means the reversal is allowed; otherwise the answer is the text the screen
    // shows.
    EXPECT_EQ(kv::RecusaEstornoCancelamento(nota), "O pedido: 700 já está faturado na nota: 950");
    tela();
    kv::ModalScript script;
    script.press("&OK");
    f->tbEst->Click();
    // Only the refusal shows; no confirmation question comes before it.
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(estado(), "EX EX | 1200 1000 600 | - | XX");
    // With 950 excluded as well, the order is free again.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 950");
    EXPECT_EQ(kv::RecusaEstornoCancelamento(nota), "");
}

// Cancelled, voided or denied by the tax authority, an NF-e is so for good:
// its cancellation is not reversed, on the screen nor under the lock. An
// authorisation alone (cancelled here only) does not stop it.
TEST_F(EstornoCancelamento, AnNFeTheAuthorityCancelledDoesNotComeBack)
{
    // NF-e is enabled for company 10 and the invoice is given an authorisation protocol. The
    // upsert covers an nfe row already present.
    tdb.exec(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = 10;"
                            "insert into nfe (nfenfcod, nfe_infprot_nprot) values (%1, '135240000000001') on conflict "
                            "(nfenfcod) do update set nfe_infprot_nprot = excluded.nfe_infprot_nprot")
                 .arg(nota));
    EXPECT_EQ(kv::RecusaEstornoCancelamento(nota), "");
    const struct {
        const char *coluna, *recusa;
    } casos[] = {
        {"nfe_infcanc_nprot", "Não é possível estornar o cancelamento.\r\nEssa nota já foi cancelada na receita."},
        {"nfe_infinut_nprot", "Não é possível estornar o cancelamento.\r\nEssa nota já foi inutilizada na receita."},
        {"nfe_infdeneg_nprot", "Não é possível estornar o cancelamento.\r\nEssa nota já foi denegada receita."},
    };
    // Each case sets its own column, expects the refusal and a throw from the locked path, and
    // checks nothing changed. It then clears the column, so the next case sees only its own.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.coluna);
        tdb.exec(QStringLiteral("update nfe set %1 = '135240000000002' where nfenfcod = %2").arg(c.coluna).arg(nota));
        EXPECT_EQ(kv::RecusaEstornoCancelamento(nota), QString::fromUtf8(c.recusa));
        EXPECT_THROW(kv::EstornaCancelamentoNF(nota, QStringLiteral("ESTORNO")), Exception);
        EXPECT_EQ(estado(), "EX EX | 1200 1000 600 | - | XX");
        tdb.exec(QStringLiteral("update nfe set %1 = null where nfenfcod = %2").arg(c.coluna).arg(nota));
    }
}

TEST_F(EstornoCancelamento, TheStockMustCoverEachItemExactlyEnoughPasses)
{
    // ARROZ needs 36 units: reserved and blocked units are not available.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 50), teste_estoque(estempparcod, estprocod, 'estqtderes', 10), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 4) from est where estprocod = 1 and estempparcod = 10");
    EXPECT_EQ(kv::RecusaEstornoCancelamento(nota), "");
    // One pending unit also comes off the available stock: 35 is below 36, so the reversal is
    // refused.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 1) from est where estprocod = 1 and estempparcod = 10");
    EXPECT_EQ(kv::RecusaEstornoCancelamento(nota),
              "O produto: ARROZ não possui quantidade em estoque para estornar esse cancelamento.\r\nQtde Disp: "
              "35,00\r\nQtde Item: 36,00\r\n");
}

TEST_F(EstornoCancelamento, AFailureRollsEveryWriteBackAndSaysWhy)
{
    // preparo is SQL run before the case, semGancho clears the receivables hook, and causa is text
    // the error message must contain.
    struct Caso {
        const char *nome;
        const char *preparo;
        bool semGancho;
        const char *causa;
    } const casos[] = {
        {"a stock movement refused", R"(create function tst_recusa() returns trigger language plpgsql as $$
           begin raise exception 'movimento recusado'; end $$;
           create trigger tst_recusa before insert on estmv for each row when (new.estmvprocod = 3)
             execute function tst_recusa();)",
         false, "movimento recusado"},
        {"the receivables not available", "drop trigger tst_recusa on estmv", true, "ReativarParcelas"},
    };
    // The cases run in order. The second drops the first's trigger, so it fails only on the
    // missing hook.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(c.preparo);
        if (c.semGancho)
            kv::ReativarParcelasHook = {};
        // tela() overwrites f, so the previous case's screen is deleted first.
        delete f;
        tela();
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->tbEst->Click();
        EXPECT_TRUE(script.last().text.section('\n', 1).startsWith("Erro ao estornar Nota. \n"))
            << script.last().text.toStdString();
        EXPECT_TRUE(script.last().text.contains(QString::fromUtf8(c.causa))) << script.last().text.toStdString();
        // After the failure nothing is left of the reversal and no transaction stays open. QueryNF
        // stays open, so the user can try again.
        EXPECT_EQ(estado(), "EX EX | 1200 1000 600 | - | XX");
        EXPECT_FALSE(db.InTransaction());
        EXPECT_TRUE(f->QueryNF.Active());
    }
}

TEST_F(EstornoCancelamento, TwoWorkstationsReversingOneInvoiceReverseItOnce)
{
    QString segunda;
    // Both reversals run on one invoice. The one that loses finds it no longer cancelled once the
    // other has committed.
    kv::test::DuasEstacoes(
        tdb, db, [&] { kv::EstornaCancelamentoNF(nota, QStringLiteral("B")); },
        [&] {
            try {
                kv::EstornaCancelamentoNF(nota, QStringLiteral("A"));
            } catch (const Exception &e) {
                segunda = e.Message();
            }
        });
    EXPECT_EQ(segunda, "A nota fiscal não está cancelada.");
    EXPECT_EQ(estado(), "SA FT | 1164 930 588 | 1S3 2S7 3S2 | AA");
    // The hook ran once, for the reversal that won.
    EXPECT_EQ(reativadas.size(), 1);
}

} // namespace
