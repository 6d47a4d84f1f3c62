// The representative register: a new representative with its partner in one
// save, the partner of an existing customer taken over, the required fields
// routed to their tabs, the two delete refusals, the flags a new
// representative takes over, the mail and page double-clicks, and the
// debit/credit panel over the server's figures.

#include "registers/TFormRCA.h"

#include "core/RegistroParceiro.h"
#include "core/RotinasDesktop.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/tests/ApoioRCA.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using kv::test::CorpoMensagem;

// Fixture that opens the representative screen through the registry and shows it. The screen works
// on two queries, the partner (QueryPar) and the representative (QueryRCA), and par() and rca()
// reach their fields.
struct Vendedores : ::testing::Test, kv::test::BancoRCA {
    Vendedores()
    {
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormRCA"));
        kv::test::showActive(FormRCA);
    }
    ~Vendedores() override
    {
        delete FormRCA;
        kv::LimpaRegistroTelas();
    }
    TField *par(const char *nome) const { return FormRCA->QueryPar.FieldByName(QString::fromLatin1(nome)); }
    TField *rca(const char *nome) const { return FormRCA->QueryRCA.FieldByName(QString::fromLatin1(nome)); }

    // The partner's and the representative's required fields.
    void preenche(const char *documento)
    {
        // Every test uses the same document. Only the takeover test first stores a partner with
        // that document, which makes the form ask its question.
        par("parcnpjcpf")->SetAsString(QString::fromLatin1(documento));
        par("pardes")->SetAsString(QStringLiteral("DANIEL VENDAS"));
        par("parfan")->SetAsString(QStringLiteral("DANI"));
        par("parmuncod")->SetAsInteger(3550308);
        par("parrg")->SetAsString(QStringLiteral("123456"));
        preencheRCA();
    }
    // Kept apart from preenche so the takeover test can fill only the representative when the
    // partner comes from an existing customer.
    void preencheRCA()
    {
        rca("rcacrcod")->SetAsInteger(1);
        rca("rcasupparcod")->SetAsInteger(50);
        rca("rca_fv_empparcod")->SetAsInteger(10);
    }
    // The panel's 24 edits in array order; the debit/credit test compares by index.
    QStringList painel() const
    {
        QStringList textos;
        for (TEdit *e : FormRCA->EditDebCred)
            textos << e->Text();
        return textos;
    }
};

TEST_F(Vendedores, ANewRepresentativeIsSavedWithItsPartnerUnderACodeWithCheckDigits)
{
    // Turns on check digits for partner codes. Setting the sequence with is_called false makes 123
    // the next value drawn, which with its two digits becomes 12360.
    tdb.exec("update conf set conf_usa_dv_kor_par = 'S'; select setval('seq_par', 123, false)");
    EXPECT_EQ(FormRCA->PanelTitulo->Caption(), "VENDEDOR/RCA");
    FormRCA->tbNovo->Click();
    ASSERT_EQ(FormRCA->QueryRCA.State(), dsInsert);
    EXPECT_EQ(rca("rca_tipo_comissao")->AsString(), "P");
    // The date control's starting value is the same one later stored in rca_d_debcred.
    EXPECT_EQ(FormRCA->DTPDebCred->Date(), QDate(1899, 12, 30));
    preenche("529.982.247-25");
    kv::ModalScript script;
    FormRCA->tbGravar->Click();
    ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    // The partner query is back in browse, so the save finished for both rows.
    EXPECT_EQ(FormRCA->QueryPar.State(), dsBrowse);

    // 123 with its two modulus-11 digits; the last change carries the
    // save's time.
    EXPECT_EQ(noBanco("select parcod || ' ' || parcnpjcpf || ' ' || (pardua is not null)::text from par"
                      " where pardes = 'DANIEL VENDAS'"),
              "12360 529.982.247-25 true");
    EXPECT_EQ(noBanco("select rcaparcod || ' ' || rca_tipo_comissao || ' ' || rcaav || ' ' || rca_d_debcred"
                      " from rca where rcaparcod = 12360"),
              "12360 P N 1899-12-30");
    // After the save the supervisor's and company's descriptions are looked up from their codes.
    EXPECT_EQ(FormRCA->EditSupDes->Text(), "CARLOS SUPERVISOR");
    EXPECT_EQ(FormRCA->EditEmpDes->Text(), "EMPRESA DEZ LTDA");
}

