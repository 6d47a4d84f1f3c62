/*
 * Closes a stock count through ControleContagem as the screen does. A test opens a count for
 * company 10 by user 55 and types quantities into the product and batch lists. It then calls
 * Finaliza while a ModalScript answers each dialog in turn. Afterwards it compares the dialogs
 * shown, the outcome, the count's status with its closing user, and the stock and batch movements
 * written. The cases cover applied differences, the zero-fill option, refusals that undo the whole
 * closing, a failing movement, and two workstations closing one count at once.
 */
#include "stock/ControleContagem.h"

#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Dialog bodies as Finaliza asks them; corpo drops the first line of each dialog, so these hold
// only the text after it.
const char *const kFinalizar = "Deseja realmente finalizar este processo de contagem?";
const char *const kAplicar = "Deseja aplicar esta contagem no estoque?";
const char *const kZerar = "Você selecionou a opção para zerar o estoque dos produtos com os campos vazios. Tem "
                           "certeza de que quer fazer isso?";
const char *const kProdutosDivergentes =
    "As contagens de Produtos estão divergentes!\nDeseja realmente aplicar no estoque a Contagem1?";
const char *const kLotesDivergentes =
    "As contagens de Lotes estão divergentes!\nDeseja realmente aplicar no estoque a Contagem1?";

// Keeps everything after the first line break, the part the constants above compare against.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Bodies of every dialog the script saw, in the order shown, so a test checks both which questions
// came and their order.
QStringList textos(const kv::ModalScript &script)
{
    QStringList t;
    for (const kv::ShownDialog &d : script.shown())
        t << corpo(d);
    return t;
}

// The count's id is kept across helpers: abre must run before conta, contaLote or situacao, which
// all work on that count.
struct FechamentoContagem : ::testing::Test, kv::test::BancoContagem {
    kv::ControleContagem c;
    int contagem = 0;

    // Opens a count for company 10 by user 55 and shows it, so the control's product and batch
    // lists hold its rows.
    void abre(bool rotativo = false)
    {
        contagem = kv::AbreContagem(10, 55, rotativo, {});
        c.Mostra(contagem);
    }
    // Count 1 and the accounting quantity typed into the product list ("" leaves one empty).
    void conta(int produto, const char *qtde1, const char *contabil = "")
    {
        // Fails the test when the product is not listed, rather than editing whatever row is
        // current.
        ASSERT_TRUE(c.QItemInv.Locate("i_proid", produto));
        c.QItemInv.Edit();
        c.QItemInv.FieldByName("i_qtde1")->SetAsString(QString::fromUtf8(qtde1));
        c.QItemInv.FieldByName("i_qtdecont")->SetAsString(QString::fromUtf8(contabil));
        c.QItemInv.Post();
    }
    void contaLote(int produto, int lote, const char *qtde1)
    {
        ASSERT_TRUE(c.QItemInv.Locate("i_proid", produto));
        // Positions on the product first, then on its batch, as the screen would.
        ASSERT_TRUE(c.QLoteInv.Locate("illotecod", lote));
        c.QLoteInv.Edit();
        c.QLoteInv.FieldByName("ilqtde1")->SetAsString(QString::fromUtf8(qtde1));
        c.QLoteInv.Post();
    }
    QString movimentos() const
    {
        return noBanco("select string_agg(concat_ws(' ', estmvprocod, estmvnatcod, estmvesp, estmvqtde), ', ' order by "
                       "estmvcod) from estmv");
    }
    QString movimentosLote() const
    {
        return noBanco("select string_agg(concat_ws(' ', estlotemvlotecod, estlotemvnatcod, estlotemvesp, "
                       "estlotemvqtde), ', ' order by estlotemvcod) from estlotemv");
    }
    QString situacao() const
    {
        // Status then closing user, or '-' while none is set: the tests read "AB-" for Aberta,
        // "FA55" for Aplicada and "FN55" for NaoAplicada.
        return noBanco(QStringLiteral("select inv_sta || coalesce(inv_usrfinid::text, '-') from inventario where "
                                      "inv_id = %1")
                           .arg(contagem));
    }
};

