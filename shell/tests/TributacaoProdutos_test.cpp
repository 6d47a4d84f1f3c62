// The listing of the products without a state or interstate tax group, as
// written for the dot-matrix printer.

#include "shell/MenuClassico.h"

#include "shell/tests/ApoioPrincipal.h"

#include <QFile>

namespace {

using kv::test::BasePrincipalTest;

class TributacaoTest : public BasePrincipalTest
{
protected:
    // The file's lines without the printer's set-up and the final form feed.
    QList<QByteArray> linhas(const QString &arquivo)
    {
        // The whole file is read at once; the checks below hold for the complete output.
        QFile f(arquivo);
        f.open(QIODevice::ReadOnly);
        QByteArray tudo = f.readAll();
        // The printer's set-up is nine bytes and holds a NUL, so the length is given explicitly
        // instead of stopping at the first zero byte.
        EXPECT_TRUE(tudo.startsWith(QByteArray("\x1bx\0\x1bP\x1b\x0f\x1b" "0", 9)));
        EXPECT_TRUE(tudo.endsWith("\r\n\f"));
        // Chopping two bytes keeps the last line's "\r". After the split on '\n' every line, the
        // last one too, ends in "\r", hence the 136-byte lengths below.
        tudo = tudo.mid(9);
        tudo.chop(2);
        return tudo.split('\n');
    }
};

TEST_F(TributacaoTest, ListsTheProductsWithoutATaxGroupAndTheGroups)
{
    // Product 191 lacks the interstate group and 353 has state group 0. 272 has both groups, so it
    // takes no line: two products, each followed by a separator, make the 4 in the count below.
    tdb.exec(QStringLiteral(
        "update par set pardes = 'MATRIZ LTDA', parierg = '110042490114', parcnpjcpf = '11222333000181' where parcod = 10;"
        "insert into pro (procod, prodes, prossegcod) values (191, 'ARROZ TIPO 1', 1), (272, 'FEIJAO', 1), (353, 'OLEO', 1);"
        "insert into est (estprocod, estempparcod, estgtcode, estgtcodi) values (191, 10, 5, null), (272, 10, 5, 6), "
        "(353, 10, 0, 6);"
        "insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod) values (1, 191, 10, 1), (2, 272, 10, 1), "
        "(3, 353, 10, 1);"
        "insert into gt (gtcod, gtdes) values (6, 'INTERESTADUAL'), (5, 'ESTADUAL 18%')"));
    const QString arquivo = pasta.filePath(QStringLiteral("TributacaoInv.txt"));
    kv::GravaTributacaoProdutos(arquivo);
    const QList<QByteArray> l = linhas(arquivo);

    const QByteArray tracos135(135, '-');
    const QByteArray tracos133 = "|" + QByteArray(133, '-') + "|\r";
    // 8 header lines, 4 product lines, the separator and heading of the groups, two groups and the
    // closing dashes.
    ASSERT_EQ(l.size(), 8 + 4 + 2 + 2 + 1);
    for (const QByteArray &linha : l)
        EXPECT_EQ(linha.size(), 136) << linha.constData();  // 135 and the CR
    EXPECT_EQ(l[0], tracos135 + "\r");
    // 1 + 43 + 47 (the spaced title) + 43 + 1 = 135.
    EXPECT_EQ(l[1], "|" + QByteArray(43, ' ') + "T R I B U T A C A O    D O S    P R O D U T O S" + QByteArray(43, ' ')
                        + "|\r");
    EXPECT_TRUE(l[2].startsWith("| MATRIZ LTDA "));
    EXPECT_TRUE(l[3].startsWith("| INSCRICAO ESTADUAL : 110042490114" + QByteArray(18, ' ') + "C.N.P.J. 11.222.333/0001-81"));
    EXPECT_TRUE(l[4].startsWith("| Folha : 000001 "));
    EXPECT_TRUE(l[6].startsWith("|" + QByteArray(42, ' ') + "PRODUTO" + QByteArray(42, ' ') + "|GRUPO TRIB. Estadual|"));
    // The product cell, padded to 92 characters, is followed by two empty 20-character group cells
    // between bars: 135 in all.
    EXPECT_EQ(l[8], "| 191-ARROZ TIPO 1" + QByteArray(74, ' ') + "|" + QByteArray(20, ' ') + "|" + QByteArray(20, ' ')
                        + "|\r");
    EXPECT_TRUE(l[10].startsWith("| 353-OLEO "));
    EXPECT_EQ(l[9], tracos133);
    EXPECT_EQ(l[12], tracos133);
    EXPECT_TRUE(l[13].contains("Grupos de Tributacao"));
    // The groups by description, codes in ten places.
    EXPECT_TRUE(l[14].startsWith("|5         ESTADUAL 18%"));
    EXPECT_TRUE(l[15].startsWith("|6         INTERESTADUAL"));
    EXPECT_EQ(l[16], tracos135 + "\r");
}

TEST_F(TributacaoTest, APageHoldsEightyLinesAndTheNextStartsWithItsHeader)
{
    tdb.exec(QStringLiteral(
        "insert into pro (procod, prodes, prossegcod) select g, 'PRODUTO ' || g, 1 from generate_series(1, 40) g;"
        "insert into est (estprocod, estempparcod) select g, 10 from generate_series(1, 40) g;"
        "insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod) select g, g, 10, 1 from generate_series(1, 40) g"));
    const QString arquivo = pasta.filePath(QStringLiteral("TributacaoInv.txt"));
    kv::GravaTributacaoProdutos(arquivo);
    const QList<QByteArray> l = linhas(arquivo);
    // Eight header lines and 36 products fill the page; then the closing
    // dashes, the form feed and page 2's header.
    EXPECT_TRUE(l[79].startsWith("|---"));
    // The page's closing line is 133 dashes and the CR, without bars.
    EXPECT_EQ(l[80], QByteArray(133, '-') + "\r");
    // The form feed comes after the previous '\n', so after the split it begins page 2's first
    // line.
    EXPECT_TRUE(l[81].startsWith("\f" + QByteArray(135, '-')));
    EXPECT_TRUE(l[85].startsWith("| Folha : 000002 "));
    // Page 2's lines begin at 81, so its header is offset as on page 1: Folha at 81 + 4 and the
    // first product, 37, at 81 + 8.
    EXPECT_TRUE(l[89].startsWith("| 37-PRODUTO 37 "));
}

} // namespace
