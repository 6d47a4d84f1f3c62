#pragma once
// The data module of the promotions: one promotion of `promocao` at a time
// with the items of a per-product promotion (`promocaoi`), both held as
// cached updates until the owning screen applies them. Only a deletion is
// written by the module itself, and only for a promotion no order used.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

namespace kv {
// An order that is not deleted carries the promotion on one of its items
// (the order of the line's own company).
bool PromocaoEmPedido(int promocao);
} // namespace kv

class TDMPromocao : public QObject
{
    Q_OBJECT
public:
    explicit TDMPromocao(QObject *dono);
    ~TDMPromocao() override;

    TQuery QPro;
    TUpdateSQL UsPro;
    TDataSource DsPro;
    TQuery QIPromocao;
    TUpdateSQL UsIPromocao;
    TDataSource DsIPromocao;

    // An order that is not deleted carries the promotion on one of its
    // items; a promotion with status 'P' never counts as used.
    bool PromocaoUtilizada() const;

    void QProNewRecord(TDataSet *DataSet);
    void QProBeforePost(TDataSet *DataSet);
    void QProBeforeDelete(TDataSet *DataSet);
    void QProAfterDelete(TDataSet *DataSet);
    void QProAfterScroll(TDataSet *DataSet);
    void QIPromocaoCalcFields(TDataSet *DataSet);
};
