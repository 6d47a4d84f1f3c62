/*
 * Builds the SQL of the purchase suggestion. A base select of stock, supplier data and monthly
 * sales per product is wrapped in an outer select that derives the ideal, suggested and excess
 * quantities, both in stock units and in the supplier's units, and is then filtered and ordered.
 * Values enter as single-letter {X} markers, which a final pass replaces in text order with
 * parameters through ParametroSQL. The file also holds the query of open orders awaiting a product
 * and the product lookup limited to one supplier's products.
 */
#include "purchasing/orders/SugestaoCompra.h"

#include "core/SqlHelpers.h"
#include "registers/RotinasCadastros.h"

#include <QRegularExpression>
#include <QList>

#include <QStringList>

namespace sugestaocompra {

// The base select: the stock view with the lead time and safety margin of
// the product's principal supplier, the order supplier's products and the
// sales of the current and the three previous months, summed per listed
// product from its own invoice lines. {E} company, {F} supplier, {TIPOS}
// the supplier kinds.
const char *const kBase = R"(select e.est_pro_cod, e.est_pro_des, e.est_uve_cod,
       cast(cast(coalesce(f.fpemult, 1) as integer) || ' X ' || coalesce(e.est_uve_des, '') as varchar(40)) as
         est_uve_des,
       e.est_uve_un, e.est_dtultentr, e.est_qtultentr, e.est_vlultentr,
       to_char(m.ini3, 'TMMon') as des_mes_ant3, coalesce(v.qtant3, 0) as qtant3,
       to_char(m.ini2, 'TMMon') as des_mes_ant2, coalesce(v.qtant2, 0) as qtant2,
       to_char(m.ini1, 'TMMon') as des_mes_ant1, coalesce(v.qtant1, 0) as qtant1,
       to_char(m.ini0, 'TMMon') as des_mes_atual, coalesce(v.qtatual, 0) as qtatual,
       e.est_qt, e.est_qtdisp, e.est_girodia, e.est_duracao, e.est_duracaodisp,
       case when e.est_qtmin > 0 then e.est_qtmin else coalesce(n.forpze * e.est_girodia, 0) end as est_qtmin,
       coalesce(e.est_qtcompra, 0) as est_qtcompra, e.est_aprovcredicms, e.est_custoreal, e.est_custocompra,
       n.forpze, n.formargsegest, case when f.fpemult > 0 then f.fpemult else 1 end as fpemult, f.fpecodproforn
  from sd.vw_est e
  join fpe f on f.fpeprocod = e.est_pro_cod and f.fpeempparcod = e.est_emp_cod and f.fpeforparcod = {F}
             and f.fpetipo in ({TIPOS})
  left join forn n on n.forparcod = e.est_forn_cod
  cross join (select date_trunc('month', cast(now() as date)) as ini0,
                     date_trunc('month', cast(now() as date)) - interval '1 month' as ini1,
                     date_trunc('month', cast(now() as date)) - interval '2 month' as ini2,
                     date_trunc('month', cast(now() as date)) - interval '3 month' as ini3) m
  left join lateral (select sum(case when s.fat_nf_dtemi < m.ini2 then s.fat_qtmult else 0 end) as qtant3,
                            sum(case when s.fat_nf_dtemi >= m.ini2 and s.fat_nf_dtemi < m.ini1
                                     then s.fat_qtmult else 0 end) as qtant2,
                            sum(case when s.fat_nf_dtemi >= m.ini1 and s.fat_nf_dtemi < m.ini0
                                     then s.fat_qtmult else 0 end) as qtant1,
                            sum(case when s.fat_nf_dtemi >= m.ini0 then s.fat_qtmult else 0 end) as qtatual
                       from sd.vw_fat s
                      where s.fat_pro_cod = e.est_pro_cod and s.fat_emp_cod = {E}
                        and s.fat_nf_sta <> 'EX' and s.fat_opnftipo_cod in ('VE', 'VI', 'VV')
                        and s.fat_nf_dtemi >= m.ini3 and cast(s.fat_nf_dtemi as date) <= cast(now() as date)) v
         on true
 where e.est_foralinha = 'N' and e.est_emp_cod = {E} and f.fpeforparcod = {F})";

} // namespace sugestaocompra

