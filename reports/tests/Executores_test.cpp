// The report runners: the local viewer behind ExecutaRelatorioJasper (what
// the viewer program really receives, which formats announce a file, what a
// failure shows), the report web service's address and configuration, and
// the runner program whose arguments the database composes.
#include "reports/ExecutorJasper.h"
#include "reports/TRelatorioWebBrowser.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The notice expected only after the PDF and XLS kinds, which announce a file.
const QString kSucesso = QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho.");

class ExecutorJasperTest : public ::testing::Test
{
protected:
    // User 12 appears as P_USU=12 ahead of the report's own parameters. The hook sends
    // ExecutaRelatorioJasper to the local viewer, and the three .jasper files make those report
    // names findable.
    ExecutorJasperTest()
    {
        CodigoUsuario = 12;
        kv::ExecutaRelatorioJasperHook = &kv::ExecutaVisualizadorJasper;
        falsos.instalaRelatorios({"kv_cliente_sem_venda", "th_carta", "kv_x"});
    }
    ~ExecutorJasperTest() override
    {
        // Resets the hook, the server and the user, so later tests do not inherit them.
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::ServidorConexao.clear();
        CodigoUsuario = 0;
    }
    // While it lives, the fake "java" heads PATH and records its arguments.
    kv::test::ProgramasFalsos falsos;
};

