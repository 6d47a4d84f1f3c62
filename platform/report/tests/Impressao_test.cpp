// Printing reports on the private print server: the printer list shows its
// queue, and a report printed with two copies arrives as one PDF job that
// asks for two copies and holds the report's texts.
#include "platform/report/Pintura.h"
#include "platform/report/tests/ExemploRelatorio.h"
#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

TEST(Impressao, ReportPrintedWithTwoCopiesArrivesAsOnePdfJob)
{
    // Before any printer is touched in this process (see the helper).
    test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();

    EXPECT_TRUE(ImpressorasDisponiveis().contains(servidor.Fila())) << ImpressorasDisponiveis().join(",").toStdString();

    test::ExemploRelatorio exemplo;
    Imprime(Prepara(exemplo.rel), servidor.Fila(), 2, QStringLiteral("Relatório de Exemplo"));

    const auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->copias, 2);
    EXPECT_EQ(job->titulo, "Relatório de Exemplo");
    ASSERT_TRUE(job->dados.startsWith("%PDF-")) << job->dados.left(40).toStdString();
    EXPECT_FALSE(servidor.AguardaJob(2, 500).has_value());  // one job, not one per copy

    QTemporaryDir dir;
    QFile pdf(dir.filePath("job.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(job->dados);
    pdf.close();
    QProcess texto;
    texto.start("pdftotext", {"-layout", pdf.fileName(), "-"});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
    for (const char *esperado : {"EMPRESA EXEMPLO LTDA", "Produto 1", "Produto 60", "Total de itens: 60", "Página 2 de 2"})
        EXPECT_TRUE(lido.contains(QString::fromUtf8(esperado))) << esperado;
}

TEST(Impressao, UnknownPrinterIsRefusedByName)
{
    test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    test::ExemploRelatorio exemplo;
    try {
        Imprime(Prepara(exemplo.rel), QStringLiteral("nao_existe"), 1, QString());
        ADD_FAILURE() << "imprimiu numa impressora inexistente";
    } catch (const BaseException &e) {
        EXPECT_EQ(e.message(), "Impressora não encontrada: nao_existe");
    }
}
