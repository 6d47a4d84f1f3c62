/*
 * Approves basket proposals and turns them into a basket product and, optionally, a production
 * order. For each marked pair of proposal and quantity, AprovaPropostasCesta flips the status from
 * 'P' to 'A'. It then either creates a new basket from the items (when cbpropcadpro is 'C') or
 * rewrites the reference basket, and opens a production order when the quantity is positive. Each
 * step is its own TransacaoCesta call with the same owner token and re-reads the proposal row `for
 * update` before deciding. Every step takes the items from ItensAprovacaoCesta with quantities
 * passed through QtdeInteiraCesta, so composition, price, critique and order all see the same
 * numbers. A failing step becomes a line in the result, and the loop moves on to the next
 * proposal.
 */
#include "sales/baskets/AprovacaoCesta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TDMOP.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/CestaBasica.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/PropostaCesta.h"
#include "sales/baskets/TransacaoCesta.h"

#include <QVariantList>

namespace kv {

namespace {

// Only its address is used, as the owner token passed to every TransacaoCesta call in this file.
const int donoAprovacao = 0;

// A value that does not convert to Decimal, such as null, gives 0.
int apInteiro(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d.toInt() : 0;
}

// A failed conversion returns the default-constructed Decimal.
Decimal apDecimal(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

// The proposal's row locked: its status, option, reference basket and price
// book; an empty list when it does not exist.
QVariantList apTravaProposta(int cbpropcod)
{
    // Callers read this list by position: 0 status, 1 creation option, 2 reference basket, 3 price
    // book. The `for update` holds the row for the rest of the enclosing transaction.
    return RetornaValor(QStringLiteral("select cbpropsta, cbpropcadpro, cbpropcbprocod, cbproplpcod from cbprop "
                                       "where cbpropcod = :0 for update"),
                        cbpropcod)
        .toList();
}

// Any production order whose status is not "EX" counts as live.
bool apTemOrdemViva(int cbpropcod)
{
    return ExisteRegistro(QStringLiteral("select opcbpropcod from op where opcbpropcod=:0 and opsta <> 'EX' "),
                          cbpropcod);
}

} // namespace

QList<ItemAprovacaoCesta> ItensAprovacaoCesta(int cbpropcod)
{
    // The items as the proposal's screen lists and its header counts them.
    QList<ItemAprovacaoCesta> itens;
    // The parameters are passed as company and proposal, in the positions SqlItensProposta
    // expects.
    auto q = AbreConsulta(SqlItensProposta(), QVariantList{CodigoEmpresa, cbpropcod});
    for (q->First(); !q->Eof(); q->Next()) {
        ItemAprovacaoCesta i;
        i.produto = q->FieldByName(QStringLiteral("cbpropiprocod"))->AsInteger();
        i.prodes = q->FieldByName(QStringLiteral("prodes"))->AsString();
        i.qtde = q->FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal();
        i.vl = q->FieldByName(QStringLiteral("cbpropivl"))->AsDecimal();
        i.percdesc = q->FieldByName(QStringLiteral("cbpropipercdesc"))->AsDecimal();
        i.vlven = q->FieldByName(QStringLiteral("cbpropivlven"))->AsDecimal();
        i.pesoliq = q->FieldByName(QStringLiteral("uvepesoliq"))->AsDecimal();
        i.pesobruto = q->FieldByName(QStringLiteral("uvepesobruto"))->AsDecimal();
        itens << i;
    }
    return itens;
}

Decimal QtdeInteiraCesta(const Decimal &qtde)
{
    // Rounds to zero decimals; every quantity in this file goes through here, so the stored
    // composition, the price and the stock critique cannot disagree on rounding.
    return ArredondaCesta(qtde, 0);
}

Decimal PrecoCestaProposta(const QList<ItemAprovacaoCesta> &itens)
{
    Decimal total;
    for (const ItemAprovacaoCesta &i : itens)
        total += QtdeInteiraCesta(i.qtde) * i.vl;
    return total;
}

QString PropostaJaAprovada()
{
    return QStringLiteral("Proposta já foi aprovada anteriormente.");
}

QString PropostaJaProduzida()
{
    return QStringLiteral("Proposta já enviada para produção!");
}

bool AprovaStatusProposta(int cbpropcod, const QString &acao)
{
    bool aprovou = false;
    TransacaoCesta(&donoAprovacao, [&] {
        // The update matches only a pending proposal. A second approval of the same proposal
        // matches no row and does not get the code back, so it reports false; of two simultaneous
        // approvals, only one succeeds.
        aprovou = RetornaValor(QStringLiteral("update cbprop set cbpropsta = 'A', cbpropaltusuparcod = :0, "
                                              "cbpropalthorario = now(), cbpropacao = :1 where cbpropcod = :2 and "
                                              "cbpropsta = 'P' returning cbpropcod"),
                               QVariantList{FuncionarioUsuario(), acao, cbpropcod})
                      .toInt()
                  == cbpropcod;
    });
    return aprovou;
}

QString DesaprovaProposta(int cbpropcod)
{
    // An empty string means the proposal went back to pending; otherwise it holds the message to
    // show.
    QString recusa;
    TransacaoCesta(&donoAprovacao, [&] {
        const QVariantList p = apTravaProposta(cbpropcod);
        // A missing row or a blank status both give the "select the proposal" message.
        if (p.isEmpty() || p.value(0).toString().trimmed().isEmpty()) {
            recusa = QStringLiteral("Seleciona a proposta.");
            return;
        }
        if (p.value(0).toString().trimmed() == QLatin1String("P")) {
            recusa = QStringLiteral("Proposta já está pendente.");
            return;
        }
        // This check follows the pending check, so a pending proposal reports that it is pending
        // even when an order exists.
        if (apTemOrdemViva(cbpropcod)) {
            recusa = PropostaJaProduzida();
            return;
        }
        // cbpropcadpro goes to 'A', so a later approval takes the update-reference path in
        // CestaDaAprovacao instead of creating another basket.
        ExecutaSQL(QStringLiteral("update cbprop set cbpropsta = 'P', cbpropcadpro = 'A', cbpropaltusuparcod = :0, "
                                  "cbpropalthorario = now(), cbpropacao = 'UPDATE-Tela Proposta Cesta Básica' "
                                  "where cbpropcod = :1"),
                   QVariantList{FuncionarioUsuario(), cbpropcod});
    });
    return recusa;
}

int CriaCestaProposta(int cbpropcod)
{
    int cesta = 0;
    TransacaoCesta(&donoAprovacao, [&] {
        const QVariantList p = apTravaProposta(cbpropcod);
        const QList<ItemAprovacaoCesta> itens = ItensAprovacaoCesta(cbpropcod);
        QList<ItemCesta> composicao;
        Decimal pesoliq, pesobruto;
        for (const ItemAprovacaoCesta &i : itens) {
            // Each item's unit weights are added once, whatever its quantity, unlike the
            // recomputation in AtualizaCestaReferencia.
            composicao << ItemCesta{i.produto, QtdeInteiraCesta(i.qtde)};
            pesoliq += i.pesoliq;
            pesobruto += i.pesobruto;
        }
        // The register's own creation: product, stock row, 'P' packaging,
        // supplier row and composition, from the company's configuration.
        cesta = GravaCesta(0, RetornaValor(QStringLiteral("select cbpropdes from cbprop where cbpropcod = :0"),
                                           cbpropcod)
                                  .toString(),
                           composicao);
        // Positions 17 and 18 of the configuration give the sale availabilities, and positions 20
        // to 24 give the price row's fields below.
        const QVariantList c = LeConfCesta(CodigoEmpresa);
        // The register's packaging (one volume) takes what the approval adds:
        // an empty barcode, the items' weights, the availabilities of the
        // configuration and none for entry.
        ExecutaSQL(QStringLiteral("update uve set uvecodbar='', uvepesoliq=:0, uvepesobruto=:1, uvedispven=:2, "
                                  "uvedispfv=:3, uvedispentr='N' where uveprocod=:4 and uvetipo='P' "),
                   QVariantList{pesoliq.toVariant(), pesobruto.toVariant(), c.value(17), c.value(18), cesta});
        const Decimal preco = PrecoCestaProposta(itens);
        // The price row is written in the proposal's price book (position 3), with the computed
        // total as both the future and the current price.
        ExecutaSQL(QStringLiteral("insert into preco (precolpcod,precoprocod,precodisp,precoperccom,precomargideal,"
                                  "precovlvendafuturo,precovlvendaatual,precodesc,precoaum) values "
                                  "(:0,:1,:2,:3,:4,:5,:6,:7,:8)"),
                   QVariantList{apInteiro(p.value(3)), cesta, c.value(20), apDecimal(c.value(21)).toVariant(),
                                apDecimal(c.value(22)).toVariant(), preco.toVariant(), preco.toVariant(),
                                apDecimal(c.value(23)).toVariant(), apDecimal(c.value(24)).toVariant()});
        // Linking the new product to the proposal makes it the reference basket for later updates
        // and production orders.
        ExecutaSQL(QStringLiteral("update cbprop set cbpropcbprocod = :0, cbpropaltusuparcod = :1, "
                                  "cbpropalthorario = now() where cbpropcod = :2"),
                   QVariantList{cesta, FuncionarioUsuario(), cbpropcod});
    });
    return cesta;
}

void AtualizaCestaReferencia(int cbpropcod)
{
    TransacaoCesta(&donoAprovacao, [&] {
        const QVariantList p = apTravaProposta(cbpropcod);
        // A proposal without a reference basket is refused. The product row is then locked, and
        // its absence means another user deleted it.
        const int cesta = apInteiro(p.value(2));
        if (cesta <= 0)
            throw Exception(QStringLiteral("Informe a Cesta"));
        if (!ExisteRegistro(QStringLiteral("select procod from pro where procod = :0 for update"), cesta))
            throw Exception(QStringLiteral("Cesta não encontrada: foi excluída por outro usuário."));
        const QList<ItemAprovacaoCesta> itens = ItensAprovacaoCesta(cbpropcod);
        // The composition is replaced as a whole: the old lines are deleted and the current items
        // are inserted with rounded quantities.
        ExecutaSQL(QStringLiteral("delete from cbi where cbicbprocod=:0"), cesta);
        for (const ItemAprovacaoCesta &i : itens)
            ExecutaSQL(QStringLiteral("insert into cbi (cbicbprocod,cbiitemprocod,cbiqtde) values (:0,:1,:2)"),
                       QVariantList{cesta, i.produto, QtdeInteiraCesta(i.qtde).toVariant()});
        // The weights are recomputed from the new composition as quantity × uvemult (1 when null)
        // × unit weight (0 when null). For example, 2 × 6 × 0.5 gives 6.0. A basket with no lines
        // gets 0.
        ExecutaSQL(QStringLiteral(
                       "update uve x set uvepesobruto = coalesce((select sum(cbiqtde*coalesce(u.uvemult,1)*"
                       "coalesce(u.uvepesobruto,0)) from cbi join uve u on u.uveprocod = cbiitemprocod and "
                       "u.uvetipo = 'P' where cbicbprocod = x.uveprocod group by cbicbprocod), 0), "
                       "uvepesoliq = coalesce((select sum(cbiqtde*coalesce(u.uvemult,1)*coalesce(u.uvepesoliq,0)) "
                       "from cbi join uve u on u.uveprocod = cbiitemprocod and u.uvetipo = 'P' where cbicbprocod = "
                       "x.uveprocod group by cbicbprocod), 0) where uveprocod = :0"),
                   cesta);
        const Decimal preco = PrecoCestaProposta(itens);
        // Only an existing price row in the proposal's price book is updated; if none exists, the
        // price is left unwritten.
        ExecutaSQL(QStringLiteral("update preco set precovlvendafuturo=:0,precovlvendaatual=:1 where precolpcod=:2 "
                                  "and precoprocod=:3"),
                   QVariantList{preco.toVariant(), preco.toVariant(), apInteiro(p.value(3)), cesta});
    });
}

// For each item, the need is the rounded quantity times the baskets to produce, and the
// availability uses the same formula as SQLReservaProposta. For example, 3 × 10 = 30 against 25
// available adds a line. An empty result means all items suffice.
QString CriticaProducaoProposta(int cbpropcod, int quantidade)
{
    QString linhas;
    for (const ItemAprovacaoCesta &i : ItensAprovacaoCesta(cbpropcod)) {
        const Decimal disp = apDecimal(RetornaValor(
            QStringLiteral("select trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as "
                           "estqtdedisp from pro join est on procod=estprocod and estempparcod=:0 join uve on "
                           "procod=uveprocod and uvedispven='S' and uvetipo='P' where procod=:1"),
            QVariantList{CodigoEmpresa, i.produto}));
        const Decimal necessario = QtdeInteiraCesta(i.qtde) * Decimal(quantidade);
        if (necessario > disp)
            linhas += QStringLiteral("** Produto (") + QString::number(i.produto) + QStringLiteral(") ") + i.prodes
                      + QStringLiteral(" com estoque insuficiente.\n[Qt.Ven: ") + necessario.format(u"0")
                      + QStringLiteral(", Qt.Estoque: ") + disp.format(u"0") + QStringLiteral("]\n");
    }
    return linhas;
}

QString TextoCriticaProducao(const QString &linhas)
{
    return QStringLiteral("Crítica: \n") + linhas + QStringLiteral("\nÉ necessário substituir o item para "
                                                                   "prosseguir.");
}

int GeraOrdemProducaoProposta(int cbpropcod, int quantidade)
{
    // The quantity is checked before any transaction or lock is taken.
    if (quantidade <= 0)
        throw Exception(QStringLiteral("A quantidade deve ser maior que zero!"));
    int cod = 0;
    TransacaoCesta(&donoAprovacao, [&] {
        const QVariantList p = apTravaProposta(cbpropcod);
        // Only an approved proposal may be produced, and only one live order may exist per
        // proposal.
        if (p.value(0).toString().trimmed() != QLatin1String("A"))
            throw Exception(QStringLiteral("Proposta ainda não foi aprovada."));
        if (apTemOrdemViva(cbpropcod))
            throw Exception(PropostaJaProduzida());
        const int cesta = apInteiro(p.value(2));
        if (cesta <= 0)
            throw Exception(QStringLiteral("Informe a Cesta"));
        const QList<ItemAprovacaoCesta> itens = ItensAprovacaoCesta(cbpropcod);
        QList<int> componentes;
        for (const ItemAprovacaoCesta &i : itens)
            componentes << i.produto;
        // The critique again, under the components' locks: of two proposals
        // sent at once for the last units, the second sees the first's
        // reservation and is refused.
        TravaEstoqueCesta(componentes);
        const QString critica = CriticaProducaoProposta(cbpropcod, quantidade);
        if (!critica.isEmpty())
            throw Exception(TextoCriticaProducao(critica));
        // The code is taken from the sequence first, so the header, its lines and the return value
        // all share it.
        cod = RetornaValor(QStringLiteral("Select nextval('op_opcod_seq')")).toInt();
        ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opcadusuparcod, opcadhorario, opacao, opsta, "
                                  "opobs, opcbpropcod) values (:0, :1, :2, now(), :3, :4, :5, :6)"),
                   QVariantList{cod, CodigoEmpresa, FuncionarioUsuario(),
                                QStringLiteral("INSERT - AUTOMATICO POR APROVACAO DA PROPOSTA"),
                                QString::fromLatin1(StatusOPAberta), QStringLiteral("LANCADO AUTOMATICAMENTE"),
                                cbpropcod});
        // The order has one line, for the basket product and the quantity. Each component row
        // below stores its per-basket quantity and the proposal's prices.
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, :1, :2)"),
                   QVariantList{cod, cesta, quantidade});
        for (const ItemAprovacaoCesta &i : itens)
            ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, "
                                      "opimpvl, opimppercdesc, opimpvlven) values (:0, :1, :2, :3, :4, :5, :6)"),
                       QVariantList{cod, cesta, i.produto, QtdeInteiraCesta(i.qtde).toVariant(), i.vl.toVariant(),
                                    i.percdesc.toVariant(), i.vlven.toVariant()});
        // The reservations are recounted inside the same transaction, after the component rows
        // exist and while the locks are still held.
        RecontaReservaCesta(componentes);
    });
    return cod;
}

