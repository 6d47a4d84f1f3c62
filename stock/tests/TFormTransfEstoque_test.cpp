// The transfer screen driven as the user does: the header and its
// refusals, an item typed and added, the save, and the consultation tab
// with its report.

#include "stock/TFormTransfEstoque.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasForm.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/RegistroEstoque.h"
#include "stock/tests/ApoioTransferencia.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Drops the first line of the shown text so comparisons check only the body of the warning.
QString corpoTransf(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct TelaTransferencia : ::testing::Test, kv::test::BancoTransferencia {
    TFormTransfEstoque *f = nullptr;

    // Every test starts with the screen opened through the shell registry; f stays valid until the
    // destructor deletes the form.
    TelaTransferencia()
    {
        kv::RegistraTelasEstoque();
        kv::MostraTela(QStringLiteral("TFormTransfEstoque"));
        kv::test::showActive(FormTransfEstoque);
        f = FormTransfEstoque;
    }
    ~TelaTransferencia() override
    {
        // The consultation test installs a hook that captures a local list by reference, so the
        // hook is cleared here before that list is gone.
        kv::ExecutaRelatorioJasperHook = nullptr;
        delete FormTransfEstoque;
        // Runs deletions posted while the form was going away before the screen registry is
        // cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kv::LimpaRegistroTelas();
    }
    // A new document of 10 to `destino` under operation 50.
    void cabecalho(const char *destino = "20")
    {
        // Setting the caption to "Pro." makes Edit10 read as a product code whatever mode an
        // earlier opening left. An empty destino is used to provoke the missing-company refusal.
        f->tbNovoClick(nullptr);
        f->bbPro->SetCaption(QStringLiteral("Pro."));
        f->EditEmpOrigCod->SetText(QStringLiteral("10"));
        f->DBEditEmpDestCod->SetText(QString::fromLatin1(destino));
        f->CarregaOperacaoTransferencia(50);
    }
    // Types the product and the quantity and presses Enter.
    void digitaItem(const char *produto, const char *qtde)
    {
        f->Edit10->SetText(QString::fromLatin1(produto));
        // The exit handler is called by hand, as leaving the field would, to load the product and
        // its packaging before the quantity.
        f->Edit10Exit(f->Edit10);
        f->EditQtde->SetText(QString::fromLatin1(qtde));
        QChar enter(VK_RETURN);
        // Enter in the quantity is what adds the line. A refused line leaves the panel texts as
        // they were.
        f->EditQtdeKeyPress(f->EditQtde, enter);
    }
    QString totais() const
    {
        // Panels 3 and 4 hold the item count and the total. Joining them with '|' checks both in
        // one comparison.
        return f->StatusBar1->Panels(3)->Text() + QLatin1Char('|') + f->StatusBar1->Panels(4)->Text();
    }
};

TEST_F(TelaTransferencia, AnItemIsAddedAndThenTheCompaniesAndTheOperationCannotChange)
{
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->tbGravar->isEnabled());
    cabecalho();
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(totais(), "Qtde. Itens: 0|Valor Total: 0,00");
    // Operation 51 disables the model combo. Setting index 1 and reloading operation 50 shows the
    // combo comes back enabled with the index kept.
    f->CarregaOperacaoTransferencia(51);
    EXPECT_FALSE(f->cbModelo->isEnabled());
    f->cbModelo->SetItemIndex(1);
    f->CarregaOperacaoTransferencia(50);
    EXPECT_TRUE(f->cbModelo->isEnabled());
    EXPECT_EQ(f->cbModelo->ItemIndex(), 1);  // the combo keeps its value

    // A product typed over another one gets its own packaging.
    f->Edit10->SetText(QStringLiteral("200"));
    f->Edit10Exit(f->Edit10);
    EXPECT_EQ(f->EditUveCod->Text(), "2001");
    // Typing 300 over 200 reloads the packaging, giving 3001 where 200 gave 2001.
    f->Edit10->SetText(QStringLiteral("300"));
    f->Edit10Exit(f->Edit10);
    EXPECT_EQ(f->EditUveCod->Text(), "3001");
    EXPECT_EQ(f->EditUveDes->Text(), "SACO");
    EXPECT_EQ(f->EditQtdeDisp->Text(), "50");
    EXPECT_EQ(f->EditValor->Text(), "3,00");
    EXPECT_EQ(f->EditQtde->Text(), "0");
    f->EditQtde->SetText(QStringLiteral("5"));
    QChar enter(VK_RETURN);
    f->EditQtdeKeyPress(f->EditQtde, enter);
    // Five units at 3,00 give the total 15,00.
    EXPECT_EQ(totais(), "Qtde. Itens: 1|Valor Total: 15,00");
    EXPECT_EQ(f->DBGrid2->Cells(2, 0), "MILHO");
    EXPECT_EQ(f->Edit10->Text(), "");

    {
        kv::ModalScript script;
        // One OK is queued for each warning: both company buttons and the operation button refuse
        // once a line exists.
        script.press("&OK").press("&OK").press("&OK");
        f->bbEmpOrig->Click();
        f->bbEmpDest->Click();
        f->bbOpNF->Click();
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(corpoTransf(script.shown()[0]), QString::fromUtf8("A Filial não pode ser alterada quando se tem item lançado!"));
        EXPECT_EQ(corpoTransf(script.shown()[1]), QString::fromUtf8("A Filial não pode ser alterada quando se tem item lançado!"));
        EXPECT_EQ(corpoTransf(script.shown()[2]), QString::fromUtf8("A Operação não pode ser alterada quando se tem item lançado."));
    }
    EXPECT_EQ(f->DBEdit9->Text(), "50");
    // Codes typed over the pair or the operation go back at the next item.
    f->DBEditEmpDestCod->SetText(QStringLiteral("30"));
    f->DBEdit9->SetText(QStringLiteral("51"));
    // The next line puts back destination 20 and operation 50. Its total 19,00 minus 15,00 gives
    // 4,00 for one unit of product 200.
    digitaItem("200", "1");
    EXPECT_EQ(f->DBEditEmpDestCod->Text(), "20");
    EXPECT_EQ(f->DBEdit9->Text(), "50");
    EXPECT_EQ(totais(), "Qtde. Itens: 2|Valor Total: 19,00");

    f->tbGravarClick(nullptr);
    EXPECT_FALSE(f->Editando());
    // Ordered by nfcod, the save produced two rows: 10 to 20 with status FT, then 20 to 10 with
    // status NA, both with model 01.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', nfempparcod, nfparcod, nfsta, nfmodelo), ',' order by nfcod) "
                      "from nf"),
              "10|20|FT|01,20|10|NA|01");
    // The next document starts empty.
    f->tbNovoClick(nullptr);
    EXPECT_EQ(totais(), "Qtde. Itens: 0|Valor Total: 0,00");
    EXPECT_EQ(f->DBGrid2->RowCount(), 0);
    EXPECT_EQ(f->EditEmpOrigCod->Text(), "");
}

