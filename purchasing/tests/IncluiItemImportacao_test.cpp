// The add-item dialog of import documents, headless: the OK checks in their
// order, the CFOP origin by the supplier's state, a product typed by code,
// reference or barcode, a product already among the document's items, the
// CFOP and CST suggested from the supplier's latest entry, and Cancel and
// Esc leaving it unconfirmed.

#include "purchasing/import/IncluiItemImportacao.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/import/TFormNFImportacaoIncluiItem.h"
#include "purchasing/import/TFormPropImportacaoIncluiItem.h"
#include "purchasing/tests/ApoioProposta.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

// Fixture joining a gtest test with the BancoProposta database; the QPII dataset of the proposal
// screen is the item list that every dialog here receives.
struct DialogoItemImportacao : ::testing::Test, kv::test::BancoProposta {
    kv::test::PropostaTela proposta;

    DialogoItemImportacao()
    {
        // Adds supplier 41 in a municipality of state 'EX', CST 100, and CFOP 3102 with origin
        // 'F'. preenche types these codes, and the origin test expects 'F' for supplier 41.
        tdb.exec(
            "insert into mun (muncod, mundes, munufsigla) values (3, 'EXTERIOR', 'EX'); "
            "insert into par (parcod, pardes, parsit, parmuncod, parpaiscod) values (41, 'OVERSEAS LTD', 'A', "
            "3, 249); insert into forn (forparcod) values (41); insert into cst (cstcod, cstorigem, csttributacao) "
            "values ('100', '1', 'ESTRANGEIRA TRIBUTADA'); insert into cfop (cfopcod, cfopdes, cfopnat, "
            "cfoporig) values (3102, 'COMPRA DO EXTERIOR', 'E', 'F');");
    }
    // Every field filled as the checks want them.
    static void preenche(TFormIncluiItemImportacao &d)
    {
        // Product 2, packaging 21 and multiplier 10 are what the lookup test reads back for beans,
        // so a filled dialog matches a real product. The CST and CFOP are the rows the constructor
        // adds.
        const std::pair<TEdit *, const char *> textos[] = {
            {d.EditProCod, "2"},        {d.EditUveCod, "21"},        {d.EditMult, "10"},
            {d.EditCST, "100"},         {d.EditCFOP, "3102"},        {d.EditCSTIPI, "00"},
            {d.EditCSTPisCofins, "50"}, {d.EditDICodExport, "EXP1"}, {d.EditDILocal, "SANTOS"}};
        for (const auto &[e, t] : textos)
            e->SetText(QString::fromLatin1(t));
        // The index is looked up in the same list the combo offers, so it follows that list's
        // order instead of a fixed position.
        d.cbDIUF->SetItemIndex(kv::UFsDesembaraco().indexOf(QStringLiteral("SP")));
        // A real date in day/month/year form. The last check refuses 31/02 written the same way.
        d.EditDIDtDesemb->SetText(QStringLiteral("28/11/2026"));
    }
    // Text of the last message shown, from its second line on, so comparisons skip the first line
    // and see only the body.
    QString corpo(const kv::ModalScript &s) const { return s.last().text.section(QLatin1Char('\n'), 1); }
};

