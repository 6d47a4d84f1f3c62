/*
 * Tests two stock screens that edit quantities: the damages form, which overwrites a product's
 * pending quantity, and the divergent-quantities grid, which writes each row as it is posted. The
 * fixture gives products 100 and 200 a segment, seeds product 100 of company 10 with 3 pending and
 * 1 blocked, and registers the stock screens. The destructor deletes both forms and flushes
 * deferred deletes before it clears the registry. Each test drives a screen through focus, typing
 * and Enter, answers its dialogs with ModalScript, and reads the result back with estoque and
 * noBanco. Two tests change a figure through another path after the screen read it, and expect the
 * save to be refused with no transaction left open.
 */
#include "stock/TFormAvarias.h"
#include "stock/TFormMnQtdeDiverg.h"
#include "stock/QuantidadesEstoque.h"

#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/RegistroEstoque.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Returns the dialog text after its first line, so assertions compare only the message body; with
// no newline in the text, section gives an empty string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Products 100 and 200 have a segment; 500 has none and is never shown.
struct QuantidadesEstoque : ::testing::Test, kv::test::BancoContagem {
    QuantidadesEstoque()
    {
        // Both teste_estoque calls run only on the row of product 100 in company 10, which is why
        // the damages screen later shows 3 pending and 1 blocked for it while the other rows stay
        // at 0.
        tdb.exec("insert into seg (segcod, segdes) values (1, 'CEREAIS'); update pro set prosegcod = 1 where procod in "
                 "(100, 200); select teste_estoque(estempparcod, estprocod, 'estqtdepend', 3), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 1) from est where estprocod = 100 and "
                 "estempparcod = 10");
        kv::RegistraTelasEstoque();
    }
    ~QuantidadesEstoque() override
    {
        delete FormAvarias;
        delete FormMnQtdeDiverg;
        // Destroys objects queued with deleteLater before the screen registry is cleared, so
        // nothing from this test is left for the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::LimpaRegistroTelas();
    }
    TFormAvarias *avarias()
    {
        // Opens the screen through the registry and makes it the active window, so the focus
        // changes and key events in the tests reach it.
        kv::MostraTela(QStringLiteral("TFormAvarias"));
        kv::test::showActive(FormAvarias);
        return FormAvarias;
    }
    // The pending quantity typed and Enter.
    static void gravaPendente(TFormAvarias *f, const char *qtde)
    {
        f->EditQtdePend->setFocus();
        f->EditQtdePend->SetText(QString::fromUtf8(qtde));
        // The text is set first and Enter is then sent to the pending-quantity edit itself; that
        // key is what starts the save.
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditQtdePend);
    }
};

TEST_F(QuantidadesEstoque, DamagesSetThePendingQuantityInsteadOfAddingToIt)
{
    TFormAvarias *f = avarias();
    f->EditPro->setFocus();
    kv::test::type("100");
    f->EditQtdePend->setFocus();
    EXPECT_EQ(f->EditProDes->Text(), "CEREAIS MARCA UM FARDO");
    // The available 6 matches 10 on hand minus the 1 blocked and the 3 pending, with nothing
    // reserved or divergent.
    EXPECT_EQ(QStringList({f->EditQtde->Text(), f->EditQtdeRes->Text(), f->EditQtdeBloq->Text(),
                           f->EditQtdeDiverg->Text(), f->EditQtdeDisp->Text(), f->EditQtdePend->Text()}),
              QStringList({"10", "0", "1", "0", "6", "3"}));
    {
        kv::ModalScript script;
        // Presses are used in order: Sim answers the confirmation, which is shown()[0], and OK
        // closes the result, which is last().
        script.press("&Sim").press("&OK");
        gravaPendente(f, "5");
        EXPECT_EQ(corpo(script.shown()[0]), "Deseja realmente atualizar a quantidade pendente?");
        EXPECT_EQ(corpo(script.last()), "Quantidade alterada.");
    }
    // Pending becomes 5, not 3 + 5 = 8, and the on-hand 10 is untouched; the emptied quantity edit
    // shows the screen was reset after the save.
    EXPECT_EQ(estoque(100, "estqtdepend"), "5.00");
    EXPECT_TRUE(f->EditQtde->Text().isEmpty());
    EXPECT_EQ(estoque(100, "estqtde"), "10.00");
}

