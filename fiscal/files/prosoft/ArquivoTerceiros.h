#pragma once
// The partners file of the accounting package Prosoft ("Terceiros.txt"):
// one line of 613 characters per sale or purchase invoice of a period, with
// the partner's register data in fixed columns, Windows-1252 with CR LF.

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace kv::fiscal {

// The statement of the period's invoices with their partners' columns
// (parameters: first and last day).
QString SqlTerceiros();
// One line from a row of that statement (its columns by name, lower case).
QString LinhaTerceiros(const QVariantMap &linha);
// "00000-000" of the postal code's digits ("70.040-010" -> "70040-010").
QString CepTerceiros(const QString &cep);
// Writes `Terceiros.txt` in the folder, replacing it; gives its path.
// Raises on a database or file error, leaving no half-written file.
QString GeraArquivoTerceiros(const QDate &de, const QDate &ate, const QString &pasta);

} // namespace kv::fiscal
