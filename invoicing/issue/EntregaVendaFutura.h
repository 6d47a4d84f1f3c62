#pragma once
// Deliveries of future-delivery sales: the sale is invoiced first and its
// goods leave later, each delivery an invoice of operation type 'SR' that
// points back to the sale and carries its share of the sale's quantities,
// values and taxes.
//
// The chooser's statement, the delivery built in memory from the sale, the
// quantity and row rules, the posting (checks, numbering, shares) and the
// save in one transaction; the screens only fill and show these.

#include "platform/db/Decimal.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace kv {

// The chooser's list statement. Mode 'N' lists the sales of future-delivery
// operations, any other mode the deliveries ('SR'). The loading code, when
// given, is bound as parameter :1 (the company is :0); `juncaoAdicional`
// counts in mode 'N' only.
QString SQLNotasVendaFutura(QChar modo, bool soEmissaoPropria, const QString &filtroAdicional, bool comCarregamento,
                            const QString &juncaoAdicional);
// The NF-e join the delivery screen gives the chooser: a sale needs its NF-e
// row, and one of a fiscal operation ('GC', 'C') one not cancelled, voided
// or denied.
QString JuncaoNFeVendaFutura();


// A delivery being issued. Rows hold their columns by name; quantities and
// values as Decimal.
struct EntregaVendaFutura {
    int venda = 0;                // the sale's nfcod
    QVariantMap notaVenda;        // the sale's nf row
    std::vector<QVariantMap> itensVenda;
    QString statusVenda;          // opnfsta of the sale's operation
    QString statusEntrega;        // opnfsta of the delivery's operation
    QVariantMap cabecalho;        // the delivery's nf row
    QString observacao;
    std::vector<QVariantMap> itens;
    std::vector<QVariantMap> lotes;
    bool postada = false;
    bool gravada = false;  // committed: never saved a second time
};

// The title every stock movement of a delivery names as its origin.
QString TituloVendaFutura();

// Builds the delivery from the sale: header, observation line, one item per
// sale item and one batch row per sale batch row. With `total` each row gets
// what remains of the sale; otherwise quantities stay empty for the user. A
// sale item without a delivery CFOP stops the building there with the CFOP
// message, leaving the rows built so far.
void MontaEntrega(EntregaVendaFutura &entrega, int venda, bool total);

// Sets the delivery's operation (its CFOP counts for quantities typed after).
void DefineOperacaoEntrega(EntregaVendaFutura &entrega, int operacao);
// The user's quantity of an item: its CFOP and the row checks (remaining
// quantity, no negative quantity). Raises with the row's message.
void DefineQuantidadeItem(EntregaVendaFutura &entrega, std::size_t item, const Decimal &qtde);
// The user's quantity of a batch row, checked against what remains of it.
void DefineQuantidadeLote(EntregaVendaFutura &entrega, std::size_t lote, const Decimal &qtde);

// The remaining quantity of a sale item (product and packaging), and of a
// sale batch row; cancelled deliveries do not count.
Decimal QuantidadeRestanteItem(int venda, int produto, int embalagem);
Decimal QuantidadeRestanteLote(int venda, int produto, int embalagem, int lote);

// Posting: the checks in their order (the operation must have a number to
// give; none is drawn here), the code, then the shares of values and taxes
// and the header's totals and weights. `descricaoOperacao` names the
// operation in the layout message.
void PostaEntrega(EntregaVendaFutura &entrega, const QString &descricaoOperacao);

// The save's one transaction: the sale's row locked and its remaining
// quantities checked again; the products' batch and stock rows locked and
// then the number drawn; header, observation, items with the customer's
// stock lowered and the stock moved, the NF-e row, the batches with their
// movements. Any failure rolls it all back, the number included (the
// delivery is left without one, and the next attempt draws it again), and
// raises.
void GravaEntrega(EntregaVendaFutura &entrega);

// The separation map of the delivery in the local report viewer.
void ImprimeEntregaVendaFutura(int nota);

// The cancel button: an already cancelled delivery is told so; otherwise,
// on confirmation, the cancellation screen opens.
void CancelaEntregaVendaFutura(int nota);

} // namespace kv
