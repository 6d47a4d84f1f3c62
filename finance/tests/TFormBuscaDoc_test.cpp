// The document search of the payment with received documents: the payables
// search needs a supplier, the cheques search leaves out the cheques already
// listed, the amount is matched as text and typed filters are values.

#include "finance/receivables/TFormBuscaDoc.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <gtest/gtest.h>

namespace {

struct BuscaDocumentos : ::testing::Test, kv::test::BancoReceber {
    TQuery pagar, cheques;

    BuscaDocumentos()
    {
        tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(4, 'CHEQUE', 'CH', 'N', 'S', 'N', 'S');"
                 "insert into cli (cliparcod) values (50); insert into par (parcod, pardes) values (60, 'FORNECEDOR');"
                 "insert into forn (forparcod) values (60)");
        Documento(981, "LA", 4, "110");
        Documento(982, "LA", 4, "10.50");
        Documento(983, "LA", 4, "20");
        Documento(984, "LA", 1, "10", "CPF");
        tdb.exec("update doc set docdevparcod = 60 where doccod = 984");
        for (TQuery *q : {&pagar, &cheques})
            q->SetDatabase(vuzov);
    }

    static QString Codigos(TQuery &q)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("doccod")->AsString();
        return l.join(u' ');
    }
};

TEST_F(BuscaDocumentos, ThePayablesSearchWithoutASupplierKeepsTheList)
{
    kv::AbreComValores(pagar, "select 7 as doccod", {});
    TFormBuscaDoc busca(nullptr, &pagar, &cheques, false, "FORNECEDOR");
    busca.Show();
    busca.CheckQualquerData->SetChecked(true);
    kv::ModalScript script;
    script.press("&OK");
    busca.tbSelecionarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione um fornecedor para esse tipo de busca!"));
    EXPECT_EQ(Codigos(pagar), "7");

    busca.EditParCod->SetText("60");
    busca.tbSelecionarClick(nullptr);
    EXPECT_EQ(Codigos(pagar), "984");
}

TEST_F(BuscaDocumentos, TheChequesSearchMatchesTheAmountAsTextAndLeavesOutTheListedOnes)
{
    TFormBuscaDoc busca(nullptr, &cheques, &cheques, true, "CLIENTE");
    busca.Show();
    EXPECT_EQ(busca.EditTCCod->Text(), "4");
    busca.CheckQualquerData->SetChecked(true);
    busca.EditValor->SetText("10");
    busca.tbSelecionarClick(nullptr);
    EXPECT_EQ(Codigos(cheques), "981 982");
    // The second search leaves out what the list holds now.
    busca.EditValor->SetText("");
    busca.tbSelecionarClick(nullptr);
    EXPECT_EQ(Codigos(cheques), "983");
    // A quote typed into a filter is searched for, not run.
    busca.EditDocumento->SetText("NF9' or '1'='1");
    busca.tbSelecionarClick(nullptr);
    EXPECT_EQ(Codigos(cheques), "");
}

// A cheque written off, advanced or in custody has its money in the cash
// already: neither situation that offers cheques to pay with lists it (a
// custodied one paid to a supplier left the custody's credit in the cash).
TEST_F(BuscaDocumentos, TheChequesSearchLeavesSettledChequesOut)
{
    Documento(985, "BA", 4, "30");
    Documento(986, "AN", 4, "30");
    Documento(987, "CS", 4, "30");
    Documento(988, "AC", 4, "30");
    const struct {
        int situacao;
        const char *listados;
    } casos[] = {{0, "981 982 983 988"}, {1, "981 982 983"}, {2, "988"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacao);
        cheques.Close();
        TFormBuscaDoc busca(nullptr, &cheques, &cheques, true, "CLIENTE");
        busca.Show();
        busca.CheckQualquerData->SetChecked(true);
        busca.RGSituacao->SetItemIndex(c.situacao);
        busca.tbSelecionarClick(nullptr);
        EXPECT_EQ(Codigos(cheques), QString::fromLatin1(c.listados));
    }
}

} // namespace
