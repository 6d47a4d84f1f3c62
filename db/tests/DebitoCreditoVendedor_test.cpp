// The representatives' debit and credit (f_calc_debcred, both forms) over a
// small fixture of two representatives, checked against figures worked out
// by hand; and the days a receivable is late (f_atraso).

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using kv::test::TestDatabase;

// Representative 7 counts from 2024-01-01 with a limit of 500, a bonus of
// 10 % and his bonuses and exchanges; representative 8 has no definition
// date, no limit and leaves bonuses and exchanges out. Company 10, and 20
// for what another company must not see.
const char *const kFixture = R"(
insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfsta, opnfnat, opnfesp, opnf_conta_id) values
  (1, 'VENDA', 'VE', 'A', 'S', 'N', 1), (2, 'DEVOLUCAO', 'DC', 'A', 'E', 'N', 1),
  (3, 'BONIFICACAO', 'BV', 'A', 'S', 'N', 1), (4, 'TROCA', 'TR', 'A', 'S', 'N', 1),
  (5, 'VENDA CANCELADA', 'VE', 'C', 'S', 'N', 1);
insert into rca (rcaparcod, rca_d_debcred, rcadclimite, rca_debcred_perc_bonus, rca_usa_bonif_troca_dc) values
  (7, '2024-01-01', 500, 10, 'S'), (8, null, null, null, 'N');
insert into pv (pvcod, pvempparcod, pvsta, pvopnfcod, pvrcaparcod, pvcadhorario) values
  (1, 10, 'AA', 1, 7, '2024-02-01'),  -- +4
  (2, 10, 'MP', 1, 7, '2024-02-02'),  -- -5
  (3, 10, 'FT', 1, 7, '2024-02-03'),  -- invoiced: not open
  (4, 10, 'AA', 1, 7, '2023-12-31'),  -- before his definition date
  (5, 20, 'AA', 1, 7, '2024-02-01'),  -- another company: +1
  (6, 10, 'AA', 5, 7, '2024-02-01'),  -- cancelled operation
  (7, 10, 'AB', 1, 8, '2020-01-01');  -- +3
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pvivltab, pvivlven) values
  (10, 1, 1, 1, 2, 10, 12), (10, 2, 1, 1, 1, 50, 45), (10, 3, 1, 1, 1, 100, 200), (10, 4, 1, 1, 1, 10, 20),
  (20, 5, 1, 1, 1, 10, 11), (10, 6, 1, 1, 1, 10, 20), (10, 7, 1, 1, 3, 10, 11);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfrcaparcod, nfdtemi) values
  (1, 10, 900, 1, '1', 1, 'NA', 7, '2024-02-10'),  -- sale +10
  (2, 10, 900, 2, '1', 1, 'NA', 7, '2024-02-11'),  -- sale -5
  (3, 10, 900, 3, '1', 1, 'EX', 7, '2024-02-11'),  -- deleted
  (4, 10, 900, 4, '1', 2, 'NA', 7, '2024-02-15'),  -- return +10
  (5, 10, 900, 5, '1', 3, 'NA', 7, '2024-02-16'),  -- bonus 40
  (6, 10, 900, 6, '1', 4, 'NA', 7, '2024-02-17'),  -- exchange 25
  (7, 10, 900, 7, '1', 3, 'NA', 8, '2024-02-16'),  -- bonus he does not count
  (8, 10, 900, 8, '1', 1, 'NA', 8, '2019-05-05');  -- sale +6
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivltabunit, nfivl) values
  (1, 1, 1, 1, 100, 110), (1, 2, 1, 2, 50, 100), (2, 1, 1, 1, 80, 75), (3, 1, 1, 1, 10, 1000),
  (4, 1, 1, 1, 100, 110), (5, 1, 1, 1, 40, 40), (6, 1, 1, 1, 30, 25), (7, 1, 1, 1, 60, 60), (8, 1, 1, 1, 20, 26);
insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, rcamvvalor, rcamvnatureza) values
  (1, 10, 7, 'A', '2024-03-01', 50, 'C'), (2, 10, 7, 'A', '2024-03-02', 20, 'D'),
  (3, 10, 7, 'I', '2024-03-02', 1000, 'C'), (4, 10, 7, 'A', '2023-12-01', 7, 'C'),
  (5, 20, 7, 'A', '2024-03-01', 3, 'C'), (6, 10, 8, 'A', '2024-03-01', 4, 'D');
)";

const char *const kColunas =
    "dc_rca_cod, dc_pv_vltab, dc_pv_vl, dc_pv_vldebcred, dc_pv_percdebcred, dc_fat_vltab, dc_fat_vl, "
    "dc_fat_vldebcred, dc_fat_percdebcred, dc_devol_vltab, dc_devol_vl, dc_devol_vldebcred, dc_devol_percdebcred, "
    "dc_bonif_vltab, dc_bonif_vl, dc_bonif_vldebcred, dc_bonif_percdebcred, dc_troca_vltab, dc_troca_vl, "
    "dc_troca_vldebcred, dc_troca_percdebcred, dc_saldo, dc_vlextra, dc_bonus_pv_vl, dc_bonus_nf_vl";

// Every figure of a row, separated by blanks, amounts with two decimals.
QString figuras(const TestDatabase &db, const QString &argumentos, int rca)
{
    return db.scalar(QStringLiteral("select concat_ws(' ', %1) from f_calc_debcred(%2) where dc_rca_cod = %3")
                         .arg(QLatin1String(kColunas), argumentos)
                         .arg(rca));
}

