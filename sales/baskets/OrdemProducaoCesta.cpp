/*
 * Keeps basket production orders (op, with one opi line per basket and the raw materials of each
 * line in opimp) and runs their saving, deletion, production entry and cancellation of entry, each
 * inside one TransacaoCesta owned by donoOPCesta. Each of these paths first locks the order row
 * through StatusOrdemProducao, then locks the stock rows of every product it touches through
 * TravaEstoqueProdutos, then writes, then recounts reservations on those products before the
 * transaction body ends. Stock shortages are judged with DisponivelEstoqueCesta. Production entry
 * and its cancellation post stock movements through f_insert_estmv, and the SQLRelacao functions
 * build the queries of the order listing.
 */
#include "sales/baskets/OrdemProducaoCesta.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TDMOP.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/TransacaoCesta.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/RotinasPedido.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace kv {

namespace {

// Only its address is used, as the owner handed to TransacaoCesta; its value plays no part.
const int donoOPCesta = 0;

QString opNumero(const Decimal &d)
{
    // Prints a quantity with up to ten decimals for the shortage message.
    return d.format(u"0.##########");
}

// The order's row locked; its stored status (empty when there is none).
QString opTravaOrdem(int opcod)
{
    return StatusOrdemProducao(opcod, CodigoEmpresa, true);
}

std::vector<int> opProdutos(const QList<int> &produtos)
{
    // Locking and recounting both go through this one conversion, so every path hands the stock
    // routines its product list in the same form.
    return UneProdutos(std::vector<int>(produtos.cbegin(), produtos.cend()), {});
}

// What the raw materials add up to, by component.
QMap<int, Decimal> opPorComponente(const QList<ConsumoOPCesta> &consumo)
{
    QMap<int, Decimal> soma;
    // Example: component 9 taken 1.5 by one basket and 2 by another sums to 3.5, using each
    // entry's quantidade().
    for (const ConsumoOPCesta &c : consumo)
        soma[c.componente] += c.quantidade();
    return soma;
}

QString opDescricao(int produto)
{
    return RetornaValor(QStringLiteral("select prodes from pro where procod = :0"), produto).toString();
}

QList<ConsumoOPCesta> opComposicao(int cesta, const Decimal &qtde)
{
    QList<ConsumoOPCesta> itens;
    // Each component row becomes one entry carrying the basket, the order's quantity of it, the
    // component and the component's quantity per basket.
    auto q = AbreConsulta(QStringLiteral("select cbiitemprocod, cbiqtde from cbi where cbicbprocod = :0 "
                                         "order by cbiitemprocod"),
                          cesta);
    for (q->First(); !q->Eof(); q->Next())
        itens << ConsumoOPCesta{cesta, qtde, q->FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger(),
                                q->FieldByName(QStringLiteral("cbiqtde"))->AsDecimal()};
    return itens;
}

struct EmbalagemCesta {
    int uvecod = 0;
    QString uvedes, uveun, prodes;
};

EmbalagemCesta opEmbalagem(int produto)
{
    // The product's first packaging of type 'P', by lowest uvecod.
    const QVariantList v = RetornaValor(QStringLiteral("select uvecod, uvedes, uveun, prodes from pro join uve on "
                                                       "uveprocod = procod and uvetipo = 'P' where procod = :0 "
                                                       "order by uvecod limit 1"),
                                        produto)
                               .toList();
    // A short result or a zero packaging code stops the caller with a message naming the product.
    if (v.size() < 4 || v.at(0).toInt() == 0)
        throw Exception(QStringLiteral("O produto ") + QString::number(produto)
                        + QStringLiteral(" não possui embalagem de venda."));
    return {v.at(0).toInt(), v.at(1).toString(), v.at(2).toString(), v.at(3).toString()};
}

void opMovimenta(int opcod, int produto, const QString &natureza, const Decimal &qtde, const QString &historico,
                 const QString &origem)
{
    // Read first, so a product without packaging throws before its movement is written.
    const EmbalagemCesta e = opEmbalagem(produto);
    // The sixteen values are bound by position to the function's parameters; natureza is "S" for
    // stock leaving and "E" for stock entering, as the callers pass.
    GravaRetornando(QStringLiteral("o movimento de estoque da produção"),
                    QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                   "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),"
                                   "cast(:10 as text),:11,:12,:13,:14,cast(:15 as text));"),
                    QVariantList{CodigoEmpresa, produto, e.uvecod, e.uvedes, e.uveun, 1, natureza,
                                 QStringLiteral("G"), qtde.toVariant(), RotinaEntradaProducaoCesta(), historico, opcod,
                                 FuncionarioUsuario(), CodigoEmpresa, 0, origem});
}

