// The EAD line: an RSA signature of the file's MD5 digest with the private
// key, checked by the openssl command with the public key of a key pair the
// test makes.
#include "ecf/paf/TRURoEAD.h"
#include "ecf/paf/tests/ApoioPaf.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using kv::test::ChaveTeste;
using kv::test::gravarArquivoPaf;
using kv::test::lerArquivoPaf;
using kv::test::opensslVerifica;

class AssinaturaEADTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pasta = new QTemporaryDir;
        s_chave = new ChaveTeste(kv::test::gerarChaveTeste(s_pasta->path()));
    }
    static void TearDownTestSuite()
    {
        delete s_chave;
        delete s_pasta;
    }
    void SetUp() override
    {
        ead.OnGetChavePrivada = [](QString &chave) { chave = s_chave->privadaPem; };
    }
    QString arquivo(const QByteArray &conteudo)
    {
        const QString nome = s_pasta->path() + QStringLiteral("/assinado.txt");
        gravarArquivoPaf(nome, conteudo);
        return nome;
    }
    // The error message of signing `nome`, "" when it signed.
    QString erroAssinar(const QString &nome)
    {
        try {
            ead.AssinarArquivo(nome);
        } catch (const ERURoEADException &e) {
            return e.message();
        }
        return QString();
    }

    static QTemporaryDir *s_pasta;
    static ChaveTeste *s_chave;
    TRURoEAD ead;
};
QTemporaryDir *AssinaturaEADTest::s_pasta = nullptr;
ChaveTeste *AssinaturaEADTest::s_chave = nullptr;

TEST_F(AssinaturaEADTest, SignedLineVerifiesWithThePublicKeyAndFailsOnOneChangedByte)
{
    const QString nome = arquivo("E00ABC\r\nE01DEF");
    const QString linha = ead.AssinarArquivo(nome);
    const QByteArray conteudo = lerArquivoPaf(nome);
    ASSERT_EQ(linha.size(), 259);
    EXPECT_TRUE(linha.startsWith(QStringLiteral("EAD")));
    EXPECT_EQ(linha.mid(3), linha.mid(3).toUpper());
    EXPECT_TRUE(conteudo.endsWith(linha.toLatin1()));
    const QByteArray assinado = conteudo.left(conteudo.size() - linha.size());
    EXPECT_EQ(assinado, QByteArray("E00ABC\r\nE01DEF\r\n"));
    EXPECT_TRUE(opensslVerifica(s_pasta->path(), *s_chave, assinado, linha.mid(3)));
    QByteArray mudado = assinado;
    mudado[4] = 'X';
    EXPECT_FALSE(opensslVerifica(s_pasta->path(), *s_chave, mudado, linha.mid(3)));
}

TEST_F(AssinaturaEADTest, LineBreakAddedOnlyWhenTheFileDoesNotEndInLineFeed)
{
    struct Caso {
        QByteArray conteudo;
        QByteArray antesDoEAD;
    };
    const Caso casos[] = {
        {"linha\n", "linha\n"},
        {"linha\r\n", "linha\r\n"},
        {"linha", "linha\r\n"},
        {"linha\r", "linha\r\r\n"},
    };
    for (const Caso &c : casos) {
        const QString nome = arquivo(c.conteudo);
        const QString linha = ead.AssinarArquivo(nome);
        EXPECT_EQ(lerArquivoPaf(nome), c.antesDoEAD + linha.toLatin1()) << c.conteudo.toStdString();
    }
}

TEST_F(AssinaturaEADTest, RemoveFlagReplacesTheLineWhileWithoutItTheSecondCoversTheFirst)
{
    const QString nome = arquivo("E00\r\n");
    const QString primeira = ead.AssinarArquivo(nome);
    const QString segunda = ead.AssinarArquivo(nome, true);
    // PKCS #1 v1.5 is deterministic: the same content, the same line.
    EXPECT_EQ(segunda, primeira);
    EXPECT_EQ(lerArquivoPaf(nome), QByteArray("E00\r\n") + primeira.toLatin1());

    const QString terceira = ead.AssinarArquivo(nome, false);
    const QByteArray conteudo = lerArquivoPaf(nome);
    const QByteArray coberto = QByteArray("E00\r\n") + primeira.toLatin1() + "\r\n";
    EXPECT_EQ(conteudo, coberto + terceira.toLatin1());
    EXPECT_TRUE(opensslVerifica(s_pasta->path(), *s_chave, coberto, terceira.mid(3)));

    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(ead.ObterEADDoStream(&f), terceira);
}

