// The customer register: a new customer's defaults and server defaults,
// the save in one transaction, the role added to an existing partner, the
// in-use mark between two workstations, the delete probes, the repeated
// commercial address and the customer sheet.

#include "registers/TFormCli.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/RegistroParceiro.h"
#include "core/tests/ApoioTelas.h"
#include "core/TPainelGRID.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ConsultaEndereco.h"
#include "registers/RegistroCadastros.h"
#include "registers/tests/ApoioCliente.h"
#include "registers/TFormConsultaCNPJReceita2.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorHttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The message without the login line in front of it.
QString corpo(const kv::ShownDialog &dialogo)
{
    // Keeps everything from the second line on, so a message made of one line alone yields an
    // empty string and fails any comparison with real text.
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

using kv::test::ClienteCompleto;

// Built anew for each test. The constructor seeds the rows every test relies on and then opens the
// screen. The partner sequence is set so that its next value is 700, which is why every test that
// saves a new customer expects code 700.
struct Clientes : ::testing::Test, kv::test::BancoDeTela {
    Clientes()
    {
        // The type defaults are listed out of order: type 3 at sequence 2 and type 1 at sequence
        // 1. A saved customer must therefore show "1:1,3:2". The price-list defaults differ by
        // state: 5 for SP and 6 for RJ. A customer in city 3550308 (SP) gets only "10:5".
        tdb.exec(R"(insert into conf (confempparcod, conf_usa_dv_kor_par, conf_permite_cpf_repetido) values (10, 'N', 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ');
            insert into par (parcod, pardes) values (101, 'ANA SOUZA'), (102, 'BRUNO LIMA');
            insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp) values (7, 'A VISTA', 0, 0, 'S');
            insert into confclipadraotc (ccptctccod, ccptcseq) values (3, 2), (1, 1);
            insert into confclipadraolp (ccplpempparcod, ccplplpcod, ccplpuf) values (10, 5, 'SP'), (10, 6, 'RJ');
            select setval('seq_par', 700, false);)");
        // Company 10 matches the conf and price-list rows seeded above. User 101 is the partner
        // ANA SOUZA, whose code later shows in the in-use mark and in the registering-employee
        // column.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // The screens must be registered before one can be opened by name. showActive gives the
        // form the window activation, because typing and focus checks in the tests need it.
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormCli"));
        kv::test::showActive(FormCli);
    }
    // Tests install hook lambdas that capture their own locals. Resetting the hooks here keeps a
    // later test from calling into a finished one. The company and user are zeroed for the same
    // reason.
    ~Clientes() override
    {
        delete FormCli;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::DefineEnderecosServicos({});
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Shortcuts to a partner field and a customer field of the open record, looked up by column
    // name.
    TField *par(const char *nome) const { return FormCli->QueryPar.FieldByName(QString::fromLatin1(nome)); }
    TField *cli(const char *nome) const { return FormCli->QueryCli.FieldByName(QString::fromLatin1(nome)); }

    // Types into the control of that name, on its tab, as the user would
    // (replacing what it shows).
    void digita(const char *controle, const QString &texto) const
    {
        // Fails the test at once if no line edit carries that object name, so a renamed control is
        // reported by name.
        auto *w = FormCli->findChild<QLineEdit *>(QString::fromLatin1(controle));
        ASSERT_NE(w, nullptr) << controle;
        // Selects whichever of the first eight tabs holds the control. A control on a tab that is
        // not shown cannot take focus.
        for (int i = 0; i < 8; ++i)
            if (FormCli->Abas[i]->isAncestorOf(w))
                FormCli->PageControl1->SetActivePageIndex(i);
        // A message shown before may have taken the window's activation.
        kv::test::showActive(FormCli);
        // The focus check below catches a disabled or hidden control. Without it, the typed text
        // would go to some other widget and be lost.
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w) << controle;
        // Selecting all first makes the typing replace the old value. An empty text then leaves
        // the selection in place, which is why one caller presses Delete after it.
        w->selectAll();
        kv::test::type(texto);
    }
    // Leaves the focused control for a plain one of the first tab.
    void sai() const
    {
        // Moving focus to a control on the first tab makes the previous control lose focus, which
        // runs its exit handling. processEvents delivers the pending focus events before the test
        // reads any result.
        FormCli->PageControl1->SetActivePageIndex(0);
        FormCli->findChild<QLineEdit *>(QStringLiteral("DBEditCliContato"))->setFocus();
        QCoreApplication::processEvents();
    }

    // Everything a new customer needs after "Novo", its document typed last.
    void preencheNovo(const char *documento)
    {
        // The document is set first because, on a new record, setting it can trigger the
        // existing-partner check. The other values form a complete partner in city 3550308 with a
        // fixed phone and country 1058.
        par("parcnpjcpf")->SetAsString(QString::fromLatin1(documento));
        par("parierg")->SetAsString(QStringLiteral("ISENTO"));
        par("pardes")->SetAsString(QStringLiteral("MERCADO NOVO LTDA"));
        par("parfan")->SetAsString(QStringLiteral("MERCADO NOVO"));
        par("parrua")->SetAsString(QStringLiteral("RUA DAS FLORES"));
        par("parbai")->SetAsString(QStringLiteral("CENTRO"));
        par("parmuncod")->SetAsInteger(3550308);
        par("parcep")->SetAsString(QStringLiteral("01001000"));
        par("pardddfone")->SetAsString(QStringLiteral("11"));
        par("parfone")->SetAsString(QStringLiteral("33334444"));
        par("parpaiscod")->SetAsInteger(1058);
        par("parcontricms")->SetAsString(QStringLiteral("I"));
        // The customer's own required fields are filled separately, so that a test adding the
        // customer role to an existing partner can fill only these.
        preencheCliente();
    }
    void preencheCliente()
    {
        // Delivery and billing addresses get the same street and district as the partner.
        for (const char *c : {"cliruaent", "cliruacob"})
            cli(c)->SetAsString(QStringLiteral("RUA DAS FLORES"));
        for (const char *c : {"clibaient", "clibaicob"})
            cli(c)->SetAsString(QStringLiteral("CENTRO"));
        // c[3] tells the fields apart: "climuncodent" and "climuncodcob" have 'm' there and get
        // city 3550308. "cliracod" ('r') and "cliloccod" ('l') get code 1.
        for (const char *c : {"climuncodent", "climuncodcob", "cliracod", "cliloccod"})
            cli(c)->SetAsInteger(c[3] == 'm' ? 3550308 : 1);
        cli("clicontcob")->SetAsString(QStringLiteral("JOSE"));
        cli("cli_ie_ent")->SetAsString(QStringLiteral("ISENTO"));
    }
};

