#include "app/InicioPrograma.h"

#include "app/RegistroSubsistemas.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/ModalScript.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>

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
    // Before any form exists, so every control takes it.
    const QString fonte = aplicaAparenciaTelas();
    if (!fonte.isEmpty())
        std::fprintf(stderr, "kelvora: %s (install fonts-dejavu-extra)\n", qPrintable(fonte));
    if (!canShowDialogs())
        setUnattended(Unattended::Print);
    RegistraSubsistemas();
}

} // namespace kv
