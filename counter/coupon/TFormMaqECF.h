#pragma once
// The register of the company's fiscal printers: model, serial number, the
// cash desk it serves and its company.

#include "core/TFormBaseCadastro.h"

class TBitBtn;
class TDBEdit;
class TEdit;

class TFormMaqECF : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormMaqECF(QWidget *parent = nullptr);
    ~TFormMaqECF() override;

    TDBEdit *DBEditModelo;
    TDBEdit *DBEditSerie;
    TDBEdit *DBEditCaixa;
    TDBEdit *DBEdit25;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;

    void FormCreate(TObject *Sender);
    // The company lookups: kind 1 by code, kind 2 by name.
    void ELookUP(QObject *Sender, quint8 tipo, QString &sql);
};

extern TFormMaqECF *FormMaqECF;
