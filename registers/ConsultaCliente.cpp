/*
 * Builds the SQL text and the small rules behind the customer's query tab: who may see it, whether
 * receivables can be read, the statement row colour, and one query per sub-tab. Filtered queries
 * add each value to the caller's valores through ParametroSQL and splice in the text it returns,
 * so the text and that list must be used together. Fixed queries take the customer and company as
 * :0 and :1, or a single master key. Radio-group choices pick fixed SQL fragments through escolha.
 * Apart from the visibility check and the receivables check, the functions only build text or
 * values.
 */
#include "registers/ConsultaCliente.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QStringList>

namespace consultacliente {

// An out-of-range item, negative or at least quantas, falls back to entry 0. So an index of -1
// gives the first fragment, and ordem 7 with five orders gives "order by creceb_dtvenc".
QString escolha(const char *const linhas[], int quantas, int item)
{
    return QString::fromLatin1(linhas[item >= 0 && item < quantas ? item : 0]);
}

} // namespace consultacliente

namespace kv {

using namespace consultacliente;

// Three ways to pass, tried in order: the privilege to see other sellers' sales, the user's
// employee being the main representative, or a clirca row linking that employee to the customer. A
// user whose employee value does not convert to a number above 0 fails the last two, and no query
// is run.
bool PodeVerConsultaCliente(int cliente, int rcaPrincipal)
{
    if (ModeloPrivAcaoUsuario::VisualizaVendaDeTerceiros())
        return true;
    const int funcionario = FuncionarioUsuario().toInt();
    if (funcionario > 0 && funcionario == rcaPrincipal)
        return true;
    return funcionario > 0
           && ExisteRegistro(QStringLiteral("select clircarcaparcod from clirca where clircacliparcod = :0"
                                            " and clircarcaparcod = :1"),
                             QVariantList{cliente, funcionario});
}

// The first check that throws ends the try, so the second is not tried after a failure and the
// first message is what is returned; a null QString comes back when both pass.
QString RecebiveisIndisponiveis()
{
    try {
        ExigeJurosRecebiveis();
        ExigeVisaoRecebiveis();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Runs both checks again on every call; true only when no message came back.
bool RecebiveisDisponiveis()
{
    return RecebiveisIndisponiveis().isEmpty();
}

// The inner select reduces vw_creceb to the shown columns and derives situacao. A payoff date
// gives BAIXADO whatever the status; otherwise TRANSITO, or EFETIVADO as ABERTO; any other status
// leaves it null, so that row is listed only under situacao 0. The outer sums use OVER (ORDER BY
// 1): all rows are peers under a constant order, so each row carries the grand totals of the
// filtered rows, and they can be read from any one row.
QString SqlExtratoFinanceiro(const FiltroExtrato &filtro, QVariantList &valores)
{
    QStringList l{
        QStringLiteral("select *,"),
        QStringLiteral("COUNT(creceb_cod) OVER (ORDER BY 1) as t_creceb_qt,"),
        QStringLiteral("SUM(creceb_vlcomdesc) OVER (ORDER BY 1) as t_creceb_vlcomdesc,"),
        QStringLiteral("SUM(creceb_vlprinc) OVER (ORDER BY 1) as t_creceb_vlprinc,"),
        QStringLiteral("SUM(creceb_vljuros) OVER (ORDER BY 1) as t_creceb_vljuros,"),
        QStringLiteral("SUM(creceb_vlmulta) OVER (ORDER BY 1) as t_creceb_vlmulta,"),
        QStringLiteral("SUM(creceb_vlatual) OVER (ORDER BY 1) as t_creceb_vlatual"),
        QStringLiteral("from ( "),
        QStringLiteral("select creceb_emp_cod, creceb_cod, creceb_dev_cod, "),
        QStringLiteral("case when (creceb_parc<>'') then cast(creceb_nfnum||'-'||creceb_parc as varchar) end as "
                       "creceb_nfnum, "),
        QStringLiteral("cast(case "),
        QStringLiteral("when creceb_bai_dt is not null then 'BAIXADO' "),
        QStringLiteral("when creceb_situacao = 'TRANSITO' then 'TRANSITO' "),
        QStringLiteral("when creceb_situacao = 'EFETIVADO' and creceb_bai_dt is null then 'ABERTO' "),
        QStringLiteral("end as varchar) as situacao, "),
        QStringLiteral("creceb_docnum, creceb_dtemi, creceb_dtlan, creceb_dtvenc, creceb_dtpag, creceb_tc_tdoc, "
                       "creceb_vl, creceb_atraso, creceb_bai_dt, creceb_vlcomdesc, creceb_vlprinc, creceb_vljuros, "
                       "creceb_vlmulta, creceb_vlatual, creceb_ban_des, creceb_cheq_agencia, creceb_cheq_contacorr, "
                       "creceb_nossonum, creceb_tcban_cod, creceb_tcban_des, creceb_vlprotesto, "
                       "creceb_orgaoprotesto, creceb_avalista, creceb_obs "),
        QStringLiteral("from sd.vw_creceb "),
        QStringLiteral(") as c "),
    };
    // The where clause can use situacao because it is a column of the subquery c. The customer's
    // value goes into valores first, then the company's.
    l << QStringLiteral("where creceb_dev_cod=") + kv::ParametroSQL(valores, filtro.cliente);
    l << QStringLiteral("and creceb_emp_cod=") + kv::ParametroSQL(valores, filtro.empresa);
    // 0 or an out-of-range value gives the empty fragment, which adds nothing; 1 to 3 keep only
    // in-transit, open or paid-off rows.
    const char *const situacoes[] = {"", "and situacao='TRANSITO'", "and situacao='ABERTO'", "and situacao='BAIXADO'"};
    if (const QString s = escolha(situacoes, 4, filtro.situacao); !s.isEmpty())
        l << s;
    if (filtro.atraso)
        l << QStringLiteral("and creceb_atraso>0");
    // Exactly one order clause always ends the text; ordem 3 orders by the rebuilt number-parcel
    // text, so that order is by text.
    const char *const ordens[] = {"order by creceb_dtvenc", "order by creceb_dtemi", "order by creceb_dtlan",
                                  "order by creceb_nfnum", "order by creceb_docnum"};
    l << escolha(ordens, 5, filtro.ordem);
    return l.join(QLatin1Char('\n'));
}

// Later checks override earlier ones, so from highest priority: avalista above 0 gives purple,
// paid and late fuchsia, paid green, late and unpaid red, else window text. E.g. 5 days late,
// paid, avalista 0: red is skipped, green then fuchsia, result fuchsia; the same with avalista 3
// is purple.
TColor CorExtratoFinanceiro(int diasAtraso, bool pago, int avalista)
{
    TColor cor = clWindowText;
    if (diasAtraso > 0 && !pago)
        cor = clRed;
    if (pago)
        cor = clGreen;
    if (pago && diasAtraso > 0)
        cor = clFuchsia;
    if (avalista > 0)
        cor = clPurple;
    return cor;
}

// One row for customer :0 and company :1; purchases are invoices whose operation type is VE and
// whose status is not EX. The average is total over count, or 0 with no purchases. The quarterly
// average divides the total by the days between first and last purchase over 90, at least 1: dates
// 180 days apart and total 1000 give 1000 / 2 = 500.
QString SqlResumoExtrato(bool comRecebiveis)
{
    // Customer and company are given once and named below. A single day of
    // purchases counts as one quarter.
    QString sql = QStringLiteral(
        "with p as (select cast(:0 as integer) as cliente, cast(:1 as integer) as empresa)"
        " select coalesce(v.maior_compra, 0) as maior_compra, coalesce(v.total_compra, 0) as total_compra,"
        " coalesce(v.num_compra, 0) as num_compra,"
        " case when v.num_compra > 0 then v.total_compra / v.num_compra else 0 end as media_compra,"
        " coalesce(v.total_compra, 0) / greatest((coalesce(c.cliducomp - c.clidpcomp, 0) / 30.0) / 3.0, 1)"
        " as media_trimestral_compra,");
    // maior_atraso is the largest delay over CRC/CRO titles not EX or RN, counted to today when
    // unpaid and to the payment date when paid, never below 0. vencido sums the principal of
    // unpaid titles due by today, also leaving out BA, rounded to 2. Without receivables both are
    // typed nulls, so the row keeps the same columns.
    if (comRecebiveis)
        sql += QStringLiteral(
            " (select coalesce(max(greatest(case when r.creceb_dtpag is null then current_date - r.creceb_dtvenc"
            " else cast(r.creceb_dtpag as date) - r.creceb_dtvenc end, 0)), 0) from sd.vw_creceb r"
            " where r.creceb_dev_cod = p.cliente and r.creceb_emp_cod = p.empresa"
            " and coalesce(r.creceb_sta, '') not in ('EX', 'RN') and r.creceb_tipo in ('CRC', 'CRO')) as maior_atraso,"
            " (select coalesce(round(sum(r.creceb_vlprinc), 2), 0) from sd.vw_creceb r"
            " where r.creceb_dev_cod = p.cliente and r.creceb_emp_cod = p.empresa and r.creceb_dtpag is null"
            " and r.creceb_dtvenc <= current_date and coalesce(r.creceb_sta, '') not in ('EX', 'RN', 'BA')"
            " and r.creceb_tipo in ('CRC', 'CRO')) as vencido");
    else
        sql += QStringLiteral(" cast(null as integer) as maior_atraso, cast(null as numeric) as vencido");
    // The lateral join on true keeps the row for a customer with no invoices, whose aggregates are
    // null and turned into 0 above; the inner join to cli gives no row for a code not in cli.
    sql += QStringLiteral(
        " from p join cli c on c.cliparcod = p.cliente"
        " left join lateral (select max(n.nfvl) as maior_compra, sum(n.nfvl) as total_compra, count(*) as num_compra"
        " from nf n join opnf o on o.opnfcod = n.nfopnfcod and o.opnftopnfcod = 'VE'"
        " where n.nfparcod = p.cliente and n.nfempparcod = p.empresa and n.nfsta is distinct from 'EX') v on true");
    return sql;
}

// Adjustment operations (AJ) are left out; carrier and seller are left joins, so an invoice
// without them stays with null names. Newest first.
QString SqlHistoricoNotas()
{
    return QStringLiteral(
        "select nfcod,nfempparcod,nfparcod,nfdtemi,nfnum,nfserie,nfvl,nfsta,nfopnfcod, opnfdes,opnftopnfcod,nftranspcod,"
        "transp.pardes as transp_pardes, nfrcaparcod,ven.pardes as ven_pardes, nfvlfrete, nfcarcod,nfvlseguro, nfpvcod "
        "from nf join opnf on nfopnfcod=opnfcod and opnftopnfcod <> 'AJ' left join par transp on nftranspcod = "
        "transp.parcod left join par ven on nfrcaparcod = ven.parcod where nfparcod=:0 and nfempparcod =:1 order by "
        "nfdtemi desc");
}

// Items of the invoice whose nfcod is :0; the inner join to marcas leaves out an item whose
// product has no brand row.
QString SqlItensNota()
{
    return QStringLiteral(
        "select procod,prodes,nfiuvedes,nfiuveun,nfiqtde,nfivlunit ,nfivl from nfi join pro on nfiprocod=procod join "
        "marcas on promarcascod=marcascod where nfinfcod = :0");
}

// One row per invoice number and date, order, product and unit, summing that order's lines of the
// product. The discount is the percentage below the table value: table 200, sold 150 gives 25; 0
// when the table sum is 0. An order appears once for each non-cancelled invoice pointing to it,
// and not at all without one.
QString SqlHistoricoItens()
{
    return QStringLiteral(
        "select nfnum, nfdtemi, pvcod, pviprocod, prodes, pviuvedes, sum(pvivltab) as vltab, sum(pvivlven) as vlven,"
        " min(pvivlven) as menor_vlven, max(pvivlven) as maior_vlven, cast(avg(pvivlven) as numeric(14,4)) as media_vlven,"
        " case when sum(pvivltab)>0 then cast((((sum(pvivltab) - sum(pvivlven))/sum(pvivltab))*100) as numeric(14,4))"
        " else 0 end as desconto, sum(pviqtde) as qtde, sum(pviqtdeatecar) as qtdeatecar,"
        // Each line's value times its own quantity: a product on two lines of
        // one order is not multiplied crosswise.
        " cast(sum(pvivlven * pviqtde) as numeric(14,4)) as vltotal"
        " from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod"
        " join pro on procod = pviprocod"
        " join nf on nfpvcod = pvcod and nfempparcod = pvempparcod and nfsta is distinct from 'EX'"
        " where pvcliparcod = :0 and pvempparcod = :1"
        " group by nfnum, nfdtemi, pvcod, pviprocod, prodes, pviuvedes"
        " order by date(nfdtemi) desc");
}

// History and pending split on the same four statuses: FT, EX, RJ and RE go to the history, any
// other to pending. A null pvsta meets neither in nor not in, so that order is in neither list.
// The total is the attended value plus freight plus insurance.
QString SqlPedidosCliente(bool pendentes)
{
    return QStringLiteral(
               "select pvcod, pvempparcod, pvnumped, pvcadhorario, pvsta, pvdtprog, pvplpgcod, plpgdes, pvtccod, tcdes,"
               " pvopnfcod, opnfdes, pvrcaparcod, r.pardes as rca_pardes, pvcliparcod, c.pardes as cli_pardes,"
               " pvfvcodrem, pvcarcod, pvvltotal, pvvltotalatecar, pvvlfrete, pvvlseguro,"
               " cast(pvobsped as varchar(254)) as obs,"
               " cast((pvvltotalatecar+pvvlfrete+pvvlseguro) as numeric(14,4)) as total"
               " from pv left join plpg on plpgcod = pvplpgcod left join tc on tccod = pvtccod"
               " left join opnf on opnfcod = pvopnfcod left join par r on r.parcod = pvrcaparcod"
               " left join par c on c.parcod = pvcliparcod"
               " where pvcliparcod = :0 and pvempparcod = :1")
           + (pendentes ? QStringLiteral(" and pvsta not in ('FT','EX','RJ','RE')")
                        : QStringLiteral(" and pvsta in ('FT','EX','RJ','RE')"))
           + QStringLiteral(" order by pvcadhorario desc");
}

// Items of the order with code :0 in company :1; the discount is worked out as in the item
// history, and valor_total is the sold unit value times the ordered quantity, not the attended
// one.
QString SqlItensPedido()
{
    return QStringLiteral(
        "select pviprocod, prodes, pviuvedes, pvivltab, pvivlven,"
        " case when pvivltab > 0 then cast((((pvivltab - pvivlven)/pvivltab)*100) as numeric(14,4)) else 0 end"
        " as Desconto, pviqtde, pviqtdeatecar, cast((pvivlven * pviqtde) as numeric(14,4)) as valor_total"
        " from pvi join pro on procod = pviprocod where pvipvcod=:0 and pvipvempparcod=:1");
}

// Customer :0, company :1: products marked as sellable there, one row per unit of type P. x is X
// when the customer has a row for that product and unit, and the barcode falls back to the product
// code when it is blank.
QString SqlEstoqueCliente()
{
    // The company's stock of the product or the customer's own row keep it
    // listed: a row the customer has never drops out of the list.
    return QStringLiteral(
        "select case when e.estcliparcod is null then ' ' else 'X' end as x, p.procod as estprocod,"
        " e.estcliparcod, e.estcliprocod, e.estcliuvessegcod, u.uvessegcod,"
        " cast(coalesce(nullif(trim(u.uvecodbar), ''), p.procod::text) as varchar(30)) as codbarras,"
        " p.proref, p.prodes, e.estcliestmin, e.estclipercmax, e.estcliest"
        " from est s join pro p on p.procod = s.estprocod"
        " join uve u on u.uveprocod = p.procod and u.uvetipo = 'P'"
        " left join estcli e on e.estcliparcod = :0 and e.estcliprocod = p.procod"
        " and e.estcliuvessegcod = u.uvessegcod"
        " where s.estempparcod = :1 and s.estdispven = 'S' and (coalesce(s.estqtde, 0) > 0 or e.estcliparcod is not null)"
        " order by p.prodes");
}

// The customer is bound in the inner join to par, which filters as a where clause would; a
// movement whose employee has no par row is dropped. Receivable documents show number-parcel with
// "-", payable ones with two spaces, others the bare number, and with no document it is null.
QString SqlMovCredito(const FiltroMovCredito &filtro, QVariantList &valores)
{
    QString sql = QStringLiteral(
        "select clicredcod,clicredcliparcod, clicredv, clicreddlanc, clicredfunparcod, clicredtipo , clicredobs,"
        " clicreddoccod,pardes, case when (doctipo in ('CRC','CRO') and trim(docparc)<>'') then"
        " cast(doc_notafiscal||'-'||docparc as varchar) when (doctipo in ('CPF','CPO') and trim(docparc)<>'') then"
        " cast(doc_notafiscal||'  '||docparc as varchar) else doc_notafiscal end as doc_notafiscal from clicred join"
        " par on parcod = clicredfunparcod and clicredcliparcod = ");
    sql += kv::ParametroSQL(valores, filtro.cliente);
    sql += QStringLiteral(" left join doc on doccod = clicreddoccod where 1 = 1");
    // Only the date part is compared, both ends included; de goes into valores before ate.
    if (!filtro.qualquerData) {
        sql += QStringLiteral(" and (Cast(clicreddlanc as date) between ") + kv::ParametroSQL(valores, filtro.de);
        sql += QStringLiteral(" and ") + kv::ParametroSQL(valores, filtro.ate) + QStringLiteral(") ");
    }
    // 1 keeps only credits, 2 only debits; any other value keeps both.
    if (filtro.tipo == 1)
        sql += QStringLiteral(" and clicredtipo = 'C' ");
    else if (filtro.tipo == 2)
        sql += QStringLiteral(" and clicredtipo = 'D' ");
    // 0 or below lists every employee's movements.
    if (filtro.funcionario > 0)
        sql += QStringLiteral(" and clicredfunparcod = ") + kv::ParametroSQL(valores, filtro.funcionario);
    sql += QStringLiteral(" order by clicredcod");
    return sql;
}

// The empresa value for the limit function is the first one added to valores, since the select
// list is built before the filters. distinct keeps one row per customer when the join to vw_fat
// matches several rows. The inner joins to mun, loc and ra leave out a customer lacking any of
// them, and with a single reference r1 and r2 are the same row.
QString SqlRelacaoClientes(const FiltroRelacaoClientes &filtro, QVariantList &valores)
{
    QStringList l;
    // The available credit and the main collection type are worked out by
    // the server with the list, not row by row afterwards.
    l << QStringLiteral("select distinct cliparcod,pardes,parfan,parfone,cliruaent,cliducomp,")
      // The first and last reference's phone and contact, two lookups of
      // the reference key per customer.
      << QStringLiteral("cast(r1.clirfone as varchar(254)) as clirfone1, cast(r1.clircontato as varchar(254)) as "
                        "clircontato1, cast(r2.clirfone as varchar(254)) as clirfone2, cast(r2.clircontato as "
                        "varchar(254)) as clircontato2,")
      << QStringLiteral("clibaient,clicepent,mundes,munufsigla,locdes,parcel,clilimdvenc,parcnpjcpf,parierg,clilim,"
                        "cliracod,clibloq,clibloqd,cast(rades as varchar(254)) as rades,clipz,clicontato,clircaparcod,")
      << QStringLiteral("f_calc_clilimdisp(") + kv::ParametroSQL(valores, filtro.empresa)
             + QStringLiteral(", cliparcod) as limdisp,")
      << QStringLiteral("cast((select tctdoc||' - '||tcdes from tc where tccod = clitctccod) as varchar(50)) as "
                        "tipocobranca ")
      << QStringLiteral("from cli ") << QStringLiteral("join par on cliparcod=parcod ")
      << QStringLiteral("join mun on climuncodent=muncod ") << QStringLiteral("join loc on cliloccod=loccod ")
      << QStringLiteral("join ra on cliracod=racod ")
      << QStringLiteral("left join lateral (select clirfone, clircontato from clir where clircliparcod = cliparcod "
                        "order by clircod limit 1) r1 on true ")
      << QStringLiteral("left join lateral (select clirfone, clircontato from clir where clircliparcod = cliparcod "
                        "order by clircod desc limit 1) r2 on true ");
    if (filtro.fornecedor > 0)
        l << QStringLiteral("join sd.vw_fat on fat_par_cod = cliparcod and fat_forn_cod= ")
                 + kv::ParametroSQL(valores, filtro.fornecedor);
    // New here means unblocked and lacking at least one of these: a collection type, a limit (no
    // limit date and a limit of 0 or less), or a payment plan above 0.
    if (filtro.somenteNovos)
        l << QStringLiteral("join (select n.cliparcod as novo_cod from cli n where n.clibloq = 'N' and (not exists "
                            "(select 1 from clitc t where t.clitccliparcod = n.cliparcod) or (n.clilimd is null and "
                            "coalesce(n.clilim, 0) <= 0) or coalesce(n.cli_plano_pagamento, 0) <= 0)) novos on "
                            "novo_cod = cliparcod ");
    // clitcseq = 1 sits in the left join's condition, so only the first collection type is joined;
    // a customer without one keeps null clitctccod, and any tipoCobranca filter then drops it.
    l << QStringLiteral("left join clitc on clitccliparcod = cliparcod ") << QStringLiteral("and clitcseq = 1 ")
      << QStringLiteral("where 1 = 1 ");
    // Each code above 0 adds its condition, in this order; 0 or below leaves that filter out.
    const std::pair<int, const char *> codigos[] = {
        {filtro.rca, " and Clircaparcod ="},   {filtro.areaVenda, " and Cli_av_codigo ="},
        {filtro.localidade, " and CliLoccod ="}, {filtro.rota, " and LocRotacod ="},
        {filtro.ramo, " and cliracod ="},      {filtro.livro, " and clilpcod= "}};
    for (const auto &[codigo, linha] : codigos)
        if (codigo > 0)
            l << QString::fromLatin1(linha) + kv::ParametroSQL(valores, codigo);
    // Registration date, date part only, both ends included.
    if (!filtro.qualquerData) {
        const QString de = kv::ParametroSQL(valores, filtro.de);
        l << QStringLiteral(" and (Cast(pardcad as date) between ") + de + QStringLiteral(" and ")
                 + kv::ParametroSQL(valores, filtro.ate) + QStringLiteral(") ");
    }
    // 0 keeps active, 1 inactive; any other value keeps both. The block filter below works the
    // same way, with N for 0 and S for 1.
    if (filtro.situacao == 0)
        l << QStringLiteral(" and parsit = 'A' ");
    else if (filtro.situacao == 1)
        l << QStringLiteral(" and parsit = 'I' ");
    if (filtro.bloqueio == 0)
        l << QStringLiteral(" and clibloq = 'N' ");
    else if (filtro.bloqueio == 1)
        l << QStringLiteral(" and clibloq = 'S' ");
    // The trimmed text is matched anywhere in the column, wrapped in %, so "70" also finds
    // "01700-000". tipoCep picks the participant's, billing or delivery CEP, and out of range
    // falls back to the participant's.
    if (!filtro.cep.trimmed().isEmpty()) {
        const char *const colunas[] = {" and parcep like ", " and clicepcob like ", " and clicepent like "};
        l << escolha(colunas, 3, filtro.tipoCep)
                 + kv::ParametroSQL(valores, QStringLiteral("%") + EscapaLike(filtro.cep.trimmed()) + QStringLiteral("%"))
                 + QLatin1Char(' ');
    }
    if (filtro.tipoCobranca > 0)
        l << QStringLiteral(" and clitctccod =") + kv::ParametroSQL(valores, filtro.tipoCobranca);
    // 0 adds nothing; 1 ICMS taxpayers, 2 Simples Nacional, 3 neither.
    const char *const contribuintes[] = {"", " and clicontricms = 'S' ", " and cli_simplesnacional = 'S' ",
                                         " and clicontricms = 'N' and cli_simplesnacional = 'N' "};
    if (const QString c = escolha(contribuintes, 4, filtro.contribuinte); !c.isEmpty())
        l << c;
    // Exactly one order clause ends the text; out of range orders by code.
    const char *const ordens[] = {"order by cliparcod", "order by pardes",  "order by parfan",
                                  "order by clibaient", "order by mundes",  "order by locdes",
                                  "order by rades",     "order by parcnpjcpf"};
    l << escolha(ordens, 8, filtro.ordem);
    return l.join(QLatin1Char('\n'));
}

} // namespace kv
