#pragma once
// The register of customer groups: a description and an abbreviation.

#include "registers/FormCadastroCRUD.h"

class TDMGrupoCliente;

class TFormCliente_Grupo : public kv::FormCadastroCRUD
{
    Q_OBJECT
public:
    explicit TFormCliente_Grupo(QWidget *parent = nullptr);
    ~TFormCliente_Grupo() override;

    TPanel *PanelTitulo;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditSigla;
    TDMGrupoCliente *DMGrupoCliente = nullptr;

    // A refusal that names a field brings the user to it before the warning.
    void tbGravarClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);

protected:
    kv::ModuloCadastroSimples *CriarModulo() override;
};

extern TFormCliente_Grupo *FormCliente_Grupo;