namespace kv {

// Open orders ('AA') of company :0 that hold product :1, where qtde is the line's quantity times
// its unit multiple, for example 3 × 12 = 36.
const char *const kSQLPedidosAChegar =
    "select pccod,pcvltotal,pcforparcod,pardes,pcdtprog ,pciqtde,pciuvemult,(pciqtde * pciuvemult) as qtde from pc "
    "join par on parcod = pcforparcod join pci on pcipccod = pccod and pcipcempparcod = pcempparcod where "
    "pcempparcod = :0 and pciprocod = :1 and pcsta = 'AA'";

ConsultaSugestao SQLSugestaoCompra(const FiltroSugestao &filtro)
{
    using T = TipoFornecedorSugestao;
    // Principal gives 'P', Alternativo gives 'A', and both give 'P', 'A'. This list fills {TIPOS}
    // as plain text before the marker pass, whose pattern only takes single letters.
    QString tipos;
    switch (filtro.tipoFornecedor) {
    case T::Principal:
        tipos = QStringLiteral("'P'");
        break;
    case T::Alternativo:
        tipos = QStringLiteral("'A'");
        break;
    case T::PrincipalAlternativo:
        tipos = QStringLiteral("'P', 'A'");
        break;
    }
    QString interna = QString::fromUtf8(sugestaocompra::kBase).replace(QStringLiteral("{TIPOS}"), tipos);
    const QString busca = filtro.busca.trimmed();
    // A blank or spaces-only search adds no condition. Otherwise the same pattern is tested
    // against the code (as text), the description and the unit description, and each of the three
    // {B} markers is bound on its own.
    if (!busca.isEmpty())
        interna += QStringLiteral(" and (cast(e.est_pro_cod as varchar(20)) like {B} or e.est_pro_des like {B} or "
                                  "e.est_uve_des like {B})");
    // A code of 0 or less is not filtered. Each chosen code adds " = {C}" and is pushed to
    // filtrados in the same order, so the marker pass hands the values out in the order the
    // conditions appear.
    const std::pair<int, const char *> codigos[] = {{filtro.departamento, "e.est_depp_cod"},
                                                    {filtro.secao, "e.est_secp_cod"},
                                                    {filtro.categoria, "e.est_cat_cod"},
                                                    {filtro.subcategoria, "e.est_scat_cod"},
                                                    {filtro.produto, "e.est_pro_cod"}};
    QList<int> filtrados;
    for (const auto &[codigo, coluna] : codigos)
        if (codigo > 0) {
            interna += QStringLiteral(" and %1 = {C}").arg(QLatin1String(coluna));
            filtrados << codigo;
        }

    // qtideal is the minimum (f_arredonda to 0 places) plus the safety days times the daily
    // turnover. When est_qtmin is 0, the base already used lead time × turnover as the minimum.
    // Ideal minus available stock minus stock on order gives qtsug when positive and qtexesso when
    // negative. Example: minimum 10, margin 2, turnover 3 give an ideal of 16; available 5 and on
    // order 4 leave 16 − 5 − 4 = 7 suggested. The for_ columns repeat this divided by fpemult,
    // which the base sets to 1 when it is not positive. presente marks products already in the
    // order.
    QString sql = QStringLiteral(R"(select distinct * from (
select case when b.est_pro_cod = any(cast({P} as integer[])) then 'S' else ' ' end as presente, b.*,
       s.qtideal, s.qtsug, s.qtexesso,
       f_arredonda(b.qtant3 / b.fpemult, 4) as for_qtant3, f_arredonda(b.qtant2 / b.fpemult, 4) as for_qtant2,
       f_arredonda(b.qtant1 / b.fpemult, 4) as for_qtant1, f_arredonda(b.qtatual / b.fpemult, 4) as for_qtatual,
       f_arredonda(b.est_girodia / b.fpemult, 4) as for_est_girodia,
       fs.for_est_qtdisp, f_arredonda(b.est_qtmin / b.fpemult, 0) as for_est_qtmin, fs.for_qtideal,
       fs.for_est_qtcompra, f_arredonda(b.est_qtultentr / b.fpemult, 4) as for_est_qtultentr,
       f_arredonda(b.est_vlultentr * b.fpemult, 4) as for_est_vlultentr,
       f_arredonda(b.est_custocompra * b.fpemult, 4) as for_est_custocompra,
       case when fs.falta > 0 then f_arredonda(fs.falta, 0) else 0 end as for_qtsug,
       case when fs.falta < 0 then -fs.falta else 0 end as for_qtexesso
  from ()") + interna + QStringLiteral(R"() b
  cross join lateral (select f_arredonda(b.est_qtmin, 0) + coalesce(b.formargsegest * b.est_girodia, 0) as qtideal) i
  cross join lateral (select i.qtideal,
                             case when i.qtideal - coalesce(b.est_qtdisp, 0) - b.est_qtcompra > 0
                                  then f_arredonda(i.qtideal - coalesce(b.est_qtdisp, 0) - b.est_qtcompra, 0)
                                  else 0 end as qtsug,
                             case when i.qtideal - coalesce(b.est_qtdisp, 0) - b.est_qtcompra < 0
                                  then -(i.qtideal - coalesce(b.est_qtdisp, 0) - b.est_qtcompra)
                                  else 0 end as qtexesso) s
  cross join lateral (select f_arredonda((b.est_qtmin + coalesce(b.formargsegest * b.est_girodia, 0)) / b.fpemult, 0)
                               as for_qtideal,
                             f_arredonda(coalesce(b.est_qtdisp, 0) / b.fpemult, 4) as for_est_qtdisp,
                             f_arredonda(b.est_qtcompra / b.fpemult, 4) as for_est_qtcompra) fq
  cross join lateral (select fq.*, fq.for_qtideal - fq.for_est_qtdisp - fq.for_est_qtcompra as falta) fs
) lista where 1 = 1)");
    // These filters test the floor of the supplier-unit quantity, so an excess of 0.5 units, for
    // example, is left out.
    switch (filtro.condicao) {
    case CondicaoSugestao::ComSugestao:
        sql += QStringLiteral(" and floor(for_qtsug) > 0 ");
        break;
    case CondicaoSugestao::ComExcesso:
        sql += QStringLiteral(" and floor(for_qtexesso) > 0 ");
        break;
    case CondicaoSugestao::Todos:
        break;
    }
    // Both are appended as given, between the fixed conditions and the ordering.
    sql += filtro.condicaoMinimo;
    sql += filtro.condicaoSugestao;
    // The empty "Ordem" orders nothing, "Decrescente" or not.
    static const char *const ordens[] = {" order by est_pro_cod", " order by est_pro_des", " order by est_girodia", ""};
    // Indexed by int(filtro.ordem): 0 orders by code, 1 by description, 2 by daily turnover, and 3
    // gives no ordering.
    const QString ordem = QString::fromLatin1(ordens[int(filtro.ordem)]);
    if (!ordem.isEmpty())
        sql += ordem + (filtro.decrescente ? QStringLiteral(" desc") : QString());

