// The paper-roll copy: one whole coupon (three items, a discount, subtotal,
// two payments, close, then its cancellation) in text and in HTML against
// golden files, the template rules, the code tags, the item mask, and no
// printer reading at all when nothing shows the copy.
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ApoioECF.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

namespace {

using kv::test::ComponenteFixture;
using kv::test::dec;

// The fixture activates the driver and captures every block the paper-roll copy adds. Each block
// goes in with the name of the operation that added it, so blocos[i] and operacoes[i] always
// belong together and a test can check both the text and the order of operations.
class BobinaTest : public ComponenteFixture
{
protected:
    void SetUp() override
    {
        ComponenteFixture::SetUp();
        ativa();
        ecf->OnBobinaAdicionaLinhas = [this](const QString &l, const QString &op) {
            blocos << l;
            operacoes << op;
        };
    }

    // Only a line reading exactly HTML=1 is turned into HTML=0. If MemoParams has no such line,
    // nothing changes and whatever mode the parameters already give still holds.
    void usaTexto()
    {
        for (QString &l : ecf->MemoParams)
            if (l == QStringLiteral("HTML=1"))
                l = QStringLiteral("HTML=0");
    }

    // The coupon of the golden files.
    void cupomCompleto()
    {
        // Of the three items, only the second has the extra arguments. The -2.84 discount brings
        // the hand-set subtotal of 42.84 down to 40.00, and the two payments then add up to 50.00.
        ecf->AbreCupom();
        ecf->VendeItem("7891000100103", "ARROZ TIPO 1 5KG", "18", dec("2"), dec("12.5"));
        ecf->VendeItem("7891000200200", "FEIJAO CARIOCA 1KG", "7", dec("1.5"), dec("7.99"), dec("10"), "KG", "%", "D");
        ecf->VendeItem("123", "DETERGENTE", "FF", dec("3"), dec("2.35"));
        // The subtotal is set on the driver by hand because the copy prints the driver's subtotal
        // and does not add up the items itself.
        driver().subtotal = dec("42.84");  // 25.00 + 10.79 + 7.05
        ecf->SubtotalizaCupom(dec("-2.84"), "Obrigado pela preferencia");
        ecf->EfetuaPagamento("01", dec("20"));
        ecf->EfetuaPagamento("02", dec("30"), "VISA 1234");
        ecf->FechaCupom();
        ecf->CancelaCupom();
    }

    // Blocks are joined with LF, any CRLF inside a block becomes LF, and one final LF is added so
    // the result can equal a golden file that ends in a newline. For example, the blocks "A\r\nB"
    // and "C" give "A\nB\nC\n".
    QString copia() const
    {
        QString t = blocos.join(QStringLiteral("\n"));
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return t + u'\n';
    }

    // When the copy differs from the golden file, the copy is written under the same name to the
    // temporary folder, so it can be diffed or copied over the golden file. The failure message
    // gives that path.
    void comparaGolden(const QString &nome)
    {
        const QByteArray obtido = copia().toUtf8();
        const QByteArray esperado = kv::test::arquivoGolden(nome);
        if (obtido != esperado) {
            QFile f(QDir::temp().filePath(nome));
            if (f.open(QIODevice::WriteOnly))
                f.write(obtido);
        }
        EXPECT_EQ(QString::fromUtf8(obtido), QString::fromUtf8(esperado)) << "written to " << QDir::temp().filePath(nome).toStdString();
    }

