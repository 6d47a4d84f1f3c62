/*
 * Drives TRURoIntegrador, which exchanges files with another process. It writes a command XML into
 * an input folder and polls an output folder for the answer that carries its session number. A
 * fake clock moves time only inside esperar, and each wait calls IntegradorSimulado::agir, which
 * takes commands after a delay and writes answers, so a whole exchange runs in one thread and
 * repeats exactly. The tests cover folder setup, command text, answer selection and splitting,
 * partial files, deadlines with command rewrites, backups, logging and a missing method.
 */
#include "dfe/core/Integrador.h"

#include "dfe/core/tests/ApoioDFeTeste.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace kv::test;

// Time passes only when the exchange waits; each wait lets the simulated
// Integrador act.
class RelogioFalso : public kv::RelogioIntegrador
{
public:
    // Fixed start moment; the file names, backup folder and log timestamps asserted below all
    // derive from it.
    QDateTime momento = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0));
    std::function<void()> aoEsperar;

    QDateTime agora() override { return momento; }
    // This is the only place the exchange moves time forward. The hook runs after the clock moves,
    // so the simulator acts at the new moment.
    void esperar(int ms) override
    {
        momento = momento.addMSecs(ms);
        if (aoEsperar)
            aoEsperar();
    }
};

QString respostaPadrao(int sessao, const QString &codigo, const QString &corpo)
{
    // Builds an answer whose Identificador holds the session and whose IntegradorResposta holds
    // the code; corpo is placed after that group.
    return QStringLiteral("<Integrador><Identificador><Valor>%1</Valor></Identificador>"
                          "<IntegradorResposta><Codigo>%2</Codigo><Valor>Processado</Valor></IntegradorResposta>%3"
                          "</Integrador>")
        .arg(sessao)
        .arg(codigo, corpo);
}

// Takes each command some time after it appears and answers it by session.
class IntegradorSimulado
{
public:
    // Both folders come from the integrador's getters, which end in a separator, so a file name
    // can be appended directly.
    QString entrada;
    QString saida;
    int atrasoMs = 1500;
    bool ativo = true;
    // Nothing is taken before this moment (the Integrador is still starting).
    QDateTime acordaEm;
    std::function<QString(int sessao)> responder;
    QStringList comandosLidos;

    // Records the first moment each command file is seen and takes it only once atrasoMs have
    // passed since then. It then reads the file, deletes it and answers into resp-<session>.xml in
    // the output folder.
    void agir(const QDateTime &agora)
    {
        if (!ativo || (acordaEm.isValid() && agora < acordaEm))
            return;
        const QStringList arquivos = QDir(entrada).entryList({QStringLiteral("*.xml")}, QDir::Files);
        for (const QString &nome : arquivos) {
            const QString caminho = entrada + nome;
            if (!m_vistos.contains(caminho))
                m_vistos.insert(caminho, agora);
            if (m_vistos.value(caminho).msecsTo(agora) < atrasoMs)
                continue;
            const QString comando = QString::fromUtf8(lerArquivo(caminho));
            QFile::remove(caminho);
            comandosLidos.append(comando);
            static const QRegularExpression re(QStringLiteral("<Identificador><Valor>(\\d+)</Valor>"));
            // The session is read from the command itself, so each answer matches the command that
            // produced it.
            const int sessao = re.match(comando).captured(1).toInt();
            gravarArquivo(saida + QStringLiteral("resp-%1.xml").arg(sessao), responder(sessao).toUtf8());
        }
    }

private:
    QHash<QString, QDateTime> m_vistos;
};

class IntegradorTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    RelogioFalso relogio;
    IntegradorSimulado simulado;
    TRURoIntegrador integrador;
    QStringList logs;

    void SetUp() override
    {
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        integrador.SetPastaInput(dir.filePath(QStringLiteral("in")));
        // The spaces around the output path check that the setter trims them.
        integrador.SetPastaOutput(QStringLiteral(" ") + dir.filePath(QStringLiteral("out")) + QStringLiteral(" "));
        integrador.SetRelogio(&relogio);
        integrador.OnGravarLog = [this](const QString &linha, bool &) { logs.append(linha); };
        // Every exchange uses session 4242, which the answer file names and log assertions rely
        // on.
        integrador.OnGetNumeroSessao = [](int &n) { n = 4242; };
        integrador.NomeComponente = QStringLiteral("NFe");
        integrador.SetNomeMetodo(QStringLiteral("NfeStatusServico"), false);
        simulado.entrada = integrador.PastaInput();
        simulado.saida = integrador.PastaOutput();
        simulado.responder = [](int sessao) {
            return respostaPadrao(sessao, QStringLiteral("AP"),
                                  QStringLiteral("<Resposta><retorno>0|107|Servi&#231;o em Opera&#231;&#227;o||5|6|"
                                                 "PHJldC8+</retorno></Resposta>"));
        };
        // Links the clock to the simulator; tests that need other behaviour replace this hook.
        relogio.aoEsperar = [this] { simulado.agir(relogio.momento); };
    }

    QStringList arquivos(const char *sub) const { return QDir(dir.filePath(QLatin1StringView(sub))).entryList(QDir::Files); }
    int logsCom(const QString &inicio) const
    {
        int n = 0;
        for (const QString &l : logs)
            n += l.startsWith(inicio) ? 1 : 0;
        return n;
    }
};

TEST_F(IntegradorTest, FoldersKeepATrailingSeparator)
{
    // Both setters append a trailing separator, and the output folder has also lost the spaces
    // given in SetUp.
    EXPECT_EQ(integrador.PastaInput(), dir.filePath(QStringLiteral("in/")));
    EXPECT_EQ(integrador.PastaOutput(), dir.filePath(QStringLiteral("out/")));
    integrador.SetNomeMetodo(QStringLiteral("NfeAutorizacao"), true);
    // With the second argument true, the stored method name gets an H prefix.
    EXPECT_EQ(integrador.NomeMetodo, QStringLiteral("HNfeAutorizacao"));
}

TEST_F(IntegradorTest, CommandIsOneLineOfGroups)
{
    integrador.NumeroSessao = 123;
    const QString longo(150, QLatin1Char('A'));
    // The text value has accents and runs of spaces that the command must flatten. The long value
    // must stay whole on the single line, and the CDATA section passes through unescaped.
    integrador.Parametros = QStringList{QStringLiteral("versaoDados=4.00"), QStringLiteral("xTexto=Ação  e   opção"),
                                        QStringLiteral("dados=") + longo,
                                        QStringLiteral("bruto=<![CDATA[<a>&</a>]]>")};
    EXPECT_EQ(integrador.GerarComando(),
              QStringLiteral("<Integrador><Identificador><Valor>123</Valor></Identificador>"
                             "<Componente Nome=\"NFe\"><Metodo Nome=\"NfeStatusServico\"><Parametros>"
                             "<Parametro><Nome>versaoDados</Nome><Valor>4.00</Valor></Parametro>"
                             "<Parametro><Nome>xTexto</Nome><Valor>Acao e opcao</Valor></Parametro>"
                             "<Parametro><Nome>dados</Nome><Valor>") +
                  longo +
                  QStringLiteral("</Valor></Parametro>"
                                 "<Parametro><Nome>bruto</Nome><Valor><![CDATA[<a>&</a>]]></Valor></Parametro>"
                                 "</Parametros></Metodo></Componente></Integrador>"));
}

