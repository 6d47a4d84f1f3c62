// The save of the price-book pricing: a new and a stored price row, the last
// entry and the supplier cost kinds; a failing row rolls back alone and keeps
// its mark; two workstations saving one new row both succeed.

#include "ApoioPrecificacao.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "platform/ui/Controls.h"
#include "sales/pricing/TFormPrecificacaoLivro.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Book 10 of company 1: rice has a stored price, beans and corn have none;
// corn's last entry has no invoice value. Supplier 50 sold all three.
struct GravaPrecificacao : ::testing::Test, kv::test::BancoDeTela {
    GravaPrecificacao()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 77;
        criaLivrosEProdutos(tdb);
        tdb.exec("update est set estforparcodultentr = 50, estvlnfultentr = 20, estvlfreteultentr = 2, "
                 "estvlipiultentr = 1, estaprovcredicms = 'N' where estempparcod = 1");
        tdb.exec("update est set estvlnfultentr = 0 where estprocod = 102");
        tdb.exec("insert into fpe (fpeforparcod, fpeprocod, fpeempparcod, fpefretetipovalor, fpeipitipovalor) "
                 "select 50, procod, 1, 'P', 'V' from pro");
        tdb.exec("update fpe set fpefrete = 99 where fpeprocod = 102");
        form = new TFormPrecificacaoLivro;
        kv::test::showActive(form);
    }
    ~GravaPrecificacao() override
    {
        delete form;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Selects book 10 and changes, in editing mode: rice's commercial % and
    // discount, beans' discount, future price and last-entry freight, corn's
    // current price.
    void alteraLinhas()
    {
        form->bbSel->Click();
        form->tbAlterar->Click();
        const struct {
            const char *produto, *campo, *valor;
        } mudancas[] = {
            {"ARROZ", "precoperccomercial", "3"}, {"ARROZ", "precodesc", "2,6"},
            {"FEIJAO", "precodesc", "2,6"},       {"FEIJAO", "precovlvendafuturo", "12,345"},
            {"FEIJAO", "estvlfreteultentr", "3"}, {"MILHO", "precovlvendaatual", "7"},
        };
        for (const auto &m : mudancas) {
            ASSERT_TRUE(form->QueryPreco.Locate("prodes", m.produto));
            form->QueryPreco.Edit();
            form->QueryPreco.FieldByName(m.campo)->SetAsString(m.valor);
            form->QueryPreco.Post();
        }
    }
    void grava()
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->tbGravar->Click();
    }
    QString preco(int produto, const char *colunas)
    {
        return tdb.scalar(QStringLiteral("select concat_ws('|', %1) from preco where precolpcod = 10 and "
                                         "precoprocod = %2")
                              .arg(QString::fromUtf8(colunas))
                              .arg(produto));
    }
    QStringList marcas()
    {
        QStringList r;
        for (form->QueryPreco.First(); !form->QueryPreco.Eof(); form->QueryPreco.Next())
            r << form->QueryPreco.FieldByName("atualizado")->AsString();
        return r;
    }

    TFormPrecificacaoLivro *form = nullptr;
};

TEST_F(GravaPrecificacao, NewAndStoredRowsLastEntryAndSupplierCostsAreWrittenAsTheRulesSay)
{
    alteraLinhas();
    // A goods entry of rice is posted while the screen is open, and suggests
    // its future price.
    tdb.exec("update est set estcustoreal = 99 where estprocod = 100 and estempparcod = 1");
    tdb.exec("update preco set precovlvendafuturo = 15 where precolpcod = 10 and precoprocod = 100");
    grava();
    EXPECT_FALSE(form->Editando());
    EXPECT_EQ(marcas(), QStringList(3, "S"));

    // Stored row: the discount as typed, the commercial % kept, the fixed %
    // that followed the company now written.
    EXPECT_EQ(preco(100, "precodisp, precodesc, coalesce(precoperccomercial::text, 'NULL'), precopercdespfixa, "
                         "acao, precoaltusuparcod, precoantvlvenda, "
                         "precovlvendaatual"),
              QString::fromUtf8("S|2.6|NULL|5|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO|77|10|10"));
    EXPECT_EQ(preco(100, "precovlvendafuturo"), "15");
    // New row: the discount as a whole number, the fixed % left to the company.
    EXPECT_EQ(preco(101, "precodisp, precodesc, coalesce(precopercdespfixa::text, 'NULL'), "
                         "acao, precocadusuparcod, precovlvendafuturo, "
                         "precoperccomercial"),
              QString::fromUtf8("N|3|NULL|INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO|77|12.345|0"));
    EXPECT_EQ(preco(102, "precovlvendaatual"), "7");

    // A changed last entry goes to est, and the supplier costs with it when
    // there is an invoice value; price changes leave both as stored.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', estvlnfultentr, estvlfreteultentr, estcustoreal) from est "
                         "where estprocod = 101 and estempparcod = 1"),
              "20|3|4");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', fpefrete, fpefretetipovalor, fpeipi, fpeipitipovalor) from fpe "
                         "where fpeprocod = 101"),
              "15|P|1|V");
    EXPECT_EQ(tdb.scalar("select estcustoreal from est where estprocod = 100 and estempparcod = 1"), "99");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', fpefrete, fpefretetipovalor) from fpe where fpeprocod = 100"), "P");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', fpefrete, fpefretetipovalor) from fpe where fpeprocod = 102"),
              "99|P");
}

