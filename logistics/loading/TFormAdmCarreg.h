#pragma once
// "Administração de Carregamentos": the loading data of invoices corrected
// in bulk. Invoices are selected by the filters, marked, and the carrier,
// driver, vehicle and loading applied to them (or their loading taken away,
// or a new loading created for them) in one transaction.

#include "core/TFormBase.h"
#include "logistics/loading/PosMontagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TLabel;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormAdmCarreg : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmCarreg(QWidget *parent = nullptr);
    ~TFormAdmCarreg() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;

    // Filters.
    TComboBox *CBTipoData;
    TDateTimePicker *DtIni;
    TDateTimePicker *DtFim;
    TCheckBox *CheckQualquerData;
    TDateTimePicker *DtCarregamento;
    TCheckBox *CheckQualquerDataCar;
    TEdit *EditNota;
    TEdit *EditPedido;
    TCheckBox *CheckSemCarregamento;
    TRadioGroup *RGNatureza;
    TComboBox *CBOrdem;
    TCheckBox *CheckDecrescente;
    // Code filters: loading, representative, customer, operation, vehicle,
    // carrier, driver.
    TEdit *EditCar, *EditRCA, *EditCli, *EditOpnf, *EditVei, *EditTransp, *EditMot;
    TEdit *EditCarDes, *EditRCADes, *EditCliDes, *EditOpnfDes, *EditVeiDes, *EditTranspDes, *EditMotDes;
    // The filter vehicle's capacity and volume.
    TEdit *EditVeiCapacidade, *EditVeiVolume;

    TDBGrid *DBGridNotas;
    TLabel *LabelQtde, *LabelValor, *LabelPeso, *LabelVolume;

    // Apply area.
    TEdit *EditATransp, *EditAMot, *EditAVei, *EditACar;
    TEdit *EditATranspDes, *EditAMotDes, *EditAVeiDes, *EditACarDes;
    TCheckBox *CheckASemCarregamento;
    TCheckBox *CheckANovoCarregamento;
    TButton *bbAplicar;

    TQuery QNotas;
    TDataSource DsNotas;

    // The workstation's clock, which stamps a new loading (tests fix it).
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void bbAplicarClick(TObject *Sender);
    void AlternaNota();
    void GradeTitleClick(TColumn *coluna);
    // The filters as typed; a code that is not a number is refused, naming
    // its field.
    kv::FiltroAdministracao Filtro() const;

private:
    void mostraTotais();
    void caixasAplicar(TCheckBox *marcada);

    QList<TCriadorLookup *> m_lookupsAplicar;
};

extern TFormAdmCarreg *FormAdmCarreg;
