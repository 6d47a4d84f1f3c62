/*
 * Tests the stock count entry screen TFrmContagemEst and the LancamentoContagem object behind it,
 * against the count database set up by BancoContagem. Each test opens a count with AbreContagem,
 * shows the screen through the screen registry, takes a count number with tbNovo, edits rows of
 * Lancamento.QueryEst and saves with tbGravar or Grava. Dialogs are answered in advance through
 * ModalScript. A second workstation is played by pointing vuzov at another connection with an open
 * transaction, which a thread commits once the screen's connection is waiting on its lock. Results
 * are read back with noBanco from the holder columns of inventario and the per-number columns of
 * itens_inventario.
 */
#include "stock/TFrmContagemEst.h"

#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/ControleContagem.h"
#include "stock/RegistroEstoque.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

QString corpo(const kv::ShownDialog &d)
{
    // Drops the dialog's first line and keeps the rest, so "X\nA\nB" gives "A\nB"; multi-line
    // bodies such as the stock-sum refusal stay whole.
    return d.text.section(QLatin1Char('\n'), 1);
}

struct LancamentoContagem : ::testing::Test, kv::test::BancoContagem {
    LancamentoContagem()
    {
        // Every test works on company 10, so its row and city must exist before any count is
        // opened.
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        kv::RegistraTelasEstoque();
    }
    ~LancamentoContagem() override
    {
        // The screen is deleted here and the registry cleared, so each test starts with no screen
        // and no registered screens left from the one before.
        delete FrmContagemEst;
        kv::LimpaRegistroTelas();
    }
    TFrmContagemEst *abreTela()
    {
        kv::MostraTela(QStringLiteral("TFrmContagemEst"));
        kv::test::showActive(FrmContagemEst);
        return FrmContagemEst;
    }
    // Gives the holders of counts 1 and 2 as "first/second", with 0 for a free number; "66/55"
    // means user 66 holds count 1 and user 55 holds count 2.
    QString travas() const
    {
        return noBanco("select coalesce(inv_funparcod_contando_1, 0) || '/' || coalesce(inv_funparcod_contando_2, 0) "
                       "from inventario");
    }
    // Edits through the query like the grid would: the text goes through SetAsString, so "9,5"
    // uses the decimal comma, and "" clears the quantity. A failed Locate only ends this helper,
    // not the calling test.
    static void digita(TFrmContagemEst *f, int produto, const char *qtde)
    {
        TQuery &q = f->Lancamento.QueryEst;
        ASSERT_TRUE(q.Locate("estprocod", produto));
        q.Edit();
        q.FieldByName("qtde")->SetAsString(QString::fromUtf8(qtde));
        q.Post();
    }
};