QList<LinhaOPCesta> opLinhas(int opcod)
{
    QList<LinhaOPCesta> linhas;
    auto q = AbreConsulta(QStringLiteral("select opiprocod, opiqtde, opiqtdeate from opi where opiopcod = :0 "
                                         "order by opiprocod"),
                          opcod);
    for (q->First(); !q->Eof(); q->Next())
        linhas << LinhaOPCesta{q->FieldByName(QStringLiteral("opiprocod"))->AsInteger(),
                               q->FieldByName(QStringLiteral("opiqtde"))->AsDecimal(),
                               q->FieldByName(QStringLiteral("opiqtdeate"))->AsDecimal()};
    return linhas;
}

bool opMesmasLinhas(const QList<LinhaOPCesta> &a, const QList<LinhaOPCesta> &b)
{
    // Lines are matched by sorting on basket code and compared on basket and planned quantity
    // only; opiqtdeate is not compared.
    return MesmasLinhasCesta(
        a, b, [](const LinhaOPCesta &x, const LinhaOPCesta &y) { return x.cesta < y.cesta; },
        [](const LinhaOPCesta &x, const LinhaOPCesta &y) { return x.cesta == y.cesta && x.qtde == y.qtde; });
}

} // namespace

QList<ConsumoOPCesta> ConsumoOrdemProducaoCesta(int opcod)
{
    QList<ConsumoOPCesta> consumo;
    // An inner join, so a line with no opimp rows adds nothing to the consumption.
    auto q = AbreConsulta(QStringLiteral("select opiprocod, opiqtde, opimpprocod, opimpqtde from opi join opimp on "
                                         "opimpopiopcod = opiopcod and opimpopiprocod = opiprocod where opiopcod = :0 "
                                         "order by opiprocod, opimpprocod"),
                          opcod);
    for (q->First(); !q->Eof(); q->Next())
        consumo << ConsumoOPCesta{q->FieldByName(QStringLiteral("opiprocod"))->AsInteger(),
                                  q->FieldByName(QStringLiteral("opiqtde"))->AsDecimal(),
                                  q->FieldByName(QStringLiteral("opimpprocod"))->AsInteger(),
                                  q->FieldByName(QStringLiteral("opimpqtde"))->AsDecimal()};
    return consumo;
}

Decimal DisponivelEstoqueCesta(int produto)
{
    Decimal d;
    Decimal::fromVariant(RetornaValor(QStringLiteral("Select ") + ExpressaoEstoqueDisponivelUnidades()
                                          + QStringLiteral(" from est where estprocod = :0 and estempparcod =:1 "),
                                      QVariantList{produto, CodigoEmpresa}),
                         &d);
    return d;
}

QString TextoEstoqueInsuficienteCesta(const QString &prodes, const Decimal &disponivel, const Decimal &necessario)
{
    return QStringLiteral("Não existe Ítens de Cesta-Básica sufucientes para produzir essa quantidade de "
                          "Cesta-Básica\r\nÍtem da Cesta: ")
           + prodes + QStringLiteral("\r\nQtde Disp: ") + opNumero(disponivel) + QStringLiteral("\r\nQtde Final:")
           + opNumero(necessario);
}

