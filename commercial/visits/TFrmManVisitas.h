#pragma once
// The visit management: visits and customers selected with one set of
// filters, the visits found with their totals, and a visit scheduled for
// every customer marked (or the customer's open visit moved).

#include "commercial/visits/FormFiltroVisitas.h"

#include "platform/db/TUpdateSQL.h"

class TStatusBar;
class TSpeedButton;

class TFrmManVisitas : public kv::FormFiltroVisitas
{
    Q_OBJECT
public:
    explicit TFrmManVisitas(QWidget *parent = nullptr);
    ~TFrmManVisitas() override;

    TMemo *MemoObs;
    TTabSheet *TabLancamento;
    TQuery QCliSV;
    TUpdateSQL UsCliSV;
    TDataSource DsCliSV;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TPanel *PanelIncluirVisita;
    TComboBox *ComboNat;
    TDateTimePicker *DtVisita;
    TSpeedButton *sbIncluirVisita;
    TMemo *MemoObsVi;

    void SelecionaVisitas();
    void SelecionaClientes();
    void sbIncluirVisitaClick();
    // Toggles the current customer's mark.
    void MarcaCliente();
    // The title of the mark column toggles every mark.
    void DBGrid1TitleClick(TColumn *Column);

protected:
    void Seleciona() override;

private:
    kv::ComandoSQL m_clientes;
    void mostraEstado();
};

extern TFrmManVisitas *FrmManVisitas;
