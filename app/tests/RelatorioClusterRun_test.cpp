// A report on the install the run command makes: its cluster, made by the
// very routine the run command calls, listens on 127.0.0.1 with passwords
// and its data-source file names that address, so the program signs in by
// address, writes the report viewer's connection file with it, and starts
// the viewer with the cash statement without the socket-folder refusal; the
// address and the read-only account the viewer is given reach the demo
// data, and a wrong password does not.

#include "app/tests/ProgramaDemo.h"
#include "core/ConfJasper.h"
#include "core/ListaForms.h"
#include "core/Sessao.h"
#include "finance/cash/TFrmExtrMovCx.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/tests/ApoioRelatorios.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

QString lib() { return kv::test::sourceDir() + QStringLiteral("/scripts/lib.sh"); }

// A routine of the scripts' library, run as the run command runs it.
QString rotinaDosScripts(const QStringList &linha, int &codigo, int prazoMs = 300000)
{
    QProcess bash;
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("-c"), QStringLiteral("source \"$0\" && \"$@\""), lib()} + linha);
    codigo = bash.waitForFinished(prazoMs) && bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
    return QString::fromUtf8(bash.readAll());
}

int portaLivre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// psql over the address, as a report program connects.
QString consultaPorEndereco(const QString &porta, const QString &usuario, const QString &senha, int &codigo)
{
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGHOST"));
    env.insert(QStringLiteral("PGPASSWORD"), senha);
    psql.setProcessEnvironment(env);
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"), porta, QStringLiteral("-U"), usuario, QStringLiteral("-d"),
                QStringLiteral("kelvora"), QStringLiteral("-c"),
                QStringLiteral("select count(*) from cxmv where cxmvcxcod = 2")});
    codigo = psql.waitForFinished(30000) && psql.exitStatus() == QProcess::NormalExit ? psql.exitCode() : -1;
    return QString::fromUtf8(psql.readAll()).trimmed();
}

TEST(RelatorioClusterRun, TheCashStatementPrintsOnTheClusterTheRunCommandMakes)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The server's account must enter the folder, as with the run
    // command's own.
    QFile::setPermissions(pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const QString cluster = pasta.filePath(QStringLiteral("cluster"));
    const QString ini = pasta.filePath(QStringLiteral("odbc.ini"));
    const QString porta = QString::number(portaLivre());
    int codigo = 0;
    const QString saida = rotinaDosScripts({QStringLiteral("kv_run_cluster"), cluster, porta, ini}, codigo);
    struct Para {
        QString cluster;
        ~Para()
        {
            int c = 0;
            rotinaDosScripts({QStringLiteral("kv_cluster_stop"), cluster}, c, 60000);
        }
    } para{cluster};
    ASSERT_EQ(codigo, 0) << saida.toStdString();

    // The data-source file: the address, the port, and both passwords.
    QSettings fonte(ini, QSettings::IniFormat);
    EXPECT_EQ(fonte.value(QStringLiteral("Kelvora/Servername")).toString(), "127.0.0.1");
    EXPECT_EQ(fonte.value(QStringLiteral("Kelvora/Port")).toString(), porta);
    EXPECT_EQ(QFile::permissions(ini) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"), ini);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(kv::ServidorConexao, "127.0.0.1");

    kv::test::ProgramasFalsos falsos;
    falsos.instalaRelatorios({"th_extrato_caixa"});
    ::GravaConfJasper();

    TFrmExtrMovCx *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = kv::test::abreRotina<TFrmExtrMovCx>("frmextrmovcx", roteiro);
        ASSERT_NE(f, nullptr);
        f->EditCxCod->SetText(QStringLiteral("2"));
        f->ToolButton3->Click();
        f->ToolButton4->Click();
        EXPECT_TRUE(roteiro.shown().empty()) << kv::test::mensagens(roteiro).toStdString();
    }
    const QStringList argumentos = falsos.argumentos(QStringLiteral("java"));
    ASSERT_GE(argumentos.size(), 4) << argumentos.join(u' ').toStdString();
    EXPECT_EQ(argumentos[2], "Kelvora");
    EXPECT_EQ(argumentos[3], falsos.pastaPrograma() + "/relatorios/th_extrato_caixa");

    // What the viewer reads: an address and the read-only account, which
    // reach the statement's rows; a wrong password is refused.
    QSettings conf(falsos.pastaPrograma() + QStringLiteral("/conf.ini"), QSettings::IniFormat);
    EXPECT_EQ(conf.value(QStringLiteral("Jasper/url")).toString(),
              QStringLiteral("jdbc:postgresql://127.0.0.1:%1/kelvora").arg(porta));
    EXPECT_EQ(conf.value(QStringLiteral("Jasper/userName")).toString(), "consulta");
    const QString senha = conf.value(QStringLiteral("Jasper/passWord")).toString();
    EXPECT_EQ(senha, fonte.value(QStringLiteral("Kelvora/ConsultaPassword")).toString());
    const QString linhas = consultaPorEndereco(porta, QStringLiteral("consulta"), senha, codigo);
    EXPECT_EQ(codigo, 0) << linhas.toStdString();
    EXPECT_GT(linhas.toInt(), 0) << linhas.toStdString();
    const QString recusa = consultaPorEndereco(porta, QStringLiteral("consulta"), senha + QStringLiteral("x"), codigo);
    EXPECT_NE(codigo, 0);
    EXPECT_TRUE(recusa.contains(QStringLiteral("password authentication failed"))) << recusa.toStdString();

    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberaListaForms();
}

} // namespace
