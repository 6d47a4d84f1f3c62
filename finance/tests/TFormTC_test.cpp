// The register of collection types: the card fee a type charging it per
// instalment must carry, the uses that keep a type, and the bank-slip
// configuration saved with the type for the current company alone.

#include "finance/receivables/TFormTC.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// seq_tc is set to 3, so new types get 4 and 5. Two bank-slip configurations exist, and type 2 is
// linked to configuration 1 for companies 10 and 20.
struct TelaTipoCobranca : ::testing::Test, kv::test::BancoReceber {
    std::unique_ptr<TFormTC> form = std::make_unique<TFormTC>();

    TelaTipoCobranca()
    {
        tdb.exec("select setval('seq_tc', 3);"
                 "insert into boleto (bolcod, boldes, bolcodban) values (1, 'BANCO UM CARTEIRA 17', 1), "
                 "(2, 'BANCO UM CARTEIRA 18', 1);"
                 "insert into tbe values (10, 2, 1), (20, 2, 1)");
        kv::test::showActive(form.get());
    }
    // Closes QueryTC and reopens it on the single type whose code fills its first parameter.
    void abre(int tipo)
    {
        form->QueryTC.Close();
        form->QueryTC.Params[0].SetAsInteger(tipo);
        form->QueryTC.Open();
    }
    // A null value clears the field instead of writing a string.
    void campo(const char *nome, const char *valor) const
    {
        TField *f = form->QueryTC.FieldByName(QString::fromLatin1(nome));
        if (valor)
            f->SetAsString(QString::fromUtf8(valor));
        else
            f->Clear();
    }
    // Gravar, the messages it showed answered with OK.
    QString grava()
    {
        kv::ModalScript script;
        script.press("&OK").press("&OK");
        form->tbGravar->Click();
        QStringList mostrado;
        for (const kv::ShownDialog &d : script.shown())
            mostrado << corpo(d);
        return mostrado.join(QStringLiteral(" | "));
    }
    // Lists the links as company:type:configuration, ordered by company and then type.
    QString vinculos() const
    {
        return noBanco("select string_agg(tbeempparcod || ':' || tbetccod || ':' || tbebolcod, ' ' order by "
                       "tbeempparcod, tbetccod) from tbe");
    }
};

TEST_F(TelaTipoCobranca, AFeePerInstalmentNeedsAFeeAboveZero)
{
    const struct {
        const char *usa, *taxa, *aviso;
    } casos[] = {
        {"S", nullptr, "Informe o percentual da taxa de cartão (maior que 0) para este tipo de cobrança."},
        {"s", "0", "Informe o percentual da taxa de cartão (maior que 0) para este tipo de cobrança."},
        {"S", "0,5", ""},
        {"N", nullptr, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.usa) + " " + (c.taxa ? c.taxa : "-"));
        form->tbNovo->Click();
        // A new type starts with its flags off.
        EXPECT_EQ(form->QueryTC.FieldByName(QStringLiteral("tclancx"))->AsString(), "N");
        campo("tcdes", "CARTAO PARCELADO");
        campo("tctdoc", "POSC");
        campo("tc_usa_tctaxacartao_doc", c.usa);
        campo("tctaxacartao", c.taxa);
        EXPECT_EQ(grava(), QString::fromUtf8(c.aviso));
        // An empty expected message means the save went through.
        const bool gravado = *c.aviso == '\0';
        EXPECT_EQ(form->QueryTC.State(), gravado ? dsBrowse : dsInsert);
        // The refused insert is cancelled so that the next tbNovo starts from a clean row.
        if (!gravado)
            form->QueryTC.Cancel();
    }
    // A refused save draws no code.
    EXPECT_EQ(noBanco("select string_agg(tccod || ':' || coalesce(tctaxacartao::text, '-'), ' ' order by tccod) "
                      "from tc where tccod > 3"),
              "4:0.5 5:-");
}

