/*
 * Drives the stock count control screen through the screen registry and the classic menu, checking
 * how opening, finishing and reloading a count change its buttons, grid columns, status text and
 * database rows, and whether the goods entry screen may open meanwhile. The fixture registers the
 * stock screens plus a counting double for the goods entry. abreTela opens the control screen
 * through MostraTela and returns the global form it fills. Teardown deletes that form before
 * clearing the registry, so each test starts with no screen alive.
 */
#include "stock/TFrmCtrlContagemEst.h"

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "stock/RegistroEstoque.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct TelaControleContagem : ::testing::Test, kv::test::BancoContagem {
    TelaControleContagem()
    {
        kv::RegistraTelasEstoque();
        // The goods entry, a stock-moving routine, as a screen that only
        // counts its openings.
        kv::RegistraTela(QStringLiteral("TFormNF"),
                         kv::Tela{[this](const QVariant &) { ++entradasAbertas; }, [] { return false; }});
    }
    ~TelaControleContagem() override
    {
        delete FrmCtrlContagemEst;
        kv::LimpaRegistroTelas();
    }
    TFrmCtrlContagemEst *abreTela()
    {
        kv::MostraTela(QStringLiteral("TFrmCtrlContagemEst"));
        // MostraTela fills the global FrmCtrlContagemEst; showActive then makes that form the
        // active window before the test touches it.
        kv::test::showActive(FrmCtrlContagemEst);
        return FrmCtrlContagemEst;
    }
    // The goods entry from the classic menu; the refusal, when it comes.
    QString abreEntrada()
    {
        kv::ModalScript script;
        script.press("&OK");
        kv::ExecutaItemMenuClassico(QStringLiteral("confnf"));
        // remaining() is 0 only when the queued OK was used up by a shown message. section(1)
        // drops the message's first line and keeps the body, so an entry that opened without any
        // message yields an empty string.
        return script.remaining() == 0 ? script.last().text.section('\n', 1) : QString();
    }
    static QString coluna(TDBGrid *grade, const char *campo)
    {
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->Columns(i)->FieldName() == QLatin1String(campo))
                return QString::number(grade->Columns(i)->ReadOnly()) + QLatin1Char(':')
                       + QString::number(grade->Columns(i)->Color(), 16);
        return QString();
    }
    int entradasAbertas = 0;
};

TEST_F(TelaControleContagem, AFullCountOpenedHereKeepsStockMovingRoutinesClosedUntilItIsClosed)
{
    TFrmCtrlContagemEst *f = abreTela();
    EXPECT_TRUE(f->tbAbrir->isEnabled());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->tbImpListaProdutos->isEnabled());
    EXPECT_FALSE(f->cbFiltros->isVisible());

    // Opening a full count enables saving and list printing. It leaves the first quantity column
    // editable in the window colour and the second one read only.
    f->tbAbrir->Click();
    ASSERT_TRUE(f->Controle.Aberta());
    EXPECT_EQ(f->EditSituacao->Text(), "Contagem Aberta");
    EXPECT_FALSE(f->tbAbrir->isEnabled());
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->tbImpListaProdutos->isEnabled());
    EXPECT_EQ(coluna(f->DBGrid1, "i_qtde1"), "0:" + QString::number(clWindow, 16));
    EXPECT_EQ(coluna(f->DBGrid1, "i_qtde2").left(1), "1");

    // While the count is open, the menu's goods entry is refused with this two-line body and the
    // double is never reached.
    EXPECT_EQ(abreEntrada(), "Esta tela não pode ser aberta!\nEnquanto estiver aberto o processo de contagem de estoque.");
    EXPECT_EQ(entradasAbertas, 0);

    {
        kv::ModalScript script;
        // The first answer confirms finishing; the second is answered no, and the test then
        // expects the status FN and the "not applied" text.
        script.press("&Sim").press("&Não");
        f->tbGravar->Click();
    }
    EXPECT_EQ(noBanco("select inv_sta from inventario"), "FN");
    // Idle again, the finished count shown read only.
    EXPECT_TRUE(f->tbAbrir->isEnabled());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_EQ(f->EditSituacao->Text(), "Contagem Finalizada e Não Aplicada");
    // Once finished, the first quantity column turns read only with a colour of its own.
    EXPECT_EQ(coluna(f->DBGrid1, "i_qtde1"), "1:bfffff");

    // With the count finished, the entry opens without a message and the double counts exactly one
    // opening.
    EXPECT_EQ(abreEntrada(), QString());
    EXPECT_EQ(entradasAbertas, 1);
}

TEST_F(TelaControleContagem, ARotatingCountWithItsFiltersBlocksNothing)
{
    TFrmCtrlContagemEst *f = abreTela();
    f->cbParcial->SetChecked(true);
    EXPECT_TRUE(f->cbFiltros->isVisible());
    // Supplier 700 typed in the rotating filters narrows the count below to product 500 alone,
    // both in the table and in the item query.
    f->Campos->EditFpeCod->SetText("700");
    // Unticked, the filters are only hidden: ticked again, they are there.
    f->cbParcial->SetChecked(false);
    f->cbParcial->SetChecked(true);
    f->tbAbrir->Click();
    ASSERT_TRUE(f->Controle.Rotativa());
    EXPECT_EQ(noBanco("select string_agg(i_proid::text, ',') from itens_inventario"), "500");
    EXPECT_EQ(f->Controle.QItemInv.RecordCount(), 1);
    // A rotating count blocks nothing: the entry opens without a refusal.
    EXPECT_EQ(abreEntrada(), QString());
    EXPECT_EQ(entradasAbertas, 1);
}

// A supplier typed while the box was ticked does not narrow a full count:
// it blocks the routines of the whole company and covers all its products.
TEST_F(TelaControleContagem, AFullCountCoversEveryProductWhateverWasTypedIntoTheRotatingFilters)
{
    TFrmCtrlContagemEst *f = abreTela();
    f->cbParcial->SetChecked(true);
    f->Campos->EditFpeCod->SetText("700");
    f->cbParcial->SetChecked(false);
    f->tbAbrir->Click();
    ASSERT_TRUE(f->Controle.Aberta());
    EXPECT_FALSE(f->Controle.Rotativa());
    // Lists every product of company 10 that has an fpe row of type P, in code order. The full
    // count's items must equal this list, and the list must differ from the rotating count's lone
    // "500".
    const QString todos = noBanco("select string_agg(estprocod::text, ',' order by estprocod) from est join fpe on "
                                  "fpeprocod = estprocod and fpeempparcod = estempparcod and fpetipo = 'P' where "
                                  "estempparcod = 10");
    EXPECT_NE(todos, "500");
    EXPECT_EQ(noBanco("select string_agg(i_proid::text, ',' order by i_proid) from itens_inventario"), todos);
    EXPECT_GT(f->Controle.QItemInv.RecordCount(), 1);
}

TEST_F(TelaControleContagem, TheScreenShowsTheCompanysOpenCountWhenItOpens)
{
    // Company 10's count, opened outside the screen with 66 as its second argument, is the one the
    // screen loads when it opens. The test checks its number, the description shown, the disabled
    // open button and its 3 items.
    const int contagem = kv::AbreContagem(10, 66, false, {});
    TFrmCtrlContagemEst *f = abreTela();
    EXPECT_EQ(f->Controle.Contagem(), contagem);
    EXPECT_EQ(f->EditParDes->Text(), "BETO CONFERENTE");
    EXPECT_FALSE(f->tbAbrir->isEnabled());
    EXPECT_EQ(f->Controle.QItemInv.RecordCount(), 3);
}

} // namespace
