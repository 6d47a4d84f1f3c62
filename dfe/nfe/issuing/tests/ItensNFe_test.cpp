/*
 * Tests how the module turns an invoice's nfi rows, together with the conf, emp and opnf settings,
 * into a note's det items: unit price and discount, product code, and the ICMS, fuel, IPI and
 * PIS/COFINS groups. Under emp_crt = 1 the ICMS group takes a CSOSN, and under 3 it takes a CST.
 * Each table-driven case applies its SQL, builds the marked invoice with montaMarcada, checks the
 * first item and validates the note against the schema through errosDaNota. It then restores the
 * fixture's values for the next case. TotaisContraItens sums the item ICMS groups of the generated
 * XML with regular expressions to compare them with ICMSTot. The last test shows that an unknown
 * PIS/COFINS CST only warns, while an unknown CSOSN aborts the build with EAbort.
 */
#include "dfe/nfe/issuing/TDMNFe.h"

#include "ApoioMontagem.h"

#include "platform/db/Exceptions.h"

#include <QRegularExpression>

#include <functional>

using namespace emissaoteste;
using nfeteste::d;

namespace {

// Empty subclass of the shared fixture, used only to name these tests.
class ItensNFeTest : public MontagemNFeBase
{
};

// Each case changes the fixture's invoice (item 1 is the one looked at) and
// checks what its first det holds; the note must meet the official schema,
// except for the one element named where the two disagree.
struct CasoItem {
    // Label shown by SCOPED_TRACE, so a failure names its case.
    const char *nome;
    // SQL run before building; an empty string leaves the fixture unchanged.
    const char *ajuste;
    // Receives the whole note, for checks on other items, and its first det.
    std::function<void(const TNFe &, const TDetCollectionItem &)> confere;
    // Null means the note must have no schema errors; otherwise there must be some, and each must
    // contain this text.
    const char *divergencia = nullptr;
};

TEST_F(ItensNFeTest, ItemAndTaxGroupsFollowTheRowAndTheIssuersRegime)
{
    const CasoItem casos[] = {
        {"list price shown: sold below it, the difference is the discount",
         "update conf set conf_mostra_desc_itens_nfe = 'S';"
         "update nfi set nfivv = 10, nfivt = 18, nfivdesc = 0.5 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             // The fixture sells 2 units. With a list price of 10 the item is worth 2 × 10 = 20,
             // and selling it for 18 gives a discount of 20 − 18 = 2, so nfivdesc 0.5 is not used.
             EXPECT_DOUBLE_EQ(i.prod.vUnCom, 10);
             EXPECT_EQ(i.prod.vProd, d("20"));
             EXPECT_EQ(i.prod.vDesc, d("2"));
         }},
        {"list price shown: sold above it, the sold price and the item's own discount",
         "update conf set conf_mostra_desc_itens_nfe = 'S';"
         "update nfi set nfivv = 10, nfivt = 22, nfivdesc = 0.5 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             // Selling for 22 is above 2 × 10, so the unit value becomes 22 / 2 = 11 and the
             // discount is the item's own nfivdesc of 0.5.
             EXPECT_DOUBLE_EQ(i.prod.vUnCom, 11);
             EXPECT_EQ(i.prod.vProd, d("22"));
             EXPECT_EQ(i.prod.vDesc, d("0.5"));
         }},
        {"sold price",
         "update nfi set nfivlunit = 9.5, nfivl = 19, nfivldesc = 1 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             // Without the list-price setting, the unit value, total and discount come straight
             // from nfivlunit, nfivl and nfivldesc.
             EXPECT_DOUBLE_EQ(i.prod.vUnCom, 9.5);
             EXPECT_EQ(i.prod.vProd, d("19"));
             EXPECT_EQ(i.prod.vDesc, d("1"));
             EXPECT_EQ(i.prod.cProd, "1");
             EXPECT_EQ(i.prod.xProd, "Produto 1 CX 12");
             EXPECT_EQ(i.prod.CFOP, "5102");
         }},
        // An item merging lines of two prices: 400 at 10,00 and 200 at
        // 10,02 make 6004,00 for 600. Its unit value goes with the ten
        // decimals the layout carries, so that quantity times unit value is
        // the item's value within the cent the authority allows.
        {"a merged item's unit value of more than four decimals",
         "update nfi set nfiqtde = 600, nfivlunit = 10.0066666667, nfivl = 6004, nfivldesc = 0 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             // The 1e-11 tolerance checks that all ten decimals survive, and 10.0066666667 × 600
             // is 6004.00000002, within the half cent checked next.
             EXPECT_NEAR(i.prod.vUnCom, 10.0066666667, 1e-11);
             EXPECT_EQ(i.prod.vProd, d("6004"));
             EXPECT_NEAR(i.prod.vUnCom * 600, 6004, 0.005);
         }},
        {"list price shown: a merged item's unit value of more than four decimals",
         "update conf set conf_mostra_desc_itens_nfe = 'S';"
         "update nfi set nfiqtde = 600, nfivv = 10.0066666667, nfivt = 6004, nfivdesc = 0 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_NEAR(i.prod.vUnCom, 10.0066666667, 1e-11);
             EXPECT_EQ(i.prod.vProd, d("6004"));
             // The list total equals the quantity times the list price, so no discount is written.
             EXPECT_EQ(i.prod.vDesc, d("0"));
         }},
        {"the reference as product code",
         "update conf set conf_nfe_cof_ref_prod = 1",
         [](const TNFe &, const TDetCollectionItem &i) { EXPECT_EQ(i.prod.cProd, "REF1"); }},
        {"Simples Nacional, supplier return with a CST and no CSOSN: 900 with the row's ST values",
         "update emp set emp_crt = 1; update opnf set opnftopnfcod = 'DF';"
         "update nfi set nficstcod = '110', nficsosncod = null, nfibcicms = 20, nfialiqicms = 18, nfivlicms = 3.6,"
         " nfibcicmsst = 30, nfialiqicmsst = 18, nfivlicmsst = 1.8 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             // The origin and CST come from the row's '110', but under Simples Nacional only the
             // CSOSN 900 group carries them, with vBC 20 and the ST values taken from the row.
             EXPECT_EQ(i.imposto.ICMS.CSOSN, csosn900);
             EXPECT_EQ(i.imposto.ICMS.orig, oe0);
             EXPECT_EQ(i.imposto.ICMS.modBCST, dbisMargemValorAgregado);
             EXPECT_EQ(i.imposto.ICMS.vBC, d("20"));
             EXPECT_EQ(i.imposto.ICMS.vBCST, d("30"));
             EXPECT_EQ(i.imposto.ICMS.vICMSST, d("1.8"));
         }},
        {"Simples Nacional, CST 060 and no CSOSN on a supplier return: 900",
         "update emp set emp_crt = 1; update opnf set opnftopnfcod = 'DF';"
         "update nfi set nficstcod = '060', nficsosncod = null where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) { EXPECT_EQ(i.imposto.ICMS.CSOSN, csosn900); }},
        {"Simples Nacional, CSOSN 101: own ICMS and the credit",
         "update emp set emp_crt = 1; update nfi set nficsosncod = 102;"
         "update nfi set nficsosncod = 101, nfialiqcredsn = 1.25, nfivlcredicmssn = 0.25 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_EQ(i.imposto.ICMS.CSOSN, csosn101);
             EXPECT_EQ(i.imposto.ICMS.vICMS, d("3.6"));
             EXPECT_EQ(i.imposto.ICMS.pCredSN, d("1.25"));
             EXPECT_EQ(i.imposto.ICMS.vCredICMSSN, d("0.25"));
         }},
        {"normal regime, CST 360: an origin above 2 is not carried; the retained-ST group",
         "update nfi set nficstcod = '360', nfibcicmsst = 30, nfivlicmsst = 1.8 where nfiprocod = 1;"
         "update nfi set nficstcod = '260' where nfiprocod = 2",
         [](const TNFe &n, const TDetCollectionItem &i) {
             // The first digit of '360' is the origin and the last two are the CST, so origin 3
             // falls back to oe0 and the CST becomes 60.
             EXPECT_EQ(i.imposto.ICMS.orig, oe0);
             EXPECT_EQ(i.imposto.ICMS.CST, cst60);
             // CST 60 gives no ST values in the statement.
             EXPECT_EQ(i.imposto.ICMS.vBCSTRet, d("0"));
             EXPECT_EQ(i.imposto.ICMS.vICMS, d("0"));
             // Origins 0 to 2 are carried.
             EXPECT_EQ(n.det[1]->imposto.ICMS.orig, oe2);
             EXPECT_EQ(n.det[1]->imposto.ICMS.CST, cst60);
         }},
        {"normal regime, CST 110 from abroad: origin 1, own ICMS and ST by margin",
         "update nfi set nficstcod = '110', nfibcicmsst = 30, nfialiqicmsst = 18, nfivlicmsst = 1.8,"
         " nfipercredbcicmsst = 10 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_EQ(i.imposto.ICMS.orig, oe1);
             EXPECT_EQ(i.imposto.ICMS.CST, cst10);
             EXPECT_EQ(i.imposto.ICMS.modBC, dbiValorOperacao);
             EXPECT_EQ(i.imposto.ICMS.vICMS, d("3.6"));
             EXPECT_EQ(i.imposto.ICMS.modBCST, dbisMargemValorAgregado);
             // pRedBCST is read from nfipercredbcicmsst.
             EXPECT_EQ(i.imposto.ICMS.pRedBCST, d("10"));
             EXPECT_EQ(i.imposto.ICMS.vICMSST, d("1.8"));
         }},
        {"CFOP 6661: the fuel group, consumed in the recipient's state",
         "update nfi set nficfopcod = 6661 where nfiprocod = 1",
         [](const TNFe &n, const TDetCollectionItem &i) {
             // Only item 1 was moved to CFOP 6661, so item 2 has no fuel code.
             EXPECT_EQ(i.prod.comb.cProdANP, 650101001);
             EXPECT_EQ(i.prod.comb.UFCons, "SP");
             EXPECT_EQ(n.det[1]->prod.comb.cProdANP, 0);
         },
         // The fuel group of the layout also wants the product's ANP
         // description, which these notes do not give.
         "descANP"},
        {"IPI 0: no IPI group",
         "",
         [](const TNFe &, const TDetCollectionItem &i) {
             // An empty framing code marks the absent IPI group under the fixture's zero IPI.
             EXPECT_EQ(i.imposto.IPI.cEnq, "");
             EXPECT_EQ(i.imposto.IPI.vIPI, d("0"));
         }},
        {"IPI above 0: CST 50 and the general framing",
         "update nfi set nfialiqipi = 5, nfivlipi = 1 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_EQ(i.imposto.IPI.CST, ipi50);
             // The same framing is written whenever IPI is above zero.
             EXPECT_EQ(i.imposto.IPI.cEnq, "999");
             EXPECT_EQ(i.imposto.IPI.vBC, d("20"));
             EXPECT_EQ(i.imposto.IPI.pIPI, d("5"));
             EXPECT_EQ(i.imposto.IPI.vIPI, d("1"));
         }},
        {"PIS/COFINS CST 01: rate group",
         "",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_EQ(i.imposto.PIS.CST, pis01);
             // The rate group's base is the item value of 20, and 20 × 1.65% = 0.33 matches the
             // fixture's nfivlpis.
             EXPECT_EQ(i.imposto.PIS.vBC, d("20"));
             EXPECT_EQ(i.imposto.PIS.pPIS, d("1.65"));
             EXPECT_EQ(i.imposto.COFINS.vCOFINS, d("1.52"));
         }},
        {"PIS/COFINS CST 03: quantity group",
         "update nfi set nficstpiscofinscod = '03', nfivlpautapis = 0.1, nfivlpautacofins = 0.2 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_EQ(i.imposto.PIS.CST, pis03);
             // The quantity group's base is the item quantity of 2, with the per-unit values taken
             // from the pauta columns, so vBC stays 0.
             EXPECT_EQ(i.imposto.PIS.qBCProd, d("2"));
             EXPECT_EQ(i.imposto.PIS.vAliqProd, d("0.1"));
             EXPECT_EQ(i.imposto.PIS.vBC, d("0"));
             EXPECT_EQ(i.imposto.COFINS.vAliqProd, d("0.2"));
         }},
        {"PIS/COFINS CST 06: NT, the CST only",
         "update nfi set nficstpiscofinscod = '06', nfivlpis = 0, nfivlcofins = 0 where nfiprocod = 1",
         [](const TNFe &, const TDetCollectionItem &i) {
             EXPECT_EQ(i.imposto.PIS.CST, pis06);
             EXPECT_EQ(i.imposto.COFINS.CST, cof06);
             EXPECT_EQ(i.imposto.PIS.vBC, d("0"));
             EXPECT_EQ(i.imposto.PIS.pPIS, d("0"));
         }},
    };
    for (const CasoItem &c : casos) {
        SCOPED_TRACE(c.nome);
        // The test for an empty string skips exec, so no empty SQL is run.
        if (*c.ajuste)
            tdb.exec(c.ajuste);
        {
            // The module lives only in this block, so it is destroyed before the reset SQL below
            // runs.
            auto dm = montaMarcada();
            const TNFe &n = nota(*dm);
            ASSERT_EQ(n.det.Count(), 3);
            // det[0] is the item of nfiprocod 1, the one the cases change.
            c.confere(n, *n.det[0]);
            const QStringList erros = errosDaNota(*dm);
            if (!c.divergencia) {
                EXPECT_EQ(erros, QStringList());
            } else {
                EXPECT_FALSE(erros.isEmpty());
                for (const QString &erro : erros)
                    EXPECT_TRUE(erro.contains(QLatin1String(c.divergencia))) << erro.toStdString();
            }
        }
        // Back to the fixture's values for the next case.
        tdb.exec("update conf set conf_mostra_desc_itens_nfe = 'N', conf_nfe_cof_ref_prod = 0;"
                 "update emp set emp_crt = 3; update opnf set opnftopnfcod = 'VE';"
                 "update nfi set nficstcod = '000', nficsosncod = null, nficfopcod = 5102, nficstpiscofinscod = '01',"
                 " nfiqtde = 2, nfivlunit = 10, nfivl = 20, nfivldesc = 0, nfivlipi = 0, nfialiqipi = 0, nfibcicms = 20,"
                 " nfialiqicms = 18, nfivlicms = 3.6, nfivlpis = 0.33, nfivlcofins = 1.52");
    }
}

