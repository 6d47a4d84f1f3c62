/*
 * Tests the payroll rules, the simple and complete payroll data modules, their generation services
 * and the two payroll screens against a seeded database. The Folha fixture seeds employees,
 * advances and the payroll account, and FolhaCompleta adds the complete-payroll columns and
 * accounts on top. Helpers save a payroll through a data module, run a generation and reduce what
 * was written to one comparable string. Refusals come back from recusa as message text, empty on
 * success. SegundaEstacao drives a second workstation for the concurrency cases, and ModalScript
 * answers the screens' dialogs.
 */
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TDMFolhaPagamento.h"
#include "finance/payables/TFormFolhaPagamento.h"
#include "finance/payables/TFormFolhaPagamentoCompleta.h"
#include "finance/payables/TDMFolhaPagamentoCompleta.h"
#include "finance/payables/TServicoGerarFolhaPagamento.h"
#include "finance/payables/TServicoGerarFolhaPagamentoCompleta.h"

#include "finance/tests/ApoioPagar.h"
#include "finance/tests/VisualizadorFalso.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QInputDialog>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>

namespace {

using kv::Decimal;

// Parses the literal into an exact Decimal so amounts such as 150.25 compare without binary
// rounding; the inputs are plain ASCII, so Latin-1 decoding suffices.
Decimal dec(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

// Codes 13 and 14 take the month window of November and December but keep their own names, so code
// 13 of 2025 runs from 2025-11-01 to 2025-11-30.
TEST(RegrasFolha, MonthCodesOfTheThirteenthSalaryCountAsNovemberAndDecember)
{
    // Each case gives a payroll month code, the calendar month it maps to and the expected display
    // name.
    const struct {
        int codigo, mes;
        const char *nome;
    } casos[] = {{1, 1, "Janeiro"}, {3, 3, "Março"}, {12, 12, "Dezembro"}, {13, 11, "13º Novembro"},
                 {14, 12, "13º Dezembro"}};
    for (const auto &c : casos) {
        // Tags any failure with the code under test, since every case shares the same
        // expectations.
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(MesCompetenciaFolha(c.codigo), c.mes);
        EXPECT_EQ(kv::NomeMesFolha(c.codigo), QString::fromUtf8(c.nome));
        EXPECT_EQ(kv::InicioMesFolha(c.codigo, 2025), QDate(2025, c.mes, 1));
        // The expected end is the first of the next month less one day, e.g. code 14 of 2025 ends
        // on 2025-12-31.
        EXPECT_EQ(kv::FimMesFolha(c.codigo, 2025), QDate(2025, c.mes, 1).addMonths(1).addDays(-1));
    }
}

// The five arguments are salary, addition, expense allowance, discount and advance, in that order.
TEST(RegrasFolha, NetSalaryIsSalaryPlusAdditionsLessDiscountAndAdvances)
{
    // 2000 + 150.25 + 49.75 - 100 - 300 = 1800.
    EXPECT_EQ(TPoliticaFolhaPagamento(dec("2000"), dec("150.25"), dec("49.75"), dec("100"), dec("300"))
                  .SalarioLiquido(),
              dec("1800"));
    // With a discount of 0.01 and everything else zero the net is -0.01, so the result is not
    // floored at zero.
    EXPECT_EQ(TPoliticaFolhaPagamento(dec("0"), dec("0"), dec("0"), dec("0.01"), dec("0")).SalarioLiquido(),
              dec("-0.01"));
}

// The database of the payables tests with three employees of company 10
// (cost centre 3 unless said): 201 "BRUNO LIMA" (salary 2.000, additions
// 150 and 50, discount 100), 202 "CARLA DIAS" without salary, 203 "EDU
// MATOS" (1.000, cost centre 4), 204 "DANIEL INATIVO" inactive, and partner
// 100; the payroll account 2; an advance of 300,00 to Bruno due 15/03/2026
// (title 900), and advances outside the window or settled.
struct Folha : ::testing::Test, kv::test::BancoPagar {
    // Parent for the data modules and services the tests create.
    QObject dono;

    Folha()
    {
        // Title 901 falls due in April and title 902 has a settled document (BA), so neither
        // belongs to March. seq_doc is moved to 1000 so documents written later get codes above
        // 1000, which Escrito counts.
        tdb.exec(R"(insert into par (parcod, pardes, parsit) values (100, 'EMPRESA PADRAO', 'A'),
                      (201, 'BRUNO LIMA', 'A'), (202, 'CARLA DIAS', 'A'), (203, 'EDU MATOS', 'A'),
                      (204, 'DANIEL INATIVO', 'I');
                    insert into fun (funparcod, funempparcod, funcentrocustocod, funfolhasalario, funfolhaadicional,
                                     funfolhaajudacusto, funfolhadesconto) values
                      (100, 10, 3, 5000, 0, 0, 0), (201, 10, 3, 2000, 150, 50, 100), (202, 10, 3, null, null, null, null),
                      (203, 10, 4, 1000, 0, 0, 0), (204, 10, 3, 900, 0, 0, 0);
                    update confconta set confcontafolhacontacod = 2;
                    insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values
                      (10, 900, 'CRV', 201, 300), (10, 901, 'CRV', 201, 50), (10, 902, 'CRV', 201, 70);
                    insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdevparcod, doctccod) values
                      (10, 80, 'CRV', 'LA', '2026-03-15', 300, 201, 1), (10, 81, 'CRV', 'LA', '2026-04-01', 50, 201, 1),
                      (10, 82, 'CRV', 'BA', '2026-03-20', 70, 201, 1);
                    insert into cde values (10, 900, 1, 80), (10, 901, 1, 81), (10, 902, 1, 82);
                    select setval('seq_doc', 1000);)");
    }

    // Creates the payroll of the month and year with the employees
    // `marcados` marked and saves it through `m`; the refusal, empty when
    // saved.
    QString Salva(TDMFolhaPagamento &m, int mes, int ano, std::initializer_list<int> marcados)
    {
        // The whole sequence runs inside recusa, so a refusal from any step, including Gravar,
        // becomes the returned text.
        return recusa([&] {
            // Code 0 loads no existing payroll; the following Insert starts a new one.
            m.AbrirFolha(0);
            m.QFolha.Insert();
            m.QFolha.FieldByName("folhames")->SetAsInteger(mes);
            m.QFolha.FieldByName("folhaano")->SetAsInteger(ano);
            m.QFolha.FieldByName("folhades")->SetAsString(kv::NomeMesFolha(mes) + " de " + QString::number(ano));
            m.QFolha.FieldByName("folhatccod")->SetAsInteger(2);
            // The due date is fixed to 7 April 2026 whatever the month, and generated installments
            // are expected to carry it.
            m.QFolha.FieldByName("folhadtvenc")->SetAsDateTime(QDateTime(QDate(2026, 4, 7), QTime(0, 0)));
            // Items load after month and year are set, because the advances listed depend on that
            // month's window.
            m.AbrirItens(mes, ano);
            Marca(m, marcados);
            // Gravar runs only after every row has its mark, since a mark becomes the item's valid
            // flag.
            m.Gravar();
        });
    }
    // Marks the listed employees and clears every other row, each through Edit and Post. An
    // unmarked row is saved with folhaivalida N.
    static void Marca(TDMFolhaPagamento &m, std::initializer_list<int> marcados)
    {
        for (m.QIFolha.First(); !m.QIFolha.Eof(); m.QIFolha.Next()) {
            const int f = m.QIFolha.FieldByName("funparcod")->AsInteger();
            m.QIFolha.Edit();
            // "X" marks the row, an empty string unmarks it.
            m.QIFolha.FieldByName("chk")->SetAsString(
                std::find(marcados.begin(), marcados.end(), f) != marcados.end() ? "X" : "");
            m.QIFolha.Post();
        }
    }
    // The listed rows: "code salary advances net".
    static QStringList Linhas(TDMFolhaPagamento &m)
    {
        QStringList l;
        // Leaves the cursor at Eof, so callers reposition it (First or Locate) before editing a
        // row.
        for (m.QIFolha.First(); !m.QIFolha.Eof(); m.QIFolha.Next())
            l << QStringLiteral("%1 %2 %3 %4")
                     .arg(m.QIFolha.FieldByName("funparcod")->AsInteger())
                     .arg(m.QIFolha.FieldByName("funfolhasalario")->AsDecimal().toString(2),
                          m.QIFolha.FieldByName("adiantsalario")->AsDecimal().toString(2),
                          m.QIFolha.FieldByName("salarioLiq")->AsDecimal().toString(2));
        return l;
    }
    // Runs the simple generation for a payroll code and returns the refusal text, empty when it
    // went through.
    QString Gera(int folha)
    {
        return recusa([&] {
            // The service lives only inside the lambda, so it is gone before the caller checks the
            // database.
            TServicoGerarFolhaPagamento s(folha, &dono);
            s.Gerar();
        });
    }
    // What a generation wrote: payables, documents and links, and the
    // payroll's status.
    QString Escrito(int folha = 1)
    {
        // Gives five values: CPO payables, CPO documents, links to documents above 1000, payables
        // tied to a payroll (advances included) and the payroll status. An untouched open payroll
        // reads "0 0 0 0 A".
        return noBanco(QStringLiteral("select (select count(*) from cpr where cprtipo = 'CPO') || ' ' || (select "
                                      "count(*) from doc where doctipo = 'CPO') || ' ' || (select count(*) from cde "
                                      "where cdedoccod > 1000) || ' ' || (select count(*) from cpr where cprfolhacod "
                                      "is not null) || ' ' || (select folhasta from folha where folhacod = %1)")
                           .arg(folha));
    }
};

// The 1st itself never counts, even on a working day: code 13 of 2025 starts from Monday 1
// December 2025 and counts the 2nd to the 5th.
TEST_F(Folha, TheDueDateIsTheFourthWorkingDayAfterTheFirstOfTheNextMonth)
{
    // New Year's Day and 2 January every year, and Good Friday 2026.
    tdb.exec(R"(insert into feriados (fer_id, fer_desc, fer_fixo, fer_dia, fer_mes) values
                  (1, 'CONFRATERNIZACAO', 'S', '1', '1'), (2, 'FERIADO MUNICIPAL', 'S', '2', '1');
                insert into feriadosmv values (1, '2026-04-03');)");
    // Month codes 13 and 14 take the due date of November and December, the dates of the first and
    // second cases.
    const struct {
        int mes, ano;
        QDate vencimento;
    } casos[] = {
        {14, 2025, QDate(2026, 1, 8)}, // Friday 2 January is a holiday
        {12, 2026, QDate(2027, 1, 7)}, // Friday 1 January is never counted
        {3, 2026, QDate(2026, 4, 8)},  // Good Friday skipped
        {4, 2026, QDate(2026, 5, 7)},  // the first day is a Friday
        {13, 2025, QDate(2025, 12, 5)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mes);
        EXPECT_EQ(kv::VencimentoPropostoFolha(c.mes, c.ano), c.vencimento);
    }
}

// 204 is inactive and not listed. 202 has null register values, shown as zeros. Only title 900 is
// counted, due 15/03 and open: Bruno's net is 2000 + 150 + 50 - 100 - 300 = 1800.
TEST_F(Folha, ANewPayrollListsActiveEmployeesWithRegisterValuesAndTheMonthsAdvances)
{
    TDMFolhaPagamento m(&dono);
    m.AbrirFolha(0);
    m.QFolha.Insert();
    m.AbrirItens(3, 2026);
    EXPECT_EQ(Linhas(m), (QStringList{"201 2000.00 300.00 1800.00", "202 0.00 0.00 0.00", "203 1000.00 0.00 1000.00"}));
    // The 10 % raises the salary on every row: 2000 to 2200 and 1000 to 1100, giving Bruno 2200 +
    // 150 + 50 - 100 - 300 = 2000. The zero salary stays zero.
    m.AjustarPercentual("funfolhasalario", dec("10"));
    EXPECT_EQ(Linhas(m), (QStringList{"201 2200.00 300.00 2000.00", "202 0.00 0.00 0.00", "203 1100.00 0.00 1100.00"}));

    // The thirteenth of November takes November's advances.
    tdb.exec("update doc set docdvenc = '2025-11-03' where doccod = 80");
    // Code 13 uses November's window, so the advance moved to 3 November 2025 is counted again.
    m.AbrirItens(13, 2025);
    EXPECT_EQ(Linhas(m).first(), "201 2000.00 300.00 1800.00");
}

// Saves March with only 201 marked, then checks what the payroll and its items stored.
TEST_F(Folha, ASavedPayrollKeepsItsItemsAndTheAdvancesAsTheyWere)
{
    TDMFolhaPagamento m(&dono);
    ASSERT_EQ(Salva(m, 3, 2026, {201}), "");
    // folhacadusuparcod records 101, the same user the print call later passes as P_USU.
    EXPECT_EQ(noBanco("select concat_ws(' ', folhacod, folhades, folhasta, folhacontacod, folhacadusuparcod) from folha"),
              "1 Março de 2026 A 2 101");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', folhaifunparcod, folhaicentrocustocod, folhaisalario, "
                      "folhaiadiantsalario, folhaisalarioliq, folhaivalida), ', ' order by folhaifunparcod) from folhai"),
              "201 3 2000 300 1800 S, 202 3 0 0 0 N, 203 4 1000 0 1000 N");
    // Only the marked row counts: index 0 holds 2000 and leaves out 203's 1000; index 4 is the
    // advances and index 5 the net.
    const auto totais = m.TotaisGravados();
    EXPECT_EQ(totais[0], dec("2000"));
    EXPECT_EQ(totais[4], dec("300"));
    EXPECT_EQ(totais[5], dec("1800"));

    // The stored advance holds though the document changed.
    tdb.exec("update doc set docv = 999 where doccod = 80");
    // Reopens payroll 1 from the database before reloading its items.
    m.AbrirFolha(1);
    m.AbrirItens(3, 2026);
    EXPECT_EQ(Linhas(m).first(), "201 2000.00 300.00 1800.00");
}

