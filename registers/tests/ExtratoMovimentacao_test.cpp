// The stock-movement extract of one product over a period.

#include "registers/TFrameFormProConsultaExtratoMovimentacao.h"

#include "core/RotinasDesktop.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Extrato : ::testing::Test, kv::test::BancoDeTela {
    Extrato()
    {
        tdb.exec("insert into par (parcod, parfan) values (101, 'ANA')");
        tdb.exec("insert into pro (procod, prodes) values (100, 'DIPIRONA')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (77, 1, 5, 1234, '1')");
        // Of the seven movements of product 100, only 1, 2 and 5 are read for company 1 in March:
        // 3 has species X, 4 belongs to company 2, 7 lies one second before the period and 6 at
        // midnight after it, while 5 at 23:59 on the 31st is still inside.
        tdb.exec(R"(insert into estmv (estmvcod, estmvempparcod, estmvprocod, estmvnatcod, estmvesp, estmvqtde,
                        estmvuvemult, estmvestqtde, estmvdoccod, estmvhistorico, estmvcadusuparcod, estmvcadhorario)
                    values
                    (1, 1, 100, 'E', 'G',  10, 1, 5,  55, 'LANCAMENTO ENTRADA DE MERCADORIA', 101, '2024-03-01 10:00'),
                    (2, 1, 100, 'S', 'GC',  2, 3, 15, 77, 'FATURAMENTO PEDIDO DE VENDA', 101, '2024-03-10 08:00'),
                    (3, 1, 100, 'E', 'X',  50, 1, 9,  0,  'OUTRA ESPECIE', 101, '2024-03-11 08:00'),
                    (4, 2, 100, 'E', 'G',  50, 1, 9,  0,  'OUTRA EMPRESA', 101, '2024-03-11 08:00'),
                    (5, 1, 100, 'S', 'G',   1, 1, 9,  8,  'LANCAMENTO DE CONTAGEM DE ESTOQUE', 101, '2024-03-31 23:59:00'),
                    (6, 1, 100, 'E', 'G',   4, 1, 8,  0,  'DIA SEGUINTE', 101, '2024-04-01 00:00:00'),
                    (7, 1, 100, 'E', 'G',   4, 1, 1,  0,  'DIA ANTERIOR', 101, '2024-02-29 23:59:59'))");
        // Company 1, product 100 and the period 1 to 31 March 2024 are set before any test reads.
        CodigoEmpresa = 1;
        frame.CodigoProduto = 100;
        frame.DTPEstIni->SetDate(QDate(2024, 3, 1));
        frame.DTPEstFim->SetDate(QDate(2024, 3, 31));
    }
    // The company code and the print hook are shared by every test, so they are put back here for
    // the next one.
    ~Extrato() override
    {
        CodigoEmpresa = 0;
        kv::MostraGerenciadorImpressao = nullptr;
    }
    TFrameFormProConsultaExtratoMovimentacao frame;
};

TEST_F(Extrato, RowsAndTotalsOfThePeriod)
{
    frame.bbSelAb->Click();
    TQuery &q = frame.QueryEstMv;
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (const char *c : {"estmvcod", "doccod", "qtdeantesmov", "natureza", "qtdemov", "qtdedepoismov"})
            l << q.FieldByName(c)->AsString();
        linhas << l.join('|');
    }
    // Traced: row 1 starts at stock 5 and adds 10 × 1 to reach 15; row 2 takes 2 × 3 = 6 units, 15
    // to 9, its document 77 shown as invoice number 1234; row 5, the stock count, takes 1, 9 to 8,
    // its document 8 shown under the inventory label.
    EXPECT_EQ(linhas, QStringList({"1|NF: 55|5|Entrou|10|15", "2|NF: 1234|15|Saiu|6|9",
                                   "5|Inventário: 8|9|Saiu|1|8"}));
    // The opening balance is the first row's stock before it (5), entries 10, exits 6 + 1 = 7, and
    // the balance the last row's stock after it (8).
    EXPECT_EQ(frame.lbSaldoInicial->Caption(), "Saldo inicial: 5,00");
    EXPECT_EQ(frame.lbEntrada->Caption(), "Entrada: 10,00");
    EXPECT_EQ(frame.lbSaida->Caption(), "Saída: 7,00");
    EXPECT_EQ(frame.lbSaldoFinal->Caption(), "Saldo: 8,00");

}

// A period without movements holds the stock as it stood then, not 0: the
// stock before the first movement after the period, or today's stock when
// nothing moved since.
TEST_F(Extrato, APeriodWithoutMovementsShowsTheStockItHeld)
{
    // Moves the movement code sequence to 100, past the fixture's codes 1 to 7, and gives the
    // product a current stock of 12 through the test function.
    tdb.exec("select setval('estmv_estmvcod_seq', 100); insert into est (estempparcod, estprocod) values (1, 100);"
             "select teste_estoque(1, 100, 'estqtde', 12)");
    const QDate hoje = QDate::currentDate();
    struct Caso {
        QDate de, ate;
        const char *saldo;
    } casos[] = {
        {QDate(2024, 3, 15), QDate(2024, 3, 20), "9,00"},
        {hoje.addDays(1), hoje.addDays(30), "12,00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.de.toString(Qt::ISODate).toStdString());
        frame.DTPEstIni->SetDate(c.de);
        frame.DTPEstFim->SetDate(c.ate);
        frame.bbSelAb->Click();
        EXPECT_TRUE(frame.QueryEstMv.IsEmpty());
        EXPECT_EQ(frame.lbSaldoInicial->Caption(), QStringLiteral("Saldo inicial: ") + c.saldo);
        EXPECT_EQ(frame.lbEntrada->Caption() + " " + frame.lbSaida->Caption(), "Entrada: 0,00 Saída: 0,00");
        EXPECT_EQ(frame.lbSaldoFinal->Caption(), QStringLiteral("Saldo: ") + c.saldo);
    }
}

TEST_F(Extrato, NoProductChosenReadsNothing)
{
    frame.CodigoProduto = 0;
    kv::ModalScript script;
    script.press("OK");
    frame.bbSelAb->Click();
    // section(..., 1) drops the message's first line and keeps the text after it; flags 4 is the
    // dialog kind the script recorded, and the query is never opened.
    EXPECT_EQ(script.last().text.section('\n', 1), "Selecione o produto no botão 'Buscar'. ");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_FALSE(frame.QueryEstMv.Active());
}

TEST_F(Extrato, PrintHandsTheReportAndItsParametersToThePrintManager)
{
    QStringList chamadas;
    kv::MostraGerenciadorImpressao = [&](const QString &relatorio, const QString &parametros) {
        chamadas << relatorio + ' ' + parametros;
    };
    frame.bbImprExtPro->Click();
    // The dates go out as day/month/year from the two pickers, beside company 1 and product 100.
    EXPECT_EQ(chamadas, QStringList{"EXTRATO_PRODUTO P_EMP=1&P_DTDE=01/03/2024&P_DTATE=31/03/2024&P_PRO=100"});
}

} // namespace
