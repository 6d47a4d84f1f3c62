/*
 * Tests the pipe-delimited book writer in four areas: the text of amounts, quantities and dates;
 * how fields and lines are written and escaped; the tally of registers per block; and whether the
 * closing block 9, built from that tally, matches the lines actually written. Each case writes
 * into its own temporary folder and reads the file back through the support helpers.
 */
#include "fiscal/files/LivroPipe.h"

#include "fiscal/files/tests/ApoioLivroPipe.h"

#include "platform/db/Exceptions.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::fiscal::LivroPipe;

namespace {

// One number as decimal-point text, with its expected text as an amount (two decimals) and as a
// quantity (three decimals).
struct CasoFormato {
    const char *valor;
    const char *valorPipe;
    const char *qtdePipe;
};

TEST(LivroPipeFormatos, AmountsAndQuantitiesUseTheDecimalCommaWithoutThousands)
{
    const CasoFormato casos[] = {
        {"12.5", "12,50", "12,500"},
        {"0", "0,00", "0,000"},
        {"1234567.891", "1234567,89", "1234567,891"},
        {"-3.4", "-3,40", "-3,400"},
        {"0.125", "0,12", "0,125"},      // halves to the even digit
        {"0.135", "0,14", "0,135"},
        {"2.0005", "2,00", "2,000"},
        {"99.999", "100,00", "99,999"},
    };
    // Each case goes through both formatters. 99.999 shows that the amount rounds up into a new
    // integer digit, giving 100,00, while the quantity keeps 99,999.
    for (const CasoFormato &c : casos) {
        const kv::Decimal v = kv::Decimal::fromString(QString::fromLatin1(c.valor));
        EXPECT_EQ(kv::fiscal::ValorPipe(v), QString::fromLatin1(c.valorPipe)) << c.valor;
        EXPECT_EQ(kv::fiscal::QtdePipe(v), QString::fromLatin1(c.qtdePipe)) << c.valor;
    }
    // Four decimals for the unit prices of the accounting book.
    EXPECT_EQ(kv::fiscal::QtdePipe(kv::Decimal::fromString(QStringLiteral("12.5")), 4), "12,5000");
    // 0.33335 at four decimals lies exactly halfway, and the expected 0,3334 keeps the even last
    // digit, as 0.125 does above with 0,12.
    EXPECT_EQ(kv::fiscal::QtdePipe(kv::Decimal::fromString(QStringLiteral("0.33335")), 4), "0,3334");
    EXPECT_EQ(kv::fiscal::DataPipe(QDate(2024, 1, 5)), "05012024");
    EXPECT_EQ(kv::fiscal::DataPipe(QDate(2024, 12, 31)), "31122024");
    // An invalid date gives an empty field rather than digits.
    EXPECT_EQ(kv::fiscal::DataPipe(QDate()), "");
}

TEST(LivroPipeLinhas, EachFieldIsFollowedByABarAfterALeadingOneInWindows1252)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("livro.txt"));
    {
        // The writer lives in its own scope, so it is gone before the file is reopened for
        // reading.
        LivroPipe l(arquivo);
        l.Grava(QStringLiteral("0"), {QStringLiteral("0001"), QStringLiteral("0")});
        // An empty QString still gets its own bar, so this line ends with two bars.
        l.Grava(QStringLiteral("0"), {QStringLiteral("0020"), QStringLiteral("DF001"), QString()});
        l.Grava(QStringLiteral("E"), {QStringLiteral("E340"), QStringLiteral("Outros créditos")});
        l.Fecha();
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // é becomes the single byte E9. The literal is split because a hex escape would otherwise
    // swallow the following hex digit "d".
    EXPECT_EQ(f.readAll(), QByteArray("|0001|0|\r\n|0020|DF001||\r\n|E340|Outros cr\xe9" "ditos|\r\n"));
}

TEST(LivroPipeLinhas, ABarOrALineBreakInsideAFieldBecomesABlankAndTheRecordKeepsItsFields)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("livro.txt"));
    {
        LivroPipe l(arquivo);
        // Each bar and each CR or LF character becomes one blank. "QUADRA 9 | CASA 2" therefore
        // keeps three blanks, "BLOCO A\r\nSALA 3" gets two, and the trailing bar of "AÇÚCAR|"
        // turns into a blank before the field's own bar.
        l.Grava(QStringLiteral("0"), {QStringLiteral("0175"), QStringLiteral("70000100"), QStringLiteral("QUADRA 9 | CASA 2"),
                                      QStringLiteral("BLOCO A\r\nSALA 3"), QStringLiteral("AÇÚCAR|"), QString()});
        l.Fecha();
    }
    const QList<QByteArray> linhas = kv::test::Linhas(arquivo);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0], QByteArray("|0175|70000100|QUADRA 9   CASA 2|BLOCO A  SALA 3|A\xc7\xda" "CAR ||"));
    // Six fields survive the split, so no replaced bar opened an extra field.
    EXPECT_EQ(kv::test::CamposPipe(linhas[0]).size(), 6);
    // Campo returns the field followed by its own separator, after blanking the bar inside it.
    EXPECT_EQ(LivroPipe::Campo(QStringLiteral("A|B")), QStringLiteral("A B|"));
}

