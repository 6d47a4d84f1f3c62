// The taxes of a goods entry line: each formula of the panel with its
// rounding, the PIS/COFINS situation an operation gives a product, the
// prefill from the product's last entry, and the entry tax rule recorded by
// the first line and enforced on the later ones, also when two workstations
// enter the first line at once.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/entry/TributacaoItemEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"

#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::PainelItemEntrada;

Decimal dv(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

TEST(TributosPainelEntrada, EachTaxValueFromItsFieldsRoundedToCentsTiesToEven)
{
    using Campos = std::initializer_list<std::pair<QString PainelItemEntrada::*, const char *>>;
    const struct {
        const char *caso;
        Campos campos;
        void (*calculo)(PainelItemEntrada &);
        QString PainelItemEntrada::*resultado;
        const char *esperado;
    } casos[] = {
        {"ICMS by a pauta, whatever the rate",
         {{&PainelItemEntrada::Qtde, "10"}, {&PainelItemEntrada::Pauta, "150,00"}, {&PainelItemEntrada::AliqICMS, "18"},
          {&PainelItemEntrada::BC, "1000"}, {&PainelItemEntrada::VlTotal, "1000"}},
         &kv::CalculaICMS, &PainelItemEntrada::VlICMS, "15,00"},
        {"ICMS by base and rate, a half cent to the even cent",
         {{&PainelItemEntrada::BC, "10,25"}, {&PainelItemEntrada::AliqICMS, "10"}, {&PainelItemEntrada::VlTotal, "10,25"}},
         &kv::CalculaICMS, &PainelItemEntrada::VlICMS, "1,02"},
        {"the other value: value less discount less base",
         {{&PainelItemEntrada::VlTotal, "100"}, {&PainelItemEntrada::Desc, "5"}, {&PainelItemEntrada::BC, "80"}},
         &kv::CalculaICMS, &PainelItemEntrada::VlOutros, "15,00"},
        {"a base above the value leaves no other value",
         {{&PainelItemEntrada::VlTotal, "100"}, {&PainelItemEntrada::BC, "120"}, {&PainelItemEntrada::AliqICMS, "18"}},
         &kv::CalculaICMS, &PainelItemEntrada::VlOutros, "0,00"},
        {"Simples Nacional credit on value less discount",
         {{&PainelItemEntrada::VlTotal, "1.000,00"}, {&PainelItemEntrada::Desc, "10"},
          {&PainelItemEntrada::PercCred, "2,5"}},
         &kv::CalculaCreditoSN, &PainelItemEntrada::VlCred, "24,75"},
        {"ST by its pauta",
         {{&PainelItemEntrada::Qtde, "10"}, {&PainelItemEntrada::PautaST, "2"}, {&PainelItemEntrada::BCST, "120"},
          {&PainelItemEntrada::AliqST, "18"}},
         &kv::CalculaST, &PainelItemEntrada::VlST, "0,20"},
        {"ST by its base and rate",
         {{&PainelItemEntrada::BCST, "120"}, {&PainelItemEntrada::AliqST, "18"}}, &kv::CalculaST,
         &PainelItemEntrada::VlST, "21,60"},
        {"IPI by its pauta",
         {{&PainelItemEntrada::Qtde, "10"}, {&PainelItemEntrada::PautaIPI, "1,5"}, {&PainelItemEntrada::AliqIPI, "10"},
          {&PainelItemEntrada::VlTotal, "100"}},
         &kv::CalculaIPI, &PainelItemEntrada::VlIPI, "0,15"},
        {"IPI on value less discount",
         {{&PainelItemEntrada::VlTotal, "100"}, {&PainelItemEntrada::Desc, "10"}, {&PainelItemEntrada::AliqIPI, "10"}},
         &kv::CalculaIPI, &PainelItemEntrada::VlIPI, "9,00"},
        {"PIS on value less discount",
         {{&PainelItemEntrada::VlTotal, "82"}, {&PainelItemEntrada::AliqPIS, "1,65"}}, &kv::CalculaPIS,
         &PainelItemEntrada::VlPIS, "1,35"},
        {"COFINS by its pauta",
         {{&PainelItemEntrada::Qtde, "3"}, {&PainelItemEntrada::PautaCOFINS, "0,5"},
          {&PainelItemEntrada::AliqCOFINS, "7,6"}, {&PainelItemEntrada::VlTotal, "82"}},
         &kv::CalculaCOFINS, &PainelItemEntrada::VlCOFINS, "0,02"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        PainelItemEntrada p;
        for (const auto &[campo, texto] : caso.campos)
            p.*campo = QString::fromUtf8(texto);
        caso.calculo(p);
        EXPECT_EQ(p.*caso.resultado, QString::fromLatin1(caso.esperado));
    }
}

TEST(TributosPainelEntrada, ANumberThatIsNoneRefusesNamingItsField)
{
    PainelItemEntrada p;
    p.BC = QStringLiteral("100");
    p.AliqICMS = QStringLiteral("1,2,3");
    try {
        kv::CalculaICMS(p);
        FAIL() << "accepted";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), "Valor inválido para o campo \"Alíq.\".");
    }
    // Empty fields are no tax.
    PainelItemEntrada vazio;
    kv::CalculaICMS(vazio);
    EXPECT_EQ(vazio.VlICMS, "0,00");
}

