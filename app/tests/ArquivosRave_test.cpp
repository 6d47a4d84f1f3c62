// The report files that the code runs by name: each one named in the
// sources is shipped in the folder RAV of the source tree, reads as a report
// file, and lies beside the program after the build.

#include "platform/report/RelatorioArquivo.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString raiz()
{
    return qEnvironmentVariable("KV_SOURCE_DIR");
}

// The report names in the program's sources, found as the project's checks
// find them.
QSet<QString> nomesChamados()
{
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), raiz(), QStringLiteral("grep"), QStringLiteral("-hoE"),
                                      QStringLiteral("\"[A-Za-z_0-9]+\\.RAV\""), QStringLiteral("--"),
                                      QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral(":!*tests*")});
    git.waitForFinished(60000);
    EXPECT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    QSet<QString> nomes;
    for (const QString &linha : QString::fromUtf8(git.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        nomes.insert(linha.trimmed().remove(u'"'));
    return nomes;
}

QStringList arquivosNaPasta(const QString &pasta)
{
    return QDir(pasta).entryList({QStringLiteral("*.RAV")}, QDir::Files, QDir::Name);
}

TEST(ArquivosRave, EveryReportTheCodeRunsByNameIsShipped)
{
    ASSERT_FALSE(raiz().isEmpty()) << "KV_SOURCE_DIR is not set";
    const QSet<QString> chamados = nomesChamados();
    // The sources name reports: an empty list means the search failed.
    ASSERT_TRUE(chamados.contains(QStringLiteral("RelPro.RAV"))) << chamados.size();
    const QStringList arquivos = arquivosNaPasta(QDir(raiz()).filePath(QStringLiteral("RAV")));
    const QSet<QString> enviados(arquivos.begin(), arquivos.end());
    QStringList faltam;
    for (const QString &nome : chamados)
        if (!enviados.contains(nome))
            faltam << nome;
    faltam.sort();
    EXPECT_TRUE(faltam.isEmpty()) << "called in the code, missing from RAV/: " << faltam.join(u' ').toStdString();
}

TEST(ArquivosRave, EveryShippedFileReadsAsAReportAndLiesBesideTheProgram)
{
    const QString fonte = QDir(raiz()).filePath(QStringLiteral("RAV"));
    const QString programa = QFileInfo(QStringLiteral(KV_KELVORA_EXE)).dir().filePath(QStringLiteral("RAV"));
    const QStringList arquivos = arquivosNaPasta(fonte);
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QString &nome : arquivos) {
        SCOPED_TRACE(nome.toStdString());
        const QString caminho = QDir(fonte).filePath(nome);
        try {
            const auto relatorio = kv::RelatorioArquivo::Carrega(caminho);
            EXPECT_FALSE(relatorio->Titulo().isEmpty());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        QFile original(caminho), copia(QDir(programa).filePath(nome));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly)) << "not beside the program: " << copia.fileName().toStdString();
        EXPECT_EQ(original.readAll(), copia.readAll());
    }
}

} // namespace
