#pragma once
// "Busca": the modal search of counter orders ('BL', 'BR') with a total,
// by period, status, customer, representative, loading, invoice and
// operation kind. Typing in the grid narrows the column the cursor stands
// on; choosing a row opens that order in the counter screen and ends the
// dialog with OK.

#include "sales/orders/pv/FormBuscaPedidos.h"

class TFormPVBalcaoBusca : public kv::FormBuscaPedidos
{
    Q_OBJECT
public:
    explicit TFormPVBalcaoBusca(QWidget *parent = nullptr);
    ~TFormPVBalcaoBusca() override;

    kv::FiltroBuscaPedido Filtro() const override;
    QString MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const override;
    void FormShow(TObject *Sender) override;

protected:
    TColor CorSituacao(const QString &situacao) const override;

private:
    // Each opening starts on the order number, searched as a number.
    int m_colunaBusca = 1;
    bool m_colunaTexto = false;
};