TEST_F(Vendedores, AnEmptyRequiredFieldIsRefusedOnItsTab)
{
    // Each case clears one required field after everything is filled. parceiro picks the partner
    // or the representative query, and aba is the tab the form must switch to. rca_fv_empparcod is
    // a representative field but sits on tab 0.
    const struct {
        const char *coluna;
        bool parceiro;
        const char *mensagem;
        int aba;
    } casos[] = {
        {"parrg", true, "É obrigatório o preenchimento do campo \"R.G.\"", 0},
        {"parfan", true, "É obrigatório o preenchimento do campo \"Nome Fantasia\"", 0},
        {"rcasupparcod", false, "É obrigatório o preenchimento do campo \"Supervisor\"", 1},
        {"rcacrcod", false, "É obrigatório o preenchimento do campo \"Categoria de comissão\"", 1},
        {"rca_fv_empparcod", false, "É obrigatório o preenchimento do campo \"Empresa\"", 0},
    };
    FormRCA->tbNovo->Click();
    for (const auto &c : casos) {
        preenche("529.982.247-25");
        (c.parceiro ? par(c.coluna) : rca(c.coluna))->Clear();
        // Starting on tab 5 makes the switch to the field's tab observable.
        FormRCA->PageControl1->SetActivePageIndex(5);
        kv::ModalScript script;
        script.result(1);
        FormRCA->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u) << c.coluna;
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(FormRCA->PageControl1->ActivePageIndex(), c.aba) << c.coluna;
        EXPECT_EQ(noBanco("select count(*) from par where parcod >= 700"), "0");
        // The record stays in insert, so the next case refills the same new record.
        EXPECT_EQ(FormRCA->QueryPar.State(), dsInsert);
    }
}