    // The markers numbered in the order they appear, each with its value.
    ConsultaSugestao c;
    // Example: a produtosPedido of "0, 12, 15" becomes "{0,12,15}", an array literal for the
    // integer[] cast behind presente.
    const QString lista = QStringLiteral("{") + QString(filtro.produtosPedido).remove(u' ') + QStringLiteral("}");
    // The trimmed search between % wildcards, after EscapaLike, so it matches anywhere in the
    // text.
    const QString padrao = QStringLiteral("%") + EscapaLike(busca) + QStringLiteral("%");
    static const QRegularExpression marca(QStringLiteral("\\{([A-Z])\\}"));
    int proximoCodigo = 0;
    QString saida;
    qsizetype inicio = 0;
    // Copies the text between markers and puts ParametroSQL's result in place of each one, in
    // order of appearance. {E} and {F} occur more than once and take a value at each place.
    for (auto it = marca.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        saida += sql.mid(inicio, m.capturedStart() - inicio);
        inicio = m.capturedEnd();
        QVariant valor;
        switch (m.captured(1).at(0).unicode()) {
        case u'E':
            valor = filtro.empresa;
            break;
        case u'F':
            valor = filtro.fornecedor;
            break;
        case u'P':
            valor = lista;
            break;
        case u'B':
            valor = padrao;
            break;
        default:
            // The {C} markers take the filtered codes in the same order they were pushed.
            valor = filtrados.value(proximoCodigo++);
            break;
        }
        saida += ParametroSQL(c.valores, valor);
    }
    c.sql = saida + sql.mid(inicio);
    return c;
}

// Lists the products the supplier has in fpe or fae for the company (the union drops duplicates),
// keeping only those with an est row for that company. The first query gives the description of
// code :0. The second searches by the code as text with like :0, ordered by code.
TProvedorSQL ProvedorProdutoFornecedor(int fornecedor, int empresa)
{
    // Both codes are the screen's numbers, never typed text.
    const QString base = QStringLiteral("Select procod,prodes,proref from pro join ( select fpeprocod from fpe where "
                                        "fpeforparcod=%1 and fpeempparcod=%2 union select faeprocod from fae where "
                                        "faeforparcod=%1 and faeempparcod=%2) as produto on produto.fpeprocod=procod "
                                        "join est on estprocod=procod and estempparcod=%2 ")
                             .arg(fornecedor)
                             .arg(empresa);
    return ProvedorSQL(QStringLiteral("select prodes from (") + base + QStringLiteral(") p where procod = :0"),
                       QStringLiteral("select procod as Codigo, prodes as \"Descrição\", proref as Referencia from (")
                           + base
                           + QStringLiteral(") p where cast(procod as varchar(254)) like :0 order by procod"));
}

} // namespace kv
