#pragma once
// One product with everything that hangs on it while a product screen edits
// it: the product row, its row for the current company, its supplier rows
// for the current company, its packagings, disaggregation and conversion
// items and its extra barcodes, each in a cached query. The module enforces
// the rules of a row when it is posted or deleted; writing the rows is the
// work of the product services, except the deletion of the product, which is
// written at once.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/TiposProduto.h"

#include <QObject>

class TDMProduto : public QObject
{
    Q_OBJECT
public:
    explicit TDMProduto(QObject *dono);
    ~TDMProduto() override;

    TQuery QPro, QEst, QFPE, QUVE, QProCorte, QProConversao, QCB;
    TUpdateSQL UsPro, USEst, UsFPE, UsUVE, USProCorte, UsProConversao, UsCB;
    TDataSource DsPro, DsEst, DsFPE, DsUVE, DsProCorte, DsProConversao, DsCB;

    // Clears the name (one module per open screen) and reads the company's
    // PIS/COFINS credit switch.
    void DataModuleCreate();
    bool AproveitaCredPisCofins() const { return m_credPisCofins; }

    // Reopens the query for the current product (and the current company).
    void AbrirPorProduto(TQuery *query);
    void AbrirPorProdutoEmpresa(TQuery *query);
    void FiltrarEmbalagens(TTipoEmbalagem tipo);
    void FiltrarEmbalagensPrincipais() { FiltrarEmbalagens(TTipoEmbalagem::Principal); }
    void FiltrarEmbalagensAlternativas() { FiltrarEmbalagens(TTipoEmbalagem::Alternativa); }
    void FiltrarFornecedores(TTipoFPE tipo);
    void FiltrarFornecedoresPrincipais() { FiltrarFornecedores(TTipoFPE::Principal); }
    void FiltrarFornecedoresAlternativos() { FiltrarFornecedores(TTipoFPE::Alternativo); }

    // The barcode of the current packaging row, unless another product's
    // packaging of another description has it (or the company allows it).
    void ValidarCodigoBarras();
    // The product's description and reduced description, each unused by
    // other products.
    void ValidarDescricoes();

    void QProBeforePost(TDataSet *DataSet);
    void QProBeforeDelete(TDataSet *DataSet);
    // The deletion and the product's extra barcodes go in one transaction.
    void QProAfterDelete(TDataSet *DataSet);
    void QProAfterScroll(TDataSet *DataSet);
    void QProAfterInsert(TDataSet *DataSet);
    void QProAfterEdit(TDataSet *DataSet);
    void QFPEBeforePost(TDataSet *DataSet);
    void QUVEBeforePost(TDataSet *DataSet);
    void QUVEBeforeDelete(TDataSet *DataSet);
    void QProCorteBeforePost(TDataSet *DataSet);
    void QProConversaoBeforePost(TDataSet *DataSet);
    void QEstNewRecord(TDataSet *DataSet);
    void QFPENewRecord(TDataSet *DataSet);
    void QUVENewRecord(TDataSet *DataSet);
    void QCBNewRecord(TDataSet *DataSet);
    void QUVECalcFields(TDataSet *DataSet);
    void QEstCalcFields(TDataSet *DataSet);

private:
    void ValidarReferencia();
    void ValidarCodigoProduto();
    void ValidarFornecedorPrincipal();
    void ValidarDescricaoEmbalagem();

    bool m_credPisCofins = false;
    QString m_filtroUVE, m_filtroFPE;
    int m_codigoExcluido = 0;
};
