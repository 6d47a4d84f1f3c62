// The costs of an entry's lines: the predicted cost of the item grid, the
// refusal of a purchase cost too far from the stored one, the save's pass
// over the lines with their price-suggestion rows, the reset of those rows,
// and the last-entry data put back when an entry is deleted.

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/ItensEntrada.h"
#include "purchasing/entry/TServicoLancarSugestaoPreco.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

Decimal dc(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

struct CustoLinhas : ::testing::Test, kv::test::BancoEntrada {
    kv::test::EntradaEmGravacao entrada{&db};

    void custoArmazenado(int produto, const char *custo) const
    {
        tdb.exec(QStringLiteral("update est set estcustocompra = %1 where estprocod = %2 and estempparcod = 10")
                     .arg(QString::fromLatin1(custo))
                     .arg(produto));
    }
    // A line of `produto` whose purchase cost per unit is `unitario`
    // (10 units in a packaging of one, nothing but the value).
    void linhaDeCusto(int produto, int embalagem, const char *unitario)
    {
        entrada.linha({{"nfiprocod", produto}, {"nfiuvecod", embalagem}, {"nfiuvemult", 1},
                       {"nfivl", (dc(unitario) * Decimal(10)).toVariant()}});
    }
    // The refusal's text; empty when the entry passes.
    QString confere(const char *tolerancia)
    {
        try {
            kv::ConfereDiferencaCusto(&entrada.fonteNota, &entrada.fonteItens, entrada.operacao, dc(tolerancia));
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(CustoLinhas, TheCostDifferenceIsTakenRelativeToTheNewCostAndAStoredZeroNeverRefuses)
{
    const struct {
        int operacao;
        const char *tolerancia, *armazenado, *novo;
        bool recusa;
    } casos[] = {
        {1, "10", "10", "9", true},         // 1 / 9 = 11.1111%
        {1, "10", "10", "9.1", false},      // 0.9 / 9.1 = 9.8901%
        {1, "10", "12", "10", true},        // above the new cost: 20%
        {1, "10", "0", "9", false},         // no stored cost yet
        {1, "0", "10", "10", false},
        {1, "0", "10", "10.0001", true},    // a tolerance of 0 refuses any difference
        {10, "10", "10", "1", false},       // the adjustment computes no cost
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.tolerancia, c.armazenado, c.novo).toStdString());
        custoArmazenado(1, c.armazenado);
        entrada.novo(c.operacao);
        linhaDeCusto(1, 12, c.novo);
        EXPECT_EQ(!confere(c.tolerancia).isEmpty(), c.recusa);
    }
}

// The stored cost is per base unit: a box of 6 at 30.00 costs 5.00 a unit,
// the same as the stored 5.00, and a limit set never blocks it; a box at
// 36.00 (6.00 a unit) is 16.6667% away.
TEST_F(CustoLinhas, TheCostDifferenceComparesCostsPerBaseUnit)
{
    const struct {
        const char *valor, *tolerancia;
        bool recusa;
    } casos[] = {
        {"300", "1", false},
        {"360", "10", true},
        {"360", "17", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        custoArmazenado(1, "5");
        entrada.novo(1);
        entrada.linha({{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuvemult", 6}, {"nfiqtde", 10},
                       {"nfivl", dc(c.valor).toVariant()}});
        EXPECT_EQ(!confere(c.tolerancia).isEmpty(), c.recusa) << confere(c.tolerancia).toStdString();
    }
}

TEST_F(CustoLinhas, TheRefusalNamesEveryLineOutsideTheLimit)
{
    custoArmazenado(1, "10");
    custoArmazenado(2, "5");
    custoArmazenado(3, "6");
    entrada.novo(1);
    linhaDeCusto(1, 12, "9");
    linhaDeCusto(3, 31, "6.2");  // 3.2258%: within
    linhaDeCusto(2, 21, "4");
    EXPECT_EQ(confere("10"),
              "Entrada não permitida.\r\nDiferença entre o custo atual e custo entrada fora dos limites "
              "estabelecidos.\r\nLimite estabelecido: 10,0000%\r\n"
              "-----------------------------------------\r\n"
              "Produto       : ARROZ\r\n"
              "Custo Atual   : 10,0000\r\n"
              "Custo da Nota : 9,0000\r\n"
              "Diferença : 11,1111%\r\n"
              "-----------------------------------------\r\n"
              "Produto       : FEIJAO\r\n"
              "Custo Atual   : 5,0000\r\n"
              "Custo da Nota : 4,0000\r\n"
              "Diferença : 25,0000%");
    // The check leaves the dataset on the line it was on.
    EXPECT_EQ(entrada.campo("nfiprocod"), "2");
}

TEST_F(CustoLinhas, ThePredictedCostIsThePurchaseCostPerPackaging)
{
    tdb.exec("update conf set confusafretecustoentr = 'S' where confempparcod = 10");
    kv::ItensEntrada regras(entrada.nota, entrada.itens);
    entrada.novo(1);
    regras.Operacao = entrada.operacao;
    // 240.00 + 12.00 of freight - 6.00 of discount over 10 boxes; the ICMS
    // credit lowers the accounting cost, not this one.
    entrada.linha({{"nfivlfrete", 12}, {"nfivldesc", 6}, {"nfivlicms", 43.2}, {"nfiaprovcredicms", "S"}});
    EXPECT_EQ(entrada.campo("vlCusto"), "24.6");
    entrada.linha({{"nfiuvecod", 12}, {"nfiqtde", 0}});
    EXPECT_TRUE(entrada.itens.FieldByName(QStringLiteral("vlCusto"))->IsNull());
    entrada.linha({{"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfiqtde", 3}, {"nfivl", 10}});
    EXPECT_EQ(entrada.campo("vlCusto"), "3.3333");
}

TEST_F(CustoLinhas, TheSaveNumbersTheLinesGivesThemTheHeadersKeysAndSuggestsTheirPrices)
{
    // Rice sells at 30.00 over a stored cost of 20.00 (a margin of a third);
    // soda has a price of 0; beans have none in list 1.
    custoArmazenado(1, "20");
    custoArmazenado(3, "6.5");
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 3, 0)");
    entrada.novo(1, 900, 4321, "7");
    entrada.linha();                                             // 10 boxes of 6 for 240.00
    entrada.linha({{"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfiuvemult", 10}});
    entrada.linha({{"nfiprocod", 3}, {"nfiuvecod", 31}, {"nfivl", 90}});
    int passos = 0;
    kv::ContextoGravacaoEntrada c = entrada.contexto();
    c.Progresso = [&passos] { ++passos; };
    TControleTransacao::IniciarTransacao(this);
    kv::GravaItensEntrada(c);
    // The entry and its lines as the whole save writes them after the
    // lines' posting, which holds their units blocked for it.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values "
                              "(900, 10, 20, 4321, '7', 1, 'NA'); insert into nfi (nfinfcod, nfiseq, nfiprocod, "
                              "nfiuvecod, nfiqtde, nfiuvemult) values (900, 1, 1, 11, 10, 6), (900, 2, 2, 21, 10, 10), "
                              "(900, 3, 3, 31, 10, 6)"));
    TControleTransacao::ConfirmarTransacao(this);
    EXPECT_EQ(passos, 3);

    QStringList linhas;
    for (entrada.itens.First(); !entrada.itens.Eof(); entrada.itens.Next())
        linhas << QStringList{entrada.campo("nfiseq"),        entrada.campo("nfiprocod"),
                              entrada.campo("nfinfcod"),      entrada.campo("nfinfnum"),
                              entrada.campo("nfinfserie"),    entrada.campo("nfinfparcod"),
                              entrada.campo("nfinfempparcod"), entrada.campo("nficadusuparcod"),
                              entrada.itens.FieldByName(QStringLiteral("nficadhorario"))->AsDateTime() ==
                                      entrada.momento
                                  ? QStringLiteral("momento")
                                  : QStringLiteral("outro"),
                              entrada.campo("nficustocompra"), entrada.campo("nficustoreal")}
                      .join(QLatin1Char(' '));
    EXPECT_EQ(linhas, (QStringList{"1 1 900 4321 7 20 10 101 momento 240 240",
                                   "2 2 900 4321 7 20 10 101 momento 240 240",
                                   "3 3 900 4321 7 20 10 101 momento 90 90"}));

    // Rice: the margin of a third kept over the new cost of 4.00 a unit.
    // Soda, without a price: the stored cost and no margin.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', nfisugprnfcod, nfisugprseq, nfisugprprocod, nfisugpruvecod, "
                      "nfisugprcustocompraant, nfisugprstp, nfisugprmargatual, nfisugprvlvendasug, "
                      "nfisugprvlvendaatual, nfisugprcustorealant), '; ' order by nfisugprseq) from nfisugpr"),
              "900 1 1 11 20 0 33.3333 6.0000 30 20.5; 900 3 3 31 6.5 0 0 6.5 0 6");

    // The reset of the next save clears this entry's rows only, and an entry
    // without rows is no error.
    tdb.exec("insert into nfisugpr (nfisugprnfcod, nfisugprseq) values (901, 1)");
    TServicoLancarSugestaoPreco limpa(900);
    EXPECT_EQ(limpa.nfcod, 900);
    EXPECT_NO_THROW(TServicoLancarSugestaoPreco(902));
    EXPECT_EQ(noBanco("select string_agg(nfisugprnfcod::text, ' ') from nfisugpr"), "901");
}