    QStringList blocos;
    QStringList operacoes;
};

// Besides the golden text, this checks the first and last operation and that no printed line is
// wider than 48 columns.
TEST_F(BobinaTest, AWholeCouponInTextMode)
{
    usaTexto();
    cupomCompleto();
    comparaGolden(QStringLiteral("bobina_texto.txt"));
    EXPECT_EQ(operacoes.first(), "abrecupom");
    EXPECT_TRUE(operacoes.contains("vendeitem") && operacoes.contains("subtotalizanaofiscal")
                && operacoes.contains("efetuapagamento") && operacoes.contains("fechacupom"));
    EXPECT_EQ(operacoes.last(), "cancelacupom");
    // A block can hold several lines joined by CRLF, so the width is checked line by line.
    for (const QString &b : blocos)
        for (const QString &l : b.split(QStringLiteral("\r\n")))
            EXPECT_LE(l.size(), 48) << l.toStdString();
}

TEST_F(BobinaTest, AWholeCouponInHtmlMode)
{
    // usaTexto is not called here, so the copy stays in the HTML mode of the default parameters.
    auto memo = std::make_unique<QPlainTextEdit>();
    ecf->SetMemoBobina(memo.get());
    cupomCompleto();
    comparaGolden(QStringLiteral("bobina_html.txt"));
    // The widget received the same blocks, one each.
    EXPECT_EQ(memo->blockCount(), copia().count(u'\n'));
}

// In the header, LIN000 is centred in 20 columns: "LOJA" has 4 characters, so it gets 8 spaces on
// each side. The report title is padded to the same 20 columns. LIN002 appears neither in the
// blocks nor in MemoRodape.
TEST_F(BobinaTest, TemplateRules)
{
    usaTexto();
    ecf->MemoParams = {"[Cabecalho]", "LIN000=<center>LOJA</center>", "LIN002=nunca lida", "[Rodape]", "LIN000=Volte",
                       "LIN001=*FIM*", "LIN002=nunca lida", "[formato]", "colunas=20", "HTML=0"};
    ecf->AbreRelatorioGerencial(1);
    EXPECT_EQ(blocos, (QStringList{"        LOJA        ", "RELATORIO GERENCIAL "}));
    EXPECT_EQ(ecf->MemoRodape, "Volte\r\n");
    EXPECT_EQ(ecf->MemoColunas, 20);
}

// An empty font and 200 columns keep each line whole and without a font wrapper. The expected
// blocks show that tag names are matched without regard to case, that an unknown name leaves its
// bare text, and that a tag with no closing one is left as written.
TEST_F(BobinaTest, CodeTagsHtmlBlanksAndLineEnds)
{
    ecf->MemoHTMLFont.clear();
    ecf->MemoColunas = 200;
    // Blocks from the setup are dropped so that only the three lines under test are compared.
    blocos.clear();
    // Through an operation that adds its line as given.
    ecf->LinhaRelatorioGerencial("<code>NumCupom</code> <CODE>numcoo</CODE> <code>xyz</code> <code>sem fim", 0);
    ecf->LinhaRelatorioGerencial("ITEM   CODIGO", 0);
    ecf->LinhaRelatorioGerencial(" <table><tr><td>a</td></tr></table>", 0);
    // Runs of spaces become &nbsp; except for their last space ("ITEM   CODIGO" gives two &nbsp;
    // and one space), and a leading space becomes &nbsp;. A line holding a table gets no <br>.
    EXPECT_EQ(blocos, (QStringList{"1234 1234 xyz <code>sem fim<br>", "ITEM&nbsp;&nbsp; CODIGO<br>",
                                   "&nbsp;<table><tr><td>a</td></tr></table>"}));
}

// The 20-digit code keeps only its first 14 digits. The quantity 123456.5 is laid out as
// "123456,500" and keeps only its last 8 characters.
TEST_F(BobinaTest, TheItemMaskCutsLongValuesAsTheyAreLaidOut)
{
    usaTexto();
    ecf->MemoLeParams();
    blocos.clear();
    ecf->VendeItem("12345678901234567890", "X", "18", dec("123456.5"), dec("1"));
    ASSERT_EQ(blocos.size(), 1);
    // The CRLF is removed so the column positions are counted along one single line.
    const QString linha = QString(blocos[0]).remove(QStringLiteral("\r\n"));
    EXPECT_EQ(linha.mid(4, 14), "12345678901234");  // the code's first 14
    EXPECT_EQ(linha.mid(48, 8), "3456,500");        // the quantity's last 8
}

// With no handler, neither the coupon nor a line with a code tag reads anything from the printer.
// The driver's read counter stays at 0.
TEST_F(BobinaTest, NothingIsReadWhenNothingShowsTheCopy)
{
    ecf->OnBobinaAdicionaLinhas = nullptr;
    driver().Leituras = 0;
    cupomCompleto();
    ecf->LinhaRelatorioGerencial("<code>numcupom</code>", 0);
    EXPECT_EQ(driver().Leituras, 0);
    EXPECT_TRUE(blocos.isEmpty());
}

} // namespace