// Checks a new record's defaults, then saves it and reads back what the database holds.
TEST_F(Clientes, ANewCustomerIsBornBlockedWithTheInstallationDefaults)
{
    EXPECT_EQ(FormCli->PanelTitulo->Caption(), "CADASTRO DE CLIENTES [v26.08.17.01]");
    // "Novo" must leave the customer query in insert; every check below depends on it.
    FormCli->tbNovo->Click();
    ASSERT_EQ(FormCli->QueryCli.State(), dsInsert);
    EXPECT_EQ(FormCli->RGRepetirEndereco->ItemIndex(), 0);
    EXPECT_EQ(par("parsit")->AsString(), "A");
    const struct {
        const char *campo, *valor;
    } padroes[] = {{"clista", "M"}, {"clibloq", "S"}, {"clibloqauto", "S"}, {"clilim", "0"},
                   {"clientsab", "N"}, {"clipz", "15"}, {"cli_simplesnacional", "N"},
                   {"cliimprimeparcelasdanfe", "S"}, {"cliimprimedatahorasaidadanfe", "S"},
                   {"cli_usa_multa_remessa", "S"}};
    // Each default is compared as text, and the field name goes into the failure message.
    for (const auto &p : padroes)
        EXPECT_EQ(cli(p.campo)->AsString(), p.valor) << p.campo;
    // The blocking date is filled on a new record, not left empty.
    EXPECT_FALSE(cli("clibloqd")->IsNull());

    preencheNovo("11.222.333/0001-81");
    // The script records each dialog opened while it lives. An empty list after the save means no
    // message was shown.
    kv::ModalScript script;
    FormCli->tbGravar->Click();
    // On failure, the first dialog's text explains why the save was stopped.
    EXPECT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    EXPECT_EQ(FormCli->QueryPar.State(), dsBrowse);

    // The partner gets 700 from the sequence, and the punctuated document is stored as digits
    // only.
    EXPECT_EQ(noBanco("select parcod || ' ' || parcnpjcpf || ' ' || parcontricms || ' ' || parsit from par"
                      " where parcod >= 700"),
              "700 11222333000181 I A");
    // The new customer is blocked with the credit-analysis note and is its own head office (700).
    // It carries user 101 as the registering employee, plan 7 (the only plan seeded), and in-use
    // mark 0 after the save.
    EXPECT_EQ(noBanco("select clicontricms || ' ' || clibloq || ' ' || clibloqobs || ' ' || cliparcodm || ' '"
                      " || cli_fun_cad || ' ' || cli_plano_pagamento || ' ' || cliusuparcodalterando from cli"
                      " where cliparcod = 700"),
              "N S CLIENTE NAO ANALISADO PELO CREDITO 700 101 7 0");
    // What the server function added after the commit.
    EXPECT_EQ(noBanco("select string_agg(clitctccod || ':' || clitcseq, ',' order by clitcseq) from clitc"
                      " where clitccliparcod = 700"),
              "1:1,3:2");
    // Only the SP price list applies, because the customer's city is in SP.
    EXPECT_EQ(noBanco("select string_agg(clilpempparcod || ':' || clilplpcod, ',') from clilp"
                      " where clilpcliparcod = 700"),
              "10:5");
    EXPECT_EQ(FormCli->EditBloqObs->Text(), "CLIENTE NAO ANALISADO PELO CREDITO");
}

// The check constraint rejects the customer row only after the partner row is inserted. This shows
// that the two inserts share one transaction.
TEST_F(Clientes, AFailedCustomerRowRollsThePartnerBackAndASecondSaveSucceeds)
{
    // The database refuses the customer row only after the partner row went in.
    tdb.exec("alter table cli add constraint recusa_teste check (clisuframa <> 'RECUSADO')");
    FormCli->tbNovo->Click();
    preencheNovo("11.222.333/0001-81");
    cli("clisuframa")->SetAsString(QStringLiteral("RECUSADO"));
    {
        kv::ModalScript script;
        // result(1) dismisses the single error dialog the refused save opens.
        script.result(1);
        FormCli->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
    }
    // Neither row survives: the partner insert is undone along with the failed customer insert.
    EXPECT_EQ(noBanco("select count(*) from par where parcod >= 700"), "0");
    EXPECT_EQ(noBanco("select count(*) from cli"), "0");
    // A new customer stays new, as typed.
    ASSERT_EQ(FormCli->QueryPar.State(), dsInsert);
    ASSERT_EQ(FormCli->QueryCli.State(), dsInsert);

    // Replacing the value the constraint refuses is the only change before the second save.
    cli("clisuframa")->SetAsString(QStringLiteral("123456"));
    kv::ModalScript script;
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    // Exactly one partner row at or above 700 remains, and it is the customer's own head office.
    EXPECT_EQ(noBanco("select string_agg(parcod::text, ',') from par where parcod >= 700"), "700");
    EXPECT_EQ(noBanco("select cliparcod || ' ' || clisuframa || ' ' || cliparcodm from cli"), "700 123456 700");
}

// A CPF customer saved as a branch keeps the head office it was given. Once its document is valid
// and saved, alter mode locks that field.
TEST_F(Clientes, ANewBranchKeepsItsHeadOfficeAndAnAlteredValidDocumentIsLocked)
{
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    FormCli->tbNovo->Click();
    preencheNovo("529.982.247-25");
    // Item 1 of the status group writes "F" to the customer row.
    FormCli->DBRGStatus->SetItemIndex(1);
    EXPECT_EQ(cli("clista")->AsString(), "F");
    // The head office 515 has to exist; it is inserted above by ClienteCompleto.
    cli("cliparcodm")->SetAsInteger(515);
    kv::ModalScript script;
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select cliparcod || ' ' || clista || ' ' || cliparcodm from cli where cliparcod <> 515"),
              "700 F 515");

    // After the save, alter mode shows the document field as read-only.
    FormCli->tbAlterar->Click();
    EXPECT_TRUE(par("parcnpjcpf")->ReadOnly());
    FormCli->Cancelar();
}

