/*
 * Lists the company's products with stock still pending and releases pending quantities.
 * SqlEstoquePendente builds the listing query from optional filter codes; the caller binds the
 * company to :0. The list form of LiberaEstoquePendente does all the work inside one transaction.
 * It first locks the stock rows of every product, then re-reads each pending figure under lock and
 * checks it. For each item it calls f_insert_estpendmv with the product's first 'P' unit, and the
 * first refused item undoes every earlier one.
 */
#include "stock/EstoquePendente.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "stock/ComandosEstoque.h"

#include <QVariantList>

namespace kv {

// Passed to f_insert_estpendmv with each release, so the posted movements carry this title.
const char *const TituloEstoquePendente = "MANUTENÇÃO DE ESTOQUE PENDENTE [V21.08.12.01]";

// Both figures are formatted with at most four decimals, so the user sees what was counted against
// what remained.
QString RecusaQtdeAcimaPendente(const Decimal &pendente, const Decimal &digitada)
{
    return QStringLiteral("As quantidades não pode ser maior que que as quatidades pendentes do produto.\r\n"
                          "Pendente: ")
        + pendente.format(u"#0.####") + QStringLiteral("\r\nContagem: ") + digitada.format(u"#0.####");
}

QString SqlEstoquePendente(const FiltroEstoquePendente &f)
{
    QString sql = QStringLiteral(
        "select distinct estprocod, uvecod, prodes, uvedes, proref, uvecodbar, uveun, uvemult, cast(0 as numeric "
        "(14,4)) as qtde, estqtdepend from est join pro on estprocod = procod and estempparcod = :0 join uve on "
        "procod = uveprocod and uvetipo = 'P' join marcas on marcascod=promarcascod");
    // The codes are integers of the program, not typed text.
    if (f.fornecedor > 0)
        sql += QStringLiteral(" join fpe on estprocod= fpeprocod and fpeforparcod =") + QString::number(f.fornecedor);
    sql += QStringLiteral(" left join scat on scatcod = proscatcod left join cat on catcod = procatcod left join secp "
                          "on secpcod = prosecpcod left join depp on deppcod = prodeppcod where estempparcod = :0 and "
                          "estqtdepend > 0");
    // A code of zero or less leaves its filter out; a department of 4 appends " and prodeppcod
    // =4".
    const std::pair<int, const char *> filtros[] = {
        {f.departamento, " and prodeppcod ="}, {f.secao, " and prosecpcod ="},   {f.categoria, " and procatcod ="},
        {f.subcategoria, " and proscatcod ="}, {f.marca, " and promarcascod ="}, {f.familia, " and profamcod ="}};
    for (const auto &[codigo, condicao] : filtros)
        if (codigo > 0)
            sql += QString::fromLatin1(condicao) + QString::number(codigo);
    return sql + QStringLiteral(" order by prodes");
}

// A single release goes through the list form, so it gets the same locking and transaction.
void LiberaEstoquePendente(int empresa, int produto, const Decimal &qtde, int usuario)
{
    LiberaEstoquePendente(empresa, QList<LiberacaoPendente>{{produto, qtde}}, usuario);
}

void LiberaEstoquePendente(int empresa, const QList<LiberacaoPendente> &itens, int usuario)
{
    // The list's address identifies this transaction, and the same pointer must reach the confirm
    // or undo call.
    const void *dono = &itens;
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The stock rows in product order, as every writer of several
        // products' stock takes them.
        QList<int> produtos;
        for (const LiberacaoPendente &l : itens)
            produtos << l.produto;
        // Locking every product before any read keeps the order in which rows are taken the same
        // as other multi-product writers.
        TravaEstoqueProdutos(empresa, produtos);
        for (const LiberacaoPendente &l : itens) {
            const auto q = AbreConsulta(QStringLiteral("select estqtdepend from est where estprocod = :0 and "
                                                       "estempparcod = :1 for update"),
                                        QVariantList{l.produto, empresa});
            // A missing stock row or a null pending figure falls back to a default-constructed
            // Decimal.
            const Decimal pendente =
                q->IsEmpty() || q->Fields()[0]->IsNull() ? Decimal() : q->Fields()[0]->AsDecimal();
            // A quantity equal to the pending figure passes: with 5 pending, 5 is released but
            // 5,0001 is refused.
            if (l.qtde > pendente)
                throw Exception(RecusaQtdeAcimaPendente(pendente, l.qtde));
            // The unit with the lowest code among the product's 'P' units supplies the code,
            // description and unit passed below.
            const auto uve = AbreConsulta(QStringLiteral("select uvecod, uvedes, uveun from uve where uveprocod = :0 "
                                                         "and uvetipo = 'P' order by uvecod limit 1"),
                                          l.produto);
            ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 "
                                      "as numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                      "text),cast(:10 as text),:11,:12);"),
                       QVariantList{empresa, l.produto, uve->Fields()[0]->AsInteger(), uve->Fields()[1]->AsString(),
                                    uve->Fields()[2]->AsString(), 1, QStringLiteral("S"), QStringLiteral("GC"),
                                    l.qtde.toVariant(), QString::fromUtf8(TituloEstoquePendente),
                                    QStringLiteral("LANCAMENTO DE MANUTENÇÃO DE ESTOQUE PENDENTE"), 0, usuario});
        }
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // Any failure, including a refusal, rolls back every item already posted before
        // rethrowing.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
