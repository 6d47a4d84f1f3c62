// The bulk cost adjustment: which products each filter lists (every typed
// value bound), the mark of a row whose typed cost differs, the apply of the
// marked rows to their own companies in one transaction, a refused apply
// that keeps every row and the typed costs, and a new selection that asks
// before dropping them.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormAjusteCusto.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The session company is 1, companies 1 and 2 exist, and product 100 has stock rows in both
// companies, so clearing the company filter adds row 100@2.
struct AjusteCusto : ::testing::Test, kv::test::BancoDeTela {
    TFormAjusteCusto *form = nullptr;

    AjusteCusto()
    {
        // The form takes its default company from CodigoEmpresa, so it is set before the form is
        // created and reset in the destructor for the next test.
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parmuncod) values (1, 'MATRIZ', 1), (2, 'FILIAL', 1), "
                 "(50, 'FORNECEDOR ALFA', 1), (51, 'FORNECEDOR BETA', 1)");
        tdb.exec("insert into emp (empparcod) values (1), (2)");
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'MERCEARIA')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
        // Salt has no department and corn no main supplier: never listed.
        tdb.exec("insert into pro (procod, prodes, prodeppcod, promarcascod, proncm) values "
                 "(100, 'ARROZ', 1, 1, '1006'), (101, 'FEIJAO', 1, 1, null), (102, 'SAL', null, 1, '2501'), "
                 "(103, 'MILHO', 1, 1, '1005')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) values (500, 100, 'P', 'ARROBA', 'AR'), "
                 "(501, 101, 'P', 'FARDO', 'FD'), (502, 102, 'P', 'FARDO', 'FD'), (503, 103, 'P', 'ARMAZEM', 'AM')");
        tdb.exec("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (1, 50, 100, 'P'), "
                 "(1, 51, 101, 'P'), (1, 50, 102, 'P'), (1, 50, 103, 'S')");
        tdb.exec("insert into est (estprocod, estempparcod, estcustoreal, estcustocompra) values "
                 "(100, 1, 10, 12), (100, 2, 10, 12), (101, 1, 7, 8), (102, 1, 3, 3), (103, 1, 4, 4)");
        form = new TFormAjusteCusto;
        // The form is shown active so that button clicks and dialogs behave as they do on screen;
        // the destructor deletes it.
        kv::test::showActive(form);
    }
    ~AjusteCusto() override
    {
        delete form;
        CodigoEmpresa = 0;
    }

    // Rows are keyed "product@company" in dataset order, and the cursor goes back to the first row
    // so later edits start from a known place.
    QStringList linhas()
    {
        QStringList r;
        TQuery &q = form->QueryProdutos;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("procod")->AsString() + "@" + q.FieldByName("estempparcod")->AsString();
        q.First();
        return r;
    }
    void digita(const char *linha, const char *campo, const char *valor)
    {
        TQuery &q = form->QueryProdutos;
        const QStringList chave = QString::fromLatin1(linha).split('@');
        // A failed ASSERT here leaves only this helper, so the caller goes on; the streamed key
        // shows which row was missing.
        ASSERT_TRUE(q.Locate("procod;estempparcod", QVariantList{chave[0].toInt(), chave[1].toInt()})) << linha;
        q.Edit();
        // The value is parsed as a decimal, so a typed "11.00005" keeps every digit until the form
        // rounds it.
        q.FieldByName(campo)->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
        q.Post();
    }
    QString custos(int produto, int empresa) const
    {
        // Both costs are read straight from est as "real/purchase", so a check sees what the apply
        // wrote, with no trailing zeros.
        return tdb.scalar(QStringLiteral("select estcustoreal || '/' || estcustocompra from est where estprocod = %1 "
                                         "and estempparcod = %2")
                              .arg(produto)
                              .arg(empresa));
    }
    // The first answer goes to the confirmation; "&OK" then closes the result message, and a null
    // second press is for an answer that shows nothing more.
    void aplica(const char *resposta, const char *depois = "&OK")
    {
        kv::ModalScript script;
        script.press(resposta);
        if (depois)
            script.press(depois);
        form->bbAplicar->Click();
        mensagens = script.shown();
    }
    std::vector<kv::ShownDialog> mensagens;
};

