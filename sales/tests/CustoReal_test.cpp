// The real cost screen (one company's costs typed in a grid and saved
// together; a refused save keeps what was typed) and the cost recalculation
// over a period through the server function, after the password.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormAtuCReal.h"
#include "sales/pricing/TFormAtualCusto.h"
#include "shell/TFormMensSenha.h"
#include "tests/support/QtPrinters.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

// Companies 1 and 2 stock rice (100); company 1 also beans (101).
void criaProdutosDeDuasEmpresas(const kv::test::TestDatabase &tdb)
{
    // The user's party is 101. The password is stored as an md5 hash, which the recalculation
    // tests type in through the password dialog.
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP')");
    tdb.exec("insert into par (parcod, pardes, parmuncod) values (1, 'MATRIZ', 1), (2, 'FILIAL', 1), "
             "(101, 'ANA MARIA', 1)");
    tdb.exec("insert into emp (empparcod) values (1), (2)");
    tdb.exec("insert into usu (usuid, usulogin, ususenha, usufunparcod) values (2, 'ana', md5('segredo'), 101)");
    tdb.exec("insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO')");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'TIO')");
    tdb.exec("insert into pro (procod, prodes, proref, prosegcod, promarcascod) values "
             "(100, 'ARROZ TIO 5KG', 'R100', 1, 1), (101, 'FEIJAO TIO 1KG', 'F101', 2, 1)");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
             "(500, 100, 'P', '5KG', 'FD', 1), (501, 101, 'P', '1KG', 'PC', 1)");
    // Initial estcre values: 10, 7 and 10. custo() reads these back unchanged where no save
    // touched a row.
    tdb.exec("insert into est (estprocod, estempparcod, estcre, estdispven) values "
             "(100, 1, 10, 'S'), (101, 1, 7, 'S'), (100, 2, 10, 'S')");
}

// Sets the session's globals to company 1 and party 101 for every screen built on this fixture.
struct TelaCusto : ::testing::Test, kv::test::BancoDeTela {
    TelaCusto()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        criaProdutosDeDuasEmpresas(tdb);
    }
    // Clears both globals so that other fixtures do not inherit them.
    ~TelaCusto() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Reads the stored cost straight from the database, not from the grid, so it only changes once
    // a save reaches the database.
    QString custo(int produto, int empresa) const
    {
        return tdb.scalar(QStringLiteral("select estcustoreal from est where estprocod = %1 and estempparcod = %2")
                              .arg(produto)
                              .arg(empresa));
    }
};

// Creates and shows the real cost form; the destructor deletes it.
struct CustoRealGrade : TelaCusto {
    TFormAtuCReal *form = nullptr;
    CustoRealGrade()
    {
        form = new TFormAtuCReal;
        kv::test::showActive(form);
    }
    ~CustoRealGrade() override { delete form; }

    // Panel 1 of the status bar holds the mode text, either "Consultando" or "Alterando".
    QString estado() const { return form->StatusBar1->Panels(1)->Text(); }
    // Posts into the form's cached dataset only; nothing reaches the database until tbGravar is
    // clicked. The value is given with a dot and parsed as a decimal.
    void digita(int produto, const char *valor)
    {
        ASSERT_TRUE(form->Query1.Locate("estprocod", produto));
        form->Query1.Edit();
        form->Query1.FieldByName("estcre")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
        form->Query1.Post();
    }
};