TEST_F(LancamentoContagem, OfTwoCountersStartingCountOneAtOnceExactlyOneGetsIt)
{
    const int contagem = kv::AbreContagem(10, 55, false, {});
    // Counter B (user 66) takes count 1 and has not committed yet; A asks
    // meanwhile, waits for B and is refused with B's name.
    auto estacaoB = outraEstacao();
    vuzov = estacaoB.get();
    estacaoB->StartTransaction();
    kv::LancamentoContagem b;
    EXPECT_TRUE(b.TomaContagem(contagem, 66));
    vuzov = &db;
    // The commit must wait until the screen is blocked on B's row; committing earlier would let
    // the screen see a finished claim instead of testing the wait.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB->Commit();
    });
    TFrmContagemEst *f = abreTela();
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbNovo->Click();
        // Joined only after the click returns, because the click is what blocks until B commits.
        terminaB.join();
        EXPECT_EQ(corpo(script.last()), "A contagem 1 já está sendo realizada pelo usuário: 66 - BETO CONFERENTE");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_FALSE(f->Contando());
    EXPECT_EQ(travas(), "66/0");

    // Count 2 is free; B may take count 1 again, being its holder.
    f->cbContagens->SetItemIndex(1);
    f->tbNovo->Click();
    EXPECT_TRUE(f->Contando());
    EXPECT_FALSE(f->tbNovo->isEnabled());
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_EQ(travas(), "66/55");
    // A holder may take its own count again, so B's second claim still succeeds while the screen
    // holds count 2.
    EXPECT_TRUE(b.TomaContagem(contagem, 66));

    // Closing the screen frees its own count only.
    {
        kv::ModalScript script;
        script.press("&Não");
        f->Close();
        EXPECT_EQ(corpo(script.last()), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_EQ(travas(), "66/0");
    b.LiberaContagem(contagem, 66);
    EXPECT_EQ(travas(), "0/0");
}

TEST_F(LancamentoContagem, SavingWritesEveryListedRowForTheCountNumberAndFreesIt)
{
    // The same save is run for count 1 and count 2. The tables are emptied each pass, so each
    // number starts on a fresh count.
    for (const int numero : {1, 2}) {
        SCOPED_TRACE(numero);
        tdb.exec("delete from ilotes_inventario; delete from itens_inventario; delete from inventario");
        const int contagem = kv::AbreContagem(10, 55, false, {});
        // What another counter wrote of the other count number stays.
        tdb.exec("update itens_inventario set i_qtde1 = 4, i_usr1 = 66, i_dif_estoque = -6, i_qtde2 = 4, i_usr2 = 66 "
                 "where i_proid = 100");
        TFrmContagemEst *f = abreTela();
        f->cbContagens->SetItemIndex(numero - 1);
        f->tbNovo->Click();
        ASSERT_TRUE(f->Contando());
        // The list holds the count's listed products with the number's own
        // quantity.
        EXPECT_EQ(f->Lancamento.QueryEst.RecordCount(), 3);
        ASSERT_TRUE(f->Lancamento.QueryEst.Locate("estprocod", 100));
        EXPECT_EQ(f->Lancamento.QueryEst.FieldByName("qtde")->AsInteger(), 4);
        digita(f, 100, "9,5");
        digita(f, 500, "");
        {
            kv::ModalScript script;
            script.press("&Sim");
            f->tbGravar->Click();
            EXPECT_EQ(corpo(script.last()), "Tem certeza que deseja gravar este lançamento?");
        }
        EXPECT_FALSE(f->Contando());
        const QString n = QString::number(numero);
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(':', i_proid, coalesce(i_qtde%1::text, '-'), "
                                         "i_usr%1, coalesce(i_dif_estoque::text, '-')), ',' order by i_proid) from "
                                         "itens_inventario where i_inv_id = %2")
                              .arg(n)
                              .arg(contagem)),
                  numero == 1 ? "100:9.5:55:-0.5,200:-:55:-,300:-:-,500:-:55:-"
                              : "100:9.5:55:-6,200:-:55:-,300:-:-,500:-:55:-");
        EXPECT_EQ(noBanco("select inv_ultcont from inventario"), n);
        EXPECT_EQ(travas(), "0/0");
        // The screen is deleted before the next pass opens it again.
        delete FrmContagemEst;
    }
}

TEST_F(LancamentoContagem, ASaveThatFailsWritesNothingAndKeepsTheCount)
{
    const int contagem = kv::AbreContagem(10, 55, false, {});
    // The trigger fails only on product 500's row. Only 100 is typed, yet the save still fails,
    // because it writes every listed row.
    tdb.exec("create function f_falha() returns trigger language plpgsql as $$ begin if new.i_proid = 500 then raise "
             "exception 'falha ao gravar'; end if; return new; end $$; create trigger t_falha before update on "
             "itens_inventario for each row execute function f_falha()");
    TFrmContagemEst *f = abreTela();
    f->tbNovo->Click();
    digita(f, 100, "9");
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Called directly so the EDBEngineError reaches EXPECT_THROW.
        EXPECT_THROW(f->tbGravarClick(nullptr), EDBEngineError);
    }
    EXPECT_TRUE(f->Contando());
    // No row carries user 1, so the update of 100 that came before 500's failure was rolled back
    // too.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from itens_inventario where i_inv_id = %1 and i_usr1 is not null")
                          .arg(contagem)),
              "0");
    EXPECT_EQ(noBanco("select coalesce(inv_ultcont, 0) from inventario"), "0");
    EXPECT_EQ(travas(), "55/0");
    EXPECT_FALSE(vuzov->InTransaction());
}