TEST_F(Vendedores, TheDocumentOfAnExistingCustomerKeepsThatPartnerAndAddsOnlyTheRepresentativeRow)
{
    tdb.exec(R"(insert into par (parcod, parcnpjcpf, pardes, parfan, parmuncod, parrg, parsit)
                  values (900, '52998224725', 'MERCADO DO JOAO', 'JOAO', 3550308, '998877', 'A');
                insert into cli (cliparcod, clista, cliparcodm) values (900, 'M', 900))");
    FormRCA->tbNovo->Click();
    {
        kv::ModalScript script;
        // The press is queued before the document is set, because setting the field opens the
        // question at once.
        script.press("&Sim");
        par("parcnpjcpf")->SetAsString(QStringLiteral("52998224725"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("MERCADO DO JOAO (529.982.247-25) já está cadastrado como parceiro."));
    }
    // With "Sim", partner 900 is loaded for editing and the new representative is started under
    // its code.
    ASSERT_EQ(FormRCA->QueryPar.State(), dsEdit);
    ASSERT_EQ(FormRCA->QueryRCA.State(), dsInsert);
    EXPECT_EQ(rca("rcaparcod")->AsInteger(), 900);
    preencheRCA();
    kv::ModalScript script;
    FormRCA->tbGravar->Click();
    ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    // No new partner code was drawn: the partner was edited, not inserted.
    EXPECT_EQ(noBanco("select count(*) || ' ' || min(pardes) from par where parcnpjcpf = '52998224725'"),
              "1 MERCADO DO JOAO");
    // is_called false means no value was drawn from seq_par, so no new partner code was used.
    EXPECT_EQ(noBanco("select is_called::text from seq_par"), "false");
    // The customer row stays, and the representative row is added with supervisor 50.
    EXPECT_EQ(noBanco("select (select count(*) from cli where cliparcod = 900) || ' '"
                      " || (select rcasupparcod from rca where rcaparcod = 900)"),
              "1 50");
}

TEST_F(Vendedores, ADeleteIsRefusedForThePrincipalThenForTheAlternativeRepresentative)
{
    // 7 is the principal representative of 800 and an alternative of 801, whose principal is 9.
    tdb.exec(R"(insert into par (parcod, pardes) values (800, 'CLIENTE A'), (801, 'CLIENTE B');
                insert into cli (cliparcod, clircaparcod) values (800, 7), (801, 9);
                insert into clirca (clircacliparcod, clircarcaparcod) values (801, 7))");
    FormRCA->CarregaRCA(7);
    {
        kv::ModalScript script;
        // One delete attempt shows both refusals in turn, principal first; each needs an answer.
        script.result(1).result(1);
        FormRCA->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text),
                  "Exclusão Rejeitada. RCA está vinculado a clientes como RCA principal!");
        EXPECT_EQ(CorpoMensagem(script.shown()[1].text),
                  "Exclusão Rejeitada. RCA está vinculado a clientes como RCA alternativo!");
        EXPECT_EQ(script.shown()[1].flags, 8);
    }
    EXPECT_EQ(noBanco("select count(*) from rca where rcaparcod = 7"), "1");

    // Then an order, an invoice and a movement of his, each in turn.
    tdb.exec("update cli set clircaparcod = 9; delete from clirca;"
             " insert into pv (pvcod, pvempparcod, pvcliparcod, pvrcaparcod) values (1, 10, 800, 7);"
             " insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfrcaparcod) values (1, 10, 800, 1, '1', 7);"
             " insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvvalor) values (1, 10, 7, 5)");
    // Each use blocks the delete on its own and is removed before the next click, so the checks
    // run in this order: orders, invoices, then movements.
    const struct {
        const char *mensagem, *libera;
    } usos[] = {
        {"Exclusão Rejeitada. RCA está sendo utilizado em Pedidos de Venda!", "delete from pv"},
        {"Exclusão Rejeitada. RCA está sendo utilizado em Notas Fiscais!", "delete from nf"},
        {"Exclusão Rejeitada. RCA possui movimentações de débito e crédito!", "delete from rcamv"},
    };
    for (const auto &u : usos) {
        kv::ModalScript script;
        script.result(1);
        FormRCA->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), QString::fromUtf8(u.mensagem));
        EXPECT_EQ(noBanco("select count(*) from rca where rcaparcod = 7"), "1");
        tdb.exec(u.libera);
    }
    // With no use left the confirmation is asked. "Sim" removes only the representative row;
    // partner 7 stays.
    kv::ModalScript script;
    script.press("&Sim");
    FormRCA->tbExcluir->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.contains("o Representante Comercial de Venda"));
    EXPECT_EQ(noBanco("select (select count(*) from rca where rcaparcod = 7) || ' '"
                      " || (select count(*) from par where parcod = 7)"),
              "0 1");
}

// Another workstation saves a row naming the representative while this one
// shows the deletion's question: the "Sim" is refused and nothing is deleted.
TEST_F(Vendedores, ARowNamingTheRepresentativeSavedWhileTheQuestionIsShownRefusesTheDelete)
{
    // Customer 800's principal is 9, so nothing names 7 before the question is shown.
    tdb.exec("insert into par (parcod, pardes) values (800, 'CLIENTE A'); insert into cli (cliparcod, clircaparcod) values (800, 9)");
    const struct {
        const char *salva, *mensagem, *libera;
    } casos[] = {
        {"insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfrcaparcod) values (1, 10, 800, 1, '1', 7)",
         "Exclusão Rejeitada. RCA está sendo utilizado em Notas Fiscais!", "delete from nf"},
        {"insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvvalor) values (1, 10, 7, 5)",
         "Exclusão Rejeitada. RCA possui movimentações de débito e crédito!", "delete from rcamv"},
        {"insert into clirca (clircacliparcod, clircarcaparcod) values (800, 7)",
         "Exclusão Rejeitada. RCA está vinculado a clientes como RCA alternativo!", "delete from clirca"},
    };
    FormRCA->CarregaRCA(7);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        kv::ModalScript script;
        // Runs inside the question dialog: it saves the new use and then presses "Sim", so the row
        // appears between the first checks and the delete. The two entries shown are the question
        // and the refusal that follows, which shows the uses are checked again after the
        // confirmation.
        script.call([&](QDialog &pergunta) {
                  tdb.exec(c.salva);
                  kv::ModalAnswer::press(QStringLiteral("&Sim")).apply(pergunta);
              })
            .result(1);
        FormRCA->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(CorpoMensagem(script.shown()[1].text), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.shown()[1].flags, 8);
        EXPECT_EQ(noBanco("select count(*) from rca where rcaparcod = 7"), "1");
        tdb.exec(c.libera);
    }
}

