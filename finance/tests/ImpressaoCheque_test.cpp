// The own cheque's text: the amount in words on two filled lines, one golden
// file per bank layout (set-up codes only on a printer port, the spacing
// codes of bank 341 in the file too), the file on the desktop opened for the
// user, and the place kept by its last characters.

#include "finance/cash/ImpressaoCheque.h"

#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

const QString kPalavras = QStringLiteral("UM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS");

kv::TextoCheque Texto()
{
    return {Decimal::fromString(u"1234.56"), QStringLiteral("FORNECEDOR TRINTA LTDA"), QStringLiteral("SAO PAULO"),
            QDate(2026, 3, 25)};
}

QString golden(int banco)
{
    return kv::test::sourceDir() + QStringLiteral("/finance/tests/fixtures/cheque_%1.txt").arg(banco);
}

// "-x-x..." of n characters.
QString preenche(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += i % 2 == 0 ? QLatin1Char('-') : QLatin1Char('x');
    return s;
}

struct ImpressaoCheque : ::testing::Test, kv::test::MesaDeTeste {
    QString porta = PortaEmArquivo(QStringLiteral("LPT1"));

    // The file output of the bank's layout, compared with its golden file;
    // a differing text is left beside the test's folder for inspection.
    QByteArray noArquivo(int banco)
    {
        abertos.clear();
        EXPECT_TRUE(kv::ImprimeCheque(kv::DestinoArquivo, banco, Texto()));
        const QString arquivo = NaMesa(QStringLiteral("cheque.txt"));
        EXPECT_EQ(abertos.size(), 1);
        if (!abertos.isEmpty())
            EXPECT_EQ(abertos[0].toLocalFile(), arquivo);
        const QByteArray texto = Conteudo(arquivo);
        if (texto != Conteudo(golden(banco))) {
            QFile saida(QDir::temp().filePath(QStringLiteral("cheque_%1.txt").arg(banco)));
            if (saida.open(QIODevice::WriteOnly))
                saida.write(texto);
            ADD_FAILURE() << "bank " << banco << " differs from its golden file; output in "
                          << saida.fileName().toStdString();
        }
        return texto;
    }
};

TEST_F(ImpressaoCheque, TheWordsFillExactlyTwoLinesAndContinueMidWord)
{
    const QStringList curtas = kv::LinhasExtensoCheque(Decimal::fromString(u"1234.56"), 10, 100);
    ASSERT_EQ(curtas.size(), 2);
    const QString inicio = QString(10, QLatin1Char(' ')) + kPalavras;
    EXPECT_EQ(curtas[0], inicio + preenche(100 - int(inicio.size())));
    EXPECT_EQ(curtas[1], preenche(100));

    // Longer than a line of 62: the second line goes on at the very next
    // character, whole words or not, accents gone.
    const QStringList longas = kv::LinhasExtensoCheque(Decimal::fromString(u"777777.77"), 5, 62);
    const QString texto = QStringLiteral("     SETECENTOS E SETENTA E SETE MIL SETECENTOS E SETENTA E SETE REAIS E "
                                         "SETENTA E SETE CENTAVOS");
    ASSERT_GT(texto.size(), 62);
    EXPECT_EQ(longas[0], texto.left(62));
    EXPECT_EQ(longas[1], texto.mid(62) + preenche(124 - int(texto.size())));
    EXPECT_EQ(kv::LinhasExtensoCheque(Decimal::fromString(u"1.01"), 0, 40)[0].left(25),
              QStringLiteral("UM REAL E UM CENTAVO-x-x-"));
    // Hundreds of millions in words still give two lines, cut.
    const QStringList enorme = kv::LinhasExtensoCheque(Decimal::fromString(u"987654321.99"), 12, 50);
    EXPECT_EQ(enorme[0].size(), 50);
    EXPECT_EQ(enorme[1].size(), 50);
}

