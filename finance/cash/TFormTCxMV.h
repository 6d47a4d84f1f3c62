#pragma once
// The register of cash movement types, kept on the finance data module's
// dataset. The type of the reversal postings ("EL") cannot be altered, and
// no type is deleted here: the postings find their types by abbreviation.

#include "registers/FormCadastroPlano.h"

class TFormTCxMV : public kv::FormCadastroPlano
{
    Q_OBJECT
public:
    explicit TFormTCxMV(QWidget *parent = nullptr);
    ~TFormTCxMV() override;

    // The abbreviation.
    TDBEdit *DBEdit2;

    void tbAlterarClick(TObject *Sender);
};

extern TFormTCxMV *FormTCxMV;
