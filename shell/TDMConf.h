#pragma once
// The configuration data module: the current company's conf row with the
// lists that belong with it (printers, automatic printing, the defaults of a
// new customer, collection-rule messages, counter settings and terminals),
// loaded and saved for the configuration screen; and the shared query over
// the menu and rights rows that the menu tree, the shortcut box and the
// rights flags of a routine use. Created once at start, kept to the end.
//
// Every dataset keeps cached updates; the screen's save applies them. The
// screen opens QueryConf on the current company; moving to its row reopens
// every other dataset, and starting to edit it puts the per-company lists
// into edit (insert when empty) so their controls take typing at once.

#include "core/TDMConfig.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

#include <functional>

class TDMConf : public QObject
{
public:
    explicit TDMConf(QObject *parent = nullptr);
    ~TDMConf() override;

    TQuery QueryConf;
    TUpdateSQL UsConf;
    TDataSource DsConf;

    TQuery QImpressora;
    TUpdateSQL UsImpressora;
    TDataSource DSImpressora;

    TQuery QEsi;
    TUpdateSQL UsEsi;
    TDataSource DSEsi;

    TQuery QConfCliPadrao;
    TUpdateSQL UsConfCliPadrao;
    TDataSource DsConfCliPadrao;

    TQuery QConfCliPadraoLP;
    TUpdateSQL UsConfCliPadraoLP;
    TDataSource DsConfCliPadraoLP;

    TQuery QConfCliPadraoTC;
    TUpdateSQL UsConfCliPadraoTC;
    TDataSource DsConfCliPadraoTC;

    TQuery QueryConfReguaCob;
    TUpdateSQL UsConfReguaCob;
    TDataSource DsConfReguaCob;

    TQuery QueryPDV;
    TUpdateSQL UsPDV;
    TDataSource DsPDV;

    TQuery QueryPDVi;
    TUpdateSQL UsPDVi;
    TDataSource DsPDVi;

    // The menu tree, the shortcut box and the routines' rights replace its
    // statement; the rights of the routine being opened are read from its
    // current row (columns priva, privi, prive).
    TQuery QMenu;

    // Set by the configuration screen while it exists: fills the controls
    // that are not bound to a field (memos, map order, descriptions of the
    // coded fields, reception interval) after the row was loaded.
    std::function<void()> PreencheTela;

    void QueryConfNewRecord(TDataSet *DataSet);
    void QueryConfAfterScroll(TDataSet *DataSet);
    void QueryConfAfterEdit(TDataSet *DataSet);
    void QueryConfBeforePost(TDataSet *DataSet);
    void QImpressoraBeforeDelete(TDataSet *DataSet);
    void QEsiBeforeDelete(TDataSet *DataSet);
    void QConfCliPadraoNewRecord(TDataSet *DataSet);
    void QConfCliPadraoBeforePost(TDataSet *DataSet);
    void QConfCliPadraoLPNewRecord(TDataSet *DataSet);
    void QConfCliPadraoLPBeforePost(TDataSet *DataSet);
    void QueryConfReguaCobNewRecord(TDataSet *DataSet);
    void QueryPDVNewRecord(TDataSet *DataSet);
    void QueryPDVBeforePost(TDataSet *DataSet);
    void QueryPDViBeforePost(TDataSet *DataSet);
};

// The configuration data module while it exists, null otherwise.
extern TDMConf *DMConf;
