#pragma once
// Returning goods to a supplier, without a window: the codes a returned item
// takes, the checks of the quantities typed, and the save of the whole
// return in one transaction (the invoice, its NF-e row, items and batches
// with their stock exits, the blocked stock, the receivable from the
// supplier and the observation). The entry invoice's row is locked first and
// what is left to return is read again under that lock, so two workstations
// returning the same entry cannot take more than it brought in.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kv {

struct LoteDevolucaoFornecedor {
    int lote = 0;
    Decimal qtde;
    Decimal pendente;  // of qtde, out of pending stock
};

struct ItemDevolucaoFornecedor {
    int produto = 0;
    int embalagem = 0;
    Decimal qtde;
    Decimal pendente;  // of qtde, out of pending stock
    int cfop = 0;
    QString cstIcms, cstIpi, cstPisCofins;
    QVariant csosn;    // null when the entry had none
    QVariant cbenef;   // null when the operation gives none
    QList<LoteDevolucaoFornecedor> lotes;
};

struct ParcelaDevolucaoFornecedor {
    int numero = 0;    // as typed ("Parcela")
    int cobranca = 0;  // the charge type
    Decimal valor;
    QDate vencimento;
};

struct DevolucaoFornecedor {
    int entrada = 0;     // nfcod of the entry invoice returned
    int fornecedor = 0;
    int operacao = 0;
    int motivo = 0;
    QDate emissao, saida;
    QString frete = QStringLiteral("C");
    QString observacao;  // the memo as typed
    QString origem;      // the screen's title, carried by the stock movements
    QList<ItemDevolucaoFornecedor> itens;
    QList<ParcelaDevolucaoFornecedor> parcelas;  // in due-date order
};

struct DevolucaoFornecedorGravada {
    int nfcod = 0;
    int nfnum = 0;
    QString nfserie;
    Decimal nfvl;
    QString observacao;  // as stored, with the IPI and ST lines when added
};

// The company's settings: a receivable may come from the return's
// instalments; the return carries IPI and ICMS ST on its items.
bool PermiteCPRDevolucao(int empresa);
bool DestacaIPISTDevolucao(int empresa);

// The codes of a returned item, from the entry item's (read by `entrada`:
// nficfopcod, nficstcod, nficstipicod, nficstpiscofinscod, nficsosncod,
// prodes) under the return operation, for the supplier. Raises Exception
// with the "O produto: " message when no return CFOP or no return
// PIS/COFINS CST can be found.
struct CodigosDevolucaoFornecedor {
    int cfop = 0;
    QString cstIcms, cstIpi, cstPisCofins;
    QVariant csosn, cbenef;
};
CodigosDevolucaoFornecedor CodigosItemDevolucaoFornecedor(int operacao, int fornecedor,
                                                          const std::function<QVariant(const char *)> &entrada);

// What a quantity typed on an item is held against, in the units of its
// packaging.
struct QuantidadesDevolucaoFornecedor {
    Decimal estoqueDisponivel;  // estqtdedisp
    Decimal estoqueContabil;    // estqtdecontdisp
    Decimal disponivel;         // qtde_disp_devol
    Decimal devolver;           // qtde_devol
    Decimal pendenteDisponivel; // qtdepend_disp_devol
    Decimal pendenteDevolver;   // qtdepend_devol
};
// The first check the item's quantities fail under the operation's status
// ("G", "C" or "GC"), as the message the user sees; empty when they pass.
QString RecusaQuantidadeDevolucaoFornecedor(const QString &status, const QuantidadesDevolucaoFornecedor &q);

// The batches of each item that has batches must add up to the item's
// quantity and its pending quantity (checked for status "G" and "GC" only):
// empty, or the refusing message.
QString RecusaLotesDevolucaoFornecedor(const QString &status, const DevolucaoFornecedor &d);

// The item's values in a return of q of the entry's Q units: q ÷ Q of each
// amount, not rounded; the rates and codes are the entry's.
Decimal ParteDevolucaoFornecedor(const Decimal &valor, const Decimal &q, const Decimal &Q);

// The stock a return to the supplier takes: one rule for every writer (the
// return on screen and the return by loading). Built inside the save's
// transaction, it takes the products' batch rows, their stock rows in
// product order and the numbering lock (TravaEstoqueNumeracao), then reads
// each product's figures under those locks and the operation's status and
// blocked-stock flag. Each line is held against what the lines before it
// left: stock less reserved, blocked (unless the operation takes blocked
// stock), pending and divergent, the accounting stock and the pending
// stock. After the lines' movements, Conclui brings the blocked stock to
// its recount, which counts a return under an operation that takes blocked
// stock against its entry.
class EstoqueDevolucaoFornecedor {
public:
    EstoqueDevolucaoFornecedor(int empresa, int operacao, const std::vector<int> &produtos);
    const QString &Status() const { return m_status; }
    bool TomaBloqueado() const { return m_bloqueio; }
    // The first check the line fails (RecusaQuantidadeDevolucaoFornecedor),
    // `devolver` and `pendente` in units of the packaging, `disponivel` what
    // the entry line has left to return; empty when it passes, and then the
    // line's units are taken from what the next lines see.
    QString Recusa(int produto, int embalagem, const Decimal &disponivel, const Decimal &devolver,
                   const Decimal &pendente);
    void Conclui() const;

private:
    struct Saldo {
        Decimal livre, livreComBloqueado, contabil, pendente;
    };
    // The products as an array literal, bound as one parameter.
    QString arranjoProdutos() const;
    int m_empresa = 0;
    QString m_status;
    bool m_bloqueio = false;
    std::vector<int> m_produtos;
    QHash<int, Saldo> m_saldo;
};

// Waits, inside the caller's transaction, until no other workstation is
// returning lines of the company's entry invoices; every save that returns
// entry lines takes it before reading what is left to return.
void TravaDevolucaoEntrada(int empresa);

// Saves the return (in its own transaction, or inside the caller's). Raises
// Exception with the message for the user when a check refuses it; then
// nothing is written.
DevolucaoFornecedorGravada GravaDevolucaoFornecedor(const DevolucaoFornecedor &d);

} // namespace kv
