#pragma once
// The accounting entries of the Zezuri environment: one line per open
// payable or receivable title of a period, each followed by the settled
// documents linked to it and the cash movement that paid each of them; the
// check of the partners' accounts; and the environment's cash statement.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::fiscal {

// "Exportacao_ddmmyyyy_ddmmyyyy.txt".
QString NomeArquivoExportacaoZezuri(const QDate &de, const QDate &ate);

// The folder of the export: the setting "PastaExportacaoZezuri", else
// "kelvora/zezuri" under the user's data folder (the program's own folder
// may not be writable). Created when missing.
QString PastaExportacaoZezuri();

class ExportacaoContabilZezuri
{
public:
    // `empresa` 0 exports the titles of every company, each followed by its
    // own company's documents.
    ExportacaoContabilZezuri(int empresa, const QDate &de, const QDate &ate, const QString &pasta);

    // The account check, line by line ("** Validação" ... "** Fim das validações").
    std::function<void(const QStringList &)> Validacao;
    // The number of titles, then one call per title written.
    std::function<void(int)> Inicio;
    std::function<void()> Avanca;

    // Writes the file; false (and no file) when the period has no title.
    // Raises on a database or file error, leaving no half-written file.
    bool Executa();
    QString Arquivo() const;

private:
    int m_empresa;
    QDate m_de, m_ate;
    QString m_pasta;
};

// The cash statement through the local report viewer, the output kind
// 0 view, 1 PDF, 2 spreadsheet.
void ImprimeExtratoCaixaZezuri(const QDate &de, const QDate &ate, int formato);

} // namespace kv::fiscal
