/*
 * Builds the order search statement from a FiltroBuscaPedido, and picks a row's text colour by its
 * situation and the representative a counter search is kept to. The base statement takes the
 * situation expression and the channel condition of either the counter or the ordinary search, and
 * each set filter then appends one "and" line. Typed codes pass through codigo, so only an integer
 * reaches the text, and ticked lists pass through lista, so only known codes do. The period goes
 * into the text as ISO date literals, while ":0" stays a parameter for the caller to bind.
 */
#include "sales/orders/pv/BuscaPedido.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"

namespace buscapedido {

// A code typed into a filter, as the integer it stands for; empty when
// nothing numeric was typed.
QString codigo(const QString &texto)
{
    // "12a3" gives "123"; a blank or letters-only text gives empty and its filter is skipped.
    const QString digitos = SoDigitos(texto);
    if (digitos.isEmpty())
        return QString();
    bool ok = false;
    // A digit run too long for qlonglong fails the conversion and the filter is skipped; the round
    // trip also drops leading zeros, "007" giving "7".
    const qlonglong valor = digitos.toLongLong(&ok);
    return ok ? QString::number(valor) : QString();
}

// "'00'" first: with nothing ticked the list matches no order.
QString lista(const QStringList &ticados, const QStringList &validos)
{
    // Codes are appended in the order of `validos`, and a ticked value not in it never reaches the
    // statement: ticking "FT" and "AP" gives "'00','AP','FT'".
    QString texto = QStringLiteral("'00'");
    for (const QString &v : validos)
        if (ticados.contains(v))
            texto += QStringLiteral(",'") + v + QLatin1Char('\'');
    return texto;
}

} // namespace buscapedido

