#pragma once
// The statements and rules behind the customer register's "Consulta" tab:
// who may see it, the financial statement with its figures and colours, the
// invoice, item and order histories, the customer's stock, its credit
// movements and the customer list with its filters. Window-less: the tab
// builds its controls over these, and the tests drive them directly. Codes,
// dates and typed texts are bound, in the order of the `valores` list.

#include "platform/ui/Graphics.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kv {

// "Consulta" is shown to a user who is not a sales representative or may see
// the others' sales, and to the customer's main or alternative
// representative; hidden from any other representative.
bool PodeVerConsultaCliente(int cliente, int rcaPrincipal);

// The receivables view and its interest routine belong to the receivables;
// true when both are in the database.
bool RecebiveisDisponiveis();
// The message of the missing one (the routine first), or empty.
QString RecebiveisIndisponiveis();

// The financial statement of the customer in the company. Situation: 0
// "Todos", 1 "Em trânsito", 2 "Aberto", 3 "Quitado"; order: 0 due date,
// 1 issue, 2 posting, 3 invoice, 4 document.
struct FiltroExtrato {
    int cliente = 0;
    int empresa = 0;
    int situacao = 2;
    bool atraso = false;
    int ordem = 0;
};
QString SqlExtratoFinanceiro(const FiltroExtrato &filtro, QVariantList &valores);
// The font colour of a statement row; of the rules in order the last that
// holds wins: overdue and unpaid red, paid green, paid late fuchsia, with a
// guarantor purple. None: the window's text colour.
TColor CorExtratoFinanceiro(int diasAtraso, bool pago, int avalista);
// The statement's header figures over customer :0 and company :1:
// maior_compra, total_compra, num_compra, media_compra,
// media_trimestral_compra and, with the receivables, maior_atraso and
// vencido (NULL without them).
QString SqlResumoExtrato(bool comRecebiveis);

// Invoice history of customer :0 in company :1, newest first, adjustments
// left out; the items of invoice :0.
QString SqlHistoricoNotas();
QString SqlItensNota();
// The invoiced orders' items of customer :0 in company :1, per invoice,
// order, product and packaging.
QString SqlHistoricoItens();
// The customer's (:0) orders in company :1: finished ones, or the pending
// ones; the items of order :0 of company :1.
QString SqlPedidosCliente(bool pendentes);
QString SqlItensPedido();
// The products of company :1 available for sale, with customer :0's stock
// rows and the mark X.
QString SqlEstoqueCliente();

// Credit movements: type 0 "Todos", 1 "Crédito", 2 "Débito"; employee 0
// any.
struct FiltroMovCredito {
    int cliente = 0;
    bool qualquerData = false;
    QDate de, ate;
    int tipo = 0;
    int funcionario = 0;
};
QString SqlMovCredito(const FiltroMovCredito &filtro, QVariantList &valores);

// The customer list ("Relação"). Codes 0 are not filters. Situation: 0
// "Ativo", 1 "Inativo", 2 "Todos"; blocking: 0 "Desbloqueado", 1
// "Bloqueado", 2 "Todos"; CEP of 0 the registration, 1 billing, 2 delivery;
// taxpayer: 0 all, 1 ICMS, 2 Simples Nacional, 3 neither; order: 0 code,
// 1 name, 2 trade name, 3 district, 4 municipality, 5 locality, 6 branch,
// 7 CNPJ/CPF. The available credit is that of `empresa`.
struct FiltroRelacaoClientes {
    int empresa = 0;
    int fornecedor = 0;
    bool somenteNovos = false;
    int rca = 0;
    int areaVenda = 0;
    int localidade = 0;
    int rota = 0;
    int ramo = 0;
    int livro = 0;
    bool qualquerData = true;
    QDate de, ate;
    int situacao = 2;
    int bloqueio = 0;
    QString cep;
    int tipoCep = 0;
    int tipoCobranca = 0;
    int contribuinte = 0;
    int ordem = 1;
};
QString SqlRelacaoClientes(const FiltroRelacaoClientes &filtro, QVariantList &valores);

} // namespace kv
