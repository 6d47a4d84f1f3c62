// The cash flow: both pivots compared cell by cell with a month's fixture
// (a 30-day month, so the last day column holds only the running rows), the
// captions and the titles that mark today, the painting of each kind of
// row and the export's file name.

#include "finance/payables/FluxoCaixa.h"
#include "finance/payables/TFormFluxoCaixa.h"

#include "core/RotinasDesktop.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/RelogioServidor.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// April 2026 has entries of 200 and 100 and exits of 50 and 30 across both registers. These sit on
// an opening built from the December and March entries, plus one open receivable.
struct FluxoCaixa : ::testing::Test, kv::test::BancoCaixa {
    FluxoCaixa()
    {
        // Before the year, before the month, and April 2026 (30 days).
        Movimento(1, 1, "BR", 1, "1000.00", "2025-12-15");
        Movimento(2, 1, "BR", 1, "500.00", "2026-03-20");
        Movimento(3, 1, "BR", 1, "200.00", "2026-04-02");
        Movimento(4, 1, "BP", 2, "50.00", "2026-04-02");
        Movimento(5, 2, "BR", 1, "100.00", "2026-04-05");
        Movimento(6, 2, "BP", 2, "30.00", "2026-04-30");
        // An open receivable overdue since the 3rd.
        tdb.exec("insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, doc_conta_id) values "
                 "(10, 1, 'CR', 'AB', '2026-04-03', 70.00, 1)");
    }
    std::unique_ptr<TFormFluxoCaixa> abre(const char *momento)
    {
        // The server clock is fixed before the form is built and shown, so the month, the year and
        // the column marked as today follow `momento`.
        kv::test::FixaRelogio(tdb, QString::fromLatin1(momento));
        auto form = std::make_unique<TFormFluxoCaixa>();
        kv::test::showActive(form.get());
        return form;
    }
    // Each row as "descricao: v1 v2 ...", an empty cell as "-".
    static QStringList tabela(TQuery &q, int colunas)
    {
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList celulas;
            for (int k = 1; k <= colunas; ++k) {
                const TField *f = q.FieldByName(QStringLiteral("vl_%1").arg(k, 2, 10, QLatin1Char('0')));
                celulas << (f->IsNull() ? QStringLiteral("-") : QString::number(f->AsFloat(), 'f', 0));
            }
            linhas << q.FieldByName(QStringLiteral("descricao"))->AsString() + QStringLiteral(": ")
                          + celulas.join(u' ');
        }
        return linhas;
    }
    // "a*n" repeats the cell a n times.
    static QString celulas(std::initializer_list<const char *> partes)
    {
        QStringList saida;
        for (const char *p : partes) {
            const QStringList par = QString::fromLatin1(p).split(u'*');
            for (int i = 0; i < (par.size() > 1 ? par[1].toInt() : 1); ++i)
                saida << par[0];
        }
        return saida.join(u' ');
    }
};

