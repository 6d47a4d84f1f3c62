#pragma once
// The fleet-service registers: the service types, and the launching of
// services (a type, the vehicle's KM and the launch date) that the fleet
// later carries out.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TEdit;
class TSpeedButton;

class TFormTipoServico : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormTipoServico(QWidget *parent = nullptr);
    ~TFormTipoServico() override;

    TDBEdit *DBEditDes;

    void FormCreate(TObject *Sender);
    void FormDestroy(TObject *Sender);
};

class TFormServico : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormServico(QWidget *parent = nullptr);
    ~TFormServico() override;

    TDBEdit *DBEditTipo;
    TBitBtn *bbTipo;
    TEdit *EditTipoDes;
    TSpeedButton *SpeedButton3;
    TDBEdit *DBEditDtLanc;
    TDBEdit *DBEditKmLanc;

    void FormCreate(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void QueryCadastroNewRecord(TDataSet *DataSet);
    void QueryCadastroAfterScroll(TDataSet *DataSet);
    void DsCadastroStateChange(TDataSource *Sender);
    // Posts and applies in one transaction, the open-service test under its
    // lock; a refusal or failure is shown and leaves the row as typed.
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);
    void SpeedButton3Click(TObject *Sender);
};

// The gate services (`servicoportaria`): a description and a default value
// that an occurrence copies when it chooses the service.
class TFormServicoDePortaria : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormServicoDePortaria(QWidget *parent = nullptr);
    ~TFormServicoDePortaria() override;

    TQuery &QueryServPortaria = QueryCadastro;
    TDataSource &DsServPortaria = DsCadastro;
    TDBEdit *DBEdit1;
    TDBEdit *DBEditValor;

    void FormCreate(TObject *Sender);
};

extern TFormTipoServico *FormTipoServico;
extern TFormServico *FormServico;
extern TFormServicoDePortaria *FormServicoDePortaria;