// "Sim" to the close question runs the save; a refused save keeps the
// screen open, in edit, with what was typed, and the customer marked in
// use; the next "Sim" after the correction saves and closes.
TEST_F(Clientes, ClosingWithYesAfterARefusedSaveKeepsTheScreenAsTyped)
{
    // Starts from a saved customer in edit, then clears the trade name, which is a required field.
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    FormCli->CarregaCliente(515);
    FormCli->tbAlterar->Click();
    ASSERT_EQ(FormCli->QueryPar.State(), dsEdit);
    digita("DBEditParDes", QStringLiteral("MERCADO RENOVADO LTDA"));
    // Typing an empty string only selects the old text; the Delete key below removes it.
    digita("DBEditParFan", QString());
    kv::test::key(Qt::Key_Delete);
    sai();
    // A QPointer becomes null if the form is deleted, so it shows whether the close destroyed the
    // screen.
    QPointer<TFormCli> form(FormCli);
    {
        kv::ModalScript script;
        // "Sim" answers the save question. result(1) dismisses the required-field message that
        // follows.
        script.press("&Sim");
        script.result(1);
        // The window's close button ("Sair" is off while editing).
        FormCli->close();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "Deseja salvar alterações antes de sair?");
        EXPECT_EQ(corpo(script.shown()[1]), "É obrigatório o preenchimento do campo \"Nome Fantasia\"");
    }
    // The refused save stopped the close, so the form object still exists.
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(FormCli->isVisible());
    EXPECT_EQ(FormCli->QueryPar.State(), dsEdit);
    EXPECT_EQ(FormCli->QueryCli.State(), dsEdit);
    EXPECT_EQ(FormCli->DBEditParDes->Text(), "MERCADO RENOVADO LTDA");
    // Nothing was written, and the in-use mark still holds user 101.
    EXPECT_EQ(noBanco("select pardes || ' ' || parfan || ' ' || cliusuparcodalterando from par join cli"
                      " on cliparcod = parcod where parcod = 515"),
              "CLIENTE 515 FANTASIA 515 101");

    // The trade name is filled, so the next save can pass.
    digita("DBEditParFan", QStringLiteral("RENOVADO"));
    sai();
    {
        kv::ModalScript script;
        script.press("&Sim");
        FormCli->close();
        // Only the close question appears this time; a second dialog would mean the save failed
        // again.
        ASSERT_EQ(script.shown().size(), 1u) << script.last().text.toStdString();
    }
    EXPECT_FALSE(FormCli->isVisible());
    // The save wrote both names and cleared the in-use mark to 0.
    EXPECT_EQ(noBanco("select pardes || ' ' || parfan || ' ' || cliusuparcodalterando from par join cli"
                      " on cliparcod = parcod where parcod = 515"),
              "MERCADO RENOVADO LTDA RENOVADO 0");
}

// A head office switched to "Filial" still holds its own code as head
// office: saved so, it would be a branch of itself that can never be
// deleted. The save asks for another head office and writes nothing.
TEST_F(Clientes, AHeadOfficeSwitchedToBranchNeedsAnotherHeadOffice)
{
    // Customer 600 is the other head office the user picks after the refusal.
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    tdb.exec(ClienteCompleto(600, "52998224725"));
    FormCli->CarregaCliente(515);
    FormCli->tbAlterar->Click();
    QRadioButton *filial = nullptr;
    // The radio button is found by its caption, and clicking it goes through the data-aware group
    // as a user's click would.
    for (QRadioButton *b : FormCli->DBRGStatus->findChildren<QRadioButton *>())
        if (b->text() == QLatin1String("Filial"))
            filial = b;
    ASSERT_NE(filial, nullptr);
    filial->click();
    // The status is now branch, yet the head-office code still points at the customer itself.
    ASSERT_EQ(cli("clista")->AsString(), "F");
    ASSERT_EQ(cli("cliparcodm")->AsInteger(), 515);
    {
        kv::ModalScript script;
        script.result(1);
        FormCli->tbGravar->click();
        // The save opens exactly one dialog and writes nothing.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Informe a empresa matriz deste cliente.");
    }
    EXPECT_EQ(FormCli->QueryCli.State(), dsEdit);
    // Focus goes to the head-office code control, so the user can type the new code there.
    EXPECT_EQ(QApplication::focusWidget(), FormCli->DBEditCliParCodM);
    // The stored row keeps its earlier status and head office.
    EXPECT_EQ(noBanco("select clista || ' ' || cliparcodm from cli where cliparcod = 515"), "M 515");

    // Another head office chosen: saved as its branch.
    digita("DBEditCliParCodM", QStringLiteral("600"));
    sai();
    kv::ModalScript script;
    FormCli->tbGravar->click();
    EXPECT_TRUE(script.shown().empty()) << script.last().text.toStdString();
    EXPECT_EQ(noBanco("select clista || ' ' || cliparcodm from cli where cliparcod = 515"), "F 600");
}

TEST_F(Clientes, RepeatedDocumentsAreToldApartByTheirStateRegistrations)
{
    // Turning on repeated documents lets a second partner share 515's CNPJ when the registrations
    // differ.
    tdb.exec("update conf set conf_permite_cpf_repetido = 'S'");
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    // 515's state registration and delivery registration are both set to the same number.
    tdb.exec("update par set parierg = '110042490114' where parcod = 515;"
             " update cli set cli_ie_ent = '110042490114' where cliparcod = 515");
    FormCli->tbNovo->Click();
    preencheNovo("11.222.333/0001-81");
    const struct {
        const char *ie, *ieEntrega, *aviso;
    } casos[] = {
        {"110042490114", "ISENTO",
         "Já existe um Parceiro com mesmo CNPJ/CPF e mesma Inscrição Estadual Informada."},
        {"ISENTO", "110042490114",
         "Já existe um cliente com mesmo CNPJ/CPF e mesma Inscrição Estadual de Entrega Informada."},
        {"ISENTO", "", "Preencha a Inscrição Estadual de Entrega."},
    };
    // Each case reuses the new record. It changes only the two registrations and expects the save
    // to stop with the listed message.
    for (const auto &c : casos) {
        par("parierg")->SetAsString(QString::fromLatin1(c.ie));
        cli("cli_ie_ent")->SetAsString(QString::fromLatin1(c.ieEntrega));
        // Leaving the registration's control may warn first of the same
        // number and registration; the save's own message comes last.
        kv::ModalScript script;
        // Two answers cover the exit warning and the save's message. EXPECT_LE below allows for
        // the case where only one is shown.
        script.result(1).result(1);
        FormCli->tbGravar->Click();
        ASSERT_FALSE(script.shown().empty()) << c.aviso;
        EXPECT_EQ(corpo(script.shown().back()), QString::fromUtf8(c.aviso));
        EXPECT_LE(script.shown().size(), 2u);
        // No case writes a second customer row.
        EXPECT_EQ(noBanco("select count(*) from cli"), "1");
    }
    {
        // Leaving the registration warns at once.
        par("parierg")->SetAsString(QStringLiteral("110042490114"));
        kv::ModalScript script;
        script.result(1);
        // The handler is called directly with no sender. Its message uses CRLF line breaks, which
        // are normalized before comparing.
        FormCli->ConfereDocumentoInscricao(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]).replace("\r\n", "\n"),
                  "Já existe um cliente com esse CNPJ e essa Inscrição Estadual.\nCodigo: 515\nRazão :CLIENTE 515");
    }
    // With both registrations "ISENTO", which differs from 515's number, the save passes and two
    // partners share the document.
    par("parierg")->SetAsString(QStringLiteral("ISENTO"));
    cli("cli_ie_ent")->SetAsString(QStringLiteral("ISENTO"));
    kv::ModalScript script;
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select count(*) from par where parcnpjcpf = '11222333000181'"), "2");
}

