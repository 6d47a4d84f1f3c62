#pragma once
// The register of account groups; a group that accounts belong to stays.

#include "core/TFormBaseCadastro.h"

class TDBEdit;

class TFormGrupo_Conta : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormGrupo_Conta(QWidget *parent = nullptr);
    ~TFormGrupo_Conta() override;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditCodigo;

    void FormCreate(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
};

extern TFormGrupo_Conta *FormGrupo_Conta;
