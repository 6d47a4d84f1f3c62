// The screens of the stock adjustments, the pending stock, the
// disaggregation and the batch sheet, driven as the user does.

#include "core/GanchosImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/AjusteEstoque.h"
#include "stock/ControleLote.h"
#include "stock/RegistroEstoque.h"
#include "stock/TFormAjusteEst.h"
#include "stock/TFormDesagregacao.h"
#include "stock/TFormManEstPend.h"
#include "stock/TFormProConvert.h"
#include "stock/TFrmCtrlLote.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The body of a shown message: everything after its first line, so tests compare the text without
// that leading line.
QString corpoTela(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Each test starts with the stock screens registered and a counting double under TFormOutrasNFEs.
// Any test whose save hands work to that screen shows up in outrasNotas.
struct TelasEstoque : ::testing::Test, kv::test::BancoContagem {
    TelasEstoque()
    {
        kv::RegistraTelasEstoque();
        // The other outgoing invoices screen is another subsystem's: a
        // recording double stands in for it.
        kv::Tela outras;
        outras.Mostra = [this](const QVariant &) { ++outrasNotas; };
        outras.Existe = [] { return false; };
        kv::RegistraTela(QStringLiteral("TFormOutrasNFEs"), outras);
    }
    ~TelasEstoque() override
    {
        // Deletes every global form the tests may open. Deleting a null pointer does nothing, so
        // forms a test never opened need no check.
        delete FormAjusteEst;
        delete FormManEstPend;
        delete FormDesagregacao;
        delete FormProConvert;
        delete FrmCtrlLote;
        // Runs pending deleteLater requests before the registry is cleared, so no deferred
        // deletion posted during this test runs in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::LimpaRegistroTelas();
    }
    // Opens a screen by its registered class name and returns the global pointer the registry
    // filled, already shown and active.
    template <class T>
    T *abre(const char *classe, T *&instancia)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        kv::test::showActive(instancia);
        return instancia;
    }
    int outrasNotas = 0;
};

// Rice 100 has 100 units, 10 of them used; its box holds 12.
TEST_F(TelasEstoque, AnAdjustmentIsTypedCheckedAtEntrySavedAndThenFinal)
{
    // Company 10's rice is set to 100 in stock with 4 reserved, 3 blocked and 3 pending, so 4 + 3
    // + 3 = 10 used. Packaging 1001 is made unsellable, which leaves only the box 1002 to be
    // picked.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtderes', 4), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 3), teste_estoque(estempparcod, estprocod, 'estqtdepend', 3) from est where estprocod = 100 "
             "and estempparcod = 10; update uve set uvedispven = 'N' where uvecod = 1001");
    TFormAjusteEst *f = abre("TFormAjusteEst", FormAjusteEst);
    {
        kv::ModalScript script;
        script.press("&OK");
        // Saving a new adjustment that holds no items is refused with this message.
        f->tbNovoClick(nullptr);
        f->tbGravarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Informe pelo menos um produto para ajuste.");
    }
    // A reference typed in the mode "Ref." becomes the product's code; its
    // one sellable packaging is taken without a choice.
    f->bbsetaClick(nullptr);
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    f->EditProCod->SetText("A1");
    f->EditProCodExit(nullptr);
    EXPECT_EQ(f->EditProCod->Text(), "100");
    EXPECT_EQ(f->EditUVECod->Text(), "1002");
    EXPECT_EQ(f->EditMult->Text(), "12");
    EXPECT_EQ(QStringList({f->EditEstAtual->Text(), f->EditEstUtilizado->Text()}), QStringList({"100", "10"}));
    f->cbNatureza->SetItemIndex(1);
    f->EditQtde->SetText("8");
    // The nature at index 1 subtracts. Available is 100 − 10 = 90, and 8 boxes of 12 leave 90 − 96
    // = −6 forecast.
    f->RecalculaEstoque();
    EXPECT_EQ(QStringList({f->EditEstDisponivel->Text(), f->EditEstPrevisto->Text()}), QStringList({"90", "-6"}));
    {
        kv::ModalScript script;
        script.press("&OK");
        // A negative forecast makes ArmazenaItem return false. Its message carries the forecast
        // quantity the test looks for.
        EXPECT_FALSE(f->ArmazenaItem());
        EXPECT_TRUE(corpoTela(script.last()).contains("Qtde. Prevista: 4")) << corpoTela(script.last()).toStdString();
    }
    // 7,5 boxes are 7.5 × 12 = 90 units, exactly the 90 available, so the item is stored. The grid
    // gets its row and the product edit clears for the next item.
    f->EditQtde->SetText("7,5");
    EXPECT_TRUE(f->ArmazenaItem());
    EXPECT_EQ(f->DBGrid2->RowCount(), 1);
    EXPECT_TRUE(f->EditProCod->Text().isEmpty());

    f->DBEdit3->SetText("quebra");
    f->DBRadioGroup1->SetItemIndex(1);
    // Saving leaves insertion mode and turns the typed observation to upper case. It takes the 90
    // units out (100 − 90 = 10) and writes one movement besides the TESTE ones the setup wrote.
    f->tbGravarClick(nullptr);
    EXPECT_FALSE(f->Inserindo());
    EXPECT_EQ(f->DBEdit3->Text(), "QUEBRA");
    EXPECT_EQ(estoque(100), "10.00");
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvrotina is distinct from 'TESTE'"), "1");
    // A saved adjustment is final: it can no longer be changed, deleted or saved again, only
    // printed.
    for (TToolButton *b : {f->tbAlterar, f->tbExcluir, f->tbGravar})
        EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(f->tbImprimir->Enabled());
}

