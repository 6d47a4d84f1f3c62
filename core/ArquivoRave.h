#pragma once
// A report file of the folder "RAV" made ready as every print by name runs
// it: the company header parameters, then the caller's, and the caller's
// datasets under their connection names. The printing data module lays it
// out to the preview; tests of every folder print it the same way.

#include "core/GanchosImpressao.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv {

class RelatorioArquivo;

// Loads the file and sets "Data" (the company's city, the server's date and
// time in words), "EmpDes", "EmpEndereco", "EmpFone", "EmpCNPJ" and "EmpIE"
// of the current company, then each caller parameter in list order (so a
// caller's value replaces the header's), then the connections: the caller's
// datasets, and for a name the caller does not give, the dataset a data
// module lends under it. Raises when the file cannot be read.
std::unique_ptr<RelatorioArquivo> PreparaArquivoRave(const QString &caminho, const QStringList &nomes,
                                                     const QStringList &valores, const ConexoesRave &conexoes);

} // namespace kv
