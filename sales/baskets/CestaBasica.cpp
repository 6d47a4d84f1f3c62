/*
 * Validates, saves and deletes basket products, each a product whose composition lives in cbi.
 * GravaCesta checks the items before any transaction. Inside TransacaoCesta it either creates the
 * product's register rows from the company's confcb configuration or locks and renames an existing
 * basket, then rewrites the composition by product key. ExcluiCesta removes the same rows under
 * the basket's lock unless CestaEmUso finds a reference. The optional loaded composition lets a
 * save refuse when another user changed the items in between.
 */
#include "sales/baskets/CestaBasica.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/TransacaoCesta.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace kv {

namespace {

// Only its address matters: every transaction in this file passes it to TransacaoCesta.
const int donoCesta = 0;

// Returns 0 when Decimal::fromVariant refuses the value, so a configuration column that does not
// read as a number gives code 0.
int cbInteiro(const QVariant &v)
{
    Decimal d;
    return Decimal::fromVariant(v, &d) ? d.toInt() : 0;
}

// "1,5" is no whole number: the composition counts whole units.
bool cbInteiroNaoNulo(const QString &texto, int *valor)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    // Zero and unparsable text are refused alike, and *valor is written only on success.
    if (!ok || v == 0)
        return false;
    if (valor)
        *valor = v;
    return true;
}

// The product codes of a composition as an array literal, bound as one value.
QString cbListaProdutos(const QList<ItemCesta> &itens)
{
    QStringList codigos;
    for (const ItemCesta &i : itens)
        codigos << QString::number(i.produto);
    // For example, products 12 and 40 give "{12,40}", which the statements cast to integer[].
    return QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A basket's composition as stored.
QList<ItemCesta> cbComposicao(int procod)
{
    QList<ItemCesta> itens;
    auto q = AbreConsulta(QStringLiteral("select cbiitemprocod, cbiqtde from cbi where cbicbprocod=:0"), procod);
    for (q->First(); !q->Eof(); q->Next())
        itens << ItemCesta{q->Fields()[0]->AsInteger(), q->Fields()[1]->AsDecimal()};
    return itens;
}

// Lines are ordered by product and are equal when both product and quantity match.
bool cbMesmaComposicao(const QList<ItemCesta> &a, const QList<ItemCesta> &b)
{
    return MesmasLinhasCesta(
        a, b, [](const ItemCesta &x, const ItemCesta &y) { return x.produto < y.produto; },
        [](const ItemCesta &x, const ItemCesta &y) { return x.produto == y.produto && x.qtde == y.qtde; });
}

} // namespace

// Returns the message of the first refused field, or empty. *produto may already be set when the
// quantity is then refused, and *lida is set only when both pass.
QString RecusaItemCesta(const QString &codigo, const QString &qtde, int *produto, Decimal *lida)
{
    if (!cbInteiroNaoNulo(codigo, produto))
        return QStringLiteral("Informe o produto");
    int q = 0;
    if (!cbInteiroNaoNulo(qtde, &q))
        return QStringLiteral("Informe a Qtde que compoe o produto");
    if (lida)
        *lida = Decimal(q);
    return QString();
}

// Returns one row of 25 columns in the order GravaCesta reads by index: 1-5 classify the product,
// 6-9 fill its register, 10-13 the packaging, 14-15 and 17-18 the stock row, and 16 the supplier.
QVariantList LeConfCesta(int empresa)
{
    return RetornaValor(
               QStringLiteral(
                   "select confcbempparcod, confcbprodepcod, confcbprosecpcod, confcbprocatcod, confcbproscatcod, "
                   "confcbpromarcascod, confcbproemb, confcbproun, confcbproembmaster, confcbproncm, confcbuvedes, "
                   "confcbuveun, confcbuvemult, confcbuvedivunit, confcbestappcod, confcbestcecod, "
                   "contcbfpeforparcod, contcbestdispven, contcbestdispfv, contcbprecolpcod, contcbprecodisp, "
                   "contcbprecoperccom, contcbprecomargideal, contcbprecodesc, contcbprecoaum "
                   "from confcb where confcbempparcod=:0"),
               empresa)
        .toList();
}

