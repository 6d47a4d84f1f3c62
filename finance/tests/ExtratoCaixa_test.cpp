// The cash statement's statements against the database: the balance each
// register opens its day with and the running balance after each movement,
// the totals, the filters (the amount filter only with both bounds, the
// cost centre left out of the summaries, codes that are no numbers
// refused), the summaries and the report parameters.

#include "finance/cash/ExtratoCaixa.h"

#include "core/TRelatorioJasper.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the movements built here. `q` is the single query that `extrato` and
// `resumo` open, so `totais` and the field reads after them see whichever statement was opened
// last.
struct ExtratoSql : ::testing::Test, kv::test::BancoCaixa {
    ExtratoSql()
    {
        q.SetDatabase(&db);
        // Centres 7 and 8 are the ones given below to movements 402 and 405 (centre 7) and 403
        // (centre 8).
        tdb.exec("insert into centro_custo (cc_id, cc_descricao) values (7, 'LOJA'), (8, 'ADMINISTRATIVO')");
        // Register 1: 100,00 in on 09/03 and 30,00 out on 10/03 before the
        // period; 50,00 in and 20,00 out on 11/03; nothing on 12/03; 10,00
        // and 5,00 in on 13/03, the higher code first in the table.
        Movimento(400, 1, "BR", 1, "100", "2026-03-09");
        Movimento(401, 1, "BP", 2, "30", "2026-03-10");
        Movimento(402, 1, "BR", 1, "50", "2026-03-11");
        Movimento(403, 1, "BP", 2, "20", "2026-03-11");
        Movimento(405, 1, "BR", 1, "10", "2026-03-13");
        Movimento(404, 1, "BR", 3, "5", "2026-03-13");
        // Reversed: counts nowhere.
        Movimento(406, 1, "BR", 1, "999", "2026-03-12");
        // Status X marks 406 as reversed. If it counted, the 999,00 of 12/03 would lift the
        // opening of 13/03 from 100,00 to 1099,00.
        tdb.exec("update cxmv set cxmvsta = 'X' where cxmvcod = 406");
        // Register 2: 40,00 in on 08/03 and 15,00 out on 11/03.
        Movimento(410, 2, "BR", 1, "40", "2026-03-08");
        Movimento(411, 2, "BP", 2, "15", "2026-03-11");
        // 404 keeps no centre, so it shows under an empty key in the cost-centre summary.
        tdb.exec("update cxmv set cxmv_cc_id = 7 where cxmvcod in (402, 405); "
                 "update cxmv set cxmv_cc_id = 8 where cxmvcod = 403");
    }

    // The period is 11/03 to 13/03 and the register code is given as text, so tests can pass
    // "VÁRIOS" with a list, or an empty code.
    kv::FiltroExtrato filtro(const char *caixa = "1") const
    {
        kv::FiltroExtrato f;
        f.inicio = QDate(2026, 3, 11);
        f.fim = QDate(2026, 3, 13);
        f.caixa.codigo = QString::fromUtf8(caixa);
        return f;
    }
    // day|movement|day's opening|running balance, one row each.
    QStringList extrato(const kv::FiltroExtrato &f)
    {
        QVariantList valores;
        const QString sql = kv::SqlExtrato(f, valores);
        kv::AbreComValores(q, sql, valores);
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName("cxmv_d_conc")->AsDate().toString("dd") + "|" +
                          q.FieldByName("cxmvcod")->AsString() + "|" +
                          q.FieldByName("fretsaldovlsaldo")->AsDecimal().toString(2) + "|" +
                          q.FieldByName("acumulado")->AsDecimal().toString(2);
        return linhas;
    }
    // entries|exits|final balance of the first row.
    QString totais()
    {
        q.First();
        return q.FieldByName("t_entrada")->AsDecimal().toString(2) + "|" +
               q.FieldByName("t_saida")->AsDecimal().toString(2) + "|" +
               q.FieldByName("t_acumulado")->AsDecimal().toString(2);
    }
    // The group key is read as the first column whatever its name, since each summary kind groups
    // by a different field.
    QStringList resumo(kv::ResumoExtrato r, const kv::FiltroExtrato &f)
    {
        QVariantList valores;
        const QString sql = kv::SqlResumoExtrato(r, f, valores);
        kv::AbreComValores(q, sql, valores);
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.Fields()[0]->AsString() + "|" + q.FieldByName("credito")->AsDecimal().toString(2) + "|" +
                          q.FieldByName("debito")->AsDecimal().toString(2) + "|" +
                          q.FieldByName("diferenca")->AsDecimal().toString(2);
        return linhas;
    }

