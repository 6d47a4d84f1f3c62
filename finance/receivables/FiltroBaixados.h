#pragma once
// The filters of the write-off reversal screens over written-off documents,
// as conditions of bound values: a quote or a percent sign typed into a
// filter is searched for, never run.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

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

// The typed text filters of the document lists: document, invoice and our
// number matched as parts, the observations as parts of their upper-cased
// text; each a bound value.
struct FiltroTextos {
    QString documento, notaFiscal, nossoNumero, observacao, observacaoBoleto;
};
QString CondicoesTextos(const FiltroTextos &filtro, QVariantList &valores);
// A typed code filter: empty is none; anything but a whole number raises the
// message that names the field.
std::optional<int> CodigoDoFiltro(const QString &texto, const QString &campo);

} // namespace kv
