// The management balance's data: the day's sales by representative, cash balances since each register's last
// closing (a register never closed counts what was reconciled before
// today; an expense lowers the balance), the statement of a register with
// its running balance, receivables due today and the overdue ones in their
// age buckets on both sides of each boundary; the colours of overdue days
// and of balances.

#include "finance/payables/TDMBG.h"
#include "finance/payables/TFormBalanco_Gerencial.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/RelogioServidor.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QPieSeries>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture shared by the balance tests: its constructor sets the closings, the movements and the
// fixed clock, and each test then inserts only the rows it needs before reopening a query of the
// module.
struct BalancoGerencial : ::testing::Test, kv::test::BancoCaixa {
    // Tests reopen this module's queries through the static TDMBG::Reabre and read them back with
    // linhas, so the queries hold their rows between calls.
    TDMBG modulo;

    // The closings are updated before the movements are written. The clock is fixed last, so every
    // query sees 25/03/2026 as today unless a test fixes it again.
    BalancoGerencial()
    {
        // Register 1 closed on the 10th with 100, register 2 on the 20th
        // with 50, register 3 never closed.
        tdb.exec("update cxf set cxfsaldo = 100 where cxfcxcod = 1 and cxfdfech = '2026-03-10';"
                 "update cxf set cxfsaldo = 50 where cxfcxcod = 2;"
                 "insert into tc (tccod, tcdes, tctdoc) values (1, 'CARTEIRA', 'CT'), (2, 'BOLETO', 'BL')");
        // Register 1 was closed on this same day, so this 500 already sits inside the closing's
        // 100 and is not added to the balance.
        Movimento(1, 1, "BR", 1, "500.00", "2026-03-10");
        Movimento(2, 1, "BR", 1, "80.00", "2026-03-11");
        Movimento(3, 1, "BP", 2, "30.00", "2026-03-14");
        Movimento(4, 2, "BP", 2, "200.00", "2026-03-22");
        // Register 3 has no closing: this 40 was reconciled before today and counts in its
        // balance.
        Movimento(5, 3, "BR", 1, "40.00", "2026-03-24", 20);
        // Reconciled today, so the never-closed register 3 leaves these 7 out.
        Movimento(6, 3, "BR", 1, "7.00", "2026-03-25", 20);
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-25 12:00:00-03"));
    }
    // Inserts an open receivable or payable for company 10 and party 101. cobranca is the
    // collection type: 1 is CARTEIRA ('CT') and 2 is BOLETO ('BL'), as the constructor inserts
    // them.
    void documento(int codigo, const char *tipo, const char *status, const char *vencimento, int valor,
                   int cobranca = 1) const
    {
        // Each chained arg fills the lowest placeholder still free: %1 is the code, %2 to %4 are
        // the three quoted strings, %5 the value and %6 the collection type.
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdevparcod, "
                                "doctccod, docdlan) values (10, %1, '%2', '%3', '%4', %5, 101, %6, '2026-01-01')")
                     .arg(codigo)
                     .arg(QLatin1String(tipo), QLatin1String(status), QLatin1String(vencimento))
                     .arg(valor)
                     .arg(cobranca));
    }
    // Walks the query from First to Eof and turns each row into the named columns joined by '|',
    // so whole result sets compare as string lists. It leaves the cursor at Eof.
    static QStringList linhas(TQuery &q, std::initializer_list<const char *> colunas)
    {
        QStringList saida;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (const char *coluna : colunas) {
                const TField *f = q.FieldByName(QString::fromLatin1(coluna));
                // Non-null floats are printed with two decimals, so 50.004 reads "50.00"; a null
                // float falls through to AsString.
                c << (f->DataType() == ftFloat && !f->IsNull() ? QString::number(f->AsFloat(), 'f', 2)
                                                                : f->AsString());
            }
            saida << c.join(u'|');
        }
        return saida;
    }
};