TEST(LivroPipeLinhas, AFolderThatDoesNotExistRaisesWithTheFileName)
{
    try {
        LivroPipe l(QStringLiteral("/nao/existe/LE.txt"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nao/existe/LE.txt"))) << qPrintable(e.message());
    }
}

TEST(LivroPipeContagem, TheTallyKeepsTheOrderOfFirstAppearanceAndSumsByBlock)
{
    QTemporaryDir pasta;
    LivroPipe l(pasta.filePath(QStringLiteral("livro.txt")));
    // Seven counts over three codes: 0000 twice (the second under block X), C020 twice and C300
    // three times.
    l.ContaRegistro(QStringLiteral("0"), QStringLiteral("0000"));
    l.ContaRegistro(QStringLiteral("C"), QStringLiteral("C020"));
    l.ContaRegistro(QStringLiteral("C"), QStringLiteral("C300"));
    l.ContaRegistro(QStringLiteral("C"), QStringLiteral("C300"));
    l.ContaRegistro(QStringLiteral("C"), QStringLiteral("C020"));
    l.ContaRegistro(QStringLiteral("C"), QStringLiteral("C300"));
    // The lookup is by register code alone: a later block name does not
    // open a second entry.
    l.ContaRegistro(QStringLiteral("X"), QStringLiteral("0000"));
    // Entries keep the order in which each code first appeared, so index 0 is 0000, and its block
    // stays 0 despite the later X.
    ASSERT_EQ(l.Registros().size(), 3);
    EXPECT_EQ(l.Registros()[0].Registro, "0000");
    EXPECT_EQ(l.Registros()[0].Bloco, "0");
    EXPECT_EQ(l.Registros()[0].Quantidade, 2);
    EXPECT_EQ(l.Registros()[1].Registro, "C020");
    EXPECT_EQ(l.Registros()[2].Quantidade, 3);
    // Block sums follow the block stored with each entry: C gives 2 + 3 = 5, 0 gives the two 0000
    // counts, and X gives nothing.
    EXPECT_EQ(l.QtdRegistrosBloco(QStringLiteral("C")), 5);
    EXPECT_EQ(l.QtdRegistrosBloco(QStringLiteral("0")), 2);
    EXPECT_EQ(l.QtdRegistrosBloco(QStringLiteral("X")), 0);
    EXPECT_EQ(l.QtdRegistrosArquivo(), 7);
}

// Block 9 built from the tally states what the file really holds: each
// register's lines, the lines of block 9 and of the whole file. `registros`
// distinct registers are written before the closing blocks.
void ConfereBloco9(int registros)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("livro.txt"));
    {
        LivroPipe l(arquivo);
        l.Grava(QStringLiteral("0"), {QStringLiteral("0000"), QStringLiteral("LFPD")});
        // Register r is written r % 3 + 1 times, so C001, C002 and C003 get 2, 3 and 1 lines.
        // Counts that differ show that 9900 reports each code's own number of lines.
        for (int r = 1; r < registros; ++r)
            for (int n = 0; n <= r % 3; ++n)
                l.Grava(QStringLiteral("C"), {QStringLiteral("C%1").arg(r, 3, 10, QLatin1Char('0'))});
        l.GravaEncerramento(QStringLiteral("C"), QStringLiteral("C990"));
        l.GravaBlocosFinais(QDate(2024, 1, 31));
        l.Fecha();
    }
    const QList<QByteArray> linhas = kv::test::Linhas(arquivo);
    // The real count of each code is keyed on the text between the first two bars.
    QHash<QByteArray, int> reais;
    for (const QByteArray &linha : linhas)
        ++reais[linha.split('|').value(1)];
    const QList<QByteArray> l9900 = kv::test::DoTipo(linhas, "|9900|");
    for (const QByteArray &linha : l9900) {
        const QList<QByteArray> c = linha.split('|');
        // A 9900 line splits into five parts: the empty text before the first bar, 9900, the code,
        // its count and the empty text after the last bar.
        ASSERT_EQ(c.size(), 5) << linha.constData();
        EXPECT_EQ(c[3].toInt(), reais.value(c[2])) << linha.constData();
    }
    // Every distinct code in the file, the block 9 codes included, has exactly one 9900 line.
    EXPECT_EQ(l9900.size(), reais.size()) << "one 9900 line per register written";
    // H (3), 8 (2) and the registers listed in 9900 beside C990.
    const int n = registros + 1 + 3 + 2 + 2;
    EXPECT_EQ(l9900.size(), n + 2);
    const QList<QByteArray> l9990 = kv::test::DoTipo(linhas, "|9990|");
    ASSERT_EQ(l9990.size(), 1);
    EXPECT_EQ(l9990[0], "|9990|" + QByteArray::number(1 + (n + 2) + 2) + "|");
    EXPECT_EQ(linhas.last(), "|9999|" + QByteArray::number(linhas.size()) + "|");
    // The file ends with the 9900 lines for 9900, 9990 and 9999, then the 9990 line itself and the
    // 9999 line.
    EXPECT_EQ(linhas[linhas.size() - 3], "|9900|9999|1|");
    EXPECT_EQ(linhas[linhas.size() - 4], "|9900|9990|1|");
    EXPECT_EQ(linhas[linhas.size() - 5], "|9900|9900|" + QByteArray::number(n + 2) + "|");
    // Block H states a zero inventory at the end date given to GravaBlocosFinais, and block 8
    // opens with DF.
    EXPECT_TRUE(linhas.contains("|H020|31012024|0,00|"));
    EXPECT_TRUE(linhas.contains("|H990|3|"));
    EXPECT_TRUE(linhas.contains("|8001|1|DF|"));
    EXPECT_TRUE(linhas.contains("|8990|2|"));
}

TEST(LivroPipeContagem, Block9StatesTheLinesTheFileHolds)
{
    // Each size changes the counts in 9900, the 9990 total and the 9999 line count.
    for (int registros : {1, 5, 33})
        ConfereBloco9(registros);
}

} // namespace
