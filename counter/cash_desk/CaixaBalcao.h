#pragma once
// The counter cash desk without its window: the orders waiting to be
// invoiced with their items, the corrections the cashier makes to an order
// in the list (customer, collection type, plan, operation, and the items
// repriced for a new plan), the invoicing of one order by the server, the
// fiscal document that follows it, and the return of an order to the
// salesperson.
//
// Both lists are cached and never applied: a correction lives in the list
// until the invoicing writes it, in the invoicing's own transaction.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// The colour of an order's row in the list.
enum class CorPedidoCaixa { Preto, Vermelho, Roxo, Verde, Azul };

// What the invoicing of an order made: the invoice and its document kind,
// and the order's customer as the settlement tab takes it as its filter.
struct FaturamentoCaixa {
    int nota = 0;
    QString especie;
    int cliente = 0;
    QString nome;
    QString fantasia;
};

class CaixaBalcao
{
public:
    CaixaBalcao();
    ~CaixaBalcao();
    CaixaBalcao(const CaixaBalcao &) = delete;
    CaixaBalcao &operator=(const CaixaBalcao &) = delete;

    TQuery QueryPV;
    TUpdateSQL USPV;
    TDataSource DsPV;
    TQuery QPvi;
    TUpdateSQL USPvi;
    TDataSource DsPvi;

    // Read at creation (and the first again when the form is shown).
    bool DesdobramentoObrigatorio = false;
    bool PromocaoPodeAlterar = false;
    bool PerguntaRecalculo = false;
    bool TodasEmpresas = false;
    void LeDesdobramentoObrigatorio();

    // The channels of the company's cash desk: ('BL','BR'), with 'FV' unless
    // confusafvnocaixabalcao is 'N'.
    static QString CanaisCaixa();

    // Opens the items and the orders waiting at the cash desk.
    void SelecionaPedidos();
    // The card-payment cash desk's list: the current company's counter
    // orders ('BL', 'BR') waiting in 'MP' and not held for an authorisation,
    // without items.
    void SelecionaPedidosCartao();
    // The items shown are those of the current order.
    void FiltraItensPedido();
    // The current order's cash-desk observation without accents.
    QString ObservacaoCaixa();
    static CorPedidoCaixa CorLinha(const QString &bloqueado, const QString &promocao, const QString &especie);

    // The double click on the order grid: the checks, the authorisation
    // number, the corrections and the invoice in one transaction, then the
    // fiscal document, which runs unless the settlement comes first. Raises
    // every stop; an order the cashier does not confirm returns nota 0.
    FaturamentoCaixa FaturaPedido();
    // Asks the authorisation number until something is typed; a stand-in
    // may be set.
    std::function<QString()> PedeNumeroAutorizacao;

    // The corrections of the current order written, each changed code and
    // each repriced item, in one transaction (the caller's when one is
    // open): all or nothing, and only while the stored order is still in the
    // status the list showed and no other user holds it (refused with
    // EPedidoIndisponivel otherwise).
    void GravaAlteracoesPedido();
    // The customer's overdue receivable documents block the invoicing,
    // unless the collection type is a cash-like kind.
    static bool BloqueioAtraso(int empresa, int cliente, int cobranca);
    // The order invoiced by the server under the lock of its rows, with the
    // status read again under that lock; the invoice's code, or the raised
    // "Erro no faturamento: " with the server's text. An order a counter
    // clerk holds for change is refused naming him. `correcoes` runs under
    // the lock before the server invoices (a customer it writes, `cliente`,
    // is locked with the order's). One transaction: any refusal leaves
    // nothing written.
    static int RealizaFaturamento(int empresa, int pedido, const std::function<void()> &correcoes = {},
                                  int cliente = 0);
    // 'NF' and 'CF' start the sibling NF-e or NFC-e program (unless it
    // runs), 'G' prints the invoice draft.
    static void AbreDocumentoFiscal(const QString &especie, int nota);

    // "&Devolver": true when the order went back to the salesperson; an
    // order no longer in the status the list showed, or held by another
    // user, is refused with a warning and the list is read again.
    bool DevolvePedido();

    // --- corrections in the order grid ----------------------------------
    // The editable code columns and whether the user may edit each.
    static bool ColunaEditavel(const QString &campo);
    // The lookups of a code column of the current row: kind 1 the by-code
    // statement, kind 2 the search list.
    QString RetornaSQLGrade(const QString &campo, int tipo) const;
    // Leaving a code cell whose text changed from `anterior`: the promotion
    // guard (the old value back and the refusal raised), the description
    // cells filled from the by-code statement (an emptied code clears
    // them), a new plan repricing the items, a new operation read. False,
    // with nothing else done, for a code the by-code statement does not
    // know: the caller opens the search list.
    bool ValidaCelula(const QString &campo, const QVariant &anterior);
    // The promotion guard alone: on the plan or collection type of an order
    // with a promotion item, unless the company allows it, the value
    // `anterior` goes back into the cell and the refusal is raised.
    void GuardaPromocao(const QString &campo, const QVariant &anterior);
    // The description cells of a code column ("cliente"; "cob", "tcdes";
    // "plpg"; "opnfdes").
    static QStringList DescricoesCodigo(const QString &campo);
    void RecalculaPrecosPedido();
    void AtualizaOperacaoPedido();

private:
    void recalculaPrecoItem(int livro);
    void totalizaPedido();
    bool possuiItens();
    static QString pedeNumeroPadrao();
};

} // namespace kv
