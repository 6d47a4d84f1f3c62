#pragma once
// The effectivation services of the receivables subsystem as the screens
// below it reach them: the marked instalments ("X" in their `check` column)
// of an instalment list settled with write-off, or replaced by the payment
// documents of a document list. Registered at start by the receivables
// subsystem; until then each raises that it is not available in this
// version, so nothing is settled.

#include <functional>

class TDataSource;

namespace kv {

// The document kind of an effectivation: 0 for invoices.
extern std::function<void(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas)>
    EfetivarComBaixaHook;
extern std::function<void(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas,
                          TDataSource *documentos)>
    EfetivarComRenegociacaoHook;

// TDMCPR.ReativarParcelas for the receivable (cprcod) of the company: its
// instalments and the documents cancelled with them come back, in the
// caller's transaction.
extern std::function<void(int titulo, int empresa)> ReativarParcelasHook;

// Settles and writes off the marked instalments.
void EfetivarComBaixa(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas);
// Replaces the marked instalments by the typed documents.
void EfetivarComRenegociacao(int tipoDocumento, int caixa, int carregamento, TDataSource *parcelas,
                             TDataSource *documentos);
// Reactivates the receivable's instalments.
void ReativarParcelas(int titulo, int empresa);

} // namespace kv
