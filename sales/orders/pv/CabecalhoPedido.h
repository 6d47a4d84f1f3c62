#pragma once
// The rules of an order header that do not need the screen: what a customer
// brings into the order and what refuses him (block, automatic block for
// financial pendencies, a collection type for his plan, a price book of his
// state), the operations a private person may be sold under, the
// representative's product restriction, the re-pricing of an item for
// another plan and the one-day special-discount promotions that follow the
// order's plan. Window-less; database errors reach the caller.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

namespace kv {

// The customer as the order header reads him when he is taken.
struct ClientePedido {
    bool existe = false;
    QString bloqueado;          // clibloq
    QString documento;          // parcnpjcpf
    QString fantasia;           // parfan
    int cobranca = 0;           // his first collection type, when it suits his plan
    QString cobrancaDescricao;
    QString bloqueioAutomatico; // clibloqauto
    int plano = 0;              // cli_plano_pagamento
    QString planoDescricao;
    Decimal planoPrazoMedio;
    QString negociacao;         // clinegociacao
    int localidade = 0;         // cliloccod
    int rota = 0;               // cliracod
    int praca = 0;              // locpraccod
    QString localidadeDescricao;
    QString bairroEntrega;      // clibaient
    bool calculaFlex = false;   // clicalcdebcred "S"
    QString observacaoBloqueio; // clibloqobs
    QString observacaoNota;     // cliobsnf
    int operacao = 0;           // cliopnfcod
};
ClientePedido LeClientePedido(int cliente);

// The reason of an automatic block: an instalment overdue for at least
// `diasAtraso` days (instalments with a guarantor and those of card, cash
// and "other" collection kinds do not count), or a returned cheque, whose
// text wins; empty when the customer has neither. `contaAvalizadas` counts
// the instalments with a guarantor too.
QString PendenciaFinanceiraCliente(int cliente, int diasAtraso, bool contaAvalizadas = false);
// The company's tolerance in days of the automatic block.
int DiasAtrasoEmpresa(int empresa);

// The customer's first collection type (by its sequence) whose term range
// holds the average term of the plan; 0 when none.
int CobrancaClientePlano(int cliente, int plano);
// Whether the collection type is one of the customer's commission-bearing
// collection types whose term range holds the average term.
bool CobrancaServePrazo(int cliente, int cobranca, const Decimal &prazoMedio);

// The order's price book for the customer and company; raises "Nenhum livro
// de preço definido para esse cliente e para essa empresa." when there is none.
int LivroPrecoCliente(int cliente, int empresa);
// Raises the three-line message when the book's state is not the state of
// the customer's delivery municipality.
void VerificaUFLivroPreco(int livro, int cliente);
// "lpcod-lpdes" of the book.
QString DescricaoLivroPreco(int livro);

// The condition added to the operation lookup: a document of fewer than 12
// digits (a private person, or none yet) sees only the operations enabled
// for sales to private persons.
QString FiltroOperacaoCPF(const QString &documento);
// The join that keeps the product lookup to the representative's own
// products; empty when he has no restriction rows.
QString FiltroProdutosRCA(int rca);

// The customer's active principal representative; zero code when none.
struct RepresentanteCliente {
    int codigo = 0;
    QString nome;
};
RepresentanteCliente RepresentantePrincipalCliente(int cliente);

// Why an order under an operation that issues NF-e cannot be made out to the
// customer (no delivery street, no delivery district, no valid document);
// empty when he can.
QString RecusaClienteNFe(int cliente);

// An item's new sale value when its table value moves from `tabelaAnterior`
// to `tabelaNova`: the ratio of sale to table value stays. An old table value
// of 0 has no ratio: the new table value is taken as it is.
Decimal ValorVendaNovoPlano(const Decimal &tabelaAnterior, const Decimal &vendaAnterior, const Decimal &tabelaNova);

// The table value (2 decimals) and the IPI index of the product's packaging
// in the customer's book for the order's representative, plan and collection
// type; `existe` false when the book has no price for it.
struct PrecoPlano {
    bool existe = false;
    Decimal tabela;
    Decimal indiceIPI;
};
PrecoPlano PrecoItemPlano(int livro, int rca, int cliente, int plano, int cobranca, int produto, int embalagem);

// The one-day "(DESCONTO ESPECIAL)" promotions of the order's items take the
// order's plan and collection type.
void AtualizaPromocoesEspeciais(const QList<int> &promocoes, int plano, int cobranca);

} // namespace kv