TEST_F(ExecutorJasperTest, ViewerKindsStartTheViewerAndOnlyPdfAndXlsAnnounceTheFile)
{
    const QString d = falsos.pastaPrograma();
    struct Caso {
        int tipo;
        QString formato;
        bool anuncia;
    } casos[] = {{0, "VIS", false}, {1, "PDF", true}, {2, "XLS", true}, {3, "HTML", false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        kv::ModalScript script;
        // The OK press is scripted only where a message is expected.
        if (c.anuncia)
            script.press(QStringLiteral("&OK"));
        TRelatorioVisualizador rel(QStringLiteral("kv_cliente_sem_venda"));
        rel.AdicionaParametro(QStringLiteral("P_EMP"), QStringLiteral("1"));
        rel.Executa(c.tipo);
        // The viewer gets "-jar", the jar, the report path without extension, the format word,
        // "N", then P_USU before the parameters added.
        EXPECT_EQ(falsos.argumentos("java"),
                  (QStringList{"-jar", d + "/jasperviewer.jar", d + "/relatorios/kv_cliente_sem_venda", c.formato, "N",
                               "P_USU=12", "P_EMP=1"}));
        EXPECT_EQ(kv::test::textos(script), c.anuncia ? QStringList{kSucesso} : QStringList{});
        if (c.anuncia)
            EXPECT_EQ(script.last().flags, 8);
    }
}

TEST_F(ExecutorJasperTest, DirectCallsOfTheOtherFormatsShowNoMessageAndValuesArriveLiterally)
{
    for (const char *formato : {"TXT", "CSV", "DOCX", "IMPR"}) {
        SCOPED_TRACE(formato);
        kv::ModalScript script;
        // The parameter text is split at blanks only: the leading blank yields no argument, and
        // ";", "$(id)" and "rm" arrive unchanged inside their arguments.
        ExecutaRelatorioJasper(QStringLiteral("th_carta"), QStringLiteral(" P_EMP=1;rm P_X=$(id)"),
                               QString::fromLatin1(formato), QStringLiteral("N"));
        const QStringList args = falsos.argumentos("java");
        // mid(3) skips "-jar", the jar path and the report path.
        EXPECT_EQ(args.mid(3), (QStringList{QString::fromLatin1(formato), "N", "P_EMP=1;rm", "P_X=$(id)"}));
        EXPECT_TRUE(script.shown().empty());
    }
}

// The viewer runs detached and its output goes nowhere: what it would miss
// is said before it starts, naming the file or program, and nothing runs.
TEST_F(ExecutorJasperTest, AMissingViewerReportFileOrRuntimeIsNamedAndNothingStarts)
{
    const QString d = falsos.pastaPrograma();
    const struct {
        const char *nome;
        std::function<void()> prepara;
        QString relatorio, mensagem;
    } casos[] = {
        {"the viewer", [&] { QFile::remove(d + "/jasperviewer.jar"); }, "kv_x",
         "O visualizador de relatórios \"jasperviewer.jar\" não foi encontrado na pasta \"" + d
             + "\": ele não faz parte desta instalação e o relatório não foi impresso."},
        {"the report file", [] {}, "th_demonstrativo_efetivacao",
         "O relatório \"th_demonstrativo_efetivacao.jasper\" não foi encontrado na pasta \"" + d
             + "/relatorios\": ele não foi instalado com o visualizador de relatórios e não foi impresso."},
        {"the runtime",
         [&] {
             falsos.removeJava();
             // With java removed and PATH narrowed to the fake folder, no other java can be found.
             qputenv("PATH", falsos.pasta.path().toLocal8Bit());
         },
         "kv_x",
         "O programa \"java\", que executa o visualizador de relatórios, não foi encontrado: instale o Java para "
         "imprimir este relatório."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Kind 1 is PDF, which would show the notice had the viewer run; only the missing-item
        // message may appear.
        TRelatorioVisualizador(c.relatorio).Executa(1);
        EXPECT_EQ(kv::test::textos(script), QStringList{c.mensagem});
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_FALSE(falsos.executou("java"));
        // Each case misses one thing only: the viewer is back for the next.
        QFile jar(d + "/jasperviewer.jar");
        // Opening for writing creates the empty jar again, so the first case's removal does not
        // leak into the next cases.
        ASSERT_TRUE(jar.open(QIODevice::WriteOnly));
    }
}

TEST_F(ExecutorJasperTest, AReportFileGivenWithItsExtensionOrWithoutIsFound)
{
    // Only a .jrxml file exists, yet both names run without a message, and the path passed is the
    // name as given.
    QFile jrxml(falsos.pastaPrograma() + "/relatorios/th_balcao.jrxml");
    ASSERT_TRUE(jrxml.open(QIODevice::WriteOnly));
    jrxml.close();
    for (const char *nome : {"th_balcao", "th_balcao.jrxml"}) {
        SCOPED_TRACE(nome);
        kv::ModalScript script;
        TRelatorioVisualizador(QString::fromLatin1(nome)).Executa(0);
        EXPECT_TRUE(script.shown().empty()) << kv::test::textos(script).join(u'\n').toStdString();
        EXPECT_EQ(falsos.argumentos("java").value(2), falsos.pastaPrograma() + "/relatorios/" + nome);
    }
}

TEST_F(ExecutorJasperTest, ASocketFolderServerIsSaidPlainlyAndNothingStarts)
{
    // A server given as a folder path cannot be used as a host: the message names it and
    // conf_jasper_ip.
    kv::ServidorConexao = QStringLiteral("/tmp/kv-sock");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    TRelatorioVisualizador(QStringLiteral("kv_x")).Executa(0);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_TRUE(kv::test::textos(script)[0].contains("/tmp/kv-sock"));
    EXPECT_TRUE(kv::test::textos(script)[0].contains("conf_jasper_ip"));
    // The short wait still ends with the marker entry, showing the viewer never started.
    EXPECT_EQ(falsos.argumentos("java", 300), QStringList{"<não executou>"});
}

// Kinds 0 and 7 have an empty format part, so "&" follows "&"; kinds 1 to 3 give pdf, xls and
// html. P_USU comes first, and the empty P_CLI goes out as 0.
TEST(TRelatorioWebBrowserURL, KindsGiveTheirFormatPartAndEmptyValuesAreZero)
{
    NomeServidorBanco() = QStringLiteral("srv");
    CodigoUsuario = 12;
    const QString base = QStringLiteral("http://srv/jasperphp/gerarRelatorio.php?relatorio=kv_cliente_sem_venda&");
    struct Caso {
        int tipo;
        QString resto;
    } casos[] = {{0, "&P_USU=12&P_EMP=1&P_CLI=0"},
                 {1, "formato=pdf&P_USU=12&P_EMP=1&P_CLI=0"},
                 {2, "formato=xls&P_USU=12&P_EMP=1&P_CLI=0"},
                 {3, "formato=html&P_USU=12&P_EMP=1&P_CLI=0"},
                 {7, "&P_USU=12&P_EMP=1&P_CLI=0"}};
    TRelatorioWebBrowser rel(QStringLiteral("kv_cliente_sem_venda"));
    rel.AdicionaParametroInteiro(QStringLiteral("P_EMP"), 1);
    rel.AdicionaParametro(QStringLiteral("P_CLI"), QString());
    for (const Caso &c : casos)
        EXPECT_EQ(rel.MontarURL(c.tipo), base + c.resto) << c.tipo;
    NomeServidorBanco().clear();
    CodigoUsuario = 0;
}

class ConfiguracaoWebTest : public kv::test::SessaoTest
{
protected:
    ConfiguracaoWebTest()
    {
        NomeServidorBanco().clear();
        kv::ServidorConexao.clear();
    }
    ~ConfiguracaoWebTest() override
    {
        NomeServidorBanco().clear();
        kv::ServidorConexao.clear();
    }
    // Adds the conf row of company 10 with the given address, or SQL null when ip is null.
    void conf(const char *ip)
    {
        tdb.exec(QStringLiteral("insert into conf (confempparcod, conf_jasper_ip) values (10, %1)")
                     .arg(ip ? QStringLiteral("'%1'").arg(QLatin1String(ip)) : QStringLiteral("null")));
    }
    // The message the constructor raises, or an empty string when it builds.
    QString erro()
    {
        try {
            TRelatorioWebBrowser rel(QStringLiteral("kv_x"));
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(ConfiguracaoWebTest, TheDataSourceServerWinsAndConfJasperIpServesOnlyWhileItIsEmpty)
{
    // The conf address is present, but the connection's server name must win over it.
    conf("10.0.0.9");
    kv::ServidorConexao = QStringLiteral("dbhost");
    EXPECT_TRUE(TRelatorioWebBrowser(QStringLiteral("kv_x")).MontarURL(1).startsWith("http://dbhost/"));

    NomeServidorBanco().clear();
    kv::ServidorConexao.clear();
    EXPECT_TRUE(TRelatorioWebBrowser(QStringLiteral("kv_x")).MontarURL(1).startsWith("http://10.0.0.9/"));
    // Kept for the rest of the session.
    tdb.exec(QStringLiteral("update conf set conf_jasper_ip = null"));
    // Even with the column now null, construction still succeeds.
    EXPECT_EQ(erro(), QString());
}

TEST_F(ConfiguracaoWebTest, WithNeitherTheConstructorRaisesTheThreeLines)
{
    // A null column and an empty text both count as not configured.
    for (const char *ip : {static_cast<const char *>(nullptr), ""}) {
        tdb.exec(QStringLiteral("delete from conf"));
        if (ip)
            conf(ip);
        EXPECT_EQ(erro(), QStringLiteral("Os relatórios Jasper não estão configurados no sistema.\r\n"
                                         "Acesse a rotina \"Parametros\" na aba \"Relatórios Jasper\" para realizar a "
                                         "configuração.\r\nPreencha o campo \"IP Servidor\"."));
    }
}

TEST_F(ConfiguracaoWebTest, ASocketFolderServerTakesConfJasperIpOrSaysWhyItCannotServe)
{
    kv::ServidorConexao = QStringLiteral("/var/run/kv");
    // With no conf row, the folder server cannot serve, and the message says so, naming the folder
    // and the column.
    const QString sem = erro();
    EXPECT_TRUE(sem.contains("/var/run/kv") && sem.contains("conf_jasper_ip")) << sem.toStdString();
    conf("relatorios.local");
    EXPECT_TRUE(TRelatorioWebBrowser(QStringLiteral("kv_x")).MontarURL(0).startsWith("http://relatorios.local/"));
}

class JasperReaderTest : public kv::test::SessaoTest
{
protected:
    kv::test::ProgramasFalsos falsos;
};

TEST_F(JasperReaderTest, TheRunnerReceivesTheServerTextSplitAtBlanksLiterally)
{
    tdb.exec(QStringLiteral("insert into conf (confempparcod, conf_jasper_ip, conf_jasper_porta, conf_jasper_banco, "
                            "conf_jasper_caminho) values (10, 'rel.host', '8080', 'kv', '/srv/rel/')"));
    // The parameters hold blanks, ";", "$(id)" and an empty entry between "&&".
    const QString parametros = QStringLiteral("P_EMP=1&P_X=a;rm -rf&P_Y=$(id)&&P_USU=7");
    const QString texto =
        RetornaValor(QStringLiteral("select f_retornar_url_jasperreader(:0,:1,:2)"),
                     QVariantList{10, QStringLiteral("kv_cesta"), parametros})
            .toString();
    // The database answers host, port, database, path joined to the report name, then each
    // parameter, all separated by blanks. The empty entry from "&&" is dropped.
    EXPECT_EQ(texto, "rel.host 8080 kv /srv/rel/kv_cesta P_EMP=1 P_X=a;rm -rf P_Y=$(id) P_USU=7");
    ExecutaJasperReader(QStringLiteral("kv_cesta"), parametros);
    // The runner receives that text split at blanks, so "P_X=a;rm" and "-rf" arrive as two
    // separate arguments.
    EXPECT_EQ(falsos.argumentos("JasperReader"), texto.split(u' '));
}

TEST_F(JasperReaderTest, ANullAnswerStillStartsTheRunner)
{
    // This test has no conf row, so the function answers null.
    EXPECT_TRUE(RetornaValor(QStringLiteral("select f_retornar_url_jasperreader(:0,:1,:2) is null"),
                             QVariantList{10, QStringLiteral("kv_x"), QStringLiteral("P_OPCOD=15")})
                    .toBool());
    ExecutaJasperReader(QStringLiteral("kv_x"), QStringLiteral("P_OPCOD=15"));
    // An empty list, not the marker entry: the runner did start, only with no arguments.
    EXPECT_EQ(falsos.argumentos("JasperReader"), QStringList{});
}

} // namespace
