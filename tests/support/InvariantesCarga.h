#pragma once
// What must hold after many workstations saved at once, checked on the
// database itself: the numbers of the invoices the company numbers itself
// (sales, its own customer returns) used once and without gaps, order
// numbers used once, stock equal to what its movements add up to since the
// start, free stock never below zero in a company that locks products
// without stock, reservations and blocked stock equal to their recount, closed cash
// days with the balance their movements give, no document written off twice,
// and every receivable's or payable's instalments adding up to its title
// (and an invoice's title to the invoice).
//
// The start is kept in tables of the database (carga_inicio_*), written by
// FotografaInicioCarga before the workstations begin; the checks compare
// against them, so they hold however much the database held before.

#include <QString>

#include <vector>

namespace kv::test {

// A rule broken, with what was found ("empresa 10 série 1: ...").
struct QuebraInvariante {
    QString regra;
    QString detalhe;
};

// The rules by name, as QuebraInvariante::regra gives them.
namespace RegraCarga {
inline constexpr const char *NumeracaoNotas = "numeração de notas";
inline constexpr const char *NumeroPedido = "número de pedido";
inline constexpr const char *Estoque = "estoque";
inline constexpr const char *EstoqueLivre = "estoque livre";
inline constexpr const char *Reserva = "reserva";
inline constexpr const char *Bloqueio = "estoque bloqueado";
inline constexpr const char *CaixaFechado = "caixa fechado";
inline constexpr const char *BaixaDupla = "baixa em dobro";
inline constexpr const char *Parcelas = "parcelas";
} // namespace RegraCarga

// Keeps the invoice sequences, the stock and the last stock movement as
// they are now; raises std::runtime_error with the server's message.
void FotografaInicioCarga(const QString &conninfo);

// Every breach found, in the order of the rules above (empty: all hold).
// Raises std::runtime_error when the start was not kept or a statement
// fails.
std::vector<QuebraInvariante> ConfereInvariantesCarga(const QString &conninfo);

} // namespace kv::test
