// Portfolios: the move with one history row per document repeating its
// status (also to the portfolio it already has), all or nothing, and the
// transfer and management screens' lists, marks and refusals.

#include "finance/receivables/CarteiraDocumentos.h"
#include "finance/receivables/TFormGerCartDoc.h"
#include "finance/receivables/TFormTransfCart.h"

#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// Fixture with three portfolios and three documents. 701 and 703 are 'LA' and 702 is 'AC'; the
// extra "CPF" argument gives 703 something the others lack. All three start in portfolio 1, so any
// move shows up as a changed code.
struct Carteiras : ::testing::Test, kv::test::BancoReceber {
    Carteiras()
    {
        // The codes are inserted as 1, 10, 2. The management screen's combo must still list them
        // as 1, 2, 10, which is numeric order, not insertion or text order.
        tdb.exec("insert into carteiras values (1, 'SIMPLES'), (10, 'DESCONTADA'), (2, 'CAUCIONADA');");
        Documento(701, "LA", 2, "100");
        Documento(702, "AC", 2, "200");
        Documento(703, "LA", 2, "300", "CPF");
        tdb.exec("update doc set doc_cart_codigo = 1");
    }
    QString Carteira() const
    {
        // Each document's code and portfolio, in document order, such as "701:10 702:10 703:1".
        return noBanco("select string_agg(doccod || ':' || doc_cart_codigo, ' ' order by doccod) from doc");
    }
    // The history rows written after the fixture's own.
    QString Historico() const
    {
        // Document code, status and docsfunparcod run together without separators: "701LA101" is
        // document 701, status LA, 101. The tests expect "" when nothing was written.
        return noBanco("select string_agg(docsdoccod || docsdocsta || docsfunparcod, ' ' order by docsdoccod) from "
                       "docs where docsd > '2026-03-02'");
    }
};

TEST_F(Carteiras, EachMovedDocumentGetsOneHistoryRowRepeatingItsStatusEvenToItsOwnPortfolio)
{
    struct Caso {
        int carteira;
        const char *carteiraFinal, *historico;
    };
    // Both cases are the same move. The second run sends the documents to portfolio 10, which they
    // already hold, and must still write one row each.
    const Caso casos[] = {
        {10, "701:10 702:10 703:1", "701LA101 702AC101"},
        // The portfolio they already have: the rows are written again.
        {10, "701:10 702:10 703:1", "701LA101 702AC101"},
    };
    for (const Caso &c : casos) {
        // Clears the previous iteration's rows, so each case sees only the rows its own move
        // wrote.
        tdb.exec("delete from docs where docsd > '2026-03-02'");
        kv::EnviaParaCarteira({{701, "LA"}, {702, "AC"}}, c.carteira);
        EXPECT_EQ(Carteira(), c.carteiraFinal);
        EXPECT_EQ(Historico(), c.historico);
    }
}

TEST_F(Carteiras, AFailureOnTheSecondDocumentMovesNone)
{
    // The trigger raises only on 702's history row. 701's row and portfolio change come first, so
    // the checks below prove that those earlier writes are rolled back.
    tdb.exec("delete from docs where docsd > '2026-03-02';"
             "create function falha_docs() returns trigger language plpgsql as $$ begin if new.docsdoccod = 702 then "
             "raise exception 'falha no historico'; end if; return new; end $$; create trigger falha_docs before "
             "insert on docs for each row execute function falha_docs()");
    EXPECT_TRUE(Falha([] { kv::EnviaParaCarteira({{701, "LA"}, {702, "AC"}}, 10); }).contains("falha no historico"));
    EXPECT_EQ(Carteira(), "701:1 702:1 703:1");
    EXPECT_EQ(Historico(), "");
    // The failed move must also leave no transaction open.
    EXPECT_FALSE(vuzov->InTransaction());
}