struct TributacaoEntrada : ::testing::Test, kv::test::BancoEntrada {
    TQuery itens;

    TributacaoEntrada()
    {
        itens.SetDatabase(&db);
        itens.SQL.SetText(QStringLiteral("select nfi.* from nfi where nfinfcod = :0"));
        itens.SetCachedUpdates(true);
        itens.Params[0].SetAsInteger(0);
        itens.Open();
    }
    // A line of product 1 in packaging 11 with the values given.
    void linha(std::initializer_list<std::pair<const char *, QVariant>> valores)
    {
        itens.Append();
        itens.FieldByName(QStringLiteral("nfiprocod"))->SetAsInteger(1);
        itens.FieldByName(QStringLiteral("nfiuvecod"))->SetAsInteger(11);
        for (const auto &[campo, valor] : valores)
            itens.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }
    QString campo(const char *nome) const { return itens.FieldByName(QString::fromLatin1(nome))->AsString(); }
    QString regra() const
    {
        return noBanco("select concat_ws('|', tribentraliqicms, tribentrcfopcod, tribentrcsticms, tribentraliqicmsst) "
                       "from tribentr where tribentrempparcod = 10 and tribentrprocod = 1 and tribentrforparcod = 20 "
                       "and tribentropnfcod = 1");
    }
};

TEST_F(TributacaoEntrada, PisCofinsOfAPurchaseComeFromTheEntrySituationTheProductNames)
{
    // Value 100, no discount, ICMS 18: bases 82, PIS 1.65% and COFINS 7.60%.
    linha({{"nfivl", "100"}, {"nfivldesc", "0"}, {"nfivlicms", "18"}});
    kv::CalculaPisCofins(itens, 1, 10);
    EXPECT_EQ(campo("nficstpiscofinscod"), "50");
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfibcpis"))->AsDecimal(), dv("82"));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfivlpis"))->AsDecimal(), dv("1.35"));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfibccofins"))->AsDecimal(), dv("82"));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfivlcofins"))->AsDecimal(), dv("6.23"));
    // A base already set (an imported line) is kept; 0.825 goes to the
    // even cent.
    linha({{"nfivl", "100"}, {"nfivlicms", "18"}, {"nfibcpis", "50"}});
    kv::CalculaPisCofins(itens, 1, 10);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfivlpis"))->AsDecimal(), dv("0.82"));
    EXPECT_EQ(itens.FieldByName(QStringLiteral("nfibccofins"))->AsDecimal(), dv("82"));
}

TEST_F(TributacaoEntrada, TheSituationOfEachOperationAndTheRefusalOfOneWithout)
{
    const struct {
        int operacao, produto;
        const char *cst;
        const char *pis, *cofins;  // null: no value
    } casos[] = {
        {1, 1, "50", "1.65", "7.6"},  // purchase: the product's purchase situation
        {3, 1, "98", "0.65", "3"},    // customer return: its return situation
        {4, 1, "98", "0", "0"},       // the operation's own
        {12, 1, "", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        const kv::PisCofinsEntrada pc = kv::PisCofinsDaOperacao(c.operacao, 10, c.produto);
        EXPECT_EQ(pc.cst, QString::fromLatin1(c.cst));
        EXPECT_EQ(pc.aliqPIS.has_value(), c.pis != nullptr);
        if (c.pis) {
            EXPECT_EQ(*pc.aliqPIS, dv(c.pis));
            EXPECT_EQ(*pc.aliqCOFINS, dv(c.cofins));
        }
    }
    EXPECT_NO_THROW(kv::ValidaCSTPisCofins(1, 1, 10));
    try {
        kv::ValidaCSTPisCofins(12, 1, 10);
        FAIL() << "an operation of another type without its own PIS/COFINS took the line";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), "Não foi encontrado um CST de PIS/COFINS configurado para o produto:1");
    }
    // A product without its own situation is refused by a purchase too.
    tdb.exec("update est set estcstpiscofinscod = null where estprocod = 2");
    EXPECT_THROW(kv::ValidaCSTPisCofins(1, 2, 10), kv::BaseException);
}

