#pragma once
// The register of price columns: a payment-term bucket named by its number
// of days, and whether it is printed and sold.

#include "core/TFormBaseCadastro.h"

class TDBCheckBox;
class TDBEdit;

class TFormCLP : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCLP(QWidget *parent = nullptr);
    ~TFormCLP() override;

    TQuery &QueryCLP = QueryCadastro;
    TDataSource &DSCLP = DsCadastro;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditDias;
    TDBCheckBox *DBCheckImprLP;
    TDBCheckBox *DBCheckCom;
    TDBCheckBox *DBCheckComAV;

    void QueryCLPNewRecord(TDataSet *DataSet);
    void QueryCLPBeforeEdit(TDataSet *DataSet);
    void QueryCLPBeforePost(TDataSet *DataSet);
    void QueryCLPAfterPost(TDataSet *DataSet);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);

private:
    // The column's days when its last edit began.
    int m_diasAntes = 0;
};

extern TFormCLP *FormCLP;
