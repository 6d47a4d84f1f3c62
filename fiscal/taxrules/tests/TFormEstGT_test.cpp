/*
 * Drives the special taxation screen, which keeps a product's pairs of origin and destination
 * states with a tax group for the current company. Pairs are entered through three edit boxes and
 * ArmazenaPar. They are kept in the query's cache while editing, removed with RemovePar, and
 * written only by Gravar. Other workstations' connections change the same rows meanwhile, to check
 * that no lock is held while editing and that a save writes only its own changes. Rolled back
 * saves must leave the edit open. pares() reads a product's stored pairs as origin and destination
 * followed by :group, sorted.
 */
#include "fiscal/taxrules/TFormEstGT.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <thread>
#include <vector>

namespace {

struct TributacoesEspeciais : ::testing::Test, kv::test::BancoDeTela {
    TributacoesEspeciais()
    {
        tdb.exec("insert into gt (gtcod, gtdes) values (7, 'SUBSTITUICAO'), (8, 'ISENTO'), (9, 'REDUZIDO')");
        // Company 1 holds SP-RJ 7 and SP-MG 8 for product 10; company 2 and product 11 each hold
        // one SP-RJ 9 pair, used to show that only company 1's product 10 is touched.
        tdb.exec("insert into estgt (estgtestempparcod, estgtestprocod, estgtufsiglaorig, estgtufsigladest, estgtgtcod) values "
                 "(1, 10, 'SP', 'RJ', 7), (1, 10, 'SP', 'MG', 8), (2, 10, 'SP', 'RJ', 9), (1, 11, 'SP', 'RJ', 9)");
        // The current company is 1 while the screen is open, and it is set back to 0 in the
        // destructor.
        CodigoEmpresa = 1;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormEstGT"));
        kv::test::showActive(FormEstGT);
    }
    ~TributacoesEspeciais() override
    {
        delete FormEstGT;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }
    QString pares(int emp = 1, int pro = 10) const
    {
        return noBanco(QStringLiteral("select string_agg(estgtufsiglaorig || estgtufsigladest || ':' || estgtgtcod, ',' "
                                      "order by estgtufsiglaorig, estgtufsigladest) from estgt "
                                      "where estgtestempparcod = %1 and estgtestprocod = %2").arg(emp).arg(pro));
    }
    // Product 10 being edited here: SP-RJ given group 8, SP-BA added.
    static void alteraRJEAcrescentaBA()
    {
        // EscolheProduto selects product 10 as the search would, loading its two pairs.
        FormEstGT->EscolheProduto(10, "CERVEJA PILSEN");
        FormEstGT->tbAlterar->Click();
        EXPECT_TRUE(par("SP", "RJ", "8"));
        EXPECT_TRUE(par("SP", "BA", "9"));
    }
    // Another workstation's own connection to the database.
    std::unique_ptr<TDatabase> outraEstacao() const
    {
        // A separate connection, so that its statements run outside the screen's session.
        auto b = std::make_unique<TDatabase>();
        b->SetConnectionString(tdb.conninfo());
        b->Open();
        return b;
    }
    static bool par(const char *origem, const char *destino, const char *grupo)
    {
        FormEstGT->Edit1->SetText(origem);
        FormEstGT->Edit2->SetText(destino);
        FormEstGT->Edit3->SetText(grupo);
        // The three boxes are filled, then ArmazenaPar is called; its result says whether the pair
        // was stored in the cache.
        return FormEstGT->ArmazenaPar();
    }
};

TEST_F(TributacoesEspeciais, ExcluirRemovesEveryPairOfTheProductInTheCurrentCompanyOnly)
{
    FormEstGT->EscolheProduto(10, "CERVEJA PILSEN");
    EXPECT_TRUE(FormEstGT->tbExcluir->Enabled());
    kv::ModalScript script;
    script.press("&Sim");
    FormEstGT->tbExcluir->Click();
    EXPECT_EQ(pares(1, 10), "");
    EXPECT_EQ(pares(2, 10), "SPRJ:9");
    EXPECT_EQ(pares(1, 11), "SPRJ:9");
    EXPECT_FALSE(FormEstGT->tbExcluir->Enabled());
}

TEST_F(TributacoesEspeciais, EditsStayInTheCacheUntilSavedAndNothingIsLockedMeanwhile)
{
    FormEstGT->EscolheProduto(10, "CERVEJA PILSEN");
    FormEstGT->tbAlterar->Click();
    ASSERT_TRUE(FormEstGT->Editando());
    // Lowercase states are accepted, and an existing pair takes the new group instead of being
    // added twice.
    EXPECT_TRUE(par("sp", "rj", "9"));  // an existing pair gets the new group
    EXPECT_TRUE(par("SP", "SP", "8"));  // origin equal to destination is a pair
    FormEstGT->RemovePar("SP", "MG");
    {
        kv::ModalScript script;
        script.press("OK");
        // Group 77 is not in gt: the pair is refused with a message and nothing enters the cache.
        EXPECT_FALSE(par("SP", "BA", "77"));
        EXPECT_EQ(script.last().text.section('\n', 1), "Grupo de tributação não encontrado: 77");
        script.press("OK");
        EXPECT_FALSE(par("SP", "", "7"));
        EXPECT_EQ(script.last().text.section('\n', 1), "Informe o Estado de Destino.");
    }
    // Another workstation reads and writes the product's pairs at once.
    tdb.exec("set statement_timeout = 5000; update estgt set estgtgtcod = 7 where estgtestempparcod = 1 and estgtestprocod = 10 "
             "and estgtufsigladest = 'MG'");
    // The table still shows the old SP-RJ 7 and the other workstation's MG update: none of the
    // cached edits has been written yet.
    EXPECT_EQ(pares(), "SPMG:7,SPRJ:7");

    FormEstGT->tbGravar->Click();
    EXPECT_FALSE(FormEstGT->Editando());
    // After the save: SP-RJ 9 and SP-SP 8 are stored, and SP-MG is removed despite the other's
    // update; company 2's row is untouched.
    EXPECT_EQ(pares(), "SPRJ:9,SPSP:8");
    EXPECT_EQ(pares(2, 10), "SPRJ:9");
}

TEST_F(TributacoesEspeciais, PairsAnotherWorkstationSavedMeanwhileStayAfterTheSave)
{
    alteraRJEAcrescentaBA();
    // Meanwhile another workstation saves its own changes of the product:
    // one pair added, one it removed.
    outraEstacao()->Execute(QStringLiteral("insert into estgt values (1, 10, 'SP', 'PR', 7); delete from estgt where "
                                    "estgtestempparcod = 1 and estgtestprocod = 10 and estgtufsigladest = 'MG'"));

    FormEstGT->tbGravar->Click();
    EXPECT_FALSE(FormEstGT->Editando());
    // This save wrote its two pairs and left the other's alone.
    EXPECT_EQ(pares(), "SPBA:9,SPPR:7,SPRJ:8");
    EXPECT_EQ(FormEstGT->QueryEstGT.RecordCount(), 3);
    EXPECT_EQ(pares(2, 10), "SPRJ:9");
}

TEST_F(TributacoesEspeciais, APairRemovedByASaveAtOnceFailsTheChangeOfItHereWithNothingWritten)
{
    alteraRJEAcrescentaBA();
    // Workstation B removes SP-RJ inside its own save, and commits once this
    // save waits for the row.
    const auto estacaoB = outraEstacao();
    // B deletes SP-RJ in an open transaction, so this save's update of that pair blocks on the row
    // until the thread commits.
    estacaoB->StartTransaction();
    estacaoB->Execute(QStringLiteral("delete from estgt where estgtestempparcod = 1 and estgtestprocod = 10 and "
                                     "estgtufsiglaorig = 'SP' and estgtufsigladest = 'RJ'"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB->Commit();
    });
    kv::ModalScript script;
    script.press("OK");
    FormEstGT->tbGravar->Click();
    terminaB.join();
    // The change of a pair that no longer exists is not turned into a new
    // one: the whole save is rolled back and the edit goes on.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.contains("Update failed")) << script.last().text.toStdString();
    EXPECT_TRUE(FormEstGT->Editando());
    EXPECT_EQ(pares(), "SPMG:8");
    EXPECT_EQ(FormEstGT->QueryEstGT.RecordCount(), 3);
}

TEST_F(TributacoesEspeciais, APairAlreadyInTheSetOffersChangeRemovalOrCancel)
{
    // respostas are the buttons pressed in the already-exists dialog and any question that
    // follows. grupo is the group box afterwards, and conjunto is the cached set sorted as
    // origin-destination:group.
    const struct {
        std::vector<const char *> respostas;
        const char *grupo;  // the group field afterwards
        const char *conjunto;
    } casos[] = {
        {{"&Alterar"}, "7", "SP-MG:8,SP-RJ:7"},
        {{"&Excluir", "&Sim"}, "", "SP-MG:8"},
        {{"&Excluir", "&Não"}, "", "SP-MG:8,SP-RJ:7"},
        {{"&Cancelar"}, "", "SP-MG:8,SP-RJ:7"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.respostas.front());
        FormEstGT->EscolheProduto(10, "CERVEJA PILSEN");
        FormEstGT->tbAlterar->Click();
        FormEstGT->Edit1->SetText("SP");
        // OrigemAlterada runs after the origin is typed, as leaving the origin box would, before
        // the destination is set.
        FormEstGT->OrigemAlterada();
        FormEstGT->Edit2->SetText("RJ");
        {
            kv::ModalScript script;
            for (const char *r : c.respostas)
                script.press(r);
            // VerificaPar looks up SP-RJ in the cache. Alterar copies its group 7 into the box;
            // Excluir with Sim removes it; Não and Cancelar keep the set.
            FormEstGT->VerificaPar();
        }
        EXPECT_EQ(FormEstGT->Edit3->Text(), c.grupo);
        QStringList conjunto;
        for (FormEstGT->QueryEstGT.First(); !FormEstGT->QueryEstGT.Eof(); FormEstGT->QueryEstGT.Next())
            conjunto << FormEstGT->QueryEstGT.FieldByName("estgtufsiglaorig")->AsString() + '-'
                            + FormEstGT->QueryEstGT.FieldByName("estgtufsigladest")->AsString() + ':'
                            + FormEstGT->QueryEstGT.FieldByName("estgtgtcod")->AsString();
        conjunto.sort();
        EXPECT_EQ(conjunto.join(','), c.conjunto);
        // Desiste leaves the edit and drops the cached changes, so each case starts again from
        // SP-MG 8 and SP-RJ 7.
        FormEstGT->Desiste();
    }
    // A new origin clears the destination; the same origin keeps it.
    FormEstGT->tbAlterar->Click();
    FormEstGT->Edit1->SetText("SP");
    FormEstGT->OrigemAlterada();
    FormEstGT->Edit2->SetText("RJ");
    FormEstGT->OrigemAlterada();
    EXPECT_EQ(FormEstGT->Edit2->Text(), "RJ");
    FormEstGT->Edit1->SetText("MG");
    FormEstGT->OrigemAlterada();
    EXPECT_EQ(FormEstGT->Edit2->Text(), "");
}

TEST_F(TributacoesEspeciais, AnEmptySetOrAFailedSaveIsShownAndTheEditGoesOn)
{
    // Product 12 has no pairs, so Gravar finds an empty set, refuses with the product's
    // description in the message, and the edit stays open.
    FormEstGT->EscolheProduto(12, "SUCO DE UVA");
    FormEstGT->tbAlterar->Click();
    {
        kv::ModalScript script;
        script.press("OK");
        FormEstGT->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Informe ao menos uma Tributação Especial para o Produto: SUCO DE UVA");
    }
    EXPECT_TRUE(FormEstGT->Editando());

    // The constraint refuses only product 12 with group 8, so the SP-RJ 7 insert succeeds and the
    // SP-MG 8 insert fails within the same save.
    tdb.exec("alter table estgt add constraint estgt_teste check (estgtestprocod <> 12 or estgtgtcod <> 8)");
    EXPECT_TRUE(par("SP", "RJ", "7"));
    EXPECT_TRUE(par("SP", "MG", "8"));
    {
        kv::ModalScript script;
        script.press("OK");
        FormEstGT->tbGravar->Click();
        EXPECT_TRUE(script.last().text.contains("estgt_teste")) << script.last().text.toStdString();
    }
    EXPECT_TRUE(FormEstGT->Editando());
    // The failed save leaves both pairs in the cache, and the SP-RJ insert is rolled back in the
    // table.
    EXPECT_EQ(FormEstGT->QueryEstGT.RecordCount(), 2);
    EXPECT_EQ(pares(1, 12), "") << "the first insert was rolled back";

    tdb.exec("alter table estgt drop constraint estgt_teste");
    // With the constraint dropped, the same cached pairs are saved with no further input.
    FormEstGT->tbGravar->Click();
    EXPECT_EQ(pares(1, 12), "SPMG:8,SPRJ:7");
}

} // namespace

