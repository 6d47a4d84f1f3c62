#pragma once
// "Busca Produto Balcão": the counter order's product search. The order
// entry screen's search (statement, marks, colours and typing) with the
// counter's differences: the book's prices are asked for at most 100
// products matching the typed text, "Sem estoque" unticked lists only
// products with a whole package in store 1, bar codes are searched from
// five typed characters, F5 reloads, and taking a row opens the item
// insert dialog over the counter order while the search stays open for the
// next product. Its rows live in the counter's long-lived module.

#include "sales/counter_order/TFormPVBuscaPro.h"

class TFormPVBalcao;

class TFormPVBalcaoBuscaPro : public TFormPVBuscaPro
{
    Q_OBJECT
public:
    explicit TFormPVBalcaoBuscaPro(QWidget *parent = nullptr);
    ~TFormPVBalcaoBuscaPro() override;

    // The counter order the chosen products go into.
    TFormPVBalcao *FormPedido = nullptr;

    TQuery &Consulta() override;
    QString MontaSQLBusca() const override;
    // The chosen row into the counter order's entry row, then the insert
    // dialog over it; the typed text is emptied afterwards, whatever the
    // dialog did.
    void InsereItem();

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);

protected:
    // The price function is narrowed by the typed pattern while the
    // statement searches a column it filters by (the code or the
    // description), else asked for the whole book.
    void LigaParametros(TQuery &q, const QString &padrao) override;
};
