#pragma once
// The local report viewer run behind ExecutaRelatorioJasper: a Java viewer
// in the program's folder, started directly with its arguments (never
// through a shell) and not waited for.

#include <QString>

namespace kv {

// Starts "java -jar <folder>/jasperviewer.jar <alias> <folder>/relatorios/
// <report> <format> <flag> <parameters...>" (the parameter text split at
// blanks). "PDF" and "XLS" are followed by the success message; any failure
// is shown as a warning with its text and goes no further.
void ExecutaVisualizadorJasper(const QString &relatorio, const QString &parametros, const QString &formato,
                               const QString &flag);

// The message of a data source whose server is a socket folder: such a
// connection gives the report programs, which run outside the system, no
// host to reach the database. Empty when the server is a host name.
QString ServidorSemEnderecoRelatorios(const QString &servidor);

} // namespace kv