// The ICMS totals of the note as written against the sums of the ICMS
// groups of its items as written: bases, own ICMS, ST bases and ST.
QStringList TotaisContraItens(const QString &xml)
{
    // The lazy .*? keeps each ICMS group separate, and the literal "<ICMS>" does not match
    // "<ICMSTot>". Without DotMatchesEverythingOption a group split across lines would not be
    // matched.
    static const QRegularExpression grupoIcms(QStringLiteral("<ICMS>(.*?)</ICMS>"));
    static const QRegularExpression totais(QStringLiteral("<ICMSTot>(.*?)</ICMSTot>"));
    const auto valor = [](const QString &texto, const QString &tag) {
        // Only the first occurrence of the tag in the text is read; a missing tag adds the default
        // DecimalFixo, which prints as 0.00 in the expectations.
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
        const QRegularExpressionMatch m = re.match(texto);
        return m.hasMatch() ? nfeteste::d(m.captured(1).toLatin1().constData()) : kv::DecimalFixo();
    };
    // The item tags pair with the totals by index, so vICMSST on the items is compared with vST in
    // ICMSTot.
    const QStringList itens = {QStringLiteral("vBC"), QStringLiteral("vICMS"), QStringLiteral("vBCST"),
                               QStringLiteral("vICMSST")};
    const QStringList total = {QStringLiteral("vBC"), QStringLiteral("vICMS"), QStringLiteral("vBCST"),
                               QStringLiteral("vST")};
    QStringList r;
    // With no ICMSTot the captured text is empty, so every total reads the default value.
    const QString tot = totais.match(xml).captured(1);
    for (qsizetype k = 0; k < itens.size(); ++k) {
        kv::DecimalFixo soma;
        // The whole XML is scanned again for each figure, and every item's group adds to the sum.
        for (auto it = grupoIcms.globalMatch(xml); it.hasNext();)
            soma += valor(it.next().captured(1), itens[k]);
        // Each figure is written as tag=total/sum with two decimals, for example
        // "vBC=60.00/60.00".
        r << total[k] + QLatin1Char('=') + valor(tot, total[k]).paraTexto(2) + QLatin1Char('/') + soma.paraTexto(2);
    }
    return r;
}