// Checks every component of one basket line at `qtde` baskets against the stock left after all
// lines already entered.
QString RecusaEstoqueLinhaCesta(int cesta, const Decimal &qtde, const QList<ConsumoOPCesta> &lancadas)
{
    auto q = AbreConsulta(QStringLiteral("select cbi.*,prodes from cbi join pro on procod = cbiitemprocod where "
                                         "cbicbprocod = :0 order by cbiitemprocod"),
                          cesta);
    for (q->First(); !q->Eof(); q->Next()) {
        const int componente = q->FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger();
        // Needed quantity: baskets times the component's quantity per basket.
        const Decimal fin = qtde * q->FieldByName(QStringLiteral("cbiqtde"))->AsDecimal();
        Decimal disp = DisponivelEstoqueCesta(componente);
        for (const ConsumoOPCesta &c : lancadas) {
            if (c.componente != componente)
                continue;
            // Every entered line taking this component is subtracted, and the line's own basket is
            // added back because it is the one being checked. Example: 100 available, basket 5
            // takes 30 and basket 6 takes 20; checking basket 5 leaves 100 − 30 − 20 + 30 = 80.
            disp -= c.quantidade();
            if (c.cesta == cesta)
                disp += c.quantidade();
        }
        // Returns the message for the first short component in component order; an empty string
        // means every component fits.
        if (fin > disp)
            return TextoEstoqueInsuficienteCesta(q->FieldByName(QStringLiteral("prodes"))->AsString(), disp, fin);
    }
    return QString();
}

void TravaEstoqueCesta(const QList<int> &produtos)
{
    TravaEstoqueProdutos(CodigoEmpresa, opProdutos(produtos));
}

void RecontaReservaCesta(const QList<int> &produtos)
{
    const std::vector<int> ordenados = opProdutos(produtos);
    // The stock rows are locked before they are recounted.
    TravaEstoqueProdutos(CodigoEmpresa, ordenados);
    RecontaReservaProdutos(CodigoEmpresa, ordenados);
}

void RecusaEstoqueCurtoCesta(const QList<ConsumoOPCesta> &antes, const QList<ConsumoOPCesta> &depois)
{
    const QMap<int, Decimal> era = opPorComponente(antes), fica = opPorComponente(depois);
    for (auto it = fica.cbegin(); it != fica.cend(); ++it) {
        // Only components whose total grows are checked; one that stays or shrinks cannot be made
        // short by this save.
        if (it.value() <= era.value(it.key(), Decimal(0)))
            continue;
        const Decimal livre = DisponivelEstoqueCesta(it.key());
        // Read after the recount: below zero means the increase is not covered. Example: needing
        // 50 and left at −10, the message shows 40 available and 50 needed.
        if (livre < Decimal(0))
            throw Exception(TextoEstoqueInsuficienteCesta(opDescricao(it.key()), livre + it.value(), it.value()));
    }
}

QString OPNaoAltera()
{
    return QStringLiteral("Esta Ordem de Produção já não está mais diponivel para alteração.");
}

QString OPExcluiProduzida()
{
    return QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já foi produzida.");
}

QString OPExcluiExcluida()
{
    return QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já está excluída.");
}

QString OPSemItens()
{
    return QString::fromUtf8(OrdemProducaoSemItens);
}