namespace kv {

QString SqlBuscaPedidos(const FiltroBuscaPedido &f)
{
    using namespace buscapedido;
    // The situation and the served value are parenthesised so that the
    // search column's rewrite finds their whole expression by the alias; the
    // total names itself before the served value, whose alias begins with
    // its name.
    QString sql = QStringLiteral(R"(select pvcod, pvempparcod,par2.parcod as codcli, par2.pardes as Cliente, par2.parfan as Fantasia, par1.pardes as RCA, pvvltotal as pvvltotal,
(select sum(pviqtdeatecar*pvivlven) from pvi where pvipvempparcod=pvempparcod and pvipvcod=pvcod) as pvvltotalate,
%1,
pvcadhorario, locdes as Localidade, mundes as Cidade, munufsigla as uf,
tctdoc as Cob,
plpgdes as PlPg,
cast(opnftopnfcod||'-'||opnfcod||'-'||opnfesp as varchar) as opnf, pvcadusuparcod
from pv
left join par as par1 on (pvrcaparcod=par1.parcod)
left join par as par2 on (pvcliparcod=par2.parcod)
left join cli on pvcliparcod=cliparcod
left join mun on muncod = climuncodent
left join loc on cliloccod=loccod
left join opnf on pvopnfcod=opnfcod
left join tc on pvtccod=tccod
left join plpg on pvplpgcod=plpgcod
where cast(pvcod as varchar(254)) like :0 and
%2
)")
                      .arg(f.balcao ? QStringLiteral("(case when pvsta='AP' then 'ORÇAMENTO' when pvsta='AA' then "
                                                     "'VENDA' when pvsta='MP' then 'SEPARANDO' when pvsta='MT' then "
                                                     "'NO CAIXA' when pvsta='FT' then 'FATURADO' else pvsta end) as "
                                                     "pvsit")
                                    : QStringLiteral("(case when pvsta='OR' then 'ORÇAMENTO' when pvsta='AP' then "
                                                     "'PENDENTE' when pvsta='AB' then 'BLOQUEADO' when pvsta='AA' then "
                                                     "'APROVADO' when pvsta='MP' then 'SEPARANDO' when pvsta='MT' then "
                                                     "'MONTADO' when pvsta='FT' then 'FATURADO' else pvsta end) as "
                                                     "pvsit"),
                           f.balcao ? QStringLiteral("pvcanal in ('BL','BR') and pvvltotal > 0")
                                    : QStringLiteral("pvcliparcod > 0 and\npvcanal in ('TL','FV')"));
    // The day part of pvcadhorario is compared with between, so the whole of the `ate` day is
    // included.
    if (!f.qualquerData)
        sql += QStringLiteral("and (Cast(pvcadhorario as date) between '") + f.de.toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral("' and '") + f.ate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("') \n");
    // The status list is always appended, so with nothing ticked only pvsta '00' could match and
    // the search lists no order.
    sql += QStringLiteral("and pvsta in (")
           + lista(f.status, {QStringLiteral("AP"), QStringLiteral("AB"), QStringLiteral("AA"), QStringLiteral("MP"),
                              QStringLiteral("MT"), QStringLiteral("FT")})
           + QStringLiteral(")\n");
    // This sits beside a typed `vendedor`: both conditions apply, so typing another
    // representative's code gives no rows.
    if (f.somenteVendedor > 0)
        sql += QStringLiteral("and pvrcaparcod = ") + QString::number(f.somenteVendedor) + QLatin1Char('\n');
    if (f.somenteBloqueado)
        sql += QStringLiteral(" and pvbloq = 'S' \n");
    if (f.somenteComObservacao)
        sql += QStringLiteral(" and coalesce(trim(pvobsped),'')<>'' \n");
    // The invoice number asks whether one of the order's invoices has it:
    // a join would list the order once per invoice (several for an order of
    // more lines than an invoice holds, a cancelled one and its successor).
    const struct {
        const QString &texto;
        const char *condicao;
        const char *fim;
    } codigos[] = {{f.cliente, " and pvcliparcod = ", ""},
                   {f.vendedor, " and pvrcaparcod = ", ""},
                   {f.carregamento, " and pvcarcod = ", ""},
                   {f.empresa, " and pvempparcod = ", ""},
                   {f.nota, " and exists (select 1 from nf where nfpvcod = pvcod and nfempparcod = pvempparcod and "
                            "nfnum = ",
                    ")"},
                   {f.localidade, "and loccod = ", ""}};
    // Each typed code adds its line only when codigo yields digits: nota "001.234" adds "and
    // exists (... nfnum = 1234)".
    for (const auto &c : codigos) {
        const QString valor = codigo(c.texto);
        if (!valor.isEmpty())
            sql += QString::fromLatin1(c.condicao) + valor + QString::fromLatin1(c.fim) + QLatin1Char('\n');
    }
    // A canal of 0, or any value other than 1 and 2, adds nothing and leaves the base channel
    // condition.
    if (f.canal == 1)
        sql += QStringLiteral("and pvcanal in ('TL')\n");
    else if (f.canal == 2)
        sql += QStringLiteral("and pvcanal in ('FV')\n");
    const QString tipos = lista(f.operacoes, {QStringLiteral("G"), QStringLiteral("GC"), QStringLiteral("C")});
    // A counter order without operation has no opnf row, so opnfsta is null; the case lets it
    // through whatever kinds are ticked, and no limit is added.
    if (f.balcao)
        return sql + QStringLiteral("and case when pvopnfcod > 0 then opnfsta in (") + tipos
               + QStringLiteral(") else true end \norder by pvcod desc ");
    // The ordinary search needs the operation's opnfsta among the ticked kinds: an order without
    // operation is left out, and with no kind ticked nothing matches.
    sql += QStringLiteral("and opnfsta in (") + tipos + QStringLiteral(")\norder by pvcod desc \nlimit 200 ");
    return sql;
}

TColor CorSituacaoBuscaPedido(const QString &situacao)
{
    static const struct {
        const char *texto;
        TColor cor;
    } cores[] = {{"ORÇAMENTO", 4210688}, {"PENDENTE", 128},   {"APROVADO", 12615680}, {"SEPARANDO", 33023},
                 {"MONTADO", 32768},     {"FATURADO", 8421504}, {"BLOQUEADO", 8388736}};
    // Trimmed so padded text still finds its colour; an unlisted text, such as a raw pvsta from
    // the case's else branch, gives 0.
    const QString s = situacao.trimmed();
    for (const auto &c : cores)
        if (s == QString::fromUtf8(c.texto))
            return c.cor;
    return 0;
}

TColor CorSituacaoBuscaBalcao(const QString &situacao)
{
    static const struct {
        const char *texto;
        TColor cor;
    } cores[] = {{"ORÇAMENTO", 0x000080}, {"VENDA", 0x808000},    {"SEPARANDO", 0x0080FF},
                 {"NO CAIXA", 0x008000},  {"FATURADO", 0x808080}};
    // Matched the same way against the counter's situation names; an unlisted one gives 0.
    const QString s = situacao.trimmed();
    for (const auto &c : cores)
        if (s == QString::fromUtf8(c.texto))
            return c.cor;
    return 0;
}

int VendedorRestritoBuscaBalcao()
{
    // Only the settings row of the lowest company code is read; any value other than "N", or no
    // value at all, lifts the restriction.
    if (RetornaValor(QStringLiteral("select confvenvispedoutven from conf order by confempparcod limit 1"))
            .toString()
            .trimmed()
        != QLatin1String("N"))
        return 0;
    // The user's employee code counts only when it is positive and has a rca row; otherwise 0, and
    // the counter search lists every representative's orders.
    const int funcionario = FuncionarioUsuario().toInt();
    return funcionario > 0
                   && RetornaValor(QStringLiteral("select count(*) from rca where rcaparcod = :0"), funcionario).toInt()
                          > 0
               ? funcionario
               : 0;
}

} // namespace kv
