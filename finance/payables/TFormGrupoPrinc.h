/*
 * Register form for main account groups: description and code are edited, and deletion stops when
 * its model reports an error.
 */
#pragma once
// The register of main groups of accounts.

#include "core/TFormBaseCadastro.h"

class TDBEdit;

class TFormGrupoPrinc : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormGrupoPrinc(QWidget *parent = nullptr);
    ~TFormGrupoPrinc() override;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditCodigo;

    void FormCreate(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
};

extern TFormGrupoPrinc *FormGrupoPrinc;
