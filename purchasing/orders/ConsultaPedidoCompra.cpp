/*
 * Builds the statement that lists one company's purchase orders from a filter, and binds every
 * value through ParametroSQL, which also appends that value to the list returned with the
 * statement. Because of this the order in which conditions are appended is the order of the bound
 * values, and the two travel together in ConsultaPedido. The file also holds the statements for
 * the items and instalments of one order, and the server call that copies an order.
 */
#include "purchasing/orders/ConsultaPedidoCompra.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace kv {

const char *const kSQLItensPedidoCompra =
    "select pci.*,prodes,uvedes,proref,uvecodbar,uveun from pci join pro on pciprocod = procod join uve on uvecod = "
    "pciuvecod where pcipccod= :0 and pcipcempparcod = :1 order by prodes,pciprocod";
const char *const kSQLParcelasPedidoCompra =
    "Select pcpg.*,tcdes,tctdoc from pcpg join tc on tccod = pcpgtccod Where pcpgpccod = :0 and pcpgpcempparcod = :1 "
    "order by pcpgcod";

// Quotes the literal codes in the fixed order open, invoiced, deleted. For example, ticking open
// and deleted gives "'AA','EX'". The list statement does not use this; it binds its own
// parameters.
QString FiltroConsultaPedido::ListaStatus() const
{
    QStringList s;
    if (aberto)
        s << QStringLiteral("'AA'");
    if (faturado)
        s << QStringLiteral("'FT'");
    if (excluido)
        s << QStringLiteral("'EX'");
    return s.join(u',');
}

ConsultaPedido SQLConsultaPedidoCompra(const FiltroConsultaPedido &filtro)
{
    ConsultaPedido c;
    QVariantList &v = c.valores;
    QString sql = QStringLiteral(
        "select pcempparcod,pccod,pccadhorario,pcsta ,pcvlfrete,pcvlst,pcvlipi,pcvloutrasdesp ,pcvldespforn,pcvldesc,"
        "pcvlicms,pcvlpiscofins ,pcdtprog,pctipofrete,pcvltotal ,cast(pcobs as varchar(254)) as pcobs ,opnfcod,"
        "opnfdes ,forn.parcod as forn_parcod ,forn.pardes as forn_pardes ,forn.parcnpjcpf as forn_parcnpjcpf "
        ",forn.parierg as forn_parierg ,plpgcod,plpgdes ,tccod,tcdes ,r.parcod as r_parcod ,r.pardes as r_pardes "
        ",cast(r.pardddcel||r.parcel as varchar(50)) as r_cel ,cast(r.pardddfone||r.parfone as varchar(50)) as "
        "r_fone ,r.paremail as r_email ,fun.parcod as fun_parcod ,fun.pardes as fun_pardes from pc join opnf on "
        "opnfcod = pcopnfcod join par forn on forn.parcod = pcforparcod join par fun on fun.parcod = pccadusuparcod "
        "left join par r on r.parcod = pcrepparcod join plpg on plpgcod = pcplpgcod join tc on tccod = pctccod");
    // The join is added only when a product is chosen, so that only orders carrying a line of that
    // product are listed.
    if (filtro.produto > 0)
        sql += QStringLiteral(" join pci on pccod = pcipccod and pcempparcod = pcipcempparcod and pciprocod = ")
               + ParametroSQL(v, filtro.produto);
    // The orders of the company the user works in, with or without a
    // representative (the order does not require one).
    sql += QStringLiteral(" where pcempparcod = ") + ParametroSQL(v, filtro.empresa) + QLatin1Char(' ');
    if (!filtro.qualquerData) {
        sql += QStringLiteral(" and (Cast(pccadhorario as date) between ") + ParametroSQL(v, filtro.de);
        sql += QStringLiteral(" and ") + ParametroSQL(v, filtro.ate) + QStringLiteral(") ");
    }
    // A code of zero or less means the field is empty and adds no condition.
    const std::pair<int, const char *> codigos[] = {{filtro.pedido, " and pccod = "},
                                                    {filtro.fornecedor, " and forn.parcod = "},
                                                    {filtro.representante, " and r.parcod = "},
                                                    {filtro.operacao, " and opnfcod = "}};
    for (const auto &[codigo, condicao] : codigos)
        if (codigo > 0)
            sql += QString::fromLatin1(condicao) + ParametroSQL(v, codigo);
    QStringList status;
    // Each ticked status becomes one bound parameter, kept in the same open, invoiced, deleted
    // order.
    for (const auto &[ticado, codigo] : {std::pair{filtro.aberto, "AA"}, std::pair{filtro.faturado, "FT"},
                                         std::pair{filtro.excluido, "EX"}})
        if (ticado)
            status << ParametroSQL(v, QString::fromLatin1(codigo));
    sql += status.isEmpty() ? QStringLiteral(" and false") : QStringLiteral(" and pcsta in (") + status.join(u',')
                                                                 + QLatin1Char(')');
    const bool entre = filtro.faixa == FaixaValorPedido::Entre;
    // The value condition applies when an initial value is typed, or when the range is "between"
    // and only the final value is typed. A missing initial value counts as zero, so "between" with
    // only 500 gives "between 0 and 500". A null order total also counts as zero.
    if (filtro.valorInicial || (entre && filtro.valorFinal)) {
        const Decimal inicial = filtro.valorInicial.value_or(Decimal());
        sql += QStringLiteral(" and cast(case when pcvltotal is null then 0 else pcvltotal end as numeric(14,4)) ");
        switch (filtro.faixa) {
        case FaixaValorPedido::MaiorOuIgual:
            sql += QStringLiteral("  >= ") + ParametroSQL(v, inicial.toVariant());
            break;
        case FaixaValorPedido::Inferior:
            sql += QStringLiteral("  < ") + ParametroSQL(v, inicial.toVariant());
            break;
        case FaixaValorPedido::Entre:
            sql += QStringLiteral("  between ") + ParametroSQL(v, inicial.toVariant());
            sql += QStringLiteral(" and ") + ParametroSQL(v, filtro.valorFinal.value_or(Decimal()).toVariant());
            break;
        }
    }
    // Indexed by the enum's value, so these entries must keep the declaration order of
    // OrdemConsultaPedido: number, creation, programmed delivery, total.
    static const char *const ordens[] = {" order by pccod desc", " order by pccadhorario desc",
                                         " order by pcdtprog desc", " order by pcvltotal desc"};
    sql += QString::fromLatin1(ordens[int(filtro.ordem)]);
    c.sql = sql;
    return c;
}

int CopiaPedidoCompra(int pedido, int usuario)
{
    // The server function's result is read as text and turned into a number by StrToInt.
    return StrToInt(
        RetornaValor(QStringLiteral("Select f_pedido_compra_salvar_como(:0,:1)"), QVariantList{pedido, usuario})
            .toString());
}

} // namespace kv