// Today (25/03/2026) in company 10: orders and invoices of three
// representatives, and of each kind that must stay out.
struct VendasDoDia : BalancoGerencial {
    // Rows for company 10 on 25/03/2026, plus ones that differ in only one way: cancelled,
    // yesterday, another company, a bonus or entry operation, or a closed operation.
    VendasDoDia()
    {
        // ALFA served 8 × 2.505 + 3 × 10 = 50.04, and its cut is (10 − 8) × 2.505 = 5.01. Its
        // invoice 1 costs 1.5 × 4 + 2 × 5 × 2 = 26 and bills 20.004 + 30 = 50.00.
        tdb.exec(R"(insert into par (parcod, pardes) values (201, 'RCA ALFA'), (202, 'RCA BETA'), (203, 'RCA GAMA');
            insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) values
              (1, 'VENDA', 'VE', 'S', 'A', 'NF', 0), (2, 'VENDA ENCERRADA', 'VE', 'S', 'C', 'NF', 0),
              (3, 'BONIFICACAO', 'BO', 'S', 'A', 'NF', 0), (4, 'BONIFICACAO RECEBIDA', 'BO', 'E', 'A', 'NF', 0),
              (5, 'DEVOLUCAO', 'DC', 'E', 'A', 'NF', 0);
            insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvrcaparcod, pvdlanc) values
              (10, 1, 'FT', 1, 201, '2026-03-25 09:00'), (10, 2, 'AA', 1, 202, '2026-03-25 23:59'),
              (10, 3, 'CA', 1, 201, '2026-03-25 10:00'), (10, 4, 'FT', 1, 201, '2026-03-24 10:00'),
              (10, 5, 'FT', 3, 201, '2026-03-25 10:00'), (20, 6, 'FT', 1, 201, '2026-03-25 10:00');
            -- 8 of 10 served at 2.505: 20.04 served, 25.05 ordered; 3 of 3 at 10.
            insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviqtde, pviqtdeate, pvivvate) values
              (10, 1, 1, 10, 8, 2.505), (10, 1, 2, 3, 3, 10), (10, 2, 1, 1, 1, 100),
              (10, 3, 1, 1, 1, 1000), (10, 4, 1, 1, 1, 1000), (10, 5, 1, 1, 1, 1000), (20, 6, 1, 1, 1, 1000);
            insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfrcaparcod, nfdemi) values
              (1, 10, 101, 1, '1', 'NA', 1, 201, '2026-03-25'), (2, 10, 101, 2, '1', 'NA', 1, 203, '2026-03-25'),
              (3, 10, 101, 3, '1', 'EX', 1, 201, '2026-03-25'), (4, 10, 101, 4, '1', 'NA', 3, 202, '2026-03-25'),
              (5, 10, 101, 5, '1', 'NA', 4, 202, '2026-03-25'), (6, 10, 101, 6, '1', 'NA', 5, 202, '2026-03-25'),
              (7, 10, 101, 7, '1', 'NA', 2, 201, '2026-03-25'), (8, 10, 101, 8, '1', 'NA', 1, 201, '2026-03-24'),
              (9, 20, 101, 9, '1', 'NA', 1, 201, '2026-03-25'), (10, 10, 101, 10, '1', 'EX', 5, 202, '2026-03-25');
            insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfivt, nficre, nfiqtde, nfipuvemult) values
              (1, 1, 1, 20.004, 1.5, 4, 1), (1, 2, 1, 30, 2, 5, 2), (2, 1, 1, 70, 10, 1, 1), (3, 1, 1, 15, 1, 1, 1),
              (4, 1, 1, 8, 1, 1, 1), (5, 1, 1, 1000, 1, 1, 1), (6, 1, 1, 12, 1, 1, 1), (7, 1, 1, 1000, 1, 1, 1),
              (8, 1, 1, 1000, 1, 1, 1), (9, 1, 1, 1000, 1, 1, 1), (10, 1, 1, 1000, 1, 1, 1);)");
    }
};

