// A customer's management data on the customer register: what the special
// right guards, the available credit, the change log written only when a
// logged column changed (with its rounded limit), and the price books per
// company with their checks at choice and at save.

#include "registers/DadosGerenciaisCliente.h"

#include "core/FormBusca.h"
#include "core/TextoControles.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ListasCliente.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormCli.h"
#include "registers/tests/ApoioCliente.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using kv::test::ClienteCompleto;
using kv::test::CorpoDe;

// Builds customer 515 with a limit of 1000, not blocked, no negotiation, discount 2 and share 10,
// then registers the screens so MostraTela can find TFormCli.
struct DadosGerenciais : ::testing::Test, kv::test::BancoCliente {
    DadosGerenciais()
    {
        tdb.exec(ClienteCompleto(515, "11222333000181")
                 + "; update cli set clilim = 1000, clibloq = 'N', clinegociacao = 'N', cli_pv_desc = 2,"
                   " cli_perc_bon_troca_pv = 10 where cliparcod = 515");
        kv::RegistraTelasCadastros();
    }
    // Frees the form and clears the screen registry, so no form or registration is left behind
    // when the fixture ends.
    ~DadosGerenciais() override
    {
        delete FormCli;
        kv::LimpaRegistroTelas();
    }
    // The register as the user opens it (the right is read then).
    void abre()
    {
        // Deleting the previous form first means the right is read again when the form is shown,
        // so a right granted between calls takes effect.
        delete FormCli;
        kv::MostraTela(QStringLiteral("TFormCli"));
        kv::test::showActive(FormCli);
    }
    // Loads customer 515 and presses Alter while a ModalScript is in scope to answer any dialog;
    // the customer query must then be in edit state.
    void carregaEAltera()
    {
        FormCli->CarregaCliente(515);
        kv::ModalScript script;
        FormCli->tbAlterar->Click();
        ASSERT_EQ(FormCli->QueryCli.State(), dsEdit);
    }
    TField *cli(const char *nome) const { return FormCli->QueryCli.FieldByName(QString::fromLatin1(nome)); }
    void digita(QWidget *w, const QString &texto) const { kv::test::DigitaNoCliente(w, texto); }
    void sai() const { kv::test::SaiNoCliente(); }
    // Saves and returns the messages shown.
    std::vector<kv::ShownDialog> grava() const
    {
        kv::ModalScript script;
        script.result(1).result(1);
        FormCli->tbGravar->Click();
        return script.shown();
    }
    // The price book row of a company.
    void livro(int empresa, const QVariant &codigo) const
    {
        TQuery &q = FormCli->QueryCliLp;
        ASSERT_TRUE(q.Locate(QStringLiteral("empparcod"), empresa));
        q.Edit();
        if (codigo.isValid())
            q.FieldByName(QStringLiteral("lpcod"))->SetValue(codigo);
        else
            q.FieldByName(QStringLiteral("lpcod"))->Clear();
    }
};

