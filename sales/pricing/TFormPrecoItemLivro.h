#pragma once
// The price formation of one product in one price book, every input
// editable: each change recomputes the purchase and accounting costs and the
// retail price figures, and a bar chart shows how the ideal price divides
// into cost, deductions and margin. The caller fills it, shows it modally and
// takes the values back only when Resultado is 1 (OK pressed).

#include "sales/pricing/DialogoPreco.h"

class TFormPrecoItemLivro : public kv::DialogoPreco
{
    Q_OBJECT
public:
    explicit TFormPrecoItemLivro(QWidget *parent = nullptr);
    ~TFormPrecoItemLivro() override;

    TEdit *EditEmb;
    TEdit *EditVlPMZ;

    enum Condutor { PelaMargem, PeloMarkup };

    void DisparaSaidas(Condutor condutor);
    void Recalcula(Condutor condutor);

protected:
    void RecalculaPelaMargem() override { Recalcula(PelaMargem); }

private:
    void liga(TEdit *edit, Condutor condutor);
};