TEST_F(VendasDoDia, SalesOfTheDayByRepresentativeInTheCompany)
{
    // GAMA only invoiced; ALFA's cancelled invoice counts as cancelled
    // only; BETA's bonus and return, but not the bonus received nor the
    // cancelled return. Ordered by what was served.
    TDMBG::Reabre(modulo.QueryVen, 10);
    EXPECT_EQ(linhas(modulo.QueryVen,
                     {"rca", "atendido", "faturado", "custo", "bonificado", "cancelado", "devolvido", "corte"}),
              QStringList({"RCA GAMA|0.00|70.00|10.00|0.00|0.00|0.00|0.00",
                           "RCA ALFA|50.04|50.00|26.00|0.00|15.00|0.00|5.01",
                           "RCA BETA|100.00|0.00|0.00|8.00|0.00|12.00|0.00"}));
    // Company 20 sees only its own order 6 and invoice 9, each worth 1000.
    TDMBG::Reabre(modulo.QueryVen, 20);
    EXPECT_EQ(linhas(modulo.QueryVen, {"rca", "atendido", "faturado"}), QStringList{"RCA ALFA|1000.00|1000.00"});
}

TEST_F(VendasDoDia, SalesTabShowsTheServedTotalAndOneBarPerRepresentative)
{
    // Reads every bar of every series, in order, taking each series as a horizontal bar series.
    const auto barras = [](QChartView *v) {
        QStringList s;
        for (QAbstractSeries *serie : v->chart()->series())
            for (QBarSet *b : static_cast<QHorizontalBarSeries *>(serie)->barSets())
                for (int i = 0; i < b->count(); ++i)
                    s << QString::number(b->at(i), 'f', 2);
        return s;
    };
    auto form = std::make_unique<TFormBalanco_Gerencial>();
    kv::test::showActive(form.get());
    // Setting the page index does not reload on its own here: the change handler is called by hand
    // to fill the tab.
    form->PageControl1->SetActivePageIndex(0);
    form->PageControl1Change(nullptr);
    // 0 + 50.04 + 100 = 150.04, shown with a comma as the decimal separator.
    EXPECT_EQ(form->Panel13->Caption(), "Total: 150,04");
    // One bar per representative, in the query's row order, with the category axis naming them in
    // that same order.
    EXPECT_EQ(barras(form->Abas[0].grafico), QStringList({"0.00", "50.04", "100.00"}));
    const auto eixos = form->Abas[0].grafico->chart()->axes(Qt::Vertical);
    ASSERT_EQ(eixos.size(), 1);
    EXPECT_EQ(static_cast<QBarCategoryAxis *>(eixos[0])->categories(),
              QStringList({"RCA GAMA", "RCA ALFA", "RCA BETA"}));
    EXPECT_EQ(form->Abas[0].resumo->DataSource()->DataSet()->RecordCount(), 3);

    // The next day nothing was sold yet.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-26 08:00:00-03"));
    form->PageControl1Change(nullptr);
    EXPECT_TRUE(modulo.QueryVen.IsEmpty());
    EXPECT_EQ(form->Panel13->Caption(), "Total: 0,00");
    EXPECT_TRUE(barras(form->Abas[0].grafico).isEmpty());
}

TEST_F(BalancoGerencial, CashBalancesCountWhatWasReconciledSinceTheLastClosing)
{
    // Register 1: 100 + 80 − 30 = 150. Register 2: 50 − 200 = −150. Register 3: 0 + 40.
    TDMBG::Reabre(modulo.QueryCaixa);
    // 1: 100 + 80 - 30 (the 500 of the closing day is in the closing);
    // 2: 50 - 200; 3: never closed, the 40 before today but not today's 7.
    EXPECT_EQ(linhas(modulo.QueryCaixa, {"cxcod", "saldo_anterior", "saldo"}),
              QStringList({"1|100.00|150.00", "2|50.00|-150.00", "3|0.00|40.00"}));
    // mxf_dfech carries the last closing date; the last row, register 3, was never closed and gets
    // null.
    modulo.QueryCaixa.First();
    EXPECT_EQ(modulo.QueryCaixa.FieldByName("mxf_dfech")->AsDateTime().date(), QDate(2026, 3, 10));
    modulo.QueryCaixa.Last();
    EXPECT_TRUE(modulo.QueryCaixa.FieldByName("mxf_dfech")->IsNull());

    // The running balance starts from the register's previous balance: 100 + 80 = 180, then 180 −
    // 30 = 150. Register 2 is not checked here.
    const struct {
        int caixa;
        QStringList linhas;
    } extratos[] = {
        {1, {"2|80.00|180.00|VENDAS", "3|-30.00|150.00|ALUGUEL"}},
        {3, {"5|40.00|40.00|VENDAS"}},
    };
    for (const auto &e : extratos) {
        TDMBG::Reabre(modulo.QueryExtrato, e.caixa);
        // Streaming the register number labels a failing iteration.
        EXPECT_EQ(linhas(modulo.QueryExtrato, {"cxmvcod", "cxmvv", "acumulado", "conta_descricao"}), e.linhas)
            << e.caixa;
    }
}

