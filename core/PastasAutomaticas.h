#pragma once
// The folders the program keeps its automatic XML copies in, below the
// company's installation folder: kept apart from the screen helpers so that
// the fiscal-document modules can use them without the widget layer.

#include <QString>

class QDate;

// Creates the folder when it does not exist; false when it cannot.
bool GarantePasta(const QString &pasta);
// "Janeiro" ... "Dezembro", as the automatic XML folders are named; empty
// outside 1 to 12.
QString NomeMesPasta(int mes);
// The folder of the incoming XML files of the date, below the current
// company's installation folder, every level created; empty when the company
// has no installation folder or a level cannot be created.
void PastaXMLEntradas(QString &pasta, const QDate &data);