TEST_F(CustoRealGrade, SavingOneCompanysCostLeavesTheOtherCompanyAlone)
{
    EXPECT_TRUE(form->Caption().endsWith(" - [ANA]"));
    EXPECT_FALSE(form->tbAlterar->isEnabled());
    // Loads the grid. The button is then disabled for the rest of the form's life.
    form->tbSelecionar->Click();
    // One row per product of the current company, by description.
    ASSERT_EQ(form->Query1.RecordCount(), 2);
    form->Query1.First();
    EXPECT_EQ(form->Query1.FieldByName("descrição")->AsString(), "ARROZ TIO 5KG");
    EXPECT_FALSE(form->tbSelecionar->isEnabled());  // once per opening
    EXPECT_EQ(estado(), "Consultando");

    form->tbAlterar->Click();
    EXPECT_EQ(estado(), "Alterando");
    EXPECT_TRUE(form->tbGravar->isEnabled());
    EXPECT_FALSE(form->tbSair->isEnabled());
    // While editing, only column 3 (the cost) is writable; column 1 stays read-only.
    EXPECT_FALSE(form->DBGrid1->Columns(3)->ReadOnly());
    EXPECT_TRUE(form->DBGrid1->Columns(1)->ReadOnly());
    digita(100, "12.3456");
    form->tbGravar->Click();
    EXPECT_EQ(custo(100, 1), "12.3456");
    // Company 2's row of the same product keeps 10, because the grid holds company 1's rows only.
    EXPECT_EQ(custo(100, 2), "10");
    EXPECT_EQ(custo(101, 1), "7");
    EXPECT_EQ(estado(), "Consultando");
    EXPECT_FALSE(form->tbGravar->isEnabled());
    EXPECT_TRUE(form->tbAlterar->isEnabled());
    EXPECT_FALSE(form->tbSelecionar->isEnabled());
}

TEST_F(CustoRealGrade, ARefusedSaveShowsTheMessageAndKeepsTheTypedCosts)
{
    // The trigger refuses only product 101. Product 100 staying at 10 afterwards shows that both
    // rows are saved together or not at all.
    tdb.exec("create function recusa_custo() returns trigger language plpgsql as $$ begin "
             "if new.estprocod = 101 then raise exception 'custo bloqueado pelo fechamento'; end if; "
             "return new; end $$");
    tdb.exec("create trigger recusa_custo before update on est for each row execute function recusa_custo()");
    form->tbSelecionar->Click();
    form->tbAlterar->Click();
    digita(100, "11");
    digita(101, "8");
    {
        kv::ModalScript script;
        script.press("&OK");
        form->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(script.shown()[0].text.contains("custo bloqueado pelo fechamento")) << script.shown()[0].text.toStdString();
    }
    // Nothing written, the typed costs still there and the screen still editing.
    EXPECT_EQ(custo(100, 1), "10");
    EXPECT_EQ(custo(101, 1), "7");
    // The typed 8 is still pending in the cache, so the next save can retry it.
    EXPECT_EQ(form->Query1.Lookup("estprocod", 101, "estcre").toString(), "8");
    EXPECT_TRUE(form->Query1.UpdatesPending());
    EXPECT_EQ(estado(), "Alterando");

    tdb.exec("drop trigger recusa_custo on est");
    // Same pending edits, now without the trigger: both costs are written and the screen returns
    // to query mode.
    form->tbGravar->Click();
    EXPECT_EQ(custo(100, 1), "11");
    EXPECT_EQ(custo(101, 1), "8");
    EXPECT_EQ(estado(), "Consultando");
}

TEST_F(CustoRealGrade, EscAndClosingWhileEditingAskFirst)
{
    form->tbSelecionar->Click();
    form->tbAlterar->Click();
    digita(100, "20");
    // FormKeyDown takes the key by reference. The key is reset before each call because the
    // handler may change it.
    quint16 esc = VK_ESCAPE;
    {
        kv::ModalScript script;
        script.press("&Não");
        // Answering "Não" to the quit question keeps the screen in edit mode.
        form->FormKeyDown(nullptr, esc, {});
    }
    EXPECT_TRUE(form->Alterando());
    esc = VK_ESCAPE;
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->FormKeyDown(nullptr, esc, {});
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_FALSE(form->Alterando());
    // "Sim" discards the typed 20. The cost reverts to 10 and the form stays open.
    EXPECT_EQ(form->Query1.Lookup("estprocod", 100, "estcre").toString(), "10");
    EXPECT_TRUE(form->isVisible());

    form->tbAlterar->Click();
    digita(100, "21");
    {
        kv::ModalScript script;
        script.press("&Cancelar");
        // Closing while editing asks whether to save first. "Cancelar" aborts the close, while
        // "Sim" saves the 21 and closes.
        form->Close();
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_TRUE(form->isVisible());
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->Close();
    }
    EXPECT_EQ(custo(100, 1), "21");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CustoRealGrade, TitleClickFindsAProductByThatColumn)
{
    form->tbSelecionar->Click();
    kv::ModalScript script;
    // Two searches are queued. "f1" lands on product 101, whose reference is F101. "X" finds
    // nothing, and its message is answered with OK.
    script.with<QInputDialog>([](QInputDialog &d) {
              EXPECT_EQ(d.windowTitle(), "Busca de Produtos");
              EXPECT_EQ(d.labelText(), "Informe (o/a) Referência.");
              d.setTextValue("f1");
              d.accept();
          })
        .with<QInputDialog>([](QInputDialog &d) {
            d.setTextValue("X");
            d.accept();
        })
        .press("&OK");
    // Column 2 is the reference column, hence the dialog's "Referência" label.
    form->DBGrid1TitleClick(form->DBGrid1->Columns(2));
    EXPECT_EQ(form->Query1.FieldByName("estprocod")->AsInteger(), 101);
    form->DBGrid1TitleClick(form->DBGrid1->Columns(2));
    EXPECT_EQ(script.last().text.section('\n', 1), "Produto não encontrado.");
}