// A code typed into the focused header field is checked at the save, before
// anything else: leaving the field is what would have checked it.
TEST_F(TelaTransferencia, AnUnknownCodeInTheFocusedFieldStopsTheSave)
{
    cabecalho();
    digitaItem("300", "5");
    const struct {
        // Pointer to a TEdit member, so one table covers several header fields; f->*c.campo picks
        // that field on the current form.
        TEdit *TFormTransfEstoque::*campo;
        const char *codigo;
        const char *aviso;
    } casos[] = {
        {&TFormTransfEstoque::DBEditTranspCod, "77", "Código \"nftranspcod\" inexistente!"},
        {&TFormTransfEstoque::DBEditTranspCod, "7-", "Código \"nftranspcod\" inexistente!"},
        {&TFormTransfEstoque::DBEditVeiCod, "9", "Código \"nfveicod\" inexistente!"},
        // Operation 58 exists, but the pair's lookup does not offer it.
        {&TFormTransfEstoque::DBEdit9, "58", "Código \"nfopnfcod\" inexistente!"},
        {&TFormTransfEstoque::DBEditEmpDestCod, "99", "Código \"nfparcod\" inexistente!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        TEdit *campo = f->*c.campo;
        const QString antes = campo->Text();
        // The focus goes in first, so the field is the focused one whose text the save checks
        // before anything else.
        campo->setFocus();
        campo->SetText(QString::fromLatin1(c.codigo));
        kv::ModalScript script;
        script.press("&OK");
        // Each bad code gives exactly one warning, keeps the document in edit and writes no nf
        // row. Putting the old text back keeps each case to one bad field.
        f->tbGravarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpoTransf(script.last()), QString::fromUtf8(c.aviso));
        EXPECT_TRUE(f->Editando());
        EXPECT_EQ(noBanco("select count(*) from nf"), "0");
        campo->SetText(antes);
    }
    // With the codes corrected the same document saves.
    f->tbGravarClick(nullptr);
    EXPECT_FALSE(f->Editando());
    // With valid codes the save writes the same two nf rows as in the first test.
    EXPECT_EQ(noBanco("select count(*) from nf"), "2");
}