TEST_F(FechamentoContagem, EveryDifferenceBecomesOneMovementWithTheCountsArguments)
{
    abre();
    // "7,5" is typed with a decimal comma and is stored as 7.5, as the stock of 7.50 below shows.
    conta(100, "7,5", "13");
    conta(200, "5");
    contaLote(200, 21, "4");
    contaLote(200, 22, "1");
    // Backdates the opening, so the check below can see that the closing time was written over it.
    tdb.exec("update inventario set inv_dt = '2020-01-01' where inv_id > 0");

    kv::ModalScript script;
    // Four yeses: finish, apply, and accept both divergence warnings.
    script.press("&Sim").press("&Sim").press("&Sim").press("&Sim");
    EXPECT_EQ(c.Finaliza(false), kv::FimContagem::Aplicada);
    EXPECT_EQ(textos(script), QStringList({kFinalizar, kAplicar, kProdutosDivergentes, kLotesDivergentes}));
    EXPECT_EQ(situacao(), "FA55");
    // The closing time replaces the opening time.
    EXPECT_EQ(noBanco("select inv_dt > '2020-01-02' from inventario"), "t");

    // Down 2.5 of the stock, up 1 of the accounting stock; product 200's
    // difference of 0 moves nothing; product 500 was not counted.
    EXPECT_EQ(movimentos(), "100 S G 2.5, 100 E C 1");
    EXPECT_EQ(estoque(100) + "/" + estoque(100, "estqtdecont"), "7.50/13.00");
    EXPECT_EQ(estoque(200), "5.00");
    // The document code less the newest count id prints 0, so the stock movement names this count;
    // user 55 and company 10 appear as the user and the partner.
    EXPECT_EQ(noBanco("select concat_ws('|', estmvempparcod, estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, "
                      "estmvrotina, estmvhistorico, estmvdoccod - (select max(inv_id) from inventario), "
                      "estmvcadusuparcod, estmvparcod, estmvopnfcod, estmvorigem) from estmv where estmvesp = 'G'"),
              "10|1001|FARDO|FD|1|CONTROLE DA CONTAGEM DE ESTOQUE [v24.08.19.01]|LANCAMENTO DE CONTAGEM DE ESTOQUE|0|55|"
              "10|0|CONTAGEM ESTOQUE");
    // The snapshot: the figures before the movements, for every product
    // with a difference (also one of 0).
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(':', i_proid, i_estqtde, i_estqtderes, "
                                     "i_estqtdecont), ',' order by i_proid) from itens_inventario where i_inv_id = %1 "
                                     "and i_estqtde is not null")
                          .arg(contagem)),
              "100:10:0:12,200:5:2:5");
    // Batches 21 and 22 held 3 and 2 and were counted at 4 and 1, so one unit enters 21 and one
    // leaves 22, while their sum of 5 matches the product, which moved nothing.
    EXPECT_EQ(movimentosLote(), "21 E G 1, 22 S G 1");
    EXPECT_EQ(noBanco("select string_agg(estlotelotecod || '=' || estloteqtde, ',' order by estlotelotecod) from estlote "
                      "where estloteprocod = 200"),
              "21=4,22=1");
    EXPECT_EQ(noBanco("select distinct estlotemvhistorico || '|' || estlotemvdoccod from estlotemv"),
              QStringLiteral("LANCAMENTO DE CONTAGEM DE ESTOQUE|%1").arg(contagem));
    EXPECT_FALSE(c.Aberta());
}

