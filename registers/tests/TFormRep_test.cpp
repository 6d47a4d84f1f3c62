// The suppliers' representatives: saved through the shared partner save
// with the trade name equal to the name, a failed save kept for another
// attempt, and the deletion refused while a purchase order or a supplier
// category names the representative, its supplier links removed with it.

#include "registers/TFormRep.h"

#include "core/RegistroParceiro.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns the dialog text from its second line to the end, dropping the first line; for example,
// "Title\nBody\nMore" gives "Body\nMore".
QString corpo(const kv::ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// Each test starts with the representatives form shown over the shared datasets, whose partner
// query is what the tests read and write.
struct Representantes : ::testing::Test, kv::test::BancoDeTela {
    Representantes()
    {
        // Company 10 and the municipality used by novo come first. setval with false makes the
        // next nextval return 800, which is why the first partner saved gets code 800.
        tdb.exec(R"(insert into conf (confempparcod, conf_usa_dv_kor_par) values (10, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP');
            select setval('seq_par', 800, false);)");
        // Matches the company in the conf row inserted above.
        CodigoEmpresa = 10;
        cad = std::make_unique<kv::DatasetsCompartilhados>();
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormRep"));
        kv::test::showActive(FormRep);
    }
    // Tears down in reverse: the form goes before the datasets it was shown over, the screen
    // registry is cleared, and the company is reset to 0 for the next test.
    ~Representantes() override
    {
        delete FormRep;
        cad.reset();
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    // Looks a field up on the shared partner query by its Latin-1 name; these are the fields the
    // form edits.
    TField *par(const char *nome) const { return cad->QueryPar.FieldByName(QString::fromLatin1(nome)); }

    // Starts a new record with a trade name that differs from the name, so a save that replaces it
    // is visible. An empty document leaves parcnpjcpf untouched.
    void novo(const char *documento)
    {
        FormRep->tbNovo->Click();
        par("pardes")->SetAsString(QStringLiteral("JOAO VENDEDOR"));
        par("parfan")->SetAsString(QStringLiteral("OUTRO NOME"));
        par("parmuncod")->SetAsInteger(3550308);
        par("pardddfone")->SetAsString(QStringLiteral("11"));
        par("parfone")->SetAsString(QStringLiteral("33334444"));
        if (*documento)
            par("parcnpjcpf")->SetAsString(QString::fromLatin1(documento));
    }
    // Answers up to two modal dialogs with result 1 and collects the body of each one shown during
    // the save; an empty list means the save showed nothing.
    QStringList grava()
    {
        kv::ModalScript script;
        script.result(1).result(1);
        FormRep->tbGravar->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << corpo(d);
        return textos;
    }

    std::unique_ptr<kv::DatasetsCompartilhados> cad;
};

TEST_F(Representantes, TheTradeNameFollowsTheNameAndTheDocumentMayBeLeftOut)
{
    // While the form is open, its partner register is the open representative register.
    ASSERT_NE(kv::CadastroParceiroAberto(kv::CadastroParceiro::Representante), nullptr);
    const struct {
        const char *documento, *gravado;
    } casos[] = {{"", ""}, {"*", "*"}, {"529.982.247-25", "52998224725"}};
    // Each successful save takes the next code from 800, so the case index gives the expected
    // parcod.
    int codigo = 800;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.documento);
        novo(c.documento);
        EXPECT_TRUE(grava().isEmpty());
        // Joining rep proves the representative row was written along with the partner row.
        EXPECT_EQ(noBanco(QStringLiteral("select pardes || '|' || parfan || '|' || coalesce(parcnpjcpf, '') from par"
                                         " join rep on repparcod = parcod where parcod = %1")
                              .arg(codigo)),
                  QStringLiteral("JOAO VENDEDOR|JOAO VENDEDOR|") + QString::fromLatin1(c.gravado));
        ++codigo;
    }
    // The phone is required here; the state registration is not.
    novo("");
    par("parfone")->Clear();
    EXPECT_EQ(grava(), QStringList{"É obrigatório o preenchimento do campo \"Fone\""});
    // Still the three rows saved above, so the refused save wrote nothing.
    EXPECT_EQ(noBanco("select count(*) from rep"), "3");

    // Closed, the shared partner fields are the other registers' again.
    kv::ModalScript script;
    // The dialog shown on closing is answered with the No button.
    script.press("&Não");
    FormRep->Close();
    EXPECT_EQ(kv::CadastroParceiroAberto(kv::CadastroParceiro::Representante), nullptr);
    // The form had left the document optional, since the empty case above saved. After closing, it
    // is required again.
    EXPECT_TRUE(par("parcnpjcpf")->Required());
}

TEST_F(Representantes, AFailedSaveStoresNothingAndKeepsTheChanges)
{
    // Refuses only code 800, the code the next new partner takes, so the rep insert fails.
    tdb.exec("alter table rep add constraint recusa_teste check (repparcod <> 800)");
    novo("");
    const QStringList recusa = grava();
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(recusa[0].contains("RECUSA_TESTE")) << recusa[0].toStdString();
    // The partner row is not kept either, so the two writes stand or fall together.
    EXPECT_EQ(noBanco("select count(*) from par"), "0");
    // The record stays in edit or insert mode, so what was typed is not lost.
    EXPECT_TRUE(cad->QueryPar.State() == dsEdit || cad->QueryPar.State() == dsInsert);
    tdb.exec("alter table rep drop constraint recusa_teste");
    EXPECT_TRUE(grava().isEmpty());
    // The retry still stores the partner under code 800.
    EXPECT_EQ(noBanco("select repparcod || ' ' || pardes from rep join par on parcod = repparcod"), "800 JOAO VENDEDOR");
}