TEST(DebitoCreditoVendedor, EveryFigureMatchesTheHandComputationAndTheBalanceItsFormula)
{
    TestDatabase db;
    db.exec(QString::fromUtf8(kFixture));
    const struct {
        const char *argumentos;
        int rca;
        const char *esperado;
    } casos[] = {
        // Orders 70 at table sold 69; invoices 280 sold 285; a return of
        // 100 sold 110; a bonus of 40; an exchange of 25 over 30; movements
        // +30; bonuses 10 % of +4 and of +10.
        // 500 - 1 + 5 - 10 - 40 - 25 + 30 + 0.40 + 1.00 = 460.40.
        {"10, 7, null, null, null", 7,
         "7 70.00 69.00 -1.00 -1.43 280.00 285.00 5.00 1.79 100.00 110.00 10.00 10.00 40.00 40.00 40.00 100.00 "
         "30.00 25.00 25.00 83.33 460.40 30.00 0.40 1.00"},
        // Every company: the order +1 and the movement +3 of company 20.
        {"null, 7, null, null, null", 7,
         "7 80.00 80.00 0.00 0.00 280.00 285.00 5.00 1.79 100.00 110.00 10.00 10.00 40.00 40.00 40.00 100.00 "
         "30.00 25.00 25.00 83.33 464.50 33.00 0.50 1.00"},
        // No definition date: everything counts; his bonus is left out.
        // 0 + 3 + 6 - 4 = 5.
        {"10, 8, null, null, null", 8,
         "8 30.00 33.00 3.00 10.00 20.00 26.00 6.00 30.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 "
         "5.00 -4.00 0.00 0.00"},
        // All representatives at once give the same rows.
        {"10, null, null, null, null", 8,
         "8 30.00 33.00 3.00 10.00 20.00 26.00 6.00 30.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 "
         "5.00 -4.00 0.00 0.00"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(figuras(db, QString::fromLatin1(c.argumentos), c.rca), c.esperado) << c.argumentos;

    // The balance is the formula of the figures, for every representative.
    EXPECT_EQ(db.scalar("select count(*) from f_calc_debcred(null, null, null, null, null) d join rca on "
                        "rcaparcod = dc_rca_cod where dc_saldo <> coalesce(rcadclimite, 0) + dc_pv_vldebcred + "
                        "dc_fat_vldebcred - dc_devol_vldebcred - dc_bonif_vldebcred - dc_troca_vldebcred + "
                        "dc_vlextra + dc_bonus_pv_vl + dc_bonus_nf_vl"),
              "0");
    EXPECT_EQ(db.scalar("select count(*) from f_calc_debcred(null, null, null, null, null)"), "2");
    EXPECT_EQ(db.scalar("select count(*) from f_calc_debcred(10, 99, null, null, null)"), "0");
}

TEST(DebitoCreditoVendedor, TheThreeArgumentFormGivesOneFigureOfTheBalance)
{
    TestDatabase db;
    db.exec(QString::fromUtf8(kFixture));
    const struct {
        const char *chamada, *esperado;
    } casos[] = {
        {"10, 7, 'PCC'", "460.40"}, {"10, 7, 'PDC'", "460.40"}, {"10, 7, 'DCP'", "-1.00"},
        {"10, 7, 'FCC'", "461.40"}, {"null, 7, 'pcc'", "464.50"}, {"10, 99, 'PCC'", "0"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(db.scalar(QStringLiteral("select f_calc_debcred(%1)").arg(QLatin1String(c.chamada))), c.esperado)
            << c.chamada;
    // 'PCC' is the five-argument balance, for each representative.
    EXPECT_EQ(db.scalar("select count(*) from rca where f_calc_debcred(10, rcaparcod, 'PCC') <>"
                        " (select dc_saldo from f_calc_debcred(10, rcaparcod, null, null, null))"),
              "0");
    EXPECT_THROW(db.scalar("select f_calc_debcred(10, 7, 'XYZ')"), std::runtime_error);
}

TEST(AtrasoTitulo, DaysLateRunFromTheDueDateToThePaymentOrWriteOffOrToday)
{
    TestDatabase db;
    const struct {
        const char *caso, *baixa, *vencimento, *pagamento, *esperado;
    } casos[] = {
        {"paid late", "'2024-01-20 10:00'", "'2024-01-10'", "'2024-01-15 09:00'", "5"},
        {"paid early", "null", "'2024-01-10'", "'2024-01-05 09:00'", "0"},
        {"written off, not paid", "'2024-01-13 18:00'", "'2024-01-10'", "null", "3"},
        {"open and overdue", "null", "current_date - 4", "null", "4"},
        {"open and not due", "null", "current_date + 3", "null", "0"},
        {"no due date", "null", "null", "null", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(db.scalar(QStringLiteral("select f_atraso(%1, %2, %3)")
                                .arg(QLatin1String(c.baixa), QLatin1String(c.vencimento), QLatin1String(c.pagamento))),
                  c.esperado)
            << c.caso;
    // As the statements call it, over the columns of a title.
    db.exec("insert into doc (docempparcod, doccod, docdvenc, docdpag) values (10, 1, '2024-01-10', '2024-01-12')");
    EXPECT_EQ(db.scalar("select f_atraso(docdbai, docdvenc, docdpag ) from doc"), "2");
}

} // namespace