TEST_F(Folha, ASaveIsRefusedForATakenMonthOrWithoutThePayrollAccountAndWritesNothing)
{
    TDMFolhaPagamento primeira(&dono);
    ASSERT_EQ(Salva(primeira, 3, 2026, {201}), "");
    TDMFolhaPagamento segunda(&dono);
    // The second data module is refused because March 2026 already has a payroll.
    EXPECT_EQ(Salva(segunda, 3, 2026, {203}), "Já existe uma Folha para esse mês/ano");
    // November and the thirteenth of November are two payrolls.
    tdb.exec("update confconta set confcontafolhacontacod = 0");
    TDMFolhaPagamento terceira(&dono);
    // The month is free, but an account code of 0 counts as not configured.
    EXPECT_EQ(Salva(terceira, 13, 2026, {203}), "A conta para folha de pagamento não está configurada");
    // Still one payroll and its three items: neither refused save left a row.
    EXPECT_EQ(noBanco("select count(*) || ' ' || (select count(*) from folhai) from folha"), "1 3");
    // Corrected, the same save goes through.
    tdb.exec("update confconta set confcontafolhacontacod = 2");
    // terceira kept its typed header and items, so repeating Gravar after the setting is corrected
    // saves them as they were.
    EXPECT_EQ(recusa([&] { terceira.Gravar(); }), "");
    // Months 3 and 13 of the same year stand as separate payrolls.
    EXPECT_EQ(noBanco("select string_agg(folhames::text, ' ' order by folhacod) from folha"), "3 13");
}

