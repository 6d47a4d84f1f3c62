// The save of a goods entry in one transaction and its deletion: what a save
// writes and releases, a failure inside that leaves nothing and lets the
// same entry save again, two workstations saving the same supplier invoice,
// entering the same products or deleting the same entry, and the checks of
// the header without a window.

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>

namespace {

using kv::Decimal;

// An entry of Alimentos under operation 2 (a purchase against order 500):
// rice in boxes of 6 (10 for 240.00) and in packs (12 for 60.00), three
// instalments of 100.00, kept in cached datasets as the screen keeps them.
struct Entrada : kv::test::EntradaCompleta {
    explicit Entrada(TDatabase *db, int numero = 4321) : EntradaCompleta(db)
    {
        const QDateTime momento(QDate(2026, 6, 15), QTime(10, 30));
        linha(nota, {{"nfcod", RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt()},
                     {"nfempparcod", 10}, {"nfparcod", 20}, {"nfnum", numero}, {"nfserie", "1"}, {"nfopnfcod", 2},
                     {"nfpccod", 500}, {"nfsta", "NA"}, {"nftipoemissao", "T"}, {"nfcadhorario", momento},
                     {"nfcadusuparcod", 101}, {"nfdtemi", momento}, {"nfdtsai", momento}, {"nfvlpro", 300},
                     {"nfvl", 300}});
        linha(itens, {{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuvedes", "FARDO 6X5KG"}, {"nfiuveun", "FD"},
                      {"nfiqtde", 10}, {"nfiuvemult", 6}, {"nfivl", 240}});
        linha(itens, {{"nfiprocod", 1}, {"nfiuvecod", 12}, {"nfiuvedes", "PACOTE 5KG"}, {"nfiuveun", "PC"},
                      {"nfiqtde", 12}, {"nfiuvemult", 1}, {"nfivl", 60}});
        for (int i = 1; i <= 3; ++i)
            linha(parcelas, {{"cprpgcod", i}, {"cprpgtccod", 1}, {"cprpgv", 100},
                             {"cprpgdvenc", QDate(2026, 6 + i, 10)}});
        CarregaOperacao(2, g.Operacao);
        g.Momento = momento;
        g.Conta = 2;
        g.CentroCusto = 5;
        g.Observacao = QStringLiteral("CONFERIR AVARIAS");
    }
    QString grava()
    {
        try {
            kv::GravaEntrada(g);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

struct GravacaoEntrada : ::testing::Test, kv::test::BancoEntrada {
    GravacaoEntrada()
    {
        pedido();
        tdb.exec("create sequence if not exists seq_cpr10; update opnf set opnfbloqest = 'N'; update conf set confusaentradacega = 'S' where confempparcod = 10;"
                 "update est set estqtdecompra = 10 where estempparcod = 10; select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0) from est where estempparcod = 10");
    }
    // Every row an entry leaves behind, table by table, and the product's
    // stock columns.
    QString rastro(int nfcod) const
    {
        return noBanco(QStringLiteral(
                           "select concat_ws(' / ', (select count(*) from nf where nfcod = %1 and nfsta <> 'EX'), "
                           "(select count(*) from nfi where nfinfcod = %1), (select count(*) from nfe where nfenfcod = "
                           "%1), (select count(*) from cpr where cprnfcod = %1), (select count(*) from cprpg join cpr on "
                           "cprcod = cprpgcprcod where cprnfcod = %1), (select count(*) from doc join cde on cdedoccod "
                           "= doccod join cpr on cprcod = cdecprpgcprcod where cprnfcod = %1), (select count(*) from "
                           "entrcega where entrceganfcod = %1), (select count(*) from estmv where estmvprocod = 1), "
                           "(select pcsta from pc where pccod = 500))")
                           .arg(nfcod));
    }
    QString estoque() const
    {
        return noBanco("select concat_ws('|', estqtde, estqtdebloq, estqtdecompra) from est where estprocod = 1 and "
                       "estempparcod = 10");
    }

    // Workstation B: a connection of its own with a transaction left open,
    // the step run with it as the program's connection.
    TDatabase estacaoB;
    void naEstacaoB(const std::function<void()> &passo)
    {
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        passo();
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
    }
    // Workstation A's step while B holds its locks: B commits once A waits
    // for it.
    QString enquantoBEspera(const std::function<QString()> &passo)
    {
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        const QString resultado = passo();
        terminaB.join();
        return resultado;
    }
};

TEST_F(GravacaoEntrada, AFullSaveWritesTheEntryReleasesItAndClosesTheOrder)
{
    Entrada e(&db);
    EXPECT_EQ(e.grava(), QString());
    const int nfcod = e.nfcod();
    // nf, 2 lines, NF-e, payable with 3 instalments and documents, blind
    // count, 2 movements, order closed.
    EXPECT_EQ(rastro(nfcod), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfsta, nfobs) from nf where nfcod = %1").arg(nfcod)),
              "SA|CONFERIR AVARIAS");
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfenfnum, nfenfserie, nfenfparcod, nfesituacao) from nfe "
                                     "where nfenfcod = %1")
                          .arg(nfcod)),
              "4321|1|20|AUTORIZADO");
    // 72 units in, released at once; 72 off the quantity on order.
    EXPECT_EQ(estoque(), "72|0|0");
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(':', entrcegaiprocod, entrcegaiuvecod, "
                                     "entrcegaiqtdenf, entrcegaiqtdeconfer), ',') from entrcegai join entrcega on "
                                     "entrcegacodigo = entrcegaientrcegacodigo where entrceganfcod = %1")
                          .arg(nfcod)),
              "1:11:22:0");
    EXPECT_EQ(e.nota.UpdatesPending(), false);
}

