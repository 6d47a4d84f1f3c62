#pragma once
// The move of open documents to another collection portfolio, without a
// window: every document's portfolio and one history row repeating its
// status, in one transaction begun and ended here on the database component.

#include <vector>

class TDataSet;

namespace kv {

// The documents (doccod) to move, of the current company. Each moves only
// while still open (not 'EX', 'RN', 'BA' or 'DD'), decided on its row: one
// closed meanwhile refuses the whole ("O documento N não está mais em
// aberto.").
void EnviaParaCarteira(const std::vector<int> &documentos, int carteira);
// The codes of the rows of the list marked "X", in list order.
std::vector<int> DocumentosMarcados(const TDataSet &lista);

} // namespace kv
