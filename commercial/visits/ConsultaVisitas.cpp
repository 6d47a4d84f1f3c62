/*
 * Builds the three statements of the visit screens and counts the totals of a visit list. partes
 * assembles what they share: the customer source with its sales join and conditions, and the
 * municipality join. kGrupo closes the source into a derived table grouped per customer with
 * summed sales. Each builder then adds its own visit join, the last-visit and overdue joins, the
 * order join and its final conditions. Values are bound through ParametroSQL as each fragment is
 * built, so fragments must enter the text in the order their parameter-taking calls ran.
 * CalculaTotais reads the columns that kListaVisitas selects.
 */
#include "commercial/visits/ConsultaVisitas.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QSet>

namespace kv {

namespace {

// An invalid date gives an empty string, as QDate::toString does.
QString data(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A typed amount as the screens write it: four decimals, 0 when the text is
// no number.
QString valor(const QString &texto)
{
    // d is reset when reading fails, whatever LeNumeroDigitado left in it.
    Decimal d;
    if (!kv::LeNumeroDigitado(texto, &d))
        d = Decimal();
    return ValorSQL(d);
}

// The comparison of a "Maior ou igual a :" / "Inferior a   :" / "Entre :"
// choice, empty when neither edit gives it.
QString comparacao(int flag, const QString &v1, const QString &v2, QVariantList &valores, bool numero,
                   const char *campo)
{
    // Returns the operator with its bound operands, or an empty string when nothing is given. flag
    // 0 gives ">=", 1 gives "<" and any other value gives "between". For flag 2 either edit may be
    // blank: v1 "" and v2 "10" yields " between :a and :b" binding 0 and 10.
    const bool entre = flag == 2;
    if (v1.trimmed().isEmpty() && !(entre && !v2.trimmed().isEmpty()))
        return {};
    // With numero the text is an amount read by valor, so a non-number becomes 0 and nothing
    // throws. Otherwise a non-blank text must be a whole number, or CodigoDigitado throws naming
    // campo.
    auto param = [&](const QString &t) {
        if (numero)
            return QStringLiteral("cast(") + ParametroSQL(valores, valor(t)) + QStringLiteral(" as numeric)");
        return ParametroSQL(valores, t.trimmed().isEmpty() ? 0 : CodigoDigitado(t, campo));
    };
    if (flag == 0)
        return QStringLiteral(">=") + param(v1);
    if (flag == 1)
        return QStringLiteral("<") + param(v1);
    // Two statements so that the lower bound is bound first.
    QString s = QStringLiteral(" between ") + param(v1);
    return s + QStringLiteral(" and ") + param(v2);
}

struct Partes {
    QString fonte;      // fragments 1 to 4, the grouped customers
    QString municipio;  // fragment 5
    QString valorCompras;  // fragment 8 without its "where "
};

// What the three statements share, in the order their parameters appear.
Partes partes(const FiltroVisitas &f, QVariantList &valores)
{
    // Values are bound in this order: alternative seller, the purchase dates of the sales join,
    // the customer conditions, then the municipality filters. Callers must therefore place p.fonte
    // before p.municipio.
    Partes p;
    QString &s = p.fonte;
    // semVisitaAberta keeps only customers that have no visit lacking a realization date.
    if (f.semVisitaAberta)
        s += QStringLiteral("(select cliparcod as codcli from cli except select visitas_cliparcod from visitas where "
                            "visitas_data_realizacao is null) as sv join cli on codcli=cliparcod ");
    else
        s += QStringLiteral("cli ");
    if (!f.vendedorAlternativo.trimmed().isEmpty())
        s += QStringLiteral("join clirca on cliparcod=clircacliparcod and clircarcaparcod = ")
             + ParametroSQL(valores, CodigoDigitado(f.vendedorAlternativo, "Vendedor (Alternativo)")) + QLatin1Char(' ');
    // Sales invoices are the operations of type 'VE' with nature 'S'. The parenthesis opened here
    // is closed by each branch below, after its own conditions.
    const QString vendas = QStringLiteral("(select * from nf join opnf on opnftopnfcod='VE' and opnfnat='S' and "
                                          "opnfcod=nfopnfcod ");
    // With any purchase date, the left join keeps customers with no sale, whose total is null.
    // With a period, the inner join on the launch date nfdlan drops customers without a sale in
    // it, and vt sums only that period's sales.
    if (f.qualquerDataCompra) {
        s += QStringLiteral("left join ") + vendas + QStringLiteral("and nfsta<>'EX') as n on nfparcod=cliparcod ");
    } else {
        s += QStringLiteral("join ") + vendas + QStringLiteral("and (nfdlan between ")
             + ParametroSQL(valores, data(f.compraDe));
        s += QStringLiteral(" and ") + ParametroSQL(valores, data(f.compraAte))
             + QStringLiteral(") and nfsta<>'EX') as n on nfparcod=cliparcod ");
    }
    s += QStringLiteral("left join ra on cliracod = racod left join loc on cliloccod = loccod ");

    // These conditions sit inside the derived table, before kGrupo's group by. They are joined by
    // "and", and "where" is added only when at least one exists.
    QStringList condicoes;
    auto cond = [&](const QString &texto, const char *coluna, const char *campo) {
        if (!texto.trimmed().isEmpty())
            condicoes << QString::fromLatin1(coluna) + ParametroSQL(valores, CodigoDigitado(texto, campo));
    };
    cond(f.cliente, "cliparcod = ", "Cliente");
    cond(f.vendedorCliente, "clircaparcod=", "Vendedor");
    cond(f.grupo, "cli_cg_codigo=", "Grupo");
    // With a period, the customer's last purchase date must also fall inside it.
    if (!f.qualquerDataCompra) {
        QString c = QStringLiteral("(cliducomp between ") + ParametroSQL(valores, data(f.compraDe));
        condicoes << c + QStringLiteral(" and ") + ParametroSQL(valores, data(f.compraAte)) + QLatin1Char(')');
    }
    cond(f.areaVenda, "cli_av_codigo = ", "Área de Venda");
    cond(f.localidade, "cliloccod = ", "Localidade");
    // Head counts are read as whole numbers (numero false); a missing count compares as 0.
    const QString animais = comparacao(f.flagAnimais, f.animais1, f.animais2, valores, false, "Qtde de Animais");
    if (!animais.isEmpty())
        condicoes << QStringLiteral("cast(case when cli_cabecas_gado is null then 0 else cli_cabecas_gado end as "
                                    "numeric(14,4))")
                         + animais;
    cond(f.ramo, "cliracod = ", "Ramo de Atividade");
    if (!condicoes.isEmpty())
        s += QStringLiteral("where ") + condicoes.join(QStringLiteral(" and "));

    // The optional filters come before the linking condition. That condition uses climuncodent,
    // carried out of the grouped table for this purpose, when enderecoEntrega is set, and the
    // partner's parmuncod otherwise.
    p.municipio = QStringLiteral("join mun on ");
    if (!f.municipio.trimmed().isEmpty())
        p.municipio += QStringLiteral("muncod = ") + ParametroSQL(valores, CodigoDigitado(f.municipio, "Município"))
                       + QStringLiteral(" and ");
    if (!f.uf.trimmed().isEmpty())
        p.municipio += QStringLiteral("munufsigla = ") + ParametroSQL(valores, f.uf.trimmed().toUpper())
                       + QStringLiteral(" and ");
    p.municipio += f.enderecoEntrega ? QStringLiteral("muncod = climuncodent ") : QStringLiteral("muncod = parmuncod ");
    return p;
}

// Closes the derived table opened by kListaVisitas or by ComandoClientes' select. Grouping by the
// customer columns makes sum(nfvc) each customer's total, and the derived table v is then joined
// to its partner.
const char *const kGrupo = " group by cliparcod,cliracod,locdes,rades,cli_av_codigo,cliloccod,clidpcomp,cliducomp,"
                           "cli_cabecas_gado,climuncodent) as v join par on cliparcod=parcod ";

// Both joins are left joins, so customers with no realized visit or no overdue receivable stay,
// with nulls. vr gives the last realization date and the count of realized visits. devedores gives
// the most days that a CRC or CRO receivable in one of the listed statuses is past due, counting
// only positive delays.
const char *const kUltimaVisitaEAtraso =
    "left join (select visitas_cliparcod,Cast(max(visitas_data_realizacao) as Date) as dtultvisita,"
    "Cast(count(visitas_cod) as numeric(14,4)) as qtdev from visitas where visitas_data_realizacao is not null "
    "group by visitas_cliparcod) as vr on vr.visitas_cliparcod=cliparcod "
    "left join (select distinct docdevparcod , max(cast(now() as date)-docdvenc) as diasatraso from doc "
    "where (doctipo in ('CRC','CRO')) and (docsta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE')) and "
    "(cast(now() as date)-docdvenc)>0 group by docdevparcod order by docdevparcod) as devedores on cliparcod = "
    "docdevparcod ";

// The visit columns, with labels computed from codes, null vt and diasatraso shown as 0, and
// seller names read by subquery. The text ends by opening the inner grouped select that partes'
// source continues.
const char *const kListaVisitas =
    "visitas_cod,cast(case when visitas_tipo='N' then 'Normal' when visitas_tipo='R' then 'Retorno' when "
    "visitas_tipo='P' then 'Pós Venda'  else '' end as varchar(15)) as Tipo ,visitas_cod_vendedor,"
    "visitas_data_realizacao,visitas_cod_vendedor_realizou,visitas_cod_pedido, visitas_dlan,qtdev,cast(case when "
    "cli_av_codigo=1 then 'Prospect' else 'Ativo' end as varchar(8)) as TipoCli, visitas_nat,cliparcod,cliracod,"
    "pardes as Razao,cli_av_codigo,cliloccod,cast(case when vt is null then 0 else vt end as numeric(14,4)) as vt,"
    "cliducomp,mundes,munufsigla,Cast(case when diasatraso is null then 0 else diasatraso end as integer) as "
    "diasatraso,locdes,rades as Ramo,cli_cabecas_gado,pvsta,pvvt,dtultvisita,cast((select pardes from par where "
    "parcod=visitas_cod_vendedor) as varchar(254)) as vendedorlancou,cast((select pardes from par where "
    "parcod=visitas_cod_vendedor_realizou) as varchar(254)) as vendedorrealizou from (select cliparcod,cliracod,"
    "locdes,rades,cli_av_codigo,cliloccod,clidpcomp,cliducomp,sum(nfvc) as vt,cli_cabecas_gado,climuncodent from ";

// In the purchase-total filter, a customer without sales compares as 0.
const char *const kValorCompras = "cast(case when vt is null then 0 else vt end as numeric(14,4))";

// Empty when any visit date is allowed. Otherwise the column chosen by periodo, clamped to 0..2,
// is cast to date so a time on the last day still falls inside. The text starts with "and" because
// it extends the visit join's ON clause.
QString periodoVisita(const FiltroVisitas &f, QVariantList &valores)
{
    if (f.qualquerDataVisita)
        return {};
    static const char *const colunas[] = {"visitas_dlan", "visitas_data_agendamento", "visitas_data_realizacao"};
    QString s = QStringLiteral("and (Cast(") + QLatin1String(colunas[qBound(0, f.periodo, 2)])
                + QStringLiteral(" as date) between ") + ParametroSQL(valores, data(f.visitaDe));
    return s + QStringLiteral(" and ") + ParametroSQL(valores, data(f.visitaAte)) + QStringLiteral(") ");
}

// tipo is clamped to 0..3, and 0 adds no condition.
QString tipoVisita(const FiltroVisitas &f)
{
    static const char *const tipos[] = {"", " and visitas_tipo='N' ", " and visitas_tipo='R' ",
                                        " and visitas_tipo='P' "};
    return QLatin1String(tipos[qBound(0, f.tipo, 3)]);
}

// The order is joined only when it belongs to the same customer and to the given company. A visit
// whose order belongs to another company still appears, with null order columns.
QString pedidoDaEmpresa(int empresa, QVariantList &valores)
{
    return QStringLiteral("left join pv on visitas_cod_pedido=pvcod and (pvcliparcod=cliparcod) and pvempparcod = ")
           + ParametroSQL(valores, empresa) + QLatin1Char(' ');
}

// coluna always comes from a fixed list. A given limit must be a whole number and is bound last,
// which is why each builder calls this at its end.
QString ordemELimite(const QString &coluna, bool decrescente, const QString &limite, QVariantList &valores)
{
    QString s = QStringLiteral(" order by ") + coluna;
    if (decrescente)
        s += QStringLiteral(" desc");
    if (!limite.trimmed().isEmpty())
        s += QStringLiteral(" limit ") + ParametroSQL(valores, CodigoDigitado(limite, "Limitar número de registros"));
    return s;
}

// Indexed by ordemVisitas, one entry for each label of ItensOrdemVisitas at the same position, so
// the default 5 orders by razao. The lower-case names reach the aliases Tipo, Razao, TipoCli and
// Ramo because unquoted SQL identifiers are not case-sensitive.
const QStringList kColunasVisitas = {
    QStringLiteral("visitas_cod"), QStringLiteral("visitas_data_agendamento"), QStringLiteral("visitas_nat"),
    QStringLiteral("tipo"), QStringLiteral("cliparcod"), QStringLiteral("razao"), QStringLiteral("tipocli"),
    QStringLiteral("vt"), QStringLiteral("cli_cabecas_gado"), QStringLiteral("cliducomp"), QStringLiteral("qtdev"),
    QStringLiteral("dtultvisita"), QStringLiteral("ramo"), QStringLiteral("diasatraso"), QStringLiteral("mundes"),
    QStringLiteral("munufsigla"), QStringLiteral("locdes"), QStringLiteral("visitas_dlan"),
    QStringLiteral("vendedorlancou"), QStringLiteral("visitas_cod_pedido"), QStringLiteral("pvvt"),
    QStringLiteral("pvsta"), QStringLiteral("visitas_data_realizacao"), QStringLiteral("vendedorrealizou")};

// Indexed by ordemClientes to match ItensOrdemClientes; the default 2 is razao.
const QStringList kColunasClientes = {
    QStringLiteral("tipocli"), QStringLiteral("cliparcod"), QStringLiteral("razao"), QStringLiteral("vt"),
    QStringLiteral("cliducomp"), QStringLiteral("diasatraso"), QStringLiteral("cli_cabecas_gado"),
    QStringLiteral("ramo"), QStringLiteral("mundes"), QStringLiteral("munufsigla"), QStringLiteral("locdes"),
    QStringLiteral("dtultvisita"), QStringLiteral("qtdev")};

} // namespace

// Trims, then parses. A blank text, stray characters or a number beyond int range all fail and
// throw, so callers test for blank first wherever a blank edit means "not given".
int CodigoDigitado(const QString &texto, const char *campo)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(ValorInvalidoCampo(QString::fromUtf8(campo)));
    return v;
}

// Built on the first call and returned by reference; positions must match kColunasVisitas, as
// those of ItensOrdemClientes must match kColunasClientes.
const QStringList &ItensOrdemVisitas()
{
    static const QStringList itens = {
        QStringLiteral("Código"), QStringLiteral("Dt. Agendamento"), QStringLiteral("Natureza"),
        QStringLiteral("Tipo da visita"), QStringLiteral("Código do cliente"), QStringLiteral("Razão"),
        QStringLiteral("Tipo do cliente"), QStringLiteral("Acumulado de compras"), QStringLiteral("QtdeAnimais"),
        QStringLiteral("Data Ult. Compra"), QStringLiteral("Qtde de visitas realizadas"),
        QStringLiteral("Data Ult. Visita"), QStringLiteral("Ramo de Atividade"), QStringLiteral("Dias Atraso"),
        QStringLiteral("Município"), QStringLiteral("UF"), QStringLiteral("Localidade"),
        QStringLiteral("Dt. Lançamento"), QStringLiteral("Vendedor - Lançou"), QStringLiteral("Pedido"),
        QStringLiteral("Valor do Pedido"), QStringLiteral("Status do Pedido"), QStringLiteral("Dt. Realização"),
        QStringLiteral("Vendedor - realizou")};
    return itens;
}

const QStringList &ItensOrdemClientes()
{
    static const QStringList itens = {
        QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Razão"),
        QStringLiteral("Acumulado de compras"), QStringLiteral("Data Ult. Compra"), QStringLiteral("Dias Atraso"),
        QStringLiteral("QtdeAnimais"), QStringLiteral("Ramo de Atividade"), QStringLiteral("Município"),
        QStringLiteral("UF"), QStringLiteral("Localidade"), QStringLiteral("Data Ult. Visita"),
        QStringLiteral("Qtde de visitas realizadas")};
    return itens;
}

ComandoSQL ComandoVisitas(const FiltroVisitas &f, int empresa)
{
    ComandoSQL c;
    QString &s = c.sql;
    s = QStringLiteral("select Cast(visitas_data_agendamento as date),") + QLatin1String(kListaVisitas);
    const Partes p = partes(f, c.valores);
    s += p.fonte + QLatin1String(kGrupo) + p.municipio + QStringLiteral("join visitas on ");
    // The visit seller filter follows situacao: pending visits match the seller who launched them,
    // realized visits the seller who realized them, and "Todas" matches either. In that last case
    // the code is bound twice, once per placeholder, in two statements.
    if (!f.vendedorVisita.trimmed().isEmpty()) {
        const int v = CodigoDigitado(f.vendedorVisita, "Vendedor");
        if (f.situacao == 0)
            s += QStringLiteral("visitas_cod_vendedor = ") + ParametroSQL(c.valores, v) + QStringLiteral(" and ");
        else if (f.situacao == 1)
            s += QStringLiteral("visitas_cod_vendedor_realizou = ") + ParametroSQL(c.valores, v)
                 + QStringLiteral(" and ");
        else {
            s += QStringLiteral("((visitas_cod_vendedor = ") + ParametroSQL(c.valores, v);
            s += QStringLiteral(") or (visitas_cod_vendedor_realizou = ") + ParametroSQL(c.valores, v)
                 + QStringLiteral(")) and ");
        }
    }
    // situacao 0 keeps visits without a realization date, 1 keeps those with one, and 2 adds no
    // condition.
    s += QStringLiteral("cliparcod=visitas_cliparcod ") + periodoVisita(f, c.valores);
    if (f.situacao == 0)
        s += QStringLiteral("and (visitas_data_realizacao is null) ");
    else if (f.situacao == 1)
        s += QStringLiteral("and (visitas_data_realizacao is not null) ");
    s += tipoVisita(f) + QLatin1String(kUltimaVisitaEAtraso) + pedidoDaEmpresa(empresa, c.valores);
    // Conditions on the joined result go into a final where clause: the purchase total, with null
    // as 0, and the exact count of realized visits.
    QStringList onde;
    const QString compras = comparacao(f.flagValor, f.valor1, f.valor2, c.valores, true, "Valor Acumulado");
    if (!compras.isEmpty())
        onde << QLatin1String(kValorCompras) + compras;
    if (!f.visitasRealizadas.trimmed().isEmpty())
        onde << QStringLiteral("qtdev=")
                    + ParametroSQL(c.valores, CodigoDigitado(f.visitasRealizadas, "Qtde de Visitas Realizadas"));
    if (!onde.isEmpty())
        s += QStringLiteral("where ") + onde.join(QStringLiteral(" and "));
    s += ordemELimite(kColunasVisitas.value(f.ordemVisitas, QStringLiteral("razao")), f.visitasDecrescente,
                      f.limite, c.valores);
    return c;
}

ComandoSQL ComandoClientes(const FiltroVisitas &f)
{
    ComandoSQL c;
    QString &s = c.sql;
    s = QStringLiteral(
        "select Cast(' ' as char(1)) as chk, cast(case when cli_av_codigo=1 then 'Prospect' else 'Ativo' end as "
        "varchar(8)) as TipoCli,cliparcod,cliracod,pardes as Razao,cli_av_codigo,cliloccod,cast(case when vt is null "
        "then 0 else vt end as numeric(14,4)) as vt,cliducomp,mundes,munufsigla,Cast(case when diasatraso is null "
        "then 0 else diasatraso end as integer) as diasatraso,locdes,rades as Ramo,cli_cabecas_gado,dtultvisita,qtdev "
        "from (select cliparcod,cliracod,locdes,rades,cli_av_codigo,cliloccod,clidpcomp,cliducomp,sum(nfvc) as vt,"
        "cli_cabecas_gado,climuncodent from ");
    const Partes p = partes(f, c.valores);
    // Only partners whose parsit is not 'I' are listed. There is no visit join, so each customer
    // appears once.
    s += p.fonte + QLatin1String(kGrupo) + QStringLiteral("and parsit<>'I' ") + p.municipio
         + QLatin1String(kUltimaVisitaEAtraso);
    // Only the purchase-total filter adds a where clause here.
    const QString compras = comparacao(f.flagValor, f.valor1, f.valor2, c.valores, true, "Valor Acumulado");
    if (!compras.isEmpty())
        s += QStringLiteral("where ") + QLatin1String(kValorCompras) + compras;
    s += ordemELimite(kColunasClientes.value(f.ordemClientes, QStringLiteral("razao")), f.clientesDecrescente,
                      f.limite, c.valores);
    return c;
}

ComandoSQL ComandoReagendamento(const FiltroVisitas &f, int empresa)
{
    ComandoSQL c;
    QString &s = c.sql;
    // "check" is a reserved word: the mark column is named in quotes.
    s = QStringLiteral("select cast('' as char(1)) as \"check\",Cast(visitas_data_agendamento as date),")
        + QLatin1String(kListaVisitas);
    const Partes p = partes(f, c.valores);
    // One parameter-taking call per statement, so the values keep their order.
    s += p.fonte + QLatin1String(kGrupo) + p.municipio + QStringLiteral("join visitas on cliparcod=visitas_cliparcod ");
    s += periodoVisita(f, c.valores);
    s += tipoVisita(f) + QLatin1String(kUltimaVisitaEAtraso);
    s += pedidoDaEmpresa(empresa, c.valores);
    // Only open visits are listed; the visit seller, situation and realized-count filters of the
    // management screen play no part.
    s += QStringLiteral("where visitas_data_realizacao is null ");
    // The total condition follows the where clause above, so it starts with "and".
    const QString compras = comparacao(f.flagValor, f.valor1, f.valor2, c.valores, true, "Valor Acumulado");
    if (!compras.isEmpty())
        s += QStringLiteral("and ") + QLatin1String(kValorCompras) + compras;
    s += ordemELimite(kColunasVisitas.value(f.ordemVisitas, QStringLiteral("razao")), f.visitasDecrescente,
                      f.limite, c.valores);
    return c;
}

TotaisVisitas CalculaTotais(TDataSet &v)
{
    // Order statuses counted as cancelled. Such an order adds no value and is not counted in
    // pedidos, though its customer still counts in compraram.
    static const QSet<QString> cancelados = {QStringLiteral("EX"), QStringLiteral("NC"), QStringLiteral("RJ"),
                                             QStringLiteral("RE")};
    TotaisVisitas t;
    QSet<int> clientes, prospects, compraram, pedidos;
    for (v.First(); !v.Eof(); v.Next()) {
        ++t.visitas;
        // Every row is one visit; a null realization date counts it as pending.
        if (v.FieldByName(QStringLiteral("visitas_data_realizacao"))->IsNull())
            ++t.pendentes;
        else
            ++t.realizadas;
        const int cliente = v.FieldByName(QStringLiteral("cliparcod"))->AsInteger();
        clientes.insert(cliente);
        if (v.FieldByName(QStringLiteral("tipocli"))->AsString() == QLatin1String("Prospect"))
            prospects.insert(cliente);
        const int pedido = v.FieldByName(QStringLiteral("visitas_cod_pedido"))->AsInteger();
        // A visit with order code 0 counts only among visits, customers and prospects.
        if (pedido == 0)
            continue;
        compraram.insert(cliente);
        if (cancelados.contains(v.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed()))
            continue;
        // An order of another company has no status and no value: it counts
        // as an order of 0.
        if (!pedidos.contains(pedido)) {
            // An order met on several visits adds its value once: two rows with order 7 and pvvt
            // 100 give valorPedidos 100 and pedidos 1.
            pedidos.insert(pedido);
            t.valorPedidos = t.valorPedidos + v.FieldByName(QStringLiteral("pvvt"))->AsDecimal();
        }
    }
    // Leaves the cursor back on the first row for whoever shows the list.
    v.First();
    t.clientes = int(clientes.size());
    t.prospects = int(prospects.size());
    t.compraram = int(compraram.size());
    t.pedidos = int(pedidos.size());
    return t;
}

} // namespace kv
