/*
 * Builds the SQL text and the bindings for the basket order's two searches, the order list and the
 * priced product list, and for the code check and lookup of the customer, seller and loading
 * filters. Each Sql* function adds its optional clauses from the filter. Its Liga* partner binds
 * by name through ligaBPC, which skips names the text lacks, so both must get the same filter. The
 * typed pattern :0 is bound by the caller.
 */
#include "sales/baskets/BuscaPedidoCesta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"

namespace kv {

namespace {

// Binds only when the statement has that parameter. The order list has :2 to :6 only for the
// filters that are set, so binding every value is harmless.
void ligaBPC(TQuery &q, const char *nome, const QVariant &valor)
{
    if (TParam *p = q.Params.FindParam(QString::fromLatin1(nome)))
        p->SetValue(valor);
}

} // namespace

int VendedorRestritoBuscaPedidoCesta(int usuario)
{
    // The first configuration row by company code decides, whatever the session's company is. The
    // flag is trimmed, so a padded 'N ' still counts.
    const QString ve = RetornaValor(QStringLiteral("select confvenvispedoutven from Conf order by confempparcod limit 1"))
                           .toString()
                           .trimmed();
    if (ve != QLatin1String("N"))
        return 0;
    // Only a user registered in rca gets his code back, and that code adds the :6 clause.
    return RetornaValor(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"), usuario).toInt();
}

QString SqlBuscaPedidoCesta(const FiltroBuscaPedidoCesta &f, int vendedorRestrito)
{
    // pvvltotalate sums the order's items as quantity attended × sale value. A status outside the
    // five cases shows its raw code.
    QString sql = QStringLiteral(
        "select pvcod,pvempparcod,par2.pardes as Cliente,par2.parfan as Fantasia,\n"
        "par1.pardes as RCA,pvvltotal,\n"
        "(select sum(pviqtdeatecar*pvivlven) from pvi where pvipvempparcod=pvempparcod and pvipvcod=pvcod) as "
        "pvvltotalate,\n"
        "case\n"
        "when pvsta='AP' then 'ORÇAMENTO'\n"
        "when pvsta='AA' then 'VENDA'\n"
        "when pvsta='MP' then 'SEPARANDO'\n"
        "when pvsta='MT' then 'NO CAIXA'\n"
        "when pvsta='FT' then 'FATURADO'\n"
        "else pvsta\n"
        "end as pvsta,\n"
        "pvcadhorario,locdes as Localidade,mundes as Cidade,\n"
        "munufsigla as uf,tctdoc as Cob,plpgdes as PlPg\n"
        "from pv\n"
        "join par as par1 on (pvrcaparcod=par1.parcod)\n"
        "join par as par2 on (pvcliparcod=par2.parcod)\n"
        "join cli on pvcliparcod=cliparcod\n"
        "join mun on muncod = climuncodent\n"
        "join loc on cliloccod=loccod\n"
        "join tc on pvtccod=tccod\n"
        "join plpg on pvplpgcod=plpgcod\n"
        "where cast(pvcod as varchar(254)) like :0 and \n"
        "pvcanal in ('BL','BR') and\n"
        "pvempparcod = :1\n"
        "and pvsta in (\n"
        "'00'");
    // Each checked status appends its code after the '00' already in the list, so in (...) stays
    // valid when nothing is checked. For example, venda and separando give in ('00','AA','MP').
    const struct {
        bool marcado;
        const char *codigo;
    } status[] = {{f.orcamento, ",'AP'"}, {f.venda, ",'AA'"}, {f.separando, ",'MP'"}, {f.noCaixa, ",'MT'"},
                  {f.faturado, ",'FT'"}};
    for (const auto &s : status)
        if (s.marcado)
            sql += QLatin1String(s.codigo);
    sql += QStringLiteral(")\n");
    if (f.cliente > 0)
        sql += QStringLiteral(" and pvcliparcod = :2\n");
    if (f.vendedor > 0)
        sql += QStringLiteral(" and pvrcaparcod = :3\n");
    if (f.carregamento > 0)
        sql += QStringLiteral(" and pvcarcod = :4\n");
    // An order invoiced more than once is still one row of the list.
    if (f.nota > 0)
        sql += QStringLiteral(" and exists (select 1 from nf where nfpvcod = pvcod and nfempparcod = pvempparcod and "
                              "nfnum = :5)\n");
    // This is added on top of the typed seller filter. A restricted seller who picks another
    // seller gets no rows.
    if (vendedorRestrito > 0)
        sql += QStringLiteral("and pvrcaparcod = :6\n");
    sql += QStringLiteral("order by pvcod desc");
    return sql;
}

void LigaBuscaPedidoCesta(TQuery &q, const FiltroBuscaPedidoCesta &f, int vendedorRestrito)
{
    // :1 is always bound because the company clause is fixed.
    ligaBPC(q, "1", CodigoEmpresa);
    ligaBPC(q, "2", f.cliente);
    ligaBPC(q, "3", f.vendedor);
    ligaBPC(q, "4", f.carregamento);
    ligaBPC(q, "5", f.nota);
    ligaBPC(q, "6", vendedorRestrito);
}

QString SqlClienteBuscaPedidoCesta(bool porCodigo)
{
    // By code it returns the name and trade name for the field's label. Otherwise it lists the
    // customers whose name matches the pattern.
    return porCodigo ? QStringLiteral("select pardes, parfan from par join cli on cliparcod = parcod where parcod = :0")
                     : QStringLiteral("select parcod, pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ "
                                      "from par join cli on cliparcod = parcod where cast(pardes as varchar(254)) "
                                      "like :0 order by pardes");
}

QString SqlVendedorBuscaPedidoCesta(bool porCodigo)
{
    return porCodigo ? QStringLiteral("select pardes, parfan from par join rca on rcaparcod = parcod where parcod = :0")
                     : QStringLiteral("select parcod, pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ "
                                      "from par join rca on rcaparcod = parcod where cast(pardes as varchar(254)) "
                                      "like :0 order by pardes");
}

// The lookup's left join with coalesce keeps loadings without a driver, matching them as an empty
// name.
QString SqlCarregamentoBuscaPedidoCesta(bool porCodigo)
{
    // A loading that does not exist finds no row (its description is
    // cleared), rather than a row of every driver.
    return porCodigo ? QStringLiteral("select pardes, parfan from car join par on parcod = carmotparcod where "
                                      "carcod = :0")
                     : QStringLiteral("select carcod, pardes as Motorista, parfan as Fantasia, parcnpjcpf as "
                                      "CNPJ_CPF from car left join par on parcod = carmotparcod where "
                                      "cast(coalesce(pardes,'') as varchar(254)) like :0 order by pardes");
}

QString SqlBuscaProdutoCesta(const TermosBuscaProdutoCesta &t)
{
    // estdisp is the free stock (total minus reserved, blocked, pending and divergent) in sale
    // packagings, truncated: 25 free units at uvemult 12 give 2. nullif makes a divisor of 0 yield
    // a null unit price instead of an error. %1 takes the seller's join verbatim.
    return QStringLiteral(
               "select procod, cast(prodes as varchar(100)) as prodes, uvedes, uveun, uvecod, proembmaster,\n"
               "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as estdisp,\n"
               "round(fprvlven,2) as vlven, round(fprvlven,2)/cast(nullif(uvedivunit,0) as numeric) as vlvenunit, "
               "fprpercdesc as percdesc,\n"
               "fprpromcod as promocao,\n"
               "(select brindeibrindecod from brinde join brindei on brindecod=brindeibrindecod where date(now()) "
               "between date(brindedtini) and date(brindedtfim) and brindeiprocod=procod limit 1) as campanha,\n"
               "0 as brinde\n"
               "from pro\n"
               "join est on procod=estprocod\n"
               "join uve on procod=uveprocod and uvedispven='S'\n"
               "join app on estappcod = appcod\n"
               "%1\n"
               "join f_preco(cast(:1 as integer), cast(:2 as integer), cast(:3 as integer), cast(:4 as integer), "
               "cast(:5 as integer)) as preco on procod=fprprocod\n"
               "and uvecod=fprembcod\n"
               "where estempparcod = :6\n"
               "and cast(prodes as varchar(60)) like :0\n"
               "order by prodes\n"
               "limit 100")
        .arg(t.clausulaRCA);
}

void LigaBuscaProdutoCesta(TQuery &q, const TermosBuscaProdutoCesta &t)
{
    // :1 is the customer's price book, looked up before binding. :6 limits the stock to the
    // session's company.
    ligaBPC(q, "1", RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), t.cliente));
    ligaBPC(q, "2", t.rca);
    ligaBPC(q, "3", t.cliente);
    ligaBPC(q, "4", t.plano);
    ligaBPC(q, "5", t.cobranca);
    ligaBPC(q, "6", CodigoEmpresa);
}

} // namespace kv
