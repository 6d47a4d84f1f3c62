#pragma once
// The register of tax benefits held by companies and customers: a name and
// the percentages by which pricing lowers the ICMS credit of entries and the
// ICMS rate of sales. Kept apart from the product tax benefits of invoices
// (TFormBenf).

#include "core/TFormBaseCadastro.h"

class TDBEdit;

class TFormBenef : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormBenef(QWidget *parent = nullptr);
    ~TFormBenef() override;

    TQuery &QueryBenef = QueryCadastro;
    TDataSource &DsBenef = DsCadastro;

    TDBEdit *DBEditDes;
    TGroupBox *GroupBoxEntrada;
    TDBEdit *DBEditRedEntrada;
    TGroupBox *GroupBoxSaida;
    TDBEdit *DBEditRedSaida;

    void FormCreate(TObject *Sender);
    // A benefit a customer or a product rule names is kept; the customer is
    // asked first.
    void tbExcluirClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);
};

// The one instance, null while none is open.
extern TFormBenef *FormBenef;
