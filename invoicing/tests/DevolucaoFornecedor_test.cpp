// Returning goods to a supplier: the codes a returned item takes, the
// quantity checks, the values in proportion to the entry, the stock exits,
// the receivable, a refusal that leaves nothing written, and two
// workstations returning the last units of one entry invoice.

#include "invoicing/returns/DevolucaoFornecedor.h"

#include "invoicing/cancellation/EstornoCancelamento.h"

#include "invoicing/tests/ApoioDevolucaoFornecedor.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using kv::Decimal;

// Tests saving a return of goods to a supplier, and the pure functions that choose a returned
// item's codes and refuse its quantities. Every test starts from the database loaded with
// kEntradaFornecedor. item() and devolucao() build returns of entry 1, GravaDevolucaoFornecedor
// saves them, and nfi() and escrito() read back what was written as plain strings. A refusal is
// checked both by its exact message and by escrito() being unchanged afterwards. The concurrency
// tests open a second connection or run two workstations against the same invoice or stock rows.
struct DevolucaoFornecedorBanco : ::testing::Test, kv::test::BancoFaturamento {
    // The loaded fixture gives company 10 the stock figures 1200/1000/600 for ARROZ, FEIJAO and
    // SAL, which later expectations subtract from.
    DevolucaoFornecedorBanco() { tdb.exec(kv::test::kEntradaFornecedor); }

    // Builds an item with its quantities parsed from decimal text and the return CFOP 5202 and
    // CSTs 040/49 already chosen, as a screen would pass them.
    static kv::ItemDevolucaoFornecedor item(int produto, int embalagem, const char *qtde, const char *pendente = "0")
    {
        kv::ItemDevolucaoFornecedor i;
        i.produto = produto;
        i.embalagem = embalagem;
        i.qtde = Decimal::fromString(QString::fromLatin1(qtde));
        i.pendente = Decimal::fromString(QString::fromLatin1(pendente));
        i.cfop = 5202;
        i.cstIcms = QStringLiteral("040");
        i.cstPisCofins = QStringLiteral("49");
        return i;
    }
    // Every return lists ARROZ (product 1, packaging 101) first and FEIJAO (product 2, packaging
    // 201) second, even when a quantity is "0".
    static kv::DevolucaoFornecedor devolucao(const char *arroz, const char *feijao = "0", int operacao = 501)
    {
        kv::DevolucaoFornecedor d;
        d.entrada = 1;
        d.fornecedor = 70;
        d.operacao = operacao;
        d.motivo = 1;
        // Equal issue and exit days keep the "exit before issue" check from firing.
        d.emissao = d.saida = QDate(2024, 6, 3);
        d.origem = QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR [v26.05.08.1]");
        d.itens = {item(1, 101, arroz), item(2, 201, feijao)};
        return d;
    }
    // concat_ws skips nulls, so an absent column leaves no empty field between the '|' separators;
    // items are joined in nfiseq order.
    QString nfi(int nfcod, const char *colunas) const
    {
        return valor(QStringLiteral("select string_agg(concat_ws('|', %1), ' ; ' order by nfiseq) from nfi where "
                                    "nfinfcod = %2")
                         .arg(QLatin1String(colunas))
                         .arg(nfcod));
    }
    // What a return writes, counted, with the stock of ARROZ and SAL.
    QString escrito() const
    {
        // Leaves out entry 1's own nf, nfi and nfilote rows and pending movements of routine
        // 'TESTE', so only what a return adds is counted; stock is listed per product in code
        // order.
        return valor("select (select count(*) from nf where nfdevolnfcod = 1) || ' nf, ' || (select count(*) from nfi "
                     "where nfinfcod <> 1) || ' nfi, ' || (select count(*) from nfilote where nfilotenfcod <> 1) || "
                     "' nfilote, ' || (select count(*) from nfe) || ' nfe, ' || (select count(*) from estmv) || "
                     "' estmv, ' || (select count(*) from estpendmv where estpendmvrotina is distinct from 'TESTE') || "
                     "' estpendmv, ' || (select count(*) from cpr) "
                     "|| ' cpr, ' || (select count(*) from doc) || ' doc, est ' || (select "
                     "string_agg(trim_scale(estqtde)::text, '/' order by estprocod) from est where estempparcod = 10)");
    }
};