// The screen closed while counting, "Sim" answered to "Deseja salvar
// alterações antes de sair?", and the save not going through: the screen
// stays open, counting, with the quantity as typed, and nothing is written.
TEST_F(LancamentoContagem, ClosingWithYesWhileTheSaveIsRefusedKeepsTheCountOnScreen)
{
    // preparo is SQL run after typing and before closing, with "" meaning none. respostas are
    // pressed in the order the dialogs appear. aviso must be among the dialogs shown.
    struct Caso {
        const char *nome;
        const char *preparo;
        std::vector<const char *> respostas;
        const char *aviso;
    };
    const Caso casos[] = {
        {"confirmation declined", "", {"&Sim", "&Não"}, "Tem certeza que deseja gravar este lançamento?"},
        {"count closed meanwhile", "update inventario set inv_sta = 'FA'", {"&Sim", "&Sim", "&OK"},
         "Primeiramente deve se iniciar o processo de contagem na tela Controle de Estoque."},
        {"a row fails",
         "create function f_falha() returns trigger language plpgsql as $$ begin raise exception 'falha ao gravar'; "
         "end $$; create trigger t_falha before update on itens_inventario for each row execute function f_falha()",
         {"&Sim", "&Sim"}, "Tem certeza que deseja gravar este lançamento?"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The trigger and tables of the previous case are dropped so each case starts from a clean
        // count.
        tdb.exec("drop trigger if exists t_falha on itens_inventario; drop function if exists f_falha(); delete from "
                 "ilotes_inventario; delete from itens_inventario; delete from inventario");
        const int contagem = kv::AbreContagem(10, 55, false, {});
        QPointer<TFrmContagemEst> f = abreTela();
        f->tbNovo->Click();
        ASSERT_TRUE(f->Contando());
        // The quantity typed into its cell, as the counter types it.
        ASSERT_TRUE(f->Lancamento.QueryEst.Locate("estprocod", 100));
        // The qtde column is selected and the keys are sent to the focused grid; processEvents
        // lets the grid handle them before the value is checked.
        for (int i = 0; i < f->DBGrid1->ColumnCount(); ++i)
            if (f->DBGrid1->Columns(i)->FieldName() == QLatin1String("qtde"))
                f->DBGrid1->SetSelectedIndex(i);
        f->DBGrid1->setFocus();
        QCoreApplication::processEvents();
        kv::test::type("9");
        kv::test::key(Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::processEvents();
        // Posts any edit the Return key left open, so Locate and the read see the stored value.
        f->Lancamento.QueryEst.CheckBrowseMode();
        ASSERT_TRUE(f->Lancamento.QueryEst.Locate("estprocod", 100));
        ASSERT_EQ(f->Lancamento.QueryEst.FieldByName("qtde")->AsString(), "9");
        if (*c.preparo)
            tdb.exec(c.preparo);
        {
            kv::ModalScript script;
            for (const char *r : c.respostas)
                script.press(r);
            kv::guarded(f.data(), [&f] { f->Close(); });
            // At least the closing question plus the case's own warning or confirmation must have
            // been shown.
            ASSERT_GE(script.shown().size(), 2u);
            EXPECT_EQ(corpo(script.shown()[0]), "Deseja salvar alterações antes de sair?");
            QStringList vistos;
            for (const kv::ShownDialog &d : script.shown())
                vistos << corpo(d);
            EXPECT_TRUE(vistos.contains(QString::fromUtf8(c.aviso))) << vistos.join(" | ").toStdString();
        }
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->Contando());
        EXPECT_TRUE(f->tbGravar->isEnabled());
        ASSERT_TRUE(f->Lancamento.QueryEst.Active());
        ASSERT_TRUE(f->Lancamento.QueryEst.Locate("estprocod", 100));
        EXPECT_EQ(f->Lancamento.QueryEst.FieldByName("qtde")->AsString(), "9");
        EXPECT_EQ(travas(), "55/0");
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from itens_inventario where i_inv_id = %1 and i_usr1 is not "
                                         "null")
                              .arg(contagem)),
                  "0");
        delete FrmContagemEst;
    }
}

