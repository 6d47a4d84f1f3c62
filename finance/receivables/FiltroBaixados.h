#pragma once
// The filters of the write-off reversal screens over written-off documents,
// as conditions of bound values: a quote or a percent sign typed into a
// filter is searched for, never run.

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kv {

struct FiltroBaixados {
    int data = 0; // 0 entry, 1 due, 2 payment, 3 write-off date
    QDate de, ate;
    bool qualquerData = false;
    QString cobranca, devedor, documento, notaFiscal, valor, observacao, nossoNumero;
};

// The conditions (each beginning " and "), their values appended to
// `valores` as the statement's next parameters.
QString CondicoesBaixados(const FiltroBaixados &filtro, QVariantList &valores);

} // namespace kv