TEST_F(DevolucaoFornecedorBanco, APartialReturnTakesItsShareUnroundedWithTheRatesKept)
{
    // The fixture's numbering layout stands at 100, so the first saved return draws 101.
    const kv::DevolucaoFornecedorGravada r = kv::GravaDevolucaoFornecedor(devolucao("3", "1"));
    EXPECT_EQ(r.nfnum, 101);
    EXPECT_EQ(r.nfserie, "1");
    // 3 of 10 boxes: 30 % of every amount, IPI and ST included, the rates as
    // they were; 1 of 3 bundles: a third, not rounded to cents.
    EXPECT_EQ(nfi(r.nfcod, "nfiseq, nfiprocod, trim_scale(nfiqtde), trim_scale(nfivl), trim_scale(nfibcicms), "
                           "trim_scale(nfivlicms), trim_scale(nfialiqicms), trim_scale(nfivlipi), "
                           "trim_scale(nfialiqipi), trim_scale(nfibcicmsst), trim_scale(nfivlicmsst), "
                           "trim_scale(nfivlfrete), trim_scale(nfivlseguro), trim_scale(nfivldesc), "
                           "trim_scale(nfivloutrasdesp), trim_scale(nfivlpis), trim_scale(nfialiqpis), "
                           "trim_scale(nfivlcofins), trim_scale(nfibcfcp), trim_scale(nfifcpvlqicms), "
                           "trim_scale(nfifcpaliqicms), trim_scale(nficbsvl), trim_scale(nficbsaliq), "
                           "trim_scale(nfiibsvluf), trim_scale(nfiibsaliquf), nficfopcod, nfinfnum, nfinfparcod"),
              "1|1|3|30|30|5.4|18|3|10|36|1.2|1.5|0.3|0.6|0.9|0.495|1.65|2.28|30|0.6|2|0.27|0.9|0.03|0.1|5202|101|70 ; "
              "2|2|1|16.6666666667|16.6666666667|3|18|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|5202|101|70");
    // Products 46.6666666667 + freight 1.5 + insurance 0.3 + other 0.9 + IPI 3
    // + ST 1.2 - discount 0.6.
    EXPECT_EQ(r.nfvl, Decimal::fromString(u"52.9666666667"));
    // nfvol 4 is the 3 boxes plus 1 bundle; nfdevolnum and nfdevolserie carry the entry's 555/1.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfsta, nfmodelo, nftipofrete, nfdevolnum, nfdevolserie, "
                                   "nfdevolnfcod, nftipoemissao, nfespecie, trim_scale(nfvlipi), trim_scale(nfvlicmsst), "
                                   "trim_scale(nfpesobruto), trim_scale(nfvol)) from nf where nfcod = %1")
                        .arg(r.nfcod)),
              "FT|55|C|555|1|1|P|NF|3|1.2|47.7|4");
    // The company does not show IPI and ST on the items: the observation
    // carries them (IPI as the sum of each item's cents).
    EXPECT_EQ(r.observacao, "Total IPI:3,00 \nBase Calc ICMS ST:36,00 \nValor ICMS ST:1,20 ");
    EXPECT_EQ(valor(QStringLiteral("select nfobs from nf where nfcod = %1").arg(r.nfcod)), r.observacao);
    // 36 units of ARROZ and 10 of FEIJAO leave stock.
    EXPECT_EQ(escrito(), "1 nf, 2 nfi, 0 nfilote, 1 nfe, 2 estmv, 0 estpendmv, 0 cpr, 0 doc, est 1164/990/600");
}

TEST_F(DevolucaoFornecedorBanco, AnUnreturnedItemAndItsBatchesAreNotStoredAndPendingPartsMoveTwice)
{
    kv::DevolucaoFornecedor d = devolucao("2", "0");
    // 1 of the 2 returned boxes of ARROZ leaves pending stock as well.
    d.itens[0].pendente = Decimal(1);
    kv::ItemDevolucaoFornecedor sal = item(3, 301, "3");
    // Batch 31 takes all 3; batch 32, at zero, must get no nfilote row.
    sal.lotes = {{31, Decimal(3), Decimal()}, {32, Decimal(), Decimal()}};
    d.itens << sal;
    const kv::DevolucaoFornecedorGravada r = kv::GravaDevolucaoFornecedor(d);
    // FEIJAO at zero gets no item, so SAL takes sequence 2 and the sequences stay gapless.
    EXPECT_EQ(nfi(r.nfcod, "nfiseq, nfiprocod, trim_scale(nfiqtde), trim_scale(nfiqtdedevolpend)"),
              "1|1|2|1 ; 2|3|3|0");
    EXPECT_EQ(valor(QStringLiteral("select string_agg(nfilotelotecod || '|' || trim_scale(nfiloteqtde) || '|' || "
                                   "nfilotenfnum, ';') from nfilote where nfilotenfcod = %1")
                        .arg(r.nfcod)),
              "31|3|101");
    // ARROZ: the exit and the pending exit; SAL: the exit and its batch's.
    EXPECT_EQ(escrito(), "1 nf, 2 nfi, 1 nfilote, 1 nfe, 2 estmv, 1 estpendmv, 0 cpr, 0 doc, est 1176/1000/582");
    // Batch 31's own stock is lowered by the 3 returned.
    EXPECT_EQ(valor("select trim_scale(estloteqtde) from estlote where estlotelotecod = 31"), "12");
}

