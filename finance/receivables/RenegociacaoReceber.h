#pragma once
// The save of a renegotiation of receivables: the marked open documents of
// the current company end 'RN' and the new documents take their place,
// linked to every instalment the old ones were linked to, posting or
// consuming customer credit and, for a collection type written off at once
// that posts to cash, one movement on the register. Everything in one
// transaction: the old documents are locked first and one that is no longer
// open refuses the whole save, so a document is renegotiated once.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kv {

struct NovoDocumentoRenegociado {
    QDate vencimento;
    int cobranca = 0;
    Decimal valor, lancaCredito, baixaCredito, desconto, juros;
    QString notaFiscal, numero, nossoNumero, observacao, observacaoBoleto, agencia, contaCorrente, parcela,
        arquivoRemessa;
    int banco = 0, conta = 0, centroCusto = 0, carteira = 0;
    QDate competencia, emissao;
    // The partner, representative and employee of the model row.
    int parceiro = 0, representante = 0, funcionario = 0;
    int empresa = 0;
    QString tipo = QStringLiteral("CRC");
};

struct Renegociacao {
    // The marked documents of the current company, in list order.
    QList<int> antigos;
    std::vector<NovoDocumentoRenegociado> novos;
    int caixa = 0;
};

// Checks and saves; a refusal raises its message and writes nothing.
// `confirma` answers the questions (remittance files already sent, the
// count to renegotiate): false ends the save without writing. The codes of
// the new documents, in the order given.
QList<int> Renegocia(const Renegociacao &r, const std::function<bool(const QString &pergunta)> &confirma);

// What the two renegotiation saves share, inside their transaction.
// An amount bound exactly, as text the server reads as numeric.
QVariant NumeroRenegociacao(const Decimal &v);
// A new document's discount, interest or credit typed negative would move
// money past the totals' checks (a hidden discount, a debt raised): refused
// naming the column.
void RecusaNegativoRenegociacao(const Decimal &v, const char *coluna);
// One row of the columns given, each bound once; amounts cast to numeric.
void InsereLinhaRenegociacao(const char *tabela, std::initializer_list<std::pair<const char *, QVariant>> colunas);
// A flag column of the collection type ("tcbaidoc"), trimmed.
QString ColunaCobranca(int cobranca, const char *coluna);
// The credit of a new document written off at once on the register: a
// movement of kind 'RN' at `t` naming `documentoMovimento`, its status row
// stamped `historico`, and doccxmvcod of `documentoNovo` pointing to it.
int LancaMovimentoRenegociacao(int caixa, const QString &numero, const Decimal &valor, int conta, int centroCusto,
                               int documentoMovimento, int documentoNovo, const QDateTime &t,
                               const QDateTime &historico);

} // namespace kv
