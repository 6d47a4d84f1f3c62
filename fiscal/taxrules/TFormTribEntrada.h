#pragma once
// The entry tax rules of the current company: for each product a supplier
// supplies, the operation, rates, CFOP and CST expected on that supplier's
// invoices, against which the goods entry checks an invoice.

#include "fiscal/taxrules/TelaEditorRegras.h"

class TFormTribEntrada : public kv::TelaEditorRegras
{
    Q_OBJECT
public:
    explicit TFormTribEntrada(QWidget *parent = nullptr);
    ~TFormTribEntrada() override;

    TQuery &QForn = QueryMestre;
    TDataSource &DsForn = DsMestre;
    TDBGrid *&DBGridForn = GradeMestre;
    TToolButton *&tbSelecionar = tbBuscar;

protected:
    void MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras) override;
    std::vector<std::pair<QString, QVariant>> ValoresRepetidos() override;
    bool ConfereValores(const std::vector<std::pair<QString, QVariant>> &valores) override;
    bool PodeAlterar() const override;
};

// The one instance, null while none is open.
extern TFormTribEntrada *FormTribEntrada;
