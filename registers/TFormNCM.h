#pragma once
// The register of NCM codes (the Mercosur goods nomenclature). Products
// refer to an NCM by its number, so a number in use is neither altered nor
// deleted.

#include "core/TFormBaseCadastro.h"

class TDBEdit;

class TFormNCM : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormNCM(QWidget *parent = nullptr);
    ~TFormNCM() override;

    TQuery &QueryNCM = QueryCadastro;
    TUpdateSQL &UsNCM = USCadastro;
    TDataSource &DsNCM = DsCadastro;

    TDBEdit *DBEditNum;
    TDBEdit *DBEditDes;

    void QueryNCMNewRecord(TDataSet *DataSet);
    void QueryNCMBeforePost(TDataSet *DataSet);
    void tbAlterarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);

private:
    // Shows the refusal when a product uses the row's number.
    bool usadoEmProduto() const;
};

extern TFormNCM *FormNCM;