TEST_F(Folha, TwoWorkstationsSavingOneMonthAtOnceMakeOnePayroll)
{
    // emB runs on the second workstation; emAEnquantoBTermina runs on A while B finishes and
    // returns A's refusal.
    kv::test::SegundaEstacao b(*this);
    b.emB([&] {
        TDMFolhaPagamento mb(&dono);
        ASSERT_EQ(Salva(mb, 3, 2026, {201}), "");
    });
    TDMFolhaPagamento ma(&dono);
    // A waits for B's lock, then finds B's payroll.
    EXPECT_EQ(b.emAEnquantoBTermina([&] {
                  const QString r = Salva(ma, 3, 2026, {203});
                  // Salva returns its refusal instead of throwing, so it is rethrown for
                  // emAEnquantoBTermina to capture.
                  if (!r.isEmpty())
                      throw Exception(r);
              }),
              "Já existe uma Folha para esse mês/ano");
    // B's payroll is the only one written.
    EXPECT_EQ(noBanco("select count(*) from folha"), "1");
}

// Both modules load payroll 1 and each edits a different employee. The saves run in reverse order,
// and each edit must survive the other's save.
TEST_F(Folha, TwoWorkstationsAlteringOnePayrollKeepEachOthersRows)
{
    TDMFolhaPagamento m(&dono);
    ASSERT_EQ(Salva(m, 3, 2026, {201}), "");
    TDMFolhaPagamento a(&dono), b(&dono);
    // Puts the header in edit mode too, then changes one item's salary and posts it.
    const auto altera = [](TDMFolhaPagamento &e, int funcionario, const char *salario) {
        e.AbrirFolha(1);
        e.AbrirItens(3, 2026);
        e.QFolha.Edit();
        ASSERT_TRUE(e.QIFolha.Locate("funparcod", funcionario));
        e.QIFolha.Edit();
        e.QIFolha.FieldByName("funfolhasalario")->SetAsDecimal(dec(salario));
        e.QIFolha.Post();
    };
    altera(a, 201, "2100");
    altera(b, 203, "1200");
    // b saves first, so a's later save must not overwrite 203's change.
    ASSERT_EQ(recusa([&] { b.Gravar(); }), "");
    ASSERT_EQ(recusa([&] { a.Gravar(); }), "");
    // 201's net becomes 2100 + 150 + 50 - 100 - 300 = 1900; 203 has no advance, so its net equals
    // the new salary.
    EXPECT_EQ(noBanco("select string_agg(folhaifunparcod || ' ' || folhaisalario || ' ' || folhaisalarioliq, ', ' "
                      "order by folhaifunparcod) from folhai"),
              "201 2100 1900, 202 0 0, 203 1200 1200");
}