TEST_F(TributacaoEntrada, TheLastEntryPrefillsTheTaxesInProportionToTheNewValue)
{
    tdb.exec(R"(insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values
  (900, 10, 20, 1, '1', 'SA', 1, '2026-01-10'), (901, 10, 20, 2, '1', 'SA', 1, '2026-02-10'),
  (902, 10, 20, 3, '1', 'EX', 1, '2026-03-10');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfivl, nficfopcod, nficstcod, nfialiqicms, nfibcicms, nfivlpautaicms,
                 nfipercredbcicms, nfialiqicmsst, nfibcicmsst, nfialiqipi, nficstipicod, nfivlisento) values
  (900, 1, 11, 100, 1102, '000', 12, 100, 0, 0, 0, 0, 0, '00', 0),
  (901, 1, 11, 200, 1102, '010', 18, 150, 0, 10, 20, 250, 5, '00', 20),
  (902, 1, 11, 100, 2102, '060', 7, 100, 0, 0, 0, 0, 0, '00', 0);)");
    const kv::UltimaEntradaItem u = kv::AbreUltimaEntrada(kv::CarregaOperacaoEntrada(1), 1, 11, 20, 10);
    ASSERT_TRUE(u.existe);
    PainelItemEntrada p;
    p.Qtde = QStringLiteral("10");
    p.VlTotal = QStringLiteral("400");
    kv::PreencheTributacaoUltimaEntrada(p, u);
    // The most recent live entry: base 75% of the value, ST base 125%,
    // exempt 10%; the values computed from them.
    EXPECT_EQ(p.CFOP, "1102");
    EXPECT_EQ(p.CST, "010");
    EXPECT_EQ(p.AliqICMS, "18,00");
    EXPECT_EQ(p.RedBase, "10,00");
    EXPECT_EQ(p.BC, "300,00");
    EXPECT_EQ(p.VlICMS, "54,00");
    EXPECT_EQ(p.BCST, "500,00");
    EXPECT_EQ(p.VlST, "100,00");
    EXPECT_EQ(p.VlIPI, "20,00");
    EXPECT_EQ(p.VlIsento, "40,00");
    // A last entry without a CST keeps the ones the item already had (an
    // item taken back for "Alterar" keeps its codes).
    kv::UltimaEntradaItem semCodigos = u;
    semCodigos.cst.clear();
    semCodigos.cstIPI.clear();
    semCodigos.cstPisCofins.clear();
    PainelItemEntrada alterado;
    alterado.Qtde = QStringLiteral("10");
    alterado.VlTotal = QStringLiteral("400");
    alterado.CST = QStringLiteral("000");
    alterado.CSTIPI = QStringLiteral("49");
    alterado.CSTPisCofins = QStringLiteral("50");
    kv::PreencheTributacaoUltimaEntrada(alterado, semCodigos);
    EXPECT_EQ(alterado.CST + u'|' + alterado.CSTIPI + u'|' + alterado.CSTPisCofins, "000|49|50");
    EXPECT_EQ(alterado.CFOP, "1102");
    // Another partner has no last entry; a line of value 0 gives no
    // proportions rather than failing.
    EXPECT_FALSE(kv::AbreUltimaEntrada(kv::CarregaOperacaoEntrada(1), 1, 11, 21, 10).existe);
    tdb.exec("update nfi set nfivl = 0 where nfinfcod = 901");
    const kv::UltimaEntradaItem zero = kv::AbreUltimaEntrada(kv::CarregaOperacaoEntrada(1), 1, 11, 20, 10);
    EXPECT_TRUE(zero.existe);
    EXPECT_FALSE(zero.percBC.has_value());
}