    TQuery q;
};

TEST_F(ExtratoSql, EachDayRunsFromItsOwnOpeningBalanceInMovementCodeOrder)
{
    // Day 11 opens at 70,00 (100 in minus 30 out before the period); 402 adds 50 to reach 120 and
    // 403 takes 20 to leave 100. Day 12 has no row, and day 13 opens at that 100. Then 404 (+5)
    // and 405 (+10) reach 115, listed by code although 405 was inserted first.
    EXPECT_EQ(extrato(filtro()), (QStringList{"11|402|70.00|120.00", "11|403|70.00|100.00", "13|404|100.00|105.00",
                                              "13|405|100.00|115.00"}));
    // Entries are 50 + 5 + 10 = 65 and exits are 20, and the final balance of 115 matches the last
    // running value.
    EXPECT_EQ(totais(), "65.00|20.00|115.00");
    // `q` still stands on the first row that `totais` moved to, which holds register 1's name with
    // its code appended.
    EXPECT_EQ(q.FieldByName("cxmv_cx_des")->AsString(), "CAIXA LOJA (Cód:1)");
}

TEST_F(ExtratoSql, ByPostingDateAMovementKeepsTheOpeningOfItsReconciliationDay)
{
    // Posted on 12/03, reconciled on 14/03; posted on 10/03, reconciled on 11/03.
    Movimento(407, 1, "BR", 1, "8", "2026-03-14");
    ReescreveHistorico("update cxmv set cxmvdlanc = '2026-03-12 09:00' where cxmvcod = 407; "
             "update cxmv set cxmvdlanc = '2026-03-10 09:00' where cxmvcod = 403");
    kv::FiltroExtrato f = filtro();
    f.porLancamento = true;
    // By posting date 403 (posted 10/03) drops out, yet day 13 still opens at 100, the balance
    // counting it by its reconciliation on 11/03. 407 (posted 12/03) shows under its
    // reconciliation day 14, opening at 115 and reaching 123.
    EXPECT_EQ(extrato(f), (QStringList{"11|402|70.00|120.00", "13|404|100.00|105.00", "13|405|100.00|115.00",
                                       "14|407|115.00|123.00"}));
}

TEST_F(ExtratoSql, SeveralRegistersRunEachFromItsOwnBalance)
{
    kv::FiltroExtrato f = filtro("VÁRIOS");
    f.caixa.lista = "1,2";
    // Register 2 opens day 11 at 40 (its 08/03 entry) and 411 takes it to 25. The rows go by day
    // and then by code, with the registers mixed, and each register runs on its own balance.
    EXPECT_EQ(extrato(f), (QStringList{"11|402|70.00|120.00", "11|403|70.00|100.00", "11|411|40.00|25.00",
                                       "13|404|100.00|105.00", "13|405|100.00|115.00"}));
    // No register: every one.
    EXPECT_EQ(extrato(filtro("")).size(), 5);
}

