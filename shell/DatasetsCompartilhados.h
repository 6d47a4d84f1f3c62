#pragma once
// The central data module's shared register datasets: supplier
// representatives (rep), company departments (depe) and sections (sece),
// and the partner row (par) that every partner register edits. Saving the
// partner saves, in the same transaction, the role row of the open register
// (core/RegistroParceiro.h) and, for a customer, its dependent rows and its
// stock list, so a failure leaves nothing half written.
//
// Created by the program start right after the central data module, as its
// child, and kept to the end. Each dataset holds at most one row (by key)
// and is opened and closed by the register forms it serves.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

class TForm;

namespace kv {

// A register form that one of the datasets serves, with its rights.
struct FormServido {
    TForm *form = nullptr;
    bool incluir = false;
    bool excluir = false;
    bool alterar = false;
};

class DatasetsCompartilhados : public QObject
{
public:
    explicit DatasetsCompartilhados(QObject *parent = nullptr);
    ~DatasetsCompartilhados() override;

    TQuery QueryRep;
    TUpdateSQL USRep;
    TDataSource DsRep;

    TQuery QueryDepE;
    TUpdateSQL UsDepE;
    TDataSource DsDepE;

    TQuery QuerySecE;
    TUpdateSQL UsSecE;
    TDataSource DsSecE;

    TQuery QueryPar;
    TUpdateSQL USPar;
    TDataSource DsPar;

    // The department and section registers while they are open. The
    // supplier-representative register announces itself as a partner
    // register.
    FormServido FormDepE;
    FormServido FormSecE;

    // The partner code last drawn here (the last section number drawn is
    // kept in the same place).
    int UltimoCodigo = 0;
    // QueryPar's state at its last post (insert or edit).
    TDataSetState EstadoPar = dsInactive;

    // The partner save after QueryPar's post: one transaction over the
    // partner row, the role row and the customer's dependent rows. On
    // failure everything is rolled back, the error raised again and the
    // cached changes stay pending, so the user can correct and save again
    // (calling this once more).
    void GravaParceiro();

    void QueryParNewRecord(TDataSet *DataSet);
    void QueryParBeforePost(TDataSet *DataSet);
    void QueryParAfterPost(TDataSet *DataSet);
    void QueryParAfterScroll(TDataSet *DataSet);
    void DsParStateChange(TDataSource *Sender);
    void parcnpjcpfChange(TField *Sender);

    void QueryDepENewRecord(TDataSet *DataSet);
    void QueryDepEBeforePost(TDataSet *DataSet);
    void QuerySecENewRecord(TDataSet *DataSet);
    void QuerySecEBeforePost(TDataSet *DataSet);
    void QuerySecEAfterScroll(TDataSet *DataSet);
    void QueryRepNewRecord(TDataSet *DataSet);
    void QueryRepAfterScroll(TDataSet *DataSet);

private:
    void atualizaBotoes(TDataSource *fonte);
};

// The shared register datasets while they exist, null otherwise.
extern DatasetsCompartilhados *CadastrosComp;

// The dependent rows of the open customer register (partners, references,
// bank references, alternative representatives, collection types, credit
// protections), inside the caller's transaction: rows without a customer
// get the code, rows without a number are numbered, then applied. Both
// customer saves (the shared partner dataset's and the customer register's
// own) write them here. ConfirmaDependentesCliente confirms their caches
// once the caller has committed.
void GravaDependentesCliente(int codigo);
void ConfirmaDependentesCliente();
// The open customer register's stock list (its marks and values) stored as
// estcli rows, inside the caller's transaction; nothing when the list is
// closed or unchanged and the price book the same.
void GravaEstoqueCliente(int codigo);

} // namespace kv

// For the after-scroll of the partner registers' role datasets: unless the
// partner row is being edited or inserted, it is reopened on the code; when
// none comes back, its after-scroll handler runs (the register clears what
// it shows).
void SincronizaParceiro(int codigo);
