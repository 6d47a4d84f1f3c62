#pragma once
// What the customer register keeps about a customer's credit and management
// data beside the record itself: the change log of the most sensitive
// columns (one clidglog row per save that changed them) and the customer's
// price book in each company (clilp). Window-less; the register calls them
// from its save.

#include <QString>
#include <QVariant>

class TDataSet;

namespace kv {

// The logged columns of a customer as loaded: credit limit, blocking,
// negotiation, default payment plan, discount limit and bonus/exchange share.
struct FotoDadosGerenciais {
    QVariant valores[6];
};

FotoDadosGerenciais TiraFotoDadosGerenciais(const TDataSet *cli);
// True when one of the logged columns of the customer row differs from the
// snapshot (NULL differs from any value; amounts are compared as numbers).
bool DadosGerenciaisMudaram(const FotoDadosGerenciais &foto, const TDataSet *cli);
// Writes one log row for the customer row as it now is, by position:
// company, customer, server time, the logged user, the credit limit rounded
// to a whole number (ties to the even one), blocking, negotiation, plan,
// whether the collection types changed ('S'/'N'), discount and share.
void GravaLogDadosGerenciais(int empresa, int cliente, const TDataSet *cli, bool tiposCobrancaMudaram);

// The price books per company of the register's group (one row per company:
// empparcod, lpcod, lpdes): every book must belong to its row's company,
// and, with `ufCadastro` given, a book bound to a state must be of the
// state of the commercial address. Raises the refusal on the book's field.
void ConfereLivrosEmpresa(TDataSet *livros, const QString &ufCadastro = QString());
// Rewrites the customer's clilp rows from the group: all of them deleted,
// then one per company with a book, stamped with the logged user and the
// server time. Inside the caller's transaction.
void GravaLivrosEmpresa(TDataSet *livros, int cliente);

} // namespace kv
