#pragma once
// The invoicing engine as the order screens below it reach it: the routine
// that turns the served items of finalised orders into invoices, registered
// at start by the invoicing subsystem, and the engine's process-wide switch
// of settled instalments. Until the engine is registered, FaturaPedidos
// raises that it is not available in this version; no caller fakes an
// invoice.

#include <QString>

#include <functional>

namespace kv {

// Loading, company, transporter, vehicle, driver, order filter, mode and the
// announce flag; true after a commit.
extern std::function<bool(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                          const QString &filtro, const QString &modo, bool anuncia)>
    FaturaPedidosHook;

// While on (from program start) and the company's confefetivarauto is "S",
// the engine writes the instalments of a new invoice settled ("E"). The
// counter screens turn it off around their call, so that the clerk settles
// the instalments on the screen.
extern bool EfetivacaoAutomaticaFaturamento;

// The days the invoicing run adds to every due date a payment plan gives
// for the invoice it is building; 0 until it sets them.
extern int DiasAdicionaisVencimento;

} // namespace kv

// Invoices the orders of the loading or, with loading 0, of the filter
// ("pvcod in (12)"); reports its own failure and answers false.
bool FaturaPedidos(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                   const QString &filtro, const QString &modo, bool anuncia);
