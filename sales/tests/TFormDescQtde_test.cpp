// The quantity-discount screen: a policy typed with its ranges through the
// entry panel and saved with them, a new policy refused inside its save
// given back as typed, and a policy in use refused for altering.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TDMDescQtde.h"
#include "sales/pricing/TFormDescQtde.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct TelaDescQtde : ::testing::Test, kv::test::BancoDeTela {
    TFormDescQtde *f = nullptr;

    TelaDescQtde()
    {
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes) values (11, 1, 'CX 12')");
        tdb.exec("insert into lp (lpcod, lpdes) values (5, 'ATACADO'), (6, 'VAREJO')");
        tdb.exec("select setval('descqtde_dqcod_seq', 40)");
        f = new TFormDescQtde;
        kv::test::showActive(f);
    }
    ~TelaDescQtde() override { delete f; }
    TField *campo(const char *nome) { return f->DM()->QDescQtde.FieldByName(QString::fromLatin1(nome)); }
    // Types a range into the entry panel and presses Enter in "R$ Valor".
    void faixa(const char *de, const char *ate, const char *taxa, const char *valor)
    {
        f->EditDe->SetText(QString::fromLatin1(de));
        f->EditAte->SetText(QString::fromLatin1(ate));
        f->EditTaxa->SetText(QString::fromLatin1(taxa));
        f->EditValor->SetText(QString::fromLatin1(valor));
        QChar enter(13);
        f->EditValorKeyPress(nullptr, enter);
    }
};

TEST_F(TelaDescQtde, APolicyIsTypedWithItsRangesAndSavedTogether)
{
    f->tbNovo->Click();
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsInsert);
    EXPECT_FALSE(f->tbDuplicar->isEnabled());
    campo("dqdescricao")->SetAsString(QStringLiteral("ARROZ NO ATACADO"));
    campo("dqprocod")->SetAsInteger(1);
    campo("dquvecod")->SetAsInteger(11);
    campo("dqlpcod")->SetAsInteger(5);
    f->DTIni->SetDate(QDate(2026, 3, 1));
    f->DTFim->SetDate(QDate(2026, 3, 31));
    {
        kv::ModalScript script;
        script.press("OK");
        faixa("10", "9", "", "");
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "A quantidade final do intervalo deve ser maior ou igual à quantidade inicial.");
    }
    EXPECT_EQ(f->EditDe->Text(), "10");  // left for the user to correct
    f->EditDe->SetFocus();
    f->DBEditDescricao->SetFocus();
    EXPECT_EQ(f->EditDe->Text(), "");  // but not once the user leaves the panel
    faixa("1", "9", "2,5", "");
    faixa("10", "10", "", "");
    faixa("1", "9", "3", "");  // the same quantities change that range
    EXPECT_EQ(f->EditDe->Text(), "");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select dqcod || ' ' || dqdescricao || ' ' || dqdtini || ' ' || dqdtfim || ' ' || dqsta || dqfv "
                      "from descqtde"),
              "41 ARROZ NO ATACADO 2026-03-01 2026-03-31 AS");
    EXPECT_EQ(noBanco("select string_agg(dqiqtde || '-' || dqiqtate || ':' || dqitaxa || '/' || dqivl, ' ' "
                      "order by dqiqtde) from descqtdei where dqidqcod = 41"),
              "1-9:3/0 10-10:0/0");
    EXPECT_TRUE(f->tbDuplicar->isEnabled());
    EXPECT_EQ(f->tbAtivarDesativar->Caption(), "Desativar");
    EXPECT_EQ(f->EditProDes->Text(), "ARROZ");

    kv::ModalScript script;
    script.press("OK");
    f->tbAtivarDesativar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Política desativada.");
    EXPECT_EQ(noBanco("select dqsta from descqtde where dqcod = 41"), "I");
    EXPECT_EQ(f->tbAtivarDesativar->Caption(), "Ativar");
}

