#pragma once
// The rows of new financial documents made from the instalments of a title:
// the document (`doc`), its status history (`docs`) and the links between
// instalments and documents (`cde`), each in its own cached-update query.
// The caller fills and posts the rows and applies the three caches, in the
// order QDoc, QDocs, QCDE, inside its own transaction; the module keeps no
// rule besides the document's key and its required fields.
//
// Nameless, so that any number of instances may live at once; each lives as
// long as the service that creates it.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TDMDocCDE : public QObject
{
public:
    explicit TDMDocCDE(QObject *dono = nullptr);

    TQuery QDoc;
    TUpdateSQL UsDoc;
    TDataSource DsDoc;
    TQuery QCDE;
    TUpdateSQL UsCDE;
    TDataSource DsCDE;
    TQuery QDocs;
    TUpdateSQL UsDocs;
    TDataSource DsDocs;

    // The document of that code in the current company; 0 opens an empty
    // list, ready for new documents.
    void AbreDocumento(int codigo);
    // The links of one instalment to one document; all zero opens an empty
    // list.
    void AbreLigacoes(int documento, int empresa, int titulo, int parcela);
    // Applies the three caches in order and, once all are applied, commits
    // them. Runs inside the caller's transaction; an error leaves every row
    // pending for the caller to roll back.
    void AplicaAtualizacoes();

    void QDocNewRecord(TDataSet *DataSet);
    void QDocBeforePost(TDataSet *DataSet);
    void QDocAfterScroll(TDataSet *DataSet);
};
