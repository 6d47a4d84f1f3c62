#pragma once
// The register of product tax benefits.

#include "core/TFormBaseCadastro.h"

class TDBEdit;
class TDBMemo;
class TLabel;

class TFormBenf : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormBenf(QWidget *parent = nullptr);
    ~TFormBenf() override;

    TLabel *LabelDes;
    TDBEdit *DBEditDes;
    TLabel *LabelCBenef;
    TDBEdit *DBEditCBenef;
    TLabel *LabelObs;
    TDBMemo *DBMemoObs;

    void FormCreate(TObject *Sender);
    // A benefit still named by a customer or by a product rule is kept.
    void tbExcluirClick(TObject *Sender);
};

// The one instance, null while none is open.
extern TFormBenf *FormBenf;