TEST_F(DevolucaoFornecedorBanco, EarlierReturnsLowerWhatALaterOneMayTake)
{
    // 6 of 10 boxes are gone, so only 4 are left for the next return.
    kv::GravaDevolucaoFornecedor(devolucao("6"));
    const QString antes = escrito();
    try {
        kv::GravaDevolucaoFornecedor(devolucao("5"));
        FAIL() << "a return beyond what is left was saved";
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(),
                  "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!");
    }
    // The refused save leaves every count and stock figure as it was.
    EXPECT_EQ(escrito(), antes);
    // A cancelled return gives its units back.
    tdb.exec("update nf set nfsta = 'EX' where nfdevolnfcod = 1");
    EXPECT_NO_THROW(kv::GravaDevolucaoFornecedor(devolucao("10")));
}

// A deleted (cancelled) goods entry has nothing left to return.
TEST_F(DevolucaoFornecedorBanco, ADeletedEntryTakesNoReturn)
{
    const QString antes = escrito();
    // With entry 1 marked 'EX', its whole quantity stops being returnable.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 1");
    try {
        kv::GravaDevolucaoFornecedor(devolucao("1"));
        FAIL() << "a return of a deleted entry was saved";
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), "A nota fiscal de origem 555/1 está cancelada.");
    }
    EXPECT_EQ(escrito(), antes);
    // The number layout is still at 100: a refused save consumes no number.
    EXPECT_EQ(valor("select elseq from el where elempparcod = 10 and ellaycod = 41"), "100");
}

TEST_F(DevolucaoFornecedorBanco, TwoWorkstationsReturningTheLastUnitsSaveOnlyOne)
{
    // Both take 6 of the 10 boxes: the second waits for the first's lock on
    // the entry invoice and then finds only 4 left.
    const QString recusa = duasEstacoes([] { kv::GravaDevolucaoFornecedor(devolucao("6")); });
    EXPECT_EQ(recusa, "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!");
    // 1128 is 1200 less one return of 6 boxes of 12.
    EXPECT_EQ(escrito(), "1 nf, 1 nfi, 0 nfilote, 1 nfe, 1 estmv, 0 estpendmv, 0 cpr, 0 doc, est 1128/1000/600");
    // The refused one drew no number: the layout moved once.
    EXPECT_EQ(valor("select elseq from el where elempparcod = 10 and ellaycod = 41"), "101");
}

TEST_F(DevolucaoFornecedorBanco, AReturnByLoadingMapInProgressIsWaitedForAndCounted)
{
    // Workstation B returns 6 boxes of ARROZ of entry 1 by loading map:
    // under the company's return lock, not the entry's row lock, and not
    // committed yet.
    TDatabase estacaoB;
    // B is its own connection, so its uncommitted rows and its lock stay invisible to tdb until it
    // commits.
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // A transaction-scoped advisory lock on the hashed text and company 10; it is held until B's
    // commit.
    estacaoB.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('devolucao de entrada'), 10)"));
    // Return 900 of entry 1 with 6 boxes, status 'FT', not yet committed.
    estacaoB.Execute(QStringLiteral(
        "insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdevolnfcod) values (900, "
        "900, '1', 10, 70, 501, 'FT', 1); insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, "
        "nfiuvecod, nfiqtde) values (900, 10, 70, 1, 101, 6)"));
    bool esperou = false;
    // After waitForLockWaiter returns, records whether lockWaiterPresent still sees a waiter, and
    // only then commits B, so the save resumes after B's return exists.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        esperou = kv::test::lockWaiterPresent(tdb);
        estacaoB.Commit();
    });
    QString recusa;
    try {
        kv::GravaDevolucaoFornecedor(devolucao("6"));
    } catch (const ::Exception &e) {
        recusa = e.message();
    }
    // Joined before any check, because the thread writes esperou and commits estacaoB.
    terminaB.join();
    EXPECT_TRUE(esperou) << "the save did not wait for the return in progress";
    EXPECT_EQ(recusa, "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!");
    // Only B's return is there: nothing of ours (B writes no nfe row, no
    // stock movement and no receivable).
    EXPECT_EQ(valor("select (select count(*) from nfe) || ' nfe, ' || (select count(*) from estmv) || ' estmv, ' || "
                    "(select count(*) from cpr) || ' cpr'"),
              "0 nfe, 0 estmv, 0 cpr");
    // Only B's return of 6 exists: the save, finding 4 left, wrote nothing.
    EXPECT_EQ(valor("select count(*) || ' ' || trim_scale(sum(nfiqtde)) from nf join nfi on nfinfcod = nfcod where "
                    "nfdevolnfcod = 1"),
              "1 6");
    // Still 100: the refused save drew no note number.
    EXPECT_EQ(valor("select elseq from el where elempparcod = 10 and ellaycod = 41"), "100");
}