TEST_F(DialogoItemImportacao, OkChecksInOrderNamingAndFocusingTheFirstEmptyControl)
{
    // The second argument is the supplier, as the origin test shows by varying it. Supplier 40 is
    // one whose origin is 'F'.
    TFormPropImportacaoIncluiItem d(10, 40, &proposta.dm.QPII);
    // The dialog is shown and active so that QApplication::focusWidget can report where a refusal
    // put the focus.
    kv::test::showActive(&d);
    // One row per check, in the order the dialog makes them. Each lambda empties its control and
    // returns it for the focus check.
    const struct {
        std::function<QWidget *(TFormIncluiItemImportacao &)> esvazia;
        const char *mensagem;
    } casos[] = {
        {[](auto &d) {
             d.EditProCod->Clear();
             return d.EditProCod;
         },
         "Informe o Produto"},
        {[](auto &d) {
             // The packaging is emptied with "0", not with no text, because a zero code counts as
             // not informed.
             d.EditUveCod->SetText("0");
             return d.EditUveCod;
         },
         "Informe a Embalagem"},
        {[](auto &d) {
             d.EditMult->Clear();
             return d.EditMult;
         },
         "Informe o Multiplicador"},
        {[](auto &d) {
             d.EditCST->Clear();
             return d.EditCST;
         },
         "Informe a CST de ICMS"},
        {[](auto &d) {
             d.EditCFOP->Clear();
             return d.EditCFOP;
         },
         "Informe o CFOP"},
        {[](auto &d) {
             d.EditCSTIPI->Clear();
             return d.EditCSTIPI;
         },
         "Informe a CST de IPI"},
        {[](auto &d) {
             d.EditCSTPisCofins->Clear();
             return d.EditCSTPisCofins;
         },
         "Informe a CST de Pis/Cofins"},
        {[](auto &d) {
             d.EditDICodExport->Clear();
             return d.EditDICodExport;
         },
         "Informe o Código da Exportação"},
        {[](auto &d) {
             // Index -1 leaves the combo with no state chosen.
             d.cbDIUF->SetItemIndex(-1);
             return d.cbDIUF;
         },
         "Informe a UF de desembaraço aduaneiro"},
        {[](auto &d) {
             d.EditDILocal->Clear();
             return d.EditDILocal;
         },
         "Informe o Local de desembaraço aduaneiro"},
        {[](auto &d) {
             // An empty text is no date, and it is refused like the invalid day below.
             d.EditDIDtDesemb->SetText(QString());
             return d.EditDIDtDesemb;
         },
         "Informe a Data de desembaraço aduaneiro"},
    };
    // Answers the message boxes. Each result call queues the answer for one box, so the queue
    // holds one answer per expected refusal.
    kv::ModalScript script;
    const int n = int(std::size(casos));
    // For case i the dialog is refilled, then controls i to n-1 are emptied from the last one
    // back. Only message i may appear, so no later check can run before check i. With i = 0 all
    // eleven are empty and the product message must still come first.
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(casos[i].mensagem);
        preenche(d);
        // This control and every later one empty: the first is named.
        for (int j = n - 1; j > i; --j)
            casos[j].esvazia(d);
        QWidget *controle = casos[i].esvazia(d);
        script.result(1);
        // bbImprExtPro is the button that runs the OK checks.
        d.bbImprExtPro->Click();
        EXPECT_EQ(corpo(script), QString::fromUtf8(casos[i].mensagem));
        // The packaging code is hidden: nothing can take the focus there.
        if (controle->isVisible())
            EXPECT_EQ(QApplication::focusWidget(), controle);
        // A refusal never confirms the dialog.
        EXPECT_FALSE(d.Confirmado);
    }
    // A day the calendar does not have is no date either.
    preenche(d);
    // 31/02 is not empty but is no calendar date, and it draws the same message as an empty date.
    d.EditDIDtDesemb->SetText(QStringLiteral("31/02/2026"));
    script.result(1);
    d.bbImprExtPro->Click();
    EXPECT_EQ(corpo(script), "Informe a Data de desembaraço aduaneiro");
    EXPECT_FALSE(d.Confirmado);
    // With everything filled the click confirms. No answer is queued for it, and remaining() of 0
    // shows that each of the twelve queued answers was taken by one refusal.
    preenche(d);
    d.bbImprExtPro->Click();
    EXPECT_TRUE(d.Confirmado);
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(DialogoItemImportacao, OkRefusesAProductOrPackagingCodeThatIsNoWholeNumber)
{
    // "1,2" passed as a number above zero and the item took code 0.
    TFormPropImportacaoIncluiItem d(10, 40, &proposta.dm.QPII);
    kv::test::showActive(&d);
    // A pointer to member lets one loop write into either edit of the dialog.
    const struct {
        TEdit *TFormIncluiItemImportacao::*campo;
        const char *texto, *mensagem;
    } casos[] = {
        {&TFormIncluiItemImportacao::EditProCod, "1,2", "Informe o Produto"},
        {&TFormIncluiItemImportacao::EditProCod, "2.5", "Informe o Produto"},
        {&TFormIncluiItemImportacao::EditUveCod, "1,2", "Informe a Embalagem"},
    };
    kv::ModalScript script;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.mensagem) + " " + c.texto);
        // preenche runs before each case, so only the one edit differs from a fully valid dialog.
        preenche(d);
        (d.*c.campo)->SetText(QString::fromLatin1(c.texto));
        script.result(1);
        d.bbImprExtPro->Click();
        EXPECT_EQ(corpo(script), QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(d.Confirmado);
    }
}

