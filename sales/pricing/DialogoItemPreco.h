#pragma once
// One price row of the pricing screen in an item pricing dialog and back:
// the dialog of the kind the company chose (the older one, the current
// TFormPrecoItem or the income-statement one), filled from the row, and the
// row filled from the dialog once it was confirmed.

#include "sales/pricing/DialogoPreco.h"

#include <functional>
#include <memory>

class QWidget;
class TDataSet;

namespace kv {

struct DialogoItem {
    // 'O' the older dialog, 'C' TFormPrecoItem, 'D' the income-statement one.
    char tipo = 'C';
    std::unique_ptr<DialogoPreco> janela;
    // The product's last entry, loaded right after the product and book.
    std::function<void()> carregaUltimaEntrada;
    // Each percentage from its value and back, then every figure again.
    std::function<void()> sincronizaECalcula;
};

// Creates the dialog of a kind ('O', 'C' or 'D').
using FabricaDialogoItem = std::function<DialogoItem(char tipo, QWidget *pai)>;
FabricaDialogoItem FabricaDialogoItemPadrao();

// The kind chosen by the company's setting confformpreco: 0 'O', 1 'C',
// 2 'D'; any other value none (0).
char TipoDialogoItem(int confformpreco);

// The product's code, description and packaging from `produto`, the rest
// from the price row; then the figures synchronised and recalculated.
void PreencheDialogoItem(DialogoItem &d, const TDataSet &produto, const TDataSet &preco);
// The row's fields from the confirmed dialog (the caller edits and posts).
// The book's freight, the tax rates and the import values stay.
void DevolveDialogoItem(const DialogoItem &d, TDataSet &preco);

} // namespace kv
