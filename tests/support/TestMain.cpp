// The main of every test executable: a headless application object, so that
// forms and message boxes can be created, with the screens' font the program
// sets, and the C library's numeric locale kept at "C" as the program keeps it.
#include "platform/ui/Aparencia.h"
#include "tests/support/SelecaoTestes.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>
#include <iostream>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the screens keep in the user's settings goes to a folder of this
    // process's own: test files run side by side, and several runs may share
    // a machine; none may read what another one wrote.
    QTemporaryDir configuracao;
    if (configuracao.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracao.path()));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Without the font every caption would be measured in another one, and
    // without any font every glyph is a box: no test of a screen would mean
    // anything.
    const QString fonte = kv::aplicaAparenciaTelas();
    if (!fonte.isEmpty()) {
        std::cerr << fonte.toStdString() << ": run scripts/install-deps\n";
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);

    // A folder's tests share one executable and each ctest entry runs one
    // file's tests through a filter worked out from the file's text. The
    // entry names that file: a test of it the filter missed, or a test of
    // another file it let in, fails the entry, so no test stops running
    // unnoticed. The name is for this run only: a test that starts the
    // executable again with a filter of its own must not inherit it.
    const QByteArray arquivo = qgetenv("KV_TEST_SOURCE");
    qunsetenv("KV_TEST_SOURCE");

    const int resultado = RUN_ALL_TESTS();
    if (!arquivo.isEmpty() && !std::getenv("GTEST_TOTAL_SHARDS")) {
        const std::string erro = kv::test::ConfereSelecao(*::testing::UnitTest::GetInstance(), arquivo.toStdString());
        if (!erro.empty()) {
            std::cerr << erro;
            return 1;
        }
    }
    return resultado;
}
