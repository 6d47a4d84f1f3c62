#pragma once
// What the imports of a fiscal printer's record files share: the work
// folder, the bounded reading of a received file, the lock that keeps two
// workstations from importing one printer's period at once, and the save of
// a file's rows in one transaction.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace kv {

// The setting that names the folder where the printer's files are written
// (the program's folder when empty).
inline constexpr const char *ChavePastaArquivosECF = "PastaArquivosECF";
QString PastaArquivosECF();

// A received file above this size is refused before a line is read.
inline constexpr qint64 TamanhoMaximoArquivoECF = 64LL * 1024 * 1024;

// The lines of a record file written in the printers' code page
// (ISO-8859-1), line ends dropped. A missing, unreadable or oversized file
// raises Exception with the reason.
QStringList LinhasArquivoECF(const QString &arquivo);

// First and last day of a month.
QDate PrimeiroDiaMes(int mes, int ano);
QDate UltimoDiaMes(int mes, int ano);

// A field of a received line that does not convert: the reason the user
// reads.
struct ErroCampoECF {
    QString texto;
};

// "Já existem dados referentes ao período de: ..." asked; True for Yes.
bool PerguntaSobrescreverPeriodo(const QDate &dti, const QDate &dtf);

// One row of an import: its statement and parameters.
struct LinhaImportada {
    const QString *sql = nullptr;
    QVariantList parametros;
};

// Inside the caller's transaction: waits for the other workstations
// importing the same printer's records of this kind (a lock keyed by kind
// and serial, released at the end of the transaction).
void TravaImportacaoECF(const QString &tipo, const QString &serie);

// Writes the rows in one transaction on vuzov: `antes` first (the lock, the
// checks and the deletes; it may return false to leave nothing written),
// then the rows in order. When a row is refused by the database, the rows
// before it are written again in a new transaction and committed, and the
// server's message comes back in `erro`: the outcome of a file that stops at
// its bad line. Returns false only when `antes` did.
bool GravaLinhasImportadas(const std::function<bool()> &antes, const QVector<LinhaImportada> &linhas, QString &erro);

} // namespace kv
