// Bulk administration of the representatives: the selection's filters, and
// the apply of one set of changes to the marked representatives, all of them
// or none.

#include "registers/TFormAdmRCA.h"

#include "core/TGridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/tests/ApoioAplicacao.h"
#include "registers/tests/ApoioRCA.h"
#include "tests/support/QtPrinters.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

using kv::test::CorpoMensagem;

// Fixture adding representative 11 in Rio de Janeiro and supervisor 60 to the base representatives
// 7 and 9. Representative 7 is updated to use debit/credit and routing, with its own definition
// date.
struct AdmRCA : ::testing::Test, kv::test::BancoRCA {
    AdmRCA()
    {
        tdb.exec(R"(insert into mun (muncod, mundes, munufsigla) values (3304557, 'RIO DE JANEIRO', 'RJ');
            insert into par (parcod, pardes, parfan, parmuncod, parsit) values
              (11, 'CARLA VENDAS', 'CARLA', 3304557, 'A'), (60, 'DIEGO SUPERVISOR', 'DIEGO', 3550308, 'A');
            insert into supervisor (supparcod) values (60);
            insert into rca (rcaparcod, rcacrcod, rcasupparcod, rca_fv_empparcod, rcaav, rca_usa_roterizacao,
                             rcausadebcred, rca_usa_bonif_troca_dc, rcadclimite, rca_d_debcred)
              values (11, 1, 50, 10, 'N', 'N', 'S', 'N', 0, '2024-05-10');
            update rca set rcausadebcred = 'S', rca_usa_roterizacao = 'S', rca_d_debcred = '2024-01-10'
             where rcaparcod = 7)");
        form = new TFormAdmRCA();
    }
    ~AdmRCA() override { delete form; }
    TFormAdmRCA *form;

    // Reads parcod from rows 1 to RecordCount in query order and joins the codes with commas, e.g.
    // "7,9,11".
    QString listados()
    {
        QStringList codigos;
        for (int i = 1; i <= form->QueryRCA.RecordCount(); ++i)
            codigos << form->QueryRCA.ValueAt(i, form->QueryRCA.FieldByName("parcod")).toString();
        return codigos.join(QLatin1Char(','));
    }
    // Locate moves the cursor to the representative, and the grid toggles the mark on that row; a
    // code not listed stops the test.
    void marca(int codigo)
    {
        ASSERT_TRUE(form->QueryRCA.Locate(QStringLiteral("parcod"), codigo));
        form->Grade()->AlternarMarca();
    }
    // Supervisor, company, the four flags, the limit and the date of one representative, joined by
    // spaces; concat_ws drops nulls.
    QString linha(int codigo)
    {
        return noBanco(QStringLiteral("select concat_ws(' ', rcasupparcod, rca_fv_empparcod, rcaav, rca_usa_roterizacao,"
                                      " rca_usa_bonif_troca_dc, rcausadebcred, rcadclimite, rca_d_debcred) from rca"
                                      " where rcaparcod = %1")
                           .arg(codigo));
    }
};

TEST_F(AdmRCA, TheSelectionKeepsToTheFiltersFilledOrChosen)
{
    const struct {
        const char *caso;
        std::function<void(TFormAdmRCA *)> prepara;
        const char *listados;
    } casos[] = {
        {"nothing", [](TFormAdmRCA *) {}, "7,9,11"},
        {"state", [](TFormAdmRCA *f) { f->EditFUF->SetText("rj"); }, "11"},
        {"uses debit/credit", [](TFormAdmRCA *f) { f->RGFDebCred->SetItemIndex(1); }, "7,11"},
        {"routing no", [](TFormAdmRCA *f) { f->RGFRoteirizacao->SetItemIndex(2); }, "9,11"},
        {"definition date",
         [](TFormAdmRCA *f) {
             f->CBQualquerData->SetChecked(false);
             f->DTPFIni->SetDate(QDate(2024, 1, 1));
             f->DTPFFim->SetDate(QDate(2024, 1, 31));
         },
         "7"},
        {"representative", [](TFormAdmRCA *f) { f->EditFRcaCod->SetText("9"); }, "9"},
        {"limit", [](TFormAdmRCA *f) { f->EditLimite->SetText("2"); }, "7,9"},
    };
    for (const auto &c : casos) {
        delete form;
        form = new TFormAdmRCA();
        c.prepara(form);
        kv::ModalScript script;
        form->tbSelecionarClick(nullptr);
        EXPECT_TRUE(script.shown().empty()) << c.caso;
        EXPECT_EQ(listados(), c.listados) << c.caso;
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TabRCAs);
    }
}