TEST_F(AjusteCusto, EachFilterChoosesItsProducts)
{
    EXPECT_EQ(form->Empresa.codigo->Text(), "1");
    EXPECT_EQ(form->Empresa.descricao->Text(), "MATRIZ");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabFiltro);
    struct Caso {
        const char *nome;
        std::function<void()> ajusta;
        QStringList esperadas;
    } casos[] = {
        {"current company", [] {}, {"100@1", "101@1"}},
        {"every company, one row each", [this] { form->Empresa.codigo->SetText(""); }, {"100@1", "100@2", "101@1"}},
        {"packaging prefix",
         [this] {
             form->EditFBusca->SetText("AR");
             form->CBFCampo->SetItemIndex(1);
         },
         {"100@1"}},
        {"a typed quote and wildcard stay plain text", [this] { form->EditFBusca->SetText("A'R%"); }, {}},
        {"supplier of the session's company", [this] { form->Fornecedor.codigo->SetText("51"); }, {"101@1"}},
        {"with an NCM", [this] { form->cbNCM->SetItemIndex(1); }, {"100@1"}},
        {"without an NCM", [this] { form->cbNCM->SetItemIndex(2); }, {"101@1"}},
        {"NCM code", [this] { form->NCM.codigo->SetText("1006"); }, {"100@1"}},
        {"limit", [this] { form->EditNumRegistros->SetText("1"); }, {"100@1"}},
        {"no limit", [this] { form->EditNumRegistros->SetText(""); }, {"100@1", "101@1"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every filter goes back to the same baseline before each case, so a case sees only its
        // own change; 1000 is the baseline row limit.
        form->Empresa.codigo->SetText("1");
        form->Fornecedor.codigo->SetText("");
        form->NCM.codigo->SetText("");
        form->EditFBusca->SetText("");
        form->CBFCampo->SetItemIndex(0);
        form->cbNCM->SetItemIndex(0);
        form->EditNumRegistros->SetText("1000");
        c.ajusta();
        // Selecting switches to the products page, which each case checks.
        form->tbSelecionar->Click();
        EXPECT_EQ(linhas(), c.esperadas);
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TabProdutos);
    }
}

TEST_F(AjusteCusto, OnlyDifferingCostsAreWrittenEachToItsOwnCompany)
{
    form->Empresa.codigo->SetText("");
    form->tbSelecionar->Click();
    ASSERT_EQ(linhas(), QStringList({"100@1", "100@2", "101@1"}));
    digita("100@1", "ncustoreal", "11.5");
    digita("100@2", "ncustocompra", "13");
    // Typing the cost a row already has does not mark it, as the lookup of 101@1 shows ("N").
    digita("101@1", "ncustoreal", "7");  // equal to the current one
    EXPECT_EQ(form->QueryProdutos.Lookup("procod;estempparcod", QVariantList{101, 1}, "alterado").toString(), "N");
    EXPECT_EQ(form->QueryProdutos.Lookup("procod;estempparcod", QVariantList{100, 2}, "alterado").toString(), "S");

    // Answering "Não" writes nothing and shows no further dialog.
    aplica("&Não", nullptr);
    EXPECT_EQ(custos(100, 1), "10/12");
    aplica("&Sim");
    // Two dialogs appear: the confirmation and the success message, which is compared from its
    // second line on.
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[1].text.section('\n', 1), "Custo aplicado com sucesso.");
    EXPECT_EQ(custos(100, 1), "11.5/12");
    // Row 100@2 had only its purchase cost typed, so its real cost stays 10, and company 1's row
    // for the same product is untouched by it.
    EXPECT_EQ(custos(100, 2), "10/13");
    EXPECT_EQ(custos(101, 1), "7/8");
    // After a successful apply, the product list is closed.
    EXPECT_FALSE(form->QueryProdutos.Active());
}

// Costs keep four decimals with ties going to the even digit: 11.00005 sits halfway between
// 11.0000 and 11.0001 and goes to the even 11.0000, stored as 11; 8.00025 goes to 8.0002 rather
// than 8.0003.
TEST_F(AjusteCusto, ATypedCostIsWrittenToFourDecimalsHalvesToEven)
{
    form->tbSelecionar->Click();
    digita("100@1", "ncustoreal", "11.00005");
    digita("101@1", "ncustocompra", "8.00025");
    aplica("&Sim");
    EXPECT_EQ(custos(100, 1), "11/12");
    EXPECT_EQ(custos(101, 1), "7/8.0002");
}