TEST_F(IntegradorTest, AnswerOfTheSessionIsTakenAndSplit)
{
    // Another program's answer waits in the same folder.
    const QString alheia = dir.filePath(QStringLiteral("out/alheia.xml"));
    // Session 77 does not match, so this file must still be in the output folder after the
    // exchange.
    gravarArquivo(alheia, respostaPadrao(77, QStringLiteral("AP"), QStringLiteral("<retorno>outro</retorno>")).toUtf8());
    integrador.Parametros = QStringList{QStringLiteral("dados=PD94bWw+")};

    const QString resposta = integrador.Enviar(true);
    // The retorno field comes back with its character references decoded and is split on '|' into
    // Respostas, empty field included.
    EXPECT_EQ(resposta, QStringLiteral("0|107|Serviço em Operação||5|6|PHJldC8+"));
    EXPECT_EQ(integrador.Respostas,
              QStringList({QStringLiteral("0"), QStringLiteral("107"), QStringLiteral("Serviço em Operação"), QString(),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("PHJldC8+")}));
    EXPECT_EQ(integrador.NumeroSessao, 4242);
    ASSERT_EQ(simulado.comandosLidos.size(), 1);
    // The session number is added as the first parameter, ahead of the ones the caller set.
    EXPECT_TRUE(simulado.comandosLidos.first().contains(
        QStringLiteral("<Parametros><Parametro><Nome>numeroSessao</Nome><Valor>4242</Valor></Parametro>"
                       "<Parametro><Nome>dados</Nome>")));
    EXPECT_EQ(arquivos("out"), QStringList{QStringLiteral("alheia.xml")});
    EXPECT_TRUE(arquivos("in").isEmpty());
    EXPECT_FALSE(integrador.ErroTimeout());
    EXPECT_EQ(integrador.ComandoIntegrador()->Resposta().Identificador, 4242);
    EXPECT_EQ(integrador.ComandoIntegrador()->Resposta().Codigo, QStringLiteral("AP"));
    EXPECT_EQ(logsCom(QStringLiteral("Sessão: 4242, Dados: <Integrador>")), 1);
    // The command is written as a .tmp file named from the lowercase method, the timestamp and the
    // session, then renamed.
    EXPECT_EQ(logsCom(QStringLiteral("Renomeando arquivo: ") + integrador.PastaInput() +
                      QStringLiteral("nfestatusservico-20240315100000-4242.tmp para: ")),
              1);
}

// The Integrador writes its answer while the exchange polls: a file that
// already names the session but is not closed yet is left for the next look.
TEST_F(IntegradorTest, AnswerStillBeingWrittenIsTakenOnlyWhole)
{
    // Character data and a comment may hold markup characters of their own.
    const QString inteira = respostaPadrao(4242, QStringLiteral("AP"),
                                           QStringLiteral("<Obs><![CDATA[a>b<c]]><!-- x<y --></Obs>"
                                                          "<Resposta><retorno>0|107|Em Opera&#231;&#227;o||5|6|"
                                                          "PHJldC8+</retorno></Resposta>"));
    // The cuts fall inside the CDATA text, inside the retorno value and just before the closing
    // tag. So a partial file may contain markup characters that look like tags, or nearly the
    // whole answer.
    const qsizetype cortes[] = {inteira.indexOf(QStringLiteral("b<c")), inteira.indexOf(QStringLiteral("PHJl")),
                                inteira.indexOf(QStringLiteral("</Integrador>"))};
    for (const qsizetype corte : cortes) {
        SCOPED_TRACE(corte);
        const QString saida = integrador.PastaOutput() + QStringLiteral("resp-4242.xml");
        int esperas = 0;
        // The simulator is off, so only the hook below writes the answer file.
        simulado.ativo = false;
        relogio.aoEsperar = [&] {
            // Half of it at the first look, the rest two looks later.
            ++esperas;
            if (esperas == 1)
                gravarArquivo(saida, inteira.left(corte).toUtf8());
            else if (esperas == 6)
                gravarArquivo(saida, inteira.toUtf8());
        };
        // The truncated copy must not be taken; the result is the retorno of the full file.
        EXPECT_EQ(integrador.Enviar(true), QStringLiteral("0|107|Em Operação||5|6|PHJldC8+"));
        EXPECT_EQ(integrador.Respostas.value(6), QStringLiteral("PHJldC8+"));
        // The answer file is removed once it has been read whole.
        EXPECT_FALSE(QFile::exists(saida));
    }
}

