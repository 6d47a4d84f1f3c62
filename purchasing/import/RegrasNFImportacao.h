#pragma once
// The rules of the import invoice screen that need no window: the pending
// invoice found when the screen opens, the duplicate check, the questions
// on the exit date, the invoice value from its header values, the CFOP
// origin of the supplier, the payable's account and cost centre, the
// checks before a deletion, and the screen's statements: its lookups and
// searches, the header's descriptions and the supplier's products an item is typed from.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

inline const char *const MensagemImportacaoPendente =
    "Você possui nota de importação pendente. Deseja continuar digitação?";

// The newest own-issue entry invoice of the company that has no number yet
// and whose items carry an import declaration; 0 when there is none.
int NotaImportacaoPendente(int empresa);
// The pending invoice the user chose not to continue: its items and its
// header go in one transaction, so a failure leaves both; an invoice no
// longer pending (numbered or discarded elsewhere) is left as it is.
void DescartaNotaImportacaoPendente(int nfcod);

// "Nota Fiscal já cadastrada." when a live entry invoice of the company
// from the supplier has that number and series.
void ConfereNotaImportacaoDuplicada(int empresa, int fornecedor, int numero, const QString &serie);

// What the save asks about an exit date this many days after the emission
// (fractions of a day count): nothing up to 7 days, the first question
// above 7 and below 11, the second from 11 on.
enum class PerguntaDataSaida { Nenhuma, SuperaSeteDias, ExcedeDezDias };
PerguntaDataSaida PerguntaSaida(const QDateTime &emissao, const QDateTime &saida);
QString TextoPerguntaSaida(PerguntaDataSaida pergunta);

// "Valor da Nota" from the header's values: the ICMS base when positive,
// else products + other expenses + IPI + ICMS.
Decimal ValorNotaImportacao(const Decimal &baseICMS, const Decimal &produtos, const Decimal &outrasDespesas,
                            const Decimal &ipi, const Decimal &icms);

// The CFOP origin of an entry from the supplier: "E" from the company's
// state, "F" from abroad (state "EX" or none), "I" from another state.
QString OrigemCFOPImportacao(int fornecedor, int empresa);

// The management account and cost centre with their descriptions.
struct ContaCentroCusto {
    int conta = 0;
    QString contaDescricao;
    int centroCusto = 0;
    QString centroCustoDescricao;
};
// Those of the saved invoice's payable; none when it has no payable with an
// account.
std::optional<ContaCentroCusto> ContaCentroCustoDaNota(int nfcod);
// The operation's defaults; a part the operation does not name stays 0.
ContaCentroCusto ContaCentroCustoDaOperacao(int operacao);

// The purchase order's term for an instalment of a managerial operation
// that consumes orders: "Informe o pedido da nota." without an order; else
// the question to ask when the due date is not the invoice's emission plus
// the order's days for instalment `parcela` (at most one past the
// instalments listed), or, without such a term, not the server's `agora`;
// empty when the date agrees or the operation asks nothing.
QString PerguntaPrazoPedido(const DadosOperacao &operacao, int pedido, int parcela, int parcelasListadas,
                            const QDate &emissao, const QDate &vencimento, const QDateTime &agora);

// The refusal of deleting a posted invoice (status other than 'NA'): the
// user's function must be 1 or 16, then, unless the operation is accounting
// only, every item's units must be available in stock (the message names
// the first item short), then the invoice must not be on a freight bill.
// Empty when the deletion may go on. 'EX' is refused as already deleted.
QString ConfereExclusaoImportacao(int nfcod, const QString &status, const DadosOperacao &operacao, int empresa,
                                  int usuario, int conhecimento);

// The lookups of the header's operation, supplier and carrier: kind 1
// checks the typed code (:0), kind 2 lists by the typed pattern (:0). Only
// the active entry operations of import; carriers are suppliers of kind
// "TR".
QString SqlOperacaoImportacao(quint8 tipo);
QString SqlFornecedorImportacao(quint8 tipo);
QString SqlTransportadoraImportacao(quint8 tipo);
// The search of the company's own-issue import invoices by the pattern of
// the number (:0); deleted ones never show.
QString SqlBuscaNotaImportacao(int empresa);

// The descriptions the header shows beside the stored codes; all empty for
// an invoice that is not stored.
struct DescricoesNotaImportacao {
    QString fornecedor, fantasia, transportadora, operacao, numero, serie;
};
DescricoesNotaImportacao DescricoesDaNotaImportacao(int nfcod);
// How an item's product is typed: its code, its reference or a packaging's
// barcode.
enum class ChaveProdutoImportacao { Codigo, Referencia, CodigoBarras };
// The packagings for entry of the supplier's products the company stocks
// that the typed key finds, in packaging order; the multiplier is the
// supplier's own when it has one.
struct EmbalagemImportacao {
    int produto = 0, embalagem = 0;
    QString descricao, referencia, embalagemDes, unidade;
    Decimal multiplicador;
};
std::vector<EmbalagemImportacao> EmbalagensParaImportacao(ChaveProdutoImportacao chave, const QString &texto,
                                                         int empresa, int fornecedor);
// The search lists of the item: the supplier's products the company stocks
// (:0 the pattern, :1 the company, :2 the supplier), and one product's
// packagings for entry (:0 the pattern, :1 the product).
QString SqlBuscaProdutoImportacao();
QString SqlBuscaEmbalagemImportacao();

} // namespace kv
