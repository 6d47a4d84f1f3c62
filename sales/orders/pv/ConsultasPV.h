#pragma once
// What the order entry screen reads besides its datasets' rows: the
// statements of its code lookups, the company settings it follows, the
// descriptions it shows beside the codes, the notes and the totals of the
// stored items and instalments, and the retail customer's tabs. Window-less:
// the screen fills its controls from these, and the tests run them without
// a window. Codes a statement takes from the order are integers; typed text
// is always the lookup's bound parameter (":0").

#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace kv {

// The code fields of the order header (and its pages) that have a lookup.
enum class CampoBuscaPV {
    Empresa,
    Representante,
    Cliente,
    EnderecoEntrega,
    Cobranca,
    Plano,
    Operacao,
    NotaReferenciada,
    CobrancaParcela,
    ProdutoHistorico,
};

// What the lookups take from the order on screen.
struct ContextoBuscaCabecalhoPV {
    int cliente = 0;
    int representante = 0;
    // The company of the order, or the session's for a new one.
    int empresa = 0;
    // The plan's average term the collection types must hold.
    Decimal prazoMedio;
    // The operation statuses allowed (an "in (...)" list) and the private
    // person filter, both built by their own rules.
    QString statusOperacoes;
    QString filtroCPF;
};

// Kind 1 finds a typed code; any other kind is the search list.
// Representatives of a chosen customer are his main and alternative ones;
// customers of a chosen representative are those of his portfolio.
QString SQLBuscaCabecalhoPV(CampoBuscaPV campo, quint8 tipo, const ContextoBuscaCabecalhoPV &c);

// The negotiated instalments of an order (":0" the order) with their
// collection type's description.
QString SQLParcelasNegociadasPV();
// The descriptions beside the header's codes (":0" order, ":1" company):
// company, representative, customer, document, limit, trade name,
// collection type, plan and its average term, operation, the ten columns of
// the delivery address, the customer's district and locality.
QString SQLDescricoesPV();

// The company settings the screen reads when it is created.
struct ConfTelaPV {
    int casasPreco = 0;
    bool alteraPlano = false;
    bool autorizacaoDesconto = false;
    bool travaSemEstoque = false;
    bool travaSemEstoqueContabil = false;
    bool usaCortes = false;
    bool bloqueiaGrupoCliente = false;
};
ConfTelaPV LeConfTelaPV(int empresa);
// The same packaging may appear on two lines of an order.
bool PermiteEmbalagemRepetidaPV(int empresa);
// Orders being separated are blocked from changes.
bool UsaBloqueioSeparacaoPV(int empresa);
// The defaults of a new order: whether it starts as a quote, and the retail
// customer, representative, operation, collection type and plan (0 none).
struct PadroesNovoPV {
    bool orcamento = false;
    int cliente = 0, representante = 0, operacao = 0, cobranca = 0, plano = 0;
};
PadroesNovoPV LePadroesNovoPV(int empresa);
// The company's retail customer (conf_cli_pvvarejo), 0 when none; the
// statement and flexible balance pages are hidden for him.
int ClienteVarejoEmpresa(int empresa);

// An order's notes: of the order, of the mapping, of the invoice.
QStringList ObservacoesPV(int pedido, int empresa);
// Descriptions of a partner, an operation, a collection type.
QString NomeParceiroPedido(int parceiro);
QString DescricaoOperacaoPedido(int operacao);
QString DescricaoCobrancaPedido(int cobranca);
// The customer's credit limit.
Decimal LimiteCreditoClientePV(int cliente);
// The customer is blocked ('S').
bool ClienteBloqueadoPV(int cliente);
// The customer has a delivery address.
bool ClienteTemEnderecoEntregaPV(int cliente);
// The sales-force answer about the order, from the sales-force order table
// (checked as an identifier by its setting); empty when the table is not in
// the database.
QString MensagemForcaVendasPV(const QString &tabelaPedidos, int pedido, int empresa);
// The customer's price book in the company, 0 when none.
int LivroClienteEmpresaPV(int cliente, int empresa);
// The minimum of a bank slip: the customer's slip fee times the plan's
// instalments.
Decimal MinimoBoletoPedido(int cliente, int plano);

// The stored items of an order summed as the totals page shows them: table
// value (each line's quantity times table value, to cents), ST and IPI
// (each line to cents), and the line count.
struct TotaisGravadosPV {
    Decimal tabela, st, ipi;
    int itens = 0;
};
TotaisGravadosPV TotaisItensGravadosPV(int empresa, int pedido);
// The sum of the order's negotiated instalments.
Decimal TotalParcelasNegociadasPV(int pedido);

} // namespace kv
