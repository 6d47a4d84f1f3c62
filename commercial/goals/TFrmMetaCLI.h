#pragma once
// The standing goals of the customers, selected by promoter, seller and
// locality: a sales value target and a mix target, each with its bonus.

#include "commercial/goals/ListaMetas.h"

class TBitBtn;
class TEdit;
class TGroupBox;

class TFrmMetaCLI : public kv::FormListaMetas
{
    Q_OBJECT
public:
    explicit TFrmMetaCLI(QWidget *parent = nullptr);
    ~TFrmMetaCLI() override;

    TGroupBox *GroupBoxParametros;
    TEdit *EditProm;
    TBitBtn *bbProm;
    TEdit *EditPromDes;
    TEdit *EditRCA;
    TBitBtn *bbRCA;
    TEdit *EditRCADes;
    TEdit *EditLoc;
    TBitBtn *bbLoc;
    TEdit *EditLocDes;

    // Lists the customers the filters given choose (every customer when
    // none is given).
    void tb_selecionarClick(TObject *Sender);
};

extern TFrmMetaCLI *FrmMetaCLI;
