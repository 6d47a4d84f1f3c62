/*
 * Supplies the stock side of invoicing. Small readers take a column from a query by name.
 * ListaLotesFaturamento hands out batch withdrawals and remembers in m_lotes what each batch has
 * left across calls. ConverteEmbalagens rewrites order lines into another packaging and stores the
 * first values in the pvi_orig columns. LiberaReservasNaoAtendidas passes the orders with
 * uncarried lines to a server function. Both free functions paste `condicao` between "join ... on
 * " and "pvempparcod = ", so it must be empty or end in a connective such as " and ".
 */
#include "invoicing/run/EstoqueFaturamento.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

namespace estoquefaturamento {

using kv::Decimal;

Decimal dec(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsDecimal();
}

int inteiro(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsInteger();
}

QVariant valor(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->Value();
}

// Quantities and unit values keep four decimals, halves to even.
Decimal quatro(const Decimal &v)
{
    // For example, 1.23455 becomes 1.2346 and 1.23445 becomes 1.2344.
    return v.round(4, kv::Rounding::HalfEven);
}

}  // namespace estoquefaturamento

namespace kv {

// Takes stock from the company's batches of the product that still have stock, earliest expiry
// first and then by number, locking the rows read, until the need is met. A batch already seen
// keeps the balance left by earlier calls rather than the database's, so successive lines never
// take the same stock twice. Example: a need of 10 with batch A at 6 and B at 8 gives A 6 and B 4,
// leaving B 4 for the next call. If stock runs short, the list simply covers less than the need.
std::vector<RetiradaLote> ListaLotesFaturamento::Aloca(int produto, int empresa, const Decimal &necessidade)
{
    using namespace estoquefaturamento;
    std::vector<RetiradaLote> retiradas;
    const auto q = AbreConsulta(QStringLiteral("select * from lote where ltprocod=:0 and ltempparcod=:1  and "
                                               "ltestoque>0 order by ltvalidade,ltnumero for update"),
                                QVariantList{produto, empresa});
    Decimal falta = necessidade;
    for (; !q->Eof() && falta > Decimal(); q->Next()) {
        const int id = inteiro(*q, "ltid");
        auto it = m_lotes.find(id);
        if (it == m_lotes.end()) {
            NoLote no;
            no.id = id;
            no.produto = inteiro(*q, "ltprocod");
            no.empresa = inteiro(*q, "ltempparcod");
            no.classificacao = q->FieldByName(QStringLiteral("ltclassificacao"))->AsString();
            no.numero = q->FieldByName(QStringLiteral("ltnumero"))->AsString();
            no.validade = q->FieldByName(QStringLiteral("ltvalidade"))->AsDate();
            no.restante = dec(*q, "ltestoque");
            it = m_lotes.emplace(id, no).first;
        }
        NoLote &no = it->second;
        // A batch used up by earlier calls is skipped even though the database still shows stock
        // for it.
        if (no.restante <= Decimal())
            continue;
        // Takes the smaller of what the batch has left and what is still missing.
        const Decimal toma = no.restante >= falta ? falta : no.restante;
        no.restante -= toma;
        falta -= toma;
        retiradas.push_back({no, toma});
    }
    return retiradas;
}

const NoLote *ListaLotesFaturamento::Lote(int id) const
{
    const auto it = m_lotes.find(id);
    // Null for a batch that no Aloca call has read.
    return it == m_lotes.end() ? nullptr : &it->second;
}

void ConverteEmbalagens(const QString &condicao, int empresa)
{
    using namespace estoquefaturamento;
    const QString emp = QString::number(empresa);
    const auto itens = AbreConsulta(
        QStringLiteral("Select pvipvcod,pvipvempparcod,pviprocod,pviseq,pviqtdeatecar,pvivvate,pviuvessegcod,pviuveun,"
                       "pviuvemult,pviqtde,pviqtdeate,pvivv from pv join pvi on ")
        + condicao + QStringLiteral("pvempparcod = ") + emp
        + QStringLiteral(" and pvvtatecar > 0 and pvcod=pvipvcod and pvempparcod=pvipvempparcod and pviqtdeatecar > 0 "
                         "join uve on pviprocod = uveestprocod and pviuvessegcod = uvessegcod and pvipvempparcod = "
                         "uveestempparcod join est on estprocod=pviprocod and estempparcod=pvipvempparcod Order by "
                         "pvipvcod,pviprocod,pviseq"));
    for (; !itens->Eof(); itens->Next()) {
        const int produto = inteiro(*itens, "pviprocod");
        // The packaging this line's packaging converts to; a missing or non-positive code leaves
        // the line as it is.
        const int destino = RetornaValor(QStringLiteral("select uve_conv_ssegcod from uve where uveestprocod =:0 and "
                                                        "uvessegcod =:1 and uveestempparcod =:2"),
                                         QVariantList{produto, inteiro(*itens, "pviuvessegcod"), empresa})
                                .toInt();
        if (destino <= 0)
            continue;
        const QVariantList alvo = RetornaValor(QStringLiteral("select uvessegcod,uveun,uvemult from uve where "
                                                              "uveestprocod =:0 and uvessegcod =:1 and uveestempparcod "
                                                              "=:2"),
                                               QVariantList{produto, destino, empresa})
                                      .toList();
        // The target packaging row must exist and have a positive code.
        if (alvo.value(0).toInt() <= 0)
            continue;
        Decimal multiplicadorAlvo;
        Decimal::fromVariant(alvo.value(2), &multiplicadorAlvo);
        const Decimal m = dec(*itens, "pviuvemult");
        const Decimal qtde = dec(*itens, "pviqtde"), qtdeAte = dec(*itens, "pviqtdeate");
        const Decimal qtdeCar = dec(*itens, "pviqtdeatecar");
        const Decimal vv = dec(*itens, "pvivv"), vvAte = dec(*itens, "pvivvate");
        // Only a line whose quantities make an exact number of the other
        // packaging at four decimals converts (the server's invoicing asks
        // the same function): the units that leave stock are the units
        // served. The others are invoiced in their own packaging.
        if (RetornaValor(QStringLiteral("select case when f_fat_conversao_exata(:0,:1,:2) and "
                                        "f_fat_conversao_exata(:3,:4,:5) and f_fat_conversao_exata(:6,:7,:8) then 1 "
                                        "else 0 end"),
                          QVariantList{qtde.toVariant(), m.toVariant(), multiplicadorAlvo.toVariant(), qtdeAte.toVariant(),
                                       m.toVariant(), multiplicadorAlvo.toVariant(), qtdeCar.toVariant(), m.toVariant(),
                                       multiplicadorAlvo.toVariant()})
                .toInt()
            != 1)
            continue;
        // Example: 10 units of a packaging with multiplier 6, converted to one with multiplier 12,
        // give 10*6/12 = 5. With unit value 2, v = 10*2/5 = 4, so the line total of 20 is kept.
        const Decimal q = quatro(qtde.multiply(m).divide(multiplicadorAlvo));
        const Decimal qa = quatro(qtdeAte.multiply(m).divide(multiplicadorAlvo));
        const Decimal qc = quatro(qtdeCar.multiply(m).divide(multiplicadorAlvo));
        const Decimal v = quatro(qtde.multiply(vv).divide(q));
        const Decimal va = quatro(qtdeAte.multiply(vvAte).divide(qa));
        // The original packaging, quantities and values go into the pvi_orig columns in the same
        // statement that overwrites them. The row is found by company, order, product and
        // sequence.
        ExecutaSQL(QStringLiteral("update pvi set pvi_orig_uvessegcod=:0, pvi_orig_uveun=:1, pvi_orig_uvemult=:2, "
                                  "pvi_orig_qtde=:3, pvi_orig_qtdeate=:4, pvi_orig_qtdeatecar=:5, pvi_orig_vv=:6, "
                                  "pvi_orig_vvate=:7, pviuvessegcod=:8, pviuveun=:9, pviuvemult=:10, pviqtde=:11, "
                                  "pviqtdeate=:12, pviqtdeatecar=:13, pvivv=:14, pvivvate=:15 where pvipvempparcod =:16 "
                                  "and pvipvcod =:17 and pviprocod=:18 and pviseq=:19"),
                   QVariantList{valor(*itens, "pviuvessegcod"), valor(*itens, "pviuveun"), m.toVariant(),
                                qtde.toVariant(), qtdeAte.toVariant(), qtdeCar.toVariant(), vv.toVariant(),
                                vvAte.toVariant(), alvo.value(0), alvo.value(1), multiplicadorAlvo.toVariant(),
                                q.toVariant(), qa.toVariant(), qc.toVariant(), v.toVariant(), va.toVariant(), empresa,
                                inteiro(*itens, "pvipvcod"), produto, inteiro(*itens, "pviseq")});
    }
}

void LiberaReservasNaoAtendidas(const QString &condicao, int empresa)
{
    // The selection's orders with a line not carried; the server's one rule
    // decides which lines give what to divergence, so that the reservation
    // it leaves is the one its recount counts.
    const auto pedidos = AbreConsulta(
        QStringLiteral("Select distinct pvcod from pvi join pv on ") + condicao + QStringLiteral("pvempparcod = ")
        + QString::number(empresa)
        + QStringLiteral(" and pvipvcod = pvcod and pvipvempparcod = pvempparcod and ((pviqtdeatecar = 0)or(pviqtdeatecar "
                         "is null)) order by pvcod"));
    // Each order appears once because of "distinct"; with no orders found, the server function is
    // not called.
    QStringList codigos;
    for (; !pedidos->Eof(); pedidos->Next())
        codigos << QString::number(pedidos->Fields()[0]->AsInteger());
    if (codigos.isEmpty())
        return;
    // The codes are sent as an array literal, for example orders 12 and 40 as '{12,40}', which the
    // server casts to integer[].
    ExecutaSQL(QStringLiteral("select f_reserva_para_divergencia(:0, cast(:1 as integer[]))"),
               QVariantList{empresa, QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')});
}

} // namespace kv
