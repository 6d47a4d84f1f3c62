/*
 * Declares the product-family register form. QueryFam and DsFam are references to the base form's
 * QueryCadastro and DsCadastro, so both names reach the same dataset and source.
 */
#pragma once
// The register of product families.

#include "core/TFormBaseCadastro.h"

class TDBEdit;

class TFormFam : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormFam(QWidget *parent = nullptr);
    ~TFormFam() override;

    TQuery &QueryFam = QueryCadastro;
    TDataSource &DsFam = DsCadastro;
    TDBEdit *DBEdit2;

    void QueryFamNewRecord(TDataSet *DataSet);
    void QueryFamBeforePost(TDataSet *DataSet);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
};

extern TFormFam *FormFam;
