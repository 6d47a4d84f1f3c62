// The program kelvora: registers what the subsystems offer and runs the start
// until the main form closes.

#include "app/RegistroSubsistemas.h"
#include "core/Aplicacao.h"
#include "platform/ui/ModalScript.h"
#include "shell/Inicializacao.h"

#include <clocale>

int main(int argc, char **argv)
{
    // Without any display Qt would abort at start; the offscreen platform
    // lets the program run and its messages go to stderr instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    kv::Application app(argc, argv);
    // Qt set the C library's locale from the environment; numbers that
    // libraries parse and print must keep the point.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    if (!kv::canShowDialogs())
        kv::setUnattended(kv::Unattended::Print);

    kv::RegistraSubsistemas();
    return kv::ExecutaKelvora(QCoreApplication::arguments());
}