// Only the supplier changes between the dialogs. Supplier 41 is the one the fixture places in
// state 'EX', and it shares origin 'F' with supplier 40.
TEST_F(DialogoItemImportacao, TheCFOPOriginFollowsTheSupplierState)
{
    const struct {
        int fornecedor;
        const char *origem;
    } casos[] = {{20, "E"}, {21, "I"}, {40, "F"}, {41, "F"}};
    for (const auto &c : casos) {
        TFormPropImportacaoIncluiItem d(10, c.fornecedor, &proposta.dm.QPII);
        EXPECT_EQ(d.OrigemCFOP(), c.origem) << c.fornecedor;
    }
}

// Each case builds a fresh dialog, sets the lookup mode through bbPro's caption, and calls the
// exit handler directly, as leaving the field would.
TEST_F(DialogoItemImportacao, ACodeReferenceOrBarcodeBecomesTheProductWithItsPackaging)
{
    const struct {
        const char *modo, *digitado, *produto, *embalagem, *mult;
    } casos[] = {
        {"Pro.", "0002", "2", "21", "10"},
        {"Ref.", "FJN", "2", "21", "10"},
        {"C.B.", "7890000000031", "2", "21", "10"},
    };
    kv::ModalScript script;
    for (const auto &c : casos) {
        TFormPropImportacaoIncluiItem d(10, 40, &proposta.dm.QPII);
        kv::test::showActive(&d);
        // The caption chooses how the typed text is read: as a product code, a reference or a
        // barcode.
        d.bbPro->SetCaption(QString::fromLatin1(c.modo));
        d.EditProCod->SetText(QString::fromLatin1(c.digitado));
        d.EditProCodExit(d.EditProCod);
        // "0002" comes back as "2": the typed text is replaced by the found product's code.
        EXPECT_EQ(d.EditProCod->Text(), c.produto) << c.modo;
        EXPECT_EQ(d.EditUveCod->Text(), c.embalagem) << c.modo;
        EXPECT_EQ(d.EditProDes->Text(), "FEIJAO") << c.modo;
        EXPECT_EQ(d.EditUveDes->Text(), "FARDO 10X1KG") << c.modo;
        EXPECT_EQ(d.EditMult->Text(), c.mult) << c.modo;
        // The proposal suggests no CFOP: it has no operation.
        EXPECT_EQ(d.EditCFOP->Text(), "") << c.modo;
    }
    // No lookup showed any message box.
    EXPECT_EQ(script.shown().size(), 0u);
}