TEST_F(FechamentoContagem, ZerarEstoqueMovesAnUncountedProductsWholeStockOut)
{
    // A rotating count with zero fill: product 100 is left empty, and 200 is counted at its
    // current figures.
    abre(true);
    conta(200, "5");
    contaLote(200, 21, "3");
    contaLote(200, 22, "2");
    kv::ModalScript script;
    // Five yeses: the zero-fill warning comes second, before the apply question.
    script.press("&Sim").press("&Sim").press("&Sim").press("&Sim").press("&Sim");
    EXPECT_EQ(c.Finaliza(true), kv::FimContagem::Aplicada);
    EXPECT_EQ(textos(script), QStringList({kFinalizar, kZerar, kAplicar, kProdutosDivergentes, kLotesDivergentes}));
    // Product 100's whole stock of 10 and accounting stock of 12 leave, taking both to 0.
    EXPECT_EQ(movimentos(), "100 S G 10, 100 S C 12");
    EXPECT_EQ(estoque(100) + "/" + estoque(100, "estqtdecont"), "0.00/0.00");
    // Zero-filled rows keep count 2 empty; the stock of 500 was already 0.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(':', i_proid, i_qtde1, coalesce(i_qtde2::text, '-'), "
                                     "i_qtdecont, i_dif_estoque, i_estqtde), ',' order by i_proid) from "
                                     "itens_inventario where i_inv_id = %1 and i_proid in (100, 500)")
                          .arg(contagem)),
              "100:0:-:0:-10:10,500:0:-:0:0:0");
    // A rotating count writes its own history text.
    EXPECT_EQ(noBanco("select distinct estmvhistorico from estmv"), "LANCAMENTO DE CONTAGEM DE ESTOQUE ROTATIVO");
    // 200's batches were counted at their current 3 and 2, so no batch moves.
    EXPECT_EQ(movimentosLote(), "");
}

TEST_F(FechamentoContagem, AZeroFillBelowTheReservedStockRollsTheWholeClosingBack)
{
    // Nothing typed: zero fill would set 200 to 0, below the 2 its stock holds reserved.
    abre();
    kv::ModalScript script;
    // Three yeses reach the check, and OK closes the refusal.
    script.press("&Sim").press("&Sim").press("&Sim").press("&OK");
    EXPECT_EQ(c.Finaliza(true), kv::FimContagem::Aberta);
    EXPECT_EQ(corpo(script.last()), "As quantidades das contagens não podem ser menores do que a soma das quantidades "
                                    "reservadas, bloqueadas e pendentes para esse produto.\nSoma: 2\nContagem: 0");
    // Still open, nothing moved and stock untouched: the refusal undoes the closing as a whole.
    EXPECT_EQ(situacao(), "AB-");
    EXPECT_EQ(movimentos(), "");
    EXPECT_EQ(estoque(100), "10.00");
    // Product 100 was zero-filled before 200 was refused: that is undone too.
    EXPECT_EQ(noBanco("select count(*) from itens_inventario where i_qtde1 is not null or i_estqtde is not null"), "0");
    // The screen keeps the count open, with the current row's count still empty as it was before
    // the zero fill.
    EXPECT_TRUE(c.Aberta());
    EXPECT_TRUE(c.QItemInv.FieldByName("i_qtde1")->IsNull());
}

