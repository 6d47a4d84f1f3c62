#pragma once
// The rules of a purchase order on the order screen, without the window:
// the new order and the alteration (each after the company's quantities on
// order are brought up to date), the supplier's defaults, the product list
// of the order, the instalments from the payment plan and those typed in
// the panel of "Pagamento", the save with its checks and questions in one
// transaction, and the deletion that marks the order 'EX'.
//
// Questions and refusals are shown here, through Mensagem; a refusal on a
// field of the header raises TExcecaoDataSet, any other refusal an
// Exception with its text, and a question the user answers No ends the
// step with false (or, for the save, an empty Exception: nothing to show).

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDMPC;
class TDataSet;

namespace kv {

// A value read from the database (RetornaValor); 0 when it holds none.
inline Decimal DecimalDe(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d : Decimal();
}

// The collection types a purchase may use, by code (":0").
inline constexpr const char *kSQLCobranca =
    "select tcdes from tc where tccod=:0 and (tcdispcompra = 'S') order by tccod";

// The suppliers a purchase order may name (resellers, service providers,
// regular suppliers, active), by code (":0") and by name.
inline constexpr const char *kSQLFornecedorCodigo =
    "select pardes from forn join par on forparcod= :0 and fortforcod in ('RE','SE','CO') and forparcod=parcod and "
    "parsit<>'I'";
inline constexpr const char *kSQLFornecedorBusca =
    "select parcod as Codigo, pardes as \"Descrição\", parcnpjcpf as \"CNPJ\" from forn join par on "
    "forparcod=parcod and fortforcod in ('RE','SE','CO') and parsit<>'I' where pardes like :0 order by pardes";

// Whether a stored purchase order may still be written by a screen that read
// it: the order's row locked (to the end of the caller's transaction), then
// its status and what it is as stored (f_pedido_compra_versao) read and
// compared with `versao`, the answer the screen read with the order (empty:
// not compared). Every writer of a loaded order asks it inside its
// transaction.
enum class SituacaoPedidoCompra { Aberto, NaoAberto, Alterado };
SituacaoPedidoCompra TravaPedidoCompra(int pedido, int empresa, const QString &versao);

// The instalment panel of "Pagamento", as its edits hold it.
struct PainelParcelaPedido {
    QString Parcela, Cobranca, CobrancaDes, Valor, Vencimento;
};

enum class CampoParcelaPedido { Nenhum, Parcela, Cobranca, Valor, Vencimento };

class PedidoCompra
{
public:
    explicit PedidoCompra(TDMPC &dm);

    TDMPC &DM;
    PainelParcelaPedido Painel;
    // Where a refusal of the panel leaves the focus.
    CampoParcelaPedido Foco = CampoParcelaPedido::Nenhum;
    // The observation as last read or written.
    QString ObservacaoCarregada;

    // "select f_tratar_estoquecompra(:0)" for the order's company.
    void TratarEstoqueCompra() const;
    // A new order with its defaults; the quantities on order first.
    void Novo();
    // The order read again as stored and put into editing; one no longer
    // open is refused (an Exception), shown as stored.
    void Alterar();
    // "0" and, for each line, ", " and its product.
    QString ListarProdutosPedido() const;
    bool PossuiItens() const;

    // The supplier's freight type, delivery lead time, collection type and
    // the plan of his payment condition into the header, when he has a row
    // in forn; false when he has none.
    bool CarregarPadroesFornecedor();

    // The plan's instalments of the products total (only when positive),
    // each written over the row of its number or added: unsaved changes of
    // the instalments are dropped first, and saved rows the plan does not
    // produce are removed, so the instalments add up to the total.
    void GerarParcelas(const QString &descricaoCobranca);
    void GravarParcela(int numero, int cobranca, const QString &descricaoCobranca, const QDate &vencimento,
                       const Decimal &valor);
    // The panel's checks, in order; each refusal shown as a warning with
    // Foco set, false returned. `agora` is the server's moment.
    bool ValidarParcela(const QDateTime &agora);
    // Enter in the due date: the panel's instalment written and the panel
    // cleared; false (nothing written) when refused.
    bool ConfirmarParcela(const QDateTime &agora);
    // The row of the number into the panel; false when there is none.
    bool CarregarParcela(int numero);
    // The row of the number removed and the others numbered 1, 2, 3 ... in
    // due-date order.
    void ExcluirParcela(int numero);
    void LimparPainel();
    Decimal TotalParcelas() const;

    // The save's checks of the instalments and of the supplier's minimum;
    // false when the user chose to stop. Instalments that still differ from
    // the total after being generated again raise the difference.
    bool ConferirParcelas(const QString &descricaoCobranca);
    bool ConferirValorMinimo();
    // The save from the header's checks on: codes, instalments, minimum,
    // the post, then one transaction writing header, lines, instalments and
    // observation, filling what the entry from purchase orders reads and
    // bringing the quantities on order up to date. A stored order is
    // written only while it is open and as the screen read it
    // (TravaPedidoCompra), else refused; once saved it is read again. A
    // failure inside the transaction writes nothing and keeps every cached
    // change pending, the order back in editing; false when the user
    // stopped at a question.
    bool Gravar(const QString &observacao, const QString &descricaoCobranca);
    QString CarregarObservacao();
    // Marks the order on show 'EX' with the fixed observation, on the
    // server's condition that it is still open (else "Exclusão Cancelada!
    // ..." is raised), and brings the quantities on order up to date, in one
    // transaction.
    void Excluir();

private:
    void atribuirCodigo(TDataSet &detalhe, const char *pedido, const char *empresa);
    void preencherValoresEntrada();
    // Inside the save: the stored instalments add up to the stored total,
    // in cents; else the save is refused.
    void confereParcelasGravadas();
};

} // namespace kv