// A return puts damaged units into the pending stock while the screen shows
// 3: setting 1 over it would free the returned units for sale. The save is
// refused naming the figure now, the typed quantity stays, and nothing moves.
TEST_F(QuantidadesEstoque, DamagesAreNotSetOverAPendingQuantityChangedSinceTheScreenShowedIt)
{
    TFormAvarias *f = avarias();
    f->EditPro->setFocus();
    kv::test::type("100");
    f->EditQtdePend->setFocus();
    ASSERT_EQ(f->EditQtdePend->Text(), "3");
    // Adds a pending movement of 4 units straight into the database after the screen read 3, so
    // the stored figure is now 7 while the screen still holds 3.
    tdb.exec("select f_insert_estpendmv(10, 100, null, 'UNIDADE', 'UN', 1, 'E', 'G', 4, 'DEVOLUCAO', 'AVARIA', 0, 55)");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        gravaPendente(f, "1");
        EXPECT_EQ(corpo(script.last()), "A quantidade pendente do produto 100 foi alterada em outra estação desde que "
                                        "esta tela a leu (agora 7). Nada foi gravado: busque o produto de novo para "
                                        "digitar sobre a quantidade atual.");
    }
    EXPECT_EQ(estoque(100, "estqtdepend"), "7.00");
    // The typed 1 stays in the edit for a retry, and the refusal leaves no transaction open on
    // vuzov.
    EXPECT_EQ(f->EditQtdePend->Text(), "1");
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(QuantidadesEstoque, DamagesRefuseAnEmptyOrNegativeQuantityAndAProductlessSaveWritesNothing)
{
    TFormAvarias *f = avarias();
    // The empty text and the negative number get the same warning, and the flags of that dialog
    // are pinned as well.
    for (const char *qtde : {"", "-2"}) {
        kv::ModalScript script;
        script.press("&OK");
        gravaPendente(f, qtde);
        EXPECT_EQ(corpo(script.last()), "Informe corretamente a quantidade.") << qtde;
        EXPECT_EQ(script.last().flags, 4);
    }
    // No whole number: refused naming the field, nothing asked or written.
    for (const char *qtde : {"2,5", "1,,2"}) {
        kv::ModalScript script;
        script.press("&OK");
        gravaPendente(f, qtde);
        // Exactly one dialog appears, so the confirmation question is never reached for these
        // texts.
        ASSERT_EQ(script.shown().size(), 1u) << qtde;
        EXPECT_EQ(corpo(script.last()), "Valor inválido para o campo \"Qtde Pendente\".") << qtde;
        EXPECT_EQ(f->EditQtdePend->Text(), qtde);
    }
    // No product loaded: the statement finds no row, the message still comes.
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    gravaPendente(f, "4");
    EXPECT_EQ(corpo(script.last()), "Quantidade alterada.");
    // All six est rows keep their figures, with only product 100 of company 10 at 3, so the save
    // with no product matched no row.
    EXPECT_EQ(noBanco("select string_agg(estqtdepend::text, ',' order by estprocod, estempparcod) from est"),
              "3,0,0,0,0,0");
}

