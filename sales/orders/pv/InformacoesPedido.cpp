/*
 * Builds the order screen's information panels: the representative's flexible balance, the
 * customer's statement of open documents with a colour per title, and his invoice history with
 * optional filters and the lines of one invoice. The statement and history queries are returned as
 * text and parameters for the caller to open; only the flexible balance functions read the
 * database themselves.
 */
#include "sales/orders/pv/InformacoesPedido.h"

#include "core/SqlHelpers.h"
#include "sales/counter_order/ExtratoCliente.h"
#include "sales/orders/RotinasPedido.h"

#include <QVariantList>

namespace kv {

FlexRepresentante FlexDoRepresentante(int rca)
{
    FlexRepresentante f;
    // Uses the balance only when rcausadebcred is exactly 'S'; null or anything else counts as
    // not.
    f.usaFlex = RetornaValor(QStringLiteral("select rcausadebcred from rca where rcaparcod=:0"), rca).toString()
                == QLatin1String("S");
    // The rca is bound twice: once as the function's argument and once to keep only his row.
    f.saldo = ValorDecimal(
        RetornaValor(QStringLiteral("select dc_saldo from f_calc_debcred(null,:0,null,null,null) where dc_rca_cod = :1"),
                     QVariantList{rca, rca}));
    return f;
}

Decimal SaldoFlexNovoPedido(int rca)
{
    // The same balance function, with no filter on dc_rca_cod.
    return ValorDecimal(RetornaValor(QStringLiteral("select dc_saldo from f_calc_debcred(null,:0,null,null,null)"), rca));
}

QString SqlExtratoCliente()
{
    // ColunasExtratoCliente supplies the statement columns; the rows are the customer's documents
    // in the listed statuses, by due date.
    return QStringLiteral("select par.parcod, par.pardes, ") + ColunasExtratoCliente(true) + QStringLiteral(R"(
from doc
join cli on cliparcod = docdevparcod
join par on par.parcod = cliparcod
left join tc on tccod = doctccod
where docdevparcod = :0 and docsta in ('LA','DD','DR','RE','EP','PT')
order by docdvenc)");
}

TColor CorTituloExtrato(int atraso, int avalista)
{
    // A title with a guarantor takes the 0x800080 colour even when it is late; red is only for
    // late titles without one.
    if (avalista > 0)
        return TColor(0x800080);
    if (atraso > 0)
        return clRed;
    return clBlack;
}

SqlComParametros SqlHistoricoCompras(int cliente, const FiltroHistoricoCompras &filtro)
{
    SqlComParametros s;
    s.texto = QStringLiteral(R"(select nfcod, nfempparcod, par.parcod, par.pardes, nfdtemi as nfdemi, nfnum, nfserie,
  nfvl as nfvc, nfsta, nfopnfcod, opnfdes, opnftopnfcod, nfrcaparcod, rca.pardes as rca_des, tccod, tcdes,
  plpgcod, plpgdes
from nf
join opnf on opnfcod = nfopnfcod
left join tc on tccod = nftccod
left join plpg on plpgcod = nfplpgcod
join par on par.parcod = nfparcod
left join par rca on rca.parcod = nfrcaparcod
left join pv on pvcod = nfpvcod and pvempparcod = nfempparcod
where nfparcod = :0)");
    s.parametros << cliente;
    // Only digits reach these filters; they are bound all the same. The
    // product asks whether the invoice has a line of it: joining the lines
    // listed each invoice once per line.
    const auto condicao = [&s](const QString &texto, const char *sql, bool numero, const char *fim = "") {
        const QString t = texto.trimmed();
        if (t.isEmpty())
            return;
        s.texto += QLatin1Char('\n') + QString::fromLatin1(sql) + QString::number(s.parametros.size())
                   + QString::fromLatin1(fim);
        if (numero)
            s.parametros << t.toLongLong();
        else
            s.parametros << t;
    };
    condicao(filtro.nota, "  and nfnum = :", true);
    condicao(filtro.pedido, "  and nfpvcod = :", true);
    // The customer's order reference is matched as text, not converted to a number.
    condicao(filtro.pedidoCliente, "  and pvpedcli = :", false);
    condicao(filtro.produto, "  and exists (select 1 from nfi where nfinfcod = nfcod and nfiprocod = :", true, ")");
    s.texto += QStringLiteral("\norder by nfdtemi desc");
    return s;
}

QString SqlItensHistoricoCompras()
{
    // The discount is unit less table value: table 10 and unit 9 give vdesc -1 and pdesc -10; a
    // table value of 0 gives pdesc 0 instead of a division by zero.
    return QStringLiteral(R"(select procod, proref, prodes, nfiuvedes, nfiuveun, nfivltabunit, nfivlunit,
  nfivlunit - nfivltabunit as vdesc,
  case when nfivltabunit > 0 then (nfivlunit - nfivltabunit) / nfivltabunit * 100 else 0 end as pdesc,
  nfiqtde, nfivl
from nfi join pro on procod = nfiprocod
where nfinfcod=:0)");
}

} // namespace kv
