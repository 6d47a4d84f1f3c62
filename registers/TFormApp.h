#pragma once
// The register of product applications.

#include "core/TFormBaseCadastro.h"

class TDBEdit;
class TLabel;

class TFormApp : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormApp(QWidget *parent = nullptr);
    ~TFormApp() override;

    TLabel *Label3;
    TDBEdit *DBEdit3;

    void FormCreate(TObject *Sender);
    // An application still used by a per-company product row is not deleted.
    void tbExcluirClick(TObject *Sender);
};

// The one instance, null while none is open.
extern TFormApp *FormApp;
