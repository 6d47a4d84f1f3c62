/*
 * Tests the screen that sets the operations used for transfers between companies. Active companies
 * are the origins in QEmp, and every other company is a destination row in QTribTransf with a
 * main, an alternative and a second operation. A posted row is stored in tribtransf at once, and
 * clearing all three operations deletes it. The fixture seeds companies, operations and their
 * allowed uses, and sets the session company and user before opening the screen. operacoes posts
 * one destination's operations, and repete sends F7 or F8 to the grid under a confirming script.
 */
#include "fiscal/taxrules/TFormTribEmpTransf.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/Exceptions.h"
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

// Head office 10 with branches 11 and 12 (12 inactive), company 20 of no
// group. Transfer operations 300 and 301 enabled for 10, 302 inactive, 303
// a sale; 11 may use 300 only.
struct TransferenciaFiliais : ::testing::Test, kv::test::BancoDeTela {
    TransferenciaFiliais()
    {
        // parsit 'I' makes branch 12 inactive and opnfsit 'I' makes operation 302 inactive; eol
        // lists the operations each company may use.
        tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (10, 'MATRIZ', 'MATRIZ', 1, 'A'),
  (11, 'FILIAL UM', 'FILIAL UM', 1, 'A'), (12, 'FILIAL DOIS', 'FILIAL DOIS', 1, 'I'), (20, 'OUTRA', 'OUTRA', 1, 'A');
insert into emp (empparcod, empregtribcod, empmatrizempparcod) values (10, 1, null), (11, 1, 10), (12, 1, 10),
  (20, 1, null);
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id, opnfsit) values
  (300, 'TRANSFERENCIA', 'NF', 'S', 'TF', 1, 'A'), (301, 'TRANSFERENCIA ST', 'NF', 'S', 'TF', 1, 'A'),
  (302, 'TRANSFERENCIA VELHA', 'NF', 'S', 'TF', 1, 'I'), (303, 'VENDA', 'NF', 'S', 'VE', 1, 'A');
insert into eol (eolempparcod, eolopnfcod) values (10, 300), (10, 301), (10, 302), (10, 303), (11, 300);
)");
        CodigoEmpresa = 10;
        // User 7 is stored as the author of each rule, as the second test checks.
        CodigoUsuario = 7;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormTribEmpTransf"));
        kv::test::showActive(FormTribEmpTransf);
    }
    ~TransferenciaFiliais() override
    {
        delete FormTribEmpTransf;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        kv::LimpaRegistroTelas();
    }
    // "origin>destination main/alternative/second", by origin and destination.
    QString regras() const
    {
        // coalesce turns the null of an empty table into '', and the ordering by origin and
        // destination keeps the text stable.
        return noBanco("select coalesce(string_agg(tribtransforigempparcod || '>' || tribtransfdestempparcod || ' ' || "
                       "tribtransfprincopnfcod || '/' || tribtransfalternopnfcod || '/' || tribtransfalter2nopnfcod, ', ' "
                       "order by tribtransforigempparcod, tribtransfdestempparcod), '') from tribtransf");
    }
    // The destinations shown, "destination tipo main:presente".
    static QString destinos()
    {
        TQuery &q = FormTribEmpTransf->QTribTransf;
        QStringList l;
        for (int i = 1; i <= q.RecordCount(); ++i) {
            auto v = [&](const char *campo) { return q.ValueAt(i, q.FieldByName(campo)).toString(); };
            l << v("dest_parcod") + ' ' + v("tipo") + ' ' + v("princ_opnfcod") + ':' + v("presente");
        }
        return l.join(", ");
    }
    static void origem(int empresa) { ASSERT_TRUE(FormTribEmpTransf->QEmp.Locate("parcod", empresa)); }
    static void operacoes(int destino, const char *principal, const char *alternativa, const char *segunda)
    {
        TQuery &q = FormTribEmpTransf->QTribTransf;
        ASSERT_TRUE(q.Locate("dest_parcod", destino));
        q.Edit();
        q.FieldByName("princ_opnfcod")->SetText(principal);
        q.FieldByName("alt_opnfcod")->SetText(alternativa);
        q.FieldByName("alt2_opnfcod")->SetText(segunda);
        q.Post();
    }
    static void repete(quint16 tecla, const char *respostaExtra = nullptr)
    {
        kv::ModalScript script;
        script.press("&Sim");
        if (respostaExtra)
            script.press(respostaExtra);
        // The key is sent with grid column 2 selected.
        FormTribEmpTransf->DBGridEmpTransf->SetSelectedIndex(2);
        FormTribEmpTransf->DBGridEmpTransfKeyDown(FormTribEmpTransf->DBGridEmpTransf, tecla, 0);
        // The first dialog shown is the confirmation; a later one, such as a refusal, is answered
        // by respostaExtra.
        EXPECT_EQ(script.shown().front().text.section('\n', 1),
                  "Tem certeza que deseja repetir os valores dessa empresa para as demais?");
    }
};

