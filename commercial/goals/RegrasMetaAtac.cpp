/*
 * Holds the rules of the four goal kinds of kTipos. A kind number maps to a group kind and an item
 * kind. From those, the code builds the queries that list a goal's groups and its items with their
 * targets, checks and upserts the targets into metai, and builds the analysis query of one row.
 * Each query comes back as a ConsultaAtac, a statement plus values appended through ParametroSQL.
 * The values are bound in the order they are appended, so each placeholder must be created in the
 * order it appears in the text. An unknown kind number throws an Exception from tipoAtac.
 */
#include "commercial/goals/RegrasMetaAtac.h"

#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/TiposMeta.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

namespace kv {

namespace regrasmetaatac {

// A kind's label, and the group and item kinds it is made of.
struct TipoAtac {
    const char *texto;
    quint8 grupo;
    quint8 item;
};

// Indexed by the kind number from 0 to tmaRca, so the entries must follow the order of the tma
// constants, and tmaRca must be the last index.
const TipoAtac kTipos[] = {
    {"Empresa / RCA", tgmEmpresa, timVendedor},
    {"RCA / Distribuição", tgmVendedor, timDistribuicao},
    {"RCA / Categoria", tgmVendedor, timCategoria},
    {"RCA", tgmVendedor, timVendedor},
};

const TipoAtac &tipoAtac(int tipo)
{
    // Guards the table lookup. Every public accessor below that takes a kind goes through here.
    if (tipo < 0 || tipo > tmaRca)
        throw Exception(QStringLiteral("Tipo de meta inválido: %1").arg(tipo));
    return kTipos[tipo];
}

// A target and the message of a target without its kind.
struct AlvoAtac {
    const char *alvo;
    const char *tipo;
    const char *semTipo;
};

// Each target's column, its kind column, and the message shown when the target has a value but no
// kind. ConfereTiposAtac checks them in this order.
const AlvoAtac kAlvos[] = {
    {"metaiobjvl", "metaiobjvltipo", "Informe o tipo do valor."},
    {"metaiobjpospro", "metaiobjposprotipo", "Informe o tipo da P.Produto."},
    {"metaiobjposcli", "metaiobjposclitipo", "Informe o tipo da P.Cliente."},
};

// The operations counted as orders, positivated customers and products, and quarterly sales.
const char *const kVendas = "('VE','VI','VV')";
// The operations whose value counts as billed: the sales above plus three more.
const char *const kFaturados = "('VE','VI','VV','BV','DC','TR')";
// A customer's return is billed back: it lowers what the seller billed.
const char *const kValorFaturado = "sum(case when fat_opnftipo_cod = 'DC' then -fat_vl else fat_vl end)";

} // namespace regrasmetaatac

// The labels in table order, so a label's index in the list is its kind number.
QStringList TiposMetaAtac()
{
    QStringList textos;
    for (const regrasmetaatac::TipoAtac &t : regrasmetaatac::kTipos)
        textos << QString::fromUtf8(t.texto);
    return textos;
}

quint8 GrupoDoTipoAtac(int tipo)
{
    return regrasmetaatac::tipoAtac(tipo).grupo;
}

quint8 ItemDoTipoAtac(int tipo)
{
    return regrasmetaatac::tipoAtac(tipo).item;
}

// Returns the first kind whose group and item labels both match; returns -1 when none does.
int TipoAtacDosRotulos(const QString &grupo, const QString &item)
{
    for (int i = 0; i <= tmaRca; ++i)
        if (TipoGrupoMetaTexto(regrasmetaatac::kTipos[i].grupo) == grupo
            && TipoItemMetaTexto(regrasmetaatac::kTipos[i].item) == item)
            return i;
    return -1;
}

const QStringList &AlvosAtac()
{
    static const QStringList alvos{QStringLiteral("metaiobjvl"), QStringLiteral("metaiobjpospro"),
                                   QStringLiteral("metaiobjposcli")};
    return alvos;
}

// Each target followed by its kind and its prize. SqlItensAtac relies on this order and on every
// kind column ending in "tipo".
const QStringList &ColunasAlvoAtac()
{
    static const QStringList colunas{
        QStringLiteral("metaiobjvl"),     QStringLiteral("metaiobjvltipo"),     QStringLiteral("metaiobjvlpremio"),
        QStringLiteral("metaiobjpospro"), QStringLiteral("metaiobjposprotipo"), QStringLiteral("metaiobjpospropremio"),
        QStringLiteral("metaiobjposcli"), QStringLiteral("metaiobjposclitipo"), QStringLiteral("metaiobjposclipremio")};
    return colunas;
}

ConsultaAtac SqlGruposAtac(int tipo, int empresa)
{
    // A company-and-seller goal has one group, the company itself, bound as :0. The tmaRca kind
    // has one pseudo-group with code 0 covering all companies. The other kinds list each active
    // seller as a group.
    switch (regrasmetaatac::tipoAtac(tipo).grupo) {
    case tgmEmpresa:
        return {QStringLiteral("select parcod as grupocod, pardes as grupodes, 0 as qtdeItem from par where "
                               "parcod = :0"),
                {empresa}};
    default:
        if (tipo == tmaRca)
            return {QStringLiteral("select 0 as grupocod, cast('TODAS AS EMPRESAS' as varchar) as grupodes, 0 as "
                                   "qtdeItem "),
                    {}};
        return {QStringLiteral("select parcod as grupocod, pardes as grupodes, 0 as qtdeItem \nfrom par\njoin rca on "
                               "rcaparcod = parcod \nwhere parsit ='A' order by pardes"),
                {}};
    }
}

ConsultaAtac SqlItensAtac(int tipo, int codigo, int empresa)
{
    // Called only for its check, so an invalid kind throws before any text is built.
    regrasmetaatac::tipoAtac(tipo);
    // A positive code means a stored goal, whose targets are joined from metai; otherwise every
    // target comes out blank.
    const bool armazenada = codigo > 0;
    ConsultaAtac c;
    // Parameters are bound in the order they appear: the select list's
    // company first, then the goal's code and company of the join.
    auto meta = [&] { return ParametroSQL(c.valores, codigo); };
    QString grupo, item, descricao, origem, juncaoMeta, ordem;
    const QString vendedorAtivo = QStringLiteral("join par on rcaparcod = parcod and parsit ='A'");
    switch (tipo) {
    case tmaEmpresaRca:
        // This company value is appended first because the select list comes before the join. The
        // join then appends the code and the company again, giving three values in text order.
        grupo = QStringLiteral("cast(") + ParametroSQL(c.valores, empresa) + QStringLiteral(" as integer)");
        item = QStringLiteral("rcaparcod");
        descricao = QStringLiteral("pardes");
        origem = QStringLiteral("from rca ") + vendedorAtivo;
        if (armazenada) {
            juncaoMeta = QStringLiteral("metai.metaiitemcod = rcaparcod and metai.metaimetacod = ") + meta();
            juncaoMeta += QStringLiteral(" and metai.metaigrupocod = ") + ParametroSQL(c.valores, empresa);
        }
        ordem = QStringLiteral("order by pardes");
        break;
    case tmaRcaDistribuicao:
    case tmaRcaCategoria: {
        const bool distri = tipo == tmaRcaDistribuicao;
        const QString tabela = distri ? QStringLiteral("distri") : QStringLiteral("cat");
        item = distri ? QStringLiteral("distri_cod") : QStringLiteral("catcod");
        const QString texto = distri ? QStringLiteral("distri_des") : QStringLiteral("catdes");
        // Joining rca on 1=1 pairs every distribution or category with every seller. The seller
        // becomes the group, so each seller gets one row per item.
        grupo = QStringLiteral("rcaparcod");
        descricao = QStringLiteral("cast(") + texto + QStringLiteral(" as varchar(100))");
        // The distribution goals keep the targets of every seller, active or
        // not; the screen shows the active ones.
        origem = QStringLiteral("from ") + tabela + QStringLiteral("\njoin rca on 1=1\n")
                 + (distri && armazenada ? QStringLiteral("join par on rcaparcod = parcod") : vendedorAtivo);
        if (armazenada)
            juncaoMeta = QStringLiteral("metai.metaiitemcod = ") + item + QStringLiteral(" and metai.metaimetacod = ")
                         + meta() + QStringLiteral(" and metai.metaigrupocod = rcaparcod");
        // Rows are grouped by seller, then sorted by the item's description.
        ordem = QStringLiteral("order by rcaparcod,") + texto;
        break;
    }
    default:
        // The tmaRca kind stores its targets under group 0, the same group the join below looks
        // for.
        grupo = QStringLiteral("0");
        item = QStringLiteral("rcaparcod");
        descricao = QStringLiteral("pardes");
        origem = QStringLiteral("from rca ") + vendedorAtivo;
        if (armazenada)
            juncaoMeta = QStringLiteral("metai.metaiitemcod = rcaparcod and metai.metaimetacod = ") + meta()
                         + QStringLiteral(" and metai.metaigrupocod = 0");
        ordem = QStringLiteral("order by pardes");
        break;
    }
    QStringList l{QStringLiteral("select ") + grupo + QStringLiteral(" as grupocod, ") + item
                  + QStringLiteral(" as itemcod, ") + descricao + QStringLiteral(" as itemdes,")};
    if (armazenada) {
        QStringList alvos = ColunasAlvoAtac();
        // Qualifies each column with its table, e.g. metaiobjvl becomes metai.metaiobjvl. Every
        // name holds "metai" once, at its start.
        alvos.replaceInStrings(QStringLiteral("metai"), QStringLiteral("metai.metai"));
        l << QStringLiteral("metai.metaigrupocod,") + alvos.join(QLatin1Char(','));
        l << origem << QStringLiteral("left join metai on ") + juncaoMeta;
    } else {
        QStringList vazios;
        for (const QString &coluna : ColunasAlvoAtac())
            vazios << (coluna.endsWith(QLatin1String("tipo")) ? QStringLiteral("cast('' as varchar(1)) as ")
                                                                : QStringLiteral("cast(0 as numeric(14,4)) as "))
                          + coluna;
        l << QStringLiteral("0 as metaigrupocod,") + vazios.join(QLatin1Char(',')) << origem;
    }
    l << ordem;
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

// Throws at the first row with a positive target whose kind is blank. That row stays current, so
// the grid points at it.
void ConfereTiposAtac(TDataSet &itens)
{
    for (itens.First(); !itens.Eof(); itens.Next())
        for (const regrasmetaatac::AlvoAtac &a : regrasmetaatac::kAlvos)
            if (itens.FieldByName(QLatin1String(a.alvo))->AsDecimal() > Decimal(0)
                && itens.FieldByName(QLatin1String(a.tipo))->AsString().trimmed().isEmpty())
                throw Exception(QString::fromUtf8(a.semTipo));
}

void GravaAlvosAtac(TDataSet &itens, int codigo)
{
    // Upserts on the metai primary key, so saving the same goal, group and item again overwrites
    // its targets.
    const QString sql = QStringLiteral(
        "INSERT INTO public.metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl, metaiobjvltipo, "
        "metaiobjvlpremio, metaiobjposprotipo, metaiobjpospro , metaiobjpospropremio, metaiobjposclitipo, "
        "metaiobjposcli, metaiobjposclipremio) VALUES(:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11) "
        "ON CONFLICT ON CONSTRAINT pk_metai DO UPDATE SET metaimetacod = EXCLUDED.metaimetacod, "
        "metaigrupocod = EXCLUDED.metaigrupocod, metaiitemcod = EXCLUDED.metaiitemcod, "
        "metaiobjvl = EXCLUDED.metaiobjvl, metaiobjvltipo = EXCLUDED.metaiobjvltipo, "
        "metaiobjvlpremio = EXCLUDED.metaiobjvlpremio, metaiobjposprotipo = EXCLUDED.metaiobjposprotipo, "
        "metaiobjpospro = EXCLUDED.metaiobjpospro, metaiobjpospropremio = EXCLUDED.metaiobjpospropremio, "
        "metaiobjposclitipo = EXCLUDED.metaiobjposclitipo, metaiobjposcli = EXCLUDED.metaiobjposcli, "
        "metaiobjposclipremio = EXCLUDED.metaiobjposclipremio");
    // The order of the statement's columns: the product positivation's kind
    // comes before its target.
    static const char *const kOrdem[] = {"metaiobjvl",         "metaiobjvltipo",     "metaiobjvlpremio",
                                         "metaiobjposprotipo", "metaiobjpospro",     "metaiobjpospropremio",
                                         "metaiobjposclitipo", "metaiobjposcli",     "metaiobjposclipremio"};
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // Rows that TemAlvo rejects for the three targets are not written, and any stored row for
        // them is left untouched.
        if (!TemAlvo(itens, AlvosAtac()))
            continue;
        // The three key values fill :0 to :2; the nine columns of kOrdem then fill :3 to :11 in
        // the statement's order.
        QVariantList valores{codigo, itens.FieldByName(QStringLiteral("metaigrupocod"))->AsInteger(),
                             itens.FieldByName(QStringLiteral("itemcod"))->AsInteger()};
        for (const char *coluna : kOrdem) {
            const TField *f = itens.FieldByName(QLatin1String(coluna));
            // An empty kind is no kind.
            valores << (f->DataType() == ftString && f->AsString().trimmed().isEmpty() ? QVariant() : f->Value());
        }
        ExecutaSQL(sql, valores);
    }
}

// For the distribution and category kinds the group is the seller and the item is the filter.
// Example: a category row with group 12 and item 5 gives rca 12, categoria 5 and distribuicao 0.
// The other kinds take the seller from the item.
FiltroAnaliseAtac FiltroDaLinhaAtac(int tipo, int grupo, int item, int empresa)
{
    FiltroAnaliseAtac f;
    f.tipo = tipo;
    f.empresa = empresa;
    const bool doGrupo = tipo == tmaRcaDistribuicao || tipo == tmaRcaCategoria;
    f.rca = doGrupo ? grupo : item;
    f.distribuicao = tipo == tmaRcaDistribuicao ? item : 0;
    f.categoria = tipo == tmaRcaCategoria ? item : 0;
    return f;
}

// The main sub-select m holds the period one month before the goal, keyed by distribution,
// category or seller. Onto it are joined the current month (a), the average target (g), the
// quarterly average (t) and the seller's customers (k). Every value is appended as its placeholder
// is written, and these pieces are built in the order they appear in the text.
ConsultaAtac SqlAnaliseAtac(const FiltroAnaliseAtac &f)
{
    ConsultaAtac c;
    QVariantList &v = c.valores;
    auto P = [&v](const QVariant &valor) { return ParametroSQL(v, valor); };
    // The four filters, written anew (with parameters of their own) for
    // every sub-select that uses them.
    auto filtros = [&] {
        QString s;
        // A zero in any filter means no filter. The tmaRca kind ignores the company, matching its
        // all-companies group.
        if (f.tipo != tmaRca && f.empresa != 0)
            s += QStringLiteral(" and fat_emp_cod = ") + P(f.empresa);
        if (f.rca != 0)
            s += QStringLiteral(" and fat_rca_cod = ") + P(f.rca);
        if (f.distribuicao != 0)
            s += QStringLiteral(" and forn_distri_cod = ") + P(f.distribuicao);
        if (f.categoria != 0)
            s += QStringLiteral(" and fat_cat_cod = ") + P(f.categoria);
        return s;
    };
    // Both ends move back by their own offset. With "1 month" and "1 month", the period keeps its
    // length and moves back a whole month.
    auto entre = [&](const QString &coluna, const QDate &de, const char *recuoDe, const QDate &ate,
                     const char *recuoAte) {
        // Start is appended before end, matching their order in the text.
        const QString pDe = P(de);
        const QString pAte = P(ate);
        return QStringLiteral(" and cast(%1 as date) between cast(%2 as date) - interval '%3' and cast(%4 as date) - "
                              "interval '%5'")
            .arg(coluna, pDe, QLatin1String(recuoDe), pAte, QLatin1String(recuoAte));
    };
    QString chave, descricao;
    switch (f.tipo) {
    case tmaRcaDistribuicao:
        chave = QStringLiteral("distri_cod");
        descricao = QStringLiteral("distri_des");
        break;
    case tmaRcaCategoria:
        chave = QStringLiteral("fat_cat_cod");
        descricao = QStringLiteral("fat_cat_des");
        break;
    default:
        chave = QStringLiteral("fat_rca_cod");
        descricao = QStringLiteral("fat_rca_des");
        break;
    }
    const QString vendas = QLatin1String(regrasmetaatac::kVendas);
    // The left joins keep invoices of products without a supplier or distribution, unless a
    // distribution filter is applied.
    const QString base = QStringLiteral(" from sd.vw_fat left join forn on forparcod = fat_forn_cod left join "
                                        "distri on distri_cod = forn_distri_cod ");
    const QString validas = QStringLiteral(" where fat_nf_sta <> 'EX' ");

    QStringList l;
    // Coverage is the previous period's billed value as a percentage of the goal, e.g. 7500
    // against 10000 gives 75.00. It is 0 when there is no goal.
    l << QStringLiteral("select m.chave, m.descricao, m.rca,")
      << QStringLiteral("  coalesce(a.fat_vl_atual, 0) as fat_vl_atual, m.fat_vl, coalesce(g.vl_meta, 0) as vl_meta,")
      << QStringLiteral("  case when coalesce(g.vl_meta, 0) > 0 then f_arredonda(m.fat_vl / g.vl_meta * 100, 2) else 0 "
                        "end as cob_meta,")
      << QStringLiteral("  coalesce(k.qt_cli, 0) as qt_cli, m.qt_cli_pos,");

    // The products on sale to the seller's customers and invoiced lately:
    // one figure for every row.
    QString produtos = QStringLiteral(
        "  (select count(distinct e.estprocod) from est e join pro p on p.procod = e.estprocod"
        " join fpe fp on fp.fpeprocod = e.estprocod and fp.fpeempparcod = e.estempparcod and fp.fpetipo = 'P'"
        " join forn fo on fo.forparcod = fp.fpeforparcod"
        " where e.estdispven = 'S' and coalesce(e.estforalinha, 'N') <> 'S'");
    if (f.tipo != tmaRca && f.empresa != 0)
        produtos += QStringLiteral(" and e.estempparcod = ") + P(f.empresa);
    if (f.categoria != 0)
        produtos += QStringLiteral(" and p.procatcod = ") + P(f.categoria);
    if (f.distribuicao != 0)
        produtos += QStringLiteral(" and fo.forn_distri_cod = ") + P(f.distribuicao);
    produtos += QStringLiteral(
        " and exists (select 1 from preco pr join clilp lp on lp.clilplpcod = pr.precolpcod and lp.clilplpcod > 0"
        " join cli cc on cc.cliparcod = lp.clilpcliparcod join par pc on pc.parcod = cc.cliparcod and pc.parsit = 'A'"
        " where pr.precoprocod = e.estprocod and pr.precodisp = 'S'");
    // A customer counts when the seller is its main seller or linked through clirca. The seller is
    // appended twice, once per placeholder.
    if (f.rca != 0)
        produtos += QStringLiteral(" and (cc.clircaparcod = ") + P(f.rca)
                    + QStringLiteral(" or exists (select 1 from clirca where clircacliparcod = cc.cliparcod and "
                                     "clircarcaparcod = ")
                    + P(f.rca) + QStringLiteral("))");
    produtos += QStringLiteral(") and exists (select 1 from nfi where nfiprocod = e.estprocod");
    // Only products invoiced from six months before the start up to the end count.
    produtos += entre(QStringLiteral("nficadhorario"), f.inicio, "6 months", f.fim, "0 days");
    produtos += QStringLiteral(")) as qt_pro,");
    l << produtos;
    // The average value per order. With no orders it falls back to the whole billed value.
    l << QStringLiteral("  m.qt_pro_pos,")
      << QStringLiteral("  case when m.qt_ped > 0 then f_arredonda(m.fat_vl / m.qt_ped, 2) else m.fat_vl end "
                        "as tk_med,")
      << QStringLiteral("  coalesce(t.med_trim, 0) as med_trim");

    // The period before the goal's, one month back.
    l << QStringLiteral("from (select ") + chave + QStringLiteral(" as chave, ") + descricao
             + QStringLiteral(" as descricao, fat_rca_cod as rca, ")
             + QLatin1String(regrasmetaatac::kValorFaturado) + QStringLiteral(" as fat_vl,")
      << QStringLiteral("  count(distinct case when fat_opnftipo_cod in %1 then fat_nf_cod end) as qt_ped,").arg(vendas)
      << QStringLiteral("  count(distinct case when fat_opnftipo_cod in %1 then fat_par_cod end) as qt_cli_pos,")
             .arg(vendas)
      << QStringLiteral("  count(distinct case when fat_opnftipo_cod in %1 then fat_pro_cod end) as qt_pro_pos")
             .arg(vendas)
      << [&] {
             // The inner joins to cli and par keep only invoices to registered customers.
             QString periodo = base + QStringLiteral(" join cli on cliparcod = fat_par_cod join par on parcod = "
                                                     "cliparcod")
                               + validas + QStringLiteral(" and fat_opnftipo_cod in ")
                               + QLatin1String(regrasmetaatac::kFaturados);
             periodo += entre(QStringLiteral("fat_nf_dtemi"), f.inicio, "1 month", f.fim, "1 month");
             periodo += filtros();
             return periodo;
         }()
      << QStringLiteral("  group by 1, 2, 3) m");

    // The current month, up to the server's date.
    QString atual = QStringLiteral("left join (select ") + chave
                    + QStringLiteral(" as chave, ") + QLatin1String(regrasmetaatac::kValorFaturado)
                    + QStringLiteral(" as fat_vl_atual") + base + validas
                    + QStringLiteral(" and fat_opnftipo_cod in ") + QLatin1String(regrasmetaatac::kFaturados);
    // From the first day of the month of f.hoje up to f.hoje itself. The date is appended twice,
    // once per placeholder.
    atual += QStringLiteral(" and cast(fat_nf_dtemi as date) between cast(date_trunc('month', cast(%1 as date)) as "
                            "date) and cast(%2 as date)")
                 .arg(P(f.hoje), P(f.hoje));
    atual += filtros();
    l << atual + QStringLiteral(" group by 1) a on a.chave = m.chave");

    // The goals whose period covers the one picked, of any type whose items
    // are of the kind of the key: an item code is a seller, a distribution
    // or a category only with its kind.
    QString metas = QStringLiteral("left join (select metaiitemcod as item, avg(metaiobjvl) as vl_meta from metai join "
                                   "meta on metacod = metaimetacod where metaitem = ")
                    + P(TipoItemMetaTexto(ItemDoTipoAtac(f.tipo)));
    metas += QStringLiteral(" and metadtini <= ") + P(f.inicio);
    metas += QStringLiteral(" and metadtfim >= ") + P(f.fim);
    // Only the tmaRca kind is limited to its company-independent group 0.
    if (f.tipo == tmaRca)
        metas += QStringLiteral(" and metaigrupocod = 0");
    l << metas + QStringLiteral(" group by metaiitemcod) g on g.item = m.chave");

    // The quarter up to the goal's end.
    QString trimestre = QStringLiteral("left join (select ") + chave
                        + QStringLiteral(" as chave, f_arredonda(sum(fat_vl) / 3, 2) as med_trim") + base + validas
                        + QStringLiteral(" and fat_opnftipo_cod in ") + vendas;
    trimestre += entre(QStringLiteral("fat_nf_dtemi"), f.inicio, "3 month", f.fim, "0 days");
    trimestre += filtros();
    l << trimestre + QStringLiteral(" group by 1) t on t.chave = m.chave");

    // The seller's active customers invoiced in the last six months.
    l << QStringLiteral("left join (select c.clircaparcod as rca, count(distinct c.cliparcod) as qt_cli from cli "
                        "c join par pa on pa.parcod = c.cliparcod and pa.parsit = 'A' where exists (select 1 from nf "
                        "where nfparcod = c.cliparcod")
             + entre(QStringLiteral("nfcadhorario"), f.inicio, "6 months", f.fim, "0 days")
             + QStringLiteral(") group by c.clircaparcod) k on k.rca = m.rca");
    l << QStringLiteral("order by m.descricao");
    c.sql = l.join(QLatin1Char('\n'));
    return c;
}

} // namespace kv
