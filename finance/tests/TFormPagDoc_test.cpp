// "Pagamento com Cheque" driven as the user drives it: idle until "Novo",
// both lists filled through the document search, marking with the due-date
// proposal, the amounts, the difference, and the payment back to idle.

#include "finance/payables/TFormPagDoc.h"

#include "finance/receivables/TFormBuscaDoc.h"
#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Fixture on the payables database support. It adds cheque type 3, client 40, and the company's
// proposal that a payment is dated on its due date. It posts one payable, 901 (100 to supplier
// 30), and one receivable, 911 (130 from client 40). The document sequence is set to 950 so that
// new documents get codes above 950.
struct TelaPagDoc : ::testing::Test, kv::test::BancoPagar {
    TelaPagDoc()
    {
        tdb.exec(R"(insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (3, 'CHEQUE', 'CH', 'N', 'S', 'N', 'S');
                    insert into par (parcod, pardes, parfan, parsit) values (40, 'CLIENTE QUARENTA', 'QUARENTA', 'A');
                    update conf set conf_sug_dtpag_venc = 'S' where confempparcod = 10;
                    insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdescb, docjurosb, doctccod,
                                     docnum, docsta, docdvenc, docdlan, doc_conta_id) values
                      (10, 901, 'CPF', 30, 100, 0, 0, 2, 'P1', 'LA', '2026-04-10', '2026-03-01', 2),
                      (10, 911, 'CRC', 40, 130, 0, 0, 3, 'CH1', 'LA', '2026-04-12', '2026-03-01', 1);
                    select setval('seq_doc', 950);)");
    }

    // "Filtros" of a list, answering the search with the supplier (or none).
    static void Busca(TFormPagDoc &f, bool pagar)
    {
        // The script answers the search dialog that Filtros opens. For the payables side it types
        // supplier 30; it allows any date, selects, and closes the dialog with result 1.
        kv::ModalScript script;
        script.with<TFormBuscaDoc>([pagar](TFormBuscaDoc &b) {
            if (pagar)
                b.EditParCod->SetText("30");
            b.CheckQualquerData->SetChecked(true);
            b.tbSelecionarClick(nullptr);
            b.done(1);
        });
        f.Filtros(pagar);
    }
};

TEST_F(TelaPagDoc, AMarkedPaymentWithASurplusCreatesTheReceivableAndReturnsToIdle)
{
    TFormPagDoc f;
    f.Show();
    // Idle until "Novo": only "Novo" is enabled, and neither the payables selection nor the
    // difference box is.
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.bbSelPag->isEnabled());
    EXPECT_FALSE(f.GBDiferenca->isEnabled());
    f.tbNovoClick();
    EXPECT_FALSE(f.tbNovo->Enabled());
    Busca(f, true);
    Busca(f, false);
    ASSERT_EQ(f.QDocPag.RecordCount(), 1);
    ASSERT_EQ(f.QDocRec.RecordCount(), 1);

    // Marking a single row applies the company's due-date proposal, so 901 is dated 10/04/2026.
    f.MarcaDocumento(f.QDocPag);
    // The payable's payment date is its due date (the company proposes it).
    EXPECT_EQ(f.QDocPag.FieldByName("docdpag")->AsDateTime().date(), QDate(2026, 4, 10));
    // The receivable of 130 against the payable of 100 leaves a surplus of 30, which becomes a
    // difference of type CRO and enables the difference box.
    f.MarcaDocumento(f.QDocRec);
    EXPECT_EQ(f.LabelDocRecDocValorPago->Caption(), "130,00");
    EXPECT_EQ(f.TipoDiferenca, "CRO");
    EXPECT_EQ(f.Editvalor->Text(), "30,00");
    EXPECT_TRUE(f.GBDiferenca->isEnabled());

    // An amount to pay below the face value is a discount.
    const Decimal antes = f.QDocRec.FieldByName("valor_pag")->AsDecimal();
    f.QDocRec.Edit();
    f.QDocRec.FieldByName("valor_pag")->SetAsDecimal(Decimal(120));
    f.AtualizaValorPago(f.QDocRec, 11, antes);
    f.QDocRec.Post();
    EXPECT_EQ(f.QDocRec.FieldByName("docdescb")->AsDecimal(), Decimal(10));
    EXPECT_EQ(f.Editvalor->Text(), "20,00");

    // Registers, collection type, account, cost centre and due date are filled in for the document
    // that will carry the difference.
    f.EditPagCxCod->SetText("2");
    f.EditRecCxCod->SetText("2");
    f.EditTCCod->SetText("2");
    f.EditConta->SetText("1");
    f.EditCC_id->SetText("3");
    f.MEditVenc->SetText("30/04/2026");
    f.tbGravarClick();
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.QDocPag.Active());
    // Both documents end up written off (BA), and 911 keeps its discount of 10,00.
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta || coalesce(' ' || round(docdescb, 2), ''), ' ' order by "
                      "doccod) from doc where doccod < 950"),
              "901BA 0.00 911BA 10.00");
    // The single new document, coded above 950, is the surplus: type CRO, value 20, debtor 10, due
    // on 30/04/2026.
    EXPECT_EQ(noBanco("select doctipo || ' ' || round(docv, 2) || ' ' || docdevparcod || ' ' || docdvenc from doc "
                      "where doccod > 950"),
              "CRO 20.00 10 2026-04-30");
}

TEST_F(TelaPagDoc, MarkingEveryRowDatesThePaymentNowAndEqualTotalsLeaveNoDifference)
{
    // The receivable is lowered to 100 so that both totals match.
    tdb.exec("update doc set docv = 100 where doccod = 911");
    TFormPagDoc f;
    f.Show();
    f.tbNovoClick();
    Busca(f, true);
    Busca(f, false);
    // Each list is marked through its grid's title click.
    for (auto [lista, grade] : {std::pair{&f.QDocPag, f.DBGrid1}, std::pair{&f.QDocRec, f.DBGrid2}})
        f.MarcaTodaLista(*lista, grade);
    // The title click ignores the due-date proposal.
    EXPECT_NE(f.QDocPag.FieldByName("docdpag")->AsDateTime().date(), QDate(2026, 4, 10));
    // The mark column's title shows "X" once every row is marked.
    EXPECT_EQ(f.DBGrid1->Columns(0)->Title()->Caption(), "X");
    EXPECT_EQ(f.LabelDocPagDocValorPago->Caption(), "100,00");
    // With equal totals of 100 there is no difference type, no amount, and the difference box
    // stays disabled.
    EXPECT_TRUE(f.TipoDiferenca.isEmpty());
    EXPECT_TRUE(f.Editvalor->Text().isEmpty());
    EXPECT_FALSE(f.GBDiferenca->isEnabled());
    // A second click unmarks them all.
    f.MarcaTodaLista(f.QDocPag, f.DBGrid1);
    EXPECT_EQ(f.QDocPag.FieldByName("check")->AsString(), " ");
    EXPECT_EQ(f.LabelDocPagDocValorPago->Caption(), "00,00");
}

} // namespace