TEST_F(FluxoCaixa, DailyPivotOfAThirtyDayMonthMatchesTheGoldenTable)
{
    auto form = abre("2026-04-10 12:00:00-03");
    const QStringList esperado = {
        // Opening 1500 (both earlier movements); the day's own net enters
        // from the next day on.
        "SALDO INICIAL: " + celulas({"1500*2", "1650*3", "1750*25", "1720"}),
        "VENDAS: " + celulas({"-", "200", "-*2", "100", "-*26"}),
        "TOTAL DAS ENTRADAS: " + celulas({"-", "200", "-*2", "100", "-*26"}),
        "ALUGUEL: " + celulas({"-", "50", "-*27", "30", "-"}),
        "TOTAL DAS SAIDAS: " + celulas({"-", "50", "-*27", "30", "-"}),
        // The overdue 70 of the 3rd enters neither balance.
        "SALDO OPERACIONAL (E-S): " + celulas({"-", "150", "-*2", "100", "-*24", "-30", "-"}),
        "SALDO ACUMULADO (SALDO+E-S): " + celulas({"1500", "1650*3", "1750*25", "1720*2"}),
        "INADIMPLENTES: " + celulas({"-*2", "70", "-*28"}),
        "ACUMULADO INADIMPLENTE: " + celulas({"0*2", "70*29"}),
    };
    // 31 columns are read even for April, so the last one holds only the running rows.
    const QStringList obtido = tabela(form->QDiaria, 31);
    // Stops on a row-count mismatch before the indexed loop can run past the shorter list.
    ASSERT_EQ(obtido.size(), esperado.size()) << obtido.join('\n').toStdString();
    for (int i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(obtido[i], esperado[i]) << "row " << i;
    // Row kinds in display order.
    QStringList tipos;
    for (form->QDiaria.First(); !form->QDiaria.Eof(); form->QDiaria.Next())
        tipos << form->QDiaria.FieldByName("tipo")->AsString();
    EXPECT_EQ(tipos, QStringList({"SALDO_INICIAL", "ENTRADA", "TOTAL_ENTRADA", "SAIDA", "TOTAL_SAIDA",
                                  "SALDO_OPERACIONAL", "SALDO_ACUMULADO", "TOTAL_INADIMPLENTE",
                                  "ACUMULADO_INADIMPLENTE"}));
}

TEST_F(FluxoCaixa, MonthlyPivotOfTheYearMatchesTheGoldenTable)
{
    auto form = abre("2026-04-10 12:00:00-03");
    const QStringList esperado = {
        "SALDO INICIAL: " + celulas({"1000*3", "1500", "1720*8"}),
        "VENDAS: " + celulas({"-*2", "500", "300", "-*8"}),
        "TOTAL DAS ENTRADAS: " + celulas({"-*2", "500", "300", "-*8"}),
        "ALUGUEL: " + celulas({"-*3", "80", "-*8"}),
        "TOTAL DAS SAIDAS: " + celulas({"-*3", "80", "-*8"}),
        "SALDO OPERACIONAL (E-S): " + celulas({"-*2", "500", "220", "-*8"}),
        "SALDO ACUMULADO (SALDO+E-S): " + celulas({"1000*2", "1500", "1720*9"}),
        "INADIMPLENTES: " + celulas({"-*3", "70", "-*8"}),
        "ACUMULADO INADIMPLENTE: " + celulas({"0*3", "70*9"}),
    };
    EXPECT_EQ(tabela(form->QMensal, 12), esperado);
}

TEST_F(FluxoCaixa, CaptionsAndTitlesMarkTodayAndMonthsHaveNoAccents)
{
    // Months carry no cedilla ("marco"). Today's month is in lowercase with "(hoje)" and no space,
    // other months start with a capital, and today's day column reads "NN (hoje)". Indices start
    // at zero, so day 15 is column 14 and March is column 2.
    const struct {
        const char *momento, *diario, *mensal, *dia, *mes, *marco;
        int indiceDia, indiceMes;
    } casos[] = {
        {"2026-03-15 09:00:00-03", "Diário - Mês de marco de 2026", "Mensal - Ano de 2026", "15 (hoje)",
         "marco(hoje)", "marco(hoje)", 14, 2},
        {"2026-04-10 12:00:00-03", "Diário - Mês de abril de 2026", "Mensal - Ano de 2026", "10 (hoje)",
         "abril(hoje)", "Marco", 9, 3},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.momento);
        auto form = abre(c.momento);
        EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
        EXPECT_EQ(form->TabDiario->Caption(), QString::fromUtf8(c.diario));
        EXPECT_EQ(form->TabMensal->Caption(), QString::fromUtf8(c.mensal));
        EXPECT_EQ(form->DBGridDias->Columns(c.indiceDia)->Title()->Caption(), c.dia);
        EXPECT_EQ(form->DBGridDias->Columns(0)->Title()->Caption(), "1");
        EXPECT_EQ(form->DBGridMeses->Columns(c.indiceMes)->Title()->Caption(), c.mes);
        EXPECT_EQ(form->DBGridMeses->Columns(2)->Title()->Caption(), c.marco);
        EXPECT_EQ(form->DBGridMeses->Columns(0)->Title()->Caption(), "Janeiro");
    }
}