// Five company notes around the period 1–10 March 2024: note 1 at the first instant, note 2 at the
// last second, note 3 the day after, note 4 the day before, and note 5 of company 2 inside the
// period. Every item starts at cost 9, except beans (6) on note 2.
struct RecalculoCusto : TelaCusto {
    TFormAtualCusto *form = nullptr;
    RecalculoCusto()
    {
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) "
                 "values (1, 'COMPRA', 'CO', 'E', 'A', 'NF', 0)");
        // Entries of rice around the period 01/03/2024 to 10/03/2024, one of
        // company 2, and beans in the period.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfcadhorario) values "
                 "(1, 1, 1, 1, '1', 1, '2024-03-01 00:00'), (2, 1, 1, 2, '1', 1, '2024-03-10 23:59:59'), "
                 "(3, 1, 1, 3, '1', 1, '2024-03-11 00:00'), (4, 1, 1, 4, '1', 1, '2024-02-29 23:59'), "
                 "(5, 2, 1, 5, '1', 1, '2024-03-05 10:00')");
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nficustoreal) values "
                 "(1, 1, 100, 500, 9), (2, 1, 100, 500, 9), (2, 1, 101, 501, 6), (3, 1, 100, 500, 9), "
                 "(4, 1, 100, 500, 9), (5, 2, 100, 500, 9)");
        form = new TFormAtualCusto;
        kv::test::showActive(form);
    }
    ~RecalculoCusto() override { delete form; }

    QStringList custosDosItens() const
    {
        // Gives one "note:product=cost" entry per item, ordered by note and product, for list
        // comparisons.
        return tdb.scalar("select string_agg(nfinfcod || ':' || nfiprocod || '=' || nficustoreal, ' ' order by "
                          "nfinfcod, nfiprocod) from nfi")
            .split(' ');
    }
    // Fills the screen and confirms with the password typed; each message
    // after it is answered with OK.
    void atualiza(kv::ModalScript &script, const char *produto, const char *valor, const QString &senha,
                  int mensagens = 1)
    {
        form->Produto.codigo->SetText(produto);
        form->EditCusto->SetText(valor);
        // All answers must be queued before the click, because the password form and the messages
        // are modal. By default one OK answers the final confirmation.
        script.with<TFormMensSenha>([senha](TFormMensSenha &f) {
            f.EditSenha->SetText(senha);
            f.bbOk->Click();
        });
        for (int i = 0; i < mensagens; ++i)
            script.press("&OK");
        form->tbAtualizar->Click();
    }
};

TEST_F(RecalculoCusto, TheItemsOfThePeriodAndOnlyThoseTakeTheTypedCost)
{
    form->Dtinicio->SetDate(QDate(2024, 3, 1));
    form->Dtfim->SetDate(QDate(2024, 3, 10));
    kv::ModalScript script;
    // The cost is typed with a decimal comma. Only rice on notes 1 and 2 becomes 12.5. The beans
    // on note 2, notes 3 and 4 outside the dates, and company 2's note 5 all keep their costs.
    atualiza(script, "100", "12,5", "segredo");
    // Zero remaining means the password form and exactly one message were shown.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(script.last().text.section('\n', 1), "Custo Atualizado.");
    EXPECT_EQ(custosDosItens(), QStringList({"1:100=12.5", "2:100=12.5", "2:101=6", "3:100=9", "4:100=9",
                                             "5:100=9"}));
    EXPECT_EQ(form->MemoRetorno->Text(), "Custo gravado em 2 item(ns) de nota fiscal do período.");
    // A period that ends before today leaves the current cost alone.
    EXPECT_EQ(custo(100, 1), "10");
}

