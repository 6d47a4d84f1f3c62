#pragma once
// The order tree of a loading being assembled: route, locality, customer and
// order nodes built from the order query, each node's mark (unmarked, marked,
// or refused: an order found taken at saving, which cannot be marked again
// until the tree is rebuilt), the summary of each group node and the totals
// of the free orders. Marking a node moves its orders between the free totals
// and the loading; the caller keeps the loading's totals.
//
// Orders are found from a node's text (the first run of digits is the order,
// the digits after "EMP:" its company) through an index, so marking a route
// of many orders costs one lookup per order.

#include "logistics/loading/Carregamento.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

namespace kv {

// One row of the order query.
struct PedidoArvore {
    int pvcod = 0;
    int empresa = 0;
    int carregamento = 0;  // pvcarcod; NULL reads as 0 (free)
    int cliente = 0;
    int rota = 0;
    int localidade = 0;
    QString rotades;
    QString locdes;
    QString pardes;
    QString parfan;
    int operacao = 0;
    QString tipoOperacao;  // opnftopnfcod
    QDateTime lancamento;
    int itens = 0;
    int notaFiscal = 0;  // number of an invoice of the order; 0 when none
    Decimal valor;
    Decimal peso;
    Decimal volume;

    // A sale ('VE') is delivered.
    bool Entrega() const { return tipoOperacao == QLatin1String("VE"); }
};

enum MarcaNoArvore { MarcaDesmarcado = 0, MarcaMarcado = 1, MarcaRecusado = 2 };

struct NoArvore {
    int nivel = 0;  // 0 route, 1 locality, 2 customer, 3 order
    QString texto;
    int marca = MarcaDesmarcado;
    int pai = -1;
    std::vector<int> filhos;
    int codigo = 0;
    int pedido = -1;  // an order node's row in Pedidos()
    // Orders, value, weight, volume and deliveries of a group node's orders.
    TotaisCarregamento resumo;
};

// Node texts.
QString TextoRota(int rota, const QString &descricao);
QString TextoLocalidade(int localidade, const QString &descricao);
QString TextoCliente(int cliente, const QString &razao, const QString &fantasia);
QString TextoPedido(const PedidoArvore &p);
// The first run of digits of a node's text (0 when none), and the company
// of an order node (the digits after "EMP:").
int CodigoNo(const QString &texto);
int EmpresaNo(const QString &texto);

class ArvoreCarregamento
{
public:
    void Limpa();
    // Builds the nodes from the rows, which come ordered by route, locality,
    // customer and order. With a loading code above 0 the orders of that
    // loading are marked, with their ancestors. The free totals count the
    // rows in no loading.
    void Monta(std::vector<PedidoArvore> pedidos, int carregamento);

    const std::vector<NoArvore> &Nos() const { return m_nos; }
    const std::vector<PedidoArvore> &Pedidos() const { return m_pedidos; }
    // The root nodes (routes), in order.
    const std::vector<int> &Raizes() const { return m_raizes; }
    const TotaisCarregamento &Livres() const { return m_livres; }

    // The order of an order node; null for other nodes.
    const PedidoArvore *PedidoDoNo(int no) const;
    // The order node of an order; -1 when not listed.
    int NoDoPedido(int pvcod, int empresa) const;

    // Space or double-click on a node: a marked node is unmarked with every
    // marked node below it, and its ancestors left without a marked child
    // are unmarked; a node neither marked nor refused is marked with every
    // node below it (refused orders stay refused) and its ancestors. Returns
    // what entered the loading (negative when it left); the free totals move
    // the other way.
    TotaisCarregamento Alterna(int no);
    // An order found taken: it leaves the loading as by unmarking and its
    // node becomes refused. Returns what entered the loading (negative).
    TotaisCarregamento Recusa(int no);
    // The marked order nodes, in tree order.
    std::vector<int> PedidosMarcados() const;
    // The nodes whose mark changed since the last call, for the display.
    std::vector<int> TomaAlterados();

    // One order as it counts in a movement: 1 order, its value, weight and
    // volume, and 1 delivery for a sale.
    static TotaisCarregamento TotaisPedido(const PedidoArvore &p);

private:
    static qint64 chave(int pvcod, int empresa) { return (qint64(empresa) << 32) | quint32(pvcod); }
    int novoNo(int nivel, int pai, int codigo, const QString &texto);
    void defineMarca(int no, int marca);
    void marcaRamo(int no);
    void desmarcaRamo(int no);
    void marcaPais(int no);
    void desmarcaPais(int no);
    // Orders marked at or below the node.
    TotaisCarregamento marcadosAbaixo(int no) const;

    std::vector<NoArvore> m_nos;
    std::vector<int> m_raizes;
    std::vector<PedidoArvore> m_pedidos;
    QHash<qint64, int> m_noDoPedido;  // order -> its node
    TotaisCarregamento m_livres;
    std::vector<int> m_alterados;
};

} // namespace kv