TEST_F(AdmRCA, AFilterCodeThatIsNoWholeNumberIsRefusedNamingItsFieldAndTheListStays)
{
    // "1,2" or "12a" (pasted) is no code: never read as 0, which listed no
    // one.
    kv::test::showActive(form);
    form->tbSelecionarClick(nullptr);
    ASSERT_EQ(listados(), "7,9,11");
    const std::pair<TEdit *, const char *> campos[] = {
        {form->EditFSupCod, "Supervisor"}, {form->EditFRcaCod, "Vendedor"},
        {form->EditFMunCod, "Município"},  {form->EditFEmpCod, "Empresa"},
        {form->EditLimite, "Limitar Número de Registros"},
    };
    for (const auto &[campo, rotulo] : campos)
        for (const char *texto : {"1,2", "12a"}) {
            SCOPED_TRACE(std::string(rotulo) + " / " + texto);
            form->PageControl1->SetActivePage(form->TabRCAs);
            campo->SetText(QString::fromLatin1(texto));
            kv::ModalScript script;
            script.press("OK");
            EXPECT_NO_THROW(form->tbSelecionarClick(nullptr));
            EXPECT_EQ(script.shown().size(), 1u);
            if (!script.shown().empty())
                EXPECT_EQ(CorpoMensagem(script.last().text),
                          QStringLiteral("Valor inválido para o campo \"%1\".").arg(QString::fromUtf8(rotulo)));
            EXPECT_EQ(form->PageControl1->ActivePage(), form->TabFiltro);
            EXPECT_EQ(form->focusWidget(), campo);
            EXPECT_EQ(campo->Text(), QString::fromLatin1(texto));
            EXPECT_EQ(listados(), "7,9,11");
            campo->SetText(QString());
        }
}

TEST_F(AdmRCA, TheChangesReachEveryMarkedRepresentativeAndNAOrZeroLeaveThemAlone)
{
    {
        // With nothing marked, one message is shown and the representatives tab stays active.
        kv::ModalScript script;
        script.result(1);
        form->bbAplicarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), "Selecione os RCAs para alteração.");
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TabRCAs);
    }
    form->tbSelecionarClick(nullptr);
    marca(7);
    marca(9);
    form->EditASupCod->SetText(QStringLiteral("60"));
    // Company 0 is left out, so company 10 stays.
    form->EditAEmpCod->SetText(QStringLiteral("0"));
    form->RGAForcaVendas->SetItemIndex(0);
    form->RGARoteirizacao->SetItemIndex(2);
    form->RGADebCred->SetItemIndex(1);
    form->EditALimite->SetText(QStringLiteral("1500,50"));
    // The date written with the debit/credit choice is compared against the database's
    // current_date.
    const QString hoje = noBanco("select current_date");
    {
        // No applies nothing.
        kv::ModalScript script;
        // Answering "&Não" must leave representative 7 exactly as the fixture set it.
        script.press("&Não");
        form->bbAplicarClick(nullptr);
        EXPECT_EQ(linha(7), "50 10 N S N S 0 2024-01-10");
    }
    kv::ModalScript script;
    script.press("&Sim").result(1);
    form->bbAplicarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(CorpoMensagem(script.shown()[1].text), "Número de RCAs alterados: 2");
    // Supervisor 60, force of sales S and limit 1500.5 reach both. Routing index 2 leaves 7's S as
    // it was; debit/credit index 1 sets N and today's date.
    EXPECT_EQ(linha(7), "60 10 S S N N 1500.5000 " + hoje);
    EXPECT_EQ(linha(9), "60 10 S N N N 1500.5000 " + hoje);
    // Representative 11 is not marked and keeps all of its values.
    EXPECT_EQ(linha(11), "50 10 N N N S 0 2024-05-10");
}

