#pragma once
// Export of a dataset to a file: ";"-separated text (Windows-1252, CR LF,
// every value followed by ";", a first line of display labels) or a
// spreadsheet. Screens call ExportaDados with the dataset and a base file
// name; the dialog TFormExportaArq lets the user choose the kind.
//
// Each export posts a dataset in edit or insert first (the master-detail one
// does not), walks its rows from the first and leaves it after the last.

#include <QList>
#include <QString>

class TDataSet;
class TField;

// The text of a field as the exports write it: NULL numbers "0" or "0.00",
// NULL dates "01/01/1500", amounts "#0.00" with a decimal comma, dates month
// first ("MM/dd/yyyy").
QString CampoComoTexto(TField *campo);

// "Não há o que ser Exportado!" for an empty dataset; otherwise the export
// dialog, modally.
void ExportaDados(TDataSet *dados, const QString &arquivoBase);
// Writes the text export and says "Exportação Concluída!".
void ExportaTexto(TDataSet *dados, const QString &arquivo);
// Writes the spreadsheet (sheet "Teste": the labels in row 1, the texts of
// CampoComoTexto below), opens it in the desktop's program and says
// "Exportação Concluída!".
void ExportaExcel(TDataSet *dados, const QString &arquivo);
// For each master row: its labels and values, then each detail's labels and
// rows. No message.
void ExportaMestreDetalhe(TDataSet *mestre, const QList<TDataSet *> &detalhes, const QString &arquivo);

namespace kv {

// The text export's lines (labels, then one per row), without line ends.
QStringList LinhasExportacao(TDataSet *dados);
// Writes the lines as Windows-1252 text, each ended by CR LF; a file that
// cannot be written raises an error naming it.
void GravaTextoWindows(const QString &arquivo, const QStringList &linhas);

} // namespace kv
