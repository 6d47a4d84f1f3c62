#pragma once
// The register of packaging units, keyed by their typed two-letter code.

#include "core/TFormBaseCadastro.h"

class TDBEdit;

class TFormUnidade : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormUnidade(QWidget *parent = nullptr);
    ~TFormUnidade() override;

    TQuery &QueryUnidade = QueryCadastro;
    TDataSource &DsUnidade = DsCadastro;
    TDBEdit *DBEdit1;
    TDBEdit *DBEdit2;

    void QueryUnidadeNewRecord(TDataSet *DataSet);
    // A new unit whose description another unit has is refused before
    // anything is written.
    void QueryUnidadeBeforePost(TDataSet *DataSet);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
};

extern TFormUnidade *FormUnidade;