TEST_F(DevolucaoFornecedorBanco, TwoReturnsOfOneProductFromTwoEntriesCannotBothTakeItsLastFreeStock)
{
    // A second entry of ARROZ; 5 boxes of it are free (110 units, 50 pending).
    tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta) values "
             "(2, 556, '1', 10, 70, 401, 'SA');"
             "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
             "nfiuvemult, nfiqtde, nfivl, nficfopcod) values (2, 10, 70, 1, 101, 'CX 12', 'CX', 12, 10, 100, 1102);"
             "select teste_estoque(estempparcod, estprocod, 'estqtde', 110) from est where estempparcod = 10 and estprocod = 1");
    // Each call takes the next entry code, so the two returns concern entries 1 and 2 and share
    // only ARROZ's stock row.
    int entrada = 0;
    // Each takes 4 boxes of its own entry: the second waits for the first's
    // lock on the stock row and then finds 1 box free.
    const QString recusa = duasEstacoes([&] {
        kv::DevolucaoFornecedor d = devolucao("4");
        d.entrada = ++entrada;
        kv::GravaDevolucaoFornecedor(d);
    });
    // Free is 110 − 50 = 60 units; the first takes 48, leaving 12, which is 1 box against the 4
    // asked.
    EXPECT_EQ(recusa, "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível em Estoque!\r\nQtde. "
                      "Devol.:4,00\r\nQtde.       :1,00");
    EXPECT_EQ(valor("select count(*) || ' ' || trim_scale(sum(nfiqtde)) from nf join nfi on nfinfcod = nfcod where "
                    "nfdevolnfcod in (1, 2)"),
              "1 4");
    // 110 − 48: only one return moved stock.
    EXPECT_EQ(valor("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod = 1"), "62");
}

TEST_F(DevolucaoFornecedorBanco, TwoInstalmentsMakeOneReceivableWithOneDocumentEach)
{
    kv::DevolucaoFornecedor d = devolucao("3");
    d.parcelas = {{1, 1, Decimal::fromString(u"20.5"), QDate(2024, 7, 3)},
                  {2, 2, Decimal::fromString(u"10.25"), QDate(2024, 8, 3)}};
    const kv::DevolucaoFornecedorGravada r = kv::GravaDevolucaoFornecedor(d);
    // One receivable for 20.5 + 10.25 = 30.75, with document number 101, the return's number.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', cprtipo, cprmodg, cprnfcod = %1, cprparcod, cprdevparcod, "
                                   "cprdocnum, trim_scale(cprvt), cpr_conta_id, cpr_cc_id, cpr_notafiscal, cprprev, "
                                   "cprobs) from cpr")
                        .arg(r.nfcod)),
              "CRO|NF|t|70|70|101|30.75|1|7|101|N|Referente a devolução de Mercadoria");
    // Each instalment gets its own cprpg row and its own doc through cde, with doc_notafiscal set
    // to number-instalment, such as "101-1".
    EXPECT_EQ(valor("select string_agg(concat_ws('|', cprpgcod, cprpgcodo, cprpgsta, cprpgparc, trim_scale(cprpgv), "
                    "cprpgtccod, cprpgdvenc::date, doc_notafiscal, doctipo, docsta, trim_scale(docv), docparc, docsdocsta), "
                    "' ; ' order by cprpgcod) from cprpg join cde on cdecprpgcprcod = cprpgcprcod and cdecprpgcod = "
                    "cprpgcod join doc on doccod = cdedoccod join docs on docsdoccod = doccod"),
              "1|0|E|1|20.5|1|2024-07-03|101-1|CRO|LA|20.5|1|LA ; "
              "2|1|E|2|10.25|2|2024-08-03|101-2|CRO|LA|10.25|2|LA");
}

TEST_F(DevolucaoFornecedorBanco, WithoutTheCompanySettingInstalmentsMakeNoReceivable)
{
    // The setting is turned off for company 10 only.
    tdb.exec("update conf set conf_perm_cpr_nfdev = 'N' where confempparcod = 10");
    kv::DevolucaoFornecedor d = devolucao("3");
    d.parcelas = {{1, 1, Decimal(30), QDate(2024, 7, 3)}};
    kv::GravaDevolucaoFornecedor(d);
    // The note, item and stock exit are still written; only cpr and doc stay at 0.
    EXPECT_EQ(escrito(), "1 nf, 1 nfi, 0 nfilote, 1 nfe, 1 estmv, 0 estpendmv, 0 cpr, 0 doc, est 1164/1000/600");
}

