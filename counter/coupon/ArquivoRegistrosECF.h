#pragma once
// What the imports of a fiscal printer's record files share: the work
// folder, the bounded reading of a received file, the lock that keeps two
// workstations from importing one printer's period at once, and the save of
// a file's rows in one transaction (all of the file or nothing).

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

// A date as the statements bind it ("2015-03-31").
QString DataIsoECF(const QDate &data);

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

// One row of an import: its statement and parameters, and the line of the
// file it came from (1-based) with its record, to name it when the
// database refuses it.
struct LinhaImportada {
    const QString *sql = nullptr;
    QVariantList parametros;
    qsizetype linha = 0;
    QString registro;
};

// "Linha 12 (C470): reason": how a line that stops a file is named.
QString DescreveLinhaECF(qsizetype linha, const QString &registro, const QString &motivo);

// Inside the caller's transaction: waits for the other workstations
// importing the same printers' records of this kind (one lock per kind and
// serial, taken in the order of the serials, released at the end of the
// transaction).
void TravaImportacaoECF(const QString &tipo, const QString &serie);
void TravaImportacaoECF(const QString &tipo, const QStringList &series);

// How the save of a file ended.
enum class GravacaoImportacao {
    Gravada,  // every row written and committed
    Recusada, // `antes` returned false: nothing written
    Falhou,   // a row was refused: nothing written, the reason in `erro`
};

// Writes a file's rows in one transaction on vuzov: `antes` first (the
// locks, the checks and the deletes; it may return false to leave nothing
// written), then the rows in order. A row the database refuses rolls the
// whole file back, deletes included, and comes back in `erro` with its line
// named: the user corrects the file and imports it again.
GravacaoImportacao GravaLinhasImportadas(const std::function<bool()> &antes, const QVector<LinhaImportada> &linhas,
                                         QString &erro);

} // namespace kv
