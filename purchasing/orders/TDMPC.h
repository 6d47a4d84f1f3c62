#pragma once
// The data module of the purchase order screen: the order's header (with
// its gross weight), its lines (with each line's weight and IPI total) and
// its instalments, each a cached query over its table written through its
// update object, so that nothing reaches the database before the order is
// saved. Showing another order reopens its lines and instalments. The
// header also reads what the order is as stored (`pcversao`,
// f_pedido_compra_versao), which changes with every write to the order.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMPC : public QObject
{
    Q_OBJECT
public:
    explicit TDMPC(QObject *dono);
    ~TDMPC() override;

    TQuery QueryPC;
    TUpdateSQL UsPC;
    TDataSource DsPC;
    TQuery QueryPCI;
    TUpdateSQL UsPCI;
    TDataSource DsPCI;
    TQuery QueryPCPg;
    TUpdateSQL UsPCPg;
    TDataSource DsPCPg;

    // The order on show (0 while a new one is entered) and its company (the
    // current company while none is shown).
    int Pedido() const;
    int Empresa() const;
    bool Editando() const;

    // The lines and instalments of the order on show, read again (what was
    // cached for them is dropped).
    void ReabrirDetalhes();
    // The order read again as stored, with its lines and instalments and
    // what it is as stored (`pcversao`, which the save compares).
    void ReabrirPedido(int pedido);

    void QueryPCNewRecord(TDataSet *DataSet);
    // The checks before the header is posted, the number of a new order
    // drawn from pc_pccod_seq, and the user and time of the change.
    void QueryPCBeforePost(TDataSet *DataSet);
    void QueryPCINewRecord(TDataSet *DataSet);
    void QueryPCICalcFields(TDataSet *DataSet);
    void QueryPCPgNewRecord(TDataSet *DataSet);
};