int GravaOrdemProducaoCesta(OrdemProducaoCesta &op)
{
    // All checks on the lines run before the transaction starts, so bad input touches no row.
    if (op.linhas.isEmpty())
        throw Exception(OPSemItens());
    QSet<int> cestas;
    for (const LinhaOPCesta &l : op.linhas) {
        if (l.cesta <= 0)
            throw Exception(QStringLiteral("Informe o produto."));
        if (l.qtde <= Decimal(0))
            throw Exception(QStringLiteral("A quantidade deve ser maior que zero!"));
        if (cestas.contains(l.cesta))
            throw Exception(QStringLiteral("Registro já existente."));
        cestas.insert(l.cesta);
    }

    int cod = op.cod;
    // cod is captured by reference; op.cod takes a new code only after TransacaoCesta returns, so
    // a throw leaves it at its old value.
    TransacaoCesta(&donoOPCesta, [&] {
        if (cod == 0) {
            // The new code comes from the sequence before the order row is inserted.
            cod = RetornaValor(QStringLiteral("Select nextval('op_opcod_seq')")).toInt();
            ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opsta, opcadhorario, opcadusuparcod, "
                                      "opobs) values (:0, :1, :2, now(), :3, :4)"),
                       QVariantList{cod, CodigoEmpresa, QString::fromLatin1(StatusOPAberta), FuncionarioUsuario(),
                                    op.obs});
        } else {
            // Locks the order row and refuses orders that are no longer open.
            const QString sta = opTravaOrdem(cod);
            if (!OrdemProducaoAberta(sta))
                throw Exception(OPNaoAltera());
            // The lines are written whole: over lines another workstation
            // added, removed or changed since the load they would undo that.
            if (op.lidas && !opMesmasLinhas(opLinhas(cod), *op.lidas))
                throw Exception(OPAlteradaPorOutro());
            // Stamps the change time, the user and the observation.
            ExecutaSQL(QStringLiteral("update op set opalthorario = now(), opaltusuparcod = :0, opobs = :1 "
                                      "where opcod = :2 and opempparcod = :3"),
                       QVariantList{FuncionarioUsuario(), op.obs, cod, CodigoEmpresa});
        }

        // The raw materials as stored and as this save leaves them: a line
        // kept keeps its own (an exchange may have changed them) at its new
        // quantity; a new line takes its basket's composition.
        const QList<ConsumoOPCesta> antes = ConsumoOrdemProducaoCesta(cod);
        // Baskets with an opi row, including a line with no opimp rows; such a line is updated in
        // opi and gets its composition inserted as new.
        QSet<int> cestasGuardadas;
        for (const LinhaOPCesta &l : opLinhas(cod))
            cestasGuardadas.insert(l.cesta);
        QList<ConsumoOPCesta> depois, novos;
        for (const LinhaOPCesta &l : op.linhas) {
            bool guardada = false;
            for (const ConsumoOPCesta &c : antes)
                if (c.cesta == l.cesta) {
                    guardada = true;
                    // Example: stored at 10 baskets with 2 of the component per basket and saved
                    // at 15, the entry becomes 15 baskets with 2 per basket.
                    depois << ConsumoOPCesta{l.cesta, l.qtde, c.componente, c.qtdePorCesta};
                }
            if (!guardada) {
                const QList<ConsumoOPCesta> composicao = opComposicao(l.cesta, l.qtde);
                depois << composicao;
                novos << composicao;
            }
        }
        QList<int> componentes;
        // Components of both the stored and the new consumption are locked before any write, so
        // dropped components are recounted too.
        for (const ConsumoOPCesta &c : antes + depois)
            componentes << c.componente;
        TravaEstoqueCesta(componentes);

        for (int cesta : cestasGuardadas) {
            if (cestas.contains(cesta))
                continue;
            // A dropped line's raw materials are deleted before the line itself.
            ExecutaSQL(QStringLiteral("delete from opimp where opimpopiopcod = :0 and opimpopiprocod = :1"),
                       QVariantList{cod, cesta});
            ExecutaSQL(QStringLiteral("delete from opi where opiopcod = :0 and opiprocod = :1"),
                       QVariantList{cod, cesta});
        }
        for (const LinhaOPCesta &l : op.linhas) {
            if (cestasGuardadas.contains(l.cesta))
                ExecutaSQL(QStringLiteral("update opi set opiqtde = :0 where opiopcod = :1 and opiprocod = :2"),
                           QVariantList{l.qtde.toVariant(), cod, l.cesta});
            else
                ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, :1, :2)"),
                           QVariantList{cod, l.cesta, l.qtde.toVariant()});
        }
        // Only new lines get opimp rows; kept lines keep their stored raw materials.
        for (const ConsumoOPCesta &c : novos)
            ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod,opimpopiprocod,opimpprocod,opimpqtde) "
                                      "values (:0,:1,:2,:3) "),
                       QVariantList{cod, c.cesta, c.componente, c.qtdePorCesta.toVariant()});

        // Recount first, then the shortage check, which reads the availability the recount left.
        RecontaReservaCesta(componentes);
        RecusaEstoqueCurtoCesta(antes, depois);
    });
    op.cod = cod;
    return cod;
}

