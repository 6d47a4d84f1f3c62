/*
 * Renders a map and an invoice to real PDF files and checks them with the external pdftotext and
 * pdfinfo programs. Gera builds the document of a TRvSystem component, and SalvaPDF writes it into
 * a temporary folder kept for the life of the fixture. The map is printed first; SQLNotas is then
 * set for the invoice, whose print also marks it IM.
 */
#include "logistics/maps/TDMMapa.h"
#include "logistics/maps/tests/DadosMapa.h"

#include "platform/report/Pintura.h"
#include "platform/report/Relatorio.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits up to 30 seconds. A run that does not finish fails the test but still returns whatever
// output has been read.
QString Executa(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(30000)) << programa.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class MapaPdf : public ::testing::Test
{
protected:
    // Seeds one invoice with 3 items.
    void SetUp() override { kv::test::CriaNotasMapa(db, 1, 3); }

    // The document of the component written as PDF, and its text.
    QString Pdf(const TRvSystem &componente, const QString &nome)
    {
        // The QTemporaryDir removes the folder and its PDF files when the fixture is destroyed.
        const QString arquivo = pasta.filePath(nome);
        kv::SalvaPDF(componente.Gera(), arquivo, kv::InfoDocumento());
        return arquivo;
    }

    kv::test::TestDatabase db;
    kv::test::SessaoMapa sessao{db};
    QTemporaryDir pasta;
};

TEST_F(MapaPdf, AMapAndAnInvoiceRenderTheirTextsThroughThePainter)
{
    TDMMapa dm;
    CarregamentosMapa = QStringLiteral("33");
    PedidosMapa.clear();
    SQLMapa = QStringLiteral("select 2::numeric as qtde, 'CX' as proun, 'ARROZ TIPO 1' as prodes, 'CX12' as embalagem, "
                             "7 as procod");
    const QString mapa = Pdf(dm.RvSysMapa, "mapa.pdf");
    const QString textoMapa = Executa("pdftotext", {"-layout", mapa, "-"});
    EXPECT_TRUE(textoMapa.contains("Mapa de separacao - Carregamento: 33")) << textoMapa.toStdString();
    EXPECT_TRUE(textoMapa.contains("ARROZ TIPO 1"));
    EXPECT_TRUE(textoMapa.contains("Pagina: 0001"));
    const QString info = Executa("pdfinfo", {mapa});
    // pdfinfo reports the page size in points; the match requires A4, and the width below the
    // height means portrait.
    const QRegularExpressionMatch tamanho =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts \(A4\))").match(info);
    ASSERT_TRUE(tamanho.hasMatch()) << info.toStdString();
    EXPECT_LT(tamanho.captured(1).toDouble(), tamanho.captured(2).toDouble()) << "portrait";

    SQLNotas = kv::test::SelecaoNotas();
    const QString nota = Pdf(dm.RvSystemNFLayout41, "nota.pdf");
    const QString textoNota = Executa("pdftotext", {"-layout", nota, "-"});
    EXPECT_TRUE(textoNota.contains("CONTROLE: 000500")) << textoNota.toStdString();
    EXPECT_TRUE(textoNota.contains("PRODUTO 001 MARCA CX12"));
    EXPECT_TRUE(textoNota.contains("QTDE DE ITENS: 0003"));
    EXPECT_EQ(db.scalar("select nfsta from nf"), "IM");
}

} // namespace
