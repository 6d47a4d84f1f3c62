// The report runner's base: the parameter text a run builds, the format of
// each output kind, and the arguments the viewer program really receives
// when started (a fake viewer on PATH writes them down).
#include "core/TRelatorioJasper.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "tests/support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// One captured call of the run hook: report name, parameter text, output format and flag.
struct Chamada {
    QString relatorio, parametros, formato, flag;
};

class TRelatorioJasperTest : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
    // PATH as it was before the fixture prepends its folder; the destructor restores it.
    QByteArray pathAnterior = qgetenv("PATH");
    std::vector<Chamada> chamadas;

    TRelatorioJasperTest()
    {
        // User code 12 makes every run start its parameter text with P_USU=12, as each case
        // expects.
        CodigoUsuario = 12;
        // The hook records each run instead of starting anything, so what Executa would pass can
        // be inspected.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &fl) { chamadas.push_back({r, p, f, fl}); };
        // The fake viewer writes each argument it got, NUL-terminated.
        QFile viewer(pasta.filePath("java"));
        viewer.open(QIODevice::WriteOnly);
        // The script writes a .tmp file and then renames it, so the waiting loop never sees a
        // half-written file.
        viewer.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$KV_VIEWER_SAIDA.tmp\"\nmv \"$KV_VIEWER_SAIDA.tmp\" "
                     "\"$KV_VIEWER_SAIDA\"\n");
        viewer.close();
        viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The temporary folder goes first on PATH, so starting "java" finds the fake script.
        qputenv("PATH", pasta.path().toLocal8Bit() + ':' + pathAnterior);
    }
    ~TRelatorioJasperTest() override
    {
        qputenv("PATH", pathAnterior);
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoUsuario = 0;
    }

    // Starts the fake viewer and returns what it received.
    QStringList argumentosRecebidos(const QStringList &argumentos)
    {
        // The counter is shared by every call and gives each start its own output file, so a file
        // left from an earlier start is never read as a new one.
        static int n = 0;
        const QString saida = pasta.filePath(QStringLiteral("args-%1").arg(++n));
        qputenv("KV_VIEWER_SAIDA", saida.toLocal8Bit());
        EXPECT_TRUE(kv::IniciaVisualizador(QStringLiteral("java"), argumentos));
        // The viewer runs detached; wait, bounded, for its file.
        QDeadlineTimer prazo(10000);
        while (!QFile::exists(saida) && !prazo.hasExpired())
            QThread::msleep(10);
        QFile f(saida);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<o visualizador não gravou>")};
        // printf ends every argument with NUL, so the split leaves one empty trailing item, which
        // is removed. An empty argument in the middle stays as an empty item.
        QStringList r = QString::fromUtf8(f.readAll()).split(QChar(u'\0'));
        r.removeLast();
        return r;
    }
};


TEST(FormatoSaidaJasper, EachKindHasItsFormatAndOthersNone)
{
    const QStringList esperados{"VIS", "PDF", "XLS", "HTML"};
    // Kinds 0 to 3 map to VIS, PDF, XLS and HTML; anything below or above that range gives empty
    // text.
    for (int tipo = 0; tipo < 4; ++tipo)
        EXPECT_EQ(FormatoSaidaJasper(tipo), esperados[tipo]);
    EXPECT_EQ(FormatoSaidaJasper(-1), "");
    EXPECT_EQ(FormatoSaidaJasper(4), "");
}

TEST_F(TRelatorioJasperTest, ParameterSetsGiveTheTextAndTheArgumentsTheViewerReceives)
{
    const QDateTime data(QDate(2014, 3, 1), QTime(8, 30));
    struct Caso {
        const char *nome;
        std::function<void(TRelatorioJasper &)> adiciona;
        int tipo;
        QString texto;
        QStringList argumentos;  // after the report, format and flag
    } casos[] = {
        {"somente o usuário", [](TRelatorioJasper &) {}, 0, " P_USU=12", {"P_USU=12"}},
        {"vazio vira zero, inteiro e data",
         [&](TRelatorioJasper &r) {
             // An empty value is sent as 0.
             r.AdicionaParametro("P_CLI", "");
             r.AdicionaParametroInteiro("P_EMP", 1);
             // A date without its time goes as yyyy-MM-dd; passing true sends the ISO date and
             // time.
             r.AdicionaParametroData("P_DTDE", data);
         },
         1, " P_USU=12 P_CLI=0 P_EMP=1 P_DTDE=2014-03-01", {"P_USU=12", "P_CLI=0", "P_EMP=1", "P_DTDE=2014-03-01"}},
        {"data com hora", [&](TRelatorioJasper &r) { r.AdicionaParametroData("P_DT", data, true); }, 2,
         " P_USU=12 P_DT=2014-03-01T08:30:00", {"P_USU=12", "P_DT=2014-03-01T08:30:00"}},
        {"valor com espaço chega em dois", [](TRelatorioJasper &r) { r.AdicionaParametro("P_NOME", "JOAO SILVA"); },
         3, " P_USU=12 P_NOME=JOAO SILVA", {"P_USU=12", "P_NOME=JOAO", "SILVA"}},
        {"caracteres do shell chegam como estão",
         [&](TRelatorioJasper &r) {
             // Shell characters in a value must reach the viewer unchanged as one argument. The
             // embedded touch must never run, which the missing file at the end confirms.
             r.AdicionaParametro("P_X", "$(touch${IFS}" + pasta.filePath("invadido") + ");*|&>`id`'\"");
         },
         9, QString(), {"P_USU=12", "P_X=$(touch${IFS}" + pasta.filePath("invadido") + ");*|&>`id`'\""}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        chamadas.clear();
        TRelatorioVisualizador rel(QStringLiteral("kv_cliente_sem_venda"));
        c.adiciona(rel);
        rel.Executa(c.tipo);
        // Exactly one hook call per Executa; ASSERT ends the case on fewer or more.
        ASSERT_EQ(chamadas.size(), 1u);
        const Chamada &ch = chamadas.front();
        EXPECT_EQ(ch.relatorio, "kv_cliente_sem_venda");
        EXPECT_EQ(ch.formato, FormatoSaidaJasper(c.tipo));
        EXPECT_EQ(ch.flag, "N");
        // A null expected text skips the text check; it is used where the value contains a
        // temporary path.
        if (!c.texto.isNull()) {
            EXPECT_EQ(ch.parametros, c.texto);
        }

        const QStringList inicio{"relatorios/kv_cliente_sem_venda", ch.formato, ch.flag};
        // kv::ArgumentosParametros splits the parameter text on spaces, so a value holding a space
        // arrives as two arguments.
        EXPECT_EQ(argumentosRecebidos(inicio + kv::ArgumentosParametros(ch.parametros)), inicio + c.argumentos);
    }
    EXPECT_FALSE(QFile::exists(pasta.filePath("invadido")));
}

TEST_F(TRelatorioJasperTest, AProgramThatCannotStartIsReported)
{
    // IniciaVisualizador returns false when the program file does not exist.
    EXPECT_FALSE(kv::IniciaVisualizador(pasta.filePath("nao-existe"), {}));
}