TEST_F(GravacaoEntrada, AnExpenseIsWrittenWithTheEntrysKeysAndItsOwnPayable)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, "
             "opnfcpr, opnftrat, opnfsit) values (20, 'FRETE', 'E', 'CT', 'G', 'CT', 2, 5, 'S', 'G', 'A')");
    Entrada e(&db);
    TQuery despesas;
    despesas.SetDatabase(&db);
    despesas.SetCachedUpdates(true);
    despesas.SQL.SetText(QStringLiteral("select *,cast('' as varchar) as nfodobs from nfod where (nfodnfnum = :0) and "
                                        "(nfodnfserie = :1) and (nfodnfparcod =:2) and (nfodnfempparcod = :3)"));
    despesas.Params[0].SetAsInteger(0);
    despesas.Params[1].SetAsString(QString());
    despesas.Params[2].SetAsInteger(0);
    despesas.Params[3].SetAsInteger(10);
    despesas.Open();
    e.linha(despesas, {{"nfodnfempparcod", 10}, {"nfodopnfcod", 20}, {"nfodforparcod", 21}, {"nfodnum", 55},
                       {"nfodserie", "U"}, {"nfoddemi", QDate(2026, 6, 7)}, {"nfoddvenc", QDate(2026, 7, 7)},
                       {"nfodtccod", 1}, {"nfodvc", 80}});
    e.g.Despesas = &despesas;
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfodnfcod = %1, nfodnfnum, nfodnfserie, nfodnfparcod) "
                                     "from nfod")
                          .arg(e.nfcod())),
              "t|4321|1|20");
    // The entry's payable and the expense's, both under the entry's key.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(':', cprparcod, cprvt), ',' order by cprparcod) "
                                     "from cpr where cprnfcod = %1")
                          .arg(e.nfcod())),
              "20:300,21:80");
}

TEST_F(GravacaoEntrada, ReleasingSeparatelyLeavesTheEntryBlocked)
{
    Entrada e(&db);
    e.g.AtualizaEntrada = false;
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())), "NA");
    EXPECT_EQ(estoque(), "72|72|0");
}

TEST_F(GravacaoEntrada, ACustomerReturnIsReleasedAnywayAndCreditsTheReturnedInvoice)
{
    // Mercado Azul returns the rice of sale 800 (its line carries the tax
    // group the return lacks); the return's operation makes no payable, so
    // the instalments keyed before are discarded and all 300.00 is credit.
    tdb.exec(R"(
insert into gt (gtcod, gtdes) values (7, 'TRIBUTADO') on conflict do nothing;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvlcreddevol)
  values (800, 10, 30, 55, '1', 'GC', 40, 10);
insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfigtcod)
  values (800, 10, 1, 1, 11, 10, 6, 7);
)");
    Entrada e(&db);
    e.nota.Edit();
    const std::pair<const char *, QVariant> devolucao[] = {
        {"nfopnfcod", 3}, {"nfparcod", 30}, {"nfpccod", QVariant()}, {"nfdevolnfcod", 800}, {"nfrcaparcod", 7}};
    for (const auto &[c, v] : devolucao)
        e.nota.FieldByName(QString::fromLatin1(c))->SetValue(v);
    e.nota.Post();
    CarregaOperacao(3, e.g.Operacao);
    e.g.AtualizaEntrada = false;
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())), "SA");
    EXPECT_EQ(noBanco("select nfvlcreddevol from nf where nfcod = 800"), "310");
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(coalesce(nfigtcod::text, '-'), ',' order by nfiseq) from nfi "
                                     "where nfinfcod = %1")
                          .arg(e.nfcod())),
              "7,-");
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cpr where cprnfcod = %1").arg(e.nfcod())), "0");
}

