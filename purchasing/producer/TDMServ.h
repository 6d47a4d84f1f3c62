#pragma once
// The datasets of one utility bill: its header (`serv`) and its items
// (`servi`), each a query with cached updates and an update object. The
// header's post checks the bill and gives it its key and stamps; an item of
// the panel replaces the service's item, the bill's total following.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "purchasing/producer/ContaConsumo.h"

#include <QObject>

class TDMServ : public QObject
{
public:
    explicit TDMServ(QObject *dono = nullptr);
    ~TDMServ() override;

    TQuery QServ;
    TUpdateSQL UpdServ;
    TDataSource DsServ;
    TQuery QServI;
    TUpdateSQL UpdServI;
    TDataSource DsServI;

    // Opens the bill (0: none) and its items.
    void Abre(int servcod);
    void AbreItens();

    void QServNewRecord(TDataSet *DataSet);
    // The header's checks when it is posted, then its key and stamps.
    void QServBeforePost(TDataSet *DataSet);
    void QServINewRecord(TDataSet *DataSet);

    // The item of the panel's service, replaced, or a new one; the bill's
    // total follows (its old value taken off, the new one added).
    void GravaItem(const kv::PainelItemServ &p);
    // The current item removed and its value taken off the total.
    void ExcluiItem();
    // The panel filled from the current item.
    kv::PainelItemServ CarregaItem() const;
};
