#pragma once
// The blind check ("conferência cega"): the company's switches, the model of
// one check with its header data and the release of the check's loading or
// order, and the two ways a counted or loaded quantity is spread over the
// order items of a product. The spreads need no database.

#include "core/ModeloBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kv {

// ------------------------------------------------------------ spreads

// The counted quantity of a product spread over its order items, each given
// by what it attends for its order (`pviqtdeate`), in the order listed: each
// gets its attended quantity plus its share of the difference, truncated
// toward zero; what is left is taken from the first item (and, when the
// first has less, from the next ones, so that no item goes below zero).
// Empty when the items are left as they are: nothing attended, or more
// counted than attended. A product never counted spreads 0.
std::optional<std::vector<Decimal>> RateiaConferencia(const Decimal &separada, const std::vector<Decimal> &atendidas);

// A refusal of a typed quantity, shown to the user as a warning.
class ERecusaQuantidade : public Exception
{
public:
    using Exception::Exception;
};

// The loaded quantity Q of a product spread over its order items in
// proportion to what each attends for its order: each gets its share
// truncated toward zero, then whole units are taken back (or given, within
// what the item attends) one per item and pass, and the fraction left
// settles from the first item on. The passes stop as soon as none can give
// or take a unit, so the spread always ends. Q above the attended total is
// refused (ERecusaQuantidade).
std::vector<Decimal> RateiaDivergencia(const Decimal &q, const std::vector<Decimal> &atendidas);

// ------------------------------------------------------------ configuration

// The company's switches of the blind check.
struct ConfiguracaoConfCega {
    bool usa = false;
    // 0 one order per check, 1 one loading; missing reads as 0.
    int tipo = 0;
    // 0 the counter types a quantity, 1 every scan adds one unit.
    int modo = 0;
};
ConfiguracaoConfCega LeConfiguracaoConfCega(int empresa);

// The defaults of a new check: the current company and the user's employee,
// no loading or order yet, dated by the server, active ('AA'), with the
// type and mode of `conf`.
void PreencheNovaConferencia(TDataSet *dataSet, const ConfiguracaoConfCega &conf);

// The number of volumes typed for an order of the released loading.
struct TPedidoVolume {
    int Pedido = 0;
    int Volume = 0;
};

// A refusal found under the lock of the loading or order (released or
// checked meanwhile), shown to the user as a warning.
class ERecusaConferencia : public Exception
{
public:
    using Exception::Exception;
};

// The one rule of every step of a check on its loading (type 1) or order
// (type 0), inside the caller's transaction: the row locked (a loading
// before any of its orders) and refused with ERecusaConferencia, nothing
// written, when it is gone, no longer in separation ('MP', asked of the
// loading's rule RecusaCarregamentoCarregado or the orders' rule
// RecusaPedidoCarregado) or already released. With `pedidos` (the release,
// which writes them) an order check's order, and each order of a loading
// in code order, is also refused while another user has it open.
void TravaAlvoConferencia(int tipo, int codigo, int empresa, int usuario, bool pedidos);

// An order item's loaded quantity as the analysis left it; the item is its
// order's line (`pviseq`): an order may hold two lines of one product.
struct ItemLiberado {
    int pedido = 0;
    int seq = 0;
    std::optional<Decimal> qtdeAteCar;
};

// ------------------------------------------------------------ model