// 702 was listed awaiting clearance ('AC'): settled, closed or changed
// since, it refuses the whole move.
TEST_F(Carteiras, ADocumentNoLongerAsItWasListedRefusesTheWhole)
{
    // 'LA' is refused too. It is an open status, but not the 'AC' the document was listed with, so
    // the refusal depends on the listed status, not only on openness.
    for (const char *situacao : {"BA", "AN", "CS", "EX", "RN", "DD", "LA"}) {
        SCOPED_TRACE(situacao);
        tdb.exec(QStringLiteral("delete from docs where docsd > '2026-03-02'; update doc set docsta = '%1' where "
                                "doccod = 702")
                     .arg(QLatin1String(situacao)));
        EXPECT_EQ(Falha([] { kv::EnviaParaCarteira({{701, "LA"}, {702, "AC"}}, 10); }),
                  "O documento 702 não está mais em aberto.");
        EXPECT_EQ(Carteira(), "701:1 702:1 703:1");
        EXPECT_EQ(Historico(), "");
    }
    // A listed document that no longer exists gets its own message, and nothing moves.
    EXPECT_EQ(Falha([] { kv::EnviaParaCarteira({{701, "LA"}, {799, "LA"}}, 10); }), "O documento 799 não existe mais.");
    EXPECT_EQ(Carteira(), "701:1 702:1 703:1");
}

// A document settled on another workstation while this one moves it.
struct CarteirasDuasEstacoes : Carteiras, kv::test::SegundaEstacao {
    CarteirasDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

TEST_F(CarteirasDuasEstacoes, ADocumentSettledMeanwhileIsNotMovedAndNothingIs)
{
    tdb.exec("delete from docs where docsd > '2026-03-02'");
    // B marks 702 as settled. A's move waits for B, then sees 'BA' instead of the listed 'AC' and
    // refuses. B's change stays, as Situacao shows.
    emB([] { ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = 702")); });
    EXPECT_EQ(emAEnquantoBTermina([] { kv::EnviaParaCarteira({{701, "LA"}, {702, "AC"}}, 10); }),
              "O documento 702 não está mais em aberto.");
    EXPECT_EQ(Carteira(), "701:1 702:1 703:1");
    EXPECT_EQ(Historico(), "");
    EXPECT_EQ(Situacao(), "701LA 702BA 703LA");
}

TEST_F(Carteiras, TheTransferScreenListsOpenReceivablesAndMovesTheMarkedOnes)
{
    TFormTransfCart form;
    form.Show();
    // Checked before listing, so the fixture's dates do not hide any receivable.
    form.chkQualquerDataAntecip->SetChecked(true);
    form.Selecionar();
    // Only 'LA' receivables: not the cheque awaiting clearance, not the payable.
    ASSERT_EQ(form.QueryDoc.RecordCount(), 1);
    // Panel 5 counts the listed rows.
    EXPECT_EQ(form.StatusBarBoleto->Panels(5)->Text(), "1");
    // No document is in portfolio 2, so this filter lists none. Clearing it lists 701 again for
    // the steps below.
    form.EditCarBCod->SetText("2");
    form.Selecionar();
    EXPECT_EQ(form.QueryDoc.RecordCount(), 0);
    form.EditCarBCod->SetText("");
    form.Selecionar();

    // The missing destination is reported before the empty selection.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbTransferirClick(nullptr); }), QStringList{"Informe a carteira."});
    form.EditCartCod->SetText("10");
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbTransferirClick(nullptr); }), QStringList{"Selecione ao menos um Título."});
    // Clicking the first column's title marks every listed row. Panel 1 then counts them, and
    // panel 3 sums their values with a decimal comma.
    form.gridDocumentos->OnTitleClick(form.gridDocumentos->Columns(0));
    EXPECT_EQ(form.StatusBarBoleto->Panels(1)->Text(), "1");
    EXPECT_EQ(form.StatusBarBoleto->Panels(3)->Text(), "100,00");
    // Only after "&Sim" does the move run. Only the marked 701 moves; 702 was never listed.
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.tbTransferirClick(nullptr); }),
              QStringList{"Deseja transfeir de carteira os títulos selecionados?"});
    EXPECT_EQ(Carteira(), "701:10 702:1 703:1");
    EXPECT_EQ(Historico(), "701LA101");
    // Read again, unmarked.
    EXPECT_EQ(form.StatusBarBoleto->Panels(1)->Text(), "0");
}