QString ExcluiOrdemProducaoCesta(int opcod)
{
    QString recusa;
    // Refusals are returned as text, not thrown; an empty string means the order was marked
    // deleted.
    TransacaoCesta(&donoOPCesta, [&] {
        const QString sta = opTravaOrdem(opcod);
        // Only an order whose status is exactly StatusOPAberta can be deleted; produced orders get
        // their own message, any other status the deleted one.
        if (sta != QLatin1String(StatusOPAberta)) {
            recusa = sta == QLatin1String(StatusOPProduzida) ? OPExcluiProduzida() : OPExcluiExcluida();
            return;
        }
        QList<int> componentes;
        for (const ConsumoOPCesta &c : ConsumoOrdemProducaoCesta(opcod))
            componentes << c.componente;
        TravaEstoqueCesta(componentes);
        // The lines and raw materials stay; only the status becomes 'EX', and the recount runs
        // after it over the same locked components.
        ExecutaSQL(QStringLiteral("update op set opsta='EX' where opcod=:0 and opempparcod=:1"),
                   QVariantList{opcod, CodigoEmpresa});
        RecontaReservaCesta(componentes);
    });
    return recusa;
}

// Used when the lines stored differ from those loaded, so nothing is written over another
// workstation's change.
QString OPAlteradaPorOutro()
{
    return QStringLiteral("Esta Ordem de Produção foi alterada por outro usuário desde que foi carregada: nada foi "
                          "gravado. Busque-a novamente.");
}

// Passed with each stock movement this file writes, as the routine that made it.
QString RotinaEntradaProducaoCesta()
{
    return QStringLiteral("ENTRADA DE PRODUÇÃO DE CESTA BÁSICA [V15.5.18.1]");
}

QString OPNaoAbertaEntrada()
{
    return QStringLiteral("Esta Ordem de Produção já não está mais aberta para a entrada de produção.");
}

// Each stored line needs a produced quantity above zero and not above the planned one. Example:
// planned 10, produced 12 is refused; a line missing from `produzidas` counts as 0 and is refused
// by name. Entries for baskets not in the order are ignored.
QString RecusaEntradaProducaoCesta(int opcod, const QList<LinhaOPCesta> &produzidas)
{
    QMap<int, Decimal> ate;
    for (const LinhaOPCesta &p : produzidas)
        ate.insert(p.cesta, p.qtdeate);
    for (const LinhaOPCesta &l : opLinhas(opcod)) {
        const Decimal q = ate.value(l.cesta, Decimal(0));
        if (q <= Decimal(0)) {
            // A basket without a sale packaging throws here instead of returning a message.
            const EmbalagemCesta e = opEmbalagem(l.cesta);
            return QStringLiteral("Não foi informada nenhuma quantidade produzida para o produto: ") + e.prodes
                   + QStringLiteral(" - ") + e.uvedes + QStringLiteral("!");
        }
        if (q > l.qtde)
            return QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se planejava "
                                  "produzir");
    }
    return QString();
}