// A new representative typed with a valid CPF that is not his, whose save
// fails at each statement in turn: every time nothing is stored and he is
// still new, his CPF open to typing; the user types the right one and the
// next save stores it.
TEST_F(Representantes, ARefusedNewPartnersDocumentStaysOpenForCorrection)
{
    novo("529.982.247-25");
    QStringList textos;
    // The second lambda runs after each injected failure with the failing statement's number. The
    // checks after the call expect the final save to show nothing and store the record.
    kv::test::FalhaEmCadaComando(db, [&] { textos = grava(); }, [&](int comando) {
        ASSERT_EQ(textos.size(), 1);
        EXPECT_TRUE(textos[0].contains(QStringLiteral("falha injetada no comando %1 (").arg(comando), Qt::CaseInsensitive))
            << textos[0].toStdString();
        EXPECT_EQ(noBanco("select count(*) from par"), "0") << textos[0].toStdString();
        EXPECT_EQ(cad->QueryPar.State(), dsInsert) << textos[0].toStdString();
        // Both the edit control and its field must stay writable while the partner is still new.
        EXPECT_FALSE(FormRep->DBEditParCNPJCPF->ReadOnly()) << textos[0].toStdString();
        EXPECT_FALSE(par("parcnpjcpf")->ReadOnly()) << textos[0].toStdString();
        // The correction is typed once, after the first failure, so every later attempt carries
        // the right CPF.
        if (comando == 1) {
            // The right CPF, typed over the wrong one.
            kv::test::showActive(FormRep);
            FormRep->DBEditParCNPJCPF->setFocus();
            // Lets the focus change take effect before selecting, so the typed digits replace the
            // whole text.
            QCoreApplication::processEvents();
            FormRep->DBEditParCNPJCPF->selectAll();
            kv::test::type(QStringLiteral("11144477735"));
            // Moving the focus away makes the edit hand its text to the field before the next
            // save.
            FormRep->DBEditParDes->setFocus();
            QCoreApplication::processEvents();
        }
    });
    EXPECT_TRUE(textos.isEmpty()) << textos.join(u'|').toStdString();
    EXPECT_EQ(noBanco("select parcod || ' ' || parcnpjcpf from par join rep on repparcod = parcod"),
              "800 11144477735");
}

TEST_F(Representantes, ARepresentativeInUseIsKeptAndItsSupplierLinksGoWithIt)
{
    // Two supplier links name representative 60 and one names 61, so deleting 60 must remove only
    // its own links.
    tdb.exec(R"(insert into par (parcod, pardes, parfan, parmuncod) values (60, 'REP UM', 'REP UM', 3550308);
        insert into rep (repparcod) values (60);
        insert into fornrep (fornrep_forparcod, fornrep_repparcod) values (50, 60), (51, 60), (51, 61);)");
    // Reopens the representative query on 60; the partner query follows, as the next assertion
    // checks.
    cad->QueryRep.Close();
    cad->QueryRep.Params[0].SetAsInteger(60);
    cad->QueryRep.Open();
    ASSERT_EQ(cad->QueryPar.FieldByName("pardes")->AsString(), "REP UM");
    // The municipality's description is filled in from its code.
    EXPECT_EQ(FormRep->EditMunDes->Text(), "SAO PAULO");
    const struct {
        const char *uso, *desfaz, *recusa;
    } usos[] = {
        {"insert into pc (pcempparcod, pccod, pcrepparcod) values (10, 1, 60)", "delete from pc",
         "Exclusão Rejeitada. Representante está sendo utilizado em Pedidos de Compra!"},
        {"insert into cat (catcod, catdes) values (1, 'BEBIDAS') on conflict do nothing;"
         "insert into emp (empparcod) values (10) on conflict do nothing;"
         "insert into fcr (fcrcatcod, fcrempparcod, fcrrepparcod) values (1, 10, 60)",
         "delete from fcr",
         "Exclusão Rejeitada. Representante está sendo utilizado em Categorias do Fornecedor!"},
    };
    // Each use is added alone, checked and undone, so the next case is refused for its own reason
    // only.
    for (const auto &u : usos) {
        tdb.exec(u.uso);
        kv::ModalScript script;
        script.result(1);
        FormRep->tbExcluir->Click();
        // Only the refusal is shown, with no confirmation first, and the rep row stays.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(u.recusa));
        EXPECT_EQ(noBanco("select count(*) from rep"), "1");
        tdb.exec(u.desfaz);
    }
    kv::ModalScript script;
    script.press("&Sim");
    FormRep->tbExcluir->Click();
    EXPECT_EQ(corpo(script.shown()[0]), "tem certeza que deseja excluir o Representante\n\"REP UM\"?");
    EXPECT_EQ(noBanco("select count(*) from rep"), "0");
    // Only the link naming 61 remains.
    EXPECT_EQ(noBanco("select string_agg(fornrep_repparcod::text, ' ') from fornrep"), "61");
    // The partner row itself stays; only its representative role and its links go.
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 60"), "1");
    // The shared dataset applies its deletions at once again.
    EXPECT_TRUE(static_cast<bool>(cad->QueryRep.AfterDelete));
}

} // namespace