TEST_F(Vendedores, NewTakesOverTheSalesForceFlagsShownAndTheAddressesOpenOnDoubleClick)
{
    // The script lives through the whole test to show that new, cancel and the double-clicks open
    // no dialog.
    kv::ModalScript script;
    FormRCA->tbNovo->Click();
    // A new representative starts with NN. After loading 7 with both flags S, new takes over what
    // is shown and gives SS; Cancelar discards each insert.
    EXPECT_EQ(rca("rcaav")->AsString() + rca("rca_usa_roterizacao")->AsString(), "NN");
    FormRCA->Cancelar();

    tdb.exec("update rca set rcaav = 'S', rca_usa_roterizacao = 'S' where rcaparcod = 7;"
             " update par set paremail = 'ana@vendas.com', parwww = 'www.vendas.com' where parcod = 7");
    FormRCA->CarregaRCA(7);
    ASSERT_TRUE(FormRCA->DBCBRcaAv->isChecked());
    FormRCA->tbNovo->Click();
    EXPECT_EQ(rca("rcaav")->AsString() + rca("rca_usa_roterizacao")->AsString(), "SS");
    FormRCA->Cancelar();

    FormRCA->CarregaRCA(7);
    QList<QUrl> abertos;
    // Captures each address instead of opening it; the hook is reset before the asserts.
    kv::AbreEnderecoHook = [&](const QUrl &u) { abertos << u; };
    for (QWidget *w : {static_cast<QWidget *>(FormRCA->DBEditParWww), static_cast<QWidget *>(FormRCA->DBEditParEmail)}) {
        QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &duplo);
    }
    kv::AbreEnderecoHook = nullptr;
    ASSERT_EQ(abertos.size(), 2);
    EXPECT_EQ(abertos[0].toString(), "http://www.vendas.com");
    EXPECT_TRUE(abertos[1].toString().startsWith("mailto:ana@vendas.com")) << abertos[1].toString().toStdString();
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(Vendedores, TheDebitCreditPanelShowsTheServerFiguresOfARepresentativeUsingThem)
{
    // Two open orders: 2 x 10 sold at 12 and 1 x 10 sold at 8.
    tdb.exec(R"(update rca set rcausadebcred = 'S', rcadclimite = 100, rca_debcred_perc_bonus = 10,
                       rca_d_debcred = '2024-01-01' where rcaparcod = 7;
                update rca set rcadclimite = 50 where rcaparcod = 9;
                insert into pv (pvcod, pvempparcod, pvsta, pvopnfcod, pvrcaparcod, pvcadhorario) values
                  (1, 10, 'AA', 1, 7, '2024-02-01'), (2, 10, 'MT', 1, 7, '2024-02-01'),
                  (3, 10, 'AA', 1, 9, '2024-02-01');
                insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pvivltab, pvivlven) values
                  (10, 1, 1, 1, 2, 10, 12), (10, 2, 1, 1, 1, 10, 8), (10, 3, 1, 1, 1, 10, 30))");
    // 30,00 equals 2×10+1×10 at table price and 32,00 equals 2×12+1×8 at sale price. 2,00 is their
    // difference, and 6,67 is 2 over 30 as a percentage, rounded. Order 3 belongs to 9 and is not
    // counted for 7.
    FormRCA->CarregaRCA(7);
    QStringList esperado(24, QStringLiteral("0,00"));
    esperado[0] = "30,00";
    esperado[1] = "32,00";
    esperado[2] = "2,00";
    esperado[3] = "6,67";
    esperado[20] = "102,40";
    esperado[22] = "0,40";
    EXPECT_EQ(painel(), esperado);
    // A balance that is not negative is shown in black.
    EXPECT_EQ(FormRCA->EditSaldo->Font()->Color(), clBlack);

    // Whatever the server holds, a representative not using debit and
    // credit shows nothing.
    FormRCA->CarregaRCA(9);
    // 9 has a limit and an open order, and the server gives it a non-zero balance, yet the panel
    // shows zeros because rcausadebcred is not S for 9.
    EXPECT_EQ(painel(), QStringList(24, QStringLiteral("0,00")));
    EXPECT_NE(noBanco("select dc_saldo from f_calc_debcred(10, 9, null, null, null)"), "0.00");

    // One cent below zero is red; the limit changed while editing refreshes
    // the panel with what the server holds now.
    tdb.exec("insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, rcamvvalor,"
             " rcamvnatureza) values (1, 10, 7, 'A', '2024-03-01', 102.41, 'D')");
    // A debit of 102,41 against the 102,40 balance shown before leaves -0,01. Raising the limit by
    // one cent later brings the balance to 0,00, and index 21 shows the debit.
    FormRCA->CarregaRCA(7);
    EXPECT_EQ(FormRCA->EditSaldo->Text(), "-0,01");
    EXPECT_EQ(FormRCA->EditSaldo->Font()->Color(), clRed);
    kv::ModalScript script;
    FormRCA->tbAlterar->Click();
    tdb.exec("update rca set rcadclimite = 100.01 where rcaparcod = 7");
    rca("rcadclimite")->SetAsString(QStringLiteral("100,01"));
    EXPECT_EQ(FormRCA->EditSaldo->Text(), "0,00");
    EXPECT_EQ(FormRCA->EditSaldo->Font()->Color(), clBlack);
    EXPECT_EQ(FormRCA->EditDebCred[21]->Text(), "-102,41");
    FormRCA->Cancelar();
}

