#pragma once
// The local report viewer run behind ExecutaRelatorioJasper: a Java viewer
// in the program's folder, started directly with its arguments (never
// through a shell) and not waited for.

#include <QString>

namespace kv {

// Starts "java -jar <folder>/jasperviewer.jar <alias> <folder>/relatorios/
// <report> <format> <flag> <parameters...>" (the parameter text split at
// blanks). "PDF" and "XLS" are followed by the success message; a missing
// viewer, report file or runtime (FaltaVisualizadorJasper), and any other
// failure, is shown as a warning with its text and goes no further.
void ExecutaVisualizadorJasper(const QString &relatorio, const QString &parametros, const QString &formato,
                               const QString &flag);

// What keeps the viewer from printing `relatorio` from the program folder
// `pasta`, named for the user: the viewer "jasperviewer.jar", the report
// file under "relatorios" (the name as given, or with ".jasper" or
// ".jrxml"), or the Java runtime on PATH, checked in that order. Empty when
// nothing is missing.
QString FaltaVisualizadorJasper(const QString &pasta, const QString &relatorio);

// The message of a data source whose server is a socket folder: such a
// connection gives the report programs, which run outside the system, no
// host to reach the database. Empty when the server is a host name.
QString ServidorSemEnderecoRelatorios(const QString &servidor);

} // namespace kv
