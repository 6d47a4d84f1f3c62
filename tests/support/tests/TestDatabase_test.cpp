#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::test::TestDatabase;

// The cluster must format numbers the Brazilian way, which the reports' SQL
// relies on through to_char's G and D.
TEST(TestCluster, FormatsNumbersWithBrazilianSeparators)
{
    TestDatabase db;
    EXPECT_EQ(db.scalar("select to_char(1234.5, 'FM9G999D00')"), "1.234,50");
}

TEST(TestCluster, EachTestGetsItsOwnDatabase)
{
    TestDatabase a, b;
    a.exec("create table only_in_a (x int)");
    EXPECT_EQ(a.scalar("select count(*) from pg_class where relname = 'only_in_a'"), "1");
    EXPECT_EQ(b.scalar("select count(*) from pg_class where relname = 'only_in_a'"), "0");
}
