/*
 * Turns a stored invoice into fiscal coupon items and sells them through TRURoECF. MontaCupomNota
 * reads each invoice line and validates it. It compares the line value with the item total the
 * printer would compute through TotalItemECF and stores the gap as a surcharge or discount. It
 * then checks that the lines add up to the invoice value. VendeItensCupomNota sends the built
 * items in order, so every error from the build step comes before any sale.
 */
#include "ecf/component/CupomNota.h"

#include "core/SqlHelpers.h"
#include "ecf/component/TRURoECF.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

namespace {

QString texto(TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

kv::Decimal valorCampo(TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QString reais(const kv::Decimal &v)
{
    return v.format(u"#,##0.00");
}

} // namespace

QString NomeNotaCupom(const QString &nfnum, int nfcod)
{
    return QStringLiteral("Nota %1 (código %2)").arg(nfnum).arg(nfcod);
}

// Repeats VendeItem's rounding and quantity adjustment, then rounds or truncates to cents as
// Arredonda says. For example, 3 x 0.345 = 1.035 gives 1.04 rounded half-even and 1.03 truncated.
kv::Decimal TotalItemECF(TRURoECF &ecf, kv::Decimal qtde, kv::Decimal unitario)
{
    qtde = qtde.round(ecf.DecimaisQtd(), kv::Rounding::HalfEven);
    unitario = unitario.round(ecf.DecimaisPreco(), kv::Rounding::HalfEven);
    const bool arredonda = ecf.Arredonda();
    if (ecf.Driver().ArredondaPorQtd && !arredonda)
        qtde = TRURoECF::ArredondarPorQtd(qtde, unitario, ecf.DecimaisQtd());
    const kv::Decimal bruto = qtde.multiply(unitario);
    return arredonda ? bruto.round(2, kv::Rounding::HalfEven) : bruto.truncate(2);
}

CupomNota MontaCupomNota(TRURoECF &ecf, int nfcod, const kv::Decimal &nfvl, const QString &nomeNota)
{
    // Every line of the invoice: a product without a stock row of the
    // company is sold all the same.
    const auto q = AbreConsulta(
        QStringLiteral("select nfiseq, nfiprocod, prodes, nfiuveun, nfiqtde, "
                       "coalesce(nfivlunit, round(nfivl / nullif(nfiqtde, 0), 4)) as unitario, "
                       "coalesce(nfivl, round(nfiqtde * nfivlunit, 2)) - coalesce(nfivldesc, 0) as valor, "
                       "nfialiqicms, nficstcod "
                       "from nfi left join pro on procod = nfiprocod "
                       "where nfinfcod = :0 order by nfiseq, nfiprocod"),
        nfcod);
    // Per the query, the unit price falls back to value divided by quantity, to 4 places. The
    // value falls back to quantity times unit and is net of the line discount.
    CupomNota cupom;
    for (q->First(); !q->Eof(); q->Next()) {
        ItemCupomNota i;
        i.codigo = texto(*q, "nfiprocod");
        i.descricao = texto(*q, "prodes");
        i.unidade = texto(*q, "nfiuveun");
        i.aliquotaICMS = valorCampo(*q, "nfialiqicms");
        i.cst = texto(*q, "nficstcod");
        i.qtde = valorCampo(*q, "nfiqtde");
        i.unitario = valorCampo(*q, "unitario");
        i.valor = valorCampo(*q, "valor").round(2, kv::Rounding::HalfEven);
        const QString item = QStringLiteral("%1: o item %2 - %3").arg(nomeNota, i.codigo, i.descricao);
        // A null description means the left join found no product.
        if (q->FieldByName(QStringLiteral("prodes"))->IsNull())
            throw Exception(QStringLiteral("%1: o produto %2 não está cadastrado.").arg(nomeNota, i.codigo));
        if (i.qtde.round(ecf.DecimaisQtd(), kv::Rounding::HalfEven) <= kv::Decimal()
            || i.unitario.round(ecf.DecimaisPreco(), kv::Rounding::HalfEven) <= kv::Decimal())
            throw Exception(item + QStringLiteral(" não tem quantidade ou preço para o cupom."));
        if (i.valor <= kv::Decimal())
            throw Exception(item + QStringLiteral(" não tem valor para o cupom."));
        const kv::Decimal total = TotalItemECF(ecf, i.qtde, i.unitario);
        // The gap is kept unsigned, and the flag carries its sign. For example, value 1.05 against
        // a printer total of 1.03 gives A with 0.02.
        i.ajuste = (i.valor - total).abs();
        i.descontoAcrescimo = i.valor > total ? QStringLiteral("A") : QStringLiteral("D");
        cupom.total += i.valor;
        cupom.itens.push_back(i);
    }
    if (cupom.itens.isEmpty())
        throw Exception(nomeNota + QStringLiteral(": a nota não tem itens para o cupom."));
    // The items must add up to the invoice value to the cent, or nothing is printed.
    if (cupom.total != nfvl.round(2, kv::Rounding::HalfEven))
        throw Exception(QStringLiteral("%1: o cupom somaria %2 e a nota vale %3 (diferença de %4). O cupom não foi "
                                       "impresso.")
                            .arg(nomeNota, reais(cupom.total), reais(nfvl), reais((nfvl - cupom.total).abs())));
    return cupom;
}

// A zero adjustment is sent with the % type and value 0. The department is always -1.
void VendeItensCupomNota(TRURoECF &ecf, const CupomNota &cupom)
{
    // A line already at its value is sold as a plain one.
    for (const ItemCupomNota &i : cupom.itens)
        ecf.VendeItem(i.codigo, i.descricao, i.aliquota, i.qtde, i.unitario, i.ajuste, i.unidade,
                      i.ajuste.isZero() ? QStringLiteral("%") : QStringLiteral("$"), i.descontoAcrescimo, -1);
}

} // namespace kv
