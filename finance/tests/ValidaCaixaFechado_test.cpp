// The closed-day rule of the settlement: which posting dates a register
// takes, the two-line refusal with both dates, and the missing register
// refused before the database is asked.

#include "finance/receivables/ValidaCaixaFechado.h"

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TDatabase.h"

#include <gtest/gtest.h>

namespace {

struct CaixaFechado : ::testing::Test, kv::test::BancoCaixa {
    CaixaFechado() { tdb.exec("insert into cx (cxempparcod, cxcod, cxdes, cxsta) values (10, 4, 'CAIXA NOVO', 'A')"); }
};

QDateTime momentoCf(const char *texto)
{
    return QDateTime::fromString(QString::fromLatin1(texto), QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST_F(CaixaFechado, PostsOnlyOnDaysAfterTheRegistersLastClosing)
{
    const struct {
        const char *caso;
        int caixa;
        const char *lancamento;
        const char *fechamento;  // the refusal's closing day; null when the posting passes
    } casos[] = {
        {"late on the day closed last", 1, "2026-03-10 23:59", "10/03/2026"},
        {"the next day at midnight", 1, "2026-03-11 00:00", nullptr},
        {"an earlier day of a register closed later", 2, "2026-03-15 08:00", "20/03/2026"},
        {"a register never closed", 4, "2020-01-01 08:00", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QDateTime lancamento = momentoCf(c.lancamento);
        try {
            ValidaCaixaFechado(c.caixa, lancamento);
            EXPECT_EQ(c.fechamento, nullptr);
        } catch (const TExcecaoCaixaFechado &e) {
            ASSERT_NE(c.fechamento, nullptr) << e.Message().toStdString();
            // The closing first, then the posting, each on its own line.
            EXPECT_EQ(e.Message(), QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo "
                                                  "Fechamento:%1\r\nData Lançamento  :%2")
                                       .arg(QLatin1String(c.fechamento), lancamento.toString(u"dd/MM/yyyy")));
            EXPECT_EQ(e.DataUltimoFechamento().toString(u"dd/MM/yyyy"), QLatin1String(c.fechamento));
            EXPECT_EQ(e.DataLancamento(), lancamento);
        }
    }
}

TEST_F(CaixaFechado, NoRegisterIsRefusedBeforeAnyQuery)
{
    // A database that is not connected: any statement would fail otherwise.
    TDatabase desligado;
    vuzov = &desligado;
    for (const int caixa : {0, -1}) {
        try {
            ValidaCaixaFechado(caixa, momentoCf("2026-03-25 10:00"));
            ADD_FAILURE() << "register " << caixa << " passed";
        } catch (const TExcecaoCaixaFechado &) {
            ADD_FAILURE() << "register " << caixa << " refused as closed";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Informe o Caixa."));
        }
    }
    vuzov = &db;
}

} // namespace