TEST_F(TributacaoEntrada, TheFirstLineRecordsTheRuleAndALaterOneIsCorrectedToIt)
{
    linha({{"nfivl", "100"}, {"nfialiqicms", "18"}, {"nfibcicms", "100"}, {"nfivlicms", "18"}, {"nficfopcod", 1102},
           {"nficstcod", "000"}, {"nfialiqicmsst", "0"}});
    EXPECT_EQ(kv::ConfereTributacaoEntrada(itens, 10, 20, 1), QStringList{"** Tributação cadastrada com sucesso **"});
    EXPECT_EQ(regra(), "18|1102|000|0");
    itens.Post();

    // The rule gains a margin, an effective rate and ST; the next line has
    // another ICMS rate, CFOP, CST and ST rate.
    tdb.exec("update tribentr set tribentriva = 40, tribentraliqicmsenef = 12, tribentraliqicmsst = 18");
    linha({{"nfivl", "200"}, {"nfialiqicms", "12"}, {"nfibcicms", "150"}, {"nfivlicms", "18"}, {"nficfopcod", 2102},
           {"nficstcod", "010"}, {"nfialiqicmsst", "0"}});
    const QStringList linhas = kv::ConfereTributacaoEntrada(itens, 10, 20, 1);
    EXPECT_EQ(linhas, (QStringList{"*** Produto ARROZ (cod:1) contem divergências de tributação.",
                                   "** %ICMS 12 informada e 18 configurada.",
                                   "** CFOP 2102 informado e 1102 configurado.",
                                   "** CST 010 informado e 000 configurado.",
                                   "** %ICMS ST 0 informado e 18 configurado.", ""}));
    // Corrected to the rule: the ICMS on the whole value; the ST base the
    // ICMS base raised by the margin, the ST less the own ICMS.
    EXPECT_EQ(campo("nfialiqicms"), "18");
    EXPECT_EQ(campo("nfibcicms"), "200");
    EXPECT_EQ(campo("nfivlicms"), "36");
    EXPECT_EQ(campo("nficfopcod"), "1102");
    EXPECT_EQ(campo("nficstcod"), "000");
    EXPECT_EQ(campo("nfibcicmsst"), "280");
    EXPECT_EQ(campo("nfivlicmsst"), "14,4");
    // What was typed, and the effective ICMS of the rule on the base typed.
    EXPECT_EQ(campo("nfialiqicmsentr"), "12");
    EXPECT_EQ(campo("nfiivaentr"), "40");
    EXPECT_EQ(campo("nfibcicmsefet"), "150");
    EXPECT_EQ(campo("nfivlicmsefet"), "18");
    EXPECT_EQ(noBanco("select count(*) from tribentr"), "1");

    // A rule without ST never leaves a negative ST value.
    tdb.exec("update tribentr set tribentraliqicmsst = 0");
    linha({{"nfivl", "100"}, {"nfialiqicms", "18"}, {"nfibcicms", "100"}, {"nfivlicms", "18"}, {"nficfopcod", 1102},
           {"nficstcod", "000"}, {"nfialiqicmsst", "18"}, {"nfivlicmsst", "5"}});
    kv::ConfereTributacaoEntrada(itens, 10, 20, 1);
    EXPECT_EQ(campo("nfivlicmsst"), "0");
    // A line that agrees with the rule lists nothing.
    linha({{"nfivl", "100"}, {"nfialiqicms", "18"}, {"nfibcicms", "100"}, {"nficfopcod", 1102}, {"nficstcod", "000"},
           {"nfialiqicmsst", "0"}});
    EXPECT_TRUE(kv::ConfereTributacaoEntrada(itens, 10, 20, 1).isEmpty());
}

TEST_F(TributacaoEntrada, TwoWorkstationsEnteringTheFirstLineAtOnceRecordOneRule)
{
    // Workstation B records its rule (ICMS 12) in a transaction still open;
    // A enters the same product, supplier and operation with ICMS 18 and
    // waits on the rule's key until B commits.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    TQuery itensB;
    itensB.SetDatabase(&estacaoB);
    itensB.SQL.SetText(QStringLiteral("select nfi.* from nfi where nfinfcod = :0"));
    itensB.SetCachedUpdates(true);
    itensB.Params[0].SetAsInteger(0);
    itensB.Open();
    itensB.Append();
    for (const auto &[c, v] : {std::pair<const char *, QVariant>{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfivl", "100"},
                               {"nfialiqicms", "12"}, {"nfibcicms", "100"}, {"nficfopcod", 1102}, {"nficstcod", "000"}})
        itensB.FieldByName(QString::fromLatin1(c))->SetValue(v);
    vuzov = &estacaoB;
    EXPECT_EQ(kv::ConfereTributacaoEntrada(itensB, 10, 20, 1), QStringList{"** Tributação cadastrada com sucesso **"});
    vuzov = &db;

    linha({{"nfivl", "100"}, {"nfialiqicms", "18"}, {"nfibcicms", "100"}, {"nficfopcod", 1102}, {"nficstcod", "000"}});
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QStringList linhas = kv::ConfereTributacaoEntrada(itens, 10, 20, 1);
    terminaB.join();
    // One rule, B's; A's line is reported against it and corrected.
    EXPECT_EQ(noBanco("select count(*) from tribentr"), "1");
    EXPECT_EQ(regra(), "12|1102|000|0");
    EXPECT_EQ(linhas.value(0), "*** Produto ARROZ (cod:1) contem divergências de tributação.");
    EXPECT_EQ(linhas.value(1), "** %ICMS 18 informada e 12 configurada.");
    EXPECT_EQ(campo("nfialiqicms"), "12");
}

} // namespace
