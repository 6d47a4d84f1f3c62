// The taxes the other-outgoing-invoice panel suggests when the quantity is
// left and recomputes when a tax edit is left, each case worked out by hand:
// the panel is text in, text out ("#,##0.00"), halves rounded to even.

#include "invoicing/issue/ImpostosOutrasNFs.h"

#include "core/RotinasNumero.h"
#include "invoicing/run/ImpostosItem.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Decimal;
using kv::PainelOutrasNFs;
using kv::RegraOutrasNFs;

// Used only for rule values. The panel itself is text with a decimal comma.
Decimal d(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Only value, quantity and multiplier are filled; every other edit starts empty. An edit still
// empty after a suggestion therefore means that nothing was suggested for it.
PainelOutrasNFs painel(const char *valor, const char *qtde, const char *mult)
{
    PainelOutrasNFs p;
    p.Valor = QString::fromLatin1(valor);
    p.Qtde = QString::fromLatin1(qtde);
    p.Mult = QString::fromLatin1(mult);
    return p;
}

TEST(OutrasNFsSugestao, LeavingTheQuantitySuggestsFromTheRuleRow)
{
    struct Caso {
        const char *nome;
        PainelOutrasNFs p;
        std::function<void(RegraOutrasNFs &)> regra;
        // Runs on the panel after SugereImpostos and holds the row's own expectations.
        std::function<void(const PainelOutrasNFs &)> confere;
    };
    const Caso casos[] = {
        {"a unit base: quantity x pauta, the value at the rate",
         painel("3,00", "5", "12"),
         [](RegraOutrasNFs &r) {
             r.pauta = d("10");
             r.aliqICMS = d("18");
         },
         [](const PainelOutrasNFs &p) {
             // The base is quantity x pauta, 5 x 10 = 50, whatever the value of 3,00 or the
             // multiplier. 18 % of 50 is 9,00.
             EXPECT_EQ(p.BCICMS, "50,00");
             EXPECT_EQ(p.VLICMS, "9,00");
             EXPECT_EQ(p.PautaICMS, "10,00");
         }},
        {"no pauta, no reduction: the item total",
         painel("2,50", "3", "6"),
         [](RegraOutrasNFs &r) { r.aliqICMS = d("12"); },
         [](const PainelOutrasNFs &p) {
             // The item total is value x quantity x multiplier = 2,50 x 3 x 6 = 45,00, and 12 % of
             // it is 5,40.
             EXPECT_EQ(p.BCICMS, "45,00");
             EXPECT_EQ(p.VLICMS, "5,40");
         }},
        {"a reduced base is the share of the item total, as the invoicing run's",
         painel("10,00", "2", "1"),
         [](RegraOutrasNFs &r) {
             r.aliqICMS = d("18");
             r.percReducaoBC = d("60");
         },
         [](const PainelOutrasNFs &p) {
             // The item total is 10,00 x 2 x 1 = 20. A reduction of 60 keeps 60 % of it, which is
             // 12, and 18 % of 12 is 2,16.
             EXPECT_EQ(p.BCICMS, "12,00");
             EXPECT_EQ(kv::BaseICMSReduzida(d("20"), d("60")), d("12"));
             EXPECT_EQ(p.VLICMS, "2,16");
         }},
        {"no rate: the base edit keeps what it had",
         [] {
             PainelOutrasNFs p = painel("10,00", "2", "1");
             p.BCICMS = QStringLiteral("7,00");
             return p;
         }(),
         [](RegraOutrasNFs &) {},
         [](const PainelOutrasNFs &p) {
             // With no ICMS rate, the base typed earlier stays as it was and the value is written
             // as 0,00.
             EXPECT_EQ(p.BCICMS, "7,00");
             EXPECT_EQ(p.VLICMS, "0,00");
         }},
        {"a fiscal operation: ST over the item's own total and IPI",
         painel("10,00", "2", "1"),
         [](RegraOutrasNFs &r) {
             r.statusOperacao = QStringLiteral("GC");
             r.aliqICMS = d("18");
             r.aliqIPI = d("10");
             r.aliqST = d("18");
             r.iva = d("40");
             r.cstIPI = QStringLiteral("50");
         },
         [](const PainelOutrasNFs &p) {
             // IPI of the unit value; ST base (20 + 2) x 1,4 = 30,80;
             // 30,80 x 18 % - 3,60 = 1,944.
             EXPECT_EQ(p.VLIPI, "1,00");
             EXPECT_EQ(p.BCST, "30,80");
             EXPECT_EQ(p.VLICMSST, "1,94");
             // The CST is copied as given and the IPI rate formatted with two decimals. The ST
             // value subtracts the item's own ICMS, 18 % of 20 = 3,60.
             EXPECT_EQ(p.CSTIPI, "50");
             EXPECT_EQ(p.AliqIPI, "10,00");
         }},
        {"an ST pauta takes the place of the value",
         painel("10,00", "2", "1"),
         [](RegraOutrasNFs &r) {
             r.statusOperacao = QStringLiteral("C");
             r.aliqST = d("10");
             r.pautaST = d("15");
             r.iva = d("0");
         },
         [](const PainelOutrasNFs &p) {
             // Status "C" alone still suggests ST. The pauta of 15 replaces the unit value of 10,
             // so the base is 15 x 2 x 1 = 30,00. With no ICMS rate there is nothing to subtract
             // from 10 % of it, which is 3,00.
             EXPECT_EQ(p.BCST, "30,00");
             EXPECT_EQ(p.VLICMSST, "3,00");
         }},
        {"a managerial operation suggests neither ST nor an IPI value",
         painel("10,00", "2", "1"),
         [](RegraOutrasNFs &r) {
             r.statusOperacao = QStringLiteral("G");
             r.aliqIPI = d("10");
             r.aliqST = d("18");
             r.iva = d("40");
         },
         [](const PainelOutrasNFs &p) {
             // With status "G" the ST and IPI value edits stay empty, but the IPI rate is still
             // filled in.
             EXPECT_EQ(p.BCST, "");
             EXPECT_EQ(p.VLICMSST, "");
             EXPECT_EQ(p.VLIPI, "");
             EXPECT_EQ(p.AliqIPI, "10,00");
         }},
        {"IBS and CBS: the item total as base wherever a rate is set",
         painel("25,00", "4", "1"),
         [](RegraOutrasNFs &r) {
             r.aliqIBSMun = d("1");
             r.redIBSMun = d("60");
             r.aliqCBS = d("0.9");
             r.classTrib = QStringLiteral("000001");
         },
         [](const PainelOutrasNFs &p) {
             // The item total 25,00 x 4 = 100,00 becomes the base of each tax that has a rate. The
             // municipal value is 1 % of 100 = 1,00, with the reduction of 60 only copied to its
             // edit. The recompute below gives 0,40 for the same numbers.
             EXPECT_EQ(p.BCIBSMun, "100,00");
             EXPECT_EQ(p.VlIBSMun, "1,00");
             EXPECT_EQ(p.RedIBSMun, "60,00");
             // The state IBS has no rate, so its base stays empty while its value reads 0,00.
             EXPECT_EQ(p.BCIBSUF, "");
             EXPECT_EQ(p.VlIBSUF, "0,00");
             EXPECT_EQ(p.BCCBS, "100,00");
             EXPECT_EQ(p.VlCBS, "0,90");
             EXPECT_EQ(p.ClassTribCod, "000001");
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        RegraOutrasNFs r;
        // Every row sets the same CFOP and CST, and the panel must echo them as text.
        r.cfop = 5949;
        r.cst = QStringLiteral("000");
        c.regra(r);
        // The rows are const, so each suggestion works on a copy of the row's panel.
        PainelOutrasNFs p = c.p;
        kv::SugereImpostos(p, r);
        EXPECT_EQ(p.CFOP, "5949");
        EXPECT_EQ(p.CST, "000");
        c.confere(p);
    }
}

TEST(OutrasNFsSugestao, LeavingATaxEditRecomputesItsValue)
{
    struct Caso {
        const char *nome;
        std::function<void(PainelOutrasNFs &)> monta;
        std::function<QString(PainelOutrasNFs &)> recalcula;
        const char *esperado;
    };
    const Caso casos[] = {
        {"ICMS by pauta after the quantity's suggestion: quantity x pauta / 100",
         [](PainelOutrasNFs &p) {
             p.Qtde = QStringLiteral("5");
             p.PautaICMS = QStringLiteral("10,00");
             p.BCICMS = QStringLiteral("50,00");
             // The base 50,00 and the rate 18,00 are present, but with a pauta the value is 5 x
             // 10,00 / 100 = 0,50.
             p.AliqICMS = QStringLiteral("18,00");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaICMS(p);
             return p.VLICMS;
         },
         "0,50"},
        {"ICMS without pauta: base x rate",
         [](PainelOutrasNFs &p) {
             // The base is read with its thousands dot. 7 % of 1.234,50 is 86,415, a half cent
             // that rounds to the even 86,42.
             p.BCICMS = QStringLiteral("1.234,50");
             p.AliqICMS = QStringLiteral("7");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaICMS(p);
             return p.VLICMS;
         },
         "86,42"},
        {"Simples credit, half a cent to even",
         [](PainelOutrasNFs &p) {
             // 5 % of 0,50 is 0,025, a half cent that rounds to the even 0,02.
             p.Valor = QStringLiteral("0,50");
             p.AliqCredSN = QStringLiteral("5");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaCreditoSN(p);
             return p.VlCredSN;
         },
         "0,02"},
        {"ST by its pauta",
         [](PainelOutrasNFs &p) {
             p.Qtde = QStringLiteral("4");
             p.PautaICMSST = QStringLiteral("25");
             // The base 999 is ignored: 4 x 25 / 100 = 1,00.
             p.BCST = QStringLiteral("999");
             p.AliqICMSST = QStringLiteral("18");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaST(p);
             return p.VLICMSST;
         },
         "1,00"},
        {"ST by base and rate",
         [](PainelOutrasNFs &p) {
             // 18 % of 30,80 is 5,544, which rounds to 5,54.
             p.BCST = QStringLiteral("30,80");
             p.AliqICMSST = QStringLiteral("18");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaST(p);
             return p.VLICMSST;
         },
         "5,54"},
        {"IPI: value x multiplier x quantity x rate",
         [](PainelOutrasNFs &p) {
             // 10,00 x 6 x 2 = 120,00, and 5 % of it is 6,00.
             p.Valor = QStringLiteral("10,00");
             p.Mult = QStringLiteral("6");
             p.Qtde = QStringLiteral("2");
             p.AliqIPI = QStringLiteral("5");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaIPI(p);
             return p.VLIPI;
         },
         "6,00"},
        {"IPI by pauta",
         [](PainelOutrasNFs &p) {
             p.Valor = QStringLiteral("10,00");
             p.Mult = QStringLiteral("6");
             p.Qtde = QStringLiteral("2");
             p.AliqIPI = QStringLiteral("5");
             // With a pauta the value and multiplier drop out: 2 x 3 / 100 = 0,06.
             p.PautaIPI = QStringLiteral("3");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaIPI(p);
             return p.VLIPI;
         },
         "0,06"},
        {"IBS municipal with a reduction",
         [](PainelOutrasNFs &p) {
             // 1 % of 100,00 is 1,00, and a reduction of 60 leaves 0,40.
             p.BCIBSMun = QStringLiteral("100,00");
             p.AliqIBSMun = QStringLiteral("1,00");
             p.RedIBSMun = QStringLiteral("60,00");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaIBSCBS(p.AliqIBSMun, p.RedIBSMun, p.BCIBSMun, p.VlIBSMun);
             return p.VlIBSMun;
         },
         "0,40"},
        {"CBS with a reduction: the value rounded before it is reduced",
         [](PainelOutrasNFs &p) {
             // 0,9 % of 100,00 is 0,90, and a reduction of 40 leaves 0,54.
             p.BCCBS = QStringLiteral("100,00");
             p.AliqCBS = QStringLiteral("0,9");
             p.RedCBS = QStringLiteral("40");
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaIBSCBS(p.AliqCBS, p.RedCBS, p.BCCBS, p.VlCBS);
             return p.VlCBS;
         },
         "0,54"},
        {"CBS without a base gives 0 whatever the reduction",
         [](PainelOutrasNFs &p) {
             p.AliqCBS = QStringLiteral("0,9");
             p.RedCBS = QStringLiteral("40");
             // An empty base gives 0,00, not an error, unlike the text that is not a number below.
             p.BCCBS = QString();
         },
         [](PainelOutrasNFs &p) {
             kv::RecalculaIBSCBS(p.AliqCBS, p.RedCBS, p.BCCBS, p.VlCBS);
             return p.VlCBS;
         },
         "0,00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        PainelOutrasNFs p;
        c.monta(p);
        // The recalcula lambda returns the edit it wrote, so each row compares just that one text.
        EXPECT_EQ(c.recalcula(p), QString::fromLatin1(c.esperado));
    }
    // A base that is no number is refused, never taken as no base.
    QString valor;
    EXPECT_THROW(kv::RecalculaIBSCBS(QStringLiteral("0,9"), QStringLiteral("40"), QStringLiteral("abc"), valor),
                 kv::EValorInvalido);
}

} // namespace
