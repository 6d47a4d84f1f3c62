#pragma once
// The register of suppliers' freight zones. New, alter and save act on the
// zone's dataset itself, whose module writes every post at once; a zone
// can be copied.

#include "registers/FormCadastroCRUD.h"

class TDmZona;

class TFormZona : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormZona(QWidget *parent = nullptr);
    ~TFormZona() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEditDes;
    TDmZona *DmZona = nullptr;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbCopiarClick(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormZona *FormZona;
