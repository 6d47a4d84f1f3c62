// The release of entries: blocked stock freed once, last-entry and cost
// columns, the checks of lots and of transfers' NF-e before anything is
// written, and two workstations releasing the same entry.

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct AtualizacaoEntrada : ::testing::Test, kv::test::BancoEntrada {
    AtualizacaoEntrada()
    {
        tdb.exec(R"(
update opnf set opnfbloqest = 'N';
update est set estcustocompra = 4, estcustoreal = 3.5, estcustocompramedio = 4, estcustorealmedio = 3.5
 where estprocod = 1;
select teste_estoque(estempparcod, estprocod, 'estqtde', 120) from est where estprocod = 1;
update est set estcustocompra = 7, estcustoreal = 7 where estprocod = 2;
select teste_estoque(estempparcod, estprocod, 'estqtde', 50) from est where estprocod = 2;
)");
    }
    // An entry 'NA' of Alimentos under `operacao`: 10 boxes of 6 of rice
    // (purchase cost 300.00, real 270.00) and 5 boxes of 10 of beans with
    // purchase cost `custoFeijao`. Its stock posting is in the fixture: rice
    // has 60 units of earlier entries at average 4.00 (real 3.50) and this
    // entry's 60, beans only this entry's 50; the blocked stock is the
    // recount, which counts the entry where its operation blocks.
    void nota(int nfcod, int numero, int operacao = 1, const char *custoFeijao = "0") const
    {
        entrada(nfcod, 20, numero, "1", "NA", operacao);
        tdb.exec(QStringLiteral(R"(
update nf set nfdtemi = '2026-06-10', nfcadhorario = '2026-06-11 09:00' where nfcod = %1;
insert into nfi (nfinfcod, nfinfempparcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfinfnum, nfinfserie,
                 nficadhorario, nficustocompra, nficustoreal, nfivlunit, nfivloutrasdespforn, nfivlipi, nfivlpis,
                 nfivlcofins) values
  (%1, 10, 1, 1, 11, 10, 6, %2, '1', '2026-06-11 09:00', 300, 270, 30, 6, 12, 1.2, 4.8),
  (%1, 10, 2, 2, 21, 5, 10, %2, '1', '2026-06-11 09:00', %3, 0, 10, 0, 0, 0, 0);
select f_estoque_refaz(10, 'estqtdebloq', array[1, 2]);
)")
                     .arg(nfcod)
                     .arg(numero)
                     .arg(QString::fromLatin1(custoFeijao)));
    }
    QString est(int produto, const char *colunas) const
    {
        return noBanco(QStringLiteral("select concat_ws('|', %1) from est where estprocod = %2 and estempparcod = 10")
                           .arg(QString::fromLatin1(colunas))
                           .arg(produto));
    }
    QString status(int nfcod) const { return noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nfcod)); }
    static QString falha(TServicoAtualizacaoEntrada &s, bool verificaNFe = true)
    {
        try {
            s.Atualiza(true, verificaNFe);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(AtualizacaoEntrada, ReleasesTheBlockedStockAndWritesCostsAndAverages)
{
    nota(900, 4321);
    TServicoAtualizacaoEntrada s;
    s.AdicionaNota(900, 4321, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
    EXPECT_EQ(falha(s), QString());
    EXPECT_EQ(status(900), "SA");
    // 60 units at 5.00 over the 60 before the entry at average 4.00: 4.50;
    // real 4.50 over 3.50: 4.00. (Counting the entry's units twice, read
    // back from the posted stock, gave (120 x 4 + 60 x 5) / 180 = 4.3333.)
    EXPECT_EQ(est(1, "estqtdebloq, estcustocompra, estcustoreal, estcustocompramedio, estcustorealmedio, "
                     "estqtdeultcompra, estnfultentr, estserieultentr, estforparcodultentr, estdtultcompra, "
                     "estvlnfultentr, estvlipiultentr, estvlcredpiscofinsultentr, estvloutrosdespfornultentr"),
              "0|5|4.5|4.5|4|60|4321|1|20|2026-06-10|5|0.2|0.1|0.1");
    // Beans with purchase cost 0 keep their stored cost; the averages are
    // still written (stock 0 and an entry at 0 over 50 units).
    EXPECT_EQ(est(2, "estqtdebloq, estcustocompra, estcustocompramedio, estcustorealmedio"),
              "0|7|0|0");

    // Released once: a second run of the same note changes nothing.
    TServicoAtualizacaoEntrada again;
    again.AdicionaNota(900, 4321, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
    again.Atualiza(true, true);
    EXPECT_EQ(est(1, "estqtdebloq"), "0");
}

TEST_F(AtualizacaoEntrada, TheEntrysUnitsCountAsInStockOnlyWhereItsSavePostedThem)
{
    // The save posts only under exactly 'N': elsewhere the stock before the
    // release is the 60 units at average 4.00 (real 3.50) alone, and the 60
    // of the entry at 5.00 (real 4.50) average to 4.50 (real 4.00) in every
    // case. (Taking the unset or empty flag as posted subtracted the entry's
    // units from a stock that never had them: 5.00 and 4.50.)
    const struct {
        const char *naoMovimenta;
        int estoque;
    } casos[] = {{"'N'", 120}, {"'S'", 60}, {"null", 60}, {"''", 60}};
    int nfcod = 950;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.naoMovimenta);
        tdb.exec(QStringLiteral("update opnf set opnf_nao_mov_est = %1 where opnfcod = 1;"
                                "update est set estcustocompramedio = 4, estcustorealmedio = 3.5 where estprocod = 1;"
                                "select teste_estoque(estempparcod, estprocod, 'estqtde', %2) from est where estprocod = 1")
                     .arg(QLatin1String(c.naoMovimenta))
                     .arg(c.estoque));
        ++nfcod;
        nota(nfcod, nfcod);
        TServicoAtualizacaoEntrada s;
        s.AdicionaNota(nfcod, nfcod, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
        EXPECT_EQ(falha(s), QString());
        EXPECT_EQ(est(1, "trim_scale(estcustocompramedio), trim_scale(estcustorealmedio)"), "4.5|4");
    }
}

TEST_F(AtualizacaoEntrada, BlockedOperationsBonusesAndCostFlagsFollowTheirRules)
{
    tdb.exec("update opnf set opnfbloqest = 'S' where opnfcod in (1, 9)");
    const struct {
        int operacao;
        const char *tipo;
        bool atualizaCusto;
        const char *esperado; // bloq, cost, ultcompra qty, ultentr qty
    } casos[] = {
        // Blocked purchase: the quantity stays blocked, only the last entry.
        {1, "CO", true, "60|5||60"},
        // Bonus: released, the last purchase untouched.
        {9, "BO", true, "0|5||60"},
        // Costs not asked for: no cost column.
        {2, "CO", false, "0|4|60|60"},
        // Accounting only ('C'): nothing of stock nor of the cost, the averages
        // only; its units never entered the stock, so none is blocked.
        {7, "CO", true, "0|4||"},
    };
    int nfcod = 900;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        // The earlier case's entry no longer holds anything.
        tdb.exec("update est set estcustocompra = 4, estqtdeultcompra = null, estqtdeultentr = null where estprocod = 1;"
                 "update nf set nfsta = 'EX' where nfcod <= 900 + 4; select f_estoque_refaz(10, 'estqtdebloq', array[1, 2])");
        ++nfcod;
        nota(nfcod, nfcod, c.operacao);
        TServicoAtualizacaoEntrada s;
        s.AdicionaNota(nfcod, nfcod, QStringLiteral("1"), 20, c.operacao, QString::fromLatin1(c.tipo));
        s.Atualiza(c.atualizaCusto, true);
        EXPECT_EQ(est(1, "coalesce(estqtdebloq::text,''), estcustocompra, coalesce(estqtdeultcompra::text,''), "
                         "coalesce(estqtdeultentr::text,'')"),
                  c.esperado);
    }
}

TEST_F(AtualizacaoEntrada, FuturePricesFollowTheNewCostOnlyWhenTheCompanyAsks)
{
    // Book 1 of company 10 (São Paulo) prices rice; book 2 derives from it.
    tdb.exec(R"(
update preco set precomargideal = 20, precovlvendafuturo = 1 where precoprocod = 1;
insert into lp (lpcod, lpdes, lpempparcod, lpuf, lplpcod) values (2, 'DERIVADA', 10, 'SP', 1);
insert into preco (precolpcod, precoprocod, precovlvendafuturo) values (2, 1, 1);
)");
    for (const bool usa : {false, true}) {
        SCOPED_TRACE(usa);
        tdb.exec(QStringLiteral("update conf set confusaratualizprecofuturo = '%1' where confempparcod = 10")
                     .arg(usa ? 'S' : 'N'));
        const int nfcod = usa ? 901 : 900;
        nota(nfcod, nfcod);
        TServicoAtualizacaoEntrada s;
        s.AdicionaNota(nfcod, nfcod, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
        s.Atualiza(true, true);
        // Real cost 4.50 with a 20% margin and nothing else deducted: 5.625.
        EXPECT_EQ(noBanco("select string_agg(precovlvendafuturo::text, ',' order by precolpcod) from preco where "
                          "precoprocod = 1"),
                  usa ? "5.625,1" : "1,1");
    }
}

TEST_F(AtualizacaoEntrada, AnEmptyListAndMissingLotsChangeNothing)
{
    TServicoAtualizacaoEntrada vazio;
    EXPECT_EQ(falha(vazio), QString());

    nota(900, 4321);
    nota(901, 4322);
    // Rice is lot-controlled: note 4322 has its lots, 4321 lacks two boxes.
    tdb.exec(R"(
update est set estusacontrolelote = 'S' where estprocod = 1;
insert into lote (lotecod, loteprocod, lotedes) values (1, 1, 'LOTE 1'), (2, 1, 'LOTE 2') on conflict do nothing;
insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, nfiloteqtde) values
  (900, 1, 11, 1, 8), (901, 1, 11, 1, 6), (901, 1, 11, 2, 4);
)");
    TServicoAtualizacaoEntrada s;
    s.AdicionaNota(900, 4321, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
    s.AdicionaNota(901, 4322, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
    EXPECT_EQ(falha(s), "As notas abaixo têm produtos com Lotes a serem lançados.\r\n"
                        "É necessário fazer a entrada dos lotes antes de liberar as notas.\r\n\r\n4321");
    EXPECT_EQ(status(900) + status(901), "NANA");
    // Both entries still hold their rice blocked.
    EXPECT_EQ(est(1, "estqtdebloq"), "120");
}

TEST_F(AtualizacaoEntrada, TransfersTakeTheSendersNFeAndAreRefusedWithoutItsProtocol)
{
    // Company 10 received from branch 21 under an NF-e issuing transfer.
    tdb.exec(R"(
update conf set conf_usa_nfe = 'S' where confempparcod = 10;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnfcv, opnfsit, opnfbloqest,
                  opnf_conta_id) values (50, 'TRANSFERENCIA NFE', 'E', 'TF', 'GC', 'NF', 'N', 'A', 'N', 2);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values (800, 21, 10, 77, '1', 'GC', 40);
insert into nfe (nfenfcod, nfechave, nfe_infprot_nprot) values (800, '35260612345678000195550010000000771000000770', '');
)");
    nota(900, 77, 50);
    tdb.exec("update nf set nfparcod = 21 where nfcod = 900; insert into nfe (nfenfcod, nfechave) values (900, 'typed')");
    TServicoAtualizacaoEntrada s;
    s.AdicionaNota(900, 77, QStringLiteral("1"), 21, 50, QStringLiteral("TF"));
    EXPECT_EQ(falha(s), "As notas abaixo não tiveram sua saida enviada para Receita Federal. \r\n"
                        "É necessário enviá-las antes de dar entrada nestas notas.\r\n\r\n77");
    EXPECT_EQ(status(900), "NA");

    tdb.exec("update nfe set nfe_infprot_nprot = '135260000000001', nfe_infprot_cstat = '100' where nfenfcod = 800");
    TServicoAtualizacaoEntrada autorizada;
    autorizada.AdicionaNota(900, 77, QStringLiteral("1"), 21, 50, QStringLiteral("TF"));
    EXPECT_EQ(falha(autorizada), QString());
    EXPECT_EQ(noBanco("select concat_ws('|', nfechave, nfe_infprot_nprot, nfe_infprot_cstat) from nfe where nfenfcod "
                      "= 900"),
              "35260612345678000195550010000000771000000770|135260000000001|100");

    // Not found and not checked: the entry's own NF-e row is left as it is.
    nota(901, 78, 50);
    tdb.exec("insert into nfe (nfenfcod, nfechave) values (901, 'typed')");
    TServicoAtualizacaoEntrada semSaida;
    semSaida.AdicionaNota(901, 78, QStringLiteral("1"), 21, 50, QStringLiteral("TF"));
    EXPECT_EQ(falha(semSaida, false), QString());
    EXPECT_EQ(noBanco("select nfechave from nfe where nfenfcod = 901"), "typed");
    EXPECT_EQ(status(901), "SA");
}

TEST_F(AtualizacaoEntrada, TwoWorkstationsReleasingTheSameEntryReleaseItsStockOnce)
{
    nota(900, 4321);
    // Workstation B releases in its open transaction; A runs the same
    // release meanwhile and waits for B's row.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    TServicoAtualizacaoEntrada b;
    b.AdicionaNota(900, 4321, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
    b.Atualiza(true, true);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    TServicoAtualizacaoEntrada a;
    a.AdicionaNota(900, 4321, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
    const QString erro = falha(a);
    terminaB.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(status(900), "SA");
    EXPECT_EQ(est(1, "estqtdebloq"), "0");
    EXPECT_EQ(est(2, "estqtdebloq"), "0");
}

} // namespace
