#pragma once
// Sibling programs of the product family, installed in the program's folder,
// are started as processes of their own with everything they need to work on
// the user's database on their command line: the connection data of the
// alias, the current company, the current user and the login. A program that
// must not run twice is first looked for among the running processes.

#include <QString>
#include <QStringList>

#include <functional>

// Starts the program with the standard command line and returns at once,
// true when it started. A program missing from the program's folder (or that
// does not start) is a warning naming it, and false; missing connection data
// raise and nothing is started.
bool ExecutaPrograma(const QString &programa);
// True when a running process has that executable: its file name (without
// folder and case) or its whole path (without case) is the program's name.
bool ProcessoEmExecucao(const QString &programa);

namespace kv {

// Where processes are started; tests record the starts here. Empty: a
// detached process.
extern std::function<void(const QString &caminho, const QStringList &argumentos)> IniciaProcessoHook;

// The program's file in the program folder.
QString CaminhoPrograma(const QString &programa);
// Path, server, port, database user, password, database name, company code,
// user code and login, each followed by one blank. Fields are not quoted: a
// value with a blank reaches the program as two arguments.
QString LinhaComandoPrograma(const QString &programa);
// Starts the program of a command line that begins with its path; the rest
// is split at the blanks. False when it did not start; nothing is said.
bool IniciaLinhaComando(const QString &caminho, const QString &linha);
// The same for a sibling program of the program's folder: one missing there
// (or that does not start) is a warning naming it, and false.
bool IniciaProgramaIrmao(const QString &caminho, const QString &linha);
// The callers that must not start a program twice: ExecutaPrograma unless it
// is running already. True when it was started.
bool ExecutaProgramaUnico(const QString &programa);

// The classic menu's programs with command lines of their own
// ("venfatimprbolLaser", "contexport", "contMovimentacao",
// "venexportasarvel", "fincpsispag"); none is looked for among the running
// processes.
QString LinhaComandoMenu(const QString &item);
bool ExecutaProgramaMenu(const QString &item);

} // namespace kv
