// The main of every test executable: a headless application object, so that
// forms and message boxes can be created, and the C library's numeric locale
// kept at "C" as the program keeps it.
#include <QApplication>

#include <gtest/gtest.h>
#include <clocale>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
