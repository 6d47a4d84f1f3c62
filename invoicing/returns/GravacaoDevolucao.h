#pragma once
// Saving and cancelling a customer's return of goods sold on one invoice,
// without a window: the return invoice with its items, batches and NF-e
// row, the goods back into stock (normal, damaged and reprocessing) and the
// return credit on the sale, all in one transaction under the sale's row
// lock, so that two workstations cannot return more than was sold.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

namespace kv {

struct LoteDevolvido {
    int lote = 0;
    Decimal qtde;
    Decimal avaria;  // of qtde, to damaged stock
};

struct ItemDevolvido {
    int produto = 0;
    int embalagem = 0;
    Decimal qtde;
    Decimal avaria;      // of qtde, to damaged stock
    Decimal reprocesso;  // of qtde, to reprocessing
    int cfop = 0;
    QList<LoteDevolvido> lotes;
};

struct Devolucao {
    int venda = 0;      // the sale invoice's nfcod
    int operacao = 0;   // the entry operation of the return
    int motivo = 0;     // the return reason
    // Issued by the customer: the number, series and access key typed.
    int numero = 0;
    QString serie;
    QString chave;
    QString observacao;
    QList<ItemDevolvido> itens;
};

struct DevolucaoGravada {
    int nfcod = 0;
    int nfnum = 0;
    QString nfserie;
    Decimal nfvl;
};

// The origin the stock movements of returns carry.
QString OrigemDevolucaoCliente();

// The checks of a typed access key of a return issued by the customer:
// empty when it is valid and carries the number and series typed,
// otherwise the message that refuses it.
QString RecusaChaveDevolucao(const QString &chave, int numero, const QString &serie);

// The sale's operation is managerial ('G') and the return's is not: empty
// when the pair is allowed, otherwise the message that refuses it.
QString RecusaOperacaoDevolucao(int venda, int operacao);
// The batches of each item that has batches must add up to the item's
// quantity and to its damaged quantity: empty, or the refusing message.
QString RecusaLotesDevolucao(const Devolucao &d);
// An invoice of this number and series from this partner is on record.
bool NotaDevolucaoCadastrada(int empresa, int numero, const QString &serie, int parceiro);

// Saves the return in one transaction (or inside the caller's). Raises
// Exception with the message for the user when a check refuses it;
// then nothing is written.
DevolucaoGravada GravaDevolucao(const Devolucao &d);

// Cancels a saved return in one transaction: it becomes 'EX', its value
// and other expenses leave the sale's return credit and its goods leave
// stock again. Refuses with Exception "Esta nota fical já está cancelada"
// when it is cancelled already, and aborts silently after the credit
// check's own warning when a settlement has used the credit.
void CancelaDevolucao(int nfcod);

} // namespace kv