// A quantity typed key by key, then Enter: a text that is no number is
// refused naming the field, with the item not stored and the edit as typed
// ("1/2" was stored as 12 boxes, "2x3" as 23, "1e3" as 13, "1O" as 1);
// "17.5" is 17,5 boxes.
TEST_F(TelasEstoque, AnAdjustmentQuantityThatIsNoNumberIsRefusedAsTyped)
{
    // With 1001 unsellable, product 100 lands on box 1002 without a choice, as the ASSERT below
    // requires.
    tdb.exec("update uve set uvedispven = 'N' where uvecod = 1001");
    TFormAjusteEst *f = abre("TFormAjusteEst", FormAjusteEst);
    f->tbNovoClick(nullptr);
    f->EditProCod->SetText("100");
    f->EditProCodExit(nullptr);
    ASSERT_EQ(f->EditUVECod->Text(), "1002");
    // Types the text into the quantity edit as the keyboard would, then presses Enter with its
    // "\r" text. The ASSERTs inside end only this lambda, not the test.
    const auto digita = [f](const char *texto) {
        // Back on the screen once a message is closed, as the desktop does.
        kv::test::showActive(f);
        f->EditQtde->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::activeWindow(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), f->EditQtde);
        // selectAll makes the typed text replace what the edit held, so each case starts from the
        // same empty value.
        f->EditQtde->selectAll();
        kv::test::type(QString::fromUtf8(texto));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, "\r");
    };
    const struct {
        const char *digitado, *mostra;
    } recusados[] = {{"1/2", "1/2"}, {"2x3", "2x3"}, {"1e3", "1e3"}, {"1O", "1O"},
                     {"abc", "abc"}, {"1,5.3", "1,5,3"}, {"10+5", "10+5"}};
    for (const auto &c : recusados) {
        SCOPED_TRACE(c.digitado);
        kv::ModalScript script;
        script.press("&OK");
        digita(c.digitado);
        // Exactly one message per refused text: no second message, and no row stored.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpoTela(script.last()), "Valor inválido para o campo \"Quantidade\".");
        EXPECT_EQ(f->EditQtde->Text(), c.mostra);
        EXPECT_EQ(f->EditProCod->Text(), "100");
        EXPECT_EQ(f->DBGrid2->RowCount(), 0);
    }
    digita("17.5");
    ASSERT_EQ(f->DBGrid2->RowCount(), 1);
    // Column 6 of the grid holds the stored quantity in the comma form.
    EXPECT_EQ(f->DBGrid2->Cells(6, 0), "17,5");
}