TEST_F(TelaTipoCobranca, ATypeInUseStays)
{
    const struct {
        const char *uso, *recusa;
    } casos[] = {
        {"insert into pcib (pcibpctbonpccod, pcibpctbontccod) values (1, 3)",
         "Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Itens Bonificados!"},
        {"insert into pctbon (pctbontccod, pctbonpccod) values (3, 1)",
         "Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Bônus de Pedidos de Compra!"},
        {"insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgtccod) values (10, 1, 1, 3)",
         "Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Parcelas da Nota Fiscal!"},
        {"insert into doc (docempparcod, doccod, doctipo, docsta, docv, doctccod) values (10, 900, 'CRO', 'LA', 10, 3)",
         "Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Documentos Financeiros!"},
    };
    // Type 3 is opened once. Each case inserts one use of it and removes that use again, so each
    // refusal comes from its own table.
    abre(3);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.uso);
        tdb.exec(QString::fromLatin1(c.uso));
        kv::ModalScript script;
        script.press("&OK");
        form->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 8);
        EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.recusa));
        EXPECT_EQ(noBanco("select count(*) from tc where tccod = 3"), "1");
        tdb.exec("delete from pcib; delete from pctbon; delete from cprpg; delete from doc");
    }
    // Unused, it goes after the confirmation.
    kv::ModalScript script;
    script.press("&Sim");
    form->tbExcluir->Click();
    EXPECT_EQ(noBanco("select count(*) from tc where tccod = 3"), "0");
}

// Another workstation takes the type into use while the question is shown:
// the check before the question found nothing, and the deletion is refused
// all the same, in the screen's words for what it checks and in the
// database's for the rest; the type stays, nothing points at nothing.
TEST_F(TelaTipoCobranca, ATypeTakenIntoUseWhileTheQuestionIsShownStays)
{
    const struct {
        const char *uso, *recusa;
    } casos[] = {
        {"insert into doc (docempparcod, doccod, doctipo, docsta, docv, doctccod) values (10, 900, 'CRO', 'LA', 10, 3)",
         "Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Documentos Financeiros!"},
        {"insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod) values (1, 1, 3)",
         "Exclusão Rejeitada. Registro em uso em Parcelas de Pedidos de Venda (Tipo de Cobrança 3)."},
    };
    abre(3);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.uso);
        kv::ModalScript script;
        // The hook runs on the first dialog, the confirmation. It inserts the use and only then
        // presses Sim, so the check made before the question found nothing.
        script.call([&](QDialog &d) {
            tdb.exec(QString::fromLatin1(c.uso));
            kv::ModalAnswer::press(QStringLiteral("&Sim")).apply(d);
        });
        script.press("&OK");
        form->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].flags, 8);
        EXPECT_EQ(corpo(script.shown()[1]), QString::fromUtf8(c.recusa));
        EXPECT_EQ(noBanco("select count(*) from tc where tccod = 3"), "1");
        // The dataset is still on type 3 with nothing pending, so the refused delete was undone in
        // the form as well.
        EXPECT_EQ(form->QueryTC.FieldByName(QStringLiteral("tccod"))->AsInteger(), 3);
        EXPECT_FALSE(form->QueryTC.UpdatesPending());
        tdb.exec("delete from doc; delete from pvplpg");
    }
}

TEST_F(TelaTipoCobranca, TheBankSlipLinkIsSavedWithTheTypeForTheCurrentCompanyOnly)
{
    // Type 2 shows configuration 1, the link of company 10, the current one.
    abre(2);
    EXPECT_EQ(form->EditBolCod->Text(), "1");
    EXPECT_EQ(form->EditBolDes->Text(), "BANCO UM CARTEIRA 17");

    // Cleared: the current company's link goes, the other company's stays.
    form->tbAlterar->Click();
    form->EditBolCod->SetText(QString());
    EXPECT_EQ(grava(), "");
    // Only company 20's link is left.
    EXPECT_EQ(vinculos(), "20:2:1");
    EXPECT_EQ(form->EditBolDes->Text(), "");

    // Given again, another configuration.
    form->tbAlterar->Click();
    form->EditBolCod->SetText(QStringLiteral("2"));
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(vinculos(), "10:2:2 20:2:1");
    EXPECT_EQ(form->EditBolDes->Text(), "BANCO UM CARTEIRA 18");

    // A type the database refuses takes its link back with it.
    tdb.exec("create function f_recusa_tc() returns trigger language plpgsql as $$ begin "
             "raise exception 'tipo recusado'; end $$; "
             "create trigger recusa_tc before update on tc for each row execute function f_recusa_tc()");
    form->tbAlterar->Click();
    campo("tcdes", "BOLETO NOVO");
    form->EditBolCod->SetText(QStringLiteral("1"));
    EXPECT_TRUE(grava().contains(QLatin1String("tipo recusado")));
    // The link still points at configuration 2, and the description is still the old one.
    EXPECT_EQ(vinculos(), "10:2:2 20:2:1");
    EXPECT_EQ(noBanco("select tcdes from tc where tccod = 2"), "BOLETO BANCO");
}

} // namespace
