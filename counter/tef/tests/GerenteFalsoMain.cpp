// The manager program stand-in run as a process of its own:
//   counter_tef_gerente_falso <folder> [mode] [record file]
// It looks at the folder every 10 ms until it is killed; the file
// "gerente.pronto" in the folder says it has started.

#include "counter/tef/tests/ApoioTEF.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    kv::test::GerenteTEFFalso gerente(args.at(1), kv::test::ModoGerenteDe(args.value(2)), args.value(3));
    // Tells the test it is looking at the folder.
    QFile pronto(QDir(args.at(1)).filePath(QStringLiteral("gerente.pronto")));
    if (pronto.open(QIODevice::WriteOnly))
        pronto.close();
    for (;;) {
        try {
            gerente.Atende();
        } catch (const std::exception &) {
            // A file taken away meanwhile: look again.
        }
        QThread::msleep(10);
    }
}
