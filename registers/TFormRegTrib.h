/*
 * Declares the tax regime form on the shared register base. It holds edits for description and
 * type, the SPED code with its search button and read-only description, and the credit check box,
 * plus the dataset, state and toolbar handlers.
 */
#pragma once
// The register of the companies' tax regimes, each with its SPED code
// (table ccsa) and whether it takes ICMS credit.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;

class TFormRegTrib : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormRegTrib(QWidget *parent = nullptr);
    ~TFormRegTrib() override;

    // These three references are other names for the base's query, update object and source, not
    // separate objects.
    TQuery &QueryRegTrib = QueryCadastro;
    TUpdateSQL &USRegTrib = USCadastro;
    TDataSource &DsRegTrib = DsCadastro;

    TDBEdit *DBEditDes;
    TDBRadioGroup *DBRadioGroupTipo;
    TGroupBox *GroupBoxSped;
    TDBEdit *DBEditCCSACod;
    TEdit *EditCCSADes;
    TBitBtn *bbCCSA;
    TGroupBox *GroupBoxCredito;
    TDBCheckBox *DBCheckBoxCredito;

    void DsRegTribStateChange(TDataSource *Sender);
    void QueryRegTribNewRecord(TDataSet *DataSet);
    void QueryRegTribBeforePost(TDataSet *DataSet);
    void QueryRegTribAfterScroll(TDataSet *DataSet);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
};

extern TFormRegTrib *FormRegTrib;