TEST_F(AdmRCA, ATypedCodeThatNamesNothingIsRefusedBeforeTheQuestion)
{
    // 7 is a representative, not a supervisor; 0 is left out.
    const struct {
        TEdit *TFormAdmRCA::*campo;
        const char *digitado;
        const char *recusa;  // empty: applied
        const char *supervisorEmpresa;
    } casos[] = {
        {&TFormAdmRCA::EditASupCod, "7", "Código \"Supervisor\" inexistente!", "50 10"},
        {&TFormAdmRCA::EditASupCod, "6o", "Código \"Supervisor\" inexistente!", "50 10"},
        {&TFormAdmRCA::EditAEmpCod, "11", "Código \"Empresa\" inexistente!", "50 10"},
        {&TFormAdmRCA::EditASupCod, "60", "", "60 10"},
        {&TFormAdmRCA::EditAEmpCod, "0", "", "50 10"},
        {&TFormAdmRCA::EditAEmpCod, "", "", "50 10"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + c.recusa);
        // Every round restores supervisor 50 and rcaav 'N' and opens a new form.
        tdb.exec("update rca set rcasupparcod = 50, rcaav = 'N' where rcaparcod = 7");
        delete form;
        form = new TFormAdmRCA();
        kv::test::showActive(form);
        form->tbSelecionarClick(nullptr);
        marca(7);
        // Choosing force of sales 'S' makes an applied round visible in rcaav; a refused round
        // leaves 'N'.
        form->RGAForcaVendas->SetItemIndex(0);
        (form->*c.campo)->SetText(QString::fromLatin1(c.digitado));
        kv::test::ConfereAplicacao(form, form->*c.campo, c.recusa, QStringLiteral("Número de RCAs alterados: 1"));
        EXPECT_EQ(noBanco("select concat_ws(' ', rcasupparcod, rca_fv_empparcod) from rca where rcaparcod = 7"),
                  c.supervisorEmpresa);
        EXPECT_EQ(noBanco("select rcaav from rca where rcaparcod = 7"), *c.recusa ? "N" : "S");
    }
}

TEST_F(AdmRCA, AFailureInTheLastMarkedRepresentativeLeavesEveryOneUnchanged)
{
    // The trigger refuses representative 11, which is written after 7.
    tdb.exec(R"(create function recusa_nove() returns trigger language plpgsql as $$
                begin if new.rcaparcod = 11 then raise exception 'recusado'; end if; return new; end $$;
                create trigger recusa_nove before update on rca for each row execute function recusa_nove())");
    form->tbSelecionarClick(nullptr);
    marca(7);
    marca(11);
    form->RGAForcaVendas->SetItemIndex(0);
    kv::ModalScript script;
    script.press("&Sim").result(1);
    form->bbAplicarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    // The second message carries the database's refusal text.
    EXPECT_TRUE(CorpoMensagem(script.shown()[1].text).contains("recusado"));
    EXPECT_EQ(script.shown()[1].flags, 4);
    // Representative 7's change is undone with 11's, so every rcaav is still N.
    EXPECT_EQ(noBanco("select string_agg(rcaav, '' order by rcaparcod) from rca"), "NNN");
    // The progress bar is hidden even though the apply failed.
    EXPECT_FALSE(form->Prgss->isVisible());
}

} // namespace
