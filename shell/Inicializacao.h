#pragma once
// The program's start and shutdown, as one routine the program's main calls:
// cleaning the folder, the central data module, the login, the news, the
// long-lived data modules, the main form, the release check, the report
// runner's file and the daily stock snapshots; then the message loop until
// the main form closes.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace kv {

// The program's release as the main form shows it: "r" release ".v" version
// and further groups.
QString ReleasePrograma();
// The number the database must hold in conf.confrelease: the release digits
// followed by the version digits ("r134.v10.26" gives 13410); 0 when they are
// not a number.
int NumeroRelease(const QString &release);

// Deletes every "*.MB" file of the folder; a file that cannot be deleted is
// skipped.
void ApagaArquivosMB(const QString &pasta);

// The long-lived data modules of the subsystems, created in the order they
// are listed here (each is created only when its subsystem registered it).
const QStringList &ModulosDeDados();
void RegistraModuloDados(const QString &nome, std::function<QObject *(QObject *dono)> cria);
// Creates the registered modules, in that order, as children of `dono`.
void CriaModulosDeDados(QObject &dono);

// What the start hangs on the central data module right after creating
// it: the shared register datasets (kv::CadastrosComp, its child, gone with
// it) and the session copy of the invoicing-address flag that the core's
// routines read (the main form fills the flag at its creation).
void PreparaModuloCentral(QObject &moduloCentral);

// The release check: empty when the releases match; otherwise the message
// naming both numbers.
QString VerificaRelease(int releaseBanco, int releasePrograma);

// Reads the database's release, shows the difference, and tells whether
// the program must end: never for the support login.
bool ReleaseEncerraPrograma(const QString &releaseDoPrograma);

// Runs the whole start and the message loop; the program's exit code.
int ExecutaKelvora(const QStringList &argumentos);

} // namespace kv
