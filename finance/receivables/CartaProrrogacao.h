#pragma once
// The letters that tell suppliers their payment dates were extended: which
// entry invoices carry an extension in a period, the replaced instalments of
// one invoice, the text of a letter and its printing on a text printer.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

class SaidaImpressao;

// The listing statement of the entry invoices extended in the period, with
// its bound values (company, first moment, last moment). The number
// condition comes from items already checked by ValidaFormulaFaixas, so
// only numbers and ranges reach it; no items means every invoice.
struct ConsultaProrrogacoes {
    QString sql;
    QVariantList parametros;
};
ConsultaProrrogacoes MontaConsultaProrrogacoes(const QStringList &faixas, qint64 empresa, const QDate &de,
                                               const QDate &ate);

// One open instalment of the invoice's payable title beside the one it
// replaced.
struct ParcelaProrrogada {
    QString nfnum;
    QString nfserie;
    QDate emissao, saida, entrada;
    QDate vencimentoAnterior, vencimentoNovo;
    Decimal valor;
};
QList<ParcelaProrrogada> ParcelasProrrogadas(qint64 nfnum, const QString &serie, qint64 fornecedor,
                                             qint64 empresa);

// The lines of one letter, dated as given.
QStringList LinhasCartaProrrogacao(const QDateTime &data, const QString &fornecedor, const QString &cnpjCpf,
                                   const QList<ParcelaProrrogada> &parcelas);

// Lines a page holds; before the next one a form feed starts a new page.
constexpr int kLinhasPaginaCarta = 62;

// Every copy is one whole pass: the printer set-up codes, then each letter
// followed by a form feed, all in one opening of the output.
void ImprimeCartasProrrogacao(SaidaImpressao &saida, const QList<QStringList> &cartas, int copias);

} // namespace kv