TEST_F(FluxoCaixa, RightArrowLeavesTheDescriptionForTheNextValueColumnAndLeftStays)
{
    auto form = abre("2026-04-10 12:00:00-03");
    const struct {
        TDBGrid *descricao, *valores;
        int aba;
    } abas[] = {{form->DBGridDescricaoDias, form->DBGridDias, 0}, {form->DBGridDescricaoMeses, form->DBGridMeses, 1}};
    // In both tabs Left keeps the focus and the selected value column. Right moves the focus to
    // the values and one column on, from 3 to 4.
    for (const auto &a : abas) {
        SCOPED_TRACE(a.aba);
        form->PageControl1->SetActivePageIndex(a.aba);
        a.valores->SetSelectedIndex(3);
        a.descricao->SetFocus();
        // Lets the focus change be processed before the keys are sent.
        QCoreApplication::processEvents();
        kv::test::key(Qt::Key_Left, Qt::NoModifier, {}, a.descricao);
        EXPECT_TRUE(a.descricao->hasFocus());
        EXPECT_EQ(a.valores->SelectedIndex(), 3);
        kv::test::key(Qt::Key_Right, Qt::NoModifier, {}, a.descricao);
        EXPECT_TRUE(a.valores->hasFocus());
        EXPECT_EQ(a.valores->SelectedIndex(), 4);
        // From the last column the values stay on it.
        a.valores->SetSelectedIndex(a.valores->ColumnCount() - 1);
        a.descricao->SetFocus();
        kv::test::key(Qt::Key_Right, Qt::NoModifier, {}, a.descricao);
        // At the last column, Right does not move past it.
        EXPECT_EQ(a.valores->SelectedIndex(), a.valores->ColumnCount() - 1);
    }
}

TEST(FluxoCaixaRegras, EachKindOfRowIsPaintedAsTheTabAsks)
{
    using kv::PeriodoFluxo;
    const TColor verde = 0x008000, verdeClaro = 0xBBEEBB, vermelhoClaro = 0xBBBBFF, azulClaro = 0xF0CAA6;
    const struct {
        PeriodoFluxo periodo;
        const char *tipo;
        bool hoje;
        TColor fundo, fonte;
        bool negrito;
    } casos[] = {
        {PeriodoFluxo::Diario, "SALDO_INICIAL", false, verde, clWhite, true},
        {PeriodoFluxo::Mensal, "SALDO_ACUMULADO", true, verde, clWhite, true},
        {PeriodoFluxo::Diario, "SALDO_OPERACIONAL", false, verdeClaro, clBlack, false},
        {PeriodoFluxo::Diario, "TOTAL_SAIDA", false, vermelhoClaro, clBlack, false},
        {PeriodoFluxo::Mensal, "TOTAL_SAIDA", false, verdeClaro, clBlack, false},
        {PeriodoFluxo::Mensal, "TOTAL_INADIMPLENTE", false, vermelhoClaro, clBlack, false},
        {PeriodoFluxo::Diario, "ACUMULADO_INADIMPLENTE", false, vermelhoClaro, clBlack, true},
        {PeriodoFluxo::Diario, "ENTRADA", false, clInfoBk, clBlack, false},
        {PeriodoFluxo::Mensal, "SAIDA", true, azulClaro, clBlack, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        const kv::EstiloFluxo e = kv::EstiloLinhaFluxo(c.periodo, QString::fromLatin1(c.tipo), c.hoje);
        EXPECT_EQ(e.fundo, c.fundo);
        EXPECT_EQ(e.fonte, c.fonte);
        EXPECT_EQ(e.negrito, c.negrito);
    }
}

TEST(FluxoCaixaRegras, ExportFileNameNamesThePivotAndTheMoment)
{
    const QDateTime momento(QDate(2026, 3, 5), QTime(14, 7, 9));
    // The name is "Fluxo de Caixa" with the pivot's word, then the moment as dd-MM-yyyy HHmmss. It
    // sits inside the desktop folder and has no extension.
    EXPECT_EQ(kv::ArquivoExportacaoFluxo(kv::PeriodoFluxo::Diario, momento),
              QDir(PastaDesktop()).filePath(QString::fromUtf8("Fluxo de Caixa Diário 05-03-2026 140709")));
    EXPECT_EQ(kv::ArquivoExportacaoFluxo(kv::PeriodoFluxo::Mensal, momento),
              QDir(PastaDesktop()).filePath(QStringLiteral("Fluxo de Caixa Mensal 05-03-2026 140709")));
}

} // namespace