// One check, over a data source whose dataset holds its confcega row.
class ModeloConfCega : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void NovoRegistro(TDataSet *dataSet) override;
    void Configurar() override;

    bool PorCarregamento() const { return m_conf.tipo == 1; }
    bool AcumulaQuantidade() const { return m_conf.modo == 1; }
    int Tipo() const { return m_conf.tipo; }
    int Modo() const { return m_conf.modo; }

    // Loading: date, orders, value, weight, volume, deliveries, status.
    // Order: customer code, customer name, date, attended value, status.
    QVariantList DadosCabecalho() const;

    // Run inside the caller's transaction.
    void LiberarPedido(int volumes, const QString &texto) const;
    void LiberarCarregamento(const QList<TPedidoVolume> &volumes, const QString &texto) const;
    void AtualizarPedido(int pedido, int volumes, const QString &texto) const;

    // The whole release in one transaction: the check's loading (or order)
    // row locked and its release flag tested again (released meanwhile:
    // ERecusaConferencia, nothing written), the items' loaded quantities
    // written line by line, then the release above. A loaded quantity below
    // 0 or above what the line attends is refused (ERecusaQuantidade) with
    // nothing written; an empty one is stored empty. Any failure rolls back
    // and is raised.
    void Liberar(const QList<ItemLiberado> &itens, const QList<TPedidoVolume> &volumes, int volumePedido,
                 const QString &texto) const;

private:
    int campo(const char *nome) const;
    ConfiguracaoConfCega m_conf;
};

// ------------------------------------------------------------ counting

// A live check of the loading (type 1) or order (type 0) other than
// `exceto`, in the company; 0 when none.
int ConferenciaViva(int tipo, int codigo, int empresa, int exceto = 0);

// Gives the live check `cccod` its loading (type 1) or order (type 0), in
// one transaction: the loading or order row locked first, then tested again
// that it is still offered (in separation, not released) and carries no
// other live check; a refusal raises ERecusaConferencia with the reason and
// writes nothing. Two workstations choosing the same loading at once: the
// second waits for the first and is refused.
void VinculaAlvoConferencia(int cccod, int tipo, int codigo, int empresa, int usuario);

// One scan or typed count of a check.
struct ContagemConferencia {
    int cccod = 0;
    int empresa = 0;
    int tipo = 0;       // 1 loading, 0 order
    int codigo = 0;     // the loading or order
    int produto = 0;
    int embalagem = 0;
    Decimal qtde;
    bool acumula = false; // adds to the count instead of replacing it
    int usuario = 0;
};

// What the orders of the loading (or the order) ask of the product and
// packaging: the sum of their items' attended quantities.
Decimal QtdeRequisitada(int tipo, int codigo, int empresa, int produto, int embalagem);

// Validates and records one count at once, in one conditional statement: the
// count is written only while the resulting quantity stays within what is
// requested, so two scanners of one check cannot pass it together. Each
// refusal raises ERecusaConferencia with its message and writes nothing.
// Returns the product's count now recorded.
Decimal LancaItemConferencia(const ContagemConferencia &c);

// Adds a row of quantity 0 for every product and packaging of the loading's
// (order's) items that has none. Inside the save's transaction: refused,
// under the loading's (order's) row lock, once the check was released.
void CompletaItensConferencia(int cccod, int tipo, int codigo, int empresa, int usuario);

// Marks the check deleted ('EX'); its counted rows stay.
void ExcluiConferencia(int cccod, int empresa);

// The lookups of the counting screen, the typed code as parameter :0,
// newest first: loadings in separation, not released and without a live
// check; orders of an invoicing operation, in separation, not released and
// without a live check. The check `exceto` (the one being entered) does not
// count, so the code it took is still accepted when its field is left.
QString SqlCarregamentosConferencia(int empresa, int exceto = 0);
QString SqlPedidosConferencia(int empresa, int exceto = 0);

// ------------------------------------------------------------ analysis

// A product row of the analysis: counted S (none when never counted),
// attended R and the sum of its items' loaded quantities (none when no
// item has one).
struct ProdutoAnalisado {
    int produto = 0;
    QString descricao;
    QString embalagem;
    std::optional<Decimal> separada;
    Decimal romaneio;
    std::optional<Decimal> rateada;
};
// Why the row blocks the release (more counted than attended, or a spread
// that does not add up to the count), lines separated by CR LF and
// quantities as "#,##0.00"; empty when it passes.
QString ValidaProdutoAnalisado(const ProdutoAnalisado &p);
// The first order of the list whose volume is below 1, as the warning
// "Preencha o Volume do Pedido: " and its code; empty when all are filled.
QString ValidaVolumes(const QList<TPedidoVolume> &volumes);

} // namespace kv