// The start is 11 March. Only note 3's rice is updated, and the memo reports that the product's
// current cost changed too. Company 2's cost stays 10.
TEST_F(RecalculoCusto, APeriodReachingTodayUpdatesTheCurrentCostToo)
{
    form->Dtinicio->SetDate(QDate(2024, 3, 11));
    kv::ModalScript script;
    atualiza(script, "100", "13", "segredo");
    EXPECT_EQ(custo(100, 1), "13");
    EXPECT_EQ(custo(100, 2), "10");
    EXPECT_EQ(form->MemoRetorno->Text(),
              "Custo gravado em 1 item(ns) de nota fiscal do período. Custo real atual do produto atualizado.");
}

TEST_F(RecalculoCusto, NothingChangedShowsNoMessageBackAndStillConfirms)
{
    // No note falls in January 2023, so all five items at cost 9 stay unchanged. The screen still
    // shows its confirmation.
    form->Dtinicio->SetDate(QDate(2023, 1, 1));
    form->Dtfim->SetDate(QDate(2023, 1, 31));
    kv::ModalScript script;
    atualiza(script, "100", "12", "segredo");
    EXPECT_EQ(form->MemoRetorno->Text(), "Erro - Sem mensagem de retorno");
    EXPECT_EQ(script.last().text.section('\n', 1), "Custo Atualizado.");
    EXPECT_EQ(custosDosItens().filter("=9").size(), 5);
}

TEST_F(RecalculoCusto, RefusalsBeforeTheCallAndADatabaseErrorAsAWarning)
{
    struct Caso {
        const char *produto, *valor, *mensagem;
    } casos[] = {
        {"", "12", "Informe o produto que será atualizado."},
        {"100", "", "Informe um custo válido."},
        {"100", "0", "Informe um custo válido."},
        {"100", "0,00", "Informe um custo válido."},
    };
    // Each refusal shows exactly one message and stops there. A cost of "0" or "0,00" counts as
    // invalid, the same as an empty one.
    for (const Caso &c : casos) {
        form->Produto.codigo->SetText(c.produto);
        form->EditCusto->SetText(c.valor);
        kv::ModalScript script;
        script.press("&OK");
        form->tbAtualizar->Click();
        ASSERT_EQ(script.shown().size(), 1u) << c.valor;
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(c.mensagem));
    }
    // Changing the product clears the cost typed for the other one.
    form->EditCusto->SetText("5");
    // Setting another product clears the cost field.
    form->Produto.codigo->SetText("101");
    EXPECT_EQ(form->EditCusto->Text(), "");

    form->Dtinicio->SetDate(QDate(2024, 3, 1));
    {
        // A wrong password stops before the server is called.
        kv::ModalScript script;
        // After the wrong password, no item takes 15, so the server function was not run.
        atualiza(script, "100", "15", "errada");
        EXPECT_EQ(script.last().text.section('\n', 1), "Senha Incorreta!");
    }
    EXPECT_EQ(custosDosItens().filter("=15").size(), 0);

    // Every item update now fails. The second dialog shown carries the database's message, and the
    // memo is left empty.
    tdb.exec("create function recusa_item() returns trigger language plpgsql as $$ begin "
             "raise exception 'periodo fechado'; end $$");
    tdb.exec("create trigger recusa_item before update on nfi for each row execute function recusa_item()");
    kv::ModalScript script;
    atualiza(script, "100", "15", "segredo");
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].flags, 4);
    EXPECT_TRUE(script.shown()[1].text.contains("periodo fechado"));
    EXPECT_EQ(form->MemoRetorno->Text(), "");
}

} // namespace