// Workstation B closes the count while this counter saves: the save waits
// for the count's row, finds it closed and writes nothing; the typed
// quantities stay on screen.
TEST_F(LancamentoContagem, ASaveWhileTheCountIsBeingClosedIsRefusedAndWritesNothing)
{
    const int contagem = kv::AbreContagem(10, 55, false, {});
    // Works on the count object without the screen. It takes count 1 as user 55, builds the list
    // and types 9 for product 100 before B starts closing.
    kv::LancamentoContagem a;
    ASSERT_TRUE(a.TomaContagem(contagem, 55));
    a.MontaLista(contagem);
    ASSERT_TRUE(a.QueryEst.Locate("estprocod", 100));
    a.QueryEst.Edit();
    a.QueryEst.FieldByName("qtde")->SetAsString("9");
    a.QueryEst.Post();

    auto estacaoB = outraEstacao();
    vuzov = estacaoB.get();
    {
        // B's closing to 'FA' is written on B's connection and left uncommitted, so the count's
        // row stays locked until the thread commits.
        kv::ControleContagem b;
        b.Mostra(contagem);
        estacaoB->StartTransaction();
        b.GravaFechamento("FA", false, QDateTime::currentDateTime());
    }
    vuzov = &db;
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB->Commit();
    });
    QString recusa;
    try {
        // The save blocks on the row locked by B, then reads the status B committed and throws
        // ContagemEncerrada.
        a.Grava(contagem, 55);
    } catch (const Exception &e) {
        recusa = e.message();
    }
    terminaB.join();
    EXPECT_EQ(recusa, QString::fromUtf8(kv::ContagemEncerrada));
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from itens_inventario where i_inv_id = %1 and (i_usr1 is not null "
                                     "or i_qtde1 is not null)")
                          .arg(contagem)),
              "0");
    EXPECT_EQ(noBanco("select inv_sta || coalesce(inv_ultcont, 0) from inventario"), "FA0");
    // The typed 9 is still in the query after the refusal, so the counter can keep it.
    EXPECT_EQ(a.QueryEst.FieldByName("qtde")->AsString(), "9");
    EXPECT_FALSE(vuzov->InTransaction());
}

// The count's control corrects count 1 of product 200 while the counter's
// list is open: an untouched row keeps the correction; a row the counter
// typed over it is refused, naming the product, with nothing written and the
// typed quantities still on screen.
TEST_F(LancamentoContagem, ASaveNeverPutsBackACountSavedElsewhereSinceTheListWasRead)
{
    const int contagem = kv::AbreContagem(10, 55, false, {});
    const QString contagem1 =
        QStringLiteral("select string_agg(concat_ws(':', i_proid, coalesce(i_qtde1::text, '-'), coalesce(i_usr1, 0), "
                       "coalesce(i_dif_estoque::text, '-')), ',' order by i_proid) from itens_inventario where "
                       "i_inv_id = %1")
            .arg(contagem);
    TFrmContagemEst *f = abreTela();
    f->tbNovo->Click();
    ASSERT_TRUE(f->Contando());
    digita(f, 100, "9");
    // Changes product 200 after the list was read. 200 was not typed, so this save keeps 7:66:5,
    // while 100 gets 9 - 10 = -1.
    tdb.exec("update itens_inventario set i_qtde1 = 7, i_usr1 = 66, i_dif_estoque = 5 where i_proid = 200");
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->tbGravar->Click();
    }
    EXPECT_FALSE(f->Contando());
    EXPECT_EQ(noBanco(contagem1), "100:9:55:-1,200:7:66:5,300:-:0:-,500:-:55:-");

    // Typed over a count saved elsewhere.
    f->tbNovo->Click();
    ASSERT_TRUE(f->Contando());
    digita(f, 100, "8");
    digita(f, 200, "6");
    // Now 200 was typed as 6 before this change. The whole save is refused, so 100 keeps its
    // stored 9 rather than the 8 typed.
    tdb.exec("update itens_inventario set i_qtde1 = 3, i_usr1 = 66, i_dif_estoque = 1 where i_proid = 200");
    QString recusa;
    try {
        // Called on the object directly so the refusal's text can be caught and checked.
        f->Lancamento.Grava(contagem, 55);
    } catch (const Exception &e) {
        recusa = e.message();
    }
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("A contagem 1 do produto 200 foi gravada em outra estação depois que "
                                                 "a lista foi lida (agora: 3")))
        << recusa.toStdString();
    EXPECT_EQ(noBanco(contagem1), "100:9:55:-1,200:3:66:1,300:-:0:-,500:-:55:-");
    EXPECT_TRUE(f->Contando());
    ASSERT_TRUE(f->Lancamento.QueryEst.Locate("estprocod", 100));
    EXPECT_EQ(f->Lancamento.QueryEst.FieldByName("qtde")->AsString(), "8");
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(LancamentoContagem, ACountBelowTheQuantityInUseIsRefused)
{
    kv::AbreContagem(10, 55, false, {});
    TFrmContagemEst *f = abreTela();
    f->tbNovo->Click();
    TQuery &q = f->Lancamento.QueryEst;
    // Product 200 has 2 reserved, blocked and pending in all. Posting 1 raises EAbort after the
    // OK, while 2, equal to the sum, is accepted.
    ASSERT_TRUE(q.Locate("estprocod", 200));
    q.Edit();
    q.FieldByName("qtde")->SetAsInteger(1);
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_THROW(q.Post(), EAbort);
    EXPECT_EQ(corpo(script.last()), "As quantidades das contagens não podem ser menores do que a soma das quantidades "
                                    "reservadas, bloqueadas e pendentes para esse produto.\nSoma: 2\nContagem: 1");
    q.FieldByName("qtde")->SetAsInteger(2);
    EXPECT_NO_THROW(q.Post());
}