// ARROZ as stock/pending/blocked/free, in units.
QString figurasArroz(const kv::test::BancoFaturamento &b)
{
    // Free units are stock minus reserved, blocked, pending and divergent units.
    return b.valor("select concat_ws('/', trim_scale(estqtde), trim_scale(estqtdepend), trim_scale(estqtdebloq), "
                   "trim_scale(estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)) from est where "
                   "estempparcod = 10 and estprocod = 1");
}

// The blocked stock of ARROZ as its recount gives it.
QString recontaArroz(const kv::test::BancoFaturamento &b)
{
    // Sums what f_bloqueio_linhas gives for product 1; coalesce yields 0 when there are no rows.
    return b.valor("select trim_scale(coalesce(sum(qtde), 0)) from f_bloqueio_linhas(10) where procod = 1");
}

// A return, its cancellation and the cancellation's reversal move pending
// and blocked stock exactly as the return moved them: the damaged units go
// back to pending stock, never to the saleable stock, and units returned
// from an entry not yet released are no longer blocked for it.
TEST_F(DevolucaoFornecedorBanco, CancellingAndReversingAReturnMovesPendingAndBlockedStockAsTheReturnDid)
{
    // The entry awaits its update under an operation that puts it into
    // stock: its 10 boxes (120 units) of ARROZ are blocked, by the recount.
    tdb.exec("update opnf set opnf_nao_mov_est = 'N' where opnfcod = 401; update nf set nfsta = 'NA' where nfcod = 1;"
             "select f_corrige_bloq(10)");
    // 1030 = 1200 − 50 − 120, so reserved and divergent stock are 0 here.
    ASSERT_EQ(figurasArroz(*this), "1200/50/120/1030");
    // pendente is the boxes taken from pending stock; devolvida is the expected
    // stock/pending/blocked/free after the return.
    struct Caso {
        const char *nome;
        int operacao;
        const char *pendente;
        const char *devolvida;  // right after the return
    } casos[] = {
        // 2 damaged boxes out of the pending stock.
        {"avariada", 501, "2", "1176/26/120/1030"},
        // 2 boxes out of the entry's blocked units.
        {"bloqueada", 502, "0", "1176/50/96/1030"},
    };
    // The cases share the database, so each must end with ARROZ back at 1200/50/120/1030.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        kv::DevolucaoFornecedor d = devolucao("2", "0", c.operacao);
        d.itens[0].pendente = Decimal::fromString(QString::fromLatin1(c.pendente));
        const int nota = kv::GravaDevolucaoFornecedor(d).nfcod;
        EXPECT_EQ(figurasArroz(*this), c.devolvida);
        // The recount rebuilds blocked stock from scratch; it must match what the return stored.
        valor("select f_corrige_bloq(10)");
        EXPECT_EQ(figurasArroz(*this), c.devolvida) << "the recount disagrees with what the return stored";
        // The pending movement names the return, by which the cancellation
        // finds it.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from estpendmv where estpendmvnfcod = %1").arg(nota)),
                  QString::fromLatin1(c.pendente) == QLatin1String("0") ? "0" : "1");

        // Cancelling must put back stock and whichever of pending or blocked the return took.
        valor(QStringLiteral("select f_cancelar_nf(%1, 101)").arg(nota));
        EXPECT_EQ(figurasArroz(*this), "1200/50/120/1030");
        EXPECT_EQ(recontaArroz(*this), "120");

        // The reversal must repeat the return's movements exactly, including those on pending or
        // blocked stock.
        kv::EstornaCancelamentoNF(nota, QStringLiteral("Estorno"));
        EXPECT_EQ(figurasArroz(*this), c.devolvida);
        // Compares with the third figure of devolvida: 120 for avariada, 96 for bloqueada.
        EXPECT_EQ(recontaArroz(*this), QString::fromLatin1(c.devolvida).section(QLatin1Char('/'), 2, 2));

        // Cancelled again, it leaves the entry as it was for the next case.
        valor(QStringLiteral("select f_cancelar_nf(%1, 101)").arg(nota));
        // ASSERT stops the loop if the reset fails, since the next case would start from other
        // figures.
        ASSERT_EQ(figurasArroz(*this), "1200/50/120/1030");
    }
}

