#pragma once
// The statements of the commission report by sales representative: the
// summary per representative (sales and returns with their commissions,
// open vouchers of the period, what is left to pay, and the totals of all
// representatives) and the invoices behind one representative.

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kv {

struct ConsultaComissao {
    QString sql;
    QVariantList valores;
};

// Company and supervisor 0: all.
ConsultaComissao SqlResumoComissao(const QDate &de, const QDate &ate, int empresa, int supervisor);
// The supervisor does not narrow the detail.
ConsultaComissao SqlDetalheComissao(const QDate &de, const QDate &ate, int empresa, int representante);

} // namespace kv