TEST_F(TelaTransferencia, ItemRefusalsAreShownAndLeaveTheListAsItWas)
{
    kv::ModalScript script;
    // Three OKs are queued, one for each refusal this test triggers.
    script.press("&OK").press("&OK").press("&OK");
    cabecalho("");
    f->Edit10->SetText(QStringLiteral("300"));
    // Leaving the product field with the header incomplete shows the warning and empties the code.
    f->Edit10Exit(f->Edit10);
    EXPECT_EQ(corpoTransf(script.last()), "Informe o Empresa Origem desta nota fiscal.");
    EXPECT_EQ(f->Edit10->Text(), "");

    f->DBEditEmpDestCod->SetText(QStringLiteral("10"));
    digitaItem("300", "5");
    // A destination equal to origin 10 is refused when Enter adds the line.
    EXPECT_EQ(corpoTransf(script.last()), "As Empresas Origem e Destino devem ser diferentes.");
    f->DBEditEmpDestCod->SetText(QStringLiteral("20"));
    // 51 is more than the 50 shown as available for 300, so the line is refused and the totals
    // stay at zero.
    digitaItem("300", "51");
    EXPECT_EQ(corpoTransf(script.last()), QString::fromUtf8("A quantidade Disponível é menor que a quantidade informada!"));
    EXPECT_EQ(totais(), "Qtde. Itens: 0|Valor Total: 0,00");
    EXPECT_EQ(f->Edit10->Text(), "300");  // the panel keeps its texts
}

// Back in the product field, the same product typed again keeps what the
// panel showed for it (a value typed over the cost included) and asks
// nothing; the focus leaving the panel empties it.
TEST_F(TelaTransferencia, TheItemPanelKeepsItsTextsForTheSameProductAndIsEmptiedWhenLeft)
{
    cabecalho();
    f->Edit10->setFocus();
    f->Edit10->SetText(QStringLiteral("300"));
    // Moving the focus from the code to the value loads product 300 into the panel.
    f->EditValor->setFocus();
    ASSERT_EQ(f->EditProDes->Text(), "MILHO");
    f->EditValor->SetText(QStringLiteral("2,50"));
    f->Edit10->setFocus();
    f->Edit10->SetText(QStringLiteral("3000"));
    EXPECT_EQ(f->EditProDes->Text(), "");  // another code: its product is not known yet
    // "0300" is taken as the same product as 300. Leaving the field asks nothing and keeps the
    // typed 2,50.
    f->Edit10->SetText(QStringLiteral("0300"));
    {
        kv::ModalScript script;
        f->EditQtde->setFocus();
        EXPECT_TRUE(script.shown().empty());
    }
    const QList<TEdit *> painel = {f->EditProDes, f->EditUveCod, f->EditUveDes, f->EditQtdeDisp, f->EditUN,
                                   f->EditValor};
    QStringList textos;
    for (TEdit *e : painel)
        textos << e->Text();
    EXPECT_EQ(textos.join(QLatin1Char('|')), "MILHO|3001|SACO|50|SC|2,50");

    // The search dialog left without a choice puts the panel back too.
    f->Edit10->setFocus();
    f->Edit10->SetText(QStringLiteral("3000"));
    {
        kv::ModalScript script;
        // The search dialog closes with mrCancel, and the panel returns to what it showed before.
        script.result(mrCancel);
        f->bbProClick(f->bbPro);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    textos.clear();
    for (TEdit *e : painel)
        textos << e->Text();
    EXPECT_EQ(textos.join(QLatin1Char('|')), "MILHO|3001|SACO|50|SC|2,50");

    f->Edit10->SetText(QStringLiteral("300"));
    f->EditQtde->setFocus();
    f->EditQtde->SetText(QStringLiteral("4"));
    // Moving the focus out of the panel to the memo empties all nine fields, including the code,
    // multiple and quantity.
    f->MemoObs->setFocus();
    textos.clear();
    for (TEdit *e : painel + QList<TEdit *>{f->Edit10, f->EditMult, f->EditQtde})
        textos << e->Text();
    EXPECT_EQ(textos.join(QLatin1Char('|')), "||||||||");
}

TEST_F(TelaTransferencia, F1OpensTheCommonHelpTopicAndCtrlArrowsKeepTheTab)
{
    struct Registro : kv::HelpService {
        QList<int> contextos;
        void showContext(const QString &, int contexto) override { contextos << contexto; }
    };
    auto ajuda = std::make_shared<Registro>();
    Application().SetHelpService(ajuda);
    Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    cabecalho();
    // Ctrl, Right and F1 go to the form's key-down handler in that order, and Ctrl is released
    // afterwards.
    for (quint16 k : {quint16(VK_CONTROL), quint16(VK_RIGHT), quint16(VK_F1)})
        f->OnKeyDown(f, k, 0);
    quint16 ctrl = VK_CONTROL;
    f->OnKeyUp(f, ctrl, 0);
    // The application-wide help settings are reset before the checks, so a failing expectation
    // does not leave them set for later tests.
    Application().SetHelpFile(QString());
    Application().SetHelpService(nullptr);
    // Exactly one help request is made, with context 0. Ctrl+Right left the transfer tab active
    // and the document still in edit.
    EXPECT_EQ(ajuda->contextos, QList<int>({0}));
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabTransferencia);
    EXPECT_TRUE(f->Editando());
}