void EntradaProducaoCesta(int opcod, const QList<LinhaOPCesta> &produzidas)
{
    TransacaoCesta(&donoOPCesta, [&] {
        // The order row is locked and checked before the quantities, so a concurrent change of
        // status is seen.
        if (!OrdemProducaoAberta(opTravaOrdem(opcod)))
            throw Exception(OPNaoAbertaEntrada());
        const QString recusa = RecusaEntradaProducaoCesta(opcod, produzidas);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        QMap<int, Decimal> ate;
        for (const LinhaOPCesta &p : produzidas)
            ate.insert(p.cesta, p.qtdeate);
        const QList<LinhaOPCesta> linhas = opLinhas(opcod);
        const QList<ConsumoOPCesta> consumo = ConsumoOrdemProducaoCesta(opcod);
        QList<int> produtos;
        for (const LinhaOPCesta &l : linhas)
            produtos << l.cesta;
        for (const ConsumoOPCesta &c : consumo)
            produtos << c.componente;
        // Both the baskets and their components are locked before the status and stock change.
        TravaEstoqueCesta(produtos);

        ExecutaSQL(QStringLiteral("update op set opsta='PD' where opcod =:0 and opempparcod = :1"),
                   QVariantList{opcod, CodigoEmpresa});
        for (const LinhaOPCesta &l : linhas) {
            // One basket's real cost: each distinct component's real cost
            // times its quantity per basket, read before anything moves.
            Decimal custo;
            Decimal::fromVariant(
                RetornaValor(QStringLiteral("select sum(custo) as custo_real from (select distinct opimpprocod as "
                                            "cod, estcustoreal * opimpqtde as custo from opimp join est on "
                                            "estprocod = opimpprocod where opimpopiopcod = :0 and estempparcod = :1 "
                                            "and opimpopiprocod = :2) as tab"),
                             QVariantList{opcod, CodigoEmpresa, l.cesta}),
                &custo);
            // Components leave at the planned quantity times their quantity per basket, while the
            // basket enters at the produced quantity. Example: planned 10, produced 8, 2 per
            // basket: 20 leave and 8 enter.
            const Decimal produzido = ate.value(l.cesta);
            for (const ConsumoOPCesta &c : consumo)
                if (c.cesta == l.cesta)
                    opMovimenta(opcod, c.componente, QStringLiteral("S"), c.qtdePorCesta * l.qtde,
                                QStringLiteral("ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - Saida de Item de Cesta Basica"),
                                QStringLiteral("ENTRADA PRODUCAO"));
            opMovimenta(opcod, l.cesta, QStringLiteral("E"), produzido,
                        QStringLiteral("ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - Entrada da Cesta Basica"),
                        QStringLiteral("ENTRADA PRODUCAO"));
            // The cost read before the movements becomes the basket's real cost.
            ExecutaSQL(QStringLiteral("update est set estcustoreal = :0 where estprocod=:1 and estempparcod=:2"),
                       QVariantList{custo.toVariant(), l.cesta, CodigoEmpresa});
            // The produced quantity is kept on the line; cancellation uses it as the amount to
            // take back out.
            ExecutaSQL(QStringLiteral("update opi set opiqtdeate = :0 where opiopcod = :1 and opiprocod = :2"),
                       QVariantList{produzido.toVariant(), opcod, l.cesta});
        }
        // A produced order reserves nothing any more.
        RecontaReservaCesta(produtos);
    });
}

QString CancelaEntradaProducaoCesta(int opcod)
{
    QString recusa;
    TransacaoCesta(&donoOPCesta, [&] {
        // Only a produced order can have its entry cancelled.
        const QString sta = opTravaOrdem(opcod);
        if (sta != QLatin1String(StatusOPProduzida)) {
            recusa = QStringLiteral("Esta Ordem de Produção não está produzida: não há entrada de produção a "
                                    "cancelar.");
            return;
        }
        // A deleted sales order sells it no more, as the order's save counts.
        if (ExisteRegistro(QStringLiteral("select 1 from pv where pvcbopcod = :0 and pvempparcod = :1 and "
                                          "coalesce(pvsta,'') <> 'EX'"),
                           QVariantList{opcod, CodigoEmpresa})) {
            recusa = QStringLiteral("A entrada de produção não pode ser cancelada: um pedido de venda usa esta "
                                    "Ordem de Produção.");
            return;
        }
        const QList<LinhaOPCesta> linhas = opLinhas(opcod);
        const QList<ConsumoOPCesta> consumo = ConsumoOrdemProducaoCesta(opcod);
        QList<int> produtos;
        for (const LinhaOPCesta &l : linhas)
            produtos << l.cesta;
        for (const ConsumoOPCesta &c : consumo)
            produtos << c.componente;
        TravaEstoqueCesta(produtos);
        // Every basket is checked before any movement, so a refusal leaves stock unmoved.
        for (const LinhaOPCesta &l : linhas)
            if (DisponivelEstoqueCesta(l.cesta) < l.qtdeate) {
                recusa = QStringLiteral("A Cesta não pode ser excluída pois não há quantidade em estoque para o "
                                        "produto: ")
                         + opDescricao(l.cesta);
                return;
            }
        // The baskets leave at the quantity that entered.
        for (const LinhaOPCesta &l : linhas)
            opMovimenta(opcod, l.cesta, QStringLiteral("S"), l.qtdeate,
                        QStringLiteral("CANCELAMENTO DE ENTRADA DE PRODUCAO DE CESTA BASICA - Saida da Cesta Basica"),
                        QStringLiteral("CANCELAMENTO"));
        // The status moves to 'AA' before the components return at planned quantity times quantity
        // per basket.
        ExecutaSQL(QStringLiteral("Update op set opsta = 'AA' where opempparcod=:0 and opcod=:1"),
                   QVariantList{CodigoEmpresa, opcod});
        for (const LinhaOPCesta &l : linhas)
            for (const ConsumoOPCesta &c : consumo)
                if (c.cesta == l.cesta)
                    opMovimenta(opcod, c.componente, QStringLiteral("E"), c.qtdePorCesta * l.qtde,
                                QStringLiteral("CANCELAMENTO DE ENTRADA DE PRODUÇÃO DE CESTA BÁSICA - Entrada de "
                                               "Item de Cesta Basica"),
                                QStringLiteral("CANCELAMENTO"));
        // Reopened as it was before its entry: nothing produced, its raw
        // materials reserved again.
        ExecutaSQL(QStringLiteral("update opi set opiqtdeate = null where opiopcod = :0"), opcod);
        RecontaReservaCesta(produtos);
    });
    return recusa;
}