TEST_F(Folha, OnlyAnOpenPayrollIsDeletedWithItsItems)
{
    TDMFolhaPagamento m(&dono);
    ASSERT_EQ(Salva(m, 3, 2026, {201}), "");
    // The same module saves a second payroll, April, after March.
    ASSERT_EQ(Salva(m, 4, 2026, {201}), "");
    ASSERT_EQ(Gera(2), "");
    // Payroll 2 was generated, so its deletion is refused with the generated-payroll message.
    EXPECT_EQ(recusa([] { kv::ExcluiFolha(2); }), "Esta Folha de Pagamento já foi gerada.");
    // The open payroll 1 is deleted, and the check below shows its items went with it while
    // payroll 2 keeps its three.
    EXPECT_EQ(recusa([] { kv::ExcluiFolha(1); }), "");
    EXPECT_EQ(noBanco("select string_agg(folhacod || ':' || (select count(*) from folhai where folhaifolhacod = "
                      "folhacod), ' ') from folha"),
              "2:3");
}

// 201 and 203 are marked, so two payables are booked, one per employee at its net, and the month's
// advance is tied to the payroll.
TEST_F(Folha, GeneratingBooksEachMarkedEmployeesNetSalaryAndTiesTheAdvances)
{
    TDMFolhaPagamento m(&dono);
    ASSERT_EQ(Salva(m, 3, 2026, {201, 203}), "");
    QStringList progresso;
    {
        TServicoGerarFolhaPagamento s(1, &dono);
        // Collects each progress message; the integer argument is ignored.
        s.OnMensagem = [&](const QString &t, int) { progresso << t; };
        ASSERT_EQ(recusa([&] { s.Gerar(); }), "");
    }
    EXPECT_EQ(progresso.first(), "Validando Folha de Pagamento");
    EXPECT_EQ(progresso.last(), "Folha de Pagamento gerada com sucesso");
    EXPECT_TRUE(progresso.contains("BRUNO LIMA"));
    // One payable per marked employee at its net, on account 2 and the employee's cost centre,
    // with payroll 1 recorded.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprempparcod, cprcod, cprparcod, cprvt, cprobs, cprfolhacod, "
                      "cpr_conta_id, cpr_cc_id, cpr_cart_codigo, cprsta), ', ' order by cprcod) from cpr where cprtipo = 'CPO'"),
              "10 701 201 1800 Lançamento por Folha de Pagamento 1 2 3 1 A, "
              "10 702 203 1000 Lançamento por Folha de Pagamento 1 2 4 1 A");
    // Each payable has one installment (1/1), due on the payroll's date, with collection type 2
    // and status E.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta, "
                      "cprpgparc, cprpgfunparcod), ', ' order by cprpgcprcod) from cprpg"),
              "701 1 2026-04-07 1800 2 E 1/1 101, 702 1 2026-04-07 1000 2 E 1/1 101");
    // Each installment has one document of status LA and one docs row of the same status.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cdecprpgcprcod, docsta, docv, docdvenc, doc_conta_id, doc_cc_id, "
                      "docparc, (select count(*) from docs where docsdoccod = doccod and docsdocsta = 'LA')), ', ' "
                      "order by cdecprpgcprcod) from cde join doc on doccod = cdedoccod and docempparcod = "
                      "cdecprpgcprempparcod where doctipo = 'CPO'"),
              "701 LA 1800 2026-04-07 2 3 1/1 1, 702 LA 1000 2026-04-07 2 4 1/1 1");
    // Only the live advance of the month is tied.
    EXPECT_EQ(noBanco("select string_agg(cprcod || ':' || coalesce(cprfolhacod::text, '-'), ' ' order by cprcod) "
                      "from cpr where cprtipo = 'CRV'"),
              "900:1 901:- 902:-");
    // Three payables are tied to payroll 1: the two new ones and advance 900.
    EXPECT_EQ(Escrito(), "2 2 2 3 G");
}