// The item panel follows the document: the fields typed into are white and
// the ones it shows have the tooltip background while a document is
// entered; both take the button face and refuse the focus otherwise.
TEST_F(TelaTransferencia, TheItemPanelIsPaintedAndEnabledByTheDocumentsState)
{
    const QList<TEdit *> digitados = {f->Edit10, f->EditQtde, f->EditValor};
    const QList<TEdit *> mostrados = {f->EditProDes, f->EditUveDes, f->EditQtdeDisp, f->EditUN, f->EditMult};
    TLabel *rotuloValor = nullptr;
    // The value label is found by its caption because the test has no field name for it.
    for (TLabel *l : f->PanelProduto->findChildren<TLabel *>())
        if (l->Caption() == QLatin1String("Valor"))
            rotuloValor = l;
    ASSERT_NE(rotuloValor, nullptr);
    const auto confere = [&](bool editando) {
        for (TEdit *e : digitados + mostrados) {
            SCOPED_TRACE(e->Name().toStdString());
            EXPECT_EQ(e->isEnabled(), editando);
            // Outside editing every field has the button face colour. While editing, typed fields
            // are white and shown fields use clInfoBk.
            EXPECT_EQ(e->Color(), !editando ? clBtnFace : digitados.contains(e) ? clWhite : clInfoBk);
        }
        EXPECT_EQ(rotuloValor->isEnabled(), editando);
    };
    confere(false);
    cabecalho();
    confere(true);
    // The value takes numbers only, and the focus colour while typed into.
    f->EditValor->setFocus();
    f->EditValor->Clear();
    // "2.5x" typed key by key comes out as "2,5": the dot becomes a comma and the letter is
    // dropped.
    kv::test::type(QStringLiteral("2.5x"));
    EXPECT_EQ(f->EditValor->Text(), "2,5");
    EXPECT_EQ(f->EditValor->Color(), kv::CorCampoFocado);
    // The product and the quantity too, one after the other.
    for (TEdit *e : {f->Edit10, f->EditQtde}) {
        e->setFocus();
        EXPECT_EQ(e->Color(), kv::CorCampoFocado) << e->Name().toStdString();
    }
    // Once the focus moves on, both fields that held it are white again.
    for (TEdit *e : {f->EditValor, f->Edit10})
        EXPECT_EQ(e->Color(), clWhite) << e->Name().toStdString();
    {
        kv::ModalScript script;
        // Escape asks for confirmation, and "&Sim" accepts, ending the edit and greying the panel.
        script.press("&Sim");
        quint16 esc = VK_ESCAPE;
        f->OnKeyDown(f, esc, 0);
    }
    EXPECT_FALSE(f->Editando());
    confere(false);
}

TEST_F(TelaTransferencia, ALineTypedAgainOffersToAlterOrDeleteIt)
{
    cabecalho();
    digitaItem("300", "5");
    digitaItem("200", "2");
    EXPECT_EQ(totais(), "Qtde. Itens: 2|Valor Total: 23,00");
    {
        kv::ModalScript script;
        // Typing a code already in the list asks what to do; "&Excluir" picks deletion and "&Sim"
        // confirms it.
        script.press("&Excluir").press("&Sim");
        f->Edit10->SetText(QStringLiteral("300"));
        f->Edit10Exit(f->Edit10);
        EXPECT_EQ(corpoTransf(script.shown()[0]), QString::fromUtf8("Registro já existente. O que deseja fazer?"));
    }
    EXPECT_EQ(totais(), "Qtde. Itens: 1|Valor Total: 8,00");
    EXPECT_EQ(f->DBGrid2->Cells(0, 0), "200");
    EXPECT_EQ(f->Edit10->Text(), "");
}