TEST_F(GravacaoEntrada, AReturnWhoseSaleIsNoLongerReferencedIsRefusedInsteadOfLosingTheCredit)
{
    // The return's operation credits the sale it returns; the reference is
    // empty when the operation was changed after the lookup, and a sale
    // deleted since the lookup can no longer carry credit.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvlcreddevol)
  values (800, 10, 30, 55, '1', 'GC', 40, 10), (801, 10, 30, 56, '1', 'EX', 40, 10);
)");
    const std::pair<const char *, QVariant> casos[] = {{"no reference", QVariant()}, {"deleted sale", 801}};
    std::unique_ptr<Entrada> recusada;
    for (const auto &[caso, referencia] : casos) {
        SCOPED_TRACE(caso);
        recusada = std::make_unique<Entrada>(&db);
        Entrada &e = *recusada;
        e.nota.Edit();
        const std::pair<const char *, QVariant> devolucao[] = {
            {"nfopnfcod", 3}, {"nfparcod", 30}, {"nfpccod", QVariant()}, {"nfdevolnfcod", referencia},
            {"nfrcaparcod", 7}};
        for (const auto &[c, v] : devolucao)
            e.nota.FieldByName(QString::fromLatin1(c))->SetValue(v);
        e.nota.Post();
        CarregaOperacao(3, e.g.Operacao);
        e.g.AtualizaEntrada = false;
        EXPECT_EQ(e.grava(), QString::fromUtf8(kv::MensagemNotaDevolvidaSemReferencia));
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from nf where nfcod = %1").arg(e.nfcod())), "0");
        EXPECT_EQ(noBanco("select string_agg(nfvlcreddevol::text, ',' order by nfcod) from nf where nfcod in (800, 801)"),
                  "10,10");
        EXPECT_EQ(noBanco("select count(*) from estmv where estmvprocod = 1"), "0");
    }

    // The sale found again, the refused entry saves and credits it.
    Entrada &e = *recusada;
    e.nota.Edit();
    e.nota.FieldByName(QStringLiteral("nfdevolnfcod"))->SetValue(800);
    e.nota.Post();
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(noBanco("select nfvlcreddevol from nf where nfcod = 800"), "310");
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from nf where nfcod = %1").arg(e.nfcod())), "1");
}

TEST_F(GravacaoEntrada, AFailureInsideLeavesNothingAndTheSameEntrySavesAgain)
{
    const QString antes = estoque();
    // The blind count fails once the lines' stock and the payable are written.
    tdb.exec(R"(
create function falha_contagem() returns trigger language plpgsql as $$
begin raise exception 'contagem recusada'; end $$;
create trigger falha_contagem before insert on entrcega for each row execute function falha_contagem();
)");
    Entrada e(&db);
    EXPECT_TRUE(e.grava().contains("contagem recusada"));
    EXPECT_EQ(rastro(e.nfcod()), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / AA");
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(noBanco("select count(*) from doc"), "0");

    tdb.exec("drop trigger falha_contagem on entrcega");
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(rastro(e.nfcod()), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
}

TEST_F(GravacaoEntrada, AnOwnIssueEntryRefusedInsideItsSaveLeavesNoGapInItsSeries)
{
    // The entry under operation 8, of the company's own issue, numbered in
    // series 3 from 300; the blind count fails once everything else is
    // written. The failed save uses no number and leaves the header as it
    // was; saved again, the entry takes the next number.
    tdb.exec(R"(
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 8, 8);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 8, 300, '3');
create function falha_contagem() returns trigger language plpgsql as $$
begin raise exception 'contagem recusada'; end $$;
create trigger falha_contagem before insert on entrcega for each row execute function falha_contagem();
)");
    Entrada e(&db);
    e.nota.Edit();
    e.nota.FieldByName(QStringLiteral("nfopnfcod"))->SetAsInteger(8);
    e.nota.FieldByName(QStringLiteral("nftipoemissao"))->SetAsString(QStringLiteral("P"));
    e.nota.Post();
    CarregaOperacao(8, e.g.Operacao);
    EXPECT_TRUE(e.grava().contains("contagem recusada"));
    EXPECT_EQ(noBanco("select elseq from el where ellaycod = 8"), "300");
    EXPECT_EQ(e.nota.FieldByName(QStringLiteral("nfnum"))->AsString() + "/"
                  + e.nota.FieldByName(QStringLiteral("nfserie"))->AsString(),
              "4321/1");

    tdb.exec("drop trigger falha_contagem on entrcega");
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfnum, nfserie, nftipoemissao) from nf where nfcod = %1")
                          .arg(e.nfcod())),
              "301|3|P");
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(distinct cpr_notafiscal, ' ') from cpr where cprnfcod = %1")
                          .arg(e.nfcod())),
              "301");
    EXPECT_EQ(noBanco("select elseq from el where ellaycod = 8"), "301");
}