QString CestaDaAprovacao(int cbpropcod)
{
    // Only 'C' creates a basket; any other option, including the 'A' set by disapproval, updates
    // the reference basket.
    const bool cria = RetornaValor(QStringLiteral("select cbpropcadpro from cbprop where cbpropcod = :0"), cbpropcod)
                          .toString()
                          .trimmed()
                      == QLatin1String("C");
    try {
        if (cria)
            CriaCestaProposta(cbpropcod);
        else
            AtualizaCestaReferencia(cbpropcod);
        return QString();
    } catch (const BaseException &e) {
        return QStringLiteral("Proposta ") + QString::number(cbpropcod)
               + (cria ? QStringLiteral(": a cesta não foi criada: ")
                       : QStringLiteral(": a cesta de referência não foi atualizada: "))
               + e.message();
    }
}

ResultadoAprovacaoCesta AprovaPropostasCesta(const QList<QPair<int, int>> &marcadas)
{
    ResultadoAprovacaoCesta r;
    for (const auto &m : marcadas) {
        // The counter grows for every marked proposal, including those that fail later.
        ++r.aprovadas;
        if (!AprovaStatusProposta(m.first, QStringLiteral("UPDATE-APROVACAO PROPOSTA"))) {
            r.falhas << QStringLiteral("Proposta ") + QString::number(m.first) + QStringLiteral(": ")
                            + PropostaJaAprovada();
            continue;
        }
        const QString falha = CestaDaAprovacao(m.first);
        if (!falha.isEmpty()) {
            r.falhas << falha;
            continue;
        }
        // A quantity of zero or less skips the production order, so GeraOrdemProducaoProposta's
        // own zero check is never reached from here.
        if (m.second <= 0)
            continue;
        try {
            GeraOrdemProducaoProposta(m.first, m.second);
        } catch (const BaseException &e) {
            r.falhas << QStringLiteral("Proposta ") + QString::number(m.first)
                            + QStringLiteral(": a ordem de produção não foi gerada: ") + e.message();
        }
    }
    return r;
}

} // namespace kv