// A movement without a management account counts by its direction, as the
// closing counts it: the balance shown is the one the next closing writes.
TEST_F(BalancoGerencial, AMovementWithoutAccountCountsByItsDirectionAsTheClosingDoes)
{
    // Account 0 has no management account, so these two movements take their sign from their own
    // direction alone.
    Movimento(7, 1, "BP", 0, "15.00", "2026-03-12");
    Movimento(8, 1, "BR", 0, "4.00", "2026-03-13");
    tdb.exec("update cxmv set cxmvtipo = 'C' where cxmvcod = 8");
    TDMBG::Reabre(modulo.QueryCaixa);
    modulo.QueryCaixa.First();
    // The expected balance is computed with the database's sign function over the movements
    // reconciled after the closing, so the screen's figure must match that rule.
    EXPECT_EQ(linhas(modulo.QueryCaixa, {"cxcod", "saldo"}).first(),
              "1|" + noBanco("select (100 + sum(f_cxmv_sinal(conta_tipo, cxmvtipo) * cxmvv))::numeric(12,2) from "
                             "cxmv left join conta on conta_id = cxmv_conta_id where cxmvcxcod = 1 and "
                             "cxmv_d_conc > '2026-03-10'"));
    // The same figure in numbers: 150 − 15 + 4 = 139.
    EXPECT_EQ(linhas(modulo.QueryCaixa, {"cxcod", "saldo"}).first(), "1|139.00");
    TDMBG::Reabre(modulo.QueryExtrato, 1);
    // The statement continues the running total: 150 − 15 = 135, then 135 + 4 = 139.
    EXPECT_EQ(linhas(modulo.QueryExtrato, {"cxmvcod", "cxmvv", "acumulado"}),
              QStringList({"2|80.00|180.00", "3|-30.00|150.00", "7|-15.00|135.00", "8|4.00|139.00"}));
}

TEST_F(BalancoGerencial, OverdueReceivablesFallIntoTheirAgeBucketsAndTodaysIntoTheDay)
{
    // Today is 25/03/2026.
    const struct {
        int codigo;
        const char *tipo, *status, *vencimento;
        int valor;
    } documentos[] = {
        {1, "CRC", "AB", "2026-03-24", 1},    // 1 day
        {2, "CRC", "AB", "2026-02-23", 2},    // 30 days
        {3, "CRC", "AB", "2026-02-22", 4},    // 31 days
        {4, "CRC", "AB", "2026-02-08", 8},    // 45 days
        {5, "CRC", "AB", "2026-01-24", 16},   // 60 days
        {6, "CRC", "AB", "2026-01-23", 32},   // 61 days
        {7, "CRC", "AB", "2026-03-26", 64},   // tomorrow
        {8, "CRC", "AB", "2026-03-25", 128},  // today
        {9, "CRO", "AB", "2025-12-25", 256},  // 90 days
        {10, "CPF", "AB", "2026-01-01", 512}, // a payable
        {11, "CRC", "BA", "2026-01-01", 1024} // written off
    };
    // Odd codes get collection type 1 (wallet) and even codes type 2 (bank slip).
    for (const auto &d : documentos)
        documento(d.codigo, d.tipo, d.status, d.vencimento, d.valor, d.codigo % 2 ? 1 : 2);
    TDMBG::Reabre(modulo.QueryInad_Grafico);
    // The 30-day bucket takes 1 and 30 days (1 + 2). The 60-day bucket takes 31, 45 and 60 days (4
    // + 8 + 16). Over 60 takes 61 and 90 days (32 + 256). Tomorrow, today, the payable and the
    // written-off document stay out.
    EXPECT_EQ(linhas(modulo.QueryInad_Grafico, {"atraso", "valor"}),
              QStringList({"30 Dias|3.00", "60 Dias|28.00", "Mais de 60 Dias|288.00"}));
    TDMBG::Reabre(modulo.QueryInad_Det);
    // Detail rows are ordered by days overdue, falling.
    EXPECT_EQ(linhas(modulo.QueryInad_Det, {"doccod", "atraso"}),
              QStringList({"9|90", "6|61", "5|60", "4|45", "3|31", "2|30", "1|1"}));
    TDMBG::Reabre(modulo.QueryInad);
    // Odd codes are in the wallet (1, 3, 5, 9: 1+4+16+256), even ones by
    // bank slip (2, 4, 6: 2+8+32).
    EXPECT_EQ(linhas(modulo.QueryInad, {"tctdoc", "valor", "part"}),
              QStringList({"CT|277.00|86.83", "BL|42.00|13.17"}));

    // Only document 8 is due today; its code is even, so it is a bank slip and holds 100 % of the
    // total.
    TDMBG::Reabre(modulo.QueryCR, QStringLiteral("CRC"));
    EXPECT_EQ(linhas(modulo.QueryCR, {"tctdoc", "valor", "part"}), QStringList{"BL|128.00|100.00"});
    TDMBG::Reabre(modulo.QueryCR_Det, QStringLiteral("CRC"));
    EXPECT_EQ(linhas(modulo.QueryCR_Det, {"doccod", "atraso", "pardes"}), QStringList{"8|0|ANA SOUZA"});
    // Interest is filled even with zero days overdue.
    EXPECT_FALSE(modulo.QueryCR_Det.FieldByName("juros")->IsNull());
    // The one payable is overdue, not due today, so the day's payables list is empty.
    TDMBG::Reabre(modulo.QueryCP_Det, QStringLiteral("CPF"));
    EXPECT_TRUE(modulo.QueryCP_Det.IsEmpty());
}

