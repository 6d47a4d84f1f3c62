#pragma once
// Shared by the tests of the fiscal files: a temporary folder, files read
// and written whole, and RSA keys made by the openssl command for the run.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::test {

inline QByteArray lerArquivoPaf(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline void gravarArquivoPaf(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
}

// Runs openssl with the arguments; the exit code (-1 when it did not run).
inline int openssl(const QStringList &argumentos, QByteArray *saida = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), argumentos);
    if (!p.waitForFinished(60000))
        return -1;
    if (saida)
        *saida = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A 1024-bit key pair made for the test: the private key in the PKCS #1 PEM
// form, the public key in a PEM file, and the modulus in hexadecimal.
struct ChaveTeste {
    QString privadaPem;
    QString arquivoPublico;
    QString modulo;
};

inline ChaveTeste gerarChaveTeste(const QString &pasta, const QString &nome = QStringLiteral("chave"))
{
    ChaveTeste c;
    const QString privada = pasta + QLatin1Char('/') + nome + QStringLiteral(".pem");
    c.arquivoPublico = pasta + QLatin1Char('/') + nome + QStringLiteral("_pub.pem");
    EXPECT_EQ(openssl({QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("-out"), privada,
                       QStringLiteral("1024")}),
              0);
    EXPECT_EQ(openssl({QStringLiteral("rsa"), QStringLiteral("-in"), privada, QStringLiteral("-pubout"),
                       QStringLiteral("-out"), c.arquivoPublico}),
              0);
    QByteArray saida;
    openssl({QStringLiteral("rsa"), QStringLiteral("-in"), privada, QStringLiteral("-noout"), QStringLiteral("-modulus")},
            &saida);
    c.modulo = QString::fromLatin1(saida).trimmed().section(QLatin1Char('='), 1);
    c.privadaPem = QString::fromLatin1(lerArquivoPaf(privada));
    return c;
}

// Whether the public key's owner signed `conteudo` (MD5, PKCS #1 v1.5) with
// the hexadecimal signature `assinaturaHex`, as the openssl command says.
inline bool opensslVerifica(const QString &pasta, const ChaveTeste &chave, const QByteArray &conteudo,
                            const QString &assinaturaHex)
{
    const QString dados = pasta + QStringLiteral("/verifica.dat");
    const QString assinatura = pasta + QStringLiteral("/verifica.sig");
    gravarArquivoPaf(dados, conteudo);
    gravarArquivoPaf(assinatura, QByteArray::fromHex(assinaturaHex.toLatin1()));
    return openssl({QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-verify"), chave.arquivoPublico,
                    QStringLiteral("-signature"), assinatura, dados}) == 0;
}

} // namespace kv::test
