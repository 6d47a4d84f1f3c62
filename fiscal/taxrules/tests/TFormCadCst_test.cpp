/*
 * Drives the CST register screen through its code and its description memo. It covers saving an
 * edit of the description alone, inserting and deleting a new code, refusals when a tax group or
 * entry rule uses a code, duplicate codes, and two workstations inserting the same code at once.
 * Helpers reopen the register on a code (abre), read a row back as code|origin|description (cst),
 * and set the code field (codigo). grava presses Gravar and returns the warning shown, or an empty
 * string when no dialog appeared.
 */
#include "fiscal/taxrules/TFormCadCst.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct CadastroCst : ::testing::Test, kv::test::BancoDeTela {
    CadastroCst()
    {
        // Two codes, 00 and 10, both with origin '0'.
        tdb.exec("insert into cst (cstcod, cstorigem, csttributacao) values ('00', '0', 'TRIBUTADA INTEGRALMENTE'), "
                 "('10', '0', 'TRIBUTADA COM ST')");
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormCadCst"));
        kv::test::showActive(FormCadCst);
    }
    ~CadastroCst() override
    {
        delete FormCadCst;
        kv::LimpaRegistroTelas();
    }
    // What the search's choice does: the register reopened on the row.
    void abre(const char *codigo)
    {
        TQuery &q = FormCadCst->QueryCst;
        q.Close();
        // The query's parameter is the row's cstid, looked up from the code, not the code itself.
        q.Params[0].SetValue(noBanco(QStringLiteral("select cstid from cst where cstcod = '%1'").arg(codigo)).toInt());
        q.Open();
    }
    QString cst(const char *codigo) const
    {
        return noBanco(QStringLiteral("select cstcod || '|' || coalesce(cstorigem, 'NULL') || '|' || csttributacao "
                                      "from cst where cstcod = '%1'")
                           .arg(codigo));
    }
    static void codigo(const char *texto) { FormCadCst->QueryCst.FieldByName("cstcod")->SetAsString(texto); }
    // Gravar; the warning shown, without the login line (empty when none).
    static QString grava()
    {
        kv::ModalScript script;
        script.press("&OK");
        try {
            // Gravar may throw EAbort after it has shown its refusal; catching it lets grava still
            // return that message.
            FormCadCst->tbGravar->Click();
        } catch (const EAbort &) {
            // The refusal was shown.
        }
        // Without this check, last() would be read from a script that showed nothing.
        return script.shown().empty() ? QString() : script.last().text.section('\n', 1);
    }
};

TEST_F(CadastroCst, TheDescriptionIsShownWithItsCodeAndAChangeOfItAloneIsStored)
{
    abre("00");
    EXPECT_EQ(FormCadCst->MemoCstDes->toPlainText(), "TRIBUTADA INTEGRALMENTE");
    EXPECT_TRUE(FormCadCst->MemoCstDes->isReadOnly());
    FormCadCst->tbAlterar->Click();
    EXPECT_FALSE(FormCadCst->MemoCstDes->isReadOnly());
    FormCadCst->MemoCstDes->SetText("TRIBUTADA INTEGRALMENTE PELO ICMS");
    // The code did not change: no duplicate check refuses the save.
    EXPECT_EQ(grava(), "");
    // A successful save leaves the query browsing again.
    EXPECT_EQ(FormCadCst->QueryCst.State(), dsBrowse);
    EXPECT_EQ(cst("00"), "00|0|TRIBUTADA INTEGRALMENTE PELO ICMS");
}

TEST_F(CadastroCst, ANewCodeIsStoredWithItsDescriptionAndCanBeDeletedAtOnce)
{
    FormCadCst->tbNovo->Click();
    codigo("60");
    FormCadCst->MemoCstDes->SetText("COBRADO ANTERIORMENTE POR ST");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(cst("60"), "60||COBRADO ANTERIORMENTE POR ST");
    // After the insert, the query holds the cstid the database gave the new row.
    EXPECT_EQ(FormCadCst->QueryCst.FieldByName("cstid")->AsString(), noBanco("select cstid from cst where cstcod = '60'"));

    kv::ModalScript script;
    script.press("&Sim");
    FormCadCst->tbExcluir->Click();
    EXPECT_EQ(script.last().text.section('\n', 1),
              "tem certeza que deseja excluir o Código de Substituição Tributária\n\"COBRADO ANTERIORMENTE POR ST\"?");
    EXPECT_EQ(cst("60"), "");
}