TEST_F(DialogoItemImportacao, AProductAlreadyListedAsksWhetherToAlterIt)
{
    // The test edits the items of a new proposal. The last item holds product 2 and the first
    // holds product 1, as both halves read back.
    proposta.nova();
    TQuery &itens = proposta.dm.QPII;
    itens.Last();
    itens.Edit();
    kv::test::PropostaTela::define(itens, {{"piicstcod", "100"},
                                           {"piicfopcod", 3102},
                                           {"piicstipicod", "00"},
                                           {"piicstpiscofinscod", "50"},
                                           {"piiimpcodexportador", "EXP9"},
                                           {"piiimpufdesembaraco", "PR"},
                                           {"piiimplocaldesembaraco", "PARANAGUA"},
                                           {"piiimpdtdesembaraco", QDate(2026, 11, 20)}});
    itens.Post();
    // The cursor starts on the first item, so a move to product 2 shows in piiprocod afterwards.
    itens.First();
    kv::ModalScript script;
    {
        TFormPropImportacaoIncluiItem d(10, 40, &itens);
        // The answer is queued before the exit handler asks the question.
        script.press("&Sim");
        d.EditProCod->SetText(QStringLiteral("2"));
        d.EditProCodExit(d.EditProCod);
        EXPECT_EQ(corpo(script), QString::fromUtf8("produto já inserido, deseja alterar?"));
        // Answering yes loads the existing item's values into the dialog and leaves the dataset on
        // that item.
        EXPECT_EQ(d.EditCFOP->Text(), "3102");
        EXPECT_EQ(d.EditDICodExport->Text(), "EXP9");
        EXPECT_EQ(d.cbDIUF->Text(), "PR");
        EXPECT_EQ(d.EditDILocal->Text(), "PARANAGUA");
        EXPECT_EQ(d.EditDIDtDesemb->Text(), "20/11/2026");
        EXPECT_EQ(itens.FieldByName("piiprocod")->AsInteger(), 2);
    }
    {
        TFormPropImportacaoIncluiItem d(10, 40, &itens);
        // The earlier yes left the cursor on product 2, so it is put back on the first item.
        itens.First();
        script.press(QString::fromUtf8("&Não"));
        d.EditProCod->SetText(QStringLiteral("2"));
        d.EditProCodExit(d.EditProCod);
        // Answering no empties the product and everything filled from it, and the cursor stays on
        // product 1.
        EXPECT_EQ(d.EditProCod->Text(), "");
        EXPECT_EQ(d.EditProDes->Text(), "");
        EXPECT_EQ(d.EditMult->Text(), "");
        EXPECT_EQ(d.EditCFOP->Text(), "");
        EXPECT_EQ(itens.FieldByName("piiprocod")->AsInteger(), 1);
    }
    // Each of the two queued answers was used by one question.
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(DialogoItemImportacao, TheInvoiceDialogSuggestsFromTheLatestLiveEntryUnderTheSameOperation)
{
    // Beans from Alimentos: the live purchase of November under operation
    // 1 ('G', 'CO'); a later one deleted, and a later one under a return
    // (another status and type) are passed over.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values
  (701, 10, 20, 1, '1', 'NA', 1, '2026-11-10'), (702, 10, 20, 2, '1', 'EX', 1, '2026-11-20'),
  (703, 10, 20, 3, '1', 'NA', 3, '2026-11-25');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod) values
  (701, 2, 21, 1102, '000'), (702, 2, 21, 2102, '010'), (703, 2, 21, 1202, '060');
)");
    // An item set that opens with no row, so product 2 is never already listed and the question
    // cannot appear.
    TQuery itens;
    itens.SetDatabase(vuzov);
    itens.SQL.SetText(QStringLiteral("select * from nfi where nfinfcod = 0"));
    AbreTabela(&itens);
    const struct {
        const char *status, *tipo, *cfop, *cst;
    } casos[] = {{"G", "CO", "1102", "000"}, {"G", "IM", "", ""}};
    for (const auto &c : casos) {
        // The invoice dialog takes the status and the type as well as the item set. Supplier 20 is
        // the supplier of all three entries.
        TFormNFImportacaoIncluiItem d(10, 20, QString::fromLatin1(c.status), QString::fromLatin1(c.tipo), &itens);
        d.EditProCod->SetText(QStringLiteral("2"));
        d.EditProCodExit(d.EditProCod);
        EXPECT_EQ(d.EditCFOP->Text(), c.cfop) << c.tipo;
        EXPECT_EQ(d.EditCST->Text(), c.cst) << c.tipo;
    }
}

TEST_F(DialogoItemImportacao, CancelAndEscLeaveItUnconfirmed)
{
    // with queues, in order, an action for each modal of that type. The first ShowModal gets the
    // Cancel click and the second gets the Esc key.
    kv::ModalScript script;
    script.with<TFormPropImportacaoIncluiItem>([](TFormPropImportacaoIncluiItem &d) {
        preenche(d);
        d.bbCancelar->Click();
    });
    script.with<TFormPropImportacaoIncluiItem>([](TFormPropImportacaoIncluiItem &d) {
        preenche(d);
        // Esc is sent to a field inside the dialog, so the key has to reach the form from a child
        // control.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(), d.EditDILocal);
    });
    // Two modal runs, one per queued action. remaining() of 0 shows both actions were used.
    for (int i = 0; i < 2; ++i) {
        TFormPropImportacaoIncluiItem d(10, 40, &proposta.dm.QPII);
        d.ShowModal();
        EXPECT_FALSE(d.Confirmado) << i;
    }
    EXPECT_EQ(script.remaining(), 0);
}

} // namespace