struct UltimaEntradaRestaurada : CustoLinhas {
    UltimaEntradaRestaurada()
    {
        // Three purchases of rice: 801 in May, 802 in June, 803 in July; and
        // the only purchase of beans, 804. Each in boxes of 6.
        tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values
  (801, 10, 20, 11, '1', 'SA', 1, '2026-05-10'), (802, 10, 20, 12, '2', 'SA', 1, '2026-06-10'),
  (803, 10, 20, 13, '1', 'SA', 1, '2026-07-10'), (804, 10, 20, 14, '1', 'SA', 1, '2026-07-11');
insert into nfi (nfinfcod, nfinfempparcod, nfinfnum, nfinfserie, nfinfparcod, nfiprocod, nfiuvecod, nfiqtde,
                 nfiuvemult, nfivl, nfivldesc, nfivlfrete, nfialiqicms, nfivlicms, nfialiqpis, nfialiqcofins,
                 nfivlpis, nfivlcofins, nfialiqicmsefet, nfivlicmsefet) values
  (801, 10, 11, '1', 20, 1, 11, 5, 6, 150, 0, 0, 12, 18, 0, 0, 0, 0, 0, 0),
  (802, 10, 12, '2', 20, 1, 11, 10, 6, 240, 6, 12, 18, 43.2, 1.65, 7.6, 3.96, 18.24, 12, 28.8),
  (803, 10, 13, '1', 20, 1, 11, 20, 6, 600, 0, 0, 18, 108, 0, 0, 0, 0, 0, 0),
  (804, 10, 14, '1', 20, 2, 21, 3, 10, 90, 0, 0, 18, 16.2, 0, 0, 0, 0, 0, 0);
update conf set confusafretecustoentr = 'S' where confempparcod = 10;
update est set estcustocompra = 21, estcustoreal = 20.5, estdtultentr = '2026-07-10', estnfultentr = 13,
               estqtdeultentr = 120, estvlnfultentr = 5 where estempparcod = 10;
)");
    }
    // The assignments applied as the deletion applies them.
    void aplica(int nfcod, int produto, int operacao = 1)
    {
        const kv::AtribuicoesEst a =
            kv::RestauraUltimaEntrada(kv::CarregaOperacaoEntrada(operacao), nfcod, produto, 10);
        QVariantList valores;
        const QString texto = kv::TextoAtribuicoes(a, valores);
        ExecutaSQL(QStringLiteral("update est set estappcod = estappcod") + texto +
                       QStringLiteral(" where estprocod = %1 and estempparcod = 10").arg(produto),
                   valores);
    }
    // The last-entry columns and the costs, "-" where empty.
    QString ultima(int produto) const
    {
        QStringList colunas;
        for (const char *c : {"estdtultentr", "estnfultentr", "estserieultentr", "estforparcodultentr",
                              "estqtdeultentr", "estvlnfultentr", "estvldescultentr", "estvlfreteultentr",
                              "estperccredicmsultentr", "estvlcredicmsultentr", "estperccredicmsefetultentr",
                              "estvlcredicmsefetultentr", "estperccredpiscofinsultentr", "estvlcredpiscofinsultentr",
                              "estcustocompra", "estcustoreal"})
            colunas << QStringLiteral("coalesce(%1::text, '-')").arg(QString::fromLatin1(c));
        return noBanco(QStringLiteral("select concat_ws(' ', %1) from est where estprocod = %2 and estempparcod = 10")
                           .arg(colunas.join(QStringLiteral(", ")))
                           .arg(produto));
    }
};

