/*
 * Writes the statements of the loading-settlement screens. For each of the three document kinds in
 * kTiposEf, a branch is built from the kind's table description given by TabelaDoTipo, and the
 * branches are joined with union. documentosRamo is the core: one row per document, with its
 * instalment counts and values and those split into open and settled. The loading list, the
 * documents list and the operation summary aggregate over those rows, while the charge summaries
 * read instalments directly. Values are appended to the caller's list through ParametroSQL, and a
 * CondicaoNota is called once per branch, so each branch binds its own copies.
 */
#include "finance/receivables/ConsultasEfetivacao.h"

#include "registers/RotinasCadastros.h"

#include <QStringList>

#include <functional>

namespace {

using kv::TabelaEfetivacao;

// A condition on the invoice that carries a document on a loading (under
// the alias given), written with its values appended (once per branch that
// uses it).
using CondicaoNota = std::function<QString(QVariantList &, const QString &nota)>;

// filtro.origem 1 to 3 indexes this array, so its order fixes which kind each option selects.
const TTipoEfetivacao kTiposEf[] = {TTipoEfetivacao::NF, TTipoEfetivacao::SE, TTipoEfetivacao::CT};

QString L(const char *texto)
{
    return QString::fromLatin1(texto);
}

// The invoice column that points at the kind's document: the invoice's own
// key for invoices.
QString vinculoNota(const TabelaEfetivacao &t)
{
    // A kind whose vinculoNota is empty uses nfcod, the invoice's own key.
    return *t.vinculoNota ? L(t.vinculoNota) : QStringLiteral("nfcod");
}

// The documents of a kind carried by the invoices the condition selects
// (each once, with the loading of its invoice), of outgoing operations; a
// service invoice or a CT-e only with its authorisation row, an invoice's
// NF-e row only when `protocolo` asks for it.
QString origemRamo(const TabelaEfetivacao &t, const CondicaoNota &condicao, bool protocolo, QVariantList &valores)
{
    QString sql;
    // The distinct pairs of linked key and loading mean a document carried by several invoices of
    // the same loading joins once.
    if (*t.vinculoNota)
        sql = QStringLiteral("from %1 join (select distinct n.%2 as vinc, n.nfcarcod as carcod from nf n where n.%2 > 0 "
                             "and %3) v on v.vinc = %4 ")
                  .arg(L(t.tabela), L(t.vinculoNota), condicao(valores, QStringLiteral("n")), L(t.chave));
    else
        // The invoice is the document itself.
        sql = QStringLiteral("from nf join lateral (select nf.nfcarcod as carcod) v on %1 ")
                  .arg(condicao(valores, QStringLiteral("nf")));
    sql += QStringLiteral("join opnf on opnfcod = %1 and opnfnat = 'S' ").arg(L(t.operacao));
    // Linked kinds require their authorisation row. Invoices join it only as a left join, and only
    // when the protocol number is wanted.
    if (*t.vinculoNota)
        sql += QStringLiteral("join %1 on %2 = %3 ").arg(L(t.protocolo), L(t.protocoloChave), L(t.chave));
    else if (protocolo)
        sql += QStringLiteral("left join %1 on %2 = %3 ").arg(L(t.protocolo), L(t.protocoloChave), L(t.chave));
    return sql;
}

QString titulosRamo(const TabelaEfetivacao &t)
{
    // This is an inner join, so documents without titles drop out of the branch.
    return QStringLiteral("join cpr on %1 = %2 and cprempparcod = %3 ")
        .arg(L(t.vinculoTitulo), L(t.chave), L(t.empresa));
}

// One row per document of the kind, with its counts and values; with
// `completo` also the columns the documents' list shows.
QString documentosRamo(const TabelaEfetivacao &t, const CondicaoNota &condicao, bool completo, bool semCancelados,
                       QVariantList &valores)
{
    // A missing document value counts as 0.
    const QString valor = QStringLiteral("coalesce(%1, 0)").arg(L(t.valor));
    const QString usuario = L(t.usuario);
    // A document without titles counts as one title, settled when its user column is filled. For
    // example, an unstamped document worth 100 gives qttit 1, qttitefet 0, vl 100, vlaberto 100
    // and vlefet 0. With titles, the counts and sums come from the instalments: 'E' instalments
    // are settled and 'A' instalments are open.
    QString sql =
        QStringLiteral(
            "select cast('%1' as varchar(2)) as tipo, v.carcod, %2 as codigo, %3 as empparcod, %4 as numero, %5 as "
            "sta, cast(opnftopnfcod || '-' || opnfcod as varchar(20)) as natureza, %6 as vltotal, count(cprcod) > 0 "
            "as temconta, case when count(cprcod) = 0 then 1 else count(cprpgcod) end as qttit, case when "
            "count(cprcod) = 0 then case when %7 is null then 0 else 1 end else count(cprpgcod) filter (where "
            "cprpgsta = 'E') end as qttitefet, case when count(cprcod) = 0 then %6 else coalesce(sum(cprpgv), 0) end "
            "as vl, case when count(cprcod) = 0 then case when %7 is null then %6 else 0 end else "
            "coalesce(sum(cprpgv) filter (where cprpgsta = 'A'), 0) end as vlaberto, case when count(cprcod) = 0 "
            "then case when %7 is null then 0 else %6 end else coalesce(sum(cprpgv) filter (where cprpgsta = "
            "'E'), 0) end as vlefet")
            .arg(L(t.texto), L(t.chave), L(t.empresa), L(t.numero), L(t.status), valor, usuario);
    // Only invoices carry nfvlcreddevol; the other kinds show 0 in that column.
    if (completo)
        sql += QStringLiteral(", %1 as dtemi, %2 as creddevol, %3 as parcod, %4 as plpgcod, %5 as tccod, %6 as "
                              "nprotocolo, opnfsta, opnfesp")
                   .arg(L(t.emissao),
                        *t.vinculoNota ? QStringLiteral("cast(0 as numeric)") : QStringLiteral("coalesce(nfvlcreddevol, 0)"),
                        L(t.cliente), L(t.plano), L(t.cobranca), L(t.protocoloNumero));
    // completo doubles as the protocol flag, so the invoice's authorisation row is read only for
    // the full list.
    sql += QLatin1Char(' ') + origemRamo(t, condicao, completo, valores);
    // Left joins keep documents without titles. Cancelled 'X' instalments are excluded in the join
    // condition, not in a where clause, so they do not remove the document's row.
    sql += QStringLiteral("left join cpr on %1 = %2 and cprempparcod = %3 left join cprpg on cprpgcprcod = cprcod and "
                          "cprpgcprempparcod = cprempparcod and cprpgsta is distinct from 'X' ")
               .arg(L(t.vinculoTitulo), L(t.chave), L(t.empresa));
    // With semCancelados off, 'EX' documents stay in the result so that the documents list can
    // label them CANCELADO.
    if (semCancelados)
        sql += QStringLiteral("where %1 is distinct from 'EX' ").arg(L(t.status));
    sql += QStringLiteral("group by %1, v.carcod, opnfcod").arg(L(t.chave));
    // The protocol number comes from a joined table, so it has to be grouped on when it is
    // selected.
    if (completo)
        sql += QStringLiteral(", %1").arg(L(t.protocoloNumero));
    return sql;
}

QString documentosEf(const CondicaoNota &condicao, bool completo, bool semCancelados, QVariantList &valores)
{
    QStringList ramos;
    // Each branch calls the condition again, so its values are appended once per kind.
    for (TTipoEfetivacao tipo : kTiposEf)
        ramos << documentosRamo(kv::TabelaDoTipo(tipo), condicao, completo, semCancelados, valores);
    return ramos.join(QStringLiteral(" union all "));
}

// The loadings that may hold something to settle: a source document not
// stamped, or an instalment of its titles neither settled nor cancelled. A
// loading that is not among them has everything settled.
QString carregamentosComPendencia()
{
    // Per kind, two candidate sources are listed: source documents not stamped, and instalments
    // neither 'E' nor 'X', including those with no status. The union removes repeated loading
    // codes. Only loadings above 0 are kept.
    QStringList partes;
    for (TTipoEfetivacao tipo : kTiposEf) {
        const TabelaEfetivacao &t = kv::TabelaDoTipo(tipo);
        const QString vinculo = vinculoNota(t);
        if (*t.vinculoNota)
            partes << QStringLiteral("select n.nfcarcod from %1 join nf n on n.%2 = %3 where %4 is null and n.%2 > 0 and "
                                     "n.nfcarcod > 0")
                          .arg(L(t.tabela), vinculo, L(t.chave), L(t.usuario));
        else
            partes << QStringLiteral("select nfcarcod from nf where nfefetusuparcod is null and nfcarcod > 0");
        partes << QStringLiteral("select n.nfcarcod from cprpg join cpr on cprcod = cprpgcprcod and cprempparcod = "
                                 "cprpgcprempparcod join nf n on n.%1 = %2 where (cprpgsta not in ('E', 'X') or cprpgsta "
                                 "is null) and %2 > 0 and n.nfcarcod > 0")
                      .arg(vinculo, L(t.vinculoTitulo));
    }
    return partes.join(QStringLiteral(" union "));
}

// The loading's documents: on the loading, and of the company when given.
CondicaoNota doCarregamento(int carregamento, int empresa)
{
    // Both values are captured by copy. Each call appends fresh parameters, and an empresa of 0 or
    // less adds no company test.
    return [carregamento, empresa](QVariantList &valores, const QString &nota) {
        QString c = nota + QStringLiteral(".nfcarcod = ") + kv::ParametroSQL(valores, carregamento);
        if (empresa > 0)
            c += QStringLiteral(" and ") + nota + QStringLiteral(".nfempparcod = ") + kv::ParametroSQL(valores, empresa);
        return c;
    };
}

} // namespace

