/*
 * Drives the entry tax rule screen against a seeded test database and checks what its Gravar
 * writes to tribentr. The fixture seeds the data, opens the screen for company 10, runs the
 * selection and enters editing, so each test starts ready to type. The helpers work on the
 * screen's two queries: QForn holds the suppliers and QTribUF the product rows of the current
 * supplier, so a supplier is located before a product. Values are typed as text and posted, saved
 * through scripted answers to the confirmation and result dialogs, and compared as one flattened
 * string read straight from the table.
 */
#include "fiscal/taxrules/TFormTribEntrada.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "fiscal/taxrules/tests/ApoioTributacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Company 10 buys products 1 and 2 from supplier 50 and product 1 from
// supplier 60; product 5, which it holds too, from nobody. One rule:
// product 1 from supplier 50 under operation 100.
struct TributacaoEntrada : ::testing::Test, kv::test::BancoDeTela {
    // The rows are inserted and the company code set before the screen opens and selects, so its
    // selection already sees them.
    TributacaoEntrada()
    {
        kv::test::CriaCadastrosTributacao(tdb);
        tdb.exec(R"(
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (10, 1, 60);
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (1102, 'COMPRA', 'E', 'E'), (5102, 'VENDA', 'S', 'E');
insert into cst (cstcod, cstorigem, csttributacao) values ('00', '', 'TRIBUTADA'), ('60', '', 'COBRADO POR ST');
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id) values (100, 'COMPRA', 'NF', 'E', 'CO', 1);
insert into tribentr values (10, 1, 50, 100, 18, null, 0, 0, 1102, '00');
)");
        CodigoEmpresa = 10;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormTribEntrada"));
        kv::test::showActive(FormTribEntrada);
        // Selecionar loads the rows and Alterar then puts the screen in editing, which the tests
        // rely on when they type straight away.
        FormTribEntrada->tbSelecionar->Click();
        FormTribEntrada->tbAlterar->Click();
    }
    ~TributacaoEntrada() override
    {
        // The form is deleted and the global company code reset so the next test opens a fresh
        // screen under its own settings.
        delete FormTribEntrada;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }
    // "product/supplier op icms/benefit/st/iva cfop cst", NULL as "-".
    QString regras() const
    {
        // Rows are ordered by supplier, then product, so supplier 50's rules come first; the
        // seeded rule reads "1/50 100 18/-/0/0 1102 00", where 0 is a stored zero and "-" a NULL.
        return noBanco("select string_agg(concat(tribentrprocod, '/', tribentrforparcod, ' ', tribentropnfcod, ' ', "
                       "coalesce(tribentraliqicms::text, '-'), '/', coalesce(tribentraliqicmsenef::text, '-'), '/', "
                       "coalesce(tribentraliqicmsst::text, '-'), '/', coalesce(tribentriva::text, '-'), ' ', "
                       "coalesce(tribentrcfopcod::text, '-'), ' ', coalesce(tribentrcsticms, '-')), ', ' order by "
                       "tribentrforparcod, tribentrprocod) from tribentr where tribentrempparcod = 10");
    }
    static QString produtos()
    {
        // Gives "procod:presente" for each listed row, reading records 1 to RecordCount by index,
        // e.g. "1:S, 2:N" for supplier 50.
        TQuery &q = FormTribEntrada->QTribUF;
        QStringList l;
        for (int i = 1; i <= q.RecordCount(); ++i)
            l << q.ValueAt(i, q.FieldByName("procod")).toString() + ':' + q.ValueAt(i, q.FieldByName("presente")).toString();
        return l.join(", ");
    }
    static void linha(int fornecedor, int produto)
    {
        // ASSERT_TRUE in a void helper only returns from the helper, so the test goes on after a
        // failed locate. The supplier is located first because the products shown depend on it.
        ASSERT_TRUE(FormTribEntrada->QForn.Locate("parcod", fornecedor));
        ASSERT_TRUE(FormTribEntrada->QTribUF.Locate("procod", produto));
    }
    static void valores(std::initializer_list<std::pair<const char *, const char *>> lista)
    {
        TQuery &q = FormTribEntrada->QTribUF;
        // Each text goes through SetText as if typed, so "" clears a field; the row is posted once
        // after all fields are set.
        q.Edit();
        for (const auto &[campo, texto] : lista)
            q.FieldByName(campo)->SetText(texto);
        q.Post();
    }
    static void grava()
    {
        // The first answer confirms the save and the second dismisses the result; the checked text
        // drops the message's first line.
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        FormTribEntrada->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Tributação de Entrada atualizada com sucesso!");
    }
};

TEST_F(TributacaoEntrada, ARowChangedToAllEmptyValuesIsStoredWithEmptyValuesAndANullCfop)
{
    linha(50, 1);
    valores({{"tribentropnfcod", ""}, {"tribentraliqicms", ""}, {"tribentraliqicmsst", ""}, {"tribentriva", ""},
             {"tribentrcfopcod", ""}, {"tribentrcsticms", ""}});
    // Clearing the fields turns the row's presente flag to N and empties the CFOP description that
    // followed the cleared code.
    EXPECT_EQ(FormTribEntrada->QTribUF.FieldByName("presente")->AsString(), "N");
    EXPECT_EQ(FormTribEntrada->QTribUF.FieldByName("cfopdes")->AsString(), "");
    grava();
    // The emptied operation is stored as 0, while the rates, CFOP and CST go in as NULL.
    EXPECT_EQ(regras(), "1/50 0 -/-/-/- - -");
}