TEST_F(QuantidadesEstoque, DivergentQuantitiesAreWrittenAsEachRowIsPostedAndAnOpenEditIsDropped)
{
    kv::MostraTela(QStringLiteral("TFormMnQtdeDiverg"));
    TFormMnQtdeDiverg *f = FormMnQtdeDiverg;
    ASSERT_NE(f, nullptr);
    TQuery &q = f->QQtdeDiverg;
    QStringList produtos;
    // Walks the query from first to last to list what the grid holds; product 500, which has no
    // segment, does not appear.
    for (q.First(); !q.Eof(); q.Next())
        produtos << q.FieldByName("estprocod")->AsString() + " " + q.FieldByName("descrição")->AsString();
    EXPECT_EQ(produtos, QStringList({"100 CEREAIS MARCA UM FARDO", "200 CEREAIS MARCA UM SACO"}));

    ASSERT_TRUE(q.Locate("estprocod", 100));
    q.Edit();
    // proref cannot be set in this query, so the attempt throws before anything reaches the row.
    EXPECT_THROW(q.FieldByName("proref")->SetAsString("X"), Exception);
    // The comma is the decimal separator, so "4,5" is stored as 4.50; Post writes at once and
    // leaves no updates pending.
    q.FieldByName("estqtdediverg")->SetAsString("4,5");
    q.Post();
    EXPECT_EQ(estoque(100, "estqtdediverg"), "4.50");
    EXPECT_FALSE(q.UpdatesPending());

    // Below 0 is refused by the save, not only by the grid: the free stock
    // would rise by it.
    q.Edit();
    q.FieldByName("estqtdediverg")->SetAsInteger(-50);
    try {
        q.Post();
        ADD_FAILURE() << "posted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "A quantidade não pode ser menor que zero.");
    }
    // Cancel drops the refused edit and leaves edit state, and the stored 4.50 is unchanged.
    q.Cancel();
    EXPECT_EQ(estoque(100, "estqtdediverg"), "4.50");
    // The same rule holds when GravaQuantidadePendente is called directly: -2 throws and the
    // pending 3 stays.
    EXPECT_THROW(kv::GravaQuantidadePendente(100, 10, -2, std::nullopt), Exception);
    EXPECT_EQ(estoque(100, "estqtdepend"), "3.00");

    ASSERT_TRUE(q.Locate("estprocod", 200));
    q.Edit();
    q.FieldByName("estqtdediverg")->SetAsInteger(7);
    // Closing with an open edit on product 200 discards it; after the deferred delete the global
    // is null and the stored value is still 0.00.
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormMnQtdeDiverg, nullptr);
    EXPECT_EQ(estoque(200, "estqtdediverg"), "0.00");
    // Only company 10's rows.
    EXPECT_EQ(noBanco("select estqtdediverg from est where estempparcod = 20"), "0");
}

// The list was read with no rice divergent; meanwhile another workstation
// (the invoicing giving units to divergence) made it 3. The 2,5 typed here
// would undo those 3: refused, the other's figure kept, and the message
// names the figure now.
TEST_F(QuantidadesEstoque, ADivergentQuantityChangedElsewhereSinceTheListWasReadIsNotWrittenOver)
{
    kv::MostraTela(QStringLiteral("TFormMnQtdeDiverg"));
    TQuery &q = FormMnQtdeDiverg->QQtdeDiverg;
    ASSERT_TRUE(q.Locate("estprocod", 100));
    // outraEstacao gives a second connection, so this update is committed apart from the screen's
    // own session.
    const auto outra = outraEstacao();
    outra->Execute(QStringLiteral("update est set estqtdediverg = 3 where estprocod = 100 and estempparcod = 10"));
    q.Edit();
    q.FieldByName("estqtdediverg")->SetAsString("2,5");
    try {
        q.Post();
        ADD_FAILURE() << "posted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "A quantidade divergente do produto 100 foi alterada em outra estação desde que esta "
                               "tela a leu (agora 3,00). Nada foi gravado: feche e abra a tela para digitar sobre a "
                               "quantidade atual.");
    }
    EXPECT_EQ(estoque(100, "estqtdediverg"), "3.00");
    EXPECT_FALSE(vuzov->InTransaction());
    // Read again, the figure is written over what is there now.
    FormMnQtdeDiverg->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kv::MostraTela(QStringLiteral("TFormMnQtdeDiverg"));
    TQuery &outraVez = FormMnQtdeDiverg->QQtdeDiverg;
    ASSERT_TRUE(outraVez.Locate("estprocod", 100));
    outraVez.Edit();
    outraVez.FieldByName("estqtdediverg")->SetAsString("2,5");
    outraVez.Post();
    EXPECT_EQ(estoque(100, "estqtdediverg"), "2.50");
}

} // namespace