TEST_F(ItensNFeTest, IcmsTotalsAreTheSumsOfTheItemsAsWritten)
{
    const struct {
        const char *nome;
        const char *ajuste;
        QStringList esperado;  // total/sum of the items, per figure
    } casos[] = {
        {"normal regime, CST 00", "",
         {"vBC=60.00/60.00", "vICMS=10.80/10.80", "vBCST=0.00/0.00", "vST=0.00/0.00"}},
        {"normal regime, a CST outside the statement's groups carries no ICMS",
         "update nfi set nficstcod = '061' where nfiprocod = 1",
         {"vBC=40.00/40.00", "vICMS=7.20/7.20", "vBCST=0.00/0.00", "vST=0.00/0.00"}},
        {"Simples Nacional, CSOSN 101 and 102: no ICMS of the item is written, none is totalled",
         "update emp set emp_crt = 1; update nfi set nficsosncod = 102;"
         "update nfi set nficsosncod = 101, nfialiqcredsn = 1.25, nfivlcredicmssn = 0.25 where nfiprocod = 1",
         {"vBC=0.00/0.00", "vICMS=0.00/0.00", "vBCST=0.00/0.00", "vST=0.00/0.00"}},
        {"Simples Nacional, CSOSN 900 on a supplier return: its own ICMS and ST",
         "update emp set emp_crt = 1; update opnf set opnftopnfcod = 'DF'; update nfi set nficsosncod = 102;"
         "update nfi set nficstcod = '110', nficsosncod = null, nfibcicmsst = 30, nfialiqicmsst = 18,"
         " nfivlicmsst = 1.8 where nfiprocod = 1",
         {"vBC=20.00/20.00", "vICMS=3.60/3.60", "vBCST=30.00/30.00", "vST=1.80/1.80"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.ajuste)
            tdb.exec(c.ajuste);
        {
            auto dm = montaMarcada();
            NotaFiscal &nf = dm->RURoNFe1.NotasFiscais()[0];
            // Under CST 00 the three items give 3 × 20 = 60 of base and 3 × 3.6 = 10.80 of ICMS.
            // With CST 061 the first item drops out, leaving 40 and 7.20.
            EXPECT_EQ(TotaisContraItens(nf.GerarXML()), c.esperado);
        }
        // The ST columns are zeroed as well, because the last case sets them.
        tdb.exec("update emp set emp_crt = 3; update opnf set opnftopnfcod = 'VE';"
                 "update nfi set nficstcod = '000', nficsosncod = null, nfibcicmsst = 0, nfialiqicmsst = 0,"
                 " nfivlicmsst = 0");
    }
}

TEST_F(ItensNFeTest, UnknownCodesWarnAndAnUnknownCsosnStopsTheBuild)
{
    // 97 matches no PIS/COFINS CST, so each lookup warns once.
    tdb.exec("update nfi set nficstpiscofinscod = '97' where nfiprocod = 1");
    {
        TDMNFe dm;
        abreLista(QStringLiteral("1"));
        kv::ModalScript script;
        // One OK for each warning: first PIS, then COFINS.
        script.press("&OK").press("&OK");
        dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
        // The build goes on; the warnings name the code looked for.
        EXPECT_EQ(nota(dm).det.Count(), 3);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(corpo(script.shown()[0]), "Erro ao encontrar o valor do CST PIS\nValor Buscado : 97");
        EXPECT_EQ(corpo(script.shown()[1]), "Erro ao encontrar o valor do CST COFINS\nValor Buscado : 97");
    }

    tdb.exec("update nfi set nficstpiscofinscod = '01';"
             "update emp set emp_crt = 1; update nfi set nficsosncod = 999 where nfiprocod = 2");
    TDMNFe dm;
    // The list opened by the first block is closed before it is opened again.
    lista.Close();
    abreLista(QStringLiteral("1"));
    kv::ModalScript script;
    script.press("&OK");
    // The unknown CSOSN aborts MontaNotas with EAbort after its single warning.
    EXPECT_THROW(dm.MontaNotas(&lista, 0, false, QDateTime(), QString()), EAbort);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_EQ(corpo(script.shown()[0]), "Erro ao obter CSOSN: 999?");
    // The note already started stays, with the items before the stop.
    ASSERT_EQ(dm.RURoNFe1.NotasFiscais().Count(), 1);
    EXPECT_EQ(nota(dm).det.Count(), 2);
    // The caller's list is given back whole.
    EXPECT_FALSE(lista.Filtered());
}

} // namespace