TEST_F(TributacaoEntrada, CtrlF7RepeatsRateCfopAndCstOverEverySupplierEachRowUnderItsOwnSupplier)
{
    // Only the products each supplier supplies to the company are listed.
    linha(50, 1);
    // Product 2 is listed for supplier 50 although it has no rule, so it is marked N.
    EXPECT_EQ(produtos(), "1:S, 2:N");
    linha(60, 1);
    EXPECT_EQ(produtos(), "1:N");

    // The edited row is product 2 of supplier 50; its rate, CFOP and CST end up on product 1 of
    // both suppliers as well.
    linha(50, 2);
    valores({{"tribentraliqicms", "12"}, {"tribentraliqicmsst", "5"}, {"tribentriva", "30"},
             {"tribentrcfopcod", "1102"}, {"tribentrcsticms", "60"}});
    {
        kv::ModalScript script;
        script.press("&Sim");
        quint16 f7 = VK_F1 + 6;
        // F7 is built from VK_F1 and passed with ssCtrl, the Ctrl+F7 combination the grid handler
        // reads.
        FormTribEntrada->DBGridTribUFKeyDown(FormTribEntrada->DBGridTribUF, f7, ssCtrl);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Tem certeza que deseja repetir os valores desse Fornecedor para os demais Fornecedores?");
    }
    // After the repeat the cursor is back on the supplier the values came from.
    EXPECT_EQ(FormTribEntrada->QForn.FieldByName("parcod")->AsInteger(), 50);
    grava();
    // The operation, benefit rate, ST rate and IVA are not repeated.
    EXPECT_EQ(regras(), "1/50 100 12/-/0/0 1102 60, 2/50 0 12/-/5/30 1102 60, 1/60 0 12/-/-/- 1102 60");
}

TEST_F(TributacaoEntrada, ACfopThatIsNotOfEntriesIsRefusedBeforeItIsRepeated)
{
    linha(50, 2);
    // CFOP 5102 is seeded with nature S, unlike 1102's E.
    valores({{"tribentrcfopcod", "5102"}});
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    quint16 f8 = VK_F1 + 7;
    // F8 is sent with no modifier; the script holds answers for both a confirmation and the
    // refusal.
    FormTribEntrada->DBGridTribUFKeyDown(FormTribEntrada->DBGridTribUF, f8, 0);
    EXPECT_EQ(script.last().text.section('\n', 1), "Código \"CFOP\" inexistente!");
    // Product 1 still holds 1102, so nothing was repeated onto it.
    ASSERT_TRUE(FormTribEntrada->QTribUF.Locate("procod", 1));
    EXPECT_EQ(FormTribEntrada->QTribUF.FieldByName("tribentrcfopcod")->AsInteger(), 1102);
}

// The entry of invoices records a rule per operation: a product bought from
// a supplier under two operations has two rules and two rows. Saving one
// row writes that rule only; it deleted the other operation's too.
TEST_F(TributacaoEntrada, ARuleIsWrittenUnderItsOperationAndTheOtherOperationsRuleStays)
{
    // A second operation and a rule under it give product 1 of supplier 50 two rows.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id) values "
             "(200, 'BONIFICACAO', 'NF', 'E', 'BO', 1);"
             "insert into tribentr values (10, 1, 50, 200, 12, null, 0, 0, null, '00')");
    // This save carries no edits; the test then clicks Alterar to edit again.
    grava();
    FormTribEntrada->tbAlterar->Click();
    ASSERT_TRUE(FormTribEntrada->QForn.Locate("parcod", 50));
    // Locating on product and operation together picks the operation 100 row out of product 1's
    // two.
    ASSERT_TRUE(FormTribEntrada->QTribUF.Locate("procod;tribentropnfcod", QVariant(QVariantList{1, 100})));
    valores({{"tribentraliqicms", "7"}});
    grava();
    const QString porOperacao = "select string_agg(concat(tribentropnfcod, ' ', tribentraliqicms), ', ' order by "
                                "tribentropnfcod) from tribentr where tribentrempparcod = 10 and tribentrprocod = 1 "
                                "and tribentrforparcod = 50";
    EXPECT_EQ(noBanco(porOperacao), "100 7, 200 12");
    // The operation of a row changed: its rule moves to the new operation.
    FormTribEntrada->tbAlterar->Click();
    ASSERT_TRUE(FormTribEntrada->QForn.Locate("parcod", 50));
    ASSERT_TRUE(FormTribEntrada->QTribUF.Locate("procod;tribentropnfcod", QVariant(QVariantList{1, 100})));
    valores({{"tribentropnfcod", ""}});
    grava();
    // Clearing the operation stores the rule under 0, and the operation 200 rule keeps its 12.
    EXPECT_EQ(noBanco(porOperacao), "0 7, 200 12");
}

TEST_F(TributacaoEntrada, TwoWorkstationsSavingTheSameRuleBothSucceedAndTheLaterCommitStands)
{
    linha(50, 2);
    valores({{"tribentraliqicms", "7"}});
    // The other workstation writes the same rule and commits once this
    // save waits for its key.
    TDatabase outra;
    // A second connection to the same database plays the other workstation; its insert stays
    // uncommitted until the thread commits.
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, "
                                 "tribentropnfcod, tribentraliqicms) values (10, 2, 50, 0, 4)"));
    std::thread termina([&] {
        // The commit waits until a session is seen waiting on a lock, which forces the two writes
        // of the same key to overlap.
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    grava();
    // Joined before the checks and before outra leaves scope, since the lambda captures outra by
    // reference.
    termina.join();
    // Product 2's rule holds this screen's 7, not the other workstation's 4.
    EXPECT_EQ(regras(), "1/50 100 18/-/0/0 1102 00, 2/50 0 7/-/-/- - -");
}

} // namespace