TEST_F(TransferenciaFiliais, ActiveCompaniesAreOriginsAndEveryOtherCompanyADestination)
{
    TQuery &empresas = FormTribEmpTransf->QEmp;
    QStringList origens;
    for (int i = 1; i <= empresas.RecordCount(); ++i)
        origens << empresas.ValueAt(i, empresas.FieldByName("parcod")).toString();
    // Branch 12 is inactive and is no origin; company 20 is one although it belongs to no group.
    EXPECT_EQ(origens.join(','), "10,11,20");
    origem(10);
    // Inactive branch 12 is still a destination; branches of 10 are typed FILIAL and company 20
    // has no type; with no rules, every main operation is empty and presente is 'N'.
    EXPECT_EQ(destinos(), "11 FILIAL :N, 12 FILIAL :N, 20  :N");
    origem(11);
    // Seen from branch 11, head office 10 is typed MATRIZ.
    EXPECT_EQ(destinos(), "10 MATRIZ :N, 12 FILIAL :N, 20  :N");
}

TEST_F(TransferenciaFiliais, APostedRowIsWrittenAtOnceAndClearingEveryOperationRemovesIt)
{
    origem(10);
    operacoes(11, "300", "", "");
    EXPECT_EQ(regras(), "10>11 300/0/0");
    // Recorded at the server's time, read in the screen's time zone.
    EXPECT_STREQ(db.Execute("select tribtransfcadusuparcod || ' ' || tribtransfacao || ' ' || (abs(extract(epoch from "
                            "localtimestamp - tribtransfcadhorario)) < 60) from tribtransf")
                     ->value(0, 0),
                 "7 INSERINDO TRIBUTAÇÃO DE TRANSFERENCIA ENTRE FILIAIS true");

    // Only an alternative: the main operation is stored as 0, which names
    // no operation.
    operacoes(11, "", "301", "");
    EXPECT_EQ(regras(), "10>11 0/301/0");
    origem(11);
    origem(10);
    // After the grid reloads, the row whose main operation is 0 shows no main operation and
    // presente 'N'.
    EXPECT_EQ(destinos(), "11 FILIAL :N, 12 FILIAL :N, 20  :N");

    operacoes(11, "", "", "");
    // With the row deleted, the grid shows the alternative as empty rather than 0.
    EXPECT_EQ(regras(), "");
    EXPECT_EQ(FormTribEmpTransf->QTribTransf.FieldByName("alt_opnfcod")->AsString(), "");
}

TEST_F(TransferenciaFiliais, F8FillsOnlyDestinationsWithoutAMainOperationAndF7AllOfThem)
{
    // Destination 11 has main 301 and destination 20 has only alternative 300 before the search.
    tdb.exec("insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, tribtransfprincopnfcod, "
             "tribtransfalternopnfcod, tribtransfalter2nopnfcod) values (10, 11, 301, 0, 0), (10, 20, 0, 300, 0)");
    FormTribEmpTransf->tbBuscar->Click();
    origem(10);
    operacoes(12, "300", "", "");
    // F8 copies main 300 from row 12 to destination 20, which had none, while 11 keeps 301 and 20
    // keeps its alternative 300.
    repete(VK_F1 + 7);
    EXPECT_EQ(regras(), "10>11 301/0/0, 10>12 300/0/0, 10>20 300/300/0");
    // F7 also overwrites the main 301 of destination 11 with 300.
    repete(VK_F1 + 6);
    EXPECT_EQ(regras(), "10>11 300/0/0, 10>12 300/0/0, 10>20 300/300/0");

    // An operation the company may not use for transfers is not repeated.
    operacoes(12, "303", "", "");
    // 303 is a sale, so the repeat raises a second dialog, answered with &OK, and destinations 11
    // and 20 keep 300.
    repete(VK_F1 + 6, "&OK");
    EXPECT_EQ(regras(), "10>11 300/0/0, 10>12 303/0/0, 10>20 300/300/0");
}

TEST_F(TransferenciaFiliais, AFailingInsertLeavesTheRowsEarlierRuleInPlace)
{
    tdb.exec("insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, tribtransfprincopnfcod, "
             "tribtransfalternopnfcod, tribtransfalter2nopnfcod) values (10, 11, 300, 0, 0);"
             "alter table tribtransf add constraint tribtransf_teste check (tribtransfalternopnfcod <> 301)");
    FormTribEmpTransf->tbBuscar->Click();
    origem(10);
    EXPECT_THROW(operacoes(11, "300", "301", ""), EDBEngineError);
    EXPECT_EQ(regras(), "10>11 300/0/0");
    EXPECT_EQ(FormTribEmpTransf->QTribTransf.State(), dsEdit) << "the failing row keeps its edit";
}

TEST_F(TransferenciaFiliais, TwoWorkstationsWritingTheSamePairBothSucceedAndTheLaterCommitStands)
{
    origem(10);
    // A second connection acts as another workstation; it inserts the same pair in an open
    // transaction, so the screen's write on that pair waits for it.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, "
                                 "tribtransfprincopnfcod, tribtransfalternopnfcod, tribtransfalter2nopnfcod) values "
                                 "(10, 11, 301, 0, 0)"));
    std::thread termina([&] {
        // The commit follows once waitForLockWaiter returns, which lets the blocked write of the
        // screen go on.
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    operacoes(11, "300", "", "");
    termina.join();
    // The screen's main 300 replaced the 301 committed by the other connection, so the write that
    // waited still succeeded.
    EXPECT_EQ(regras(), "10>11 300/0/0");
}

} // namespace