// The box of 12: 120 units are 10 boxes, 96 free units are 8.
TEST_F(TelasEstoque, AnAdjustmentRowShowsItsProductAndItsStockInPackages)
{
    // 120 units with 12 reserved, none blocked and 12 pending: 120 − 24 = 96 free. In boxes of 12
    // that is 120 / 12 = 10 in stock and 96 / 12 = 8 free.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 120), teste_estoque(estempparcod, estprocod, 'estqtderes', 12), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdepend', 12) from est where estprocod = 100 "
             "and estempparcod = 10; update uve set uvedispven = 'N' where uvecod = 1001");
    TFormAjusteEst *f = abre("TFormAjusteEst", FormAjusteEst);
    f->tbNovoClick(nullptr);
    f->EditProCod->SetText("100");
    f->EditProCodExit(nullptr);
    ASSERT_EQ(f->EditUVECod->Text(), "1002");
    f->EditQtde->SetText("1");
    ASSERT_TRUE(f->ArmazenaItem());
    ASSERT_EQ(f->DBGrid2->RowCount(), 1);
    QStringList titulos, linha;
    // Columns 7 to 11 are the product and stock columns that follow the quantity in column 6.
    for (int c = 7; c < 12; ++c) {
        titulos << f->DBGrid2->horizontalHeaderItem(c)->text();
        linha << f->DBGrid2->Cells(c, 0);
    }
    EXPECT_EQ(titulos, QStringList({"Descrição", "Referência", "Cod. Barras", "Qtde. Est.", "Qtde. Est. Disp."}));
    EXPECT_EQ(linha, QStringList({"ARROZ", "A1", "7890000001002", "10", "8"}));
    // The figures are the company's: the other company's stock is not shown.
    EXPECT_EQ(kv::DadosItemAjuste(100, 1001, 20).estoque, kv::Decimal(7));
    EXPECT_FALSE(kv::DadosItemAjuste(100, 1001, 30).estoque.has_value());
}

TEST_F(TelasEstoque, PendingQuantitiesAreCheckedWhenTypedAndTheDamageInvoiceMovesNothing)
{
    // 5 pending units of rice at company 10; the new list loads one row for it.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 5) from est where estprocod = 100 and estempparcod = 10");
    TFormManEstPend *f = abre("TFormManEstPend", FormManEstPend);
    f->tbNovoClick(nullptr);
    TQuery &q = f->QueryEst;
    ASSERT_EQ(q.RecordCount(), 1);
    q.Edit();
    q.FieldByName("qtde")->SetAsInteger(6);
    {
        kv::ModalScript script;
        script.press("&OK");
        // Posting 6 over the 5 pending shows the message and aborts with EAbort, so the row stays
        // in edit and the next value can be set without Edit.
        EXPECT_THROW(q.Post(), EAbort);
        EXPECT_EQ(corpoTela(script.last()), "As quantidades não pode ser maior que que as quatidades pendentes do "
                                            "produto.\nPendente: 5\nContagem: 6");
    }
    q.FieldByName("qtde")->SetAsInteger(5);
    q.Post();

    // Index 1 of the destination sends the products to the other outgoing invoices screen. The
    // double counts the call, and the pending 5 stay untouched.
    f->cbEstFim->SetItemIndex(1);
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->tbGravarClick(nullptr);
    }
    EXPECT_EQ(outrasNotas, 1);
    EXPECT_EQ(estoque(100, "estqtdepend"), "5.00");
    EXPECT_FALSE(f->Editando());

    // Released for sale: the pending quantity drops by what was typed; the
    // list keeps what it showed until loaded again.
    f->tbNovoClick(nullptr);
    q.Edit();
    q.FieldByName("qtde")->SetAsInteger(2);
    q.Post();
    // Index 0 releases for sale: 5 − 2 = 3 pending in the database. The query's estqtdepend still
    // reads the 5 loaded earlier.
    f->cbEstFim->SetItemIndex(0);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Produtos liberados com sucesso!");
    }
    EXPECT_EQ(estoque(100, "estqtdepend"), "3.00");
    EXPECT_EQ(q.FieldByName("estqtdepend")->AsInteger(), 5);
    // A release does not call the other invoices screen: the count is still the earlier 1.
    EXPECT_EQ(outrasNotas, 1);
}