// The closed order's products leave what they had on order inside the save,
// without the company's recount lock: another workstation recounting the
// whole company does not hold the entry up, and the same save called again
// writes nothing twice.
TEST_F(GravacaoEntrada, TheClosedOrdersFiguresAreRecountedInsideTheSaveWithoutTheCompanysLock)
{
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select f_trava_estoque_empresa(10)"));
    ExecutaSQL(QStringLiteral("set lock_timeout = '3s'"));
    Entrada e(&db);
    EXPECT_EQ(e.grava(), QString());
    ExecutaSQL(QStringLiteral("reset lock_timeout"));
    outra.Rollback();
    EXPECT_TRUE(e.g.Gravada);
    EXPECT_EQ(e.g.Aviso, QString());
    const int nfcod = e.nfcod();
    EXPECT_EQ(rastro(nfcod), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
    EXPECT_EQ(estoque().section(u'|', 2), "0");

    EXPECT_EQ(e.grava(), QString::fromUtf8(kv::MensagemEntradaJaGravada));
    EXPECT_EQ(rastro(nfcod), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
}

TEST_F(GravacaoEntrada, AConnectionLostAfterTheSecondLinesStockLeavesNothingAndTheEntrySavesAfterwards)
{
    // The saving workstation's connection is terminated by the server right
    // after the second line's stock movement.
    tdb.exec(R"(
create function corta_conexao() returns trigger language plpgsql as $$
begin
  if (select count(*) from estmv) = 2 then perform pg_terminate_backend(pg_backend_pid()); end if;
  return new;
end $$;
create trigger corta_conexao after insert on estmv for each row execute function corta_conexao();
)");
    Entrada e(&db);
    const QString erro = e.grava();
    EXPECT_TRUE(erro.contains("terminat") || erro.contains("No response")) << erro.toStdString();
    EXPECT_EQ(rastro(e.nfcod()), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / AA");
    EXPECT_EQ(estoque(), "0|0|10");
    EXPECT_EQ(noBanco("select count(*) from cpr") + noBanco("select count(*) from doc"), "00");

    tdb.exec("drop trigger corta_conexao on estmv");
    db.Close();
    db.Open();
    EXPECT_EQ(e.grava(), QString());
    EXPECT_EQ(rastro(e.nfcod()), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
}

TEST_F(GravacaoEntrada, TwoWorkstationsSavingTheSameSupplierInvoiceOnlyOneSucceeds)
{
    // Workstation B saves the same invoice in its open transaction; A saves
    // meanwhile and waits on the unique index until B commits.
    std::unique_ptr<Entrada> b;
    naEstacaoB([&] {
        b = std::make_unique<Entrada>(&estacaoB);
        EXPECT_EQ(b->grava(), QString());
    });

    // A receives another open order, so that the invoice decides.
    pedido(501);
    Entrada a(&db);
    a.nota.Edit();
    a.nota.FieldByName(QStringLiteral("nfpccod"))->SetAsInteger(501);
    a.nota.Post();
    EXPECT_EQ(enquantoBEspera([&] { return a.grava(); }), "Nota Fiscal já cadastrada.");
    EXPECT_EQ(noBanco("select pcsta from pc where pccod = 501"), "AA");
    EXPECT_EQ(rastro(a.nfcod()), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 2 / FT");
    EXPECT_EQ(rastro(b->nfcod()), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
    EXPECT_EQ(estoque(), "72|0|0");
    // A keeps its entry to correct: another number saves.
    a.nota.Edit();
    a.nota.FieldByName(QStringLiteral("nfnum"))->SetAsInteger(4322);
    a.nota.Post();
    EXPECT_EQ(a.grava(), QString());
}

// An entry of Alimentos under operation 1 (no purchase order): 10 boxes of
// 6 rice for 240.00 and 5 bundles of 10 beans for 100.00, one line each in
// the order given, one instalment of 340.00.
std::unique_ptr<kv::test::EntradaCompleta> entradaDeArrozEFeijao(TDatabase *db, int numero,
                                                                 std::initializer_list<int> produtos)
{
    auto e = std::make_unique<kv::test::EntradaCompleta>(db);
    const QDateTime momento(QDate(2026, 6, 15), QTime(10, 30));
    e->linha(e->nota, {{"nfcod", RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt()},
                       {"nfempparcod", 10}, {"nfparcod", 20}, {"nfnum", numero}, {"nfserie", "1"}, {"nfopnfcod", 1},
                       {"nfsta", "NA"}, {"nftipoemissao", "T"}, {"nfcadhorario", momento}, {"nfcadusuparcod", 101},
                       {"nfdtemi", momento}, {"nfdtsai", momento}, {"nfvlpro", 340}, {"nfvl", 340}});
    for (const int p : produtos)
        if (p == 1)
            e->linha(e->itens, {{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuvedes", "FARDO 6X5KG"}, {"nfiuveun", "FD"},
                                {"nfiqtde", 10}, {"nfiuvemult", 6}, {"nfivl", 240}});
        else
            e->linha(e->itens, {{"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfiuvedes", "FARDO 10X1KG"}, {"nfiuveun", "FD"},
                                {"nfiqtde", 5}, {"nfiuvemult", 10}, {"nfivl", 100}});
    e->linha(e->parcelas, {{"cprpgcod", 1}, {"cprpgtccod", 1}, {"cprpgv", 340}, {"cprpgdvenc", QDate(2026, 7, 15)}});
    CarregaOperacao(1, e->g.Operacao);
    e->g.Momento = momento;
    e->g.Conta = 2;
    e->g.CentroCusto = 5;
    return e;
}

// Two entries of rice and beans, their lines in opposite orders: B's save
// holds both products' stock rows, uncommitted; A's waits for them and then
// posts its own. Neither deadlocks, both are written whole, and the stock
// and blocked stock are the sums of both.
TEST_F(GravacaoEntrada, TwoWorkstationsEnteringTheSameProductsEachPostWithoutDeadlock)
{
    std::unique_ptr<kv::test::EntradaCompleta> b;
    naEstacaoB([&] {
        b = entradaDeArrozEFeijao(&estacaoB, 7001, {1, 2});
        kv::GravaEntrada(b->g);
    });
    auto a = entradaDeArrozEFeijao(&db, 7002, {2, 1});
    EXPECT_EQ(enquantoBEspera([&] {
                  try {
                      kv::GravaEntrada(a->g);
                  } catch (const kv::BaseException &e) {
                      return e.message();
                  }
                  return QString();
              }),
              QString());
    EXPECT_EQ(noBanco("select string_agg(nfnum || ':' || (select count(*) from nfi where nfinfcod = nfcod), ' ' order "
                      "by nfnum) from nf where nfnum in (7001, 7002)"),
              "7001:2 7002:2");
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvprocod in (1, 2)"), "4");
    EXPECT_EQ(noBanco("select string_agg(estprocod || ':' || trim_scale(estqtde), ' ' order by estprocod) from est "
                      "where estempparcod = 10 and estprocod in (1, 2)"),
              "1:120 2:100");
    EXPECT_EQ(noBanco("select count(*) from est e where estempparcod = 10 and coalesce(estqtdebloq, 0) <> coalesce((select "
                      "sum(qtde) from f_bloqueio_linhas(10) l where l.procod = e.estprocod), 0)"),
              "0");
}

// Two entry screens receive the same purchase order under two supplier
// invoices: B closes it in its open transaction; A waits on the order's row
// and, once B commits, finds it no longer open. A writes nothing and keeps
// its entry to correct.
TEST_F(GravacaoEntrada, TwoWorkstationsReceivingTheSameOrderReceiveItOnce)
{
    std::unique_ptr<Entrada> b;
    naEstacaoB([&] {
        b = std::make_unique<Entrada>(&estacaoB, 4321);
        EXPECT_EQ(b->grava(), QString());
    });
    Entrada a(&db, 5555);
    EXPECT_EQ(enquantoBEspera([&] { return a.grava(); }),
              "O pedido 500 não está mais em aberto: outra estação já deu entrada nele. Nada foi gravado.");
    EXPECT_EQ(rastro(a.nfcod()), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 2 / FT");
    EXPECT_EQ(rastro(b->nfcod()), "1 / 2 / 1 / 1 / 3 / 3 / 1 / 2 / FT");
    // The order's units entered once.
    EXPECT_EQ(estoque(), "72|0|0");
}

// The company's own invoice 4321/1 to the supplier (a return, say) and the
// supplier's invoice 4321/1 are two documents: B issues its own in an open
// transaction, A saves the supplier's meanwhile, and both are kept.
TEST_F(GravacaoEntrada, AnOwnInvoiceAndTheSuppliersWithTheSameNumberAreBothSaved)
{
    naEstacaoB([] {
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nftipoemissao, "
                                  "nfopnfcod) values (9200, 10, 20, 4321, '1', 'FT', 'P', 40)"));
    });
    // B commits once A is done, or as soon as A waits for it (the
    // invoices would then be taken for one).
    std::atomic<bool> feito{false};
    std::thread terminaB([&] {
        while (!feito && !kv::test::lockWaiterPresent(tdb))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        estacaoB.Commit();
    });
    Entrada a(&db);
    const QString erro = a.grava();
    feito = true;
    terminaB.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', nfnum, nfserie, nftipoemissao, nfsta), ',' order by "
                      "nftipoemissao) from nf where nfparcod = 20 and nfnum = 4321"),
              "4321|1|P|FT,4321|1|T|SA");
    // Two of the supplier's own stay one too many.
    Entrada outra(&db);
    pedido(502);
    outra.nota.Edit();
    outra.nota.FieldByName(QStringLiteral("nfpccod"))->SetAsInteger(502);
    outra.nota.Post();
    EXPECT_EQ(outra.grava(), "Nota Fiscal já cadastrada.");
}

struct ExclusaoEntrada : GravacaoEntrada {
    kv::ExclusaoEntrada exclusao(const Entrada &e) const
    {
        kv::ExclusaoEntrada x;
        x.nfcod = e.nfcod();
        x.empresa = 10;
        x.numero = 4321;
        x.parceiro = 20;
        x.Rotina = e.g.Rotina;
        x.Operacao = e.g.Operacao;
        return x;
    }
    static QString exclui(const kv::ExclusaoEntrada &x)
    {
        try {
            kv::ExcluiEntrada(x);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(ExclusaoEntrada, DeletingReversesEverythingAndTheInvoiceCanBeKeyedAgain)
{
    for (const bool libera : {true, false}) {
        SCOPED_TRACE(libera);
        tdb.exec("update pc set pcsta = 'AA'; update est set estqtdecompra = 0");
        const auto quantidades = [this] {
            return noBanco("select concat_ws('|', coalesce(estqtde, 0)::numeric(12,4), coalesce(estqtdebloq, "
                           "0)::numeric(12,4)) from est where estprocod = 1 and estempparcod = 10");
        };
        const QString antes = quantidades();
        Entrada e(&db);
        e.g.AtualizaEntrada = libera;
        ASSERT_EQ(e.grava(), QString());
        EXPECT_EQ(exclui(exclusao(e)), QString());
        EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())), "EX");
        EXPECT_TRUE(rastro(e.nfcod()).startsWith("0 / 2 / 1 / 0 / 0 / 0 / 0 / "));
        // The order the save closed is open again: the same invoice can
        // receive it once more.
        EXPECT_EQ(noBanco("select pcsta from pc where pccod = 500"), "AA");
        EXPECT_EQ(noBanco("select count(*) from doc") + noBanco("select count(*) from cde") +
                      noBanco("select count(*) from docs"),
                  "000");
        EXPECT_EQ(quantidades(), antes);
        // The units go back on order (the order's own figures were refreshed
        // to 0 when it closed).
        EXPECT_EQ(noBanco("select estqtdecompra from est where estprocod = 1 and estempparcod = 10"), "72");
        // No other entry of the product: its last-entry data are reset.
        EXPECT_EQ(noBanco("select concat_ws('|', coalesce(estnfultentr::text, '-'), estcustoreal) from est where "
                          "estprocod = 1 and estempparcod = 10"),
                  "-|0");
        EXPECT_EQ(exclui(exclusao(e)), "Esta Nota Fiscal já foi excluída!");
        // The same supplier invoice is keyed again.
        Entrada outra(&db);
        EXPECT_EQ(outra.grava(), QString());
        EXPECT_EQ(exclui(exclusao(outra)), QString());
    }
}

// The screen checked the entry as not yet released; another workstation
// released it before the deletion: the user's function and second question
// were never asked, so nothing is deleted.
TEST_F(ExclusaoEntrada, AnEntryReleasedSinceTheScreensChecksIsNotDeleted)
{
    Entrada e(&db);
    e.g.AtualizaEntrada = false;
    ASSERT_EQ(e.grava(), QString());
    kv::ExclusaoEntrada x = exclusao(e);
    x.StatusConferido = kv::StatusEntrada(e.nfcod());
    ASSERT_EQ(x.StatusConferido, "NA");
    tdb.exec(QStringLiteral("update nf set nfsta = 'SA' where nfcod = %1").arg(e.nfcod()));
    EXPECT_EQ(exclui(x), "A situação da Nota Fiscal foi alterada em outra estação. Consulte-a novamente.");
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())), "SA");
}

TEST_F(ExclusaoEntrada, TheEntrysLotsAreTakenOutAgainOrNothingIsDeleted)
{
    Entrada e(&db);
    ASSERT_EQ(e.grava(), QString());
    // Lot 7 holds the 10 boxes of the entry (60 units, 2 boxes of them
    // pending return) beside 15 units of earlier entries; lot 8 the 12 packs.
    tdb.exec(QStringLiteral(R"(
insert into lote (lotecod, loteprocod, lotedes) values (7, 1, 'LOTE 7'), (8, 1, 'LOTE 8') on conflict do nothing;
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 1, 7, 75, 12);
insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult,
                     nfilotelotecod, nfiloteqtde, nfiloteqtdedevolpend) values
  (%1, 1, 11, 'FARDO 6X5KG', 'FD', 6, 7, 10, 2), (%1, 1, 12, 'PACOTE 5KG', 'PC', 1, 8, 12, 0);
)")
                 .arg(e.nfcod()));
    const auto lotes = [this] {
        return noBanco("select string_agg(concat_ws(':', estlotelotecod, estloteqtde, estloteqtdepend), ',' order by "
                       "estlotelotecod) from estlote");
    };
    const QString antes = estoque();

    // Lot 8 is registered for another product: the deletion fails and
    // reverses nothing.
    tdb.exec("update lote set loteprocod = 2 where lotecod = 8");
    const QString erro = exclui(exclusao(e));
    EXPECT_TRUE(erro.contains(QString::fromUtf8("Lote 8 do produto 1 não encontrado"))) << erro.toStdString();
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())), "SA");
    EXPECT_EQ(lotes(), "7:75:12");
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(noBanco("select count(*) from estlotemv"), "0");

    // The product's again but never in the company's lot stock: its row is
    // made with the write-off, as with any first movement of a lot.
    tdb.exec("update lote set loteprocod = 1 where lotecod = 8");
    EXPECT_EQ(exclui(exclusao(e)), QString());
    EXPECT_EQ(lotes(), "7:15:0,8:-12:0");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', estlotemvlotecod, estlotemvnatcod, estlotemvqtde, "
                      "estlotemvhistorico), ',' order by estlotemvlotecod) from estlotemv"),
              QString::fromUtf8("7:S:10:BAIXANDO LOTE - EXCLUSÃO DE NOTA DE ENTRADA,"
                                "8:S:12:BAIXANDO LOTE - EXCLUSÃO DE NOTA DE ENTRADA"));
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', estlotependmvlotecod, estlotependmvnatcod, "
                      "estlotependmvqtde), ',') from estlotependmv"),
              "7:S:2");
}