// Each refusal below leaves payables, documents, links and the payroll's status as they were.
TEST_F(Folha, ARefusedGenerationWritesNothingAndLeavesThePayrollOpen)
{
    TDMFolhaPagamento m(&dono);
    ASSERT_EQ(Salva(m, 3, 2026, {201, 202}), "");
    // 202 has no salary, so the generation is refused with her name quoted before the message.
    EXPECT_EQ(Gera(1), "\"CARLA DIAS\":O Salário Base deve ser maior que zero.");
    EXPECT_EQ(Escrito(), "0 0 0 0 A");

    // Nobody marked.
    tdb.exec("update folhai set folhaivalida = 'N'");
    // With every item unmarked the generation asks for at least one marked employee.
    EXPECT_EQ(Gera(1), "Marque pelo menos um Funcionário para geração desta folha");

    // A failure in the middle, on the second employee's document.
    tdb.exec("update folhai set folhaivalida = 'S' where folhaifunparcod in (201, 203)");
    // Arranges for the generation's second document to be refused.
    FalhaNoSegundoDocumento();
    // Removes the seeded documents and their links before generating.
    tdb.exec("delete from cde where cdedoccod in (80, 81, 82); delete from doc");
    EXPECT_TRUE(Gera(1).contains("segundo documento recusado"));
    // The failure came after the first employee's rows, yet nothing stays and the payroll is still
    // open.
    EXPECT_EQ(Escrito(), "0 0 0 0 A");
    EXPECT_EQ(noBanco("select count(*) from cprpg"), "0");
}

// B generates first; A, which loaded the payroll while it was open, must be refused once B
// finishes.
TEST_F(Folha, TwoWorkstationsGeneratingOnePayrollWriteItsPayablesOnce)
{
    TDMFolhaPagamento m(&dono);
    ASSERT_EQ(Salva(m, 3, 2026, {201}), "");
    kv::test::SegundaEstacao b(*this);
    // B's generation is expected to go through.
    b.emB([&] { ASSERT_EQ(Gera(1), ""); });
    // A loaded the payroll as open, waits for B's generation and is refused.
    EXPECT_EQ(b.emAEnquantoBTermina([&] {
                  TServicoGerarFolhaPagamento s(1, &dono);
                  s.Gerar();
              }),
              "Esta Folha de Pagamento já foi gerada.");
    // One payable, one document and one link, with two tied payables: the new payable and advance
    // 900.
    EXPECT_EQ(Escrito(), "1 1 1 2 G");
}

} // namespace

namespace {

// The complete payroll over the same database: Bruno (salary 2.000, 40 %
// unhealthy work, INSS 9 %, FGTS 8 %, and the expense allowance of 50 his
// register holds) and Edu (1.000, INSS 9 %, FGTS 8 %)
// take part, Carla does not; the seven accounts 2 and 5 to 10 and
// collection type 2 configured.
struct FolhaCompleta : Folha {
    // Marks every employee as outside the payroll, then takes 201 and 203 back in with their
    // complete-payroll rates, and sets the seven accounts and the collection type.
    FolhaCompleta()
    {
        tdb.exec(R"(update fun set fungerarfolha = 'N';
                    update fun set fungerarfolha = 'S', funfolhavlsalario = 2000, funfolhapercinsalubridade = 40,
                      funfolhapercinss = 9, funfolhapercfgts = 8 where funparcod = 201;
                    update fun set fungerarfolha = 'S', funfolhavlsalario = 1000, funfolhapercinss = 9,
                      funfolhapercfgts = 8 where funparcod = 203;
                    update confconta set cfcfolhasalariocontacod = 2, cfcfolhainssfuncionariocontacod = 5,
                      cfcfolhainssempregadorcontacod = 6, cfcfolhavtempregadorcontacod = 7,
                      cfcfolhavrempregadorcontacod = 8, cfcfolhavaempregadorcontacod = 9, cfcfolhafgtscontacod = 10,
                      cfcfolhatccod = 2;)");
    }

