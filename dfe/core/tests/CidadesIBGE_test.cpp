/*
 * Checks municipality lookups by IBGE code and by name against a list shipped as a resource and a
 * cache file in the folder passed in. The expected sequence is this: a lookup with no cache file
 * writes one, a cache file already present is read instead of the shipped list, and a malformed
 * one raises only when the last argument is true. The table's cache path keeps its file name when
 * the folder changes, and every shipped code must pass ValidarMunicipio and ValidarUF.
 */
#include "dfe/core/CidadesIBGE.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void gravar(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    // An ASSERT in a void helper ends only this helper. The failure is still recorded against the
    // calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

TEST(CidadesIBGE, LooksUpTheShippedListAndWritesTheCache)
{
    QTemporaryDir pasta;
    // Starting from "x" and "y" shows the lookup overwrites both outputs and does not just leave
    // them alone.
    QString nome = QStringLiteral("x"), uf = QStringLiteral("y");
    BuscarNomeMunicipio(3550308, nome, uf, pasta.path(), true);
    EXPECT_EQ(nome, QStringLiteral("São Paulo"));
    EXPECT_EQ(uf, QStringLiteral("SP"));
    const QString cache = pasta.filePath(QStringLiteral("DERaDODA.txt"));
    EXPECT_TRUE(QFile::exists(cache));

    BuscarNomeMunicipio(5300108, nome, uf, pasta.path(), true);
    EXPECT_EQ(nome, QStringLiteral("Brasília"));
    EXPECT_EQ(uf, QStringLiteral("DF"));

    // Unknown city, and a code whose state part is no state: both emptied.
    BuscarNomeMunicipio(3550309, nome, uf, pasta.path(), true);
    EXPECT_TRUE(nome.isEmpty() && uf.isEmpty());
    // nome is reset so the next emptiness check proves that 9912345 cleared it. 9912345 has state
    // part 99, which is no state.
    nome = QStringLiteral("x");
    BuscarNomeMunicipio(9912345, nome, uf, pasta.path(), true);
    EXPECT_TRUE(nome.isEmpty() && uf.isEmpty());

    // The name lookup ignores case, accents and surrounding spaces, and the state's case too. A
    // name found only under another state gives 0.
    const struct
    {
        const char *nome, *uf;
        int codigo;
    } porNome[] = {
        {"São Paulo", "SP", 3550308},
        {"SAO PAULO", "sp", 3550308},  // as fiscal XML carries it
        {"  brasilia ", "DF", 5300108},
        {"Alta Floresta D'Oeste", "RO", 1100015},
        {"São Paulo", "RJ", 0},
        {"Cidade Que Não Existe", "SP", 0},
    };
    for (const auto &c : porNome)
        EXPECT_EQ(BuscarCodigoMunicipio(QString::fromUtf8(c.nome), QLatin1String(c.uf), pasta.path()), c.codigo)
            << c.nome;
}

TEST(CidadesIBGE, AnExistingCacheFileIsTheListRead)
{
    QTemporaryDir pasta;
    gravar(pasta.filePath(QStringLiteral("DERaDODA.txt")), "codigo;nome;uf\n3599999;Vila Nova de Teste;SP\n");
    QString nome, uf;
    BuscarNomeMunicipio(3599999, nome, uf, pasta.path(), true);
    EXPECT_EQ(nome, QStringLiteral("Vila Nova de Teste"));
    // The cache holds only the test city, so São Paulo is not found. The cache file replaces the
    // shipped list rather than adding to it.
    BuscarNomeMunicipio(3550308, nome, uf, pasta.path(), true);
    EXPECT_TRUE(nome.isEmpty());
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("vila nova de teste"), QStringLiteral("SP"), pasta.path()), 3599999);
}

TEST(CidadesIBGE, BrokenCacheRaisesOnlyWhenAsked)
{
    QTemporaryDir pasta;
    // The second line does not split into three fields, which is enough to make the whole file
    // count as broken.
    gravar(pasta.filePath(QStringLiteral("DERaDODA.txt")), "3550308;São Paulo;SP\nnot a city line\n");
    QString nome = QStringLiteral("x"), uf = QStringLiteral("y");
    try {
        BuscarNomeMunicipio(3550308, nome, uf, pasta.path(), true);
        ADD_FAILURE() << "a broken cache file was read as a list";
    } catch (const ERURoDFeException &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("DERaDODA.txt"))) << e.message().toStdString();
    }
    nome = QStringLiteral("x");
    // With false, a broken cache empties both outputs and makes the name lookup return 0, without
    // throwing.
    EXPECT_NO_THROW(BuscarNomeMunicipio(3550308, nome, uf, pasta.path(), false));
    EXPECT_TRUE(nome.isEmpty() && uf.isEmpty());
    EXPECT_EQ(BuscarCodigoMunicipio(QStringLiteral("São Paulo"), QStringLiteral("SP"), pasta.path()), 0);
}

TEST(CidadesIBGE, CacheFolderKeepsTheFileNameTheTableHas)
{
    kv::TabelaCidadesIBGE &tabela = kv::TabelaCidadesIBGE::instancia();
    const QString anterior = tabela.arquivoCache();
    QTemporaryDir pasta;
    tabela.setArquivoCache(QStringLiteral("/outra/pasta/cidades.csv"));
    // Only the folder changes, and "cidades.csv" stays as the file name. An empty folder falls
    // back to the application's own directory.
    kv::apontarCacheCidadesIBGE(pasta.path());
    EXPECT_EQ(tabela.arquivoCache(), pasta.filePath(QStringLiteral("cidades.csv")));
    kv::apontarCacheCidadesIBGE(QString());
    EXPECT_EQ(tabela.arquivoCache(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cidades.csv")));

    QString nome, uf;
    // The lookup writes into the folder it is given, under the table's current file name.
    BuscarNomeMunicipio(3304557, nome, uf, pasta.path(), true);
    EXPECT_EQ(nome, QStringLiteral("Rio de Janeiro"));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("cidades.csv"))));
    // The table is a single shared instance, so its path is restored for the other tests. EXPECT
    // failures do not skip this line.
    tabela.setArquivoCache(anterior);
}

// The shipped list and the municipality check must agree on every code.
TEST(CidadesIBGE, EveryShippedCodeIsAValidMunicipality)
{
    QFile f(QStringLiteral(":/dfe/municipios-ibge.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // trimmed() drops the final newline, so the split does not give an empty last line, and index
    // 0 is the header the loop skips.
    const QList<QByteArray> linhas = f.readAll().trimmed().split('\n');
    ASSERT_EQ(linhas.size(), 5572);
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QList<QByteArray> campos = linhas[i].split(';');
        ASSERT_EQ(campos.size(), 3) << i;
        const int codigo = campos[0].toInt();
        EXPECT_TRUE(ValidarMunicipio(codigo)) << codigo;
        EXPECT_TRUE(ValidarUF(QString::fromLatin1(campos[2]))) << codigo;
    }
}

} // namespace
