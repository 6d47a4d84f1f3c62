/*
 * Builds the SQL text for the proposal form's read-only panels and binds values to it by parameter
 * name. The accumulated-sales statement combines a fixed table of presentations with the aggregate
 * columns from `valoresVendas`. Each presentation supplies a title plus code and description
 * expressions over `sd.vw_fat`. Detail rows grouped by the chosen presentation are joined by a
 * union to one total row, and the share column divides each group's sales by a subquery total over
 * the same filter. Parameters are named ":0", ":1" and so on by position, and `LigaParametros`
 * binds them by parsing each name as an index, so one value list serves statements that use only
 * some positions.
 */
#include "sales/baskets/AnaliseProposta.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

namespace {

// The title is both what the panel lists and what SQLVendasAcumuladas matches on. It is UTF-8
// because of its accents, while the two SQL expressions are read as Latin-1.
struct ApresentacaoVendas {
    const char *titulo;
    const char *codigo;
    const char *descricao;
};

// ApresentacoesVendas lists the titles in this array's order. Descriptions are cut to 25
// characters, and the detail query casts the code to varchar(20) and the description to
// varchar(200).
const ApresentacaoVendas apresentacoesVendas[] = {
    {"Data", "to_char(fat_nf_dtemi,'dd/mm/yyyy')", "to_char(fat_nf_dtemi,'dd/mm/yyyy')"},
    {"Vendedor", "cast(fat_rca_cod as varchar)", "substr(coalesce(fat_rca_fan,fat_rca_des),1,25)"},
    {"Localidade", "cast(fat_loc_cod as varchar)", "substr(fat_loc_des,1,25)"},
    {"Pl.Pagamento", "cast(fat_plpg_cod as varchar)", "substr(fat_plpg_des,1,25)"},
    {"Cobrança", "cast(fat_tc_cod as varchar)", "substr(fat_tc_des,1,25)"},
    {"Cliente", "cast(fat_par_cod as varchar)", "substr(coalesce(fat_par_fan,fat_par_des),1,25)"},
    {"Departamento", "cast(fat_depp_cod as varchar)", "substr(fat_depp_des,1,25)"},
    {"Seção", "cast(fat_secp_cod as varchar)", "substr(fat_secp_des,1,25)"},
    {"Categoria", "cast(fat_cat_cod as varchar)", "substr(fat_cat_des,1,25)"},
    {"SubCategoria", "cast(fat_scat_cod as varchar)", "substr(fat_scat_des,1,25)"},
    {"Fornecedor", "cast(fat_forn_cod as varchar)", "substr(coalesce(fat_forn_fan,fat_forn_des),1,25)"},
    {"Operação de Venda", "cast(fat_opnf_tipo as varchar)",
     "(select substr(topnfdes,1,25) from topnf where topnfcod=fat_opnf_tipo)"},
};

// Each sum takes every row's value to cents. Cancelled invoices count only
// in "Vl. Canc", which sums the period's cancelled sales.
QString valoresVendas(const QString &periodoEmpresa)
{
    // A status of "EX" is excluded from every sum except `vl_canc`, which sums only those rows.
    const QString vivo = QStringLiteral("fat_nf_sta<>'EX'");
    // f_arredonda(value, 2) is applied to each row before summing, so each column adds rounded row
    // values rather than rounding one total.
    const auto soma = [&](const QString &condicao, const char *coluna) {
        return QStringLiteral("sum(case when %1 then f_arredonda(%2,2) else 0.00 end)")
            .arg(condicao, QString::fromLatin1(coluna));
    };
    const QString venda = vivo + QStringLiteral(" and fat_opnf_tipo in ('VE','VV')");
    const QString vendas = soma(venda, "fat_vl");
    const QString devolucoes = soma(vivo + QStringLiteral(" and fat_opnf_tipo='DC'"), "fat_vl");
    // The total is an uncorrelated subquery on the view aliased `t`, so `periodoEmpresa` must name
    // its columns as `t.fat_...`; the caller rewrites the filter for this.
    const QString total = QStringLiteral("(select sum(f_arredonda(t.fat_vl,2)) from sd.vw_fat t where t.%1 and "
                                         "t.fat_opnf_tipo in ('VE','VV')%2)")
                              .arg(vivo, periodoEmpresa);
    // The share is the group's sales over the period total, times 100, rounded to 2 places. For
    // example, 250 over 1000 gives 25.00. A zero total becomes null through nullif, and the
    // coalesce then yields 0.
    const QString part = QStringLiteral("coalesce(f_arredonda(%1/nullif(%2,0)*100,2),0)").arg(vendas, total);
    // The share is emitted twice, as `part` and `part_classif`, and sorting uses `part_classif`.
    // The columns `cmv`, `marg` and `marg_apurada` are literal 0.0000, and `vl_ven_apurada` is
    // sales minus customer returns ("DC").
    return part + QStringLiteral(" as part,\n") + part + QStringLiteral(" as part_classif,\n") + vendas
           + QStringLiteral(" as vl_fat,\n") + soma(venda, "fat_custo") + QStringLiteral(" as custo_fat,\n")
           + QStringLiteral("0.0000 as cmv, 0.0000 as marg,\n") + devolucoes + QStringLiteral(" as vl_dc,\n")
           + vendas + QStringLiteral(" - ") + devolucoes + QStringLiteral(" as vl_ven_apurada,\n")
           + QStringLiteral("0.0000 as marg_apurada,\n")
           + soma(vivo + QStringLiteral(" and fat_opnf_tipo='BO'"), "fat_vl") + QStringLiteral(" as vl_bo,\n")
           + soma(vivo + QStringLiteral(" and fat_opnf_tipo='TR'"), "fat_vl") + QStringLiteral(" as vl_tr,\n")
           + soma(QStringLiteral("fat_nf_sta='EX' and fat_opnf_tipo in ('VE','VV')"), "fat_vl")
           + QStringLiteral(" as vl_canc\n");
}

} // namespace

