#pragma once
// The vehicle register: plate, capacity, volume, RNTC, fleet category and
// type, driver, company, fuel and limits, over the vehicle data module; and
// a consultation of the vehicles by driver, category, state, plate and
// company.

#include "registers/FormCadastroCRUD.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TDBGrid;
class TDBRadioGroup;
class TDMVei;
class TPageControl;
class TTabSheet;

class TFormVeiculos : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormVeiculos(QWidget *parent = nullptr);
    ~TFormVeiculos() override;

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *tsCadastro;
    TTabSheet *tsConsulta;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditPlaca;
    TDBEdit *DBEditUF;
    TBitBtn *bbUF;
    TEdit *EditUFDes;
    TDBEdit *DBEditMot;
    TBitBtn *bbMot;
    TEdit *EditMotDes;
    TDBEdit *DBEditCapacidade;
    TDBEdit *DBEditVolume;
    TDBEdit *DBEditRNTC;
    TDBEdit *DBEditCategFrota;
    TBitBtn *bbCategFrota;
    TEdit *EditCategFrotaDes;
    TDBRadioGroup *RGTipoFrota;
    TDBEdit *DBEditEmpresa;
    TBitBtn *bbEmpresa;
    TEdit *EditEmpresaDes;
    TDBEdit *DBEditModelo;
    TDBEdit *DBEditRenavam;
    TDBEdit *DBEditChassi;
    TDBEdit *DBEditMaxEntregas;
    TDBEdit *DBEditMaxPalets;
    TDBEdit *DBEditCombustivel;
    TBitBtn *bbCombustivel;
    TEdit *EditCombustivelDes;
    TDBEdit *DBEditAditivo;
    TDBRadioGroup *RGAtivo;

    // The consultation's filters and grid.
    TEdit *EditFiltroMot;
    TBitBtn *bbFiltroMot;
    TEdit *EditFiltroMotDes;
    TEdit *EditFiltroCateg;
    TBitBtn *bbFiltroCateg;
    TEdit *EditFiltroCategDes;
    TEdit *EditFiltroUF;
    TEdit *EditFiltroPlaca;
    TEdit *EditFiltroEmpresa;
    TBitBtn *bbFiltroEmpresa;
    TEdit *EditFiltroEmpresaDes;
    TBitBtn *bbSelecionar;
    TDBGrid *DBGridConsulta;
    TQuery QConsulta;
    TDataSource DsConsulta;

    TDMVei *DMVei = nullptr;

    // The statements of the driver, company and fuel lookups.
    void SQLVeiculo(QObject *Sender, quint8 Tipo, QString &SQL);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void bbSelecionarClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormVeiculos *FormVeiculos;