TEST_F(ExclusaoEntrada, TwoWorkstationsDeletingTheSameEntryReverseItOnce)
{
    Entrada e(&db);
    ASSERT_EQ(e.grava(), QString());
    const QString depois = estoque();
    naEstacaoB([&] { EXPECT_EQ(exclui(exclusao(e)), QString()); });
    EXPECT_EQ(enquantoBEspera([&] { return exclui(exclusao(e)); }), "Esta Nota Fiscal já foi excluída!");
    EXPECT_NE(estoque(), depois);
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvprocod = 1"), "4");
    EXPECT_EQ(estoque(), "0|0|72");
}

// Whether the entry can be undone is decided inside the deletion's
// transaction under its locks: a paid document of its payable, a live
// return to the supplier and stock another workstation takes while the
// deletion waits each refuse it with nothing changed; once none holds, the
// deletion reverses exactly what the save wrote.
TEST_F(ExclusaoEntrada, ADeletionRefusesWhatCanNoLongerBeUndoneAndOtherwiseReversesExactly)
{
    tdb.exec("update est set estcustocompramedio = 3.9, estcustorealmedio = 3.1 where estprocod = 1 ; select teste_estoque(estempparcod, estprocod, 'estqtde', 28) from est where estprocod = 1 "
             "and estempparcod = 10");
    const auto quadro = [this] {
        return noBanco("select concat_ws('|', estqtde::numeric(12,2), estqtdebloq::numeric(12,2), "
                       "estqtderes::numeric(12,2), estcustocompramedio, estcustorealmedio) from est where estprocod = "
                       "1 and estempparcod = 10");
    };
    const QString antes = quadro();
    Entrada e(&db);
    ASSERT_EQ(e.grava(), QString());
    const QString depois = quadro();
    EXPECT_NE(depois, antes);
    const auto status = [&] { return noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())); };

    // A document of its payable paid.
    tdb.exec(QStringLiteral("update doc set docsta = 'BA' where doccod = (select min(cdedoccod) from cde join cpr on "
                            "cprcod = cdecprpgcprcod where cprnfcod = %1)")
                 .arg(e.nfcod()));
    EXPECT_EQ(exclui(exclusao(e)), "Não é possível excluir esta nota fiscal pois o financeiro já foi alterado.");
    EXPECT_EQ(status(), "SA");
    EXPECT_EQ(quadro(), depois);
    tdb.exec("update doc set docsta = 'LA'");

    // A live return to the supplier (numbered like the supplier's invoice:
    // own and supplier numbering are apart).
    tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nftipoemissao, "
                            "nfdevolnfcod) values (9100, 10, 20, 4321, '1', 'FT', 'P', %1)")
                 .arg(e.nfcod()));
    EXPECT_EQ(exclui(exclusao(e)), "Não é possível excluir esta nota fiscal pois ela tem devolução ao fornecedor.\r\n"
                                   "Devolução: 4321/1");
    EXPECT_EQ(status(), "SA");
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 9100");

    // Workstation B reserves 80 of the 100 units in its open transaction;
    // the deletion waits on the stock row and then finds only 20 free.
    naEstacaoB([] { ExecutaSQL(QStringLiteral("select teste_estoque(estempparcod, estprocod, 'estqtderes', 80) from est where estprocod = 1 and estempparcod = 10")); });
    const QString erro = enquantoBEspera([&] { return exclui(exclusao(e)); });
    EXPECT_TRUE(erro.startsWith(" O produto: 1 - ARROZ não possui quantidade disponível compatível")) << erro.toStdString();
    EXPECT_TRUE(erro.contains(" Qtde. a ser excluída: 72\r\n Qtde. disponível em estoque: 20\r\n")) << erro.toStdString();
    EXPECT_EQ(status(), "SA");

    // Freed again: the deletion goes through and gives back the stock and
    // the averages as they were before the entry.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est where estprocod = 1 and estempparcod = 10");
    EXPECT_EQ(exclui(exclusao(e)), QString());
    EXPECT_EQ(status(), "EX");
    EXPECT_EQ(quadro(), antes);
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(ecmestornado, '') from estcustomediomv where ecmdoccod = %1")
                          .arg(e.nfcod())),
              "SS");
}

