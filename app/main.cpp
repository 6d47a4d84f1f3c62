// The program kelvora: connects through the central data module, logs the
// user in and, until the main form is part of it, reports what it reached.

#include "core/Aplicacao.h"
#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "shell/Login.h"
#include "shell/TDMComp.h"

#include <QTextStream>

#include <clocale>
#include <cstdio>
#include <memory>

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

    std::unique_ptr<TDMComp> dmcomp;
    try {
        dmcomp = std::make_unique<TDMComp>(QCoreApplication::arguments());
    } catch (const std::exception &e) {
        TDMComp::ApplicationEvents1Exception(e);
        return 1;
    }

    QTextStream out(stdout);
    out << QStringLiteral("Kelvora: banco de dados %1 no servidor %2, porta %3, usuário %4 (alias %5, PostgreSQL %6)")
               .arg(vuzov->ServerDatabase(), vuzov->HostName())
               .arg(vuzov->Port())
               .arg(vuzov->UserName(), vuzov->AliasName, vuzov->ServerVersion())
        << Qt::endl;

    // Leaving the login form ends the program.
    bool entrou = false;
    try {
        entrou = EfetuaLogin();
    } catch (const std::exception &e) {
        TDMComp::ApplicationEvents1Exception(e);
        return 1;
    }
    if (!entrou)
        return 0;
    out << QStringLiteral("Sessão: empresa %1, usuário %2 (%3)").arg(CodigoEmpresa).arg(CodigoUsuario).arg(LoginUsuario)
        << Qt::endl;
    return 0;
}
