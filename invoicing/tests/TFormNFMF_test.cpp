// The manifest invoice screen: the sale type fixed once items exist, the
// items typed with quantity and unit value, and the deletion of items,
// history and header together.

#include "invoicing/maintenance/TDMNotaManifesto.h"
#include "invoicing/maintenance/TFormNFMF.h"
#include "core/tests/ApoioBusca.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TelaManifesto : ::testing::Test, kv::test::BancoFaturamento {
    TDMNotaManifesto dm;
    TFormNFMF *f = nullptr;

    TelaManifesto()
    {
        // Both partners are inserted before the form is created, so they are already in the table
        // for anything the form reads while it opens. After New, sale type 0 leads to partner 1
        // and sale type 1 leads to partner 2.
        tdb.exec(QStringLiteral("insert into par (parcod, pardes, parfan, parsit) values (1, 'VENDAS NO ESTADO', 'E', "
                                "'A'), (2, 'VENDAS FORA DO ESTADO', 'F', 'A')"));
        f = new TFormNFMF;
        // The form is shown and activated because later tests check focus and send key events, and
        // those only reach an active window.
        kv::test::showActive(f);
    }
    // The form is deleted in the destructor body, which runs before the members are destroyed, so
    // the form is gone before the data module it reads from.
    ~TelaManifesto() override { delete f; }

    // Setting the index is followed by an explicit call to the click handler, so the partner and
    // CFOP switch runs whether or not setting the index triggers it.
    void tipo(int indice)
    {
        f->RadioGroup1->SetItemIndex(indice);
        f->RadioGroup1Click(nullptr);
    }
    // Typing a code and then leaving the field is what drives the product lookup, the search
    // dialog and the prompt for an item already in the grid, since all of these happen in
    // Edit1Exit.
    void produto(const char *codigo)
    {
        f->Edit1->SetText(QString::fromLatin1(codigo));
        f->Edit1Exit(nullptr);
    }
    // Returns a header field as text, for example "1" for nfparcod right after New.
    QString campo(const char *nome) const { return dm.QueryNFMF.FieldByName(QString::fromLatin1(nome))->AsString(); }
    QString gravado() const
    {
        // Header, items and history are counted in one query, so a single string comparison checks
        // all three tables at once.
        return valor("select (select count(*) from nf) || ' nf, ' || (select count(*) from nfi) || ' nfi, ' || "
                     "(select count(*) from nfs) || ' nfs'");
    }
    // A manifest of product 1 (3 at 12,50) numbered 700, saved.
    void gravaManifesto()
    {
        f->tbNovo->Click();
        dm.QueryNFMF.FieldByName(QStringLiteral("nfnum"))->SetValue(700);
        dm.QueryNFMF.FieldByName(QStringLiteral("nfdemi"))->SetValue(QDate::currentDate());
        produto("1");
        f->Edit2->SetText(QStringLiteral("3"));
        // The unit value is typed with a comma as the decimal separator; 3 × 12,5 is the 37.5 that
        // the deletion test later reads back from nfivt.
        f->Edit3->SetText(QStringLiteral("12,5"));
        f->AdicionaItem();
        f->tbGravar->Click();
    }
};

