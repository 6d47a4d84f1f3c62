// The stock posting of an entry's lines: by the operation's status and type
// the movement, the pending stock, the quantities on order and blocked and
// the last-entry data of `est`; nothing at all for the operations that post
// no stock; and two workstations posting the same products at once.

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/EstoqueItemEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"

#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct PostagemEstoque : ::testing::Test, kv::test::BancoEntrada {
    kv::test::EntradaEmGravacao entrada{&db};

    PostagemEstoque()
    {
        tdb.exec(R"(
update est set estqtdecompra = 60; select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtdecont', 100), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdepend', 0) from est
 where estempparcod = 10;
update conf set confusafretecustoentr = 'S', confusaipicustoentr = 'S', confusastcustoentr = 'S',
                confusaoutrasdespcustoentr = 'S', confusaoutrasdespforncustoentr = 'S'
 where confempparcod = 10;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfcpr, opnfcv, opnfcped,
                  opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfestpend, opnfpiscofins) values
  (13, 'ENTRADA PA', 'E', 'PA', 'G', 'NF', 2, 'N', 'N', 'N', 'T', 'A', 'N', 'N', 'N'),
  (14, 'COMPRA COM AVARIA', 'E', 'CO', 'G', 'NF', 2, 'N', 'S', 'N', 'T', 'A', 'N', 'S', 'N'),
  (15, 'COMPRA SEM ESTOQUE', 'E', 'CO', 'G', 'NF', 2, 'N', 'S', 'N', 'T', 'A', 'S', 'N', 'N'),
  (16, 'COMPRA GERENCIAL E CONTABIL', 'E', 'CO', 'GC', 'NF', 2, 'N', 'S', 'S', 'T', 'A', 'N', 'N', 'N'),
  (17, 'COMPRA SEM MARCA DE ESTOQUE', 'E', 'CO', 'G', 'NF', 2, 'N', 'S', 'N', 'T', 'A', null, 'N', 'N');
)");
        // The movements of the figures above are not the entry's.
        tdb.exec("delete from estmv; delete from estpendmv");
    }
    void grava()
    {
        TControleTransacao::IniciarTransacao(this);
        try {
            kv::GravaItensEntrada(entrada.contexto());
            gravaNota();
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
        TControleTransacao::ConfirmarTransacao(this);
    }
    // The entry and its lines as the whole save writes them after posting
    // the lines, awaiting the entry update: the entry holds the units its
    // posting blocked.
    void gravaNota()
    {
        const auto campo = [](TDataSet &d, const char *c) { return d.FieldByName(QString::fromLatin1(c))->Value(); };
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) "
                                  "values (:0, :1, :2, :3, :4, :5, 'NA')"),
                   QVariantList{campo(entrada.nota, "nfcod"), campo(entrada.nota, "nfempparcod"),
                                campo(entrada.nota, "nfparcod"), campo(entrada.nota, "nfnum"),
                                campo(entrada.nota, "nfserie"), campo(entrada.nota, "nfopnfcod")});
        for (entrada.itens.First(); !entrada.itens.Eof(); entrada.itens.Next())
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiqtde, nfiuvemult) values (:0, :1, :2, :3, :4, :5, :6)"),
                       QVariantList{campo(entrada.nota, "nfcod"), campo(entrada.nota, "nfempparcod"),
                                    campo(entrada.itens, "nfiseq"), campo(entrada.itens, "nfiprocod"),
                                    campo(entrada.itens, "nfiuvecod"), campo(entrada.itens, "nfiqtde"),
                                    campo(entrada.itens, "nfiuvemult")});
    }
    // Stock, accounting stock, on order, blocked, pending; last-entry units
    // and unit value (four decimals; "-" when none).
    QString estoque(int produto = 1) const
    {
        return noBanco(QStringLiteral("select concat_ws(' ', estqtde, estqtdecont, estqtdecompra, estqtdebloq, "
                                      "estqtdepend, coalesce(round(estqtdeultentr, 4)::text, '-'), "
                                      "coalesce(round(estvlnfultentr, 4)::text, '-')) from est where estempparcod = 10 "
                                      "and estprocod = %1")
                           .arg(produto));
    }
    QString movimentos(const char *tabela) const
    {
        return noBanco(QStringLiteral("select coalesce(string_agg(concat_ws('|', %1qtde * %1uvemult, %1natcod, %1esp, "
                                      "%1rotina, %1historico, %1doccod, %1cadusuparcod), ';'), '') from %1")
                           .arg(QString::fromLatin1(tabela)));
    }
};

