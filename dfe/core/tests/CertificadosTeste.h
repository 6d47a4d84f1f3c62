#pragma once
// Test certificates made by the tests themselves with the openssl command: a
// test certification authority and leaf certificates signed by it, in a
// temporary folder that lives as long as the test process. Nothing of them
// is kept in the repository.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <stdexcept>

namespace certteste {

inline QString senha()
{
    return QStringLiteral("1234");
}

inline QString pasta()
{
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return dir->path() + QLatin1Char('/');
}

// Runs a program in the folder; throws with its output when it fails.
inline QByteArray executar(const QString &programa, const QStringList &argumentos, int prazoMs = 60000)
{
    QProcess p;
    p.setWorkingDirectory(pasta());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(prazoMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QByteArray saida = p.readAll();
        p.kill();
        throw std::runtime_error((programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' '))).toStdString() +
                                 " falhou: " + saida.toStdString());
    }
    return p.readAll();
}

inline QByteArray openssl(const QStringList &argumentos)
{
    return executar(QStringLiteral("openssl"), argumentos);
}

inline void gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("não gravou " + arquivo.toStdString());
    f.write(conteudo);
}

inline QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The authority (its certificate in PEM), made once.
inline QString caPem()
{
    static const QString pem = [] {
        openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                 QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"),
                 QStringLiteral("3650"), QStringLiteral("-subj"),
                 QStringLiteral("/C=BR/O=ICP-Brasil/OU=Teste/CN=AC TESTE KELVORA RFB v5")});
        return pasta() + QStringLiteral("ca.pem");
    }();
    return pem;
}

// One key for every leaf: what differs between the tests is the certificate.
inline QString chaveFolha()
{
    static const QString chave = [] {
        openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"),
                 QStringLiteral("folha.key")});
        return pasta() + QStringLiteral("folha.key");
    }();
    return chave;
}

struct Folha
{
    QString pem; // the certificate
    QString pfx; // certificate, key and authority, protected by senha()
};

// A leaf signed by the authority. extensoes are extra lines of the
// extension file ("subjectAltName=..."); dias below zero gives a
// certificate that has already expired.
inline Folha gerarFolha(const QString &nome, const QString &sujeito, const QString &serie,
                        const QString &extensoes = QString(), int dias = 365, bool legado = false)
{
    static std::map<QString, Folha> feitas;
    if (auto it = feitas.find(nome); it != feitas.end())
        return it->second;
    const QString ca = caPem();
    const QString chave = chaveFolha();
    const QString base = pasta() + nome;
    QString linhas = QStringLiteral("basicConstraints=CA:FALSE\n"
                                    "keyUsage=digitalSignature,nonRepudiation,keyEncipherment\n");
    if (!extensoes.contains(QLatin1StringView("extendedKeyUsage")))
        linhas += QStringLiteral("extendedKeyUsage=clientAuth,emailProtection\n");
    gravar(base + QStringLiteral(".ext"), (linhas + extensoes + QLatin1Char('\n')).toUtf8());
    openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), chave, QStringLiteral("-subj"),
             sujeito, QStringLiteral("-utf8"), QStringLiteral("-out"), base + QStringLiteral(".csr")});
    openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), base + QStringLiteral(".csr"),
             QStringLiteral("-CA"), ca, QStringLiteral("-CAkey"), pasta() + QStringLiteral("ca.key"),
             QStringLiteral("-set_serial"), QStringLiteral("0x") + serie, QStringLiteral("-days"),
             QString::number(dias), QStringLiteral("-extfile"), base + QStringLiteral(".ext"), QStringLiteral("-out"),
             base + QStringLiteral(".pem")});
    QStringList exportar = {QStringLiteral("pkcs12"),   QStringLiteral("-export"),
                            QStringLiteral("-in"),      base + QStringLiteral(".pem"),
                            QStringLiteral("-inkey"),   chave,
                            QStringLiteral("-certfile"), ca,
                            QStringLiteral("-passout"), QStringLiteral("pass:") + senha(),
                            QStringLiteral("-out"),     base + QStringLiteral(".pfx")};
    if (legado)
        exportar.append(QStringLiteral("-legacy"));
    openssl(exportar);
    Folha f{base + QStringLiteral(".pem"), base + QStringLiteral(".pfx")};
    feitas.emplace(nome, f);
    return f;
}

// The company of the test invoices, its CNPJ in the common name.
inline Folha empresa()
{
    return gerarFolha(QStringLiteral("empresa"),
                      QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:11222333000181"),
                      QStringLiteral("0A1B2C3D"));
}

// The CNPJ only in the ICP-Brasil other-name of the alternative name.
inline Folha somenteOtherName()
{
    return gerarFolha(QStringLiteral("othername"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA OUTRA LTDA"),
                      QStringLiteral("0B2C3D4E"),
                      QStringLiteral("subjectAltName=otherName:2.16.76.1.3.3;OCT:11444777000161"));
}

inline Folha vencido()
{
    return gerarFolha(QStringLiteral("vencido"),
                      QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE LTDA:11222333000181"),
                      QStringLiteral("0C3D4E5F"), QString(), -1);
}

// The server of the local HTTPS tests, for 127.0.0.1.
inline QString servidorPem()
{
    static const QString pem = [] {
        gerarFolha(QStringLiteral("servidor"), QStringLiteral("/CN=localhost"), QStringLiteral("0D4E5F60"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth"));
        return pasta() + QStringLiteral("servidor.pem");
    }();
    return pem;
}

// xmlsec1's verdict on a signed text, trusting the test authority;
// elementoId is the element whose "Id" the reference names. Its output goes
// into `saida` for the failure message.
inline bool xmlsecAceita(const QString &xml, const QString &elementoId, QString *saida = nullptr)
{
    static int numero = 0;
    const QString arquivo = pasta() + QStringLiteral("assinado-%1.xml").arg(++numero);
    gravar(arquivo, xml.toUtf8());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"), elementoId,
                                        QStringLiteral("--trusted-pem"), caPem(), arquivo});
    p.waitForFinished(30000);
    if (saida)
        *saida = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace certteste