TEST_F(IntegradorTest, AnswerKindsDecideWhatIsReturned)
{
    // An AP answer without retorno returns the Resposta content, with entities left as they are.
    // An EE code, or an AP answer with no body, returns the whole answer.
    const struct
    {
        QString corpo;
        QString codigo;
        QString esperado;
    } casos[] = {
        {QStringLiteral("<Resposta>texto &amp; mais</Resposta>"), QStringLiteral("AP"),
         QStringLiteral("texto &amp; mais")},
        {QStringLiteral("<retorno>r</retorno>"), QStringLiteral("EE"), QString()},
        {QString(), QStringLiteral("AP"), QString()},
    };
    for (const auto &c : casos) {
        simulado.responder = [&c](int sessao) { return respostaPadrao(sessao, c.codigo, c.corpo); };
        const QString resposta = integrador.Enviar(false);
        // An error answer and an answer without return come back whole.
        const QString inteira = respostaPadrao(4242, c.codigo, c.corpo);
        EXPECT_EQ(resposta, c.esperado.isEmpty() ? inteira : c.esperado) << c.corpo.toStdString();
    }

    // An answer quoted by the Integrador loses its leading backslash and quote.
    simulado.responder = [](int sessao) {
        // There is no IntegradorResposta group here, so the retorno alone decides the result.
        return QStringLiteral("<retorno>\\\"a|b</retorno><Identificador><Valor>%1</Valor></Identificador>").arg(sessao);
    };
    EXPECT_EQ(integrador.Enviar(false), QStringLiteral("a|b"));

    // An error group with nothing to return is the message.
    simulado.responder = [](int sessao) {
        return respostaPadrao(sessao, QStringLiteral("AP"), QStringLiteral("<Erro><Codigo>9</Codigo></Erro>"));
    };
    // An Erro group with nothing to return is raised as EIntegradorException carrying the group's
    // text.
    try {
        integrador.Enviar(false);
        ADD_FAILURE();
    } catch (const EIntegradorException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("<Erro><Codigo>9</Codigo></Erro>"));
    }
}

TEST_F(IntegradorTest, SilenceEndsAtTheDeadlineAndTheCommandIsWrittenAgain)
{
    // With the simulator off, no answer ever arrives.
    simulado.ativo = false;
    // A timeout of 10 still waits 25 seconds, while 60 waits 60 seconds, and the elapsed time must
    // land within half a second after that.
    const struct
    {
        int timeout;
        int esperaSegundos;
    } casos[] = {{10, 25}, {60, 60}};
    for (const auto &c : casos) {
        logs.clear();
        integrador.SetTimeout(c.timeout);
        const QDateTime inicio = relogio.momento;
        try {
            integrador.Enviar(false);
            ADD_FAILURE() << c.timeout;
        } catch (const EComandoIntegradorException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Sem Resposta do Integrador"));
        }
        const qint64 decorrido = inicio.msecsTo(relogio.momento);
        EXPECT_GE(decorrido, c.esperaSegundos * 1000) << c.timeout;
        EXPECT_LT(decorrido, c.esperaSegundos * 1000 + 500) << c.timeout;
        // The rewrite count below works out to 25/5 - 1 = 4 for the first case and 60/5 - 1 = 11
        // for the second.
        EXPECT_TRUE(integrador.ErroTimeout());
        // One rewrite per 5 seconds the command lay untaken.
        EXPECT_EQ(logsCom(QStringLiteral("Apagando arquivo não processado: ")), c.esperaSegundos / 5 - 1) << c.timeout;
        EXPECT_TRUE(arquivos("in").isEmpty()) << "the last command is deleted";
        EXPECT_EQ(logs.last(), QStringLiteral("EComandoIntegradorException: Sem Resposta do Integrador"));
    }
    // Rewritten commands get a six-digit suffix after the session in their names.
    static const QRegularExpression renomeado(
        QStringLiteral("^Criando arquivo: .*/nfestatusservico-\\d{14}-4242-\\d{6}\\.tmp$"));
    EXPECT_GT(logs.filter(renomeado).size(), 0);
}

