#pragma once
// The datasets of one rural-producer invoice: its header (`nf`), its items
// (`nfi`) and its instalments (`nfpg`), each a query with cached updates and
// an update object, and the operation of the invoice. A new header takes
// the invoice's defaults; a new item the header's company and supplier; a
// new instalment the header's company and number 0.

#include "core/RotinasDominio.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class TDMNFProd : public QObject
{
public:
    explicit TDMNFProd(QObject *dono = nullptr);
    ~TDMNFProd() override;

    TQuery QueryNF;
    TUpdateSQL UpdNF;
    TDataSource DsNF;
    TQuery QueryNFI;
    TUpdateSQL UpdNFI;
    TDataSource DsNFI;
    TQuery QueryNFPg;
    TUpdateSQL UpdNFPg;
    TDataSource DsNFPg;

    // The operation of the invoice on screen.
    DadosOperacao Operacao;
    // The server's clock (new headers take their dates from it).
    std::function<QDateTime()> Agora;

    // Opens the stored invoice (0: an empty header) with its items and
    // instalments.
    void Abre(int nfcod);
    // The items and instalments of the current header again.
    void ReabreDependentes();
    // Loads Operacao for the header's operation; an accounting-only
    // operation never checks purchase orders.
    void CarregaOperacaoNota(int codigo);
    bool PossuiItens() const;

    void QueryNFNewRecord(TDataSet *DataSet);
    void QueryNFINewRecord(TDataSet *DataSet);
    void QueryNFINCalcFields(TDataSet *DataSet);
    void QueryNFPgNewRecord(TDataSet *DataSet);
    void QueryNFPgCalcFields(TDataSet *DataSet);
};
