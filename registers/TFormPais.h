#pragma once
// The register of countries, with the continent chosen by lookup.

#include "registers/FormCadastroCRUD.h"

class TBitBtn;
class TPageControl;
class TTabSheet;
class TDMPais;
class TEdit;

class TFormPais : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormPais(QWidget *parent = nullptr);
    ~TFormPais() override;

    // The fields sit in the single tab "Países".
    TPageControl *PageControl1;
    TTabSheet *tsPaises;
    TDBEdit *DBEditDes;
    TDBEdit *DBEditCodIBGE;
    TDBEdit *DBEditPop;
    TDBEdit *DBEditMoe;
    TDBEdit *DBEditCont;
    TBitBtn *bbCont;
    TEdit *EditContDes;
    TDMPais *DMPais = nullptr;

    // A country a partner lives in is refused here, before any question.
    void tbExcluirClick(TObject *Sender);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormPais *FormPais;