// Builds the listing's statement with every typed value bound: :0 is the company and each filter
// appends the next index. Example: dates and a code give :1, :2 and :3. `valores` receives the
// values when given.
QString SQLRelacaoOPCesta(const FiltroRelacaoOPCesta &filtro, QVariantList *valores)
{
    QVariantList v;
    // A typed number is bound, never spliced into the statement.
    const auto numero = [](const QString &texto, const QString &campo) {
        try {
            // Text that is not a whole number throws with the field's invalid-value message.
            return StrToInt(texto.trimmed());
        } catch (const BaseException &) {
            throw Exception(ValorInvalidoCampo(campo));
        }
    };
    QString sql = QStringLiteral("select op.* ,pardes                      \n"
                                 "from op                                  \n"
                                 "     join par on parcod = opcadusuparcod \n"
                                 "where opempparcod =:0\n");
    v << CodigoEmpresa;
    const auto parametro = [&v](const QVariant &valor) {
        v << valor;
        return QStringLiteral(":") + QString::number(v.size() - 1);
    };
    if (!filtro.qualquerData) {
        // Both ends are inclusive and compared with the date part of the creation time; the dates
        // travel as ISO text.
        sql += QStringLiteral("and (cast(opcadhorario as date) between cast(%1 as date) and cast(%2 as date))\n")
                   .arg(parametro(filtro.de.toString(Qt::ISODate)), parametro(filtro.ate.toString(Qt::ISODate)));
    }
    if (filtro.status != QLatin1String("Todos"))
        sql += QStringLiteral("and opsta in (%1)\n").arg(parametro(filtro.status));
    if (!filtro.codigo.trimmed().isEmpty())
        sql += QStringLiteral("and opcod = %1\n").arg(parametro(numero(filtro.codigo, QStringLiteral("Código"))));
    if (!filtro.proposta.trimmed().isEmpty())
        sql += QStringLiteral("and opcbpropcod = %1\n")
                   .arg(parametro(numero(filtro.proposta, QStringLiteral("Proposta"))));
    static const char *const ordens[] = {"order by opcadhorario ", "order by opcod ", "order by opcbpropcod ",
                                         "order by opsta "};
    // An order index outside 0 to 3 falls back to creation time; "desc" is added when not
    // ascending.
    sql += QString::fromLatin1(ordens[filtro.ordem >= 0 && filtro.ordem < 4 ? filtro.ordem : 0]);
    if (!filtro.crescente)
        sql += QStringLiteral("desc");
    if (valores)
        *valores = v;
    return sql;
}

QString SQLRelacaoLinhasOPCesta()
{
    // The line's own columns, those it is grouped by.
    return QStringLiteral(R"(select opiopcod,opiprocod,opiqtde,opiqtdeate,prodes,sum(opimpvlven) as valor
from opi
  join pro on procod = opiprocod
              and  opiopcod =:0
  join opimp on opiprocod = opimpopiprocod
                and opimpopiopcod = opiopcod
group by opiopcod,opiprocod,opiqtde,opiqtdeate,prodes)");
}

QString SQLRelacaoItensOPCesta()
{
    // :0 is the order and :1 the basket line whose raw materials are listed.
    return QStringLiteral(R"(select opimp.*,prodes
from opimp
join pro on procod = opimpprocod
where   opimpopiopcod = :0
             and opimpopiprocod =:1)");
}

} // namespace kv
