// The PIS/COFINS selection of invoices: the taxed, exempt and apuration
// amounts per invoice and item, the summary's apuration net of the credit
// reduction, the filters (value ranges inclusive, deleted or not, typed
// texts bound as parameters) and no adjustment ever listed.
#include "fiscal/books/RelatorioPisCofins.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

using kv::fiscal::FiltroPisCofins;

namespace {

// Company 1, entries of supplier 20 in March 2024: invoice 1 with one item of
// 1.000,00 at PIS 1,65 % and COFINS 7,60 % reduced by 40 %; invoice 2 with
// two items of zero rates; 3 deleted; 4 of an adjustment operation; 5 of
// exactly 100,00; 6 with no total; 7 an exit.
struct PisCofinsBanco : ::testing::Test, kv::test::BancoDeTela {
    PisCofinsBanco()
    {
        tdb.exec("insert into par (parcod, pardes) values (1, 'KELVORA'), (20, 'FORNECEDOR A')");
        tdb.exec("insert into emp (empparcod) values (1)");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(11, 1, 'COMPRA', 'CO', 'E', 'NF', 'C'), (12, 1, 'AJUSTE', 'AJ', 'E', 'NF', 'C'), "
                 "(13, 1, 'VENDA', 'VE', 'S', 'NF', 'GC')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvc, nfdtemi, "
                 "nfcadhorario) values "
                 "(501, 1, 20, 1, '1', 11, 'NO', 1000, '2024-03-01', '2024-03-01 08:00:00'), "
                 "(502, 1, 20, 2, '1', 11, 'NO', 500, '2024-03-05', '2024-03-05 08:00:00'), "
                 "(503, 1, 20, 3, '1', 11, 'EX', 200, '2024-03-06', '2024-03-06 08:00:00'), "
                 "(504, 1, 20, 4, '1', 12, 'NO', 200, '2024-03-07', '2024-03-07 08:00:00'), "
                 "(505, 1, 20, 5, '2', 11, 'NO', 100, '2024-03-31', '2024-03-31 23:00:00'), "
                 "(506, 1, 20, 6, '1', 11, 'NO', null, '2024-04-01', '2024-04-01 08:00:00'), "
                 "(507, 1, 20, 7, '1', 13, 'NO', 300, '2024-03-08', '2024-03-08 08:00:00')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nfialiqpis, nfialiqcofins, "
                 "nfipercredpiscofins) values "
                 "(501, 601, 1, 1, 1000, 1.65, 7.60, 40), "
                 "(502, 601, 1, 1, 300, 0, 0, null), (502, 602, 1, 1, 200, null, null, null), "
                 "(503, 601, 1, 1, 200, 1.65, 7.60, 0), (504, 601, 1, 1, 200, 1.65, 7.60, 0), "
                 "(505, 601, 1, 1, 100, 0, 0, 0), (506, 601, 1, 1, 10, 0, 0, 0), "
                 "(507, 601, 1, 1, 300, 1.65, 7.60, 0)");
    }

    static FiltroPisCofins Todas()
    {
        FiltroPisCofins f;
        f.empresa = 1;
        f.qualquerData = true;
        return f;
    }

    static std::set<int> Numeros(const FiltroPisCofins &f)
    {
        const auto c = kv::fiscal::ComandoNotasPisCofins(f);
        std::set<int> r;
        for (auto q = AbreConsulta(c.sql, c.parametros); !q->Eof(); q->Next())
            r.insert(q->FieldByName(QStringLiteral("nfnum"))->AsInteger());
        return r;
    }
};