TEST_F(GravaPrecificacao, AFailingRowRollsBackAloneAndTheNextSaveCompletesIt)
{
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "if new.estprocod = 101 then raise exception 'falha injetada'; end if; return new; end $$");
    tdb.exec("create trigger t_falha before update on est for each row execute function t_falha()");
    alteraLinhas();
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_ANY_THROW(form->tbGravar->Click());
    }
    // Still in edit, to save the rows left.
    EXPECT_TRUE(form->Editando());
    EXPECT_TRUE(form->tbGravar->isEnabled());
    EXPECT_EQ(preco(100, "precodesc"), "2.6");
    // Neither the price nor the last entry of the failing row is written.
    EXPECT_EQ(preco(101, "count(*)"), "0");
    EXPECT_EQ(preco(102, "count(*)"), "0");
    EXPECT_EQ(marcas(), (QStringList{"S", "N", "N"}));
    // The progress stopped at the second of three rows and is put away.
    EXPECT_EQ(form->lbProgresso->Caption(), "33 %  - Produto: 101 -  Livro: 10 BASE");
    EXPECT_FALSE(form->PanelProgresso->isVisible());

    tdb.exec("drop trigger t_falha on est");
    grava();
    EXPECT_EQ(marcas(), QStringList(3, "S"));
    EXPECT_EQ(preco(101, "precodesc"), "3");
    EXPECT_EQ(preco(102, "precovlvendaatual"), "7");
    EXPECT_FALSE(form->Editando());
}

// Closed with "Sim" to "Deseja salvar alterações antes de sair?" while the
// save is not confirmed or a row fails: the screen stays open in edit with the rows left still marked; once
// the fault is gone the same close writes them and closes.
TEST_F(GravaPrecificacao, ClosingWithYesWhileARowFailsKeepsTheScreenInEdit)
{
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "if new.estprocod = 101 then raise exception 'falha injetada'; end if; return new; end $$");
    tdb.exec("create trigger t_falha before update on est for each row execute function t_falha()");
    alteraLinhas();
    QPointer<TFormPrecificacaoLivro> janela(form);
    {
        // "Sim" to the save, then "Não" to its confirmation: nothing saved,
        // nothing closed.
        kv::ModalScript script;
        script.press("&Sim").press("&Não");
        kv::guarded(form, [this] { form->Close(); });
        EXPECT_EQ(script.shown().size(), 2u);
    }
    ASSERT_TRUE(janela);
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Editando());
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim");
        kv::guarded(form, [this] { form->Close(); });
        // The save's question and its confirmation; the failure goes to the
        // application's handler.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.contains("Tem certeza que deseja gravar essa precificação?"));
    }
    ASSERT_TRUE(janela);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Editando());
    EXPECT_EQ(marcas(), (QStringList{"S", "N", "N"}));

    tdb.exec("drop trigger t_falha on est");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim");
        kv::guarded(form, [this] { form->Close(); });
    }
    EXPECT_EQ(preco(102, "precovlvendaatual"), "7");
    EXPECT_TRUE(!janela || !form->isVisible());
    if (!janela)
        form = nullptr;
}

TEST_F(GravaPrecificacao, TwoWorkstationsSavingTheSameNewRowBothSucceed)
{
    // Workstation B inserts the beans' price in book 10 and has not
    // committed when A saves the same row.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute("insert into preco (precolpcod, precoprocod, precodisp, precovlvendafuturo, acao) "
                     "values (10, 101, 'S', 9, 'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO')");
    alteraLinhas();
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    grava();
    terminaB.join();
    EXPECT_EQ(preco(101, "count(*)"), "1");
    EXPECT_EQ(preco(101, "precovlvendafuturo, acao"),
              QString::fromUtf8("12.345|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"));
    EXPECT_EQ(marcas(), QStringList(3, "S"));
}

} // namespace
