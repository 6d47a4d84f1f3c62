#pragma once
// What the two pricing dialogs share: reading and showing numbers in their
// edits, the edits that recompute when left changed, and the OK, Cancel and
// Esc handling of their result flag.

#include "platform/db/Decimal.h"

#include <functional>
#include <vector>

class TBitBtn;
class TForm;
class TPercValorEdits;
class TPoliticaCusto;
namespace kv {
class EditBase;
}

namespace kv {

// A text that is not a number reads as 0.
Decimal ValorEdit(const EditBase *e);
void MostraEdit(EditBase *e, const Decimal &v, const char16_t *mascara = u"#,##0.0000");
void MostraPercentual(EditBase *e, const Decimal &v);

// Highlights on entry; on exit recomputes when the text changed since entry.
// Only digits, comma and Backspace are typed.
void RecalculaAoSair(EditBase *e, std::function<void()> recalcula);

// Leaving the purchase value changed keeps the entry group's percentages and
// puts each value at its percentage of the new purchase value; leaving it
// recomputes in any case.
void LigaValorCompra(EditBase *compra, std::vector<TPercValorEdits *> entrada, std::function<void()> recalcula);

// The entry amounts of a dialog into a cost policy: purchase value, IPI,
// freight, other expenses, supplier's other expenses, discount and ST.
struct EditsEntrada {
    const EditBase *compra, *ipi, *frete, *outrasDesp, *outrasDespForn, *desconto, *st;
};
void PreencheEntradas(TPoliticaCusto &custo, const EditsEntrada &edits);

// The last entry of the product in the current company: date, invoice
// number, series, supplier code and name. No row leaves the empty defaults.
struct EditsUltimaEntrada {
    EditBase *data, *nota, *serie, *fornecedor, *nomeFornecedor;
};
void CarregaUltimaEntrada(int produto, const EditsUltimaEntrada &edits);

struct BotoesConfirmacao {
    TBitBtn *ok;
    TBitBtn *cancelar;
};
// OK sets the flag to 1 and closes, Cancel sets 0 and closes. Esc sets 0 and
// closes, after a confirmation when OK is disabled and something was typed.
// Closing through the window frame leaves the flag as it is (0 unless OK).
BotoesConfirmacao CriaBotoesConfirmacao(TForm *form, int *resultado);

} // namespace kv