TEST_F(AjusteCusto, AFailureInTheLastRowLeavesEveryRowAndKeepsTheTypedCosts)
{
    // The trigger refuses only product 101, which is applied after both rows of product 100, so
    // unchanged costs for 100 prove the whole apply was rolled back together.
    tdb.exec("create function recusa_custo() returns trigger language plpgsql as $$ begin "
             "if new.estprocod = 101 then raise exception 'custo em fechamento'; end if; return new; end $$");
    tdb.exec("create trigger recusa_custo before update on est for each row execute function recusa_custo()");
    form->Empresa.codigo->SetText("");
    form->tbSelecionar->Click();
    digita("100@1", "ncustoreal", "11");
    digita("100@2", "ncustoreal", "12");
    digita("101@1", "ncustocompra", "9");
    aplica("&Sim");
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[1].flags, 4);
    EXPECT_TRUE(mensagens[1].text.contains("custo em fechamento"));
    EXPECT_EQ(custos(100, 1), "10/12");
    EXPECT_EQ(custos(100, 2), "10/12");
    EXPECT_EQ(custos(101, 1), "7/8");
    // The refused apply leaves the list open with the typed 12 still in row 100@2.
    ASSERT_TRUE(form->QueryProdutos.Active());
    EXPECT_EQ(form->QueryProdutos.Lookup("procod;estempparcod", QVariantList{100, 2}, "ncustoreal").toString(), "12");

    tdb.exec("drop trigger recusa_custo on est");
    // The same marked rows are applied again without retyping, so the marks survived the failure.
    aplica("&Sim");
    EXPECT_EQ(custos(100, 1), "11/12");
    EXPECT_EQ(custos(100, 2), "12/12");
    EXPECT_EQ(custos(101, 1), "7/9");
}

TEST_F(AjusteCusto, ANewSelectionAsksBeforeDroppingTypedCosts)
{
    form->tbSelecionar->Click();
    digita("100@1", "ncustoreal", "20");
    {
        kv::ModalScript script;
        // Answering "Não" keeps the current list and its typed 20.
        script.press("&Não");
        form->tbSelecionar->Click();
        EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                  "Algumas ações não foram aplicadas, tem certeza que deseja dispensá-las?");
    }
    EXPECT_EQ(form->QueryProdutos.Lookup("procod;estempparcod", QVariantList{100, 1}, "ncustoreal").toString(), "20");
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Answering "Sim" reselects, and the fresh rows carry no typed cost.
        form->tbSelecionar->Click();
    }
    EXPECT_TRUE(form->QueryProdutos.Lookup("procod;estempparcod", QVariantList{100, 1}, "ncustoreal").isNull());
    // Without typed costs nothing is asked.
    form->tbSelecionar->Click();
    EXPECT_EQ(linhas().size(), 2);
}

TEST_F(AjusteCusto, ATypedNumberIsReadHereAndRefusedNamingItsField)
{
    // The list selected here must survive every refused selection below.
    form->tbSelecionar->Click();
    ASSERT_EQ(linhas(), QStringList({"100@1", "101@1"}));
    struct Caso {
        std::function<void(const QString &)> digita;
        const char *texto, *campo;
    } casos[] = {
        {[this](const QString &t) { form->EditNumRegistros->SetText(t); }, "1,5", "Limitar Número de Registros"},
        {[this](const QString &t) { form->EditNumRegistros->SetText(t); }, "12345678901234567890",
         "Limitar Número de Registros"},
        {[this](const QString &t) { form->Fornecedor.codigo->SetText(t); }, "1,5", "Fornecedor"},
        {[this](const QString &t) { form->Empresa.codigo->SetText(t); }, "99999999999", "Empresa"},
        {[this](const QString &t) { form->Familia.codigo->SetText(t); }, "7A", "Família"},
    };
    // Each case types a bad value into one field, expects a single dialog naming that field's
    // label, then clears the field so the next case is refused only for its own value. The large
    // values exceed a 32-bit int (2147483647), and the 20-digit one also exceeds a signed 64-bit
    // integer.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        c.digita(QString::fromUtf8(c.texto));
        kv::ModalScript script;
        script.press("OK");
        form->tbSelecionar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                  QStringLiteral("Informe um número inteiro em \"%1\".").arg(QString::fromUtf8(c.campo)));
        // The list is the one selected before.
        EXPECT_EQ(linhas(), QStringList({"100@1", "101@1"}));
        c.digita(QString());
    }
    // The company case left the field empty, so the session company is typed back.
    form->Empresa.codigo->SetText("1");
}

} // namespace
