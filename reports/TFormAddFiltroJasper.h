#pragma once
// The dialog that names and types a new filter of a custom report.

#include "platform/ui/Forms.h"

class TBitBtn;
class TEdit;
class TRadioGroup;

class TFormAddFiltroJasper : public TForm
{
    Q_OBJECT
public:
    explicit TFormAddFiltroJasper(QWidget *parent = nullptr);

    TEdit *EditNome;
    TRadioGroup *rgTipo;
    TBitBtn *bbCancelar;
    TBitBtn *bbOK;

    // The item class of the chosen type; empty when none is chosen.
    QString ClasseEscolhida() const;
    // "&OK": refused with a warning while the name or the type is missing.
    void bbOKClick(TObject *Sender);
};
