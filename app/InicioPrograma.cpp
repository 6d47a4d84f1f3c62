#include "app/InicioPrograma.h"

#include "app/RegistroSubsistemas.h"
#include "platform/ui/ModalScript.h"

#include <QCoreApplication>

#include <clocale>

namespace kv {

void PreparaPlataforma()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void PreparaAplicacao()
{
    // Qt set the C library's locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    if (!canShowDialogs())
        setUnattended(Unattended::Print);
    RegistraSubsistemas();
}

} // namespace kv
