#pragma once
// The working datasets of an outgoing invoice, by its natural key (company,
// partner, number, series): the header (QueryNF), its items (QueryNFI) and
// their batches (QueryNFILote), each with cached updates through its update
// object, and the handlers that post an invoice the invoicing run built:
//
//   before the header is posted: the plan's fees on the total (bank-slip fee
//   and other expense per instalment), the freight and insurance of the
//   order, the plan and the collection type (the open invoicing screen's
//   bank-slip type may replace a 'BO' one);
//   after it is posted, in the run's transaction: the header written, its
//   'FT' history row, the expenses split over the items (the first takes
//   what is left over), freight and insurance by each item's share, the
//   items with the invoice's number and series, the stock of each item by
//   the operation's stock kind, the batches and their stock, the receivable,
//   the order moved to 'FT' with its history, and the companion invoice of
//   simple remittance when the order asks for one.
//
// Created once at program start (the sales data module reaches the header
// through its QueryNF hook). Nothing here catches an error: the run that
// posts rolls everything back.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

#include <functional>

class TDMFaturamento : public QObject
{
public:
    explicit TDMFaturamento(QObject *dono = nullptr);
    ~TDMFaturamento() override;

    TQuery QueryNF;
    TUpdateSQL UsNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TUpdateSQL UsNFI;
    TDataSource DsNFI;
    TQuery QueryNFILote;
    TUpdateSQL UsNFILote;
    TDataSource DsNFILote;

    // The number of item lines of the header being posted (the run sets it
    // before posting); the expenses are split over that many items.
    int QuantidadeItens = 0;
    // True while the run builds and posts invoices: the item descriptions
    // and the reopening of items after a scroll wait until it is over.
    bool Faturando = false;

    // Opens the three datasets on that invoice (a number of -1 opens them
    // empty, for new rows of the partner and company).
    void AbreNota(int numero, const QString &serie, int parceiro, int empresa);
    // Drops every pending row and closes the three, so that a failed run
    // leaves nothing for the next one.
    void DescartaPendentes();
    void Fecha();

    // Set when the program starts: whether a screen that follows the
    // invoice's items is open (the invoicing screens, the order screens,
    // the fiscal-coupon screen, the picking-map print); and the picking-map
    // print screen's order-description edit, when that screen is open.
    std::function<bool()> TelaSegueNota;
    std::function<void(bool)> HabilitaDescricaoPedido;

    void QueryNFNewRecord(TDataSet *DataSet);
    void QueryNFBeforePost(TDataSet *DataSet);
    void QueryNFAfterPost(TDataSet *DataSet);
    void QueryNFAfterScroll(TDataSet *DataSet);
    void DsNFStateChange(TDataSource *Sender);
    void QueryNFINewRecord(TDataSet *DataSet);
    void QueryNFICalcFields(TDataSet *DataSet);
};

extern TDMFaturamento *DMFaturamento;

// The module, or an error saying it is not available.
TDMFaturamento &ModuloFaturamento();

namespace kv {

// The companion operation of a sale under that operation: 216 for 214, 270
// for any other.
int OperacaoAcompanhamento(int operacao);
// The text the companion invoice carries, of the invoice it accompanies.
QString ObservacaoAcompanhamento(int numero, const QDate &emissao);

} // namespace kv