TEST_F(PostagemEstoque, EachOperationMovesTheStockItsStatusAndTypeSay)
{
    const QString rotina =
        QStringLiteral("ENTRADA DE MERCADORIA [v26.06.03.01]|LANCAMENTO ENTRADA DE MERCADORIA|4321|101");
    const struct {
        int operacao;
        const char *estoque;
        const char *especie;  // of the movement; none when no movement
        bool pendente;
    } casos[] = {
        // 'G': the stock, and the same quantity blocked until the entry update.
        {1, "160 100 60 60 0 60.0000 4.0000", "G", false},
        // 'GC' requiring an order: both stocks, off the quantity on order.
        {16, "160 160 0 60 0 60.0000 4.0000", "GC", false},
        // 'C': the accounting stock and the last entry only.
        {7, "100 160 60 0 0 60.0000 4.0000", "C", false},
        // Adjustment and 'PA': nothing blocked; no cost computed.
        {10, "160 100 60 0 0 - -", "G", false},
        {13, "160 100 60 0 0 - -", "G", false},
        // Damage: the whole line to pending stock as well.
        {14, "160 100 60 60 60 60.0000 4.0000", "G", true},
        // No stock at all: type 'EF', opnf_nao_mov_est 'S' or missing.
        {11, "100 100 60 0 0 - -", nullptr, false},
        {15, "100 100 60 0 0 - -", nullptr, false},
        {17, "100 100 60 0 0 - -", nullptr, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("delete from nfisugpr; delete from nfi where nfinfcod = 900; delete from nf where nfcod = 900; update est set estqtdecompra = 60, estqtdeultentr = null, "
                 "estvlnfultentr = null; select teste_estoque(estempparcod, estprocod, 'estqtde', 100), "
                 "teste_estoque(estempparcod, estprocod, 'estqtdecont', 100), teste_estoque(estempparcod, estprocod, "
                 "'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdepend', 0) from est");
        tdb.exec("delete from estmv; delete from estpendmv");
        const QString antes = noBanco("select est::text from est where estempparcod = 10 and estprocod = 1");
        entrada.novo(c.operacao);
        entrada.linha();
        grava();
        EXPECT_EQ(estoque(), c.estoque);
        if (!c.especie) {
            // Not a column of the product's row moved, no movement, no value.
            EXPECT_EQ(noBanco("select est::text from est where estempparcod = 10 and estprocod = 1"), antes);
            EXPECT_EQ(movimentos("estmv"), "");
            EXPECT_TRUE(entrada.itens.FieldByName(QStringLiteral("nfivlvensug"))->IsNull());
            continue;
        }
        EXPECT_EQ(movimentos("estmv"), QStringLiteral("60|E|%1|").arg(QString::fromLatin1(c.especie)) + rotina);
        EXPECT_EQ(noBanco("select concat_ws('|', estmvparcod, estmvopnfcod, estmvorigem, estmvuvecod) from estmv"),
                  QStringLiteral("20|%1|ENTRADA MERCADORIA|11").arg(c.operacao));
        EXPECT_EQ(movimentos("estpendmv"),
                  c.pendente ? QStringLiteral("60|E|G|") + rotina : QString());
        EXPECT_EQ(entrada.campo("nfiqtdedevolpend"), c.pendente ? "10" : "");
    }
}

TEST_F(PostagemEstoque, TheProgramAndTheServerGiveOneAnswerOnWhetherAnOperationPostsStock)
{
    // Only exactly 'N' moves stock, and never an operation of type 'EF'.
    const struct {
        const char *tipo;
        const char *flag; // null: no value
        bool posta;
    } casos[] = {{"CO", "N", true},  {"CO", "S", false}, {"CO", nullptr, false}, {"CO", "", false},
                 {"CO", " ", false}, {"EF", "N", false}, {"BO", "N", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(QLatin1String(c.tipo), c.flag ? QLatin1String(c.flag) : QLatin1String("null")).toStdString());
        DadosOperacao op;
        op.tipoOperacao = QString::fromLatin1(c.tipo);
        op.naoMovimentaEstoque = c.flag ? QString::fromLatin1(c.flag) : QString();
        EXPECT_EQ(kv::OperacaoPostaEstoque(op), c.posta);
        const QString flag = c.flag ? QStringLiteral("'%1'").arg(QLatin1String(c.flag)) : QStringLiteral("null");
        EXPECT_EQ(noBanco(QStringLiteral("select case when f_opnf_posta_estoque('%1', %2) then 'S' else 'N' end")
                              .arg(QLatin1String(c.tipo), flag)),
                  c.posta ? "S" : "N");
    }
}

TEST_F(PostagemEstoque, TheLastEntryDataAreValuesPerBaseUnit)
{
    // Ten boxes of 12 for 240.00, with every value the last entry keeps.
    entrada.novo(1);
    entrada.linha({{"nfiuvemult", 12},      {"nfivldesc", 12},        {"nfivlfrete", 24},
                   {"nfivlseguro", 6},      {"nfivloutrasdesp", 3},   {"nfivldespnrat", 3},
                   {"nfivlipi", 12},        {"nfivlicmsst", 18},      {"nfivloutrasdespforn", 6},
                   {"nfialiqicms", 18},     {"nfivlicms", 43.2},      {"nfialiqicmsefet", 12},
                   {"nfivlicmsefet", 28.8}, {"nfialiqpis", 1.65},     {"nfialiqcofins", 7.6},
                   {"nfivlpis", 3.96},      {"nfivlcofins", 18.24},   {"nfiaprovcredicms", "S"},
                   {"nfiaprovcredpiscofins", "N"}});
    grava();
    EXPECT_EQ(noBanco("select concat_ws(' ', estdtultentr, estnfultentr, estserieultentr, estforparcodultentr, "
                      "estqtdeultentr, estvlnfultentr, estvldescultentr, estvlfreteultentr, estvlipiultentr, "
                      "estvlstultentr, estvloutrosultentr, estvloutrosdespfornultentr, estperccredicmsultentr, "
                      "estvlcredicmsultentr, estperccredicmsefetultentr, estvlcredicmsefetultentr, "
                      "estperccredpiscofinsultentr, estvlcredpiscofinsultentr) from est where estprocod = 1 and "
                      "estempparcod = 10"),
              "2026-06-15 4321 1 20 120 2 0.1 0.2 0.1 0.15 0.1 0.05 18 0.36 12 2.88 9.25 0.185");
    // The line keeps its unit cost components and its accounting cost per
    // box: 300.00 of purchase cost less the ICMS credit (the effective one).
    for (const auto &[coluna, valor] : {std::pair{"nfivlfretecusto", "0.2"}, std::pair{"nfivlipicusto", "0.1"},
                                        std::pair{"nfivlicmsstcusto", "0.15"}, std::pair{"nfivloutrasdespcusto", "0.1"},
                                        std::pair{"nfivloutrasdespforncusto", "0.05"},
                                        std::pair{"nficustocompra", "300"}, std::pair{"nficustoreal", "271.2"},
                                        std::pair{"nfivlvensug", "27.12"}})
        EXPECT_EQ(entrada.campo(coluna), valor) << coluna;
}

TEST_F(PostagemEstoque, AFailingProductRollsBackTheLinesBefore)
{
    // Beans have no stock row in company 10 any more: the second line fails
    // and the first line's movement goes with the transaction.
    tdb.exec("delete from est where estprocod = 2");
    entrada.novo(1);
    entrada.linha();
    entrada.linha({{"nfiprocod", 2}, {"nfiuvecod", 21}});
    TControleTransacao::IniciarTransacao(this);
    EXPECT_THROW(kv::GravaItensEntrada(entrada.contexto()), Exception);
    TControleTransacao::DesfazerTransacao(this);
    EXPECT_EQ(estoque(), "100 100 60 0 0 - -");
    EXPECT_EQ(movimentos("estmv"), "");
}

TEST_F(PostagemEstoque, TwoWorkstationsPostingTheSameProductsTakeTheirRowsInProductOrder)
{
    // Workstation B holds rice's row (product 1) in an open transaction and
    // adds 5 to its stock. A saves an entry whose lines are beans (2) and
    // then rice: A waits for rice before it touches beans, so beans stay free
    // for anyone else meanwhile, and once B commits A adds to B's figure.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("select teste_estoque(estempparcod, estprocod, 'estqtde', estqtde + 5) from est where estprocod = 1 and estempparcod = 10"));

    entrada.novo(1);
    entrada.linha({{"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfiuvemult", 10}});
    entrada.linha();
    QString feijaoLivre;
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        try {
            tdb.exec("select 1 from est where estprocod = 2 and estempparcod = 10 for update nowait");
            feijaoLivre = QStringLiteral("livre");
        } catch (const std::exception &e) {
            feijaoLivre = QString::fromUtf8(e.what());
        }
        estacaoB.Commit();
    });
    grava();
    terminaB.join();
    EXPECT_EQ(feijaoLivre, "livre");
    EXPECT_EQ(estoque(1), "165 100 60 60 0 60.0000 4.0000");
    EXPECT_EQ(estoque(2), "200 100 60 100 0 100.0000 2.4000");
}

} // namespace
