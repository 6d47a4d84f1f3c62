#pragma once
// The price of one product in one price book laid out like an income
// statement: the entry costs and credits, import charges included, give the
// purchase and accounting costs; the sale deductions and the target margin
// give the ideal price; every deduction is shown as a percentage and as an
// amount on the ideal or the current price; IRPJ and CSLL by the company's
// tax regime leave the net profit of both prices; IBS and CBS join the final
// prices when asked. It reads the database only for display; the caller
// takes the values back when Confirmado() is set.

#include "sales/pricing/DialogoPrecoColunas.h"

class TFormPrecoItemDRE : public kv::DialogoPrecoColunas
{
    Q_OBJECT
public:
    explicit TFormPrecoItemDRE(QWidget *parent = nullptr);
    ~TFormPrecoItemDRE() override;

    TEdit *EditEmb;
    // The customs value (purchase value and freight), the base of the IPI and
    // the grossed-up base of the import ICMS by the rate EditAliqICMS.
    TEdit *EditVlAduaneiro, *EditBCIPI, *EditBCICMS, *EditAliqICMS;
    // Import charges: Siscomex, merchant-navy fee, import tax, PIS, COFINS
    // and ICMS.
    TEdit *EditPercSiscomex, *EditVlSiscomex, *EditPercMarMerc, *EditVlMarMerc, *EditPercII, *EditVlII;
    TEdit *EditPercImpPis, *EditVlImpPis, *EditPercImpCofins, *EditVlImpCofins, *EditPercImpICMS, *EditVlImpICMS;
    // The "%" buttons of the import charges and the origin of the expenses.
    TButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;

    // The last entry of the product in the current company.
    void CarregarUltimaEntrada() { CarregaUltimaEntrada(); }
    // Each loaded amount gives its percentage and each loaded percentage its
    // amount, recomputing after each.
    void SincronizarPercentuaisValores();
    // Every figure again from the typed ones. Deductions and margin of 100 %
    // (or an import ICMS rate of 100 %) have no price: the division error is
    // shown and the figures stay as they were.
    void Calcular();
    // ".: ORIGEM DAS DESPESAS :." with the expenses of the last entry.
    QString OrigemDespesas() const;

protected:
    void RecalculaPelaMargem() override { Calcular(); }

private:
    void habilitaPorCaixas();
};