TEST_F(ImpressaoCheque, EachBankLayoutToTheDesktopFileMatchesItsGolden)
{
    for (int banco : {1, 237, 70, 341}) {
        SCOPED_TRACE(banco);
        const QByteArray texto = noArquivo(banco);
        const QList<QByteArray> linhas = texto.split('\n');
        // Every line ends in CR LF, the leaf in a form feed.
        EXPECT_TRUE(texto.endsWith("\x0c\r\n"));
        EXPECT_EQ(texto.count("\r\n"), texto.count('\n'));
        // The set-up codes of a port never reach the file; only bank 341's
        // spacing codes do.
        EXPECT_FALSE(texto.contains("\x1bJ"));
        EXPECT_EQ(texto.contains('\x1b'), banco == 341);
        EXPECT_EQ(texto.count('\x0e'), 1);
        EXPECT_EQ(texto.count('\x14'), 1);
        EXPECT_TRUE(texto.contains("FORNECEDOR TRINTA LTDA"));
        EXPECT_TRUE(texto.contains("MARCO"));
        if (banco == 237) {
            // The amount right-aligned in 52 after SO; the words on lines
            // of exactly 100 after 10 blanks.
            EXPECT_EQ(linhas[0], "\x0e" + QByteArray(44, ' ') + "1.234,56\r");
            EXPECT_EQ(linhas[2].chopped(1).size(), 100);
            EXPECT_TRUE(linhas[2].startsWith(QByteArray(10, ' ') + kPalavras.toLatin1() + "-x-x"));
            EXPECT_EQ(linhas[4].chopped(1), preenche(100).toLatin1());
            EXPECT_EQ(linhas[6], "FORNECEDOR TRINTA LTDA" + QByteArray(88, ' ') + "\r");
            // Place in 65, day in 9, month in 22, year in 8.
            EXPECT_EQ(linhas[8], QByteArray(56, ' ') + "SAO PAULO" + "   25    " + "        MARCO         " +
                                     "    2026\r");
        }
        if (banco == 70) {
            // Each line of words twice, the first indented by 10.
            EXPECT_EQ(linhas[3].chopped(1), QByteArray(10, ' ') + linhas[4].chopped(1));
            EXPECT_EQ(linhas[4].chopped(1).size(), 62);
        }
    }
}

TEST_F(ImpressaoCheque, APrinterPortGetsTheLayoutsSetUpFirst)
{
    const QByteArray arquivo = noArquivo(237);
    ASSERT_TRUE(kv::ImprimeCheque(QStringLiteral("LPT1"), 237, Texto()));
    EXPECT_EQ(Conteudo(porta), QByteArray("\x1bJ\x02\x1bx\x00\x1bP\x1b\x0f\x1b\x30", 12) + arquivo);
    ASSERT_TRUE(kv::ImprimeCheque(QStringLiteral("LPT1"), 341, Texto()));
    EXPECT_TRUE(Conteudo(porta).startsWith(QByteArray("\x1bJ\x01\x1bx\x00\x1bP\x1b\x0f\x1b\x30\x1b\x31\x0e", 15)));
    // A bank without layout writes nothing and opens nothing.
    abertos.clear();
    QFile::remove(porta);
    EXPECT_FALSE(kv::ImprimeCheque(QStringLiteral("LPT1"), 104, Texto()));
    EXPECT_EQ(Conteudo(porta), "<missing>");
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ImpressaoCheque, AMunicipalityLongerThanItsFieldKeepsItsLastCharacters)
{
    kv::TextoCheque t = Texto();
    t.municipio = QStringLiteral("MUNICIPIO DE NOME MUITO COMPRIDO DO INTERIOR DE SAO PAULO");
    ASSERT_TRUE(kv::ImprimeCheque(QStringLiteral("LPT1"), 70, t));
    const QList<QByteArray> linhas = Conteudo(porta).split('\n');
    const QByteArray local = t.municipio.right(48).toLatin1();
    bool achou = false;
    for (const QByteArray &l : linhas)
        if (l.startsWith(local)) {
            achou = true;
            EXPECT_EQ(l, local + " 25  " + "     MARCO      " + "    2026\r");
        }
    EXPECT_TRUE(achou);
}

} // namespace