TEST_F(Clientes, TheDocumentOfAnExistingSupplierAddsTheCustomerRoleToIt)
{
    // Partner 900 exists only as a supplier, with the same CNPJ that is typed below.
    tdb.exec(R"(insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parbai, parmuncod, parcep,
                  pardddfone, parfone, parpaiscod, parsit, parcontricms)
                values (900, '11222333000181', 'ISENTO', 'FORNECEDOR SA', 'FORNECEDOR', 'RUA B', 'CENTRO', 3550308,
                        '01001000', '11', '22223333', 1058, 'A', 'S');
                insert into forn (forparcod) values (900))");
    FormCli->tbNovo->Click();
    {
        kv::ModalScript script;
        // "Sim" accepts the offer to reuse the existing partner. Setting the field is enough to
        // raise the question.
        script.press("&Sim");
        par("parcnpjcpf")->SetAsString(QStringLiteral("11.222.333/0001-81"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("FORNECEDOR SA (11.222.333/0001-81) já está cadastrado como parceiro."));
    }
    // The partner query moves to edit on 900, and only the customer row is new, tied to code 900.
    ASSERT_EQ(FormCli->QueryPar.State(), dsEdit);
    ASSERT_EQ(FormCli->QueryCli.State(), dsInsert);
    EXPECT_EQ(cli("cliparcod")->AsInteger(), 900);
    // Only the customer fields are filled, because the partner row already has its own.
    preencheCliente();
    kv::ModalScript script;
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    // No second partner is created. The supplier row stays, and a customer row is added beside it.
    EXPECT_EQ(noBanco("select count(*) from par where parcnpjcpf = '11222333000181'"), "1");
    EXPECT_EQ(noBanco("select (select count(*) from forn where forparcod = 900) || ' ' ||"
                      " (select count(*) from cli where cliparcod = 900)"),
              "1 1");
}

TEST_F(Clientes, AlterFollowsTheInUseMarkOfTheOtherWorkstation)
{
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    // User 102 (BRUNO LIMA) holds the in-use mark, as another workstation would.
    tdb.exec("update cli set cliusuparcodalterando = 102 where cliparcod = 515");
    FormCli->CarregaCliente(515);
    {
        kv::ModalScript script;
        script.result(1);
        // Alter is refused with the holder's name, and the screen stays in browse.
        FormCli->tbAlterar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Este cliente não pode ser alterado pois já está sendo pelo usuário :BRUNO LIMA!");
    }
    EXPECT_EQ(FormCli->QueryPar.State(), dsBrowse);
    // The refused attempt leaves the other user's mark in place.
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "102");

    // Freed after a cancel, a save and a close.
    tdb.exec("update cli set cliusuparcodalterando = 0");
    kv::ModalScript script;
    FormCli->tbAlterar->Click();
    ASSERT_EQ(FormCli->QueryPar.State(), dsEdit);
    // Entering edit writes the current user's code as the mark.
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "101");
    FormCli->Cancelar();
    // Cancelar clears the mark.
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "0");

    FormCli->tbAlterar->Click();
    par("parfan")->SetAsString(QStringLiteral("NOVA FANTASIA"));
    // A save clears the mark and records user 101 as the last employee to alter.
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select parfan || ' ' || cliusuparcodalterando || ' ' || cli_fun_alt from par join cli"
                      " on cliparcod = parcod where parcod = 515"),
              "NOVA FANTASIA 0 101");

    FormCli->tbAlterar->Click();
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "101");
    // Only the partner query is cancelled here. "Não" answers the close question, so the close
    // saves nothing but still clears the mark.
    FormCli->QueryPar.Cancel();
    script.press("&Não");
    FormCli->Close();
    EXPECT_EQ(noBanco("select cliusuparcodalterando from cli where cliparcod = 515"), "0");
}

TEST_F(Clientes, DeleteProbesRefuseInOrderAndADeleteTakesTheChildRows)
{
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    // Customer 515 is set up to fail every probe at once: it has branch 600, a sales order, a
    // payable entry, an invoice, a credit movement, and another user's in-use mark.
    tdb.exec(ClienteCompleto(600, "52998224725") + "; update cli set clista = 'F', cliparcodm = 515 where cliparcod = 600;"
             " insert into pv (pvcod, pvempparcod, pvcliparcod) values (1, 10, 515);"
             " insert into cpr (cprempparcod, cprcod, cprparcod) values (10, 1, 515);"
             " insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values (1, 10, 515, 1, '1', 'NA');"
             " insert into clicred (clicredcod, clicredcliparcod, clicredv, clicredtipo) values (1, 515, 50, 'C');"
             " update cli set cliusuparcodalterando = 102 where cliparcod = 515");
    FormCli->CarregaCliente(515);
    // The array follows the order in which the probes are checked. Each libera removes only the
    // row that blocks that probe, so the next probe is the one that answers.
    const struct {
        const char *mensagem, *libera;
    } sondas[] = {
        {"Exclusão Rejeitada. Cliente possui filial (is)!", "update cli set cliparcodm = 600 where cliparcod = 600"},
        {"Exclusão Rejeitada. Cliente está sendo utilizado em Pedidos de Venda!", "delete from pv"},
        {"Exclusão Rejeitada. Cliente está sendo utilizado em Contas a Pagar e a Receber!", "delete from cpr"},
        {"Exclusão Rejeitada. Cliente está sendo utilizado em Notas Fiscais!", "delete from nf"},
        {"Exclusão Rejeitada. Cliente possui movimentação de crédito!", "delete from clicred"},
        {"Exclusão Rejeitada. Cliente está sendo manipulado pelo usuário :BRUNO LIMA!",
         "update cli set cliusuparcodalterando = 0"},
    };
    for (const auto &s : sondas) {
        kv::ModalScript script;
        script.result(1);
        FormCli->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(s.mensagem));
        // Every refusal leaves the customer row in place.
        EXPECT_EQ(noBanco("select count(*) from cli where cliparcod = 515"), "1");
        tdb.exec(s.libera);
    }

    // Child rows in four tables for 515, plus one type row for 600 that must survive the delete.
    tdb.exec(R"(insert into cliend (cliendcliparcod, cliendseq) values (515, 1);
                insert into clitc values (515, 1, 1); insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (515, 10, 5);
                insert into clirca (clircacliparcod, clircarcaparcod) values (515, 102);
                insert into clitc values (600, 1, 1))");
    kv::ModalScript script;
    // "Sim" confirms the delete question.
    script.press("&Sim");
    FormCli->tbExcluir->Click();
    EXPECT_EQ(noBanco("select count(*) from cli where cliparcod = 515"), "0");
    // Only the customer role goes; the partner row stays.
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 515"), "1");
    // The child rows of 515 are gone, and the only remaining type row belongs to 600.
    EXPECT_EQ(noBanco("select (select count(*) from cliend) + (select count(*) from clilp) + (select count(*) from clirca)"
                      " || ' ' || (select string_agg(clitccliparcod::text, ',') from clitc)"),
              "0 600");
}

