#pragma once
// The retail cash desk without its window: the counter-sale invoices that
// still have open instalments, one proposed payment per open instalment of
// the invoices the cashier marked, the checks of the amounts and of each
// payment, and the save of a receipt in one transaction.
//
// The save locks the marked invoices' instalments before it writes: two
// desks receiving one invoice at once settle it once, and the second is
// refused naming the invoice.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace kv {

// An invoice by its key columns.
struct NotaVarejo {
    int empresa = 0;
    int numero = 0;
    QString serie;
    int parceiro = 0;
};

// An open instalment of a marked invoice, with what a payment document of
// it takes from its title.
struct ParcelaVarejo {
    NotaVarejo nota;
    int empresa = 0, titulo = 0, parcela = 0;
    QDate vencimento;
    Decimal valor;
    QVariant cobranca;
    QVariant emissao, tipo, numeroDocumento, devedor, rca, conta, carteira, notaFiscal, arquivoRemessa, competencia,
        nossoNumero;
};

// One payment document of the receipt as the cashier edits it; `origem` is
// the index of the instalment whose title fills its other columns.
struct PagamentoVarejo {
    int origem = 0;
    QDate vencimento;
    std::optional<int> cobranca;
    Decimal valor;
    QString documento;
    std::optional<int> banco;
    QString agencia, contaCorrente;
    std::optional<int> conta;
};

struct TotaisVarejo {
    Decimal valor;    // the open instalments
    Decimal lancado;  // the payment documents
    Decimal desconto; // typed by the cashier
    Decimal pago;     // money handed over

    Decimal Diferenca() const { return valor - lancado - desconto; }
    Decimal Troco() const { return pago + desconto - valor; }
};

// The largest discount the desk lets the payments fall short by.
inline const Decimal kDescontoMaximoVarejo = Decimal::fromString(u"0.99");

// The invoices of the company with an open instalment and an item of a
// counter-sale order, by number.
std::vector<NotaVarejo> NotasVarejoAbertas(int empresa);
// The open instalments of the invoices, by due date, title and instalment.
std::vector<ParcelaVarejo> ParcelasVarejo(const std::vector<NotaVarejo> &notas);
// One payment per instalment: its type, value and due date.
std::vector<PagamentoVarejo> PropoePagamentos(const std::vector<ParcelaVarejo> &parcelas);
Decimal SomaPagamentos(const std::vector<PagamentoVarejo> &pagamentos);

// The warnings of the amounts, in order; empty when they are right.
QStringList ValidarValoresVarejo(const TotaisVarejo &totais);
// The first payment that cannot be saved: its index and the warning.
std::optional<std::pair<int, QString>> ValidarPagamentosVarejo(const std::vector<PagamentoVarejo> &pagamentos);

// Writes the receipt in one transaction (see the .cpp); the codes of the
// documents created, in the payments' order. Raises, with nothing written,
// when an instalment is no longer open.
std::vector<int> GravarRecebimentoVarejo(int caixa, const std::vector<ParcelaVarejo> &parcelas,
                                         const std::vector<PagamentoVarejo> &pagamentos, const QDateTime &abertura);

} // namespace kv
