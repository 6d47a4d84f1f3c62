#pragma once
// The register of fiscal operation codes (CFOP). The code is typed by the
// user; the description is a free text kept outside the update statements
// and written by a statement of its own in the same transaction as the row.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TMemo;

class TFormCFOP : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormCFOP(QWidget *parent = nullptr);
    ~TFormCFOP() override;

    TQuery &QueryCFOP = QueryCadastro;
    TUpdateSQL &UsCFOP = USCadastro;
    TDataSource &DsCFOP = DsCadastro;

    TDBEdit *DBEdit1;
    TDBRadioGroup *DBRadioGroupNat;
    TDBRadioGroup *DBRadioGroupOrig;
    TMemo *MemoCFOPDes;
    TDBEdit *DBEdit7;
    TEdit *EditCFOPDevDes;
    TBitBtn *bbCFOPDev;

    void DsCFOPStateChange(TDataSource *Sender);
    void QueryCFOPNewRecord(TDataSet *DataSet);
    void QueryCFOPBeforePost(TDataSet *DataSet);
    void QueryCFOPAfterPost(TDataSet *DataSet);
    void QueryCFOPAfterCancel(TDataSet *DataSet);
    void QueryCFOPAfterScroll(TDataSet *DataSet);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);

    // The return-CFOP lookup's statements (1: by code, 2: search); both
    // leave out the CFOP on the screen.
    QString SqlCFOPDevolucao(quint8 tipo) const;

private:
    // The description as last loaded or saved: the memo is written only
    // when its text differs.
    QString descricaoGravada_;
};

extern TFormCFOP *FormCFOP;
