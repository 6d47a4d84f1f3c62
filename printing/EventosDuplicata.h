#pragma once
// Trade bills (four kinds: a ruled form of our own and fill-ins for three
// pre-printed forms) and promissory notes, one document per marked
// instalment, into the text output the calling screen opened.

#include <QString>

class TDataSet;

namespace kv {

class SaidaImpressao;

// The rows whose mark column holds "X" (every row when no column is named).
// The printer is only compared with "<Arquivo>": set-up codes go to a
// printer once per call. Any other kind prints nothing.
void DuplicatasMarcadas(SaidaImpressao &saida, const QString &impressora, TDataSet *dados, const QString &colunaMarca,
                        int tipo);
// Kind 0 only.
void NotasPromissoriasMarcadas(SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                               const QString &colunaMarca, int tipo);

} // namespace kv