QString CestaAlteradaPorOutro()
{
    return QStringLiteral("A composição desta cesta foi alterada por outro usuário desde que foi carregada: nada foi "
                          "gravado. Busque a cesta novamente.");
}

int GravaCesta(int procod, const QString &descricao, const QList<ItemCesta> &itens,
               const std::optional<QList<ItemCesta>> &lidos)
{
    // Checks that need no database run before the transaction opens. A duplicate product and a
    // non-positive or fractional quantity get the screen's own messages.
    if (itens.isEmpty())
        throw Exception(QStringLiteral("Cesta não possui itens!"));
    if (descricao.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe a descrição da cesta básica!"));
    QSet<int> vistos;
    for (const ItemCesta &i : itens) {
        if (i.produto <= 0 || vistos.contains(i.produto))
            throw Exception(QStringLiteral("Informe o produto"));
        if (i.qtde <= Decimal(0) || i.qtde.decimals() > 0)
            throw Exception(QStringLiteral("Informe a Qtde que compoe o produto"));
        vistos.insert(i.produto);
    }
    // Everything below is one transaction, so a refusal thrown inside it leaves no partial basket.
    TransacaoCesta(&donoCesta, [&] {
        // A code typed past the screen's lookup that is no product.
        const QString inexistentes =
            RetornaValor(QStringLiteral("select string_agg(cast(i as varchar), ', ' order by i) from "
                                        "unnest(cast(:0 as integer[])) i where not exists (select 1 from pro where "
                                        "procod = i)"),
                         cbListaProdutos(itens))
                .toString();
        // One query names every unknown code, for example "7, 99", instead of failing on the
        // first.
        if (!inexistentes.isEmpty())
            throw Exception(QStringLiteral("Informe o produto\r\nProduto não encontrado: ") + inexistentes);
        // c.value gives an invalid QVariant for a column the row lacks, instead of an out-of-range
        // access.
        const QVariantList c = LeConfCesta(CodigoEmpresa);
        const QVariant usuario = FuncionarioUsuario();
        // procod 0 means a new basket. It takes its code from seq_pro and gets the pro, est, 'P'
        // uve and fpe rows, with weights starting at 0. The supplier's product code is the
        // basket's own code as text.
        if (procod == 0) {
            procod = RetornaValor(QStringLiteral("select nextval ('seq_pro')")).toInt();
            ExecutaSQL(QStringLiteral(
                           "insert into pro (procod, prodes, procadusuparcod, procadhorario, proaltusuparcod, "
                           "proalthorario, proemb, proun, proembmaster, proncm, propesoliq, propesobruto, "
                           "promarcascod, prodeppcod, prosecpcod, procatcod, proscatcod, proobs) "
                           "values (:0, :1, :2, now(), :3, now(), :4, :5, :6, :7, 0, 0, :8, :9, :10, :11, :12, '')"),
                       QVariantList{procod, descricao, usuario, usuario, c.value(6), c.value(7), cbInteiro(c.value(8)),
                                    c.value(9), cbInteiro(c.value(5)), cbInteiro(c.value(1)), cbInteiro(c.value(2)),
                                    cbInteiro(c.value(3)), cbInteiro(c.value(4))});
            ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estappcod, estcecod, estdispven, "
                                      "estdispfv) values (:0, :1, :2, :3, :4, :5)"),
                       QVariantList{CodigoEmpresa, procod, cbInteiro(c.value(14)), cbInteiro(c.value(15)), c.value(17),
                                    c.value(18)});
            const int uvecod = RetornaValor(QStringLiteral("select nextval ('uve_uvecod_seq')")).toInt();
            ExecutaSQL(QStringLiteral("insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, "
                                      "uvedivunit, uvevolume, uvepercdifpreco, uvedispven, uvedispfv) "
                                      "values (:0, 'P', :1, :2, :3, :4, :5, 1, 0, 'S', 'S')"),
                       QVariantList{uvecod, procod, c.value(10), c.value(11), cbInteiro(c.value(12)),
                                    cbInteiro(c.value(13))});
            ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
                                      "fpecodproforn) values (:0, :1, :2, 'P', 1, :3)"),
                       QVariantList{CodigoEmpresa, procod, cbInteiro(c.value(16)), QString::number(procod)});
        } else {
            // The row lock serializes saves and deletions of the same basket, so the composition
            // compared next cannot change before this transaction ends.
            if (!ExisteRegistro(QStringLiteral("select procod from pro where procod=:0 for update"), procod))
                throw Exception(QStringLiteral("Cesta não encontrada: foi excluída por outro usuário."));
            // The composition is written whole: over items another
            // workstation changed since the load it would undo that.
            if (lidos && !cbMesmaComposicao(cbComposicao(procod), *lidos))
                throw Exception(CestaAlteradaPorOutro());
            // Only the description and the changing user are updated. The rows created from the
            // configuration stay as they were.
            ExecutaSQL(QStringLiteral("update pro set prodes=:0, proaltusuparcod=:1, proalthorario=now() "
                                      "where procod=:2"),
                       QVariantList{descricao, usuario, procod});
        }
        // The composition by key: what left the list goes, the rest is
        // written as it is now.
        ExecutaSQL(QStringLiteral("delete from cbi where cbicbprocod=:0 and cbiitemprocod <> all (cast(:1 as integer[]))"),
                   QVariantList{procod, cbListaProdutos(itens)});
        // The upsert relies on a unique key on (cbicbprocod, cbiitemprocod); items that are kept
        // get the new quantity.
        for (const ItemCesta &i : itens)
            ExecutaSQL(QStringLiteral("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (:0, :1, :2) "
                                      "on conflict (cbicbprocod, cbiitemprocod) do update set cbiqtde = excluded.cbiqtde"),
                       QVariantList{procod, i.produto, i.qtde.toVariant()});
    });
    // Returns the new code for a creation and the same code for an update.
    return procod;
}