// The damaged units a cancelled return gave back to pending stock were
// released for sale since: its reversal would take them out of pending
// stock again, below zero, and is refused with nothing written.
TEST_F(DevolucaoFornecedorBanco, ReversingACancellationWhoseDamagedUnitsWereReleasedIsRefused)
{
    kv::DevolucaoFornecedor d = devolucao("2");
    d.itens[0].pendente = Decimal(2);
    const int nota = kv::GravaDevolucaoFornecedor(d).nfcod;
    valor(QStringLiteral("select f_cancelar_nf(%1, 101)").arg(nota));
    // Here the entry blocks nothing, so free is 1200 − 50 = 1150.
    ASSERT_EQ(figurasArroz(*this), "1200/50/0/1150");
    // The damaged goods' release of every pending unit of ARROZ.
    tdb.exec("select f_insert_estpendmv(10, 1, 102, 'UNIDADE', 'UN', 1, 'S', 'G', 50, 'ESTOQUE PENDENTE', "
             "'LIBERACAO DE ESTOQUE PENDENTE', 0, 101)");
    // Releasing all 50 pending units makes them free: 1200/0/0/1200.
    ASSERT_EQ(figurasArroz(*this), "1200/0/0/1200");
    // Qtde Item 24,00 is the 2 boxes of 12 the reversal would take out of pending stock again.
    const QString recusa = "O produto: ARROZ não possui quantidade pendente (avariada) para estornar esse "
                           "cancelamento: as unidades que o cancelamento devolveu ao estoque pendente foram "
                           "liberadas.\r\nQtde Pend.: 0,00\r\nQtde Item: 24,00\r\n";
    // RecusaEstornoCancelamento gives the refusal without writing; EstornaCancelamentoNF must
    // throw the same text.
    EXPECT_EQ(kv::RecusaEstornoCancelamento(nota), recusa);
    try {
        kv::EstornaCancelamentoNF(nota, QStringLiteral("Estorno"));
        ADD_FAILURE() << "reversed";
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), recusa);
    }
    EXPECT_EQ(figurasArroz(*this), "1200/0/0/1200");
    // The refused reversal leaves the note cancelled.
    EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nota)), "EX");
}

// A return saved before its pending movements named it: its damaged units'
// movements cannot be told apart, and its cancellation, which would give
// them to the saleable stock, is refused with nothing written.
TEST_F(DevolucaoFornecedorBanco, AReturnWhosePendingMovementsCannotBeFoundIsNotCancelled)
{
    kv::DevolucaoFornecedor d = devolucao("2");
    d.itens[0].pendente = Decimal(2);
    const int nota = kv::GravaDevolucaoFornecedor(d).nfcod;
    // Detaches the return's pending movements from it, as a return saved before they carried its
    // code would be.
    tdb.exec(QStringLiteral("update estpendmv set estpendmvnfcod = null where estpendmvnfcod = %1").arg(nota));
    // Pending is 50 − 24 and free is unchanged at 1150.
    ASSERT_EQ(figurasArroz(*this), "1176/26/0/1150");
    try {
        // The refusal comes from the database function, so it arrives as std::exception and only a
        // substring of what() is checked.
        valor(QStringLiteral("select f_cancelar_nf(%1, 101)").arg(nota));
        ADD_FAILURE() << "cancelled";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral(
                      "A nota fiscal 101/1 tem quantidade pendente do produto 1 - ARROZ sem os movimentos de estoque "
                      "pendente que a nota gravou")),
                  -1)
            << e.what();
    }
    EXPECT_EQ(figurasArroz(*this), "1176/26/0/1150");
    // Still 'FT': the refused cancellation wrote nothing.
    EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nota)), "FT");
}

TEST_F(DevolucaoFornecedorBanco, AnOperationWithoutCostCentreLeavesNothingWritten)
{
    const QString antes = escrito();
    kv::DevolucaoFornecedor d = devolucao("3");
    kv::ItemDevolucaoFornecedor sal = item(3, 301, "1");
    sal.lotes = {{32, Decimal(1), Decimal()}};
    d.itens << sal;
    // Operation 503 has no cost centre, while the batch item and the instalment would otherwise
    // lead to writes.
    d.operacao = 503;
    d.parcelas = {{1, 1, Decimal(30), QDate(2024, 7, 3)}};
    try {
        kv::GravaDevolucaoFornecedor(d);
        FAIL() << "saved without a cost centre";
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), "É necessário configurar um centro de custo para a operação de nota fiscal: 503");
    }
    EXPECT_EQ(escrito(), antes);
    // Batch 32 keeps its 30 and no batch movement remains.
    EXPECT_EQ(valor("select count(*) from estlotemv"), "0");
    EXPECT_EQ(valor("select trim_scale(estloteqtde) from estlote where estlotelotecod = 32"), "30");
}