TEST_F(DadosGerenciais, WithoutTheRightOnlyTheDiscountAndInterestLimitsChange)
{
    // Open order of 200 at company 10, so the available credit is 1000 − 200 = 800,00.
    tdb.exec("insert into pv (pvcod, pvempparcod, pvcliparcod, pvsta, pvvltotalate) values (1, 10, 515, 'AA', 200)");
    // Runs twice on the same customer, first without the right and then with it; the second pass
    // starts from what the first one saved.
    for (const bool direito : {false, true}) {
        SCOPED_TRACE(direito ? "with the right" : "without the right");
        if (direito)
            DaDireito("ALTERAR_DADO_GERENCIAL_CLIENTE");
        abre();
        FormCli->CarregaCliente(515);
        // The credit the server still gives: the limit less the open order.
        EXPECT_EQ(FormCli->EditLimDisp->Text(), "800,00");
        carregaEAltera();
        EXPECT_EQ(FormCli->CliRGSituacao->isEnabled(), direito);
        EXPECT_EQ(FormCli->PainelTC->Codigo()->isEnabled(), direito);
        EXPECT_EQ(FormCli->PainelPCred->Codigo()->isEnabled(), direito);
        EXPECT_EQ(FormCli->PainelPlPg->Codigo()->isEnabled(), direito);
        EXPECT_EQ(FormCli->DBGridLivros->ReadOnly(), !direito);
        EXPECT_TRUE(FormCli->PainelBan->Codigo()->isEnabled());
        // Without the right only the discount (5) and interest (3) are stored. The limit stays
        // 1000, the plan 7 and the block N. With the right every value typed is kept: 6 3 600 20
        // S.
        digita(FormCli->DBEditCliPvDesc, direito ? QStringLiteral("6") : QStringLiteral("5"));
        digita(FormCli->DBEditCliPvJuros, QStringLiteral("3"));
        digita(FormCli->DBEditCliLim, QStringLiteral("600"));
        digita(FormCli->DBEditCliPlanoPagamento, QStringLiteral("20"));
        sai();
        // Page 4 holds the blocking checkbox, which must be visible before it is clicked.
        FormCli->PageControl1->SetActivePageIndex(4);
        FormCli->DBCBCliBloq->click();
        const auto mensagens = grava();
        // The streamed text is evaluated only when the assertion fails, so element 0 exists
        // whenever it is read.
        ASSERT_TRUE(mensagens.empty()) << mensagens[0].text.toStdString();
        EXPECT_EQ(noBanco("select concat_ws(' ', cli_pv_desc, cli_pv_juros, clilim, cli_plano_pagamento, clibloq)"
                          " from cli where cliparcod = 515"),
                  direito ? "6 3 600 20 S" : "5 3 1000 7 N");
    }
}

