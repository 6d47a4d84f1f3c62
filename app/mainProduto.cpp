// The program kelvora-produto: the classic product register, started by the
// routine "formpro" with the database, the company and the user on its
// command line.

#include "app/ProgramaProduto.h"
#include "app/RegistroSubsistemas.h"
#include "core/Aplicacao.h"
#include "platform/ui/ModalScript.h"

#include <clocale>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    kv::Application app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    if (!kv::canShowDialogs())
        kv::setUnattended(kv::Unattended::Print);

    kv::RegistraSubsistemas();
    return kv::ExecutaProgramaProduto(QCoreApplication::arguments());
}