// While the manifest has no items, the sale type can be changed back and forth. Once an item
// exists, the sale type is locked, and the item copies the CFOP that was in effect when it was
// added.
TEST_F(TelaManifesto, SaleTypeChoosesPartnerAndCFOPUntilTheFirstItem)
{
    f->tbNovo->Click();
    EXPECT_EQ(campo("nfparcod"), "1");
    EXPECT_EQ(f->EditCFOP->Text(), "5104");
    tipo(1);
    EXPECT_EQ(campo("nfparcod"), "2");
    EXPECT_EQ(f->EditCFOP->Text(), "6104");
    EXPECT_EQ(f->EditCliDes->Text(), "VENDAS FORA DO ESTADO");

    produto("1");
    f->Edit2->SetText(QStringLiteral("3"));
    f->Edit3->SetText(QStringLiteral("12,5"));
    f->AdicionaItem();
    ASSERT_EQ(dm.QueryNFIMF.RecordCount(), 1);
    EXPECT_EQ(dm.QueryNFIMF.FieldByName(QStringLiteral("nfivt"))->AsDecimal(), kv::Decimal::fromString(u"37.5"));
    EXPECT_EQ(dm.QueryNFIMF.FieldByName(QStringLiteral("nfigtcfopcod"))->AsString(), "6104");
    // After the item is added, the product code is cleared so the next item can be typed straight
    // away.
    EXPECT_TRUE(f->Edit1->Text().isEmpty());

    tipo(0);
    // Going back to type 0 is refused once an item exists: the radio group is set back to index 1,
    // and neither the partner nor the CFOP changes.
    EXPECT_EQ(f->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(campo("nfparcod"), "2");
    EXPECT_EQ(f->EditCFOP->Text(), "6104");

    // The same product again offers the item to alter, shown by unit value.
    {
        // Typing a product that is already in the grid asks what to do with it; choosing Alterar
        // loads the item back into the panel, and the unit value is shown with two decimals (12,5
        // becomes 12,50).
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        produto("1");
    }
    EXPECT_EQ(f->Edit2->Text(), "3");
    EXPECT_EQ(f->Edit3->Text(), "12,50");
}

// The product code takes a reference, a search for an unknown code and
// the search button; a cancelled search adds nothing to the panel.
TEST_F(TelaManifesto, ProductByReferenceSearchOrButton)
{
    // With a reference set on product 1, typing that reference resolves to code 1 and fills in the
    // description.
    tdb.exec(QStringLiteral("update pro set proref = 'ARZ' where procod = 1"));
    f->tbNovo->Click();

    produto("ARZ");
    EXPECT_EQ(f->Edit1->Text(), "1");
    EXPECT_FALSE(f->EditProDes->Text().isEmpty());
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // A code that is not a number and matches no reference gives a warning and leaves the code
        // field empty.
        produto("XYZ");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), "Refência não cadastrada.");
        EXPECT_TRUE(f->Edit1->Text().isEmpty());
    }
    {
        kv::ModalScript script;
        // An unknown numeric code opens the product search instead of a warning; choosing product
        // 2 fills the code, the sub-segment and the description.
        script.answer(apoiobusca::escolhe(QStringLiteral("procod"), 2));
        produto("99");
    }
    EXPECT_EQ(f->Edit1->Text(), "2");
    EXPECT_EQ(f->EditSubSeg->Text(), "201");
    EXPECT_TRUE(f->EditProDes->Text().startsWith(QLatin1String("FEIJAO TIO")));
    {
        // The code field is cleared first, so the test can show that cancelling the search leaves
        // the description and sub-segment empty.
        f->Edit1->Clear();
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        produto("98");
        EXPECT_TRUE(f->EditProDes->Text().isEmpty());
        EXPECT_TRUE(f->EditSubSeg->Text().isEmpty());
    }
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("procod"), 3));
        // The search button opens the same search dialog, and choosing product 3 here leads to an
        // item whose unit is CX.
        f->bbPro->Click();
    }
    EXPECT_EQ(f->Edit1->Text(), "3");
    f->Edit2->SetText(QStringLiteral("2"));
    f->Edit3->SetText(QStringLiteral("4"));
    f->AdicionaItem();
    ASSERT_EQ(dm.QueryNFIMF.RecordCount(), 1);
    EXPECT_EQ(dm.QueryNFIMF.FieldByName(QStringLiteral("nfipuveun"))->AsString(), "CX");

    // Space in the code opens the same search.
    f->Edit1->SetFocus();
    bool abriu = false;
    {
        kv::ModalScript script;
        // The flag is only set if the search form actually appears, which proves that pressing
        // Space opened it; after the cancel, the code field is still empty.
        script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &) { abriu = true; }));
        kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    }
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(f->Edit1->Text().isEmpty());
}

// Outside an insertion neither the button nor the grid fill the panel.
TEST_F(TelaManifesto, GridDoubleClickBringsTheItemBackToBeDeleted)
{
    // After saving, the screen is browsing rather than inserting. A double-click on the grid then
    // fills nothing, and the button opens no dialog, which is why the script records nothing
    // shown.
    gravaManifesto();
    f->DBGrid2DblClick(nullptr);
    EXPECT_TRUE(f->Edit1->Text().isEmpty());
    {
        kv::ModalScript script;
        f->bbPro->Click();
        EXPECT_TRUE(script.shown().empty());
    }

    f->tbNovo->Click();
    dm.QueryNFMF.FieldByName(QStringLiteral("nfnum"))->SetValue(701);
    produto("1");
    f->Edit2->SetText(QStringLiteral("1"));
    f->Edit3->SetText(QStringLiteral("2"));
    f->AdicionaItem();
    produto("3");
    f->Edit2->SetText(QStringLiteral("1"));
    f->Edit3->SetText(QStringLiteral("5"));
    f->AdicionaItem();
    ASSERT_EQ(dm.QueryNFIMF.RecordCount(), 2);
    // The grid row is placed on product 3 first, because the double-click loads whichever item is
    // current.
    ASSERT_TRUE(dm.QueryNFIMF.Locate(QStringLiteral("nfipprocod"), 3));
    f->DBGrid2DblClick(nullptr);
    EXPECT_EQ(f->Edit1->Text(), "3");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        // Leaving the code field with a product already listed asks again; pressing Excluir and
        // then confirming with Sim removes that item and empties the panel.
        f->Edit1Exit(nullptr);
    }
    ASSERT_EQ(dm.QueryNFIMF.RecordCount(), 1);
    EXPECT_EQ(dm.QueryNFIMF.FieldByName(QStringLiteral("nfipprocod"))->AsInteger(), 1);
    EXPECT_TRUE(f->Edit1->Text().isEmpty());
}

