// The report data module's design statements run on the schema: the amount
// due, the days overdue and the amount with interest of the five-argument
// interest routine's row.

#include "finance/receivables/TDMCPRRel.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

struct ModuloRelatorio : ::testing::Test, kv::test::BancoReceber {};

TEST_F(ModuloRelatorio, TheDesignStatementsOpenAndReadTheInterestRow)
{
    Documento(971, "LA", 1, "100");
    tdb.exec("update doc set docdevparcod = 0, docdvenc = current_date - 10, docdpag = current_date, docjurosb = 3, "
             "docdescb = 1, docparc = '1/2' where doccod = 971; insert into par (parcod, pardes) values (0, 'X');"
             "update conf set conf_tx_juros = 3, conf_mora = 2 where confempparcod = 10");
    QObject dono;
    auto *m = new TDMCPRRel(&dono);
    m->QueryDocQui.Open();
    ASSERT_EQ(m->QueryDocQui.RecordCount(), 1);
    // 3 % a month over 30 days, for 10 days: 1.00.
    EXPECT_EQ(m->QueryDocQui.FieldByName("valorfinal_calculado")->AsDecimal().toString(2), "101.00");
    EXPECT_EQ(m->QueryDocQui.FieldByName("montante")->AsDecimal().toString(2), "102.00");
    EXPECT_EQ(m->QueryDocQui.FieldByName("notafiscal")->AsString(), "971-1/2");
    m->QueyDocAb.Open();
    EXPECT_EQ(m->QueyDocAb.RecordCount(), 0);
    EXPECT_EQ(DMCPRRel, m);
}

} // namespace
