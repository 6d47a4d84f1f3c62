#pragma once
// The price-book register: a book's description, state, freight, company
// and base book with its majoration and the three carried-over flags.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TEdit;

class TFormLP : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormLP(QWidget *parent = nullptr);
    ~TFormLP() override;

    TQuery &QueryLP = QueryCadastro;
    TDataSource &DsLP = DsCadastro;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditUF;
    TBitBtn *bbUF;
    TEdit *EditUFDes;
    TDBEdit *DBEditFrete;
    TDBEdit *DBEditEmp;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;
    TDBEdit *DBEditLPBase;
    TBitBtn *bbLPBase;
    TEdit *EditLPBaseDes;
    TDBEdit *DBEditPerc;
    TDBCheckBox *DBCheckMgIdeal;
    TDBCheckBox *DBCheckDesc;
    TDBCheckBox *DBCheckAum;

    void FormCreate(TObject *Sender);
    void QueryLPNewRecord(TDataSet *DataSet);
    void QueryLPBeforePost(TDataSet *DataSet);
    void QueryLPAfterPost(TDataSet *DataSet);
    void QueryLPAfterScroll(TDataSet *DataSet);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);

private:
    void habilitaLookups();
    int livroAtual() const;
    // The book saved by the last post whose base book is still to be
    // copied into it, after the save.
    int m_copiaPendente = 0;
};

extern TFormLP *FormLP;