// Another workstation saves a row naming the customer while this one shows
// the deletion's question: the "Sim" is refused and nothing is deleted.
TEST_F(Clientes, ARowNamingTheCustomerSavedWhileTheQuestionIsShownRefusesTheDelete)
{
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    // The address row for 515 has to survive each refused delete.
    tdb.exec(ClienteCompleto(600, "52998224725") + "; insert into cliend (cliendcliparcod, cliendseq) values (515, 1)");
    const struct {
        const char *salva, *mensagem, *libera;
    } casos[] = {
        {"insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values (1, 10, 515, 1, '1', 'NA')",
         "Exclusão Rejeitada. Cliente está sendo utilizado em Notas Fiscais!", "delete from nf"},
        {"insert into clicred (clicredcod, clicredcliparcod, clicredv, clicredtipo) values (1, 515, 50, 'C')",
         "Exclusão Rejeitada. Cliente possui movimentação de crédito!", "delete from clicred"},
        {"update cli set clista = 'F', cliparcodm = 515 where cliparcod = 600",
         "Exclusão Rejeitada. Cliente possui filial (is)!", "update cli set cliparcodm = 600 where cliparcod = 600"},
    };
    FormCli->CarregaCliente(515);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        kv::ModalScript script;
        // The callback runs while the delete question is open. It saves the blocking row as
        // another workstation would, then answers "Sim". result(1) dismisses the refusal that
        // follows.
        script.call([&](QDialog &pergunta) {
                  tdb.exec(c.salva);
                  kv::ModalAnswer::press(QStringLiteral("&Sim")).apply(pergunta);
              })
            .result(1);
        FormCli->tbExcluir->Click();
        // The first dialog is the question, and the second is the refusal checked below.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[1]), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.shown()[1].flags, 8);
        // The customer and its address stay, so the probes are run again after the answer, not
        // only before the question.
        EXPECT_EQ(noBanco("select count(*) from cli where cliparcod = 515"), "1");
        EXPECT_EQ(noBanco("select count(*) from cliend where cliendcliparcod = 515"), "1");
        // The screen still shows customer 515 after the refusal.
        EXPECT_EQ(FormCli->QueryCli.FieldByName(QStringLiteral("cliparcod"))->AsInteger(), 515);
        // Each case removes its blocking row, so the next case starts from a deletable customer.
        tdb.exec(c.libera);
    }
}

TEST_F(Clientes, TheRepeatedCommercialAddressIsCopiedAtSaveAndRestoredOnLoad)
{
    // The third argument stores "T" as the copy choice, which the screen shows as item 3.
    tdb.exec(ClienteCompleto(515, "11222333000181", "T"));
    FormCli->CarregaCliente(515);
    EXPECT_EQ(FormCli->RGRepetirEndereco->ItemIndex(), 3);
    kv::ModalScript script;
    FormCli->tbAlterar->Click();
    // Only the commercial street changes. The save copies it to both delivery and billing because
    // of the stored choice.
    par("parrua")->SetAsString(QStringLiteral("AVENIDA NOVA"));
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select cliruaent || ' / ' || cliruacob || ' / ' || clicopiaendereco from cli where cliparcod = 515"),
              "AVENIDA NOVA / AVENIDA NOVA / T");
    // Loading code 0 resets the choice to item 0. The reload of 515 then proves the item comes
    // from the stored row.
    FormCli->CarregaCliente(0);
    EXPECT_EQ(FormCli->RGRepetirEndereco->ItemIndex(), 0);
    FormCli->CarregaCliente(515);
    EXPECT_EQ(FormCli->RGRepetirEndereco->ItemIndex(), 3);
}

TEST_F(Clientes, TheCustomerSheetGoesToTheReportRunner)
{
    QStringList chamadas;
    // The hook takes the place of the report runner and records the report name and parameter
    // string of each call.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        chamadas << r + QStringLiteral("|") + p;
    };
    {
        kv::ModalScript script;
        script.result(1);
        // With no customer loaded, the sheet only warns and never reaches the runner.
        FormCli->tbFicha->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Busque um Cliente.");
    }
    EXPECT_TRUE(chamadas.isEmpty());
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    FormCli->CarregaCliente(515);
    FormCli->tbFicha->Click();
    ASSERT_EQ(chamadas.size(), 1);
    // The parameter string carries the loaded customer's code.
    EXPECT_TRUE(chamadas[0].startsWith("th_ficha_cliente|"));
    EXPECT_TRUE(chamadas[0].contains(" P_PARCOD=515")) << chamadas[0].toStdString();
}

TEST_F(Clientes, TheCepOfAnAddressFillsItOnlyWhileItsStreetIsEmpty)
{
    // A local HTTP server answers the CEP service with a fixed XML address for city 3550308.
    kv::test::ServidorHttp servico(200, R"(<?xml version="1.0" encoding="UTF-8"?>
<xmlcep><cep>01001-000</cep><logradouro>Praça da Sé</logradouro><bairro>Sé</bairro>
<localidade>São Paulo</localidade><uf>SP</uf><ibge>3550308</ibge></xmlcep>)");
    // Points the XML CEP service at the local server; the destructor resets it.
    kv::DefineEnderecosServicos({{kv::kServicoCEPXML, servico.endereco("")}});
    FormCli->tbNovo->Click();
    par("parcep")->SetAsString(QStringLiteral("01001000"));
    cli("clicepcob")->SetAsString(QStringLiteral("01001000"));
    {
        kv::ModalScript script;
        // Index 0 looks up the partner's CEP and index 2 the billing CEP, as the expected fields
        // below show.
        FormCli->ConsultaCEP(0);
        FormCli->ConsultaCEP(2);
        EXPECT_TRUE(script.shown().empty());
    }
    // The partner address is stored in capitals, but the billing address keeps the response's
    // case.
    EXPECT_EQ(par("parrua")->AsString() + "|" + par("parbai")->AsString() + "|" + par("parmuncod")->AsString(),
              "PRAÇA DA SÉ|SÉ|3550308");
    EXPECT_EQ(cli("cliruacob")->AsString() + "|" + cli("clibaicob")->AsString() + "|" + cli("climuncodcob")->AsString(),
              "Praça da Sé|Sé|3550308");
    // The city description comes from the mun table seeded in the fixture, not from the response.
    EXPECT_EQ(FormCli->EditMunDes->Text() + "/" + FormCli->EditMunUF->Text(), "SAO PAULO/SP");
    FormCli->Cancelar();

    // An existing customer with its street: a new CEP leaves the street.
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    FormCli->CarregaCliente(515);
    kv::ModalScript script;
    FormCli->tbAlterar->Click();
    par("parcep")->SetAsString(QStringLiteral("01001000"));
    FormCli->ConsultaCEP(0);
    // A CEP lookup on a customer whose street is already filled leaves the street as it was.
    EXPECT_EQ(par("parrua")->AsString(), "RUA A");
    FormCli->Cancelar();

    // A second server answers with the service's error element.
    kv::test::ServidorHttp erro(200, "<xmlcep><erro>true</erro></xmlcep>");
    kv::DefineEnderecosServicos({{kv::kServicoCEPXML, erro.endereco("")}});
    FormCli->tbNovo->Click();
    par("parcep")->SetAsString(QStringLiteral("99999999"));
    script.result(1);
    // The not-found answer opens one message and fills nothing.
    FormCli->ConsultaCEP(0);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Cep não encontrado.");
    EXPECT_TRUE(par("parrua")->AsString().isEmpty());
}