    // Saves the complete payroll of March 2026 with both marked, Bruno with
    // the employer's charges and vouchers typed.
    void SalvaCompleta(TDMFolhaPagamentoCompleta &m)
    {
        m.AbrirFolha(0);
        m.QFolha.Insert();
        m.QFolha.FieldByName("folhames")->SetAsInteger(3);
        m.QFolha.FieldByName("folhaano")->SetAsInteger(2026);
        m.QFolha.FieldByName("folhades")->SetAsString("Março de 2026");
        m.QFolha.FieldByName("folhadtvenc")->SetAsDateTime(QDateTime(QDate(2026, 4, 7), QTime(0, 0)));
        m.AbrirItens(3, 2026);
        for (m.QIFolha.First(); !m.QIFolha.Eof(); m.QIFolha.Next()) {
            m.QIFolha.Edit();
            m.QIFolha.FieldByName("chk")->SetAsString("X");
            // Only 201 gets employer INSS of 20 % and vouchers of 200, 10 and 5; 203 keeps zeros.
            if (m.QIFolha.FieldByName("funparcod")->AsInteger() == 201)
                for (const auto &[campo, valor] : {std::pair{"folhaipercinssempregador", "20"},
                                                   {"folhaivlvaletranspempregador", "200"},
                                                   {"folhaivlvalerefempregador", "10"},
                                                   {"folhaivlvalealimempregador", "5"}})
                    m.QIFolha.FieldByName(campo)->SetAsDecimal(dec(valor));
            m.QIFolha.Post();
        }
        // Not wrapped in recusa, so callers wrap it to see a refusal.
        m.Gravar();
    }
    QString GeraCompleta(TDMFolhaPagamentoCompleta &m)
    {
        return recusa([&] {
            // The complete service works from the data module itself rather than a payroll code.
            TServicoGerarFolhaPagamentoCompleta s(&m, &dono);
            s.Gerar();
        });
    }
    // "employee account value status", one per payable.
    QString Pagaveis()
    {
        // Orders by employee and then account, so each employee's payables read together.
        return noBanco("select string_agg(concat_ws(' ', cprparcod, cpr_conta_id, cprvt, cprsta, cprpgsta), ', ' order "
                       "by cprparcod, cpr_conta_id) from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = "
                       "cprempparcod where cprtipo = 'CPO'");
    }
};

// 201 earns 2000 plus 40 % unhealthy work, 2800; INSS is 9 % of 2800, 252; net 2800 + 50 - 252 -
// 300 = 2298. 203: INSS 90 and net 910.
TEST_F(FolhaCompleta, OnlyEmployeesInThePayrollAreListedWithTheirCalculatedPay)
{
    TDMFolhaPagamentoCompleta m(&dono);
    std::array<Decimal, 5> totais{};
    // OnTotais receives the five totals the module computes, caught here for the checks below.
    m.OnTotais = [&](const std::array<Decimal, 5> &t) { totais = t; };
    ASSERT_EQ(recusa([&] { SalvaCompleta(m); }), "");
    QStringList linhas;
    for (m.QIFolha.First(); !m.QIFolha.Eof(); m.QIFolha.Next())
        linhas << m.QIFolha.FieldByName("pardes")->AsString() + " "
                      + m.QIFolha.FieldByName("vlInss")->AsDecimal().toString(2) + " "
                      + m.QIFolha.FieldByName("salarioLiq")->AsDecimal().toString(2);
    EXPECT_EQ(linhas, (QStringList{"BRUNO LIMA 252.00 2298.00", "EDU MATOS 90.00 910.00"}));
    EXPECT_EQ(totais[0], dec("3000"));
    // Index 0 sums the base salaries, 2000 + 1000 = 3000; index 4 sums the nets, 2298 + 910 =
    // 3208.
    EXPECT_EQ(totais[4], dec("3208"));
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', folhaifunparcod, folhaivlsalario, folhaiadiantsalario, "
                      "folhaisalarioliq, folhaivalida, folhaivlvaletranspempregador, folhaivlsalariocivil), ', ' order "
                      "by folhaifunparcod) from folhai"),
              "201 2000 300 2298 S 200 2000, 203 1000 0 910 S 0 1000");
}

// Each non-zero amount becomes a payable on its configured account: 201 has seven, 203 three.
TEST_F(FolhaCompleta, EachEmployeeGetsThePayablesOfItsValuesOnTheConfiguredAccounts)
{
    TDMFolhaPagamentoCompleta m(&dono);
    ASSERT_EQ(recusa([&] { SalvaCompleta(m); }), "");
    ASSERT_EQ(GeraCompleta(m), "");
    // 560 is the employer's 20 % of 2800 and 224 is FGTS at 8 % of 2800; 203 has FGTS 80 and no
    // zero-valued voucher or employer INSS payables.
    EXPECT_EQ(Pagaveis(), "201 2 2298 A E, 201 5 252 A E, 201 6 560 A E, 201 7 200 A E, 201 8 10 A E, 201 9 5 A E, "
                          "201 10 224 A E, 203 2 910 A E, 203 5 90 A E, 203 10 80 A E");
    EXPECT_EQ(noBanco("select count(*) from doc join cde on cdedoccod = doccod where doctipo = 'CPO' and docsta = 'LA'"),
              "10");
    EXPECT_EQ(noBanco("select folhasta from folha"), "G");
    // The March advance, title 900, is tied to payroll 1 here as well.
    EXPECT_EQ(noBanco("select cprfolhacod from cpr where cprcod = 900"), "1");
}

TEST_F(FolhaCompleta, WithApprovalInUseThePayablesWaitWithoutDocuments)
{
    // Turns approval on before saving and generating.
    Autorizacao(true, false, false);
    TDMFolhaPagamentoCompleta m(&dono);
    ASSERT_EQ(recusa([&] { SalvaCompleta(m); }), "");
    ASSERT_EQ(GeraCompleta(m), "");
    // "PP 10": ten payables, and every payable and installment has status P.
    EXPECT_EQ(noBanco("select string_agg(distinct cprsta || cprpgsta, ' ') || ' ' || count(*) from cpr join cprpg on "
                      "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod where cprtipo = 'CPO'"),
              "PP 10");
    // No document is written while the payables wait for approval.
    EXPECT_EQ(noBanco("select count(*) from doc where doctipo = 'CPO'"), "0");
}

// Each case clears one setting and expects a refusal naming it, with nothing written.
TEST_F(FolhaCompleta, AMissingAccountOrCollectionTypeIsNamedAndNothingIsWritten)
{
    TDMFolhaPagamentoCompleta m(&dono);
    ASSERT_EQ(recusa([&] { SalvaCompleta(m); }), "");
    const struct {
        const char *ajuste, *mensagem;
    } casos[] = {
        {"cfcfolhavaempregadorcontacod = 0", "É necessário configurar a conta VA Empregador"},
        {"cfcfolhasalariocontacod = null", "É necessário configurar a conta Salário"},
        {"cfcfolhatccod = 0", "É necessário configurar a uma cobrança para conta Salário"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ajuste);
        // Restores the three settings before each change, so one case's change does not carry into
        // the next.
        tdb.exec(QStringLiteral("update confconta set cfcfolhasalariocontacod = 2, cfcfolhavaempregadorcontacod = 9, "
                                "cfcfolhatccod = 2; update confconta set %1")
                     .arg(QLatin1String(c.ajuste)));
        // A 0 and a null both count as an unconfigured setting.
        EXPECT_EQ(GeraCompleta(m), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Escrito(), "0 0 0 0 A");
    }
}

} // namespace