// Typed as a user would: the unit value takes no minus and one decimal
// separator, and its Enter adds the item instead of moving on; leaving the
// entry panel empties it. The tax block shows the module's totals and
// cannot be typed in.
TEST_F(TelaManifesto, KeyboardEntryOfAnItemAndTheReadOnlyTaxBlock)
{
    f->tbNovo->Click();
    produto("1");
    f->Edit2->SetText(QStringLiteral("3"));
    f->Edit3->SetFocus();
    // Each key is filtered as it is typed. The minus is dropped, the '.' becomes the comma, and
    // the later comma is refused as a second separator. So "-12.5,3" ends up as "12,53".
    kv::test::type(QStringLiteral("-12.5,3"));
    EXPECT_EQ(f->Edit3->Text(), "12,53");
    // Pressing Enter in the unit value adds the item, 3 × 12,53 = 37,59, and puts focus back on
    // the code field for the next product.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(dm.QueryNFIMF.RecordCount(), 1);
    EXPECT_EQ(dm.QueryNFIMF.FieldByName(QStringLiteral("nfivt"))->AsDecimal(), kv::Decimal::fromString(u"37.59"));
    EXPECT_TRUE(f->Edit1->hasFocus());

    dm.QueryNFMF.FieldByName(QStringLiteral("nfnum"))->SetValue(702);
    dm.QueryNFMF.FieldByName(QStringLiteral("nfdemi"))->SetValue(QDate::currentDate());
    f->tbGravar->Click();
    // The products edit is not a public member, so it is found by its object name; its text must
    // match the display text of nfvp.
    auto *produtos = f->findChild<TDBEdit *>(QStringLiteral("DBEditProdutos"));
    ASSERT_NE(produtos, nullptr);
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfvp"))->AsDecimal(), kv::Decimal::fromString(u"37.59"));
    EXPECT_EQ(produtos->Text(), dm.QueryNFMF.FieldByName(QStringLiteral("nfvp"))->DisplayText());
    for (TDBEdit *e : f->GroupBoxImposto->findChildren<TDBEdit *>()) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_TRUE(e->isReadOnly());
    }
    // The count pins the tax block at eleven edits, so any edit added to it must also be read-only
    // for this test to pass.
    EXPECT_EQ(f->GroupBoxImposto->findChildren<TDBEdit *>().size(), 11);

    f->tbNovo->Click();
    produto("2");
    f->Edit2->SetText(QStringLiteral("4"));
    f->Edit2->SetFocus();
    // Focus goes from the quantity field to a field outside the entry panel. processEvents
    // delivers the focus change, and all four panel edits are then cleared.
    f->DBEditNum->SetFocus();
    QCoreApplication::processEvents();
    for (TEdit *e : {f->Edit1, f->EditProDes, f->Edit2, f->Edit3})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
}

TEST_F(TelaManifesto, MissingQuantityOrValueAddsNothing)
{
    f->tbNovo->Click();
    struct Caso {
        const char *produto, *qtde, *valor, *aviso;
    };
    // The cases follow the order of the checks: product, then quantity, then value, then parsing
    // the value. Each case shows exactly one warning and adds no item. A quantity of 0 counts as
    // missing.
    for (const Caso &c : {Caso{"", "3", "1", "Informe o Produto!"}, Caso{"1", "0", "1", "Informe a Quantidade!"},
                          Caso{"1", "2", "0", "Informe o valor!"},
                          Caso{"1", "2", "x", "Valor inválido para o campo \"Valor Unitário\"."}}) {
        SCOPED_TRACE(c.aviso);
        // An empty product code skips the lookup, so the first case keeps the code field that New
        // left empty.
        if (*c.produto)
            produto(c.produto);
        f->Edit2->SetText(QString::fromLatin1(c.qtde));
        f->Edit3->SetText(QString::fromLatin1(c.valor));
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->AdicionaItem();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), QString::fromUtf8(c.aviso));
        EXPECT_EQ(dm.QueryNFIMF.RecordCount(), 0);
    }
}