// Another workstation commits an active policy for the same product,
// packaging and book while this one saves its new policy: the save is
// refused naming it, and the screen is given back as typed: a new policy
// without a code, its ranges, "Gravar" on, the switch and the copy off. The
// user takes another book and the next "Gravar" saves the policy as a first
// save does.
TEST_F(TelaDescQtde, ANewPolicyRefusedInsideItsSaveStaysNewAndTheNextGravarSavesIt)
{
    f->tbNovo->Click();
    campo("dqdescricao")->SetAsString(QStringLiteral("ARROZ NO ATACADO"));
    campo("dqprocod")->SetAsInteger(1);
    campo("dquvecod")->SetAsInteger(11);
    campo("dqlpcod")->SetAsInteger(5);
    f->DTIni->SetDate(QDate(2026, 3, 1));
    f->DTFim->SetDate(QDate(2026, 3, 31));
    faixa("1", "9", "3", "");
    faixa("10", "10", "", "");

    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('descqtde'), 1)"));
    estacaoB.Execute(QStringLiteral("insert into descqtde (dqcod, dqdescricao, dqsta, dqprocod, dquvecod, dqlpcod) "
                                    "values (90, 'DE B', 'A', 1, 11, 5)"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        terminaB.join();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Já existe um Desconto por QTDE cadastrado para esse produto, cód: 90");
    }
    EXPECT_EQ(noBanco("select string_agg(dqcod::text, ' ') from descqtde"), "90");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsInsert);
    EXPECT_EQ(campo("dqcod")->AsInteger(), 0);
    EXPECT_EQ(campo("dqdescricao")->AsString(), "ARROZ NO ATACADO");
    EXPECT_EQ(f->DM()->QIDescQtde.RecordCount(), 2);
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->tbAtivarDesativar->isEnabled());
    EXPECT_FALSE(f->tbDuplicar->isEnabled());

    campo("dqlpcod")->SetAsInteger(6);
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select dqcod || ' ' || dqdescricao || ' ' || dqdtini || ' ' || dqdtfim || ' ' || dqsta || "
                      "dqlpcod from descqtde where dqcod <> 90"),
              "42 ARROZ NO ATACADO 2026-03-01 2026-03-31 A6");
    EXPECT_EQ(noBanco("select string_agg(dqiqtde || '-' || dqiqtate || ':' || dqitaxa || '/' || dqivl, ' ' "
                      "order by dqiqtde) from descqtdei where dqidqcod = 42"),
              "1-9:3/0 10-10:0/0");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsBrowse);
    EXPECT_TRUE(f->tbAtivarDesativar->isEnabled());
    EXPECT_TRUE(f->tbDuplicar->isEnabled());
}

TEST_F(TelaDescQtde, APolicyInUseIsNotAltered)
{
    tdb.exec("insert into descqtde (dqcod, dqdescricao, dqsta, dqtipo, dqfv, dqdtini, dqdtfim, dqprocod, dquvecod, "
             "dqlpcod) values (1, 'ARROZ', 'A', 'A', 'S', '2026-01-01', '2026-12-31', 1, 11, 5)");
    tdb.exec("insert into descqtdei values (1, 1, 9, 2, 0)");
    tdb.exec("insert into par (parcod, pardes) values (50, 'MERCADO')");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod) values (1, 100, 'AB', 50)");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pvidescqtdecod) "
             "values (1, 100, 1, 1, 11, 1)");
    f->DM()->QDescQtde.Close();
    f->DM()->QDescQtde.Params[0].SetValue(1);
    f->DM()->QDescQtde.Open();
    EXPECT_EQ(f->DTFim->Date(), QDate(2026, 12, 31));
    kv::ModalScript script;
    script.press("OK");
    f->tbAlterar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1),
              "Essa Política já está sendo utilizada.\nPedido : 100\nProduto: 1 - ARROZ");
    EXPECT_EQ(f->DM()->QDescQtde.State(), dsBrowse);
}

} // namespace
