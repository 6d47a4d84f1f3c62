/*
 * Builds the order query screen's statements: the list of orders, its totals, the per-product
 * summary and one order's lines, along with the row colours and the reading of the sales-force
 * table names. FiltroConsultaPedidos turns the screen's filter into SQL fragments whose bound
 * values are numbered from :1. comEmpresa then puts the company first as :0 and wraps the
 * fragments with the select list, the joins of origem and the ordering or grouping. Because origem
 * joins the order lines, the list uses distinct and the totals sum over that distinct list. An
 * order matching several lines through a product or category filter is therefore counted once.
 */
#include "sales/orders/ConsultaPedido.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"

#include <QRegularExpression>
#include <QSettings>

#include <optional>

namespace consultapedido {

// Builds the fragments with their parameters numbered after the company's.
class Fragmentos
{
public:
    // The SQL fragments so far, each starting with its own " and".
    QString texto;
    // The values in the same order as their marks :1, :2, and so on.
    QVariantList parametros;

    // Appends the text with the next parameter's mark in place of "?".
    void com(const QString &trecho, const QVariant &valor)
    {
        QString t = trecho;
        // Numbering starts at :1 because comEmpresa later puts the company in front as :0. With
        // two values already held, " and pvcod = ? " becomes " and pvcod = :3 ".
        t.replace(QLatin1Char('?'), QStringLiteral(":%1").arg(parametros.size() + 1));
        texto += t;
        parametros << valor;
    }
    // A typed code, when one is typed: a whole number, or refused naming
    // its field (never the digits picked out of what was typed).
    void codigo(const QString &trecho, const QString &digitado, const char *campo)
    {
        // When no number comes back, nothing is added, neither text nor value.
        if (const std::optional<int> c = kv::InteiroDoCampo(digitado, QString::fromUtf8(campo)))
            com(trecho, *c);
    }
};

QString colunasPedido()
{
    // The three observation columns are cut to 254 characters. The exclusion action and excluding
    // user are filled only for orders whose status is "EX".
    return QStringLiteral(
        "pvcod, pvsta, pvcliparcod, par_cli.pardes as pardes, pvnomecliente, pvvltotal, pvvltotalate, "
        "pvvltotalatecar, pvvldesc, pvbloq, pvtccod, tcdes, pvcadhorario, pvalthorario, pvdtprog, pvcarcod, "
        "pvopnfcod, opnfdes, pvplpgcod, plpgdes, pvfvcodrem, pvempparcod, pvcanal, pvcadusuparcod, pvrcaparcod, "
        "pvnumped, pvcbopcod, cast(substr(pvobsnf,1,254) as varchar(254)) as pvobsnf, "
        "cast(substr(pvobsped,1,254) as varchar(254)) as pvobsped, "
        "cast(substr(pvobsmapa,1,254) as varchar(254)) as pvobsmapa, par_cli.parcnpjcpf, par_cli.parierg, "
        "par_cli.parfan, par_rca.parfan as rcafan, locdes, veides, par_mot.pardes as motorista, "
        "par_prom.pardes as promotor, "
        // The first of its live invoices: an order of more lines than an
        // invoice holds has several, and a join would list it (and count its
        // value and lines) once per invoice.
        "(select min(nfnum) from nf where nfpvcod = pvcod and nfempparcod = pvempparcod and nfsta <> 'EX') as nfnum, "
        "to_char(pvalthorario, 'DD/MM/YYYY HH24:MI:SS') as pvalteracao, "
        "case when pvsta = 'EX' then pvacao end as pvacao, "
        "case when pvsta = 'EX' then pvaltusuparcod || ' - ' || coalesce(par_alt.parfan,'') end as usuexclusao");
}

// The order, its lines and everything the filters may name.
QString origem()
{
    // The inner join on pvi leaves out orders without lines. Orders under operations of type "DC"
    // are always left out.
    return QStringLiteral(
        " from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
        "left join cli on cliparcod = pvcliparcod left join loc on loccod = cliloccod "
        "left join par par_cli on par_cli.parcod = pvcliparcod left join par par_rca on par_rca.parcod = pvrcaparcod "
        "left join par par_alt on par_alt.parcod = pvaltusuparcod left join tc on tccod = pvtccod "
        "left join plpg on plpgcod = pvplpgcod left join opnf on opnfcod = pvopnfcod "
        "left join car on carcod = pvcarcod and carempparcod = pvempparcod left join vei on veicod = carveicod "
        "left join par par_mot on par_mot.parcod = carmotparcod left join prom on promparcod = clipromparcod "
        "left join par par_prom on par_prom.parcod = promparcod "
        "left join pro on procod = pviprocod left join marcas on marcascod = promarcascod "
        "left join scat on scatcod = proscatcod left join cat on catcod = procatcod "
        "left join secp on secpcod = prosecpcod left join depp on deppcod = prodeppcod "
        "where pvempparcod = :0 and pvopnfcod not in (select opnfcod from opnf where opnftopnfcod = 'DC')");
}

kv::SqlComParametros comEmpresa(int empresa, const kv::FiltroConsultaPV &filtro, const QString &antes,
                                const QString &depois)
{
    kv::SqlComParametros f = kv::FiltroConsultaPedidos(filtro);
    // prepend puts the company first, which matches the :0 in origem; the filter's own marks
    // already start at :1.
    f.parametros.prepend(empresa);
    f.texto = antes + origem() + f.texto + depois;
    return f;
}

}  // namespace consultapedido

