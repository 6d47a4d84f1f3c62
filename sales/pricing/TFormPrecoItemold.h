#pragma once
// The earlier item pricing dialog of the pricing screen: one product in one
// price book priced from its entry costs and sale deductions, with the
// ideal, future and current prices side by side, their margins and markups,
// and a stacked bar of how the price divides into cost, deductions and
// margin. It reads the database only for display; the caller takes the
// values back when Confirmado() is set.

#include "sales/pricing/DialogoPreco.h"

class TFormPrecoItemold : public kv::DialogoPreco
{
    Q_OBJECT
public:
    explicit TFormPrecoItemold(QWidget *parent = nullptr);
    ~TFormPrecoItemold() override;

    TEdit *EditEmb;
    TEdit *EditPercIPISaida, *EditVlIPISaida;
    TEdit *EditPercCredIPI, *EditVlCredIPI;
    TCheckBox *cbAproveitaCredIPI;
    TEdit *EditVlPMZ;

    // The last entry of the product in the current company.
    void CarregarUltimaEntrada() { CarregaUltimaEntrada(); }
    // Each loaded amount gives its percentage and each loaded percentage its
    // amount, recomputing after each.
    void SincronizarPercentuaisValores();
    // Every figure again from the typed ones. Deductions and margin of 100 %
    // have no price: the division error is shown and the figures stay as
    // they were.
    void Calcular();
    // The chart's bar: margin, deductions and cost, % of the price.
    void AtualizarGrafico(const kv::Decimal &margem, const kv::Decimal &deducoes, const kv::Decimal &custo);
    // The stacked parts of the bar as drawn: cost, deductions, margin.
    QList<double> Barras() const;

protected:
    void RecalculaPelaMargem() override { Calcular(); }
    void HabilitaCreditos() override;
};
