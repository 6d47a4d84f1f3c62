#pragma once
// The datasets of a manifest invoice, typed in by hand item by item: the
// header (QueryNFMF) and its items (QueryNFIMF), each with cached updates
// through its update object. A manifest is born printed ('IM'): the header
// takes its fixed defaults, a number already used is refused before
// anything is written, ICMS and totals are recomputed from the items with
// the products' tax groups, and header, items and the 'IM' history row are
// written in one transaction.
//
// Created at program start as a child of the invoicing data module. The
// manifest screen, while it exists, sets the hooks below; without it the
// sale is within the state and nothing is shown.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kv {

// A product's tax group as the manifest reads it.
struct GrupoManifesto {
    bool isento = false;
    Decimal percReducao; // gtpercrbcicms
    Decimal pauta;       // gtpauta
    Decimal aliquota;    // gtaliqicms
};

// The ICMS of one item of value `total` and quantity `quantidade`.
struct IcmsManifesto {
    Decimal base;
    Decimal icms;
    Decimal aliquota;
    Decimal isento;
    Decimal outros;
};

IcmsManifesto CalculaIcmsManifesto(const GrupoManifesto &grupo, const Decimal &total, const Decimal &quantidade);

} // namespace kv

class TDMNotaManifesto : public QObject
{
public:
    explicit TDMNotaManifesto(QObject *dono = nullptr);
    ~TDMNotaManifesto() override;

    TQuery QueryNFMF;
    TUpdateSQL USNFMF;
    TDataSource DSNFMF;

    TQuery QueryNFIMF;
    TUpdateSQL USNFIMF;
    TDataSource DSNFIMF;

    // Set by the manifest screen while it exists: whether "Tipo de Venda"
    // is "InterEstadual"; the customer's name shown; the item-entry edits
    // enabled while a header is being inserted.
    std::function<bool()> Interestadual;
    std::function<void(const QString &)> MostraCliente;
    std::function<void(bool)> HabilitaEntradaItens;

    // Opens the header on its key (a number of -1 opens it empty); its
    // scroll opens the items.
    void AbreNota(int numero, const QString &serie, int empresa, int parceiro);
    // Drops pending rows of both datasets and closes them.
    void Fecha();

    void QueryNFMFNewRecord(TDataSet *DataSet);
    void QueryNFMFBeforePost(TDataSet *DataSet);
    void QueryNFMFAfterPost(TDataSet *DataSet);
    void QueryNFMFAfterScroll(TDataSet *DataSet);
    void DSNFMFStateChange(TDataSource *Sender);
    void QueryNFIMFNewRecord(TDataSet *DataSet);
    void QueryNFIMFCalcFields(TDataSet *DataSet);

private:
    // Whether the header being posted is a new one.
    bool m_inserindo = false;
};

extern TDMNotaManifesto *DMNotaManifesto;