TEST_F(BalancoGerencial, StockForSaleAtCostByDepartmentAndBySupplier)
{
    // Water is 10 × 1.005 = 10.05 in each of two companies, 20.10 in all; soap is 3 × 10 = 30. The
    // juice is marked not for sale.
    tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS'), (2, 'LIMPEZA');"
             "insert into secp (secpcod, secpdes, secpdeppcod) values (1, 'S1', 1), (2, 'S2', 2);"
             "insert into cat (catcod, catsecpcod, catdes) values (1, 1, 'C1'), (2, 2, 'C2');"
             "insert into scat (scatcod, scatdes, scatcatcod) values (1, 'SC1', 1), (2, 'SC2', 2);"
             "insert into seg (segcod, segdes, segscatcod) values (1, 'G1', 1), (2, 'G2', 2);"
             "insert into par (parcod, pardes) values (201, 'FORNECEDOR A'), (202, 'FORNECEDOR B');"
             "insert into pro (procod, prodes, prosegcod) values (1, 'AGUA', 1), (2, 'SABAO', 2), (3, 'SUCO', 1);"
             // 10 x 1.005 rounds to 10.05 per stock row; the juice is not for sale.
             "insert into est (estprocod, estempparcod, estqtde, estcre, estdispven) values "
             "(1, 10, 10, 1.005, 'S'), (1, 20, 10, 1.005, 'S'), (2, 10, 3, 10, 'S'), (3, 10, 100, 1, 'N');"
             // Water from both suppliers, in two companies for A.
             "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values "
             "(10, 1, 201), (20, 1, 201), (10, 1, 202), (10, 2, 202); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    TDMBG::Reabre(modulo.QueryEst_Dep);
    // Shares: 30 / 50.10 = 59.88 % and 20.10 / 50.10 = 40.12 %.
    EXPECT_EQ(linhas(modulo.QueryEst_Dep, {"deppdes", "custo", "part"}),
              QStringList({"LIMPEZA|30.00|59.88", "BEBIDAS|20.10|40.12"}));
    TDMBG::Reabre(modulo.QueryEst_Forn);
    // Each supplier of water gets its full 20.10 whatever company its supply row names: B has
    // water plus soap, 20.10 + 30 = 50.10, and A has 20.10.
    EXPECT_EQ(linhas(modulo.QueryEst_Forn, {"pardes", "custo"}),
              QStringList({"FORNECEDOR B|50.10", "FORNECEDOR A|20.10"}));
}

