#pragma once
// The job functions (func), each classified by a CBO occupation. The code
// comes from seq_func when the function is saved, so a cancelled insert
// draws nothing; nothing is looked up before a function is deleted.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TEdit;

class TFormFunc : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormFunc(QWidget *parent = nullptr);
    ~TFormFunc() override;

    TQuery &QueryFunc = QueryCadastro;
    TUpdateSQL &UsFunc = USCadastro;
    TDataSource &DsFunc = DsCadastro;

    TDBEdit *DBEditFuncCod;
    TDBEdit *DBEditFuncDes;
    TDBEdit *DBEditFuncSigla;
    TDBEdit *DBEditCBOCod;
    TBitBtn *bbCBO;
    TEdit *EditCboDes;
    TDBEdit *DBEditDesconto;

    void tbBuscarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void QueryFuncNewRecord(TDataSet *DataSet);
    void QueryFuncBeforePost(TDataSet *DataSet);
    void QueryFuncAfterScroll(TDataSet *DataSet);
};

extern TFormFunc *FormFunc;
