#pragma once
// The two registers of commission categories: of products ("Manutenção de
// Categorias de Comissões dos Produtos") and of representatives
// ("Manutenção de Categorias de R.C.A"), on the sales data module's datasets.

#include "registers/FormCadastroPlano.h"

class TDBEdit;

class TFormCE : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormCE(QWidget *parent = nullptr);
    ~TFormCE() override;
    TDBEdit *DBEditSigla;

    // The usage checks look at the current company only: a category used by
    // another company's products may go.
    void tbExcluirClick(TObject *Sender);
};

class TFormCR : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormCR(QWidget *parent = nullptr);
    ~TFormCR() override;
    TDBEdit *DBEditSigla;
    TDBEdit *DBEditDesconto;
};

extern TFormCE *FormCE;
extern TFormCR *FormCR;