TEST_F(Clientes, ConsultarImportsTheCompanyAndRefusesAnAlphanumericCnpj)
{
    FormCli->tbNovo->Click();
    {
        kv::ModalScript script;
        script.result(1);
        // A CNPJ with letters is refused before any query dialog opens.
        par("parcnpjcpf")->SetAsString(QStringLiteral("12ABC34501DE35"));
        FormCli->bbConsultar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Consulta na Receita Federal nao suporta CNPJ alfanumerico.");
    }
    // With "*" as the document, the dialog below opens with an empty CNPJ field, as the check on
    // pedido shows.
    par("parcnpjcpf")->SetAsString(QStringLiteral("*"));
    QString pedido;
    kv::ModalScript script;
    // The handler fills the query dialog's fields as a completed query would and confirms with
    // BitBtn1.
    script.with<TFormConsultaCNPJReceita2>([&pedido](TFormConsultaCNPJReceita2 &d) {
        pedido = d.Edit_CNPJ->Text();
        const std::pair<TEdit *, const char *> valores[] = {
            {d.Edit_Inscricao, "11.222.333/0001-81"}, {d.Edit_Nome, "MERCADO BOA VISTA LTDA"},
            {d.Edit_Fantasia, "BOA VISTA"},          {d.Edit_Endereco, "RUA DAS FLORES"},
            {d.Edit_Numero, "10"},                   {d.Edit_Complemento, "SALA 2"},
            {d.Edit_Fone, "(11) 3333-4444"},         {d.Edit_email, "contato@boavista.com.br"},
            {d.Edit_Cep, "01.001-000"},              {d.Edit_Bairro, "CENTRO"},
            {d.Edit_Minicipio, "RIO DE JANEIRO"},    {d.Edit_UF, "RJ"},
            {d.Edit_DtAbertura, "01/02/2005"}};
        for (const auto &v : valores)
            v.first->SetText(QString::fromUtf8(v.second));
        d.BitBtn1->Click();
    });
    FormCli->bbConsultar->Click();
    EXPECT_TRUE(pedido.isEmpty());
    // The import strips the document and CEP down to digits. It joins street, number and
    // complement, and splits the phone into area code and number. The city code 3304557 is found
    // from the name "RIO DE JANEIRO" in the mun table, and country 1058 is set.
    const char *const esperados[][2] = {
        {"parcnpjcpf", "11222333000181"}, {"pardes", "MERCADO BOA VISTA LTDA"}, {"parfan", "BOA VISTA"},
        {"parrua", "RUA DAS FLORES 10 SALA 2"}, {"pardddfone", "11"}, {"parfone", "33334444"},
        {"paremail", "contato@boavista.com.br"}, {"parcep", "01001000"}, {"parbai", "CENTRO"},
        {"parmuncod", "3304557"}, {"parpaiscod", "1058"}};
    for (const auto &e : esperados)
        EXPECT_EQ(par(e[0])->AsString(), e[1]) << e[0];
    EXPECT_EQ(par("par_dt_abertura_sefaz")->AsDateTime().date(), QDate(2005, 2, 1));

    // Esc imports nothing.
    FormCli->Cancelar();
    FormCli->tbNovo->Click();
    // Escape closes the dialog without confirming, so the fresh record keeps an empty name.
    script.key(Qt::Key_Escape);
    FormCli->bbConsultar->Click();
    EXPECT_TRUE(par("pardes")->AsString().isEmpty());
}

TEST_F(Clientes, FurtherAddressesAreCheckedSavedWithTheCustomerAndLookedUpOnAThread)
{
    // Locality 1 must exist for the address line's locality code to be accepted.
    tdb.exec("insert into loc (loccod, locdes) values (1, 'CENTRO')");
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    FormCli->CarregaCliente(515);
    FormCli->tbAlterar->Click();
    // One complete address line. Each case below empties one field of it before saving the line.
    const std::pair<TEdit *, const char *> linha[] = {
        {FormCli->EditEndSeq, "1"},       {FormCli->EditEndTipo, "E"},  {FormCli->EditEndRua, "RUA B"},
        {FormCli->EditEndBai, "CENTRO"},  {FormCli->EditEndMunCod, "3550308"},
        {FormCli->EditEndLocCod, "1"},    {FormCli->EditEndInvestidor, "JOAO"}};
    auto preenche = [&] {
        for (const auto &c : linha)
            c.first->SetText(QString::fromLatin1(c.second));
    };
    const struct {
        TEdit *vazio;
        const char *mensagem;
    } faltas[] = {
        {FormCli->EditEndSeq, "Informe o valor do campo : Sequencia"},
        {FormCli->EditEndTipo, "Informe o Tipo"},
        {FormCli->EditEndRua, "Informe a Rua"},
        {FormCli->EditEndBai, "Informe o Bairro"},
        {FormCli->EditEndMunCod, "Informe o Município"},
        {FormCli->EditEndLocCod, "Informe a Localidade"},
    };
    // Each required field, emptied alone, gives its own message, and no line reaches the address
    // query.
    for (const auto &f : faltas) {
        preenche();
        f.vazio->Clear();
        kv::ModalScript aviso;
        aviso.result(1);
        FormCli->PainelEnderecos->GravarLinha();
        ASSERT_EQ(aviso.shown().size(), 1u) << f.mensagem;
        EXPECT_EQ(corpo(aviso.shown()[0]), QString::fromUtf8(f.mensagem));
        EXPECT_TRUE(FormCli->QueryCliEnd.IsEmpty());
    }
    preenche();
    kv::ModalScript script;
    // A line saved in the panel is written only by the customer's save, which also assigns its
    // cliendcod.
    FormCli->PainelEnderecos->GravarLinha();
    FormCli->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select (cliendcod is not null)::text || ' ' || cliendcliparcod || ' ' || cliendseq || ' '"
                      " || cliendrua || ' ' || cliendtipo from cliend"),
              "true 515 1 RUA B E");
    EXPECT_EQ(FormCli->QueryCliEnd.RecordCount(), 1);

    // The query-string answer is URL-encoded UTF-8. The screen must decode it to the accented
    // street and district checked below.
    kv::test::ServidorHttp servico(200, "resultado=1&UF=SP&CIDADE=S%C3%A3o+Paulo&BAIRRO=S%C3%A9"
                                        "&TIPO_LOGRADOURO=Pra%C3%A7a&LOGRADOURO=da+S%C3%A9");
    kv::DefineEnderecosServicos({{kv::kServicoCEPQuery, servico.endereco("")}});
    FormCli->tbAlterar->Click();
    FormCli->EditEndCep->SetText(QStringLiteral("01001000"));
    // The exit handler is called directly. The lookup ends on another thread, so the loop
    // processes events for up to 10 seconds until the street arrives.
    FormCli->EditEndCepExit(FormCli->EditEndCep);
    QElapsedTimer relogio;
    relogio.start();
    while (FormCli->EditEndRua->Text().isEmpty() && relogio.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(FormCli->EditEndRua->Text(), "Praça da Sé");
    EXPECT_EQ(FormCli->EditEndBai->Text(), "Sé");
    EXPECT_EQ(FormCli->EditEndMunCod->Text(), "3550308");
    // The city description is read from the mun table by the returned code.
    EXPECT_EQ(FormCli->EditEndMunDes->Text(), "SAO PAULO");
    FormCli->Cancelar();
}

} // namespace