// Runs without the fixture. The test builds the data module itself so it can check the titles
// query the form uses, and cleans up by hand at the end.
TEST(VendedoresExtratos, ACustomerLeftInTheTitlesFilterSelectsAtOnce)
{
    kv::test::BancoRCA banco;
    // Two titles of representative 7, for customers 800 (80) and 801 (20). f_calc_juros is
    // replaced to return zero, so the total is the bare value: filtering 800 gives one title of
    // 80,00.
    banco.tdb.exec(R"(insert into par (parcod, pardes) values (800, 'ALFA MERCADO');
        insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL');
        insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docrcaparcod, doctccod, docv, docdvenc,
                         docdlan, doc_cart_codigo) values
          (10, 1, 'CRC', 'LA', 800, 7, 1, 80, '2024-01-10', '2024-01-01', 1),
          (10, 2, 'CRC', 'LA', 801, 7, 1, 20, '2024-01-10', '2024-01-01', 1);
        create or replace function f_calc_juros(integer, date, numeric, text) returns numeric language sql as 'select 0::numeric')");
    TDMRCA modulo;
    kv::RegistraTelasCadastros();
    kv::MostraTela(QStringLiteral("TFormRCA"));
    kv::test::showActive(FormRCA);
    FormRCA->CarregaRCA(7);
    // Opens the titles tab and picks a status before typing the customer.
    FormRCA->PageControl1->SetActivePageIndex(3);
    FormRCA->CBStatus->SetItemIndex(2);
    kv::ModalScript script;
    FormRCA->EditParCod->setFocus();
    // Typing the code and moving focus away looks up the name and selects right away, with no
    // button press; processEvents delivers the focus change.
    kv::test::type(QStringLiteral("800"));
    FormRCA->EditTCCod->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(FormRCA->EditParDes->Text(), "ALFA MERCADO");
    EXPECT_EQ(FormRCA->PanelTit->Caption(), "Qt.Títulos: 01              Total: 80,00");
    // Left again with the same code: nothing to select anew.
    modulo.QueryTit.Close();
    FormRCA->EditParCod->setFocus();
    // Leaving the field again with the same code starts no new selection, so the query stays
    // closed.
    FormRCA->EditTCCod->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(modulo.QueryTit.Active());
    delete FormRCA;
    kv::LimpaRegistroTelas();
}

} // namespace
