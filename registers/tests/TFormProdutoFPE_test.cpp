// The alternative suppliers screen: a supplier typed by code, its kinds
// chosen in the combo boxes, stored as an alternative row of the current
// company when the list is saved.

#include "registers/TFormProdutoFPE.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"

namespace {

struct FornecedoresAlternativos : kv::test::BancoProduto {
    FornecedoresAlternativos()
    {
        tdb.exec("insert into forn (forparcod) values (5), (6)");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormProdutoFPE"));
        kv::test::showActive(FormProdutoFPE);
        t = FormProdutoFPE;
    }
    ~FornecedoresAlternativos() override
    {
        delete FormProdutoFPE;
        kv::LimpaRegistroTelas();
    }

    TFormProdutoFPE *t = nullptr;
};

TEST_F(FornecedoresAlternativos, ATypedSupplierIsStoredAlternativeWithItsKindLetters)
{
    TDMProduto *d = t->DM();
    d->QPro.Close();
    d->QPro.Params[0].SetAsInteger(100);
    d->QPro.Open();
    d->FiltrarFornecedoresAlternativos();
    // The principal supplier is not listed here.
    EXPECT_EQ(d->QFPE.RecordCount(), 0);
    t->tbAlterar->Click();

    t->EditFpeCod->SetText("6");
    t->EditFpeCod->DoExit();
    EXPECT_EQ(t->EditFPEDes->Text(), "FORNECEDOR B");
    t->EditFPEcodproforn->SetText("B-100");
    t->EditFPEqtMaster->SetText("1");
    t->EditFPEMult->SetText("1");
    t->cbFPEFreteTipo->SetItemIndex(1);
    t->EditFPEPercValorFrete->SetText("2,5");
    t->EditFPEPercValorOutrasDespForn->SetText("0");
    {
        kv::ModalScript script;
        QChar enter(13);
        t->EditFPEPercValorOutrasDespForn->DoKeyPress(enter);
        EXPECT_EQ(script.shown().size(), 0u);
    }
    EXPECT_EQ(d->QFPE.RecordCount(), 1);
    // The panel is cleared for the next row, the kinds back to "Percentual".
    EXPECT_EQ(t->EditFpeCod->Text(), "");
    {
        kv::ModalScript script;
        script.press("&Sim");
        t->tbGravar->Click();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(noBanco("select fpetipo || fpefretetipovalor || fpeipitipovalor || fpefrete::numeric(5,1) || "
                      "fpecodproforn from fpe where fpeempparcod = 1 and fpeprocod = 100 and fpeforparcod = 6"),
              "AVP2.5B-100");
    EXPECT_EQ(noBanco("select fpetipo from fpe where fpeprocod = 100 and fpeforparcod = 5"), "P");
}

} // namespace
