#pragma once
// The sales tax rules per NCM: for every regime, state of origin (the
// company's) and state of destination (a price book's) of the NCMs of the
// products the companies hold, the tax group. A product's own rule
// (TFormTribPro) wins over the NCM's.

#include "fiscal/taxrules/TelaEditorRegras.h"

class TFormTrib : public kv::TelaEditorRegras
{
    Q_OBJECT
public:
    explicit TFormTrib(QWidget *parent = nullptr);
    ~TFormTrib() override;

    TQuery &QNCM = QueryMestre;
    TDataSource &DsNCM = DsMestre;
    TDBGrid *&DBGridNCM = GradeMestre;

protected:
    void MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras) override;
};

// The one instance, null while none is open.
extern TFormTrib *FormTrib;