// A disaggregated entry's rice already left the stock for its cut: the
// deletion is refused with its reason, and the stock of the rice and of its
// cut stay as the disaggregation left them.
TEST_F(ExclusaoEntrada, ADisaggregatedEntryIsRefusedAndTheStockStaysAsTheDisaggregationLeftIt)
{
    const auto estoques = [this] {
        return noBanco("select string_agg(trim_scale(coalesce(estqtde, 0))::text, '/' order by estprocod) from est "
                       "where estempparcod = 10 and estprocod in (1, 2)");
    };
    Entrada e(&db);
    ASSERT_EQ(e.grava(), QString());
    tdb.exec(QStringLiteral("insert into procorte (procorteprincprocod, procorteitemprocod, procortepercdesag) values "
                            "(1, 2, 50); select f_gerar_desagregacao(%1, 101)")
                 .arg(e.nfcod()));
    const QString desagregado = estoques();
    const QString quando = noBanco(QStringLiteral("select to_char(nfdesaghorario, 'DD/MM/YYYY HH24:MI') from nf where "
                                                  "nfcod = %1")
                                       .arg(e.nfcod()));
    EXPECT_EQ(exclui(exclusao(e)), QStringLiteral("Não é possível excluir esta nota fiscal pois ela já foi desagregada: "
                                                  "seus produtos principais já saíram do estoque e os cortes entraram "
                                                  "no lugar deles.\r\nDesagregação: ")
                                       + quando);
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(e.nfcod())), "SA");
    EXPECT_EQ(estoques(), desagregado);
}