// The dates are checked against the moment the manifest was entered; the
// warnings leave the typed values in place.
TEST_F(TelaManifesto, DatesAfterTheEntryOrLeavingBeforeIssueAreWarned)
{
    struct Caso {
        int emissao, saida; // days from the entry date
        const char *aviso;
    };
    const Caso casos[] = {
        {0, 0, ""},
        {1, 1, "A data de emissão não pode ser posterior à data atual."},
        {0, -1, "A data de saída não pode ser anterior à data de emissão."},
        {0, 2, "A data de saída não pode ser posterior à data atual."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.aviso);
        f->tbNovo->Click();
        // The dates are taken relative to nfdlan, which New sets, rather than to the system clock,
        // so each case is measured from the same moment the screen uses.
        const QDate hoje = dm.QueryNFMF.FieldByName(QStringLiteral("nfdlan"))->AsDateTime().date();
        dm.QueryNFMF.FieldByName(QStringLiteral("nfdemi"))->SetValue(hoje.addDays(c.emissao));
        dm.QueryNFMF.FieldByName(QStringLiteral("nfdsai"))->SetValue(hoje.addDays(c.saida));
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->DBEdit6Exit(nullptr);
        // The departure-date check runs only when the issue date is valid, so each case brings up
        // at most one warning, which the single OK answers.
        if (c.emissao == 0)
            f->DBEdit7Exit(nullptr);
        EXPECT_EQ(script.shown().empty() ? QString() : script.shown()[0].text.section(u'\n', 1),
                  QString::fromUtf8(c.aviso));
        EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfdsai"))->AsDate(), hoje.addDays(c.saida));
        // Cancelling the insert discards the header before the next case presses New again.
        dm.QueryNFMF.Cancel();
    }
}

TEST_F(TelaManifesto, DeletionRemovesItemsHistoryAndHeaderTogether)
{
    gravaManifesto();
    ASSERT_EQ(gravado(), "1 nf, 1 nfi, 1 nfs");
    EXPECT_EQ(valor("select trim_scale(nfivt) from nfi"), "37.5");

    // The last statement fails: the two before it are undone with it.
    tdb.exec(QStringLiteral("create function f_nao_exclui() returns trigger language plpgsql as $$ begin raise "
                            "exception 'recusada'; end $$; create trigger nf_nao_exclui before delete on nf for each "
                            "row execute function f_nao_exclui()"));
    {
        kv::ModalScript script;
        // Two dialogs come up: the confirmation, answered with Sim, and then the error,
        // acknowledged with OK.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text.section(u'\n', 1), "Ocorreu erro ao tentar excluir nota.");
    }
    EXPECT_EQ(gravado(), "1 nf, 1 nfi, 1 nfs");

    tdb.exec(QStringLiteral("drop trigger nf_nao_exclui on nf"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->tbExcluir->Click();
    }
    EXPECT_EQ(gravado(), "0 nf, 0 nfi, 0 nfs");
    // With the trigger dropped, the same deletion removes all three rows and leaves the header
    // dataset empty.
    EXPECT_TRUE(dm.QueryNFMF.IsEmpty());
}

TEST_F(TelaManifesto, DeletionSparesACancelledInvoiceOfTheSameNumber)
{
    gravaManifesto();
    // A cancelled manifest of the same number, series and partner, with its
    // item and its history.
    tdb.exec(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) select 990, nfempparcod, "
        "nfparcod, nfnum, nfserie, 'EX', nfopnfcod from nf; insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, "
        "nfivt) values (990, 2, 201, 1, 9); insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, "
        "nfsnfsta, nfsdhi, nfsparcod) select nfempparcod, nfparcod, nfnum, nfserie, 'EX', now(), 101 from nf where "
        "nfcod = 990"));
    ASSERT_EQ(gravado(), "2 nf, 2 nfi, 2 nfs");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->tbExcluir->Click();
    }
    // The typed manifest goes with its item; the cancelled one keeps its
    // item and the history of the number.
    EXPECT_EQ(valor("select string_agg(nfcod || nfsta, ',') from nf"), "990EX");
    EXPECT_EQ(valor("select string_agg(nfinfcod::text, ',') from nfi"), "990");
    // The history count stays at two, so neither history row is removed while a cancelled note
    // shares the number, series and partner.
    EXPECT_EQ(valor("select count(*) from nfs"), "2");
}

} // namespace