// A release refused on its second product (another workstation took its
// pending units meanwhile) releases nothing and keeps the typed quantities;
// the corrected save releases each product once.
TEST_F(TelasEstoque, APendingReleaseIsOneTransactionAndARefusalKeepsWhatWasTyped)
{
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 5) from est where estprocod in (100, 400) and estempparcod = 10");
    TFormManEstPend *f = abre("TFormManEstPend", FormManEstPend);
    f->tbNovoClick(nullptr);
    TQuery &q = f->QueryEst;
    // Finds the product's row and posts the typed quantity into it.
    const auto digita = [&q](int produto, int qtde) {
        ASSERT_TRUE(q.Locate("estprocod", produto));
        q.Edit();
        q.FieldByName("qtde")->SetAsInteger(qtde);
        q.Post();
    };
    digita(100, 3);
    digita(400, 4);
    // After 4 was typed for product 400, its pending quantity drops to 1 behind the screen's back.
    // The save's check against the database then refuses that product.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 1) from est where estprocod = 400 and estempparcod = 10");
    f->cbEstFim->SetItemIndex(0);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "As quantidades não pode ser maior que que as quatidades pendentes do "
                                            "produto.\nPendente: 1\nContagem: 4");
    }
    // Neither product moved: 100 keeps its 5 and 400 its 1, and no pending movement was written.
    EXPECT_EQ(estoque(100, "estqtdepend") + " " + estoque(400, "estqtdepend"), "5.00 1.00");
    EXPECT_EQ(noBanco("select count(*) from estpendmv where estpendmvrotina is distinct from 'TESTE'"), "0");
    EXPECT_TRUE(f->Editando());
    ASSERT_TRUE(q.Locate("estprocod", 100));
    EXPECT_EQ(q.FieldByName("qtde")->AsInteger(), 3);

    // With 400 corrected to 1, the save releases 100 by 3 (5 → 2) and 400 by 1 (1 → 0), with one
    // movement each.
    digita(400, 1);
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Produtos liberados com sucesso!");
    }
    EXPECT_EQ(estoque(100, "estqtdepend") + " " + estoque(400, "estqtdepend"), "2.00 0.00");
    EXPECT_EQ(noBanco("select string_agg(estpendmvprocod || ':' || estpendmvqtde, ' ' order by estpendmvprocod) from "
                      "estpendmv where estpendmvrotina is distinct from 'TESTE'"),
              "100:3 400:1");
    EXPECT_FALSE(f->Editando());
}