TEST_F(BalancoGerencial, ScreenOpensOnOtherPayablesAndEachTabShowsItsTotalAndChart)
{
    // Register 2 becomes −500 − 200 = −700.
    tdb.exec("update cxf set cxfsaldo = -500 where cxfcxcod = 2");
    documento(1, "CRC", "AB", "2026-03-24", 10);
    documento(2, "CRC", "AB", "2026-01-01", 20, 2);
    documento(3, "CPO", "AB", "2026-03-25", 35);
    auto form = std::make_unique<TFormBalanco_Gerencial>();
    kv::test::showActive(form.get());
    EXPECT_EQ(form->Panel12->Caption(), "  Data: 25/03/2026");
    // The screen opens on page 7 (other payables), whose total is the 35 of document 3, due today.
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 7);
    EXPECT_EQ(form->Abas[7].total->Caption(), "Total: 35,00");

    // Reads each pie slice as "label=value" from every series.
    const auto fatias = [](QChartView *v) {
        QStringList s;
        for (QAbstractSeries *serie : v->chart()->series())
            for (QPieSlice *f : static_cast<QPieSeries *>(serie)->slices())
                s << f->label() + '=' + QString::number(f->value(), 'f', 2);
        return s;
    };
    form->PageControl1->SetActivePageIndex(1);
    form->PageControl1Change(nullptr);
    // 150 - 700 + 40: a negative total in red; one slice per register (a
    // pie draws the size of a negative balance).
    EXPECT_EQ(form->Panel1->Caption(), "Total: -510,00");
    EXPECT_EQ(form->Panel1->Font()->Color(), clRed);
    EXPECT_EQ(fatias(form->Abas[1].grafico),
              QStringList({"CAIXA LOJA=150.00", "BANCO CENTRAL=700.00", "CAIXA FILIAL=40.00"}));
    // The statement caption names the current register with its closing date and previous balance,
    // and the statement holds register 1's two movements.
    EXPECT_EQ(form->GroupExtrato->Caption(), "Extrato do Caixa CAIXA LOJA Saldo em 10/03/2026: 100,00");
    EXPECT_EQ(modulo.QueryExtrato.RecordCount(), 2);
    // Moving to the never-closed register refreshes the caption without a date, and the
    // statement's running total ends at 40.
    modulo.QueryCaixa.Last();
    EXPECT_EQ(form->GroupExtrato->Caption(), "Extrato do Caixa CAIXA FILIAL");
    EXPECT_EQ(modulo.QueryExtrato.FieldByName("acumulado")->AsFloat(), 40.0);

    form->PageControl1->SetActivePageIndex(4);
    form->PageControl1Change(nullptr);
    // Document 1 (1 day overdue) falls in 30 Dias and document 2 (due 01/01) falls over 60 days:
    // 10 + 20 = 30.
    EXPECT_EQ(form->Abas[4].total->Caption(), "Total: 30,00");
    EXPECT_EQ(fatias(form->Abas[4].grafico), QStringList({"30 Dias=10.00", "Mais de 60 Dias=20.00"}));
}

TEST(BalancoGerencialCores, OverdueDaysAndNegativeBalancesTakeTheirColours)
{
    const struct {
        const char *atraso;
        TColor cor;
    } atrasos[] = {{"1", clRed}, {"30", clRed}, {"30.004", clRed}, {"31", clGreen},
                   {"60", clGreen}, {"61", TColor(0x0080FF)}};
    for (const auto &a : atrasos)
        EXPECT_EQ(TDMBG::CorAtraso(kv::Decimal::fromString(QString::fromLatin1(a.atraso))), a.cor) << a.atraso;
    // −0.01 is red, while −0.004 and zero stay black.
    EXPECT_EQ(TDMBG::CorSaldo(kv::Decimal::fromString(u"-0.01")), clRed);
    EXPECT_EQ(TDMBG::CorSaldo(kv::Decimal::fromString(u"-0.004")), clBlack);
    EXPECT_EQ(TDMBG::CorSaldo(kv::Decimal::fromString(u"0")), clBlack);
}

} // namespace