TEST_F(ExclusaoEntrada, TheRefusalsBeforeAnyWrite)
{
    Entrada e(&db);
    ASSERT_EQ(e.grava(), QString());
    // Stock of the entry taken by an order meanwhile.
    tdb.exec("update est set estqtdediverg = 0 where estprocod = 1; select teste_estoque(estempparcod, estprocod, 'estqtderes', 70), teste_estoque(estempparcod, estprocod, 'estqtdepend', 0) from est where estprocod = 1");
    EXPECT_EQ(kv::ConfereEstoqueExclusao(e.nfcod(), e.g.Operacao, 10),
              " O produto: 1 - ARROZ não possui quantidade disponível compatível com a quantidade do item na nota "
              "fiscal.\r\n Qtde. a ser excluída: 72\r\n Qtde. disponível em estoque: 2\r\n Isso ocorreu "
              "provavelmente porque a quantidade de estoque liberada nessa nota está sendo utilizada em algum pedido "
              "de venda ou ordem de produção.\r\n Verifique quais desses estão reservando a mercadoria e tente "
              "novamente.");
    tdb.exec("insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_conhecimento, cfrete_fornecedor_cod) values "
             "(3, 10, 777, 21)");
    EXPECT_EQ(kv::ConfereConhecimentoExclusao(3, 10),
              "Essa nota já está presente em um Conhecimento de frete. \r\nConhecimento: 777 - BEBIDAS LTDA");
    EXPECT_EQ(kv::ConfereConhecimentoExclusao(0, 10), QString());
    tdb.exec("insert into fun (funparcod, funempparcod, funfunccod) values (101, 10, 16)");
    EXPECT_TRUE(kv::PodeExcluirEntradaAtualizada(101));
    tdb.exec("update fun set funfunccod = 3");
    EXPECT_FALSE(kv::PodeExcluirEntradaAtualizada(101));
}

