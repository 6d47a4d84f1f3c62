// The supplier's NF-e kept after a goods entry: in the incoming-XML folder
// of its issue date under its Id + "-nfe.xml", and only when the Id is a
// 44-digit key (the file comes from outside and names a file here).

#include "core/PastasAutomaticas.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 44 digits; each valid Id below is "NFe" followed by it.
const char *const kChave = "35260612345678000195550010000043211000043210";

QString notaDoFornecedor(const QString &id)
{
    // A minimal supplier NF-e whose infNFe Id is the text given; the dhEmi date chooses the dated
    // folder the first test expects.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"%1\">"
                          "<ide><cUF>35</cUF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie><nNF>4321</nNF>"
                          "<dhEmi>2026-06-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
                          "<emit><CNPJ>12345678000195</CNPJ><xNome>ALIMENTOS LTDA</xNome></emit></infNFe></NFe>")
        .arg(id);
}

struct XMLEntrada : ::testing::Test, kv::test::BancoEntrada {
    QTemporaryDir instalacao;
    XMLEntrada()
    {
        // Company 10's installation folder points at a temporary directory, so every file written
        // lands there and is removed with it.
        tdb.exec(QStringLiteral("update conf set confdirinst = '%1' where confempparcod = 10").arg(instalacao.path()));
    }
    // Every file under the installation folder, relative and sorted, to prove that exactly one or
    // none was written.
    QStringList arquivos() const
    {
        QStringList todos;
        QDirIterator it(instalacao.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            todos << QDir(instalacao.path()).relativeFilePath(it.next());
        todos.sort();
        return todos;
    }
};

TEST_F(XMLEntrada, TheSuppliersFileIsKeptUnderItsKeyInTheFolderOfItsIssueDate)
{
    const QString arquivo = kv::GuardaXMLEntrada(notaDoFornecedor(QStringLiteral("NFe") + QLatin1String(kChave)));
    QString pasta;
    // PastaXMLEntradas fills pasta with the folder for that date; the saved path must sit in it
    // under the Id plus "-nfe.xml".
    PastaXMLEntradas(pasta, QDate(2026, 6, 15));
    ASSERT_FALSE(pasta.isEmpty());
    EXPECT_EQ(arquivo, pasta + QStringLiteral("/NFe") + QLatin1String(kChave) + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(QDir(instalacao.path()).relativeFilePath(arquivo).startsWith(QStringLiteral("XML_AUTOMATICO/10/2026/")));
    ASSERT_EQ(arquivos().size(), 1);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(conteudo.contains(QStringLiteral("Id=\"NFe") + QLatin1String(kChave)));
    EXPECT_TRUE(conteudo.contains(QStringLiteral("<nNF>4321</nNF>")));
}

TEST_F(XMLEntrada, AnIdThatIsNotAKeyOrNoFolderWritesNothing)
{
    // Ids with 43 or 45 digits, a path, or nothing are each refused with an empty result, as is a
    // document that is no NF-e.
    const struct {
        const char *caso;
        QString id;
    } casos[] = {
        {"43 digits", QStringLiteral("NFe") + QString::fromLatin1(kChave).left(43)},
        {"45 digits", QStringLiteral("NFe") + QLatin1String(kChave) + QLatin1Char('1')},
        {"a path", QStringLiteral("../../../etc/passwd")},
        {"empty", QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(kv::GuardaXMLEntrada(notaDoFornecedor(c.id)), QString());
    }
    EXPECT_EQ(kv::GuardaXMLEntrada(QStringLiteral("<html>nada</html>")), QString());
    EXPECT_TRUE(arquivos().isEmpty());

    // A key with path characters around it is named by its digits only.
    const QString arquivo =
        kv::GuardaXMLEntrada(notaDoFornecedor(QStringLiteral("NFe/../") + QLatin1String(kChave)));
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("/ENTRADAS/NFe") + QLatin1String(kChave) + QStringLiteral("-nfe.xml")));

    // Without an installation folder, even a valid key writes nothing and returns an empty path.
    tdb.exec("update conf set confdirinst = null where confempparcod = 10");
    EXPECT_EQ(kv::GuardaXMLEntrada(notaDoFornecedor(QStringLiteral("NFe") + QLatin1String(kChave))), QString());
}

} // namespace