TEST_F(DadosGerenciais, OneLogRowIsWrittenOnlyWhenALoggedColumnChanged)
{
    // The cases share one customer: each one edits on top of what the earlier cases saved, which
    // is why 7.5 and the later values carry forward.
    DaDireito("ALTERAR_DADO_GERENCIAL_CLIENTE");
    abre();
    const struct {
        const char *caso;
        std::function<void(DadosGerenciais &)> muda;
        const char *log;  // limit, blocking, negotiation, plan, collection types, discount, share; "" none
    } casos[] = {
        {"nothing", [](DadosGerenciais &) {}, ""},
        {"an unlogged column", [](DadosGerenciais &t) { t.cli("cli_pv_juros")->SetAsInteger(9); }, ""},
        {"the discount",
         [](DadosGerenciais &t) { t.cli("cli_pv_desc")->SetAsDecimal(kv::Decimal::fromString(u"7.5")); },
         "1000:N:N:7:N:7.5:10"},
        {"a limit of 100.50", [](DadosGerenciais &t) { t.cli("clilim")->SetAsDecimal(kv::Decimal::fromString(u"100.50")); },
         "100:N:N:7:N:7.5:10"},
        {"a limit of 100.70", [](DadosGerenciais &t) { t.cli("clilim")->SetAsDecimal(kv::Decimal::fromString(u"100.70")); },
         "101:N:N:7:N:7.5:10"},
        {"a limit of 101.50", [](DadosGerenciais &t) { t.cli("clilim")->SetAsDecimal(kv::Decimal::fromString(u"101.50")); },
         "102:N:N:7:N:7.5:10"},
        {"the blocking and negotiation",
         [](DadosGerenciais &t) {
             t.cli("clibloq")->SetAsString(QStringLiteral("S"));
             t.cli("clinegociacao")->SetAsString(QStringLiteral("S"));
         },
         "102:S:S:7:N:7.5:10"},
        {"the collection types",
         [](DadosGerenciais &t) {
             // Saving a collection type through its panel marks the collection-types column of the
             // log as S.
             FormCli->EditTCCod->SetText(QStringLiteral("3"));
             FormCli->EditTCSeq->SetText(QStringLiteral("1"));
             FormCli->PainelTC->Gravar();
         },
         "102:S:S:7:S:7.5:10"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Empties the log before each save, so the count reflects that save alone.
        tdb.exec("delete from clidglog");
        carregaEAltera();
        // The limit is logged as a whole number rounded half to even: 100.50 gives 100, 100.70
        // gives 101 and 101.50 gives 102.
        c.muda(*this);
        const auto mensagens = grava();
        ASSERT_TRUE(mensagens.empty()) << mensagens[0].text.toStdString();
        EXPECT_EQ(noBanco("select count(*) from clidglog"), *c.log ? "1" : "0");
        if (*c.log) {
            EXPECT_EQ(noBanco("select concat_ws(':', clidgloglim, clidglogbloq, clidglognegociacao,"
                              " clidglogplanopagamento, clidglogalttc, clidglogpvdesc, clidglogpercbontrocapv)"
                              " from clidglog"),
                      c.log);
            // The log row also carries company 10, customer 515 and user 101, and a time is always
            // stored.
            EXPECT_EQ(noBanco("select concat_ws(':', clidglogempparcod, clidglogcliparcod, clidglogusuparcod,"
                              " clidgloghorario is not null) from clidglog"),
                      "10:515:101:t");
        }
    }
}

TEST_F(DadosGerenciais, ABookIsChosenOnlyForTheDeliveryStateAndItsOwnCompany)
{
    DaDireito("ALTERAR_DADO_GERENCIAL_CLIENTE");
    abre();
    // A new customer has no delivery municipality yet.
    FormCli->tbNovo->Click();
    FormCli->DBGridLivros->SetSelectedIndex(2);
    FormCli->DBGridLivros->OnColEnter(FormCli->DBGridLivros);
    livro(10, 5);
    {
        kv::ModalScript script;
        script.result(1);
        FormCli->DBGridLivrosColExit(FormCli->DBGridLivros);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Primeiro selecione o município de entrega.");
        // The flags of the dialog shown must be 8.
        EXPECT_EQ(script.shown()[0].flags, 8);
    }
    // The refused choice also clears the book code typed in the row.
    EXPECT_TRUE(FormCli->QueryCliLp.FieldByName(QStringLiteral("lpcod"))->IsNull());
    {
        // Nor is the search of the column opened.
        kv::ModalScript script;
        script.result(1);
        QChar espaco(u' ');
        // Pressing space in the book column shows the same warning instead of opening the search.
        FormCli->DBGridLivros->OnKeyPress(FormCli->DBGridLivros, espaco);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(CorpoDe(script.shown()[0]), "Primeiro selecione o município de entrega.");
    }
    FormCli->Cancelar();

    carregaEAltera();
    FormCli->DBGridLivros->SetSelectedIndex(2);
    {
        // The search of the column offers the company's books of the
        // delivery state: company 10 has one.
        ASSERT_TRUE(FormCli->QueryCliLp.Locate(QStringLiteral("empparcod"), 10));
        kv::ModalScript script;
        QString listados;
        // Reads the codes the search dialog lists, then presses Enter so the current row is chosen
        // and copied into the price book row.
        script.call([&listados](QDialog &d) {
            if (auto *busca = dynamic_cast<kv::FormBusca *>(&d)) {
                TQuery &q = busca->Consulta();
                QStringList codigos;
                for (int i = 1; i <= q.RecordCount(); ++i)
                    codigos << q.ValueAt(i, q.Fields()[0]).toString();
                listados = codigos.join(u',');
                // Enter chooses the row.
                kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), busca->DBGridB);
            }
        });
        QChar espaco(u' ');
        FormCli->DBGridLivros->OnKeyPress(FormCli->DBGridLivros, espaco);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(listados, "5");
        EXPECT_EQ(FormCli->QueryCliLp.FieldByName(QStringLiteral("lpcod"))->AsString() + " "
                      + FormCli->QueryCliLp.FieldByName(QStringLiteral("lpdes"))->AsString(),
                  "5 LIVRO SP");
        // Clears the chosen book and posts, so the cases below start from an empty row for company
        // 10.
        livro(10, QVariant());
        FormCli->QueryCliLp.Post();
    }
    // Company 10 may take book 5 but not book 6, which belongs to another state. Company 11 may
    // take its own book 15 but not book 5, which belongs to company 10.
    const struct {
        int empresa, livro;
        bool aceito;
        const char *descricao;
    } casos[] = {
        {10, 5, true, "LIVRO SP"},
        {10, 6, false, ""},   // of another state
        {11, 5, false, ""},   // of another company
        {11, 15, true, "LIVRO ONZE SP"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.livro);
        ASSERT_TRUE(FormCli->QueryCliLp.Locate(QStringLiteral("empparcod"), c.empresa));
        FormCli->DBGridLivros->OnColEnter(FormCli->DBGridLivros);
        livro(c.empresa, c.livro);
        kv::ModalScript script;
        // A book not offered opens the search, left without a choice.
        script.result(0);
        bool recusado = false;
        try {
            FormCli->DBGridLivrosColExit(FormCli->DBGridLivros);
        } catch (const EAbort &) {
            recusado = true;
        }
        EXPECT_EQ(recusado, !c.aceito);
        EXPECT_EQ(script.shown().size(), c.aceito ? 0u : 1u);
        if (c.aceito)
            EXPECT_EQ(FormCli->QueryCliLp.FieldByName(QStringLiteral("lpdes"))->AsString(), c.descricao);
        else
            FormCli->QueryCliLp.Cancel();
    }
    const auto mensagens = grava();
    ASSERT_TRUE(mensagens.empty()) << mensagens[0].text.toStdString();
    // Only the two accepted books are inserted, each with the insertion action text, user 101 and
    // a stored time.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', clilpempparcod, clilplpcod, clilpacao, clilpcadusuparcod,"
                      " clilpcadhorario is not null), ',' order by clilpempparcod) from clilp"),
              QString::fromUtf8("10:5:INSERÇÃO DE CLILP:101:t,11:15:INSERÇÃO DE CLILP:101:t"));
}

