/*
 * Builds the SQL text of the telesales attendance's code-field lookups. SQLBuscaApoio picks a
 * statement pair by the control's exact name and SQLBuscaBanco does the same for the bank grid.
 * Kind 1 statements select the description of the code bound to ":0", and kind 2 statements list
 * code and description filtered by "like :0" and ordered by description. Integer values from
 * ContextoBuscaApoio are spliced into the text, the operation status filter comes from
 * FiltroStatusOperacaoPedido, and the product search is delegated to SQLProdutosPV. An unknown
 * control, column or kind yields an empty string.
 */
#include "sales/telesales/BuscasApoio.h"

#include "sales/orders/StatusPedido.h"
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

namespace buscasapoio {

// Splices integer context values into statement text as plain decimal digits.
QString n(int valor)
{
    return QString::number(valor);
}

// Any kind other than 1 gets the list statement; every caller has already rejected kinds other
// than 1 and 2.
QString par(int tipo, const char *um, const char *lista)
{
    return QString::fromUtf8(tipo == 1 ? um : lista);
}

} // namespace buscasapoio

namespace kv {

using namespace buscasapoio;

QString SQLBuscaApoio(const QString &controle, int tipo, const ContextoBuscaApoio &c)
{
    // Only kinds 1 and 2 exist, so any other kind returns "" before any control is matched.
    if (tipo != 1 && tipo != 2)
        return QString();
    // True when the control name equals one of the given names exactly; the comparison is
    // case-sensitive.
    const auto e = [&controle](std::initializer_list<const char *> nomes) {
        for (const char *nome : nomes)
            if (controle == QLatin1String(nome))
                return true;
        return false;
    };
    // Several controls share one statement pair; the kind 1 statement also requires parsit<>'I'.
    if (e({"DBEdit46", "DBEdit53"}))
        return par(tipo, "select pardes from par join rca on rcaparcod=parcod where parcod=:0 and parsit<>'I'",
                   "select rcaparcod,pardes as Descrição,parcnpjcpf as CPF from par join rca on rcaparcod=parcod"
                   " where pardes like :0 order by pardes");
    if (e({"DBEdit8", "DBEdit24", "DBEdit32", "Edit12", "Edit15"}))
        return par(tipo, "select mundes,munufsigla from mun where muncod=:0",
                   "select muncod,mundes,munufsigla,munclass from mun where mundes like :0 order by mundes");
    if (e({"DBEdit2"}))
        return par(tipo, "select rades from ra where racod =:0",
                   "select racod,rades from ra where rades like :0 order by rades");
    if (e({"DBEdit36"}))
        return par(tipo, "select locdes from loc where loccod =:0",
                   "select loccod,locdes from loc where locdes like :0 order by locdes");
    // Sales areas are limited to those of customers whose clircaparcod is the current user's
    // partner code. For example, usuario 57 appends " and av_codigo in (select cli_av_codigo from
    // cli where clircaparcod=57)". In the list form the restriction goes before the order by.
    if (e({"EditFAVCod"})) {
        const QString areas = QStringLiteral(" and av_codigo in (select cli_av_codigo from cli where clircaparcod=")
                              + n(c.usuario) + QStringLiteral(")");
        return tipo == 1 ? QStringLiteral("select av_descricao from area_venda where av_codigo=:0") + areas
                         : QStringLiteral("select av_codigo,av_descricao from area_venda where av_descricao like :0")
                               + areas + QStringLiteral(" order by av_descricao");
    }
    // Same restriction as the sales areas, applied to the customer groups through cli_cg_codigo.
    if (e({"EditFCGCod"})) {
        const QString grupos = QStringLiteral(" and cg_codigo in (select cli_cg_codigo from cli where clircaparcod=")
                               + n(c.usuario) + QStringLiteral(")");
        return tipo == 1 ? QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0") + grupos
                         : QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0")
                               + grupos + QStringLiteral(" order by cg_descricao");
    }
    // The description is opnfdes and opnfsta joined by " - " and cast to varchar(254), so it can
    // be shown and searched as one text. Statuses are limited by the order's operation status, its
    // items and its customer. Only opnfnat='S' rows that are not 'I' and are of the listed types,
    // or code 302, pass.
    if (e({"DBEdit48"})) {
        const QString descricao =
            QStringLiteral("cast(opnfdes||' - '||opnfsta as varchar(254))");
        QString filtros = QStringLiteral(" and opnfsta in ")
                          + FiltroStatusOperacaoPedido(c.statusOperacao, c.possuiItens, c.cliente)
                          + QStringLiteral(" and opnfnat='S' and opnfsit<>'I' and (opnftopnfcod in "
                                           "('BO','VE','SR','OU') or opnfcod=302)");
        // RCA users may only pick operations 213 and 223.
        if (c.usuarioRCA)
            filtros += QStringLiteral(" and opnfcod in (213,223)");
        // The list form searches the whole joined description, so the search text can also match
        // the status part.
        return tipo == 1 ? QStringLiteral("select ") + descricao + QStringLiteral(" as Descrição from opnf where "
                                                                                   "opnfcod=:0")
                               + filtros
                         : QStringLiteral("select opnfcod,") + descricao + QStringLiteral(" as Descrição from opnf where ")
                               + descricao + QStringLiteral(" like :0") + filtros
                               + QStringLiteral(" order by Descrição");
    }
    // Only tc rows linked through clitc to the loaded partner with tccom='S' are offered, in
    // clitcseq order.
    if (e({"DBEdit44"}))
        return tipo == 1 ? QStringLiteral("select tcdes from clitc join tc on clitctccod=tccod where clitctccod=:0 and "
                                          "clitccliparcod=")
                               + n(c.parceiro) + QStringLiteral(" and tccom='S' order by clitcseq")
                         : QStringLiteral("select clitctccod,tcdes as Descrição from clitc join tc on clitctccod=tccod "
                                          "where cast(tcdes as varchar(254)) like :0 and clitccliparcod=")
                               + n(c.parceiro) + QStringLiteral(" and tccom='S' order by clitcseq");
    // Rows must belong to the customer's price book and have pp_pz_medio no higher than the
    // customer's clipz. Because cli is inner-joined on the customer code, a customer without a cli
    // row matches nothing.
    if (e({"DBEdit43"})) {
        const QString juncoes = QStringLiteral(" and ppcom='S' and lpclplpcod=") + n(c.livro)
                                + QStringLiteral(" and lpclpclpcod=ppclpcod join cli on cliparcod=") + n(c.cliente)
                                + QStringLiteral(" and pp_pz_medio<=clipz");
        return tipo == 1 ? QStringLiteral("select ppdes from lpclp join pp on ppcod=:0") + juncoes
                         : QStringLiteral("select ppcod,ppdes from lpclp join pp on cast(ppdes as varchar(254)) like :0")
                               + juncoes + QStringLiteral(" order by ppdes");
    }
    // The product search has no by-code form and exists only for layouts 0 and 1. The context is
    // copied into ContextoProdutosPV for the approval screen.
    if (e({"Editcodpro"})) {
        if (tipo != 2 || (c.layout != 0 && c.layout != 1))
            return QString();
        ContextoProdutosPV p;
        p.tela = TelaPV::Aprovacao;
        p.empresa = c.empresa;
        p.livro = c.livro;
        p.cliente = c.cliente;
        p.representante = c.representante;
        p.plano = c.plano;
        p.layout = c.layout;
        p.juncaoRCA = c.juncaoRCA;
        p.canal = c.canal;
        return SQLProdutosPV(p);
    }
    return QString();
}

QString SQLBuscaBanco(int coluna, int tipo)
{
    // Only column 0, the bank code, has a lookup.
    if (coluna != 0 || (tipo != 1 && tipo != 2))
        return QString();
    return par(tipo, "select bandes from ban where bancod=:0",
               "select bancod,bandes from ban where bandes like :0 order by bandes");
}

} // namespace kv