TEST_F(TelasEstoque, TheDisaggregationAsksForMarksAndCountsNoneWhenTheUserSaysNo)
{
    // A purchase under operation 1, of nature E, of 4 units of rice 100 at company 10. Rice is set
    // to break into product 200 at 50 %.
    tdb.exec(R"(
        insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values
          (1, 'COMPRA', 'E', 'CO', 'NF', 'GC', 1);
        insert into procorte (procorteprincprocod, procorteitemprocod, procortepercdesag) values (100, 200, 50);
        insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi, nfvl) values
          (1, 10, 600, 101, '1', 'SA', 1, '2026-01-05', 30);
        insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, nficustocompra, nficustoreal,
                         nfinfempparcod) values (1, 1, 100, 1001, 1, 4, 2, 3, 10);
    )");
    TFormDesagregacao *f = abre("TFormDesagregacao", FormDesagregacao);
    ASSERT_EQ(f->QueryFornNF.RecordCount(), 1);
    // 50 % of the 4 purchased units is the 2 shown for product 200.
    EXPECT_EQ(f->QueryProCorte.FieldByName("qtde")->AsString(), "2");
    {
        kv::ModalScript script;
        script.press("&OK");
        // Liberar with no entry marked is refused before any question.
        f->tbLiberarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Marque as entradas que serão desagregadas.");
    }
    f->AlternaMarca();
    {
        kv::ModalScript script;
        // Answering no to the confirmation releases nothing and clears the mark, while the entry
        // stays listed.
        script.press("&Não").press("&OK");
        f->tbLiberarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Notas desagregadas: 0");
    }
    EXPECT_EQ(f->Marcadas(), 0);
    EXPECT_EQ(f->QueryFornNF.RecordCount(), 1);
    f->AlternaMarca();
    {
        kv::ModalScript script;
        // Marked again and confirmed, the entry leaves the list and product 200's stock reaches 7.
        script.press("&Sim").press("&OK");
        f->tbLiberarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Notas desagregadas: 1");
    }
    EXPECT_TRUE(f->QueryFornNF.IsEmpty());
    EXPECT_EQ(estoque(200), "7.00");
}

// Oil 500 is made of rice 100 (12 a unit) and beans 200 (one for one).
TEST_F(TelasEstoque, TheConversionShowsWhatTheFinalProductReceivedInGreenAndEachOriginLostInRed)
{
    // Product 500 draws from 100 with multiplier 12 and from 200 with 1. Loading it fills one grid
    // row per origin and puts the screen in edit.
    tdb.exec("insert into proconvert (proconvertprocod, proconvertmpprocod, proconvertmult) values (500, 100, 12), "
             "(500, 200, 1)");
    TFormProConvert *f = abre("TFormProConvert", FormProConvert);
    f->CarregaProduto(500);
    ASSERT_EQ(f->DBGridProConvert->RowCount(), 2);
    EXPECT_TRUE(f->Editando());
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        // Saving with no quantity typed in any row is refused with this message.
        f->tbGravarClick(nullptr);
        EXPECT_EQ(corpoTela(script.last()), "Informe a quantidade em pelo menos um dos itens");
    }
    // Typing 2 boxes of rice fills column 7 with 2 × 12 = 24, what the final product receives.
    f->DBGridProConvert->SetCells(6, 0, "2");
    EXPECT_EQ(f->DBGridProConvert->Cells(7, 0), "24");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->tbGravarClick(nullptr);
        // The first message shown is the confirmation naming the final product; the last one
        // reports success.
        EXPECT_EQ(corpoTela(script.shown()[0]), "Tem certeza que deseja realizar a conversão de estoque dos produtos "
                                                "listados para o produto :500 OLEO LATA?");
        EXPECT_EQ(corpoTela(script.last()), "Conversão executada com sucesso.");
    }
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabResultado);
    // Only rows with a quantity are listed: beans, left empty, lose nothing and do not appear.
    EXPECT_EQ(f->RichEdit1->Text(), "500 OLEO LATA Recebeu:24\n\n100 ARROZ FARDO Perdeu:2\n");
    QTextCursor c(f->RichEdit1->document());
    // Position 1 lies in the first line, the final product's; one character into the rice line
    // lies in the origin's part.
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0x80, 0));
    c.setPosition(f->RichEdit1->Text().indexOf("100 ARROZ") + 1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
    // The final product's stock rises by the 24 it received.
    EXPECT_EQ(estoque(500), "24.00");
    EXPECT_FALSE(f->Editando());
}