TEST_F(DadosGerenciais, TheSaveRefusesABookOfAnotherStateOrCompanyAndClearingThemDeletesEveryRow)
{
    DaDireito("ALTERAR_DADO_GERENCIAL_CLIENTE");
    // The customer starts with valid books: 5 for company 10 and 15 for company 11.
    tdb.exec("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (515, 10, 5), (515, 11, 15)");
    abre();
    const struct {
        int empresa, livro;
        const char *recusa;
    } casos[] = {
        // Its state matched the delivery address when chosen, not the
        // commercial one.
        {10, 6,
         "A UF do Livro é diferente da UF de cadastro.\nLivro      : LIVRO RJ\nUF Livro   : RJ\nUF Cadastro: SP"},
        {11, 5, "o livro selecionado não esta disponível para a empresa"},
    };
    // Each case posts a wrong book straight into the row, bypassing the column check, so the
    // refusal must come from the save. The stored rows must stay untouched.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.recusa);
        carregaEAltera();
        livro(c.empresa, c.livro);
        FormCli->QueryCliLp.Post();
        const auto mensagens = grava();
        ASSERT_EQ(mensagens.size(), 1u);
        // Line breaks are normalised to "\n" before comparing, so the check does not depend on how
        // the message breaks its lines.
        EXPECT_EQ(CorpoDe(mensagens[0]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QString::fromUtf8(c.recusa));
        // The save turns to page 3, where the price books are shown.
        EXPECT_EQ(FormCli->PageControl1->ActivePageIndex(), 3);
        EXPECT_EQ(noBanco("select string_agg(clilpempparcod || ':' || clilplpcod, ',' order by clilpempparcod)"
                          " from clilp"),
                  "10:5,11:15");
        // Discards the refused edit so the next case loads the stored rows again.
        FormCli->Cancelar();
    }

    carregaEAltera();
    // Clearing the book of both companies and saving deletes every price book row of the customer.
    for (int empresa : {10, 11}) {
        livro(empresa, QVariant());
        FormCli->QueryCliLp.Post();
    }
    const auto mensagens = grava();
    ASSERT_TRUE(mensagens.empty()) << mensagens[0].text.toStdString();
    EXPECT_EQ(noBanco("select count(*) from clilp"), "0");
}

} // namespace