TEST(ChecagensEntrada, HeaderAgainstItemsKeyAndInstalments)
{
    // The key of invoice 4321, series 1, and its check digit.
    const QString base = QStringLiteral("3526061234567800019555001000004321100000001");
    int soma = 0, peso = 2;
    for (int i = base.size() - 1; i >= 0; --i) {
        soma += base[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    const QString chave = base + QString::number(resto < 2 ? 0 : 11 - resto);
    const struct {
        QString chave;
        int numero;
        const char *serie, *mensagem;
    } chaves[] = {
        {chave, 4321, "1", ""},
        {QStringLiteral("35.2606 ") + chave.mid(6), 4321, "1", ""},
        {QString(), 4321, "1", "Informe a chave da nota fiscal."},
        {chave.left(43) + QLatin1Char(chave[43] == QLatin1Char('9') ? '0' : '9'), 4321, "1", "Chave Inválida."},
        {chave, 4322, "1",
         "Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na chave  :4321\r\n"
         "Número da Nota informado :4322"},
        {chave, 4321, "2",
         "Série da Nota na chave diferente da série informada.\r\nSérie na chave  :1\r\nSérie informada :2"},
    };
    for (const auto &c : chaves)
        EXPECT_EQ(kv::ConfereChaveEntrada(c.chave, c.numero, QString::fromLatin1(c.serie)), QString::fromUtf8(c.mensagem))
            << c.chave.toStdString();

    EXPECT_TRUE(kv::SomaParcelasConfere(Decimal::fromString(u"300.004"), Decimal(300)));
    EXPECT_FALSE(kv::SomaParcelasConfere(Decimal::fromString(u"299.99"), Decimal(300)));
}

TEST_F(GravacaoEntrada, HeaderAgainstItemsNamesTheFirstFieldThatDiffers)
{
    Entrada e(&db);
    EXPECT_EQ(kv::ConfereCabecalhoItens(e.nota, e.itens), QString());
    e.itens.First();
    e.itens.Edit();
    e.itens.FieldByName(QStringLiteral("nfivl"))->SetAsDecimal(Decimal::fromString(u"239.99"));
    e.itens.FieldByName(QStringLiteral("nfivlipi"))->SetAsInteger(5);
    e.itens.Post();
    EXPECT_EQ(kv::ConfereCabecalhoItens(e.nota, e.itens),
              "Campo :Vl Produtos. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :300,00\r\n"
              "Vl. Itens:299,99\r\n");
    e.itens.Edit();
    e.itens.FieldByName(QStringLiteral("nfivl"))->SetAsInteger(1240);
    e.itens.Post();
    e.nota.Edit();
    e.nota.FieldByName(QStringLiteral("nfvlpro"))->SetAsInteger(1300);
    e.nota.Post();
    EXPECT_EQ(kv::ConfereCabecalhoItens(e.nota, e.itens),
              "Campo :Vl. IPI. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :0,00\r\n"
              "Vl. Itens:5,00\r\n");
}

TEST_F(GravacaoEntrada, OwnIssueTakesTheServersNumberOrRefusesWithoutALayout)
{
    EXPECT_THROW(
        {
            try {
                kv::NumeracaoPropria(10, 8);
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), "Layout de impressão não informado na operação.");
                throw;
            }
        },
        Exception);
}

} // namespace