// The product code is looked up among the origin's products, as the search
// dialog does: product 500 is stocked only at company 20.
TEST_F(TelaTransferencia, AProductStockedOnlyAtTheOriginIsFoundByItsCode)
{
    // Product 500 gets stock only at company 20, with quantity 9, so origin 20 must find it.
    tdb.exec("insert into pro (procod, prodes, proref, promarcascod, proncm) values (500, 'OLEO', 'OL', 1, '15079011');"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values (5001, 500, 'P', 'LATA', "
             "'LT', 1); insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, "
             "estqtdediverg, estcustoreal, estforalinha) values (500, 20, 9, 0, 0, 0, 0, 7, 'N')"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    f->tbNovoClick(nullptr);
    f->EditEmpOrigCod->SetText(QStringLiteral("20"));
    f->DBEditEmpDestCod->SetText(QStringLiteral("10"));
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    f->Edit10->SetText(QStringLiteral("0500"));
    // The leading zero is accepted: the lookup succeeds and rewrites the code as 500.
    EXPECT_TRUE(f->LocalizaProduto());
    EXPECT_EQ(f->Edit10->Text(), "500");
    EXPECT_EQ(f->EditUveCod->Text(), "5001");
    // The available quantity comes from origin 20's stock, giving 9.
    f->CarregaEmbalagem();
    EXPECT_EQ(f->EditQtdeDisp->Text(), "9");
    // The search modes cycle.
    f->bbsetaClick(nullptr);
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    f->bbsetaClick(nullptr);
    EXPECT_EQ(f->bbPro->Caption(), "C.B.");
    f->bbsetaClick(nullptr);
    EXPECT_EQ(f->bbPro->Caption(), "Pro.");
}

TEST_F(TelaTransferencia, TheConsultationListsThePairsTransfersAndItsReportGetsTheFilter)
{
    cabecalho();
    digitaItem("300", "5");
    f->tbGravarClick(nullptr);
    f->PageControl1->SetActivePage(f->TabConsulta);
    {
        kv::ModalScript script;
        // Two OKs: the filter button and the report button each refuse the same company on both
        // sides.
        script.press("&OK").press("&OK");
        f->EditOrigCod->SetText(QStringLiteral("10"));
        f->EditDestCod->SetText(QStringLiteral("10"));
        f->bbSelAb->Click();
        f->bbImprExtPro->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        for (const kv::ShownDialog &d : script.shown())
            EXPECT_EQ(corpoTransf(d), QString::fromUtf8("Você deve selecionar empresas diferentes."));
    }
    f->EditDestCod->SetText(QStringLiteral("20"));
    f->bbSelAb->Click();
    // Panel 1 counts the listed transfers: the one saved above. Its qt_saida is the line's 5
    // units.
    EXPECT_EQ(f->StatusLanc->Panels(1)->Text(), "1");
    EXPECT_EQ(f->QueryTransf.FieldByName(QStringLiteral("qt_saida"))->AsDecimal().toString(), "5");

    QStringList chamadas;
    // The hook replaces the report run and records the report name and the parameter string.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        chamadas << r + QLatin1Char('|') + p;
    };
    f->DTP1->SetDate(QDate(2026, 3, 1));
    f->DTP2->SetDate(QDate(2026, 3, 31));
    f->bbImprExtPro->Click();
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_TRUE(chamadas[0].startsWith("th_consulta_transf_mercadoria|")) << chamadas[0].toStdString();
    // Each parameter is checked with its leading space: dates as year-month-day from DTP1 and
    // DTP2, and the two companies from the filter.
    for (const char *p : {" P_DTDE=2026-03-01", " P_DTATE=2026-03-31", " P_EMPTRANSF1=10", " P_EMPTRANSF2=20",
                          " P_USU=55"})
        EXPECT_TRUE(chamadas[0].contains(QLatin1String(p))) << p << " in " << chamadas[0].toStdString();

    EXPECT_TRUE(f->GroupBox1->isVisible());
    // Each click toggles GroupBox1's visibility, with ImagemFiltro 1 while it is hidden and 0
    // while it is shown.
    f->Image3Click(nullptr);
    EXPECT_FALSE(f->GroupBox1->isVisible());
    EXPECT_EQ(f->ImagemFiltro, 1);
    f->Image3Click(nullptr);
    EXPECT_TRUE(f->GroupBox1->isVisible());
    EXPECT_EQ(f->ImagemFiltro, 0);
}

} // namespace