TEST_F(PisCofinsBanco, GridCountsTheWholeRateAndTheSummaryTheReducedOne)
{
    const auto c = kv::fiscal::ComandoNotasPisCofins(Todas());
    auto q = AbreConsulta(c.sql, c.parametros);
    std::map<int, std::array<double, 3>> linhas;  // Tributado, Isento, Apuração P/C
    for (; !q->Eof(); q->Next())
        linhas[q->FieldByName(QStringLiteral("nfnum"))->AsInteger()] = {
            q->FieldByName(QStringLiteral("bcpc"))->AsFloat(),
            q->FieldByName(QStringLiteral("isentopiscofins"))->AsFloat(),
            q->FieldByName(QStringLiteral("apuracao"))->AsFloat()};
    // 1000 x (1,65 + 7,60) / 100 = 92,50 in the grid.
    EXPECT_NEAR(linhas[1][0], 1000.0, 1e-9);
    EXPECT_NEAR(linhas[1][1], 0.0, 1e-9);
    EXPECT_NEAR(linhas[1][2], 92.50, 1e-9);
    // Every item at zero (or no) rate: the whole value is exempt.
    EXPECT_NEAR(linhas[2][0], 0.0, 1e-9);
    EXPECT_NEAR(linhas[2][1], 500.0, 1e-9);
    EXPECT_NEAR(linhas[2][2], 0.0, 1e-9);

    auto it = AbreConsulta(kv::fiscal::ComandoItensPisCofins(), QVariantList{1, QStringLiteral("1"), 20, 1});
    ASSERT_FALSE(it->Eof());
    EXPECT_NEAR(it->FieldByName(QStringLiteral("pc"))->AsFloat(), 9.25, 1e-9);
    EXPECT_NEAR(it->FieldByName(QStringLiteral("bcpiscofins"))->AsFloat(), 600.0, 1e-9);
    EXPECT_NEAR(it->FieldByName(QStringLiteral("apuracao"))->AsFloat(), 92.50, 1e-9);

    // Summary over invoices 1, 2, 5 and 6: 1000 x 60 % x 9,25 % = 55,50.
    const auto t = kv::fiscal::TotaisPisCofinsDe(Todas());
    EXPECT_NEAR(t[1].toDouble(), 1610.0, 1e-9);
    EXPECT_NEAR(t[2].toDouble(), 610.0, 1e-9);
    EXPECT_NEAR(t[3].toDouble(), 1000.0, 1e-9);
    EXPECT_NEAR(t[4].toDouble(), 55.50, 1e-9);
}

TEST_F(PisCofinsBanco, FiltersSelectTheInvoicesAndNeverAnAdjustment)
{
    struct Caso {
        const char *nome;
        std::function<void(FiltroPisCofins &)> ajusta;
        std::set<int> esperadas;
    };
    using F = FiltroPisCofins;
    const std::vector<Caso> casos = {
        {"todas as entradas", [](F &) {}, {1, 2, 5, 6}},
        {"saídas", [](F &f) { f.natureza = u'S'; }, {7}},
        {"excluídas", [](F &f) { f.excluidas = true; }, {3}},
        {"entre inclusive", [](F &f) { f.comparacao = F::Entre; f.valor1 = "100"; f.valor2 = "500"; }, {2, 5}},
        {"entre sem o primeiro", [](F &f) { f.comparacao = F::Entre; f.valor2 = "500"; }, {2, 5, 6}},
        {"maior ou igual", [](F &f) { f.valor1 = "500,00"; }, {1, 2}},
        {"inferior", [](F &f) { f.comparacao = F::Inferior; f.valor1 = "100"; }, {6}},
        {"série", [](F &f) { f.serie = "2"; }, {5}},
        {"número", [](F &f) { f.numero = "2"; }, {2}},
        {"período de lançamento",
         [](F &f) { f.qualquerData = false; f.inicio = QDate(2024, 3, 5); f.fim = QDate(2024, 3, 31); }, {2, 5}},
        // A quote typed in the series or species is only text to compare.
        {"série com aspas", [](F &f) { f.serie = "1' or '1'='1"; }, {}},
        {"espécie com aspas", [](F &f) { f.especie = "NF'"; }, {}},
    };
    for (const auto &c : casos) {
        F f = Todas();
        c.ajusta(f);
        EXPECT_EQ(Numeros(f), c.esperadas) << c.nome;
    }
}

} // namespace