TEST_F(AssinaturaEADTest, BufferSizeHasAFloorAndDoesNotChangeTheSignature)
{
    ead.SetBufferSize(100);
    EXPECT_EQ(ead.BufferSize(), 1024);
    QByteArray grande;
    for (int i = 0; i < 5000; ++i)
        grande += "E15 linha " + QByteArray::number(i) + "\r\n";
    QBuffer stream(&grande);
    stream.open(QIODevice::ReadOnly);
    std::vector<qint64> posicoes;
    ead.OnProgress = [&](qint64 pos, qint64 total) {
        EXPECT_EQ(total, grande.size());
        posicoes.push_back(pos);
    };
    const QString pequeno = ead.CalcularHashStream(&stream, dgstMD5, fshHexa, true);
    ASSERT_GE(posicoes.size(), 3u);
    EXPECT_EQ(posicoes.front(), 0);
    EXPECT_EQ(posicoes[1], 1024);
    EXPECT_EQ(posicoes.back(), grande.size());
    ead.OnProgress = nullptr;
    ead.SetBufferSize(32768);
    EXPECT_EQ(ead.CalcularHashStream(&stream, dgstMD5, fshHexa, true), pequeno);
    // The plain digest is MD5 of the bytes.
    EXPECT_EQ(ead.CalcularHashStream(&stream, dgstMD5, fshHexa, false),
              QString::fromLatin1(QCryptographicHash::hash(grande, QCryptographicHash::Md5).toHex().toUpper()));
}

TEST_F(AssinaturaEADTest, KeyErrorsAndThePublicOnlyKeyWriteNoLine)
{
    struct Caso {
        QString chave;
        QString mensagem;
    };
    const QString expoente = QStringLiteral("<expoente_publico>010001</expoente_publico>");
    const QString modulo = QStringLiteral("<modulo>") + s_chave->modulo + QStringLiteral("</modulo>");
    const Caso casos[] = {
        {modulo, QStringLiteral("Erro: Expoente não informado")},
        {QStringLiteral("<modulo> </modulo>") + expoente, QStringLiteral("Erro: Modulo não informada")},
        {modulo + QStringLiteral("<expoente_publico>01G001</expoente_publico>"),
         QStringLiteral("Erro: Expoente inválido")},
        {QStringLiteral("<modulo>XYZ</modulo>") + expoente, QStringLiteral("Erro: Modulo inválido")},
        {QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----"),
         QStringLiteral("Erro ao ler a Chave")},
    };
    for (const Caso &c : casos) {
        ead.OnGetChavePrivada = [&](QString &chave) { chave = c.chave; };
        const QString nome = arquivo("E00\r\n");
        EXPECT_EQ(erroAssinar(nome), c.mensagem);
        EXPECT_FALSE(lerArquivoPaf(nome).contains("EAD"));
    }

    // A well-formed modulus and exponent load, but cannot sign.
    ead.OnGetChavePrivada = [&](QString &chave) { chave = modulo + expoente; };
    EXPECT_NO_THROW(ead.CarregarChavePrivada());
    const QString nome = arquivo("E00\r\n");
    EXPECT_TRUE(erroAssinar(nome).contains(QStringLiteral("não pode assinar")));
    EXPECT_FALSE(lerArquivoPaf(nome).contains("EAD"));
}

TEST_F(AssinaturaEADTest, BuiltInKeyHasThePartsFormAndSigns)
{
    const QString padrao = TRURoEAD::ChavePadrao();
    EXPECT_EQ(padrao.size(), 900);
    EXPECT_TRUE(padrao.startsWith(QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\r\n")));
    for (const QString &linha : padrao.split(QStringLiteral("\r\n")))
        EXPECT_LE(linha.size(), 64);
    ead.OnGetChavePrivada = [](QString &chave) { chave.clear(); };
    EXPECT_EQ(ead.ObterChavePrivada(), padrao);
    const QString nome = arquivo("E00\r\n");
    EXPECT_EQ(ead.AssinarArquivo(nome).size(), 259);
}

} // namespace