namespace {

// Types the answer into the one-line question.
kv::ModalAnswer responde(const char *texto)
{
    // Fails the test and leaves the dialog unanswered if the shown dialog is not a QInputDialog;
    // otherwise it types the text and accepts.
    return kv::ModalAnswer::call([texto](QDialog &d) {
        auto *pergunta = qobject_cast<QInputDialog *>(&d);
        ASSERT_NE(pergunta, nullptr);
        pergunta->setTextValue(QString::fromLatin1(texto));
        d.accept();
    });
}

// Runs the simple screen from a proposed payroll through marking, a percentage adjustment, saving,
// generating and printing.
TEST_F(Folha, TheScreenProposesMarksAdjustsSavesAndGeneratesAPayroll)
{
    auto form = std::make_unique<TFormFolhaPagamento>();
    kv::test::showActive(form.get());
    // NovaFolha proposes the description and the due date from month and year.
    form->NovaFolha(3, 2026);
    TDMFolhaPagamento *m = form->DM();
    EXPECT_EQ(m->QFolha.FieldByName("folhades")->AsString(), "Março de 2026");
    EXPECT_EQ(form->EditMes->Text(), "Março");
    // 1 April 2026 is a Wednesday: the 2nd, 3rd, 6th and 7th count.
    EXPECT_EQ(m->QFolha.FieldByName("folhadtvenc")->AsDateTime().date(), QDate(2026, 4, 7));
    // The collection type is not proposed, so it is set before saving.
    m->QFolha.FieldByName("folhatccod")->SetAsInteger(2);

    m->QIFolha.First();
    // Toggles the mark on the current row, 201.
    form->AlternaMarca();
    EXPECT_TRUE(form->LabelMarcados->Caption().startsWith("Marcados: 1"));
    // Column 3 is the salary column, which the prompt names "Salário Base".
    form->DBGridItens->SetSelectedIndex(3);
    {
        kv::ModalScript script;
        script.answer(responde("10"));
        // Shows exactly one input dialog; the scripted answer applies 10 % to the selected column.
        form->AjustePercentual();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "Informe o valor do ajuste em percentual para o campo Salário Base.");
    }
    m->QIFolha.First();
    EXPECT_EQ(m->QIFolha.FieldByName("funfolhasalario")->AsDecimal(), dec("2200"));
    // The label totals marked rows only: 201's 2200, in Brazilian format.
    EXPECT_TRUE(form->LabelMarcados->Caption().contains("Total Salário: 2.200,00"));
    // A discount typed on the marked row lowers the marked net at once.
    m->QIFolha.Edit();
    m->QIFolha.FieldByName("funfolhadesconto")->SetAsDecimal(dec("150"));
    m->QIFolha.Post();
    // The discount rising from 100 to 150 takes 201's net from 2000 to 1950.
    EXPECT_TRUE(form->LabelMarcados->Caption().contains("Total Salário Líquido: 1.950,00"));
    m->QIFolha.Edit();
    // Restores the discount of 100 so the saved net is 2000.
    m->QIFolha.FieldByName("funfolhadesconto")->SetAsDecimal(dec("100"));
    m->QIFolha.Post();