TEST_F(UltimaEntradaRestaurada, DeletingTheLatestEntryPutsBackThePreviousOnesDataPerBaseUnit)
{
    aplica(803, 1);
    // June's entry, as its save wrote it: per base unit (60 units), the
    // effective ICMS credit per box; the costs are left as they are.
    EXPECT_EQ(ultima(1), "2026-06-10 12 2 20 60 4 0.1 0.2 18 0.72 12 2.88 9.25 0.37 21 20.5");
}

// July's entry brought the rice on three lines (two more packagings):
// May's and June's entries are still there, so the deletion restores June's
// and never resets the product's costs.
TEST_F(UltimaEntradaRestaurada, AnEntryWithManyLinesOfTheProductStillRestoresThePreviousOne)
{
    tdb.exec(R"(
insert into nfi (nfinfcod, nfinfempparcod, nfinfnum, nfinfserie, nfinfparcod, nfiprocod, nfiuvecod, nfiqtde,
                 nfiuvemult, nfivl, nfivldesc, nfivlfrete, nfialiqicms, nfivlicms) values
  (803, 10, 13, '1', 20, 1, 12, 4, 1, 20, 0, 0, 18, 3.6), (803, 10, 13, '1', 20, 1, 13, 2, 12, 120, 0, 0, 18, 21.6);
)");
    aplica(803, 1);
    EXPECT_EQ(ultima(1), "2026-06-10 12 2 20 60 4 0.1 0.2 18 0.72 12 2.88 9.25 0.37 21 20.5");
}

TEST_F(UltimaEntradaRestaurada, DeletingAnEarlierEntryOrOneThatComputesNoCostChangesNothing)
{
    const QString antes = ultima(1);
    aplica(802, 1);
    EXPECT_EQ(ultima(1), antes);
    // Under the adjustment the latest entry is not restored either.
    aplica(803, 1, 10);
    EXPECT_EQ(ultima(1), antes);
}

TEST_F(UltimaEntradaRestaurada, DeletingTheOnlyEntryResetsTheLastEntryDataAndTheCosts)
{
    aplica(804, 2);
    EXPECT_EQ(ultima(2), "- - - 0 0 0 0 0 0 0 - - 0 0 0 0");
    // The deleted entry already marked deleted: no line at all, the same reset.
    tdb.exec("update nf set nfsta = 'EX' where nfcod in (801, 802, 803)");
    aplica(803, 1);
    EXPECT_EQ(ultima(1), "- - - 0 0 0 0 0 0 0 - - 0 0 0 0");
}

} // namespace