// The available quantity is (stock − reserved − blocked − pending − divergent) / uvemult,
// truncated. For example, (100−10−5−0−3)/4 = 20.5 gives 20. The `op` label pads the code, so 7
// becomes "OP-0007". Only orders with status "AA" are listed, newest first.
QString SQLReservaProposta()
{
    return QStringLiteral(
        "select opimpprocod, estqtde, estqtdecont, estqtdebloq, estqtderes, estqtdediverg, estqtdepend, "
        "estqtdecompra,\n"
        "       trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as qtdedisp,\n"
        "       opcadhorario, cast(substr(v.pardes,1,20) as varchar) as vendes,\n"
        "       cast('OP-'||lpad(cast(opcod as varchar),4,'0') as varchar) as op,\n"
        "       opiqtde as qtdecb, opiqtde*opimpqtde as qtdemp, coalesce(c.parfan,c.pardes) as clides,\n"
        "       cb.prodes\n"
        "from op\n"
        "     join opi on opiopcod=opcod\n"
        "     join opimp on opimpopiopcod=opiopcod and opimpopiprocod=opiprocod\n"
        "     join pro cb on cb.procod=opiprocod\n"
        "     left join par v on v.parcod=opcadusuparcod\n"
        "     join est on estprocod=opimpprocod and estempparcod=opempparcod\n"
        "     join uve on uveprocod=opimpprocod and uvetipo='P'\n"
        "     left join cbprop on opcbpropcod=cbpropcod\n"
        "     left join par c on c.parcod=cbpropcliparcod\n"
        "where opsta='AA'\n"
        "and estempparcod=:0\n"
        "and opimpprocod=:1\n"
        "order by opcadhorario desc");
}

QStringList ApresentacoesVendas()
{
    QStringList r;
    for (const ApresentacaoVendas &a : apresentacoesVendas)
        r << QString::fromUtf8(a.titulo);
    return r;
}