namespace {

TEST_F(TributacoesEspeciais, ADoubleClickOnARowBringsItsPairIntoTheOpenEntryBox)
{
    FormEstGT->EscolheProduto(10, "CERVEJA PILSEN");
    auto vaiParaRJ = [] {
        auto &q = FormEstGT->QueryEstGT;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("estgtufsigladest")->AsString() == "RJ")
                return;
        FAIL() << "SP-RJ not in the set";
    };
    // Browsing: the entry box is closed and nothing changes.
    vaiParaRJ();
    // The handler is called directly on the grid. While browsing, the entry boxes stay empty and
    // no edit starts.
    FormEstGT->DBGridCol->OnDblClick(FormEstGT->DBGridCol);
    EXPECT_EQ(FormEstGT->Edit1->Text(), "");
    EXPECT_EQ(FormEstGT->Edit2->Text(), "");
    EXPECT_FALSE(FormEstGT->Editando());

    FormEstGT->tbAlterar->Click();
    vaiParaRJ();
    // While editing, the row's origin and destination fill the boxes, and focus moves to the
    // destination box.
    FormEstGT->DBGridCol->OnDblClick(FormEstGT->DBGridCol);
    EXPECT_EQ(FormEstGT->Edit1->Text(), "SP");
    EXPECT_EQ(FormEstGT->Edit2->Text(), "RJ");
    EXPECT_EQ(QApplication::focusWidget(), FormEstGT->Edit2);

    // Leaving the destination looks the pair up; Alterar offers its group.
    kv::ModalScript script;
    script.press("&Alterar");
    // Moving focus to the group box and processing events lets the destination box's exit run;
    // that exit finds SP-RJ already in the set and asks what to do.
    FormEstGT->Edit3->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.contains("Registro já existente. O que deseja fazer?")) << script.last().text.toStdString();
    EXPECT_EQ(FormEstGT->Edit3->Text(), "7");
    // Alterar fills the group code and its description from the tax group register.
    EXPECT_EQ(FormEstGT->EditGTDes->Text(), "SUBSTITUICAO");
    EXPECT_EQ(FormEstGT->Edit2->Text(), "RJ") << "the pair stays for the new group";
}

} // namespace