TEST_F(Clientes, FieldsTypedOnTheScreenReachTheSavedRow)
{
    QList<QUrl> abertos;
    // The hook records each address the screen asks to open, instead of opening it.
    kv::AbreEnderecoHook = [&](const QUrl &u) { abertos << u; };
    FormCli->tbNovo->Click();
    // Document 11.222.333/0001-81 with no other partner, so the save creates code 700.
    preencheNovo("11.222.333/0001-81");
    // Typed in capitals, as everywhere; the accounting history code is cut
    // at six characters; the coordinates and accounting code, text columns,
    // are saved too.
    const struct {
        const char *controle, *digitado, *gravado;
    } casos[] = {
        {"DBEditParNro", "123", "123"},
        {"DBEditParRG", "mg123", "MG123"},
        {"DBEditParEmail", "compras@mercado.com", "COMPRAS@MERCADO.COM"},
        {"DBEditParWww", "www.mercado.com.br", "WWW.MERCADO.COM.BR"},
        {"DBEditCliHoraEnt", "das 8 as 12", "DAS 8 AS 12"},
        {"DBEditCliLatitude", "-23.55", "-23.55"},
        {"DBEditCliEmailCob", "fin@mercado.com", "FIN@MERCADO.COM"},
        {"DBEditCliCodCont", "3.1.01", "3.1.01"},
        {"DBEditCliCodHistCont", "12345678", "123456"},
        {"DBEditCliContato", "maria", "MARIA"},
    };
    // Each value is typed into its control. Text fields become capitals, except numbers and the
    // accounting code, and the history code is cut to six characters.
    for (const auto &c : casos)
        digita(c.controle, QString::fromUtf8(c.digitado));
    // Moving focus off the last typed control lets its value post to the field before the save.
    FormCli->findChild<QLineEdit *>(QStringLiteral("DBEditParFan"))->setFocus();
    FormCli->findChild<TDBCheckBox *>(QStringLiteral("DBCBCliEntSab"))->click();
    // Checking all visit days, then clicking the seventh day's box, leaves one day unchecked. The
    // expected row shows it as cli_ate_dom N.
    FormCli->CBVisitaTodos->click();
    FormCli->DBCBVisita[6]->click();
    FormCli->RGTipoVisita->SetItemIndex(2);
    kv::ModalScript script;
    FormCli->tbGravar->Click();
    ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();

    EXPECT_EQ(noBanco("select concat_ws('|', parnro, parrg, paremail, parwww, clihoraent, clilatitude, cliemailcob,"
                      " clicodcont, clicodhistcont, clicontato) from par join cli on cliparcod = parcod"
                      " where parcod = 700"),
              "123|MG123|COMPRAS@MERCADO.COM|WWW.MERCADO.COM.BR|DAS 8 AS 12|-23.55|FIN@MERCADO.COM|3.1.01|123456|MARIA");
    EXPECT_EQ(noBanco("select concat_ws('|', clientsab, cli_ate_seg, cli_ate_sab, cli_ate_dom, cli_tipo_visita)"
                      " from cli where cliparcod = 700"),
              "S|S|S|N|2");
    // Loading code 0 and then 700 makes the visit type come from the stored row, not from the
    // screen's last state.
    FormCli->CarregaCliente(0);
    FormCli->CarregaCliente(700);
    EXPECT_EQ(FormCli->RGTipoVisita->ItemIndex(), 2);

    // A double click on the web control and on the e-mail control asks for the address to be
    // opened.
    for (QWidget *w : {static_cast<QWidget *>(FormCli->DBEditParWww), static_cast<QWidget *>(FormCli->DBEditParEmail)}) {
        QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &duplo);
    }
    // The hook is cleared before the assertions, so a failed check cannot leave it pointing at
    // this test's locals.
    kv::AbreEnderecoHook = nullptr;
    ASSERT_EQ(abertos.size(), 2);
    // The web address gets an http scheme in front. The e-mail opens as a mailto link, which may
    // carry more after the address.
    EXPECT_EQ(abertos[0].toString(), "http://www.mercado.com.br");
    EXPECT_TRUE(abertos[1].toString().startsWith("mailto:COMPRAS@MERCADO.COM")) << abertos[1].toString().toStdString();
}