TEST_F(IntegradorTest, RewrittenCommandIsAnsweredToo)
{
    // The simulator wakes at 6 s. The command written at 0 s is rewritten once at 5 s, seen at 6 s
    // and answered 1.5 s later, before a second rewrite would be due.
    simulado.acordaEm = relogio.momento.addSecs(6);
    EXPECT_FALSE(integrador.Enviar(false).isEmpty());
    EXPECT_EQ(logsCom(QStringLiteral("Apagando arquivo não processado: ")), 1);
}

TEST_F(IntegradorTest, BackupKeepsCommandAndAnswerOfTheDay)
{
    integrador.SetPastaBackup(dir.filePath(QStringLiteral("backup")));
    integrador.Enviar(false);
    // Backups go into a folder named after the day of the fake clock.
    QStringList copias = QDir(dir.filePath(QStringLiteral("backup/20240315"))).entryList(QDir::Files);
    // Sorted so that the comparison does not depend on listing order.
    copias.sort();
    EXPECT_EQ(copias, QStringList({QStringLiteral("NfeStatusServico-20240315100000-resposta-4242.xml"),
                                   QStringLiteral("nfestatusservico-20240315100000-4242.xml")}));
}

// The answer has left the output folder once it is read: a copy of it that
// cannot be made is told in the log and the answer still reaches the caller.
TEST_F(IntegradorTest, AnswerWhoseBackupCannotBeWrittenIsStillReturned)
{
    integrador.SetPastaBackup(dir.filePath(QStringLiteral("backup")));
    // A folder stands where the copy of the answer should go.
    QDir().mkpath(dir.filePath(QStringLiteral("backup/20240315/NfeStatusServico-20240315100000-resposta-4242.xml")));
    EXPECT_EQ(integrador.Enviar(false), QStringLiteral("0|107|Serviço em Operação||5|6|PHJldC8+"));
    EXPECT_EQ(integrador.Respostas.value(6), QStringLiteral("PHJldC8+"));
    // The failed copy is logged exactly once and does not abort the exchange.
    EXPECT_EQ(logsCom(QStringLiteral("Não foi possível gravar o arquivo: ")), 1) << logs.join(QLatin1Char('\n')).toStdString();
}

TEST_F(IntegradorTest, NoMethodNoExchange)
{
    // Without a method, nothing is written; the error is both thrown and logged.
    integrador.NomeMetodo.clear();
    try {
        integrador.Enviar(false);
        ADD_FAILURE();
    } catch (const EIntegradorException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("NomeMetodo não definido"));
    }
    EXPECT_EQ(logs.last(), QStringLiteral("EIntegradorException: NomeMetodo não definido"));
    EXPECT_TRUE(arquivos("in").isEmpty());

    integrador.Parametros = {QStringLiteral("a=1")};
    integrador.NumeroSessao = 5;
    // Limpar resets the parameters, the session and the component name.
    integrador.Limpar();
    EXPECT_TRUE(integrador.Parametros.isEmpty());
    EXPECT_EQ(integrador.NumeroSessao, 0);
    EXPECT_TRUE(integrador.NomeComponente.isEmpty());
}

TEST_F(IntegradorTest, LogFileGetsTheLinesTheHandlerLeaves)
{
    // Lines the handler marks as handled, here those starting with S, stay out of the file, so the
    // session line is missing from it.
    integrador.OnGravarLog = [](const QString &linha, bool &tratado) { tratado = linha.startsWith(QLatin1Char('S')); };
    integrador.ArqLOG = dir.filePath(QStringLiteral("integrador.log"));
    integrador.Enviar(false);
    const QString log = QString::fromUtf8(lerArquivo(integrador.ArqLOG));
    // Each file line starts with the fake moment as day/month/two-digit year and time with
    // milliseconds, and lines end in CRLF.
    EXPECT_TRUE(log.startsWith(QStringLiteral("15/03/24 10:00:00:000 - Criando arquivo: "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sessão: 4242")));
    EXPECT_TRUE(log.contains(QStringLiteral("\r\n")));
}

} // namespace
