// The dot-matrix writer: the same page to a port and to a file, page
// accounting at the boundary, and the editor opened for a file only.
#include "core/TImpressaoMatricial.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QByteArray lido(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ImpressaoMatricialTest : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
    QList<QUrl> abertos;

    ImpressaoMatricialTest()
    {
        kv::definirPastaRegistro(pasta.path());
        TRegistroWindows().GravarTexto(QStringLiteral("PortasImpressora"),
                                       QStringLiteral("LPT1=arquivo:") + pasta.filePath("lpt1.prn"));
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
    }
    ~ImpressaoMatricialTest() override
    {
        kv::AbreEnderecoHook = {};
        kv::definirPastaRegistro(QString());
    }

    // A short run: a header in double width, lines up to the end of the
    // page, a block that does not fit and so opens page 2.
    void imprime(TImpressaoMatricial &m)
    {
        m.Iniciar();
        m.ImprimeLinha(m.Expandido(QStringLiteral("MAPA Nº 1")));
        while (m.CabeNaPagina(1))
            m.ImprimeLinha(QStringLiteral("linha %1").arg(m.Linha));
        m.ImprimeLinha(QStringLiteral("pagina %1").arg(m.Pagina));
        m.Finalizar();
    }
};

TEST_F(ImpressaoMatricialTest, SamePageToAPortAndToAFileButCodesOnlyOnThePort)
{
    TImpressaoMatricial porta(QStringLiteral("LPT1"), pasta.filePath("ignorado.txt"));
    imprime(porta);
    const QString arquivo = pasta.filePath("MapPedido.txt");
    TImpressaoMatricial texto(kv::DestinoArquivo, arquivo);
    imprime(texto);

    QByteArray corpo = "MAPA N\xba 1\r\n";
    for (int l = 2; l <= 61; ++l)
        corpo += "linha " + QByteArray::number(l) + "\r\n";
    const QByteArray configuracao("\x1bx\x00\x1bM\x1b\x0f\x1b\x32\x1bO\x1b+B", 14);
    EXPECT_EQ(lido(pasta.filePath("lpt1.prn")),
              configuracao + "\x0e" + corpo.insert(corpo.indexOf("\r\n"), '\x14') + "\x0cpagina 2\r\n");
    corpo.remove(corpo.indexOf('\x14'), 1);
    EXPECT_EQ(lido(arquivo), corpo + "pagina 2\r\n");
    // Pages still count in the file; the editor opens the file only.
    EXPECT_EQ(texto.Pagina, 2);
    EXPECT_EQ(porta.Pagina, 2);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toLocalFile(), arquivo);
}

TEST_F(ImpressaoMatricialTest, PageAccountingAtTheBoundary)
{
    TImpressaoMatricial m(QStringLiteral("LPT1"), QString());
    EXPECT_EQ(m.Pagina, 1);
    EXPECT_EQ(m.Linha, 1);
    EXPECT_EQ(m.LinhasPorPagina, 62);
    m.Linha = 40;
    m.Iniciar();
    EXPECT_EQ(m.Linha, 40);  // a restart counts pages again, not lines
    m.Linha = 57;
    EXPECT_TRUE(m.CabeNaPagina(5));
    EXPECT_EQ(m.Pagina, 1);
    m.Linha = 58;
    EXPECT_FALSE(m.CabeNaPagina(5));
    EXPECT_EQ(m.Pagina, 2);
    EXPECT_EQ(m.Linha, 1);
    m.NovaPagina();
    m.Finalizar();
    // Exactly one form feed per new page, with no line end after it.
    EXPECT_TRUE(lido(pasta.filePath("lpt1.prn")).endsWith(QByteArray("\x1b+B\x0c\x0c")));
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ImpressaoMatricialTest, Latin1ListingWithItsOwnSetUpAndABreakTheFileKeeps)
{
    auto imprime = [](TImpressaoMatricial &m) {
        m.Codigo = kv::PaginaCodigo::Latin1;
        m.Configuracao = {QByteArray("\x1bP"), QByteArray("\x1b\x30")};
        m.Iniciar();
        // "–" (U+2013) is a letter of Windows-1252 (96) but not of Latin-1.
        m.ImprimeLinha(QStringLiteral("Nº Parcela Cobrança – A"));
        m.QuebraPagina();
        m.ImprimeLinha(QStringLiteral("B"));
        m.NovaPagina();
        m.Finalizar();
    };
    TImpressaoMatricial porta(QStringLiteral("LPT1"), QString());
    imprime(porta);
    const QString arquivo = pasta.filePath("Lista.txt");
    TImpressaoMatricial texto(kv::DestinoArquivo, arquivo);
    imprime(texto);
    const QByteArray corpo("N\xba Parcela Cobran\xe7\x61 ? A\r\n\x0c" "B\r\n");
    EXPECT_EQ(lido(pasta.filePath("lpt1.prn")), QByteArray("\x1bP\x1b\x30") + corpo + "\x0c");
    EXPECT_EQ(lido(arquivo), corpo);
    EXPECT_EQ(texto.Pagina, 3);
}

TEST_F(ImpressaoMatricialTest, AnOutputThatCannotOpenRaises)
{
    TImpressaoMatricial m(kv::DestinoArquivo, pasta.filePath("nao/existe/Mapa.txt"));
    EXPECT_THROW(m.Iniciar(), Exception);
}

} // namespace
