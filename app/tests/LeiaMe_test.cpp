// The guides of the source tree: the top README lists every top folder in a
// short row of its Layout table, and every top folder has a README that
// names each of its subfolders. Folders are those git tracks, so build
// folders and local leftovers do not count.

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

QString raiz()
{
    return qEnvironmentVariable("KV_SOURCE_DIR");
}

QStringList arquivosRastreados()
{
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), raiz(), QStringLiteral("ls-files")});
    git.waitForFinished(60000);
    EXPECT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    return QString::fromUtf8(git.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Each top folder with the set of its direct subfolders.
std::map<QString, QSet<QString>> pastas(const QStringList &arquivos)
{
    std::map<QString, QSet<QString>> resultado;
    for (const QString &arquivo : arquivos) {
        const QStringList partes = arquivo.split(u'/');
        if (partes.size() < 2 || partes[0].startsWith(u'.'))
            continue;
        auto &subpastas = resultado[partes[0]];
        if (partes.size() > 2)
            subpastas.insert(partes[1]);
    }
    return resultado;
}

QString leia(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll());
}

// The Layout table's rows of the top README: folder name to its text.
std::map<QString, QString> linhasDoLayout(const QString &leiame)
{
    std::map<QString, QString> linhas;
    const qsizetype inicio = leiame.indexOf(QStringLiteral("\n## Layout"));
    if (inicio < 0)
        return linhas;
    const qsizetype fim = leiame.indexOf(QStringLiteral("\n## "), inicio + 1);
    static const QRegularExpression linha(QStringLiteral("^\\| `([^`/]+)/` \\| (.*) \\|$"),
                                          QRegularExpression::MultilineOption);
    auto it = linha.globalMatch(leiame.mid(inicio, fim < 0 ? -1 : fim - inicio));
    while (it.hasNext()) {
        const auto m = it.next();
        linhas[m.captured(1)] = m.captured(2);
    }
    return linhas;
}

TEST(LeiaMeTest, EveryTopFolderHasAShortRowAndAGuideNamingItsSubfolders)
{
    ASSERT_FALSE(raiz().isEmpty()) << "KV_SOURCE_DIR is not set";
    const auto arvore = pastas(arquivosRastreados());
    ASSERT_TRUE(arvore.count(QStringLiteral("core"))) << "git ls-files found no tree";
    const auto layout = linhasDoLayout(leia(raiz() + QStringLiteral("/README.md")));
    ASSERT_FALSE(layout.empty()) << "README.md has no Layout table";

    static const QRegularExpression palavra(QStringLiteral("\\s+"));
    for (const auto &[pasta, subpastas] : arvore) {
        SCOPED_TRACE(pasta.toStdString());
        const auto row = layout.find(pasta);
        if (row == layout.end()) {
            ADD_FAILURE() << "README.md's Layout table has no row for `" << pasta.toStdString() << "/`";
        } else {
            EXPECT_LE(row->second.split(palavra, Qt::SkipEmptyParts).size(), 40)
                << "the Layout row of `" << pasta.toStdString() << "/` is longer than 40 words";
        }
        const QString guia = leia(raiz() + u'/' + pasta + QStringLiteral("/README.md"));
        if (guia.isEmpty()) {
            ADD_FAILURE() << pasta.toStdString() << "/ has no README.md";
            continue;
        }
        for (const QString &sub : subpastas)
            EXPECT_TRUE(guia.contains(u'`' + sub + QStringLiteral("/`")))
                << pasta.toStdString() << "/README.md does not name its subfolder `" << sub.toStdString() << "/`";
    }
    // No row for a folder that is not there any more.
    for (const auto &[pasta, texto] : layout)
        EXPECT_TRUE(arvore.count(pasta)) << "README.md's Layout table names `" << pasta.toStdString()
                                         << "/`, which does not exist";
}

} // namespace