TEST_F(DevolucaoFornecedorBanco, TheSaveRefusesWhatTheScreenWouldHaveRefused)
{
    struct Caso {
        const char *nome;
        std::function<void(kv::DevolucaoFornecedor &)> muda;
        const char *mensagem;
    };
    // Each case changes a fresh devolucao("3") before saving it.
    const Caso casos[] = {
        {"no operation", [](auto &d) { d.operacao = 0; }, "Informe a operação da nota fiscal."},
        {"no reason", [](auto &d) { d.motivo = 0; }, "Informe o Motivo da Devolução."},
        {"exit before issue", [](auto &d) { d.saida = d.emissao.addDays(-1); },
         "Data de emissão não pode ser posterior à data de saída."},
        {"nothing returned", [](auto &d) { d.itens[0].qtde = Decimal(); },
         "Pelo menos um produto precisa ter a quantidade devolvida maior que zero."},
        {"entry CFOP", [](auto &d) { d.itens[0].cfop = 1102; }, "Possui item com CFOP inválido!"},
        {"pending beyond returned", [](auto &d) { d.itens[0].pendente = Decimal(4); },
         "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade a Devolver!"},
        {"batches short (G)",
         [](auto &d) {
             d.operacao = 504;
             kv::ItemDevolucaoFornecedor sal = item(3, 301, "2");
             sal.lotes = {{31, Decimal(1), Decimal()}, {32, Decimal(), Decimal()}};
             d.itens << sal;
         },
         " A quantitdade devolvida do produto está inferior às somas das quantidades devolvidas nos lotes. \r\n "
         "Produto : 3\r\n Quantidade devolvida calculada nos lotes  : 1\r\n Quantidade devolvida no item : 2"},
        {"no layout",
         [](auto &) {}, "Não foi possível encontrar um layout de numeração de nota para a operação: 501"},
    };
    const QString antes = escrito();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Kept last: once the layout of 501 is deleted, every later case would fail with this
        // message instead.
        if (QLatin1String(c.nome) == QLatin1String("no layout"))
            tdb.exec("delete from eol where eolopnfcod = 501");
        kv::DevolucaoFornecedor d = devolucao("3");
        c.muda(d);
        try {
            kv::GravaDevolucaoFornecedor(d);
            ADD_FAILURE() << "saved";
        } catch (const ::Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        // Every refusal must leave all counts and stock unchanged.
        EXPECT_EQ(escrito(), antes);
    }
}