    {
        kv::ModalScript script;
        // Confirms the save question with "&Sim".
        script.press("&Sim");
        form->tbGravar->Click();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // The adjustment reached every row, marked or not: 203 stores 1100 but is not valid.
    EXPECT_EQ(noBanco("select string_agg(folhaifunparcod || ' ' || folhaisalario || ' ' || folhaivalida, ', ' order by "
                      "folhaifunparcod) from folhai"),
              "201 2200 S, 202 0 N, 203 1100 N");
    EXPECT_EQ(form->LabelTotalSalario->Caption(), "Total Salário: 2.200,00");
    EXPECT_EQ(form->LabelTotalSalarioLiq->Caption(), "Total Salário Líquido: 2.000,00");
    // Generation is enabled once the payroll is saved.
    ASSERT_TRUE(form->tbGerar->Enabled());

    kv::ModalScript script;
    // Confirms the generation and closes the success message.
    script.press("&Sim").press("&OK");
    form->tbGerar->Click();
    EXPECT_EQ(corpo(script.last()), "Folha de Pagamento:\"Março de 2026\" gerada com sucesso.");
    EXPECT_EQ(Escrito(), "1 1 1 2 G");
    // A generated payroll can no longer be generated or altered.
    EXPECT_FALSE(form->tbGerar->Enabled());
    EXPECT_FALSE(form->tbAlterar->Enabled());

    // A generated payroll still prints.
    kv::test::VisualizadorFalso visualizador;
    // Prints through the fake viewer, which records the report and parameters, payroll code 1
    // among them.
    form->ToolButton3->Click();
    EXPECT_EQ(visualizador.Argumentos(),
              QStringList({"relatorios/th_folha_pagamento", "VIS", "N", "P_USU=101", "P_FCOD=1"}));
}

// The values of an open payroll are typed into the grid's cells, the keypad's
// point as the decimal comma, and the mark by Space: the typed value counts in
// the employee's pay, the marked totals and the save, in both payrolls.
TEST_F(FolhaCompleta, ValuesTypedIntoTheGridCountInThePayAndTheTotals)
{
    // Focuses the grid, toggles the current row's mark with Space in column 0, types "17" and the
    // keypad point, then "5", and Return saves 17,5. Down moves off the row.
    const auto digitaNaGrade = [](TDBGrid *grade, int coluna) {
        grade->setFocus();
        QCoreApplication::processEvents();
        grade->SetSelectedIndex(0);
        kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        grade->SetSelectedIndex(coluna);
        kv::test::type(QStringLiteral("17"));
        // The keypad point is taken as the decimal comma, giving 17,5 rather than 175.
        kv::test::key(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        kv::test::type(QStringLiteral("5"));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        // Processes events after Return and again after Down so each key has been handled before
        // the next step.
        kv::test::key(Qt::Key_Down);
        QCoreApplication::processEvents();
    };
    // Clicks save and answers its question with "&Sim".
    const auto salva = [](TToolButton *gravar) {
        kv::ModalScript script;
        script.press("&Sim");
        gravar->Click();
    };
    {
        // Bruno's expense allowance of 50 becomes 17,50: 2.598,00 less 32,50.
        auto form = std::make_unique<TFormFolhaPagamentoCompleta>();
        kv::test::showActive(form.get());
        // Code 13 of 2026 has no advances in its November window, so 201's net is 2800 + 50 - 252
        // = 2598.
        form->NovaFolha(13, 2026);
        // Column 11 is the expense allowance; only 201 gets marked, so 203 is saved invalid.
        digitaNaGrade(form->DBGridItens, 11);
        EXPECT_EQ(form->LabelTotalSalarioLiq->Caption(), "Total Salário Líquido: 2.565,50");
        salva(form->tbGravar);
        EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', folhaifunparcod, folhaiajudacusto, folhaisalarioliq, "
                          "folhaivalida), ', ' order by folhaifunparcod) from folhai"),
                  "201 17.5 2565.5 S, 203 0 910 N");
    }
    // Empties the payroll tables before the simple payroll.
    tdb.exec("delete from folhai; delete from folha");
    {
        // The simple payroll: Bruno's discount of 17,50.
        auto form = std::make_unique<TFormFolhaPagamento>();
        kv::test::showActive(form.get());
        form->NovaFolha(3, 2026);
        form->DM()->QFolha.FieldByName("folhatccod")->SetAsInteger(2);
        // Puts 201 current so the Space marks it and the typed value lands on its row.
        form->DM()->QIFolha.First();
        // Column 6 of the simple grid is the discount, stored as folhaidesconto 17.5.
        digitaNaGrade(form->DBGridItens, 6);
        salva(form->tbGravar);
        EXPECT_EQ(noBanco("select concat_ws(' ', folhaifunparcod, folhaidesconto, folhaivalida) from folhai where "
                          "folhaivalida = 'S'"),
                  "201 17.5 S");
    }
}

TEST_F(Folha, PrintingWithoutAPayrollAsksForOne)
{
    auto form = std::make_unique<TFormFolhaPagamentoCompleta>();
    kv::test::showActive(form.get());
    kv::ModalScript script;
    script.press("&OK");
    // With no payroll loaded, printing shows a message asking for one.
    form->ToolButton3->Click();
    EXPECT_EQ(corpo(script.last()), "Informe a folha de pagamento.");
}

// Runs the complete screen for code 13 of 2026 through marking, saving, generating and printing.
TEST_F(FolhaCompleta, TheScreenListsCalculatesSavesAndGeneratesAPayroll)
{
    auto form = std::make_unique<TFormFolhaPagamentoCompleta>();
    kv::test::showActive(form.get());
    // From 1 December 2026, a Tuesday, the 2nd, 3rd, 4th and 7th count.
    form->NovaFolha(13, 2026);
    TDMFolhaPagamentoCompleta *m = form->DM();
    EXPECT_EQ(m->QFolha.FieldByName("folhades")->AsString(), "13º Novembro de 2026");
    // From 1 December 2026, a Tuesday: the 2nd to the 4th and the 7th.
    EXPECT_EQ(m->QFolha.FieldByName("folhadtvenc")->AsDateTime().date(), QDate(2026, 12, 7));
    // Clicking the first column's title marks every row.
    form->DBGridItens->OnTitleClick(form->DBGridItens->Columns(0));
    // 2598 + 910 = 3508, neither having an advance in November 2026.
    EXPECT_EQ(form->LabelTotalSalarioLiq->Caption(), "Total Salário Líquido: 3.508,00");
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->tbGravar->Click();
    }
    EXPECT_EQ(noBanco("select folhames || ' ' || count(*) from folha join folhai on folhaifolhacod = folhacod group by "
                      "folhames"),
              "13 2");
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    form->tbGerar->Click();
    EXPECT_EQ(corpo(script.last()), "Folha de Pagamento:\"13º Novembro de 2026\" gerada com sucesso.");
    // Six payables: net, INSS and FGTS for each of the two; no employer charges or vouchers were
    // typed.
    EXPECT_EQ(noBanco("select count(*) from cpr where cprtipo = 'CPO'"), "6");

    kv::test::VisualizadorFalso visualizador;
    form->ToolButton3->Click();
    // The complete report receives the payroll code as P_FOLHACOD, not P_FCOD.
    EXPECT_EQ(visualizador.Argumentos(),
              QStringList({"relatorios/th_folha_pagamento_completa", "VIS", "N", "P_USU=101", "P_FOLHACOD=1"}));
}

} // namespace
