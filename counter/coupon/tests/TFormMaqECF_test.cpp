// The register of fiscal printers: required fields, the cash desk typed in
// digits, the search by serial and the printer seen through ecf.

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "counter/coupon/RegistroECF.h"
#include "counter/coupon/TFormMaqECF.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Checks the fiscal printer register screen by driving its toolbar buttons, its edit query and
// typed keys, with ModalScript answering each message box with OK. The constructor upserts
// companies 70 and 71, sets the printer sequence, then registers and shows the screen before any
// test runs; the destructor deletes the form and clears the screen registry. The tests cover
// required fields named one at a time with nothing written, a cash desk edit that keeps only
// digits, and a saved printer read back through ecf for its own company only.
struct CadastroMaqECF : ::testing::Test, kv::test::BancoDeTela {
    CadastroMaqECF()
    {
        tdb.exec("insert into par (parcod, pardes) values (70, 'LOJA CENTRO'), (71, 'LOJA BAIRRO') "
                 "on conflict (parcod) do update set pardes = excluded.pardes");
        tdb.exec("insert into emp (empparcod) values (70), (71) on conflict do nothing");
        // After setval to 40 the next id drawn from the sequence is 41, which the last test
        // expects as the saved printer's id.
        tdb.exec("select setval('seq_maq_ecf', 40)");
        kv::RegistraTelasECF();
        kv::MostraTela(QStringLiteral("TFormMaqECF"));
        form = FormMaqECF;
        kv::test::showActive(form);
    }
    ~CadastroMaqECF() override
    {
        delete FormMaqECF;
        kv::LimpaRegistroTelas();
    }
    TQuery &dados() { return form->QueryCadastro; }
    // The company goes in as a QVariant so that a null QVariant leaves that field empty.
    void preenche(const char *modelo, const char *serie, const char *caixa, QVariant empresa)
    {
        dados().FieldByName("maq_ecf_mod")->SetAsString(QString::fromLatin1(modelo));
        dados().FieldByName("maq_ecf_fab")->SetAsString(QString::fromLatin1(serie));
        dados().FieldByName("maq_ecf_cx")->SetAsString(QString::fromLatin1(caixa));
        dados().FieldByName("maq_empparcod")->SetValue(empresa);
    }
    TFormMaqECF *form = nullptr;
};

TEST_F(CadastroMaqECF, EachMissingFieldIsNamedAndNothingIsWritten)
{
    const struct {
        const char *modelo, *serie, *caixa;
        QVariant empresa;
        const char *rotulo;
    } casos[] = {
        {"", "BE01", "1", 70, "Modelo"},
        {"MP-4000", "", "1", 70, "Nº Série - Fabricação"},
        {"MP-4000", "BE01", "", 70, "Caixa"},
        {"MP-4000", "BE01", "1", QVariant(), "Empresa"},
    };
    // Each case fills three fields and leaves the labelled one empty.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rotulo);
        form->tbNovo->Click();
        preenche(c.modelo, c.serie, c.caixa, c.empresa);
        {
            kv::ModalScript script;
            script.press("OK");
            // Saving may end in EAbort after showing its message; catching it lets the loop go on
            // to the next case.
            try {
                form->tbGravar->Click();
            } catch (const EAbort &) {
            }
            ASSERT_FALSE(script.shown().empty());
            // The missing field's label must appear wrapped in double quotes, e.g. "Caixa".
            EXPECT_TRUE(script.last().text.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.rotulo))))
                << script.last().text.toStdString();
        }
        EXPECT_EQ(noBanco("select count(*) from maq_ecf"), "0");
        EXPECT_EQ(dados().State(), dsInsert) << "the row stays as typed for the user to complete";
        // Cancelling leaves insert state, so the next tbNovo click starts a fresh row.
        dados().Cancel();
    }
}

TEST_F(CadastroMaqECF, CashDeskTakesDigitsOnly)
{
    form->tbNovo->Click();
    form->DBEditCaixa->setFocus();
    QCoreApplication::processEvents();
    // Of "1a2B" only 1 and 2 reach the edit, giving "12".
    kv::test::type(QStringLiteral("1a2B"));
    EXPECT_EQ(form->DBEditCaixa->Text(), "12");
}

TEST_F(CadastroMaqECF, SavedPrinterIsFoundBySerialAndSeenByTheCompanysEcfReaders)
{
    form->tbNovo->Click();
    preenche("MP-4000 TH FI", "BE0101SC1234", "3", 71);
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select maq_ecf_id || '/' || maq_ecf_cx from maq_ecf"), "41/3");
    // The ecf row reuses id 41 as ecfcod, carries the serial and belongs to company 71.
    EXPECT_EQ(noBanco("select ecfcod || '/' || ecfnumserie from ecf where ecfempparcod = 71"), "41/BE0101SC1234");
    EXPECT_EQ(form->EditEmpDes->Text(), "LOJA BAIRRO");
    // Company 70 sees no ecf row, since the printer was saved under 71.
    EXPECT_EQ(noBanco("select count(*) from ecf where ecfempparcod = 70"), "0");
    // The register's search statement finds it by a part of its serial.
    EXPECT_EQ(RetornaValor(form->Modelo->SqlBusca, QStringLiteral("%SC12%")).toList().value(1).toString(),
              "BE0101SC1234");
}

} // namespace