bool CestaEmUso(int procod)
{
    // A reference from an order item, a basket order item, a production order item or a proposal
    // blocks deletion. limit 1 stops at the first match across the union.
    return ExisteRegistro(QStringLiteral("select 1 from pvi where pvicbprocod=:0 "
                                         "union all select 1 from pvicb where pviprocod=:1 "
                                         "union all select 1 from opi where opiprocod=:2 "
                                         "union all select 1 from cbprop where cbpropcbprocod=:3 limit 1"),
                          QVariantList{procod, procod, procod, procod});
}

QString RecusaExclusaoCesta()
{
    return QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Pedido de Venda!");
}

QString ExcluiCesta(int procod)
{
    QString recusa;
    // recusa is set inside the transaction and returned after it. A basket already gone returns
    // empty, as does a successful deletion.
    TransacaoCesta(&donoCesta, [&] {
        // Under the basket's lock: an order saved meanwhile is seen here.
        if (!ExisteRegistro(QStringLiteral("select procod from pro where procod=:0 for update"), procod))
            return;
        if (CestaEmUso(procod)) {
            recusa = RecusaExclusaoCesta();
            return;
        }
        // Dependent rows are deleted before pro itself.
        ExecutaSQL(QStringLiteral("delete from cbi where cbicbprocod=:0"), procod);
        ExecutaSQL(QStringLiteral("delete from fpe where fpeprocod=:0"), procod);
        ExecutaSQL(QStringLiteral("delete from uve where uveprocod=:0"), procod);
        ExecutaSQL(QStringLiteral("delete from est where estprocod=:0"), procod);
        ExecutaSQL(QStringLiteral("delete from pro where procod=:0"), procod);
    });
    return recusa;
}

} // namespace kv
