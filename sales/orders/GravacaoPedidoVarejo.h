#pragma once
// The checks and settings of the retail and approval order screens before
// an order is posted, without their window: header checks, the served
// quantities, the totals, the credit and the other limits, the final status
// and, for a new order, its key. They run inside the save's transaction,
// which they open with the screen as its owner and leave open for the
// processing after the post; a refusal shows its message, rolls the
// transaction back and stops the post silently.
//
// The customer's row is locked before his credit is counted (and the
// representative's before his debit and credit), so an order saved by
// another workstation at the same moment is either counted or waits.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "sales/orders/ItemPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"

#include <QString>

#include <functional>

class TDataSet;
class TDataSource;

namespace kv {

// The totals of the retail screen from the served quantities: pvvt,
// pvvtate, pvvtatecar and pvdesc of the order, and the sub-total and
// discount percentage its totals panel shows ("0,00" both without a served
// gross).
TotaisItensPV AtualizaTotaisPedidoPV(TDataSet *pedido, TDataSet *itens);
// Retail: the seller's debit (negative) or credit in the prices typed, one
// term per item, not multiplied by the quantity.
Decimal SaldoDebitoCreditoItens(TDataSet *itens);
// Approval: the order's discount (gross against net, one term per item)
// within the representative's order margin.
bool DescontoDentroMargemRCA(TDataSet *itens, int representante);
// Approval: a remote code another live order of the customer already has;
// shows "Código Remoto já cadastrado.". True when the code is free.
bool CodigoRemotoLivre(int cliente, const QString &codigoRemoto);

// The edit a refusal leaves the focus in.
enum class FocoGravacaoPV { Nenhum, ValorAtendido, Cobranca, Apelido, DocumentoECF };

// What the save reads of the screen and gives back to it.
struct EstadoGravacaoPV {
    bool aprovacao = false;
    // The fiscal coupon screen: the approval screen's checks with the
    // retail screen's programmed date and seller's debit and credit, and
    // none of the approval screen's own (plan question, margin, minimum).
    bool cupomFiscal = false;
    // Owner of the save's transaction (the screen).
    const void *dono = nullptr;
    // The item of RGSituacao: 0 approved, 1 pending, 2 rejected (approval).
    int situacao = 0;
    // The current operation record, loaded again from the order.
    DadosOperacao *operacao = nullptr;
    // Kept when the change started.
    QString statusAnterior, tipoOperacaoAnterior;
    Decimal valorAtendidoAnterior;
    const TListaReserva *reservas = nullptr;
    const TListaDisponivel *disponiveis = nullptr;
    int livro = 0;
    // Retail: conftravaprodutosemestoque.
    bool travaSemEstoque = false;
    // The operation's type is "MF" (manifest sale).
    bool exigeUF = false;
    // The customer's document as the screen shows it.
    QString documentoCliente;
    // The fiscal printer's serial number into the 15-character buffer; the
    // library's return code. Not set: the configured printer's library.
    std::function<int(QString &serie)> numeroSerieECF;

    // --- given back
    FocoGravacaoPV foco = FocoGravacaoPV::Nenhum;
    // Retail: the totals panel after the served quantities.
    TotaisItensPV totais;
    // The post is an insert (kept for the processing after it).
    bool inserindo = false;
    // The new order's code (0 for a change).
    int codigoGerado = 0;
};

// Served quantities of every item by the operation's kind and the order's
// status; the order's served count and value.
void CalculaAtendimentoPedidoPV(TDataSet *pedido, TDataSet *itens, const EstadoGravacaoPV &e);

// The before-post step. Raises the silent abort after a refusal (its
// message shown, `foco` set, the transaction rolled back); errors of the
// services called reach the caller with their own message, the transaction
// rolled back as well.
void AntesGravarPedidoPV(TDataSource *pedido, TDataSource *itens, EstadoGravacaoPV &e);

}  // namespace kv
