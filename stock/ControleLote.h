#pragma once
// The batch texts of an outgoing invoice's items and the invoice's batch
// sheet.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

// The report file of the sheet: the long layout above 12 items.
QString ArquivoControleLote(int itens);
// The four header lines of the sheet: name; CNPJ and state registration;
// street, district and city; postcode, phone and fax.
QStringList LinhasEmpresaControleLote(int empresa);
// "<city>, dd de <month> de yyyy".
QString DataControleLote(const QDateTime &data, const QString &cidade);
// The search of the company's outgoing invoices by number (text, LIKE).
QString SqlBuscaControleLote(int empresa);

} // namespace kv
