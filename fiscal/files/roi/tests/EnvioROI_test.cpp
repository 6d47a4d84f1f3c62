/*
 * Tests EnviaArquivosROI against the scripted FTP server and against a silent TCP listener. The
 * fixture writes three files into a temporary folder and keeps their bytes in a map, so a test can
 * compare what the server stored with what was on disk. The first test checks the command sequence
 * of each file's connection and the status callback. The others require that a refused login, bad
 * input and a silent server each end in an Exception rather than a further connection or a hang.
 */
#include "fiscal/files/roi/EnvioROI.h"

#include "ApoioFtp.h"

#include "platform/db/Exceptions.h"
#include "tests/support/ServidorTcp.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using kv::fiscal::DestinoFtp;
using kv::fiscal::EnviaArquivosROI;
using kv::test::ServidorFtp;

namespace {

struct EnvioROI : ::testing::Test {
    EnvioROI()
    {
        // Text with CRLF line ends and a byte above 0x7F, a 300000-byte block and an empty file:
        // any change to line ends, any truncation or a failed zero-length upload shows in the byte
        // comparison.
        for (const auto &[nome, conteudo] : {std::pair{"ROIa.txt", QByteArray("10linha\r\n\xC7\r\n")},
                                             std::pair{"ROIb.txt", QByteArray(300000, 'b')},
                                             std::pair{"ROIc.txt", QByteArray("")}}) {
            QFile f(pasta.filePath(QString::fromLatin1(nome)));
            f.open(QIODevice::WriteOnly);
            f.write(conteudo);
            arquivos[QString::fromLatin1(nome)] = conteudo;
        }
    }
    QTemporaryDir pasta;
    QMap<QString, QByteArray> arquivos;
};

TEST_F(EnvioROI, EachFileIsOneConnectionInListOrderWithItsBytesUnchanged)
{
    // The same expectations hold whether the server accepts MODE S or answers 500, so a refused
    // MODE must not stop the upload.
    for (const bool mode500 : {false, true}) {
        SCOPED_TRACE(mode500 ? "MODE answered 500" : "MODE answered 200");
        ServidorFtp servidor(mode500 ? QStringList{QStringLiteral("--mode-500")} : QStringList{});
        QStringList status;
        // The list's order, whatever order the user picked them in.
        EnviaArquivosROI(pasta.path(), {QStringLiteral("ROIa.txt"), QStringLiteral("ROIb.txt"), QStringLiteral("ROIc.txt")},
                         servidor.Destino(),
                         [&status](int label, const QString &t) { status << QString::number(label) + t; });
        const QStringList comandos = servidor.Comandos();
        const QStringList nomes{QStringLiteral("ROIa.txt"), QStringLiteral("ROIb.txt"), QStringLiteral("ROIc.txt")};
        // The server prefixes each logged command with its connection number and a space, and
        // connection c must carry file c of the list; mid(2) strips that prefix, which works while
        // c has one digit.
        for (int c = 1; c <= 3; ++c) {
            QStringList desta;
            for (const QString &l : comandos)
                if (l.startsWith(QString::number(c) + QLatin1Char(' ')))
                    desta << l.mid(2);
            // At least USER, PASS, MODE S and QUIT must appear, because the checks below index
            // into the list.
            ASSERT_GE(desta.size(), 4) << comandos.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(desta[0], "USER kelvora");
            EXPECT_EQ(desta[1], "PASS s3nh@ digitada");
            const int mode = int(desta.indexOf(QStringLiteral("MODE S")));
            const int stor = int(desta.indexOf("STOR " + nomes[c - 1]));
            EXPECT_GT(mode, 1);
            EXPECT_GT(stor, mode);
            EXPECT_FALSE(desta.join(QLatin1Char('|')).contains(QStringLiteral("APPE")));
            EXPECT_EQ(desta.last(), "QUIT");
            EXPECT_EQ(servidor.Recebido(c, nomes[c - 1]), arquivos[nomes[c - 1]]);
        }
        // No fourth connection is opened for three files.
        EXPECT_FALSE(comandos.join(QLatin1Char('|')).contains(QStringLiteral("4 ")));
        // Label 0 takes the per-file and the final messages, and label 1 takes the result of each
        // transfer.
        EXPECT_EQ(status.first(), "0Enviando arquivo ROIa.txt");
        EXPECT_TRUE(status.contains(QStringLiteral("1Transmissão concluída.")));
        EXPECT_EQ(status.last(), "0Concluído.");
    }
}

TEST_F(EnvioROI, ARejectedLoginRaisesAndStopsTheFilesAfterIt)
{
    ServidorFtp servidor({QStringLiteral("--recusa-login")});
    QStringList status;
    try {
        EnviaArquivosROI(pasta.path(), {QStringLiteral("ROIa.txt"), QStringLiteral("ROIb.txt")}, servidor.Destino(),
                         [&status](int label, const QString &t) { status << QString::number(label) + t; });
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // The message names the file being sent and carries the server's 530 reply.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ROIa.txt"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("530"))) << e.Message().toStdString();
    }
    // Every logged command belongs to connection 1, so no connection is made for the second file
    // after the failure.
    for (const QString &l : servidor.Comandos())
        EXPECT_TRUE(l.startsWith(QStringLiteral("1 "))) << "no second connection: " << l.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("0Enviando arquivo ROIb.txt")));
}

TEST_F(EnvioROI, RefusalsBeforeAnyConnection)
{
    // An empty selection returns without error even though its host holds a space. Each other case
    // must throw Exception: a host with a slash, a host with an at sign, or a file name that
    // climbs out of the folder.
    const struct {
        const char *nome;
        QString host;
        QStringList arquivos;
        bool erro;
    } casos[] = {
        {"no selection does nothing", QStringLiteral("x y"), {}, false},
        {"a host with a path", QStringLiteral("host/outro"), {QStringLiteral("ROIa.txt")}, true},
        {"a host with user data", QStringLiteral("u@host"), {QStringLiteral("ROIa.txt")}, true},
        {"a file name with a path", QStringLiteral("127.0.0.1:1"), {QStringLiteral("../ROIa.txt")}, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        DestinoFtp d;
        d.host = c.host;
        if (c.erro)
            EXPECT_THROW(EnviaArquivosROI(pasta.path(), c.arquivos, d), Exception);
        else
            EXPECT_NO_THROW(EnviaArquivosROI(pasta.path(), c.arquivos, d));
    }
}

TEST_F(EnvioROI, AServerThatNeverAnswersEndsTheFileWithAnErrorNotAHang)
{
    // Accepts and stays silent, with no greeting, until the client goes (at
    // most thirty seconds).
    kv::test::ServidorTcp mudo([&mudo](int fd) { mudo.espera(fd, 30000); });
    DestinoFtp d;
    d.host = QStringLiteral("127.0.0.1:%1").arg(mudo.porta);
    d.tempoConexao = 1;
    d.tempoResposta = 1;
    const auto inicio = std::chrono::steady_clock::now();
    // With one-second limits the call must throw well before the listener's thirty-second wait
    // ends. An Exception that only came when the server finally closed would fail the time check.
    EXPECT_THROW(EnviaArquivosROI(pasta.path(), {QStringLiteral("ROIa.txt")}, d), Exception);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(15));
}

} // namespace
