#pragma once
// The spreadsheet of freight bills that a carrier sends for a month, and its
// import: one cfrete row per spreadsheet row from row 2 until the first row
// whose column 1 is empty, all in one transaction.
//
// The file comes from outside: an XLSX package is read with bounded sizes
// (the file, each part unpacked, the whole package unpacked) and its sheet
// through the hardened XML reader, so that a document type declaration or
// an oversized part is refused with a message naming the file; a CSV file
// (";" or "," separated) is read as text.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kv {

// The cells of the first sheet by row and column (both from 1), as text; an
// empty text for a cell that does not exist.
class FontePlanilha
{
public:
    virtual ~FontePlanilha() = default;
    virtual QString Celula(int linha, int coluna) const = 0;
};

// The first sheet's cells, held in memory.
class PlanilhaMemoria : public FontePlanilha
{
public:
    QString Celula(int linha, int coluna) const override;
    void Define(int linha, int coluna, const QString &texto);

private:
    QHash<qint64, QString> m_celulas;
};

// The limits on a file read from outside.
struct LimitesPlanilha {
    qint64 arquivo = 32LL * 1024 * 1024; // the file itself
    qint64 parte = 64LL * 1024 * 1024;   // one part unpacked
    qint64 pacote = 128LL * 1024 * 1024; // every part unpacked
    int partes = 2000;                   // parts in the package
};

// Reads an XLSX file ("Planilha.xlsx") or, by its extension, a CSV file.
// Raises Exception "Arquivo inválido: <name>" with the reason.
std::unique_ptr<PlanilhaMemoria> LePlanilha(const QString &arquivo, const LimitesPlanilha &limites = {});

// What the screen gives the import.
struct DadosImportacaoConhecimentos {
    int empresa = 0;
    int fornecedor = 0; // the carrier chosen
    QString serie = QStringLiteral("U");
    QString subSerie;
    QString modelo = QStringLiteral("08");
    QDate data; // a day of the month imported
};

// The bills of the rows, in one transaction of its own: every row or none.
// A row that cannot be imported raises "Linha <n>: <reason>" after the
// rollback. Returns the number of rows imported.
int ImportaConhecimentos(const FontePlanilha &planilha, const DadosImportacaoConhecimentos &dados);

// The payer code of the sheet's column 15 in the screen's coding: "CIF" '0',
// "FOB" '1', anything else '2'.
QString FreteDaPlanilha(const QString &texto);
// A CNPJ (more than 11 characters, 14 digits) or CPF (11 digits) with its
// leading zeros restored; raises when the text is no number.
QString CnpjCpfDaPlanilha(const QString &texto);
// The later of the emission and the first business day on or after the
// first day of the month of `data`.
QDate DataUtilizacaoConhecimento(const QDate &emissao, const QDate &data);

} // namespace kv