TEST_F(FechamentoContagem, TheQuestionsDecideTheOutcome)
{
    // Each case starts from an empty count, types what preparo names and answers as listed. It
    // must then see exactly these questions, this outcome and this status, and no case may write a
    // movement.
    const struct {
        const char *nome;
        const char *preparo;
        std::vector<const char *> respostas;
        std::vector<const char *> perguntas;
        kv::FimContagem fim;
        const char *situacao;
    } casos[] = {
        {"DeclinedAtFirst", "", {"&Não"}, {kFinalizar}, kv::FimContagem::Interrompida, "AB-"},
        {"DivergentProductsDeclined", "100", {"&Sim", "&Sim", "&Não"}, {kFinalizar, kAplicar, kProdutosDivergentes},
         kv::FimContagem::Aberta, "AB-"},
        // The batch list reads every batch as counted: the question comes.
        {"NotAppliedWithBatches", "", {"&Sim", "&Não"}, {kFinalizar, kAplicar}, kv::FimContagem::NaoAplicada, "FN55"},
        {"BatchesDisagreeWithTheProduct", "lotes", {"&OK"},
         {"A Quatidade informada no produto é diferente das quantidades informadas no(s) lote(s).\nProduto: 200 - "
          "FEIJAO\nQtde. Produto: 5,00\nQtde. Lote   : 1,00"},
         kv::FimContagem::Interrompida, "AB-"},
        // Last: it removes the batches.
        {"NothingCountedNoBatches", "sem lotes", {"&Sim"}, {kFinalizar}, kv::FimContagem::NaoAplicada, "FN55"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears the previous case's count, so abre opens a fresh one.
        tdb.exec("delete from ilotes_inventario; delete from itens_inventario; delete from inventario");
        if (QLatin1String(caso.preparo) == QLatin1String("sem lotes"))
            tdb.exec("delete from estlote; delete from lote");
        abre();
        if (QLatin1String(caso.preparo) == QLatin1String("100"))
            conta(100, "9");
        if (QLatin1String(caso.preparo) == QLatin1String("lotes")) {
            conta(200, "5");
            contaLote(200, 21, "1");
        }
        kv::ModalScript script;
        for (const char *r : caso.respostas)
            script.press(r);
        EXPECT_EQ(c.Finaliza(false), caso.fim);
        QStringList perguntas;
        for (const char *p : caso.perguntas)
            perguntas << QString::fromUtf8(p);
        EXPECT_EQ(textos(script), perguntas);
        EXPECT_EQ(situacao(), caso.situacao);
        EXPECT_EQ(movimentos(), "");
    }
}

TEST_F(FechamentoContagem, AMovementThatFailsHalfWayLeavesTheCountOpenAndTheStockUnmoved)
{
    // A trigger refuses every stock movement of product 200, so the closing fails part way through
    // the differences.
    tdb.exec("create function f_falha() returns trigger language plpgsql as $$ begin if new.estmvprocod = 200 then "
             "raise exception 'falha no movimento'; end if; return new; end $$; create trigger t_falha before insert "
             "on estmv for each row execute function f_falha()");
    abre();
    conta(100, "8");
    conta(200, "6");
    contaLote(200, 21, "4");
    contaLote(200, 22, "2");
    kv::ModalScript script;
    // Four yeses lead into the closing, and the OK answers the error.
    script.press("&Sim").press("&Sim").press("&Sim").press("&Sim").press("&OK");
    // The failure is reported, and the count stays open instead of being closed half applied.
    EXPECT_EQ(c.Finaliza(false), kv::FimContagem::Aberta);
    EXPECT_EQ(script.last().flags, 4);
    // The error dialog carries the database's own message.
    EXPECT_TRUE(corpo(script.last()).contains("falha no movimento")) << corpo(script.last()).toStdString();
    EXPECT_EQ(situacao(), "AB-");
    // None of product 100's difference of 2 (10 counted at 8) remains.
    EXPECT_EQ(estoque(100), "10.00");
    EXPECT_EQ(movimentos(), "");
    // The snapshot of the stock figures is rolled back too.
    EXPECT_EQ(noBanco("select count(*) from itens_inventario where i_estqtde is not null"), "0");
    // The counts typed stay, to be closed again.
    EXPECT_EQ(noBanco("select string_agg(i_qtde1::text, ',' order by i_proid) from itens_inventario"), "8,6");
    // No transaction is left open after the failure.
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(FechamentoContagem, TwoWorkstationsClosingAtOnceApplyTheDifferencesOnce)
{
    abre();
    conta(100, "7");
    // Workstation B closes the count, applied, and has not committed yet.
    auto estacaoB = outraEstacao();
    // ControleContagem works through vuzov, so pointing it at B makes the second control write
    // through B.
    vuzov = estacaoB.get();
    {
        kv::ControleContagem b;
        b.Mostra(contagem);
        estacaoB->StartTransaction();
        // B writes the applied closing, moving 100's difference of 3 (10 counted at 7), inside its
        // uncommitted transaction, and so holds the lock the main closing will wait on.
        b.GravaFechamento("FA", false, QDateTime::currentDateTime());
    }
    // Back on the main connection before c closes the same count.
    vuzov = &db;
    // B commits only after the main closing waits on its lock, so the main closing reads the count
    // after B's commit.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB->Commit();
    });
    kv::ModalScript script;
    script.press("&Sim").press("&Sim").press("&Sim").press("&OK");
    // Finding the count already closed, the main closing writes nothing and returns Aberta.
    EXPECT_EQ(c.Finaliza(false), kv::FimContagem::Aberta);
    terminaB.join();
    EXPECT_EQ(corpo(script.last()), "Esta contagem não está mais aberta: outra estação a finalizou. Nada foi gravado.");
    // Only B's exit of 3 exists: the difference moved once, from 10 to 7.
    EXPECT_EQ(movimentos(), "100 S G 3");
    EXPECT_EQ(estoque(100), "7.00");
    EXPECT_EQ(situacao(), "FA55");
    // The control then sees the count as no longer open.
    EXPECT_FALSE(c.Aberta());
}

} // namespace