// The codes a returned item takes from the entry's and the operation's.
TEST_F(DevolucaoFornecedorBanco, TheReturnCodesComeFromTheOperationOrTheEntry)
{
    struct Caso {
        const char *nome;
        int operacao, fornecedor;
        const char *cfop, *cstIcms, *cstIpi, *cstPis;
        int esperadoCfop;
        const char *esperadoIcms, *esperadoIpi, *esperadoPis;
    };
    // Company 10 moves to regime 99, whose CST 50 returns as 98; the regime-98 row (97) must not
    // be picked.
    tdb.exec("insert into regtrib (regtribcod, regtribdes) values (99, 'REAL');"
             "update emp set empregtribcod = 99 where empparcod = 10;"
             "insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_cstdevol) values "
             "('50', 99, '98'), ('50', 98, '97');");
    // For 501, the CFOP follows the supplier (70 gives 5202, 71 gives 6202), an empty ICMS CST
    // becomes 040, IPI CSTs map or drop to "" when unregistered, and PIS/COFINS is 49. For 505,
    // the CFOP and PIS/COFINS CST come from the entry and the regime.
    const Caso casos[] = {
        {"same state", 501, 70, "1102", "", "X0", "50", 5202, "040", "99", "49"},
        {"other state", 501, 71, "1102", "020", "X1", "50", 6202, "020", "X9", "49"},
        {"IPI CST not registered", 501, 70, "1102", "000", "ZZ", "50", 5202, "000", "", "49"},
        {"no IPI CST", 501, 70, "1102", "000", "", "50", 5202, "000", "", "49"},
        {"the entry CFOP's return CFOP and the regime's CST", 505, 71, "1102", "000", "", "50", 5202, "000", "", "98"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Stands in for the entry item's fields by column name; unlisted fields are null except
        // prodes, which names the product in messages.
        const auto entrada = [&](const char *campo) -> QVariant {
            const QString n = QLatin1String(campo);
            if (n == QLatin1String("nficfopcod"))
                return QString::fromLatin1(c.cfop);
            if (n == QLatin1String("nficstcod"))
                return QString::fromLatin1(c.cstIcms);
            if (n == QLatin1String("nficstipicod"))
                return QString::fromLatin1(c.cstIpi);
            if (n == QLatin1String("nficstpiscofinscod"))
                return QString::fromLatin1(c.cstPis);
            return n == QLatin1String("prodes") ? QVariant(QStringLiteral("ARROZ")) : QVariant();
        };
        const auto r = kv::CodigosItemDevolucaoFornecedor(c.operacao, c.fornecedor, entrada);
        EXPECT_EQ(r.cfop, c.esperadoCfop);
        EXPECT_EQ(r.cstIcms, QLatin1String(c.esperadoIcms));
        EXPECT_EQ(r.cstIpi, QLatin1String(c.esperadoIpi));
        EXPECT_EQ(r.cstPisCofins, QLatin1String(c.esperadoPis));
    }
}

TEST_F(DevolucaoFornecedorBanco, AnItemWithoutReturnCFOPOrPisCofinsCSTStopsWithItsMessage)
{
    // Without 1102's return CFOP, operation 505 has no CFOP to use.
    tdb.exec("update cfop set cfop_devolucao = null where cfopcod = 1102");
    const auto entrada = [](const char *campo) -> QVariant {
        const QString n = QLatin1String(campo);
        if (n == QLatin1String("nficfopcod"))
            return 1102;
        if (n == QLatin1String("nficstpiscofinscod"))
            return QStringLiteral("50");
        return n == QLatin1String("prodes") ? QVariant(QStringLiteral("ARROZ")) : QVariant();
    };
    try {
        kv::CodigosItemDevolucaoFornecedor(505, 70, entrada);
        FAIL();
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), "O produto: ARROZ não possui um cfop reverso compatível com o CFOP: 1102 para esse "
                               "fornecedor \r\nou \r\na operação 505 não possui um CFOP padrão configurado.\r\nNão é "
                               "possivel prosseguir com a devolução.");
    }
    // A default CFOP on 505 lets the CFOP step pass, so the next refusal is the missing return CST
    // for '50'.
    tdb.exec("update opnf set opnfcfopcode = 5202 where opnfcod = 505");
    try {
        kv::CodigosItemDevolucaoFornecedor(505, 70, entrada);
        FAIL();
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), "O produto: ARROZ não possui uma CST Pis/Cofins de devolução referente ao CST: 50");
    }
}

TEST(DevolucaoFornecedorQuantidades, EachStatusChecksItsOwnStock)
{
    struct Caso {
        const char *status;
        int estoque, contabil, disponivel, devolver, pendDisponivel, pendDevolver;
        const char *inicio;  // of the message; "" when it passes
    };
    // G checks only stock and C only the accounting quantity (rows 2 and 4 pass); GC checks both,
    // then returnable and pending limits. Equal values pass, as in the last row.
    const Caso casos[] = {
        {"G", 2, 0, 10, 3, 0, 0, "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível em Estoque!"},
        {"C", 2, 5, 10, 3, 0, 0, ""},
        {"C", 9, 2, 10, 3, 0, 0, "A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil disponível."},
        {"G", 9, 2, 10, 3, 0, 0, ""},
        {"GC", 9, 2, 10, 3, 0, 0, "A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil"},
        {"GC", 9, 9, 2, 3, 0, 0, "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!"},
        {"GC", 9, 9, 9, 3, 1, 2, "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade Pendente"},
        {"GC", 9, 9, 9, 3, 5, 4, "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade a Devolver!"},
        {"GC", 3, 3, 3, 3, 3, 3, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.status) + " " + c.inicio);
        const QString r = kv::RecusaQuantidadeDevolucaoFornecedor(
            QString::fromLatin1(c.status),
            {Decimal(c.estoque), Decimal(c.contabil), Decimal(c.disponivel), Decimal(c.devolver),
             Decimal(c.pendDisponivel), Decimal(c.pendDevolver)});
        // An empty inicio means the quantities must pass with an empty result.
        if (*c.inicio == 0)
            EXPECT_TRUE(r.isEmpty()) << r.toStdString();
        else
            EXPECT_TRUE(r.startsWith(QString::fromUtf8(c.inicio))) << r.toStdString();
    }
    // The message appends the asked and allowed quantities in the Brazilian format: 1500 becomes
    // 1.500,00.
    EXPECT_EQ(kv::RecusaQuantidadeDevolucaoFornecedor(
                  QStringLiteral("G"), {Decimal(2), Decimal(), Decimal(10), Decimal(1500), Decimal(), Decimal()}),
              "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível em Estoque!\r\nQtde. "
              "Devol.:1.500,00\r\nQtde.       :2,00");
}

} // namespace