TEST_F(ExtratoSql, FiltersNarrowTheStatementAsTyped)
{
    // Gives 405 the document that the LIKE case below looks for.
    tdb.exec("update cxmv set cxmvnumdoc = 'NF-77' where cxmvcod = 405");
    // The amount bounds are inclusive: 10 to 20,00 keeps 403 (20) and 405 (10) and drops 402 (50)
    // and 404 (5). "1.000,00" reads as a thousand, so the range 0 to it keeps all four. Company 20
    // has none of these movements.
    const struct {
        const char *caso;
        std::function<void(kv::FiltroExtrato &)> ajusta;
        QStringList movimentos;
    } casos[] = {
        {"both amount bounds", [](kv::FiltroExtrato &f) { f.valorDe = "10"; f.valorAte = "20,00"; }, {"403", "405"}},
        {"only the lower bound is ignored", [](kv::FiltroExtrato &f) { f.valorDe = "10"; },
         {"402", "403", "404", "405"}},
        {"only the upper bound is ignored", [](kv::FiltroExtrato &f) { f.valorAte = "10"; },
         {"402", "403", "404", "405"}},
        {"an upper bound with thousands points reads as typed", [](kv::FiltroExtrato &f) { f.valorDe = "0"; f.valorAte = "1.000,00"; },
         {"402", "403", "404", "405"}},
        {"document as a LIKE pattern", [](kv::FiltroExtrato &f) { f.documento = "NF-%"; }, {"405"}},
        {"account", [](kv::FiltroExtrato &f) { f.conta.codigo = "3"; }, {"404"}},
        {"cost centres", [](kv::FiltroExtrato &f) { f.centroCusto = {"VÁRIOS", "7,8"}; }, {"402", "403", "405"}},
        {"company", [](kv::FiltroExtrato &f) { f.empresa.codigo = "20"; }, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Every case starts from a fresh filter, so no case's fields carry into the next.
        kv::FiltroExtrato f = filtro();
        c.ajusta(f);
        QStringList movimentos;
        for (const QString &l : extrato(f))
            movimentos << l.section('|', 1, 1);
        EXPECT_EQ(movimentos, c.movimentos);
    }
}

TEST_F(ExtratoSql, ACodeOrAnAmountThatIsNoNumberIsRefusedNamingItsField)
{
    // Each case must throw from `SqlExtrato` itself, before any statement is opened, and the
    // message must carry the field's label.
    const struct {
        std::function<void(kv::FiltroExtrato &)> ajusta;
        const char *mensagem;
    } casos[] = {
        {[](kv::FiltroExtrato &f) { f.caixa.codigo = "1 or 1=1"; }, "Valor inválido para o campo \"Caixa\"."},
        {[](kv::FiltroExtrato &f) { f.caixa = {"VÁRIOS", "1,2);drop table cx;--"}; },
         "Valor inválido para o campo \"Caixa\"."},
        {[](kv::FiltroExtrato &f) { f.parceiro.codigo = "x"; }, "Valor inválido para o campo \"Parceiro\"."},
        {[](kv::FiltroExtrato &f) {
             f.valorDe = "0";
             f.valorAte = "1,5.3";
         },
         "Valor inválido para o campo \"Valor do Movimento\"."},
        {[](kv::FiltroExtrato &f) {
             f.valorDe = "10+5";
             f.valorAte = "20";
         },
         "Valor inválido para o campo \"Valor do Movimento\"."},
    };
    for (const auto &c : casos) {
        kv::FiltroExtrato f = filtro();
        c.ajusta(f);
        QVariantList valores;
        try {
            kv::SqlExtrato(f, valores);
            // Reached only when `SqlExtrato` returned instead of throwing; the failure reports the
            // message that was expected.
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    // The register table still holds its three rows, so the text put into the register list never
    // ran as SQL.
    EXPECT_EQ(noBanco("select count(*) from cx"), "3");
}

TEST_F(ExtratoSql, SummariesKeepTheReconciliationDateAndIgnoreTheCostCentre)
{
    // The centre filter and `porLancamento` are set only to show that the summaries ignore them:
    // 404, with no centre and posted on 01/03, still counts by its reconciliation on 13/03.
    kv::FiltroExtrato f = filtro();
    f.centroCusto.codigo = "7";
    f.porLancamento = true;
    ReescreveHistorico("update cxmv set cxmvdlanc = '2026-03-01' where cxmvcod = 404");
    // By account: account 2 has 403's 20 out (-20), account 3 has 404's 5, and account 1 has 402
    // and 405, 50 + 10 = 60.
    EXPECT_EQ(resumo(kv::ResumoExtrato::Conta, f),
              (QStringList{"2|0.00|20.00|-20.00", "3|5.00|0.00|5.00", "1|60.00|0.00|60.00"}));
    EXPECT_EQ(resumo(kv::ResumoExtrato::GrupoConta, f), QStringList{"1|65.00|20.00|45.00"});
    // Centre 8 gets 403's 20 out, centre 7 gets the 60 of 402 and 405, and the empty key gets
    // 404's 5.
    EXPECT_EQ(resumo(kv::ResumoExtrato::CentroCusto, f),
              (QStringList{"8|0.00|20.00|-20.00", "7|60.00|0.00|60.00", "|5.00|0.00|5.00"}));
    // The list order does not set the row order: "2,1" still yields register 1 first, and register
    // 2 shows only the 15 out of 411.
    f.caixa = {"VÁRIOS", "2,1"};
    EXPECT_EQ(resumo(kv::ResumoExtrato::Caixa, f), (QStringList{"1|65.00|20.00|45.00", "2|0.00|15.00|-15.00"}));
    // After the loop `q` stands on its last row, which is register 2's.
    EXPECT_EQ(q.FieldByName("cxmv_cx_des")->AsString(), "BANCO CENTRAL (Cód:2)");
}

// The parameters come in a fixed order whatever was filled in, and empty codes go as 0.
TEST(ExtratoRelatorio, ReportsTakeTheFiltersInTheirOrderEmptyOnesAsZero)
{
    kv::FiltroExtrato f;
    f.inicio = QDate(2026, 3, 11);
    f.fim = QDate(2026, 3, 13);
    f.porLancamento = true;
    f.caixa = {"VÁRIOS", "1,2"};
    f.empresa.codigo = "10";
    f.valorDe = "1.234,5";
    f.documento = "NF-77";
    f.centroCusto = {"VÁRIOS", "7,8"};
    const struct {
        bool resumo, layout2;
        const char *relatorio;
    } casos[] = {{false, false, "th_extrato_caixa"},
                 {true, false, "th_extrato_caixa_resumo"},
                 {false, true, "th_extrato_cx_layout_II"},
                 {true, true, "th_extrato_cx_layout_II"}};
    for (const auto &c : casos) {
        TRelatorioJasper r(kv::RelatorioExtrato(c.resumo, c.layout2));
        kv::ParametrosRelatorioExtrato(r, f, c.layout2);
        EXPECT_EQ(r.Relatorio(), c.relatorio);
        // The lower amount bound alone goes to the report as 1234.5000 and the empty upper bound
        // as .0000, whereas the SQL statement drops a lone bound.
        QStringList esperados{"P_USU=0",         "P_TPDT=1",        "P_DTDE=2026-03-11", "P_DTATE=2026-03-13",
                              "P_CX=1,2",        "P_EMPCOD=10",     "P_PARCOD=0",        "P_TCCOD=0",
                              "P_DOCNUM=NF-77",  "P_VLRINI=1234.5000", "P_VLRFIM=.0000", "P_CONTACOD=0"};
        // Layout II inserts P_VISAO before the cost centres, and it uses the same report name with
        // or without the summary.
        if (c.layout2)
            esperados << "P_VISAO=0";
        esperados << "P_CCCOD=7,8";
        EXPECT_EQ(r.Parametros(), esperados) << c.relatorio;
    }
}

} // namespace
