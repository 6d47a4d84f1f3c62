#pragma once
// The register of the category managers: an employee responsible, in the
// current company, for one product category. The save checks and writes in
// one transaction under the category's lock, so that of two workstations
// naming a manager for one category at once the second is refused.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TDMGCE;
class TEdit;

class TFormGCE : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormGCE(QWidget *parent = nullptr);
    ~TFormGCE() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEditFun;
    TBitBtn *bbFun;
    TEdit *EditGCEDes;
    TDBEdit *DBEditCat;
    TBitBtn *bbCat;
    TEdit *EditCatDes;
    TEdit *EditSecPDes;
    TEdit *EditDepPDes;
    TDBEdit *DBEditDDV;
    TDBEdit *DBEditMargem;
    TDMGCE *DMGCE = nullptr;

    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;

private:
    void mudouEstado(TEstadoTela estado);
    void mudouRegistro(TDataSet *dataSet);
};

extern TFormGCE *FormGCE;