// The birth date and the three CEPs as the clerk types them, digits only,
// on a new customer and on one being altered: each shows through its mask,
// the date is stored as that date and a CEP as its eight digits; the saved
// customer shows them through the same masks when browsed.
TEST_F(Clientes, TheBirthDateAndTheCepsAreTypedThroughTheirMasksWhenNewAndWhenAltered)
{
    // Customer 515 is the record altered in the second pass.
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    const struct {
        const char *controle, *digitado, *mostrado, *coluna, *gravado;
    } campos[] = {
        {"DBEditCliDNasc", "25112026", "25/11/2026", "clidnasc", "2026-11-25"},
        {"DBEditParCep", "01310100", "01.310-100", "parcep", "01310100"},
        {"DBEditCliCepEnt", "20040002", "20.040-002", "clicepent", "20040002"},
        {"DBEditCliCepCob", "30130010", "30.130-010", "clicepcob", "30130010"},
    };
    const struct {
        const char *estado;
        int codigo;
    } estados[] = {{"insert", 700}, {"edit", 515}};
    for (const auto &e : estados) {
        SCOPED_TRACE(e.estado);
        kv::ModalScript script;
        if (e.codigo == 700) {
            FormCli->tbNovo->Click();
            preencheNovo("11.444.777/0001-61");
        } else {
            FormCli->CarregaCliente(515);
            FormCli->tbAlterar->Click();
        }
        for (const auto &c : campos) {
            SCOPED_TRACE(c.controle);
            digita(c.controle, QString::fromLatin1(c.digitado));
            // The control just typed into still has focus, so its displayText shows the masked
            // form.
            EXPECT_EQ(QApplication::focusWidget()->property("displayText").toString(), c.mostrado);
        }
        sai();
        FormCli->tbGravar->Click();
        // Each pass has its own script. Any dialog during typing or saving fails the pass and
        // shows its text.
        ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
        for (const auto &c : campos) {
            SCOPED_TRACE(c.controle);
            // The date is stored as a date, and each CEP as its eight digits.
            EXPECT_EQ(noBanco(QStringLiteral("select %1 from par join cli on cliparcod = parcod where parcod = %2")
                                  .arg(QLatin1String(c.coluna))
                                  .arg(e.codigo)),
                      c.gravado);
            // After the save, the browsed record shows the stored values through the same masks.
            EXPECT_EQ(FormCli->findChild<QLineEdit *>(QString::fromLatin1(c.controle))->displayText(), c.mostrado);
        }
    }
}

TEST_F(Clientes, CodeLookupsFillTheirDescriptionsAndAnUnknownFocusedCodeStopsTheSave)
{
    // The on conflict clauses keep the inserts valid when a code already exists, and they force
    // the descriptions this test expects.
    tdb.exec("insert into ra (racod, rades) values (1, 'MERCEARIA'), (2, 'PADARIA') on conflict (racod)"
             " do update set rades = excluded.rades;"
             " insert into loc (loccod, locdes) values (1, 'CENTRO'), (4, 'ZONA NORTE') on conflict (loccod)"
             " do update set locdes = excluded.locdes;"
             " update pais set paisdes = 'BRASIL' where paiscod = 1058");
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    FormCli->CarregaCliente(515);
    // Loading a customer fills each description from its code.
    EXPECT_EQ(FormCli->EditRaDes->Text(), "MERCEARIA");
    EXPECT_EQ(FormCli->EditLocDes->Text(), "CENTRO");
    EXPECT_EQ(FormCli->EditPaisDes->Text(), "BRASIL");
    EXPECT_EQ(FormCli->EditMunDesEnt->Text(), "SAO PAULO");

    kv::ModalScript script;
    // One answer covers the single refusal expected later. The script lives for the whole test, so
    // later checks count from the start.
    script.result(1);
    FormCli->tbAlterar->Click();
    // Each code is typed and then left, so its lookup runs on exit.
    digita("DBEditCliRaCod", QStringLiteral("2"));
    digita("DBEditCliLocCod", QStringLiteral("4"));
    digita("EditEndLocCod", QStringLiteral("1"));
    digita("EditEndMunCod", QStringLiteral("3304557"));
    sai();
    EXPECT_EQ(FormCli->EditRaDes->Text(), "PADARIA");
    EXPECT_EQ(FormCli->EditLocDes->Text(), "ZONA NORTE");
    EXPECT_EQ(FormCli->EditEndLocDes->Text(), "CENTRO");
    EXPECT_EQ(FormCli->EditEndMunDes->Text(), "RIO DE JANEIRO");
    EXPECT_EQ(FormCli->EditEndMunUF->Text(), "RJ");
    // No lookup raised a message, so all four codes were found.
    ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();

    // A code still in its field when "Gravar" is pressed was never left.
    digita("DBEditCliRaCod", QStringLiteral("99"));
    FormCli->tbGravar->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Código \"Ramo de Atividade\" inexistente!");
    // The refusal keeps edit mode and writes neither code, even the locality already changed to 4.
    EXPECT_EQ(FormCli->QueryCli.State(), dsEdit);
    EXPECT_EQ(noBanco("select cliracod || ' ' || cliloccod from cli where cliparcod = 515"), "1 1");

    digita("DBEditCliRaCod", QStringLiteral("2"));
    sai();
    FormCli->tbGravar->Click();
    // The count is still one, so the corrected save raised no new message.
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(noBanco("select cliracod || ' ' || cliloccod from cli where cliparcod = 515"), "2 4");
}

TEST_F(Clientes, OnlyAnEmployeeIsNamedResponsibleForTheSupply)
{
    // Turning on supply makes its group appear. Partner 102 is made active and given a prom row so
    // it can be named responsible.
    tdb.exec("update conf set conf_usa_abastecimento = 'S';"
             " update par set parsit = 'A' where parcod = 102; insert into prom (promparcod) values (102)");
    tdb.exec(ClienteCompleto(515, "11222333000181"));
    // Hiding and showing again makes the form open after the setting is on; the group is then
    // expected to be visible.
    FormCli->hide();
    kv::test::showActive(FormCli);
    EXPECT_TRUE(FormCli->GBRespAbas->isVisibleTo(FormCli));
    FormCli->CarregaCliente(515);
    kv::ModalScript script;
    script.result(1);
    FormCli->tbAlterar->Click();
    // In edit, the responsible code stays disabled until the option that names someone is chosen.
    EXPECT_FALSE(FormCli->DBEditRespAbas->isEnabled());

    FormCli->RGRespAbas->SetItemIndex(2);
    ASSERT_TRUE(FormCli->DBEditRespAbas->isEnabled());
    // Typing 102 and leaving fills the name from the partner.
    digita("DBEditRespAbas", QStringLiteral("102"));
    sai();
    EXPECT_EQ(FormCli->EditRespAbasDes->Text(), "BRUNO LIMA");
    // Another choice names nobody.
    FormCli->RGRespAbas->SetItemIndex(1);
    EXPECT_FALSE(FormCli->DBEditRespAbas->isEnabled());
    EXPECT_TRUE(cli("clirespabasfunparcod")->IsNull());
    EXPECT_TRUE(FormCli->EditRespAbasDes->Text().isEmpty());

    FormCli->RGRespAbas->SetItemIndex(2);
    // Item 2 with no code refuses the save with one message.
    FormCli->tbGravar->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Informe o responsável pelo abastecimento.");
    digita("DBEditRespAbas", QStringLiteral("102"));
    sai();
    FormCli->tbGravar->Click();
    EXPECT_EQ(script.shown().size(), 1u);
    // The option and the employee code are stored, and the screen keeps both after the save.
    EXPECT_EQ(noBanco("select clirespabas || ' ' || clirespabasfunparcod from cli where cliparcod = 515"), "2 102");
    EXPECT_EQ(FormCli->RGRespAbas->ItemIndex(), 2);
    EXPECT_EQ(FormCli->EditRespAbasDes->Text(), "BRUNO LIMA");
}