// A code that a tax group or an entry rule names is not deleted: the
// database refuses it after the question and the screen says what uses it.
TEST_F(CadastroCst, ACodeATaxGroupOrAnEntryRuleNamesIsNotDeleted)
{
    // Group 1 names code 00 in gtncontribcstcod, and an entry rule names code 10 in
    // tribentrcsticms, so each code is held back by a different register.
    tdb.exec("insert into gt (gtcod, gtdes, gtncontribcstcod) values (1, 'GRUPO', '00');"
             "insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod, tribentrcsticms) "
             "values (1, 10, 20, 0, '10')");
    const struct {
        const char *codigo;
        const char *mensagem;
    } casos[] = {
        {"00", "Exclusão Rejeitada. Registro em uso em Grupos de Tributações (C.S.T. 00)."},
        {"10", "Exclusão Rejeitada. Registro em uso em Tributação de Entrada (C.S.T. 10)."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        abre(c.codigo);
        kv::ModalScript script;
        // The question is answered Sim; the database's refusal then comes as a second dialog,
        // closed with OK.
        script.press("&Sim").press("OK");
        FormCadCst->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().text.section('\n', 1), c.mensagem);
        // The row is still there after the refused delete.
        EXPECT_NE(cst(c.codigo), "");
    }
}

TEST_F(CadastroCst, ACodeAlreadyRegisteredIsRefusedWhenItIsNewOrChangedTo)
{
    FormCadCst->tbNovo->Click();
    codigo("00");
    EXPECT_EQ(grava(), "Código de Substituição tributária já cadastrado.");
    // The refused insert stays open so it can be corrected; Cancel drops it before the register is
    // reopened on code 10.
    EXPECT_EQ(FormCadCst->QueryCst.State(), dsInsert);
    FormCadCst->QueryCst.Cancel();

    abre("10");
    FormCadCst->tbAlterar->Click();
    codigo("00");
    EXPECT_EQ(grava(), "Código de Substituição tributária já cadastrado.");
    // A refused change keeps the query in edit, and the next save with code 20 goes through.
    EXPECT_EQ(FormCadCst->QueryCst.State(), dsEdit);
    codigo("20");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(cst("20"), "20|0|TRIBUTADA COM ST");
    // Still two rows: the change of code replaced row 10 and added nothing.
    EXPECT_EQ(noBanco("select count(*) from cst"), "2");
}

TEST_F(CadastroCst, ACodeTypedOnTwoWorkstationsAtOnceLeavesOneRowAndTheSecondSaveIsRefused)
{
    FormCadCst->tbNovo->Click();
    codigo("70");
    FormCadCst->MemoCstDes->SetText("DAQUI");
    // The other workstation inserts the same code and commits once this
    // save waits for its key.
    TDatabase outra;
    // A second connection inserts code 70 inside a transaction it has not committed, so this
    // save's check cannot see it yet.
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("insert into cst (cstcod, cstorigem, csttributacao) values ('70', '', 'DE LA')"));
    // The commit waits until this workstation's statement is blocked on the same key. The refusal
    // can then come only from the database, after the wait, not from any earlier check.
    std::thread termina([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    const QString aviso = grava();
    termina.join();
    EXPECT_EQ(aviso, "Código de Substituição tributária já cadastrado.");
    // Only the other workstation's row holds code 70; this save wrote nothing.
    EXPECT_EQ(noBanco("select count(*) || ' ' || string_agg(csttributacao, ',') from cst where cstcod = '70'"),
              "1 DE LA");

    // The row waits to be corrected and saved again.
    FormCadCst->tbAlterar->Click();
    // The refused row is still in the query: Alterar and a new code save it with the description
    // typed at the start.
    codigo("71");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(cst("71"), "71||DAQUI");
}

} // namespace