namespace kv {

QString SQLCarregamentosEfetivacao(const FiltroCarregamentosEf &filtro, QVariantList &valores)
{
    // Each filter of 0 or less is skipped, so all zeros list every loading that is not cancelled.
    QString cars = QStringLiteral("select carcod from car where carsta is distinct from 'EX'");
    if (filtro.carregamento > 0)
        cars += QStringLiteral(" and carcod = ") + ParametroSQL(valores, filtro.carregamento);
    if (filtro.empresa > 0)
        cars += QStringLiteral(" and carempparcod = ") + ParametroSQL(valores, filtro.empresa);
    if (filtro.numeroNota > 0)
        cars += QStringLiteral(" and carcod in (select nfcarcod from nf where nfempparcod = carempparcod and nfnum = ")
                + ParametroSQL(valores, filtro.numeroNota)
                + QLatin1Char(')');
    if (filtro.cliente > 0)
        cars += QStringLiteral(" and carcod in (select nfcarcod from nf where nfparcod = ") + ParametroSQL(valores, filtro.cliente)
                + QLatin1Char(')');
    if (filtro.situacao == 0)
        cars += QStringLiteral(" and carcod in (") + carregamentosComPendencia() + QLatin1Char(')');
    // The pending loadings are few (those of the last days): as a list of
    // codes the planner reaches their invoices through the loading index,
    // instead of reading every invoice for them.
    const CondicaoNota naSelecao = [pendentes = filtro.situacao == 0](QVariantList &, const QString &nota) {
        return nota + (pendentes ? QStringLiteral(".nfcarcod = any(array(select carcod from cars))")
                                 : QStringLiteral(".nfcarcod in (select carcod from cars)"));
    };
    // A loading is PENDENTE when any of its documents has vl above vlefet. For example, documents
    // of (vl 100, vlefet 100) and (vl 50, vlefet 0) make it PENDENTE. Loadings with no documents
    // in any branch do not appear, because the rows start from d.
    QString sql = QStringLiteral("with cars as (") + cars
                  + QStringLiteral(") select car.carempparcod, car.carcod, car.carcadhorario, car.carsta, sum(d.qttit) "
                                   "as qttit, sum(d.qttitefet) as qttitefet, sum(d.vl) as vl, sum(d.vlaberto) as "
                                   "vlaberto, sum(d.vlefet) as vlefet, cast(case when bool_or(d.vl > d.vlefet) then "
                                   "'PENDENTE' else 'EFETIVADO' end as varchar(10)) as situacao, mot.parfan as "
                                   "motorista, cast(car.carobs as varchar(100)) as carobs from (")
                  + documentosEf(naSelecao, false, true, valores)
                  + QStringLiteral(") d join car on car.carcod = d.carcod left join par mot on mot.parcod = "
                                   "car.carmotparcod group by car.carcod, car.carempparcod, mot.parcod");
    // 0 keeps only pending loadings and 1 keeps only settled ones; any other value keeps both.
    if (filtro.situacao == 0)
        sql += QStringLiteral(" having bool_or(d.vl > d.vlefet)");
    else if (filtro.situacao == 1)
        sql += QStringLiteral(" having not bool_or(d.vl > d.vlefet)");
    return sql + QStringLiteral(" order by car.carcod desc");
}

QString SQLDocumentosEfetivacao(const FiltroDocumentosEf &filtro, QVariantList &valores)
{
    // Cancelled is tested first, so an 'EX' document with open value shows as CANCELADO, not
    // PENDENTE.
    QString sql =
        QStringLiteral("select d.tipo, cast(case when d.temconta then 'S' else 'N' end as char(1)) as temconta, "
                       "cast('' as char(1)) as chk, d.empparcod, d.codigo, d.numero, d.sta, d.dtemi, d.creddevol, "
                       "d.natureza, d.parcod, p.parfan, pl.plpgdes, d.tccod, tc.tcdes, tc.tctdoc, d.nprotocolo, "
                       "d.opnfsta, d.opnfesp, d.qttit, d.qttitefet, d.vltotal, d.vl, d.vlefet, d.situacao from "
                       "(select u.*, cast(case when u.sta = 'EX' then 'CANCELADO' when u.vl > u.vlefet then "
                       "'PENDENTE' else 'EFETIVADO' end as varchar(10)) as situacao from (")
        + documentosEf(doCarregamento(filtro.carregamento, filtro.empresa), true, false, valores)
        + QStringLiteral(") u) d left join par p on p.parcod = d.parcod left join plpg pl on pl.plpgcod = d.plpgcod "
                         "left join tc on tc.tccod = d.tccod where true");
    static const char *const situacoes[] = {"PENDENTE", "EFETIVADO", "CANCELADO"};
    // 0 to 2 select one situation; any other value lists them all.
    if (filtro.situacao >= 0 && filtro.situacao <= 2)
        sql += QStringLiteral(" and d.situacao = ") + ParametroSQL(valores, L(situacoes[filtro.situacao]));
    // 1 to 3 pick the kind at kTiposEf[origem - 1] and compare with its text; 0 or other values
    // keep every kind.
    if (filtro.origem >= 1 && filtro.origem <= 3)
        sql += QStringLiteral(" and d.tipo = ")
               + ParametroSQL(valores, L(TabelaDoTipo(kTiposEf[filtro.origem - 1]).texto));
    if (filtro.cobranca > 0)
        sql += QStringLiteral(" and d.tccod = ") + ParametroSQL(valores, filtro.cobranca);
    return sql + QStringLiteral(" order by d.tipo, d.codigo, d.numero");
}

// Open, settled and total instalments of the loading's non-cancelled documents, grouped by the
// document's charge type. Instalments marked 'X' are left out. Through the titles join, documents
// without titles add nothing.
QString SQLResumoCobrancaEfetivacao(int carregamento, int empresa, QVariantList &valores)
{
    QStringList ramos;
    for (TTipoEfetivacao tipo : kTiposEf) {
        const TabelaEfetivacao &t = TabelaDoTipo(tipo);
        ramos << QStringLiteral("select %1 as tccod, cprpgsta as sta, cprpgv as v ").arg(L(t.cobranca))
                     + origemRamo(t, doCarregamento(carregamento, empresa), false, valores) + titulosRamo(t)
                     + QStringLiteral("join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod and "
                                      "cprpgsta is distinct from 'X' where %1 is distinct from 'EX'")
                           .arg(L(t.status));
    }
    // The charge table is left joined, so codes missing from it are grouped under null type and
    // description.
    return QStringLiteral("select tc.tctdoc, tc.tcdes, count(*) as qtde, count(*) filter (where i.sta = 'E') as "
                          "qtdeefet, sum(i.v) as valor, coalesce(sum(i.v) filter (where i.sta = 'E'), 0) as valorefet, "
                          "coalesce(sum(i.v) filter (where i.sta = 'A'), 0) as valoraberto from (")
           + ramos.join(QStringLiteral(" union all "))
           + QStringLiteral(") i left join tc on tc.tccod = i.tccod group by tc.tctdoc, tc.tcdes order by tc.tcdes");
}

// Documents linked through cde to the instalments of the loading's titles, grouped by their charge
// type. The union removes repeated title pairs, and the in-subselect counts each document once,
// however many instalments it is linked to.
QString SQLResumoDesdobradoEfetivacao(int carregamento, int empresa, QVariantList &valores)
{
    QStringList ramos;
    for (TTipoEfetivacao tipo : kTiposEf) {
        const TabelaEfetivacao &t = TabelaDoTipo(tipo);
        ramos << QStringLiteral("select cprcod, cprempparcod ")
                     + origemRamo(t, doCarregamento(carregamento, empresa), false, valores) + titulosRamo(t)
                     + QStringLiteral("where %1 is distinct from 'EX'").arg(L(t.status));
    }
    return QStringLiteral("select tc.tctdoc, tc.tcdes, count(*) as qtde, sum(docv) as valor from doc left join tc on "
                          "tc.tccod = doctccod where doccod in (select cdedoccod from cde join (")
           + ramos.join(QStringLiteral(" union "))
           + QStringLiteral(") t on cdecprpgcprcod = t.cprcod and cdecprpgcprempparcod = t.cprempparcod) group by "
                            "tc.tctdoc, tc.tcdes order by tc.tcdes");
}

// Only documents that have titles enter this per-operation summary, and cancelled documents are
// excluded.
QString SQLResumoOperacaoEfetivacao(int carregamento, int empresa, QVariantList &valores)
{
    return QStringLiteral("select d.natureza, sum(d.qttit) as qttit, sum(d.qttitefet) as qttitefet, sum(d.vl) as vl, "
                          "sum(d.vlefet) as vlefet from (")
           + documentosEf(doCarregamento(carregamento, empresa), false, true, valores)
           + QStringLiteral(") d where d.temconta group by d.natureza order by d.natureza");
}

// Open ('A') instalments of the given documents of one kind. The count and sum window columns
// total every row returned.
QString SQLParcelasEfetivacao(TTipoEfetivacao tipo, const QList<int> &documentos, QVariantList &valores)
{
    const TabelaEfetivacao &t = TabelaDoTipo(tipo);
    // The leading 0 keeps the array literal from being empty when no documents are given. Since
    // the elements are formatted integers, the literal holds only digits and commas.
    QStringList chaves{QStringLiteral("0")};
    for (int d : documentos)
        chaves << QString::number(d);
    // All keys travel as one array parameter, compared with = any, instead of one placeholder per
    // document.
    return QStringLiteral(
               "select cast('' as char(1)) as check, cast(cprdocnum || '-' || coalesce(cprdocserie, '') || '/' || "
               "cprpgcod as varchar(30)) as parcela, cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgparc, cprpgdvenc, "
               "cprpgtccod, tcdes, tctdoc, cprpgv, cprpgdescv, cprpgdpag, cprpgnumdoc, cprpgbancod, bandes, cprpgag, "
               "cprpgcc, cprpgnn, cprdevparcod, par.pardes as devdes, par.parfan as devfan, cpr_conta_id, "
               "conta_descricao as contades, cpr_cc_id, cc_descricao as ccdes, cprpgdvenco, cprpg_arq_remessa, "
               "cprpgbolimpresso, cprpg_d_competencia, cprrcaparcod, cprtipo, cprdemi, cprdocnum, cpr_notafiscal, "
               "cpr_cart_codigo, count(*) over () as total_carcod, sum(cprpgv) over () as total_vl from cpr join "
               "cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join tc on tccod = cprpgtccod join "
               "par on parcod = cprdevparcod join %1 on %2 = %3 and %4 = cprempparcod left join conta on conta_id = "
               "cpr_conta_id left join centro_custo on cc_id = cpr_cc_id left join ban on bancod = cprpgbancod where "
               "cprpgsta='A' and %2 = any(cast(%5 as integer[])) order by cprdocnum,cprpgdvenc")
        .arg(L(t.tabela), L(t.chave), L(t.vinculoTitulo), L(t.empresa),
             ParametroSQL(valores, QLatin1Char('{') + chaves.join(QLatin1Char(',')) + QLatin1Char('}')));
}

} // namespace kv