// The sheet's report file follows the item count: 12 items the short one,
// 13 the long one; only outgoing invoices are found.
TEST_F(TelasEstoque, TheBatchSheetPicksItsReportFileByTheItemCount)
{
    // Company 10 gets a city, whose name the printed sheet must carry.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    // Invoice 501 is an outgoing sale (nature S) with 13 items, each with packaging 7000 + n in a
    // segment named CAIXA n. Invoice 5012 is a purchase whose number also starts with 5.
    tdb.exec(R"(
        insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values
          (3, 'VENDA', 'S', 'VE', 'NF', 'GC', 1), (1, 'COMPRA', 'E', 'CO', 'NF', 'GC', 1);
        insert into seg (segcod, segdes) values (1, 'CEREAIS');
        update pro set prosegcod = 1;
        insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi) values
          (1, 10, 600, 501, '1', 'FT', 3, '2026-01-05'), (2, 10, 600, 5012, '1', 'SA', 1, '2026-01-05');
        insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod,
                         nfipprocod, nfipuvessegcod, nfiqtde)
          select 1, n, 100, 7000 + n, 501, '1', 600, 10, 100, 7000 + n, n from generate_series(1, 13) n;
        insert into sseg (ssegcod, ssegdes) select 7000 + n, 'CAIXA ' || n from generate_series(1, 13) n;
    )");
    // The search's parameter is replaced by the pattern '5%', which matches both numbers; only the
    // outgoing 501 comes back.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(nfnum::text, ',') from (")
                      + kv::SqlBuscaControleLote(10).replace(":0", "'5%'") + ") x"),
              "501");
    kv::test::ImpressaoRave impressao;
    TFrmCtrlLote *f = abre("TFrmCtrlLote", FrmCtrlLote);
    // The first pass has 13 items. The delete then cuts the invoice to 12, and each pass reloads
    // the invoice, types a batch, saves and prints.
    for (const int itens : {13, 12}) {
        tdb.exec(QStringLiteral("delete from nfi where nfiseq > %1").arg(itens));
        f->CarregaNota(501, "1", 600, 10);
        f->tbAlterarClick(nullptr);
        f->QueryNFI.Edit();
        f->QueryNFI.FieldByName("nfi_lote")->SetAsString(QStringLiteral("L%1").arg(itens));
        f->QueryNFI.Post();
        f->tbGravarClick(nullptr);
        f->tbImprimirClick(nullptr);
        ASSERT_FALSE(impressao.impressoes.isEmpty());
        // More than 12 items selects CtrlLote2.RAV; 12 or fewer select CtrlLote.RAV.
        EXPECT_EQ(impressao.impressoes.last().arquivo, itens > 12 ? "CtrlLote2.RAV" : "CtrlLote.RAV");
        // Faltam returns those expected texts that the print did not contain, so an empty list
        // means all of them were printed.
        EXPECT_EQ(impressao.Faltam({"Controle de Lote", QStringLiteral("L%1").arg(itens), "CAIXA 12",
                                    "SAO PAULO, "}),
                  QStringList());
    }
    // After the second pass, only the batch typed in it is stored.
    EXPECT_EQ(noBanco("select string_agg(nfi_lote, ',') from nfi where nfi_lote is not null"), "L12");

    // Another workstation changes the exit date, weights and volumes while
    // the batches are typed: the save writes the batches and puts none of
    // the header's figures back.
    f->CarregaNota(501, "1", 600, 10);
    f->tbAlterarClick(nullptr);
    f->QueryNFI.Edit();
    f->QueryNFI.FieldByName("nfi_lote")->SetAsString(QStringLiteral("L99"));
    f->QueryNFI.Post();
    tdb.exec("update nf set nfdsai = '2026-01-07', nfpesob = 99, nfpesol = 98, nfvol = 7 where nfcod = 1");
    f->tbGravarClick(nullptr);
    EXPECT_EQ(noBanco("select concat_ws(' ', nfdsai::date, trim_scale(nfpesob), trim_scale(nfpesol), trim_scale(nfvol)) "
                      "from nf where nfcod = 1"),
              "2026-01-07 99 98 7");
    // The save wrote only the batch that was typed.
    EXPECT_EQ(noBanco("select string_agg(nfi_lote, ',') from nfi where nfi_lote is not null"), "L99");
}

} // namespace
