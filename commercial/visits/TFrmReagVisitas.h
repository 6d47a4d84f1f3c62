#pragma once
// The rescheduling of visits: open visits selected with the visit filters,
// marked, and moved to a new scheduled date together.

#include "commercial/visits/FormFiltroVisitas.h"

#include "platform/db/TUpdateSQL.h"

class TSpeedButton;

class TFrmReagVisitas : public kv::FormFiltroVisitas
{
    Q_OBJECT
public:
    explicit TFrmReagVisitas(QWidget *parent = nullptr);
    ~TFrmReagVisitas() override;

    TUpdateSQL UsVisitas;
    TPanel *PanelIncluirVisita;
    TDateTimePicker *DtVisita;
    TSpeedButton *sbIncluirVisita;

    void SelecionaVisitas();
    void sbIncluirVisitaClick();
    void DBGrid9DblClick();
    void DBGrid9TitleClick(TColumn *Column);

protected:
    void Seleciona() override;

private:
    kv::ComandoSQL m_visitas;
};

extern TFrmReagVisitas *FrmReagVisitas;
