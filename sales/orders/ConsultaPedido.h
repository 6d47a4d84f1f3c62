#pragma once
// The statements of the order consultation: the filter built from what the
// user chose (every typed text and code a bound parameter; the value range
// and the status list written out, as they come from the screen's own
// controls), the order list, its totals, the products view and the lines of
// one order; the colours of the lists; and where the sales-force
// application keeps the orders it received.

#include "platform/ui/Graphics.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

struct FiltroConsultaPV {
    // Dates: 0 creation ("Dt. Lançamento"), 1 change ("Dt. Faturamento"),
    // 2 no date.
    bool qualquerData = false;
    int tipoData = 0;
    QDate de, ate;
    QString pedido;
    QString codigoFV;
    bool bloqueados = false;
    QString carregamento;
    // 0 "Maior ou igual a :", 1 "Inferior a   :", 2 "Entre :".
    int tipoValor = 0;
    QString valor1, valor2;
    QString cliente;
    QString apelido;
    // The representative's code, or "VÁRIOS" with the chosen codes in
    // rcaLista ("1,5,9").
    QString rca;
    QString rcaLista;
    QString rcaAuxiliar;
    QString operacao;
    // "Todos" or an operation type code.
    QString tipoOperacao;
    QString grupoCliente, areaVenda, rota, localidade, promotor, supervisor, departamento, categoria;
    QString cnpjCpf;
    // 0 CPF, 1 CNPJ, 2 all.
    int tipoPessoa = 2;
    // 0 "Todas", 1 "GC e C", 2 "GC e G", 3 "G e C", 4 "G", 5 "GC", 6 "C".
    int operacoes = 0;
    // Ticked codes among AP, AB, AA, MP, MT, FT, EX.
    QStringList status;
    QString produto, embalagem;
    // 0 all, 1 "Com Cortes", 2 "Sem Cortes".
    int cortes = 0;
    // 0 all, 1 "TL", 2 "BL", 3 "FV".
    int canal = 0;
};

struct SqlComParametros {
    QString texto;
    QVariantList parametros;
};

// The status codes in the order the consultation lists them.
const QStringList &StatusConsultaPV();
// " and pvsta in ('AB','FT') "; "'0'" in the list when none is ticked, so
// nothing matches.
QString FiltroStatusConsultaPV(const QStringList &status);
// The filter fragments, each only when its choice is made, and their
// parameters in the order they appear.
SqlComParametros FiltroConsultaPedidos(const FiltroConsultaPV &filtro);
// The order list of the company with the filter, by creation date
// (ordenacao 0) or customer (1), newest first unless `crescente`.
SqlComParametros SqlConsultaPedidos(int empresa, const FiltroConsultaPV &filtro, int ordenacao, bool crescente);
// Sum of the values, sum of the served values and number of orders.
SqlComParametros SqlTotaisConsultaPedidos(int empresa, const FiltroConsultaPV &filtro);
// Per product and packaging over the same orders.
SqlComParametros SqlProdutosConsultaPedidos(int empresa, const FiltroConsultaPV &filtro);
// The lines of one order (":0" order, ":1" company).
QString SqlItensConsultaPedido();

// Lines served short of what was ordered are red.
TColor CorLinhaConsultaPV(const QVariant &pedida, const QVariant &atendida);
// Orders with a note are green, otherwise pending or blocked ones red.
TColor CorPedidoConsultaPV(bool temObservacao, const QString &status, const QString &bloqueado);

// The sales-force application's order and item tables, qualified by their
// schema: the setting "TabelasForcaVendas" ("schema.orders;schema.items"),
// by default "forcavendas.pedido;forcavendas.pedido_item". A name that is
// not a plain qualified identifier gives empty names (nothing is read).
struct TabelasForcaVendas {
    QString pedidos;
    QString itens;
};
TabelasForcaVendas TabelasDaForcaVendas();
TabelasForcaVendas TabelasDaForcaVendas(const QString &ajuste);

} // namespace kv
