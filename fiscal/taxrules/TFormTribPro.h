#pragma once
// The sales tax rules of one product: for every regime, state of origin and
// state of destination of the companies holding it, a tax group that wins
// over the rule of the product's NCM (TFormTrib).

#include "fiscal/taxrules/TelaEditorRegras.h"

#include <memory>

class TGridCustomizado;

class TFormTribPro : public kv::TelaEditorRegras
{
    Q_OBJECT
public:
    explicit TFormTribPro(QWidget *parent = nullptr);
    ~TFormTribPro() override;

    TQuery &QPro = QueryMestre;
    TDataSource &DsPro = DsMestre;
    TDBGrid *&DBGridNCM = GradeMestre;

protected:
    void MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras) override;

private:
    std::unique_ptr<TGridCustomizado> m_gradeProdutos;
};

// The one instance, null while none is open.
extern TFormTribPro *FormTribPro;