TEST_F(Carteiras, TheManagementScreenSendsMarkedDocumentsWithAnAccountToTheItemsCode)
{
    Documento(704, "LA", 2, "400");
    // 704 has no account, so it can be listed but never marked.
    tdb.exec("update doc set doc_conta_id = null, doc_cart_codigo = 1 where doccod = 704");
    TFormGerCartDoc form;
    form.Show();
    ASSERT_EQ(form.ComboCarteiras->Items(), QStringList({"1 SIMPLES", "2 CAUCIONADA", "10 DESCONTADA"}));
    form.CheckQData->SetChecked(true);
    struct Caso {
        int situacao;
        const char *documentos;
    };
    // Index 0 lists every open receivable. Index 1 lists the 'LA' ones, index 2 the 'AC' one, and
    // index 3 none. 703 never appears, because it is listed only in payables mode.
    const Caso casos[] = {{0, "701 702 704"}, {1, "701 704"}, {2, "702"}, {3, ""}};
    for (const Caso &c : casos) {
        form.ComboBoxSituacao->SetItemIndex(c.situacao);
        form.Selecionar();
        QStringList l;
        for (form.QueryDoc.First(); !form.QueryDoc.Eof(); form.QueryDoc.Next())
            l << form.QueryDoc.FieldByName("doccod")->AsString();
        EXPECT_EQ(l.join(u' '), c.documentos) << c.situacao;
    }
    form.ComboBoxSituacao->SetItemIndex(0);
    form.Selecionar();
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }), QStringList{"Selecione ao menos um documento."});
    // The one without an account is never marked nor counted.
    form.QueryDoc.Locate("doccod", 704);
    EXPECT_EQ(respondendo({"OK"}, [&] { form.DBGrid1DblClick(nullptr); }),
              QStringList{"Esse documento não possui uma conta."});
    // The title click marks 701 and 702 and skips 704, so the count is 2.
    form.DBGrid1->OnTitleClick(form.DBGrid1->Columns(0));
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "2");
    // Marked documents come back with the status they were listed with. That status is what the
    // move later checks them against.
    EXPECT_EQ(kv::DocumentosMarcados(form.QueryDoc),
              (std::vector<kv::DocumentoCarteira>{{701, QStringLiteral("LA")}, {702, QStringLiteral("AC")}}));

    form.ComboCarteiras->SetItemIndex(-1);
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Selecione uma Carteira Destino para os documentos selecionados."});
    // Index 2 is "10 DESCONTADA", so the documents go to portfolio 10, the item's code, not to the
    // index.
    form.ComboCarteiras->SetItemIndex(2);
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Tem certeza que deseja enviar esses documentos para esse tipo de carteira?"});
    EXPECT_EQ(Carteira(), "701:10 702:10 703:1 704:1");
    EXPECT_EQ(Historico(), "701LA101 702AC101");
}

TEST_F(Carteiras, ThePayablesModeListsPayableDocuments)
{
    TFormGerCartDoc form;
    // Set before Show, so the caption and the listing follow payables mode from the start.
    form.Modo = QStringLiteral("PAGAR");
    form.Show();
    EXPECT_EQ(form.Caption(), "Gerenciamento de carteira de contas a Pagar");
    form.CheckQData->SetChecked(true);
    form.Selecionar();
    ASSERT_EQ(form.QueryDoc.RecordCount(), 1);
    EXPECT_EQ(form.QueryDoc.FieldByName("doccod")->AsInteger(), 703);
}

} // namespace
