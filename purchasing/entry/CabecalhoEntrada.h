#pragma once
// The rules of the goods entry's header, without a window: the partner by
// its CNPJ, the duplicate check, the dates, the invoice value, the freight
// type held by a freight expense, the outgoing invoice a customer return
// refers to, and the descriptions of a stored entry.

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

class TDataSet;

namespace kv {

// The digits of a typed CNPJ or CPF.
QString DigitosDocumento(const QString &texto);
// The typed document without its leading zeros (what the field compares
// with the text it had on entry).
QString DocumentoSemZeros(const QString &texto);

struct ParceiroEntrada {
    int codigo = 0;
    QString nome, fantasia;
};
// The supplier (`fornecedor`) or the customer with that CNPJ/CPF; code 0
// when none.
ParceiroEntrada ParceiroPorDocumento(const QString &digitos, bool fornecedor);
// Any partner with that CNPJ/CPF; 0 when none.
int ParceiroDoDocumento(const QString &digitos);

// A live entry (not deleted) of the company with this partner, number and
// series exists.
bool EntradaJaCadastrada(int empresa, int parceiro, int numero, const QString &serie);
inline const char *const MensagemEntradaDuplicada = "Nota Fiscal já cadastrada.";
inline const char *const MensagemNotaDevolvidaSemReferencia =
    "A nota fiscal de venda devolvida não foi encontrada. Informe novamente o número e a série da nota de devolução.";

// The warnings of the dates; empty when the date is accepted.
QString AvisoDataEmissao(const QDateTime &lancamento, const QDateTime &emissao);
// The first of the exit date's two checks that fails; the second does not
// apply to operations that post no stock ('EF').
QString AvisoDataSaida(const QDateTime &emissao, const QDateTime &saida, const QDateTime &lancamento,
                       const QString &tipoOperacao);
QString AvisoDataLancamento(const QDateTime &lancamento, const QDateTime &servidor);

// The header values that make the invoice value.
struct ValoresCabecalhoEntrada {
    Decimal produtos, frete, seguro, icmsST, ipi, outrasDespesas, desconto;
};
// Products, freight, insurance, ST, IPI and other expenses, less the
// discount; the ICMS bases, the ICMS and the exempt value do not enter.
Decimal ValorNotaEntrada(const ValoresCabecalhoEntrada &v);

// A change of the freight type is undone while an expense row is being
// keyed, the company checks the freight type and some expense is a freight
// ('CF'). `novo` is the chosen type, `anterior` the one when the group was
// entered.
bool TipoFreteTravado(TDataSet &despesas, const QString &novo, const QString &anterior, int empresa);
inline const char *const MensagemTipoFreteTravado =
    "O Tipo de Frete não pode ser alterado quando existe uma despesa do tipo frete em \"Outras Despesas.\"";

// The checks before the purchase order is chosen; the first that fails.
enum class CampoPedidoEntrada { Parceiro, Operacao, Pedido };
struct RecusaPedidoEntrada {
    QString mensagem;
    CampoPedidoEntrada campo;
};
std::optional<RecusaPedidoEntrada> ConfereEscolhaPedido(const QString &parceiro, const QString &operacao,
                                                        bool temItens);
// The freight type of the order ('C' or 'F'); empty when it has none.
QString TipoFretePedido(int pedido);

// The outgoing invoice a customer return refers to.
struct NotaDevolvida {
    int nfcod = 0;
    int representante = 0;
    QString nomeRepresentante;
};
// Whether the operation checks the referred invoice (opnfnaovalidanfentrada
// 'N').
bool OperacaoValidaNotaDevolvida(int operacao);
// The invoice of the company issued to the partner under an outgoing
// operation of the entry operation's status; raises the six lines of the
// refusal when there is none.
NotaDevolvida BuscaNotaDevolvida(const QString &statusOperacao, int numero, const QString &serie, int parceiro,
                                 const QString &nomeParceiro, int empresa);
// The return reason sends the products to pending stock (damage).
bool MotivoTrataAvaria(int motivo);
inline const char *const MensagemMotivoAvaria =
    "Foi selecionado um \"Motivo de devolução\" com a função de avaria selecionada.\r\nTodos os produtos serão laçados "
    "com o estoque \"Pendente\".";

// What the screen shows of a stored entry beside its codes.
struct DescricoesEntrada {
    QString documento, nome, fantasia, operacao, motivo, penalidade, representante;
};
DescricoesEntrada DescricoesDaEntrada(int nfcod);

} // namespace kv
