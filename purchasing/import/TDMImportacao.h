#pragma once
// The datasets of one import invoice: its header (`nf`), its NF-e row
// (`nfe`), its items (`nfi`), the expense documents that belong to it
// (`nfod`), its payable with its instalments (`cpr`, `cprpg`) and the three
// financial-document tables (`doc`, `cde`, `docs`), each a query with cached
// updates and an update object. The module keeps the invoice's operation
// loaded, gives new rows their defaults, keeps the dependants on the current
// header, and on posting the header checks its items, sets species, status
// and key, and spreads the header's freight, insurance and other expenses
// over the items.

#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TDMImportacao : public QObject
{
public:
    explicit TDMImportacao(QObject *dono = nullptr);
    ~TDMImportacao() override;

    TQuery QNF;
    TUpdateSQL UpdNF;
    TDataSource DsNF;
    TQuery QNFE;
    TUpdateSQL UpdNFE;
    TDataSource DsNFE;
    TQuery QNFI;
    TUpdateSQL UpdNFI;
    TDataSource DsNFI;
    TQuery QNFOD;
    TUpdateSQL UpdNFOD;
    TDataSource DsNFOD;
    TQuery QueryDoc;
    TUpdateSQL UpdDoc;
    TQuery QueryCDE;
    TUpdateSQL UpdCDE;
    TQuery QueryDocs;
    TUpdateSQL UpdDocs;
    TQuery QCPR;
    TUpdateSQL UpdCPR;
    TDataSource DsCPR;
    TQuery QCPRPg;
    TUpdateSQL UpdCPRPg;
    TDataSource DsCPRPg;

    // The invoice's fiscal operation.
    DadosOperacao Operacao;

    // The clock of new headers: the server's, in the session's zone.
    std::function<QDateTime()> Agora = [] { return DataHoraServidor(); };
    // The screen clears the remembered code of its operation field and
    // focuses it when a header is created.
    std::function<void()> LimpaCodigoOperacao;

    // Loads Operacao from the header's nfopnfcod; an operation of status 'C'
    // never consumes purchase orders.
    void AtualizarOperacao();
    // The header's NF-e row (keys and creation only), posted and applied in
    // whatever transaction is open.
    void CriarRegistroNFe();

    void QNFAfterCancel(TDataSet *DataSet);
    void QNFAfterScroll(TDataSet *DataSet);
    void QNFAfterDelete(TDataSet *DataSet);
    void QNFBeforePost(TDataSet *DataSet);
    void QNFNewRecord(TDataSet *DataSet);
    void QNFICalcFields(TDataSet *DataSet);
    void QNFINewRecord(TDataSet *DataSet);
    void QNFODCalcFields(TDataSet *DataSet);
    void QNFODNewRecord(TDataSet *DataSet);
    void QCPRPgCalcFields(TDataSet *DataSet);
    void QCPRPgNewRecord(TDataSet *DataSet);
};