QString SQLVendasAcumuladas(const QString &apresentacao, bool porParticipacao, bool comEmpresa)
{
    // Exact, case-sensitive title match. An unknown title throws before any SQL is built.
    const ApresentacaoVendas *a = nullptr;
    for (const ApresentacaoVendas &x : apresentacoesVendas)
        if (QString::fromUtf8(x.titulo) == apresentacao)
            a = &x;
    if (!a)
        throw Exception(QStringLiteral("Apresentação desconhecida: ") + apresentacao);
    // The dates are bound as text parameters and cast to date inside the statement. The range is
    // inclusive at both ends because the filter uses between.
    const QString periodo = QStringLiteral(" and (fat_nf_dtemi between cast(:0 as date) and cast(:1 as date))");
    const QString empresa = comEmpresa ? QStringLiteral(" and fat_emp_cod = :2") : QString();
    // Every "fat_" is prefixed for the subquery, so " and fat_emp_cod = :2" becomes " and
    // t.fat_emp_cod = :2". This works because both filters name only view columns.
    const QString filtroTotal = QString(periodo).replace(QLatin1String("fat_"), QLatin1String("t.fat_"))
                                + QString(empresa).replace(QLatin1String("fat_"), QLatin1String("t.fat_"));
    // The "1=1" lets each following piece begin with " and" whether or not the company filter is
    // present.
    const QString filtro = QStringLiteral("where 1=1") + empresa + periodo + QLatin1Char('\n');
    // Detail rows carry tipo 'D'. They are also grouped by the company's name columns, so without
    // a company filter the same code can appear once per company.
    const QString detalhe =
        QStringLiteral("select cast('D' as varchar(1)) as tipo,\ncast('%1' as varchar(20)) as aprtitulo,\n"
                       "cast(%2 as varchar(20)) as aprcod,\ncast(%3 as varchar(200)) as aprdes,\n")
            .arg(QString::fromUtf8(a->titulo), QString::fromLatin1(a->codigo), QString::fromLatin1(a->descricao))
        + valoresVendas(filtroTotal) + QStringLiteral("from sd.vw_fat\n") + filtro
        + QStringLiteral("group by aprtitulo,aprcod,aprdes,fat_emp_des,fat_emp_fan\n");
    // The total row carries tipo 'T' and the literal 'Total'. Its group-by names only constant
    // aliases, so the filtered rows collapse into that single row.
    const QString total = QStringLiteral("select cast('T' as varchar(1)) as tipo, cast('Total' as varchar(20)) as "
                                         "aprtitulo, cast('0' as varchar(20)) as aprcod, cast('Total' as "
                                         "varchar(200)) as aprdes,\n")
                          + valoresVendas(filtroTotal) + QStringLiteral("from sd.vw_fat\n") + filtro
                          + QStringLiteral("group by aprtitulo,aprcod,aprdes\n");
    // Sorting first by tipo puts every 'D' row before the 'T' row, so the total comes last under
    // either ordering.
    return detalhe + QStringLiteral("union\n") + total
           + (porParticipacao ? QStringLiteral("order by tipo,part_classif desc") : QStringLiteral("order by tipo,aprdes"));
}

// Optional filters keep their fixed positions, so with only a customer the statement uses ":3"
// without ":2"; LigaParametros binds by name, which allows this gap.
QString SQLHistoricoCompras(bool comEmpresa, bool comCliente)
{
    QString sql = QStringLiteral(
        "select fat_par_cod, fat_par_des, fat_nf_dtemi, fat_nf_num, fat_nf_serie, sum(fat_vl) as fat_vl, "
        "fat_nf_sta, fat_opnf_cod, fat_opnf_des, fat_opnf_tipo, fat_emp_cod\n"
        "from sd.vw_fat\n"
        "where (fat_nf_dtemi between cast(:0 as date) and cast(:1 as date)) \n");
    if (comEmpresa)
        sql += QStringLiteral(" and fat_emp_cod = :2\n");
    if (comCliente)
        sql += QStringLiteral(" and fat_par_cod = :3\n");
    // Grouping collapses each invoice's view rows into one row whose `fat_vl` is their sum.
    return sql + QStringLiteral("group by fat_par_cod, fat_par_des, fat_nf_dtemi, fat_nf_num, fat_nf_serie, "
                                "fat_nf_sta, fat_opnf_cod, fat_opnf_des, fat_opnf_tipo, fat_emp_cod\n"
                                "order by fat_nf_dtemi desc ");
}

QString SQLItensNotaHistorico()
{
    // The parameter order here is number, series, partner, company, which differs from the basket
    // tab's SqlItensNotaCesta.
    return QStringLiteral("select procod,prodes,\n"
                          "nfiuveun as nfipuveun,nfiqtde,(nfivl/nullif(nfiqtde,0)) as v_un,nfivl as nfivt\n"
                          "from nfi\n"
                          "join pro on nfiprocod=procod\n"
                          "where nfinfnum = :0\n"
                          "and nfinfserie = :1\n"
                          "and nfinfparcod = :2\n"
                          "and nfinfempparcod = :3");
}

// A parameter whose name is not an integer, or whose index falls outside `valores`, is left
// unbound. For example, names "0", "1" and "3" with four values take values[0], values[1] and
// values[3].
void LigaParametros(TQuery &consulta, const QVariantList &valores)
{
    for (int i = 0; i < consulta.Params.Count(); ++i) {
        bool ok = false;
        const int indice = consulta.Params[i].Name().toInt(&ok);
        if (ok && indice >= 0 && indice < valores.size())
            consulta.Params[i].SetValue(valores[indice]);
    }
}

} // namespace kv
