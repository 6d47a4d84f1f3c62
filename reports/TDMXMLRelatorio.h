#pragma once
// Copies a custom report's filter definition between the database column
// relatorio.relatorioxml and its working XML file "<routine key>.xml". The
// working files live in the user's own folder for them, never in whatever
// folder the program happens to run in.

#include <QObject>
#include <QString>

namespace kv {

// The folder of the working files, with a trailing separator: a folder of
// the user's data ("relatorios" under the program's data folder), created
// on demand; tests may set another (an empty text restores it).
QString PastaTrabalhoRelatorios();
void DefinePastaTrabalhoRelatorios(const QString &pasta);
// A bare file name resolved in that folder; a path stays as it is.
QString ArquivoTrabalhoRelatorio(const QString &nome);

} // namespace kv

class TDMXMLRelatorio : public QObject
{
    Q_OBJECT
public:
    explicit TDMXMLRelatorio(QObject *dono = nullptr);

    // Rewrites "<menuform>.xml" from the column, followed by one line break.
    void GravaArquivoXML(int codigo);
    // Stores the file "<base>.xml" in the column: each line preceded by a
    // line break (CR LF), so the text starts with one.
    void GravaXMLBanco(int codigo, const QString &base);
};