TEST_F(LancamentoContagem, TheCountingSheetsPrintTheListAlsoWithoutAnOpenCount)
{
    kv::test::ImpressaoRave impressao;
    TFrmContagemEst *f = abreTela();
    // Filters by supplier 600 with no count open. Only that supplier's listed products print, on
    // the plain sheet.
    f->Campos->EditFpeCod->SetText("600");
    f->Campos->EditFpeDes->SetText("FORNECEDOR A");
    f->tbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "Contagem.RAV");
    EXPECT_EQ(impressao.Faltam({"Contagem de Estoque", "Fornecedor: 600 - FORNECEDOR A", "ARROZ", "FEIJAO",
                                "7890000001001", "Qtde"}),
              QStringList());
    // Product 500's principal supplier is another; 300 is out of line.
    EXPECT_FALSE(impressao.texto().contains("OLEO"));
    EXPECT_FALSE(impressao.texto().contains("MILHO"));
    // Printing the sheet does not open the count's list.
    EXPECT_FALSE(f->Lancamento.QueryEst.Active());

    // With a count, the quantities counted so far and the stock.
    const int contagem = kv::AbreContagem(10, 55, false, {});
    tdb.exec(QStringLiteral("update itens_inventario set i_qtde1 = 8.25 where i_proid = 100 and i_inv_id = %1")
                 .arg(contagem));
    // Without the supplier filter, OLEO prints too. With CheckimprimiEst set, the stock sheet
    // ContagemEst.RAV is used and each line shows stock 10 before the 8,25 counted.
    f->Campos->EditFpeCod->Clear();
    f->CheckimprimiEst->SetChecked(true);
    f->tbImprimir->Click();
    ASSERT_EQ(impressao.impressoes.size(), 2);
    EXPECT_EQ(impressao.impressoes[1].arquivo, "ContagemEst.RAV");
    EXPECT_EQ(impressao.impressoes[1].valores, QStringList{QString()});
    EXPECT_EQ(impressao.Faltam({"Estoque", "ARROZ", "OLEO", "8,25"}), QStringList());
    // Stock and count on the product's line.
    EXPECT_TRUE(QRegularExpression("ARROZ.* 10 +8,25").match(impressao.texto()).hasMatch())
        << impressao.texto().toStdString();
}

} // namespace
