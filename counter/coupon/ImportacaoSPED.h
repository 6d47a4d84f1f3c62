#pragma once
// The import of the SPED records C400 to C490 that a fiscal printer's
// vendor library (or the fiscal-printer component) writes for a month: each
// record stored in its table sped_c400 ... sped_c490 under the month's
// period, the printer's serial and a CFOP.

#include "counter/coupon/ArquivoRegistrosECF.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

// The work folder's file of a month and CFOP: "2015_marco_5102.txt".
QString NomeArquivoSPED(int mes, int ano, const QString &cfop);

// The CFOPs of the items of the current company's fiscal-coupon invoices
// registered in the period, as the database returns them.
QStringList CFOPsDoMes(const QDate &dti, const QDate &dtf);
// The first of them; 0 when there is none.
int CFOPDoMes(const QDate &dti, const QDate &dtf);

// The next field of a "|"-separated line; the line keeps the rest, from the
// field's closing "|" on. With no closing "|" the field is empty.
QString ProximoCampoSPED(QString &linha);

// How the rows of a file take their CFOP and CPF.
struct OrigemSPED {
    QDate dti, dtf;
    // The CFOP stored in every row (the printer's generated file), or in
    // the rows of C400 to C460 while C470 and C490 keep their own (an
    // existing file).
    QString cfop;
    bool cfopProprioC470C490 = false;
    // A CPF/CNPJ of 11 or 14 zeros is stored empty.
    bool cpfZerosVazio = false;
};

// The rows of a file, read and converted, and the printers' serials
// (ECF_FAB) they are stored under; stops at the first line that does not
// convert (the line named in `erro`). Raises for a missing, unreadable or
// oversized file.
struct LeituraSPED {
    QVector<LinhaImportada> linhas;
    QStringList series;
    QString erro;
};
LeituraSPED LeLinhasSPED(const QString &arquivo, const OrigemSPED &origem);

// Whether any of the printers has rows of the period in the eight tables.
bool ExisteImportacaoSPED(const QDate &dti, const QDate &dtf, const QStringList &series);

// The two questions before an import and the test for an earlier one of
// the printers' period: False when the user declines; `sobrescrever` when
// the period's rows of those printers are to be replaced (the import's
// transaction deletes them).
bool ConfirmaImportacaoSPED(const QDate &dti, const QDate &dtf, const QStringList &series, bool &sobrescrever);

// Imports an existing file: the questions, asked about the printer the file
// itself names (its ECF_FAB; `serie`, the printer connected here, only for a
// file that names none), the period's earlier rows of that printer
// replaced, and the rows of the file, all in one transaction. A bad line
// stores nothing of the file and is named in "Erro ao escrever dados da
// impressora na Base de Dados."; no success follows.
void ImportaArquivoSPED(int mes, int ano, const QString &arquivo, const QString &serie);
// Asks the printer connected here for one file per CFOP of the month and
// imports each in its own transaction; the success message only when every
// file was stored.
void ImportaSPEDImpressora(int mes, int ano);

} // namespace kv
