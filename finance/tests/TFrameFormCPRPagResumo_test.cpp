// The payables summary on its page of the payables screen: open against
// paid payables of the window, by key, in the grid over the shared summary
// query, the chart and the totals line.

#include "finance/payables/TFrameFormCPRPagResumo.h"

#include "finance/payables/TFormCPRPag.h"
#include "finance/receivables/TDMCPRRel.h"
#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AjustesSessao.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>

#include <gtest/gtest.h>

namespace {

struct ResumoPagar : ::testing::Test, kv::test::BancoPagar {
    // Within March 2026 only 901 and 902 are paid payables of partner 30: 903 belongs to partner
    // 31, 904 is a receivable and 905 is still open with a May due date, so every grouping below
    // sums just those two.
    ResumoPagar()
    {
        // Payables of supplier 30 paid in March (one with interest and
        // discount), one of another partner, and a receivable.
        tdb.exec(R"(insert into par (parcod, pardes) values (31, 'OUTRO');
                    insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docjurosb, docdescb, doctccod,
                                     docsta, docdvenc, docdbai) values
                      (10, 901, 'CPF', 30, 100, 5, 2, 1, 'BA', '2026-01-10', '2026-03-05 10:00'),
                      (10, 902, 'CPO', 30, 50, 0, 0, 2, 'BA', '2026-03-06', '2026-03-06 11:00'),
                      (10, 903, 'CPO', 31, 70, 0, 0, 2, 'BA', '2026-03-06', '2026-03-06 11:00'),
                      (10, 904, 'CRC', 30, 900, 0, 0, 1, 'BA', '2026-03-06', '2026-03-06 11:00'),
                      (10, 905, 'CPF', 30, 40, 0, 0, 1, 'LA', '2026-05-06', null);)");
    }

    // Returns the screen that owns the summary frame, with the window set to March 2026 and
    // partner 30; each test still has to choose the grouping and click select.
    std::unique_ptr<TFormCPRPag> Tela()
    {
        auto f = std::make_unique<TFormCPRPag>();
        f->Show();
        auto *r = f->FrameResumo;
        r->DtiResI->SetDate(QDate(2026, 3, 1));
        r->DtiResF->SetDate(QDate(2026, 3, 31));
        r->EditResParCod->SetText("30");
        return f;
    }

    // Flattens a dataset into one string: each record's fields joined by spaces, records joined by
    // " | ". An empty dataset gives an empty string, and the cursor ends past the last record.
    static QString Linhas(TDataSet &q)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields()[i]->AsString();
            l << c.join(u' ');
        }
        return l.join(u" | ");
    }
};

TEST_F(ResumoPagar, AWindowOfOnlyPaidPayablesShowsNothingOpenAndOneQuitadosBar)
{
    auto f = Tela();
    auto *r = f->FrameResumo;
    struct Caso {
        int agrupar;
        const char *linhas;
    };
    // Each row holds the key columns, then the open total, then the paid total. 901 counts as 103
    // (100 + 5 interest - 2 discount, paid on the 5th) and 902 as 50 (paid on the 6th), so
    // grouping 2 merges them into one month of 153.
    const Caso casos[] = {
        {0, "1 DINHEIRO 0 103 | 2 BOLETO BANCO 0 50"},
        {2, "2026 3 0 153"},
        {1, "2026 3 5 0 103 | 2026 3 6 0 50"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.agrupar);
        r->ComboResAgrupar->SetItemIndex(c.agrupar);
        r->bbResSelClick();
        EXPECT_EQ(Linhas(DMCPRRel->QRes), c.linhas);
        // Whatever the grouping, the chart has one series with one bar set, and that set's first
        // value is the whole 153 paid.
        const auto series = r->DBChart1->chart()->series();
        ASSERT_EQ(series.size(), 1);
        const auto barras = static_cast<QBarSeries *>(series[0])->barSets();
        ASSERT_EQ(barras.size(), 1);
        EXPECT_EQ(barras[0]->label(), "QUITADOS");
        EXPECT_EQ(barras[0]->at(0), 153.0);
        // The record count comes from the expected rows: two rows separated by "|" give 2, and the
        // single month row gives 1.
        EXPECT_EQ(r->Label30->Caption(), QStringLiteral("Total de Resgistros: %1         Total em Aberto: 0,00        "
                                                        "Total Pago: 153,00")
                                             .arg(QString::fromLatin1(c.linhas).count(u'|') + 1));
    }
}

} // namespace
