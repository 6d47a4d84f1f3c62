#pragma once
// Per-company settings read into the session when the main form is created
// and read by the screens that need them afterwards. The two instalment
// flags live in the core session, where the payment plans read them.

#include "core/Sessao.h"

extern int NivelMaximoCentroCusto;
extern bool FaturarEnderecoCadastro;
extern bool EfetivarAutomatico;
extern bool FaturarDataSaida;

namespace kv {

// Reads the maximum cost-centre level of the current company.
void LeNivelMaximoCentroCusto();
// Reads the five invoicing and instalment flags ('S' is true).
void LeAjustesSessao();

} // namespace kv