namespace kv {

const QStringList &StatusConsultaPV()
{
    // This order is the order in which checked statuses appear in the IN list.
    static const QStringList status{QStringLiteral("AP"), QStringLiteral("AB"), QStringLiteral("AA"),
                                    QStringLiteral("MP"), QStringLiteral("MT"), QStringLiteral("FT"),
                                    QStringLiteral("EX")};
    return status;
}

QString FiltroStatusConsultaPV(const QStringList &status)
{
    // Only codes from this list, in its order, reach the statement; any other text in `status` is
    // dropped.
    QStringList marcados;
    for (const QString &s : StatusConsultaPV())
        if (status.contains(s))
            marcados << u'\'' + s + u'\'';
    // With nothing checked the list becomes ('0'), which still parses and does not widen the query
    // to every status.
    return QStringLiteral(" and pvsta in (") + (marcados.isEmpty() ? QStringLiteral("'0'") : marcados.join(u',')) +
           QStringLiteral(") ");
}

SqlComParametros FiltroConsultaPedidos(const FiltroConsultaPV &f)
{
    consultapedido::Fragmentos s;
    // tipoData 0 filters on entry time and 1 on last change. A value of 2 or more adds no date
    // condition, the same as qualquerData.
    if (!f.qualquerData && f.tipoData < 2) {
        const QString coluna = f.tipoData == 0 ? QStringLiteral("pvcadhorario") : QStringLiteral("pvalthorario");
        // Whole days are compared: `de` from 00:00:00 and `ate` up to 23:59:59, against the column
        // cast to date.
        s.com(QStringLiteral(" and (Cast(") + coluna + QStringLiteral(" as date) between cast(? as timestamp)"),
              f.de.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        s.com(QStringLiteral(" and cast(? as timestamp)) "), f.ate.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    }
    s.codigo(QStringLiteral(" and pvcod          = ? "), f.pedido, "Pedido");
    if (!f.codigoFV.trimmed().isEmpty())
        s.com(QStringLiteral(" and pvfvcodrem     = ? "), f.codigoFV.trimmed());
    if (f.bloqueados)
        s.texto += QStringLiteral(" and pvbloq = 'S' ");
    s.codigo(QStringLiteral(" and pvcarcod       = ? "), f.carregamento, "Carregamento");

    // The value range keeps the form it always had: numbers read from the
    // screen's own number edits, written with a point and four decimals.
    const bool temValor = !f.valor1.trimmed().isEmpty() || (f.tipoValor == 2 && !f.valor2.trimmed().isEmpty());
    if (temValor) {
        const QString valor = QStringLiteral(
            " and cast(case when pvvltotal is null then 0 else pvvltotal end as numeric(14,4))");
        const QString v1 = ValorSQL(TextoParaValor(f.valor1, QStringLiteral("Valor do Pedido")));
        // tipoValor 0 means at least v1 and 1 means below v1. Any other value means between both
        // values, ends included.
        if (f.tipoValor == 0)
            s.texto += valor + QStringLiteral(">=") + v1;
        else if (f.tipoValor == 1)
            s.texto += valor + QStringLiteral("<") + v1;
        else
            s.texto += valor + QStringLiteral(" between ") + v1 + QStringLiteral(" and ") +
                       ValorSQL(TextoParaValor(f.valor2, QStringLiteral("Valor do Pedido")));
    }

    s.codigo(QStringLiteral(" and pvcliparcod    = ? "), f.cliente, "Cliente");
    if (!f.apelido.trimmed().isEmpty())
        s.com(QStringLiteral(" and pvnomecliente  like ?  "),
              QStringLiteral("%") + EscapaLike(f.apelido.trimmed()) + QStringLiteral("%"));
    // With "VÁRIOS", the codes come from rcaLista: each comma-separated part keeps its digits, at
    // most 9 of them. "12-A, x, 034" binds "{12,34}". An empty list binds "{}", and = any of an
    // empty array matches no order.
    if (f.rca.trimmed() == QStringLiteral("VÁRIOS")) {
        QStringList codigos;
        for (const QString &c : f.rcaLista.split(u',', Qt::SkipEmptyParts))
            if (!SoDigitos(c).isEmpty())
                codigos << QString::number(SoDigitos(c).left(9).toInt());
        s.com(QStringLiteral(" and pvrcaparcod = any(cast(? as integer[])) "),
              u'{' + codigos.join(u',') + u'}');
    } else {
        s.codigo(QStringLiteral(" and pvrcaparcod = ? "), f.rca, "RCA");
    }
    s.codigo(QStringLiteral(" and pvrcaauxparcod = ? "), f.rcaAuxiliar, "RCA Auxiliar");
    s.codigo(QStringLiteral(" and opnfcod = ? "), f.operacao, "Operação");
    if (!f.tipoOperacao.isEmpty() && f.tipoOperacao != QLatin1String("Todos"))
        s.com(QStringLiteral(" and opnftopnfcod = ? "), f.tipoOperacao.trimmed());
    s.codigo(QStringLiteral("and cli_cg_codigo  = ? "), f.grupoCliente, "Grupo de Cliente");
    s.codigo(QStringLiteral("and cli_av_codigo  = ? "), f.areaVenda, "Área de Venda");
    s.codigo(QStringLiteral("and locrotacod = ? "), f.rota, "Rota");
    s.codigo(QStringLiteral("and loccod = ? "), f.localidade, "Localidade");
    s.codigo(QStringLiteral(" and promparcod = ? "), f.promotor, "Promotor");
    s.codigo(QStringLiteral("and pvsupparcod = ? "), f.supervisor, "Supervisor");
    s.codigo(QStringLiteral("and deppcod = ? "), f.departamento, "Departamento");
    s.codigo(QStringLiteral(" and catcod = ? "), f.categoria, "Categoria");

    // The document is compared by its digits only, at most 14 of them, so the stored value must
    // hold digits alone to match.
    if (!SoDigitos(f.cnpjCpf).isEmpty())
        s.com(QStringLiteral(" and par_cli.parcnpjcpf = ? "), SoDigitos(f.cnpjCpf).left(14));
    // tipoPessoa 0 keeps 11-digit documents, 1 keeps 14-digit ones and 2 keeps all. Any other
    // value adds nothing.
    static const char *const pessoas[] = {" and length(coalesce(par_cli.parcnpjcpf, '')) = 11 ",
                                          " and length(coalesce(par_cli.parcnpjcpf, '')) = 14 ", " and 1=1 "};
    if (f.tipoPessoa >= 0 && f.tipoPessoa <= 2)
        s.texto += QLatin1String(pessoas[f.tipoPessoa]);
    static const char *const operacoes[] = {"",
                                            " and opnfsta in ('GC','C') ",
                                            " and opnfsta in ('GC','G') ",
                                            " and opnfsta in ('G','C')  ",
                                            " and opnfsta in ('G')        ",
                                            " and opnfsta in ('GC')       ",
                                            " and opnfsta in ('C')        "};
    // Index 0 adds no condition, and a value outside 0 to 6 adds none either.
    if (f.operacoes >= 0 && f.operacoes <= 6)
        s.texto += QLatin1String(operacoes[f.operacoes]);
    s.texto += FiltroStatusConsultaPV(f.status);
    s.codigo(QStringLiteral(" and pviprocod  = ? "), f.produto, "Produto");
    s.codigo(QStringLiteral(" and pviuvecod  = ? "), f.embalagem, "Embalagem");
    // cortes 1 keeps lines not loaded in full, and 2 keeps those loaded in full. Any other value
    // adds no condition.
    if (f.cortes == 1)
        s.texto += QStringLiteral(" and pviqtde <> pviqtdeatecar ");
    else if (f.cortes == 2)
        s.texto += QStringLiteral(" and pviqtde = pviqtdeatecar ");
    // canal 0 is every channel; 1, 2 and 3 pick "TL", "BL" and "FV".
    static const char *const canais[] = {"", " and pvcanal = 'TL' ", " and pvcanal = 'BL' ", " and pvcanal = 'FV' "};
    if (f.canal >= 0 && f.canal <= 3)
        s.texto += QLatin1String(canais[f.canal]);
    return {s.texto, s.parametros};
}

SqlComParametros SqlConsultaPedidos(int empresa, const FiltroConsultaPV &filtro, int ordenacao, bool crescente)
{
    // ordenacao 1 sorts by customer and any other value by entry time. Descending unless
    // `crescente` is set.
    return consultapedido::comEmpresa(empresa, filtro,
                                      QStringLiteral("select distinct ") + consultapedido::colunasPedido(),
                                      QStringLiteral(" order by ") +
                                          (ordenacao == 1 ? QStringLiteral("pvcliparcod") : QStringLiteral("pvcadhorario")) +
                                          (crescente ? QString() : QStringLiteral(" desc")));
}

SqlComParametros SqlTotaisConsultaPedidos(int empresa, const FiltroConsultaPV &filtro)
{
    // The totals are taken over the distinct list, so count(pvcod) counts orders rather than
    // matching lines.
    SqlComParametros s = SqlConsultaPedidos(empresa, filtro, 0, false);
    s.texto = QStringLiteral("select sum(pvvltotal),sum(pvvltotalate),count(pvcod) from (") + s.texto +
              QStringLiteral(") as t");
    return s;
}

SqlComParametros SqlProdutosConsultaPedidos(int empresa, const FiltroConsultaPV &filtro)
{
    // Grouped per product and packaging; count(distinct pvcod) gives how many orders hold the
    // product.
    return consultapedido::comEmpresa(
        empresa, filtro,
        QStringLiteral("select pviprocod, prodes, pviuvedes, pviuveun, (select uvecodbar from uve where uvecod = "
                       "pviuvecod) as uvecodbar, proref, sum(pviqtde) as pviqtde, sum(pviqtdeate) as pviqtdeate, "
                       "sum(pviqtdeatecar) as pviqtdeatecar, sum(pviqtdeate) - sum(pviqtdeatecar) as corte, "
                       "sum(pvivltotal) as pvivltotal, sum(pvivlven) as pvivlven, count(distinct pvcod) as pedidos"),
        QStringLiteral(" group by pviprocod, prodes, pviuvedes, pviuveun, pviuvecod, proref order by pviprocod"));
}

QString SqlItensConsultaPedido()
{
    // Binds :0 as the order and :1 as the company.
    return QStringLiteral("select pviprocod ,prodes,pviuvedes,pviuveun,proref, pviqtde,pviqtdeate,pviqtdeatecar,"
                          "pviuvemult, pvivltab,pvivlven,pvivltotal, uvecodbar from pvi left join pro on procod = "
                          "pviprocod left join uve on uvecod = pviuvecod where pvipvcod = :0 and pvipvempparcod = :1 "
                          "order by prodes");
}

TColor CorLinhaConsultaPV(const QVariant &pedida, const QVariant &atendida)
{
    Decimal p, a;
    Decimal::fromVariant(pedida, &p);
    Decimal::fromVariant(atendida, &a);
    // Red when less was served than ordered.
    return a < p ? clRed : clBlack;
}

TColor CorPedidoConsultaPV(bool temObservacao, const QString &status, const QString &bloqueado)
{
    // An observation wins over both status and block.
    if (temObservacao)
        return clGreen;
    if (status.trimmed() == QLatin1String("AP") || bloqueado.trimmed() == QLatin1String("S"))
        return clRed;
    return clBlack;
}

TabelasForcaVendas TabelasDaForcaVendas(const QString &ajuste)
{
    // Lowercase schema.table names of identifier characters, up to 63 per part. Case and outer
    // spaces are removed first, so " ForcaVendas.Pedido ; forcavendas.pedido_item" passes.
    static const QRegularExpression nome(QStringLiteral("^[a-z_][a-z0-9_]{0,62}\\.[a-z_][a-z0-9_]{0,62}$"));
    const QStringList partes = ajuste.trimmed().toLower().split(u';');
    // Exactly one ';' is allowed; one part or three give an empty pair.
    if (partes.size() != 2)
        return {};
    const QString pedidos = partes[0].trimmed();
    const QString itens = partes[1].trimmed();
    if (!nome.match(pedidos).hasMatch() || !nome.match(itens).hasMatch())
        return {};
    return {pedidos, itens};
}

TabelasForcaVendas TabelasDaForcaVendas()
{
    QSettings ajustes(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"));
    // The stored setting is used when present, else the default pair, and both go through the same
    // check.
    return TabelasDaForcaVendas(
        ajustes.value(QStringLiteral("TabelasForcaVendas"), QStringLiteral("forcavendas.pedido;forcavendas.pedido_item"))
            .toString());
}

} // namespace kv
