/*
 * SQL text builders and small database reads for the retail, approval and fiscal coupon order
 * screens. Variante returns a fixed description per screen, and its flags choose the joins and
 * filters the lookup statements get. SQLBuscaPV dispatches by field and by lookup kind: kind 1
 * reads one description by the code bound as :0, and kind 2 lists rows whose text matches the :0
 * pattern, ordered. Context numbers are spliced into the text through n(), while search text and
 * codes go through parameters. The remaining functions read configuration, defaults for a new
 * order, header checks, credit, discounts and weight, and reprice item lines.
 */
#include "sales/orders/varejo/RegrasPedidoVarejo.h"

#include "core/RotinasDominio.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/TFormExt.h"
#include "sales/orders/ChecagemPedido.h"
#include "sales/orders/PrecoPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/StatusPedido.h"

#include <QVariantList>

namespace regraspedidovarejo {

using kv::CodigoDescricao;
using kv::Decimal;

QString n(int valor)
{
    return QString::number(valor);
}

CodigoDescricao codigoDescricao(const QString &sql, const QVariant &parametro)
{
    // Through QList::value, an empty result gives code 0 and empty text.
    const QVariantList linha = RetornaValor(sql, parametro).toList();
    return {linha.value(0).toInt(), linha.value(1).toString()};
}

int confInteiro(const char *coluna, int empresa)
{
    // The column name is spliced into the text, and the company is bound as :0.
    return RetornaValor(QStringLiteral("select ") + QString::fromLatin1(coluna)
                            + QStringLiteral(" from conf where confempparcod =:0"),
                        empresa)
        .toInt();
}

// The boleto types need the company's boleto configuration to be sold.
QString condicaoBoleto(int empresa)
{
    // A charge type with document BO needs a boleto code above zero for the company; every other
    // type passes. The trailing blank lets callers append the next keyword.
    return QStringLiteral("case when tctdoc = 'BO' then (select tbebolcod from tbe where tbetccod = tccod and "
                          "tbeempparcod = ")
        + n(empresa) + QStringLiteral(" limit 1) > 0 else true end ");
}

// Runs `linha` on every row of the dataset, its controls disabled meanwhile.
template <typename Linha> void percorre(TDataSet *dados, Linha linha)
{
    dados->DisableControls();
    struct Reabilita {
        TDataSet *q;
        // The destructor re-enables the controls even when `linha` throws. The cursor is left past
        // the last row.
        ~Reabilita() { q->EnableControls(); }
    } reabilita{dados};
    for (dados->First(); !dados->Eof(); dados->Next())
        linha();
}

// The customer's main representative and his alternative ones.
QString carteiraDoCliente(int cliente)
{
    // A derived table of the customer's main and alternative representatives, tagged in STA,
    // restricted to active partners. The fragment ends in "and ", so the caller appends the last
    // condition.
    return QStringLiteral("(select cast('PRINCIPAL' as char(12)) as STA,rcaparcod from rca join cli on cliparcod=")
        + n(cliente)
        + QStringLiteral(" and clircaparcod=rcaparcod union select cast('ALTERNATIVO' as char(12)) as "
                         "STA,clircarcaparcod from clirca where clircacliparcod=")
        + n(cliente) + QStringLiteral(") as rca on parsit='A' and rca.rcaparcod=parcod and ");
}

QString representante(quint8 tipo, const kv::ContextoBuscaPV &c)
{
    const kv::VariantePV &v = kv::Variante(c.tela);
    // The fiscal coupon screen lists only the customer's representatives
    // once there is a customer, without limiting the customers by them.
    if ((v.listasPorCarteira || c.tela == kv::TelaPV::ECF) && c.cliente > 0) {
        if (tipo == 1)
            return QStringLiteral("select pardes,parcnpjcpf as CPF,STA from par join ") + carteiraDoCliente(c.cliente)
                + QStringLiteral("rca.rcaparcod = :0");
        return QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as CPF,STA from par join ")
            + carteiraDoCliente(c.cliente) + QStringLiteral("pardes like :0 order by pardes");
    }
    if (tipo == 1)
        return QStringLiteral("select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod");
    // With buscaNomeConvertida, the name is cast to varchar(254) before the pattern match.
    return QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as CPF from par join rca on ")
        + (v.buscaNomeConvertida ? QStringLiteral("Cast(pardes as VarChar(254))") : QStringLiteral("pardes"))
        + QStringLiteral(" like :0 and parsit='A' and rcaparcod=parcod order by pardes");
}

QString cliente(quint8 tipo, const kv::ContextoBuscaPV &c)
{
    const kv::VariantePV &v = kv::Variante(c.tela);
    // With a representative chosen, portfolio variants list the customers he holds as main or
    // alternative representative.
    if (v.listasPorCarteira && c.representante > 0) {
        const QString r = n(c.representante);
        if (tipo == 1)
            return QStringLiteral("select pardes from par join (select cliparcod from cli where clircaparcod=") + r
                + QStringLiteral(" union select clircacliparcod from clirca where clircarcaparcod=") + r
                + QStringLiteral(") as cli on cli.cliparcod =:0 and cli.cliparcod=parcod");
        return QStringLiteral("select distinct(cliparcod),pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as "
                              "Fantasia,cast(clibloq as varchar(1)) as clibloq from par join (select "
                              "cliparcod,clibloq from cli where clircaparcod=")
            + r
            + QStringLiteral(" union select clircacliparcod,clibloq from clirca join cli on clircacliparcod = "
                             "cliparcod and clircarcaparcod=")
            + r + QStringLiteral(") as cli on cli.cliparcod=parcod and pardes like :0 order by pardes");
    }
    // The fiscal coupon screen sells to persons only (a CPF).
    if (c.tela == kv::TelaPV::ECF)
        return tipo == 1 ? QStringLiteral("select pardes from par join cli on cliparcod=:0 and cliparcod=parcod and "
                                          "length(parcnpjcpf)<=11")
                         : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as "
                                          "Fantasia,mundes as Municipio,clibloq from par join cli on cliparcod=parcod "
                                          "join mun on muncod=parmuncod where pardes like :0 and "
                                          "length(parcnpjcpf)<=11 order by pardes");
    if (tipo == 1)
        return QStringLiteral("select pardes from par join cli on cliparcod=:0 and cliparcod=parcod");
    return QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia,mundes as "
                          "Municipio,clibloq from par join cli on cliparcod=parcod join mun on muncod=parmuncod where ")
        + (v.buscaNomeConvertida ? QStringLiteral("Cast(pardes as VarChar(254))") : QStringLiteral("pardes"))
        + QStringLiteral(" like :0 order by pardes");
}

QString cobranca(quint8 tipo, const kv::ContextoBuscaPV &c)
{
    // The approval screen lists every charge type, with no sale or boleto filter.
    if (c.tela == kv::TelaPV::Aprovacao)
        return tipo == 1 ? QStringLiteral("select tcdes from tc where tccod=:0")
                         : QStringLiteral("select tccod,tcdes as Descrição from tc where tcdes like :0 order by tcdes");
    // The fiscal coupon screen lists the customer's own charge types in their sequence, only those
    // with tccom 'S'.
    if (c.tela == kv::TelaPV::ECF) {
        const QString cli = n(c.cliente);
        if (tipo == 1)
            return QStringLiteral("select tcdes from clitc join tc on clitctccod=:0 and clitccliparcod = ") + cli
                + QStringLiteral(" and clitctccod=tccod and (tccom = 'S') order by clitcseq");
        return QStringLiteral("select clitctccod,tcdes as Descrição from clitc join tc on clitccliparcod= ") + cli
            + QStringLiteral(" and clitctccod=tccod and tcdes like :0 and (tccom = 'S') order by clitcseq");
    }
    const QString boleto = condicaoBoleto(c.empresa);
    // With cobrancasDoCliente at 0, every selling type passing the boleto rule is listed;
    // otherwise the list comes from the customer's own charge types.
    if (c.cobrancasDoCliente == 0) {
        if (tipo == 1)
            return QStringLiteral("select tcdes from tc where tccom = 'S'  and tccod =:0 and ") + boleto;
        return QStringLiteral("select tccod,tcdes as Descricao from tc where cast(tcdes as varchar(254)) like :0 and ")
            + boleto + QStringLiteral("and (tccom = 'S') order by tcdes");
    }
    const QString cli = n(c.cliente);
    if (tipo == 1)
        return QStringLiteral("select tcdes from clitc join tc on clitctccod=:0 and clitccliparcod = ") + cli
            + QStringLiteral(" and clitctccod=tccod and (tccom = 'S') and ") + boleto
            + QStringLiteral("order by clitcseq");
    return QStringLiteral("select clitctccod,tcdes as Descricao from clitc join tc on clitccliparcod= ") + cli
        + QStringLiteral(" and clitctccod=tccod where cast(tcdes as varchar(254)) like :0 and (tccom = 'S') and ")
        + boleto + QStringLiteral("order by clitcseq");
}

QString plano(quint8 tipo, const kv::ContextoBuscaPV &c)
{
    // Plans whose class belongs to the customer's book and whose pp_pz_medio does not exceed the
    // customer's clipz. Book and customer are spliced in as numbers.
    const QString livro = n(c.livroCliente), cli = n(c.cliente);
    if (tipo == 1)
        return QStringLiteral("select ppdes from lpclp join pp on ppcod = :0 and (ppcom='S') and lpclplpcod=") + livro
            + QStringLiteral(" and lpclpclpcod=ppclpcod join cli on cliparcod = ") + cli
            + QStringLiteral(" and pp_pz_medio <= clipz ");
    return QStringLiteral("select ppcod,ppdes from lpclp join pp on cast(ppdes as varchar(254)) like :0 and "
                          "(ppcom='S') and lpclplpcod=")
        + livro + QStringLiteral(" and lpclpclpcod=ppclpcod join cli on cliparcod = ") + cli
        + QStringLiteral(" and pp_pz_medio <= clipz order by ppdes");
}

QString operacao(quint8 tipo, const kv::ContextoBuscaPV &c)
{
    // The shown text is the operation's name, " - " and its opnfsta.
    const QString descricao =
        QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
    if (c.tela == kv::TelaPV::ECF) {
        // The fiscal coupon screen lists outgoing operations of kind VE or VV whose situation is
        // not 'I'. The tiposOperacao text follows "in" directly, so it must be a parenthesised
        // list.
        const QString fim = QStringLiteral(" and opnfnat='S' and opnftopnfcod in ('VE','VV') ");
        if (tipo == 1)
            return QStringLiteral("select ") + descricao + QStringLiteral(" as Descrição from opnf where opnfcod=:0 and "
                                                                          "opnfsta in ")
                + c.tiposOperacao + fim + QStringLiteral("and opnfsit <> 'I' ");
        return QStringLiteral("select opnfcod,") + descricao + QStringLiteral(" as Descrição from opnf where ")
            + descricao + QStringLiteral(" like :0 and opnfsta in ") + c.tiposOperacao + fim
            + QStringLiteral(" and opnfsit <> 'I' order by Descrição");
    }
    // A blank after the company: without the CPF filter the number would
    // touch the next keyword.
    const QString juncao = QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod=")
        + n(c.empresa) + QLatin1Char(' ') + c.filtroCPF;
    if (tipo == 1)
        return QStringLiteral("select ") + descricao + QStringLiteral(" as Descrição") + juncao
            + QStringLiteral("where opnfcod=:0 and opnfsit = 'A' and opnfsta in ") + c.tiposOperacao
            + QStringLiteral(" and opnfnat='S' ");
    // Other screens take the operations linked to the company in eol, active ones only, with the
    // CPF filter text inserted after the join.
    return QStringLiteral("select opnfcod,") + descricao + QStringLiteral(" as Descricao") + juncao
        + QStringLiteral("where ") + descricao
        + QStringLiteral(" like :0 and opnfnat='S' and opnfsit = 'A' and opnfsta in ") + c.tiposOperacao
        + QStringLiteral(" order by Descricao");
}

} // namespace regraspedidovarejo

using namespace regraspedidovarejo;

namespace kv {

const VariantePV &Variante(TelaPV tela)
{
    static const VariantePV varejo{TelaPV::Varejo,
                                   "TFormPVvarejo",
                                   "FormPVvarejo",
                                   "BL",
                                   "BL",
                                   "venpedvarejo",
                                   52,
                                   {QStringLiteral("Pedido(Aprovado)"), QStringLiteral("Orçamento(Pendente)")},
                                   true,
                                   false,
                                   true,
                                   false,
                                   true};
    static const VariantePV aprovacao{
        TelaPV::Aprovacao,
        "TFormPVAprov",
        "FormPVAprov",
        "TL",
        "TA",
        "venaprov",
        91,
        {QStringLiteral("Aprovado"), QStringLiteral("Pendente"), QStringLiteral("Rejeitado")},
        false,
        true,
        false,
        true,
        false};
    static const VariantePV ecf{TelaPV::ECF, "TFormECF", "FormECF", "BL", "BL", "formecf", 52, {}, true, true, true,
                                false, false};
    // Any value not matched, ECF included, returns the fiscal coupon description.
    switch (tela) {
    case TelaPV::Varejo:
        return varejo;
    case TelaPV::Aprovacao:
        return aprovacao;
    case TelaPV::ECF:
        break;
    }
    return ecf;
}

ConfPedidoVarejo LeConfPedidoVarejo(int empresa, int funcionario)
{
    const QVariantList conf =
        RetornaValor(QStringLiteral("select conf_ecf_usa_gaveta, conftravaprodutosemestoque, conf_cestabasica,"
                                    " conf_sug_desc_pvi, conf_pv_altera_rca, conf_pvvarejo_tc_disp,"
                                    " conf_usa_qtde_frac, conf_pv_permite_alterar_caixa, confsubpvap,"
                                    " conf_efetiva_pvvarejo from conf where confempparcod=:0"),
                     empresa)
            .toList();
    // Only the text "S" counts as true; a null or missing column reads false.
    auto sim = [&conf](int i) { return conf.value(i).toString() == QLatin1String("S"); };
    ConfPedidoVarejo c;
    c.usaGaveta = sim(0);
    c.travaSemEstoque = sim(1);
    c.cestaBasica = sim(2);
    c.sugereDescontoItem = sim(3);
    c.alteraRepresentante = sim(4);
    // Kept as a number: 0 makes the charge lookup list every selling type instead of the
    // customer's own.
    c.cobrancasDoCliente = conf.value(5).toInt();
    c.quantidadeFracionada = sim(6);
    // The register may be changed when the employee has none of his own.
    if (RetornaValor(QStringLiteral("select funcxcod from fun where funparcod =:0 "), funcionario).toInt() > 0)
        c.alteraCaixa = sim(7);
    c.novoPendente = sim(8);
    c.efetivacao = sim(9);
    return c;
}

int LayoutListaProdutosPV(int empresa)
{
    return confInteiro("conf_lay_col_disp_pvi", empresa);
}

QString SQLBuscaPV(CampoPV campo, quint8 tipo, const ContextoBuscaPV &c)
{
    // Any kind other than 1 or 2 yields an empty string, as do fields the screen does not use.
    if (tipo != 1 && tipo != 2)
        return QString();
    const bool aprovacao = c.tela == TelaPV::Aprovacao;
    switch (campo) {
    case CampoPV::Representante:
        return representante(tipo, c);
    case CampoPV::RepresentanteAlternativo:
        // The alternative representative has a lookup only on the approval screen, where it reuses
        // the representative's one.
        return aprovacao ? representante(tipo, c) : QString();
    case CampoPV::Cliente:
        return cliente(tipo, c);
    case CampoPV::Cobranca:
        return cobranca(tipo, c);
    case CampoPV::Plano:
        return plano(tipo, c);
    case CampoPV::Operacao:
        return operacao(tipo, c);
    case CampoPV::UF:
        if (!aprovacao)
            return QString();
        return tipo == 1 ? QStringLiteral("select ufsigla from uf where ufsigla = :0")
                         : QStringLiteral("select ufsigla from uf where ufsigla like :0 order by ufsigla");
    case CampoPV::Avalista:
        if (!aprovacao)
            return QString();
        return tipo == 1 ? QStringLiteral("select pardes from par join rca on rcaparcod=:0 and rcaparcod=parcod")
                         : QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as "
                                          "Fantasia from par join rca on pardes like :0 and rcaparcod=parcod order by "
                                          "pardes");
    case CampoPV::Caixa:
        if (aprovacao)
            return QString();
        return tipo == 1 ? QStringLiteral("select cxdes from cx where cxcod=:0")
                         : QStringLiteral("select cxcod,cxdes as Descrição from cx where cast(cxdes as varchar(254)) "
                                          "like :0 order by cxdes");
    }
    return QString();
}

QString SQLProdutosPV(const ContextoProdutosPV &c)
{
    // The fiscal coupon screen's list has the approval screen's columns.
    const bool aprovacao = c.tela != TelaPV::Varejo;
    // An empty channel in the context falls back to the variant's default.
    const QString canal = c.canal.isEmpty() ? QString::fromLatin1(Variante(c.tela).canal) : c.canal;
    const QString descricao = QStringLiteral("cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))");
    const QString alias = aprovacao ? QStringLiteral("descricao") : QStringLiteral("Descrição");
    QString sql = QStringLiteral("select ")
        + (aprovacao ? QStringLiteral("procod") : QStringLiteral("procod as Código"))
        + QStringLiteral(",uvessegcod as Embalagem,") + descricao + QStringLiteral(" as ") + alias
        + QStringLiteral(",proref as Referência,");
    const QString estoque = QStringLiteral("       trunc(") + ExpressaoEstoqueDisponivel()
        + QStringLiteral(") as estoque,        cast(case when popcod > 0 then 'S' else 'N' end as varchar(1))  as "
                         "Tem_Promocao from pro ");
    const QString juncoes = QStringLiteral("     join uve on procod=uveestprocod and uveestempparcod=") + n(c.empresa)
        + QStringLiteral(" and uvecom='S'      join est on estprocod=uveestprocod and estempparcod=uveestempparcod and "
                         "estdispven='S'      join tabelas_preco on tp_lp_codigo=")
        + n(c.livro) + QStringLiteral(" and tp_pro_codigo=estprocod and tp_disp = 'S' ");
    QString precos;
    // Layout 1 adds a promotion-aware price column and joins the prices for the plan's column,
    // from the telemarketing price for channel TL and the counter price otherwise. Any other
    // layout shows the stock quantity columns instead.
    if (c.layout == 1) {
        const int coluna = ColunaPrecoPlano(c.cliente, c.plano);
        const QString base = canal == QLatin1String("TL") ? QStringLiteral("tp_preco_venda_telem")
                                                          : QStringLiteral("tp_preco_venda_balcao");
        sql += ExpressaoPrecoPromocao(base, coluna) + QLatin1Char(',');
        precos = QStringLiteral("join ( ") + SQLPrecosColuna(canal, c.cliente, c.livro, coluna)
            + QStringLiteral(") as t on t.tp_cL_lpcod = tp_lp_codigo and t.tp_cL_procod = estprocod and "
                             "t.tp_cL_ssegcod = uvessegcod ");
    } else {
        sql += QStringLiteral("estqtde as qtde,estqtderes as qtderes,estqtdebloq as qtdebloq, estqtdediverg as "
                              "qtdediverg,");
    }
    sql += estoque + juncoes + precos
        + QStringLiteral("     join seg on segcod=prosegcod      join sseg on ssegcod=uvessegcod      join marcas on "
                         "marcascod=promarcascod ");
    // Only screens other than retail get the caller's representative join.
    if (aprovacao)
        sql += c.juncaoRCA;
    sql += MontaJoinPromocao(canal, n(c.plano), n(c.cliente), n(c.representante), n(c.livro), n(c.cobranca));
    // The search pattern is bound as :0 and matched against the segment, brand and sub-segment
    // text.
    sql += QStringLiteral("where ") + descricao + QStringLiteral(" like :0 order by ") + alias;
    return sql;
}

ClienteNovoPedido ClientePadraoVarejo(int empresa)
{
    const int configurado = confInteiro("conf_cli_pvvarejo", empresa);
    const QVariantList linha =
        RetornaValor(QStringLiteral("select parcod,pardes,parfan,parcnpjcpf from par where parcod =:0"), configurado)
            .toList();
    // Returns the code, the name and the document (column 3); the fantasy name is read but not
    // returned.
    return {linha.value(0).toInt(), linha.value(1).toString(), linha.value(3).toString()};
}

PadroesNovoPedido PadroesNovoPedidoVarejo(int empresa, int funcionario, int livro)
{
    PadroesNovoPedido p;
    // Each default falls back in turn. The representative comes from conf, else from the employee
    // when he is a representative.
    p.representante = codigoDescricao(QStringLiteral("select parcod,pardes from par where parcod =:0"),
                                      confInteiro("conf_rca_pvvarejo", empresa));
    if (p.representante.codigo <= 0)
        p.representante = codigoDescricao(
            QStringLiteral("select parcod,pardes from par join rca on rcaparcod = parcod where parcod =:0"),
            funcionario);

    const QString operacao = QStringLiteral("select opnfcod,opnfdes from opnf where opnfcod =:0");
    p.operacao = codigoDescricao(operacao, confInteiro("conf_opnf_pvvarejo", empresa));
    // The operation comes from conf, else from operation 211.
    if (p.operacao.codigo <= 0)
        p.operacao = codigoDescricao(operacao, 211);

    p.cobranca = codigoDescricao(QStringLiteral("select tccod,tcdes from tc where tccod =:0"),
                                 confInteiro("conf_tc_pvvarejo", empresa));
    // The charge type comes from conf, else from the lowest-coded selling type with document 'DH'.
    if (p.cobranca.codigo <= 0)
        p.cobranca = codigoDescricao(
            QStringLiteral("select tccod,tcdes from tc where tctdoc = 'DH' and tccom = 'S' order by tccod limit 1"),
            QVariant());

    p.plano = codigoDescricao(QStringLiteral("select ppcod,ppdes from pp where ppcod =:0"),
                              confInteiro("conf_pp_pvvarejo", empresa));
    // The plan comes from conf, else from the book's shortest-term selling plan, else from the
    // shortest one overall.
    if (p.plano.codigo <= 0 && livro > 0)
        p.plano = codigoDescricao(QStringLiteral("select ppcod,ppdes from pp join clp on clpcod = ppclpcod and "
                                                 "ppcom = 'S' join lpclp on lpclplpcod = :0 and lpclpclpcod = ppclpcod "
                                                 "order by clpqtdedias limit 1"),
                                  livro);
    if (p.plano.codigo <= 0)
        p.plano = codigoDescricao(QStringLiteral("select ppcod,ppdes from pp join clp on clpcod = ppclpcod and ppcom "
                                                 "='S' order by clpqtdedias limit 1"),
                                  QVariant());

    const QString caixa = QStringLiteral("select cxcod,cxdes from cx where cxcod =:0");
    // For the register the order is reversed: the employee's own register comes first and conf is
    // the fallback.
    p.caixa = codigoDescricao(
        caixa, RetornaValor(QStringLiteral("select funcxcod from fun where funparcod =:0"), funcionario).toInt());
    if (p.caixa.codigo <= 0)
        p.caixa = codigoDescricao(caixa, confInteiro("conf_cx_pvvarejo", empresa));
    return p;
}

std::optional<FalhaCabecalhoPV> ConfereCabecalhoPV(TelaPV tela, const CabecalhoPV &c)
{
    // Checks run in a fixed order and the first failure is returned with the field to focus.
    // Charge type and programmed date are checked only for variants that require them. A plan of 0
    // and a plan whose term fails ValidaPrazoPlano both point to the plan field, with different
    // messages.
    const bool completo = Variante(tela).exigeCobrancaEProgramacao;
    using C = CampoCabecalhoPV;
    if (c.representante <= 0)
        return FalhaCabecalhoPV{C::Representante,
                                QStringLiteral("Informe o ") + c.rotuloRepresentante + QLatin1Char('.')};
    if (c.cliente <= 0)
        return FalhaCabecalhoPV{C::Cliente, QStringLiteral("Informe o Cliente.")};
    if (completo && c.cobranca <= 0)
        return FalhaCabecalhoPV{C::Cobranca, QStringLiteral("Informe o Tipo de Cobrança.")};
    if (completo && !c.programado)
        return FalhaCabecalhoPV{C::Programado, QStringLiteral("Informe a Data de Programação.")};
    if (c.plano <= 0)
        return FalhaCabecalhoPV{C::Plano, QStringLiteral("Informe o Plano de Pagamento.")};
    if (!ValidaPrazoPlano(c.plano, c.cliente))
        return FalhaCabecalhoPV{C::Plano, QStringLiteral("Prazo maior que o permitido.")};
    if (c.operacao <= 0)
        return FalhaCabecalhoPV{C::Operacao, QStringLiteral("Informe a Operação da Nota Fiscal.")};
    if (c.exigeUF && c.uf.trimmed().isEmpty())
        return FalhaCabecalhoPV{C::UF, QStringLiteral("Informe a UF.")};
    return std::nullopt;
}

QString BloqueioAutomaticoCliente(int devedor, int empresa)
{
    const int tolerancia = confInteiro("confdiasatraso", empresa);
    // A returned cheque takes precedence over late instalments.
    if (ExisteRegistro(QStringLiteral("select 'DEVOLVEU' from doc where docsta='DD' and docdevparcod=:0 and "
                                      "doctipo='CRC'"),
                       devedor))
        return QStringLiteral("Recepção de Pedido bloqueada automaticamente devido devolução de cheque. Verifique a "
                              "movimentação do cliente.");
    // Late means a CRC document outside BA, EX and RN whose due date is at least confdiasatraso
    // days past. With 5 days, one due 6 days ago blocks. An empty result means no block.
    if (ExisteRegistro(QStringLiteral("select 'ATRASOU' from doc where docsta not in ('BA','EX','RN') and "
                                      "docdevparcod=:0 and doctipo='CRC' group by docdvenc having (cast(now() as "
                                      "date) - docdvenc)>=:1 limit 1"),
                       QVariantList{devedor, tolerancia}))
        return QStringLiteral("Recepção de Pedido bloqueada automaticamente devido parcela em atraso. Verifique a "
                              "movimentação do cliente.");
    return QString();
}

Decimal LimiteCreditoPV(int cliente, int avalista)
{
    // A guarantor's limit replaces the customer's when one is given.
    if (avalista > 0)
        return ValorDecimal(RetornaValor(QStringLiteral("Select rcalim from rca where rcaparcod=:0"), avalista));
    return ValorDecimal(RetornaValor(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente));
}

LimitesAvalista LimitesDoAvalista(int empresa, int avalista)
{
    const QVariantList linha =
        RetornaValor(QStringLiteral("Select rcalim,(select f_calc_clilimdisp(:0,rcaparcod,'R')) from rca where "
                                    "rcaparcod=:1"),
                     QVariantList{empresa, avalista})
            .toList();
    return {ValorDecimal(linha.value(0)), ValorDecimal(linha.value(1))};
}

Decimal CreditoDisponivelPV(int empresa, int cliente, int avalista)
{
    // Passes the guarantor with kind 'R' when there is one, else the customer with kind 'C'.
    return ValorDecimal(RetornaValor(QStringLiteral("select f_calc_clilimdisp(:0,:1,:2)"),
                                     QVariantList{empresa, avalista >= 1 ? avalista : cliente,
                                                  avalista >= 1 ? QStringLiteral("R") : QStringLiteral("C")}));
}

Decimal MinimoBoletoPV(int plano, int cliente)
{
    const Decimal taxa =
        ValorDecimal(RetornaValor(QStringLiteral("select clidespbol from cli where cliparcod=:0"), cliente));
    // For example, a fee of 2.50 on a plan of 3 instalments gives a minimum of 7.50.
    return taxa * Decimal(NumeroParcelasPlano(plano));
}

QString TextoMinimoBoleto(const Decimal &valor)
{
    return QStringLiteral("Valor mínimo para boleto: ") + valor.format(u"#,#00.00");
}

DescontosPlano DescontosDoPlano(int plano, int livro, int cliente)
{
    DescontosPlano d;
    // The column is the plan's class, and it selects the book's column discount; the customer's
    // discount is looked up for that plan.
    d.coluna = RetornaValor(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano).toInt();
    d.descontoColuna =
        ValorDecimal(RetornaValor(QStringLiteral("select lpclpdesc from lpclp where lpclplpcod=:0 and lpclpclpcod=:1"),
                                  QVariantList{livro, d.coluna}));
    d.descontoCliente = ValorDecimal(
        RetornaValor(QStringLiteral("select clippdesc from clipp where clippcliparcod=:0 and clippppcod=:1"),
                     QVariantList{cliente, plano}));
    return d;
}

Decimal DescontoCategoriaRCA(int representante)
{
    return ValorDecimal(RetornaValor(
        QStringLiteral("select crdesc from cr join rca on crcod=rcacrcod where rcaparcod=:0"), representante));
}

Decimal RecalculaPrecosPlanoItens(TDataSet *itens, const QString &canal, int cliente, int livro, int rca, int plano,
                                  int cobranca)
{
    Decimal total;
    const int coluna = ColunaPrecoPlano(cliente, plano);
    auto campo = [itens](const char *nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
    percorre(itens, [&] {
        const std::optional<Decimal> preco =
            PrecoItemPedido(canal, cliente, livro, false, rca, plano, campo("pviuvessegcod")->AsInteger(),
                            campo("pviprocod")->AsInteger(), coluna, cobranca);
        // A line the book no longer prices keeps its prices.
        if (preco) {
            const Decimal lista = campo("pvivv")->AsDecimal();
            // A line without a list price has no discount to keep.
            const Decimal desconto =
                lista.sign() > 0 ? (lista - campo("pvivvate")->AsDecimal()) / lista * Decimal(100) : Decimal();
            itens->Edit();
            campo("pvivv")->SetAsCurrency(*preco);
            campo("pvivvate")->SetAsCurrency(*preco - *preco * desconto / Decimal(100));
            itens->Post();
        }
        total += campo("pviqtde")->AsDecimal() * campo("pvivvate")->AsDecimal();
    });
    return total;
}

int ItemSituacaoPV(TelaPV tela, const QString &status, bool visivel)
{
    // An invisible line gives 0, an approval line with status RJ gives 2, a status that reserves
    // stock gives 0, and any other gives 1.
    if (!visivel)
        return 0;
    if (tela == TelaPV::Aprovacao && status.trimmed() == QLatin1String("RJ"))
        return 2;
    return StatusReservaEstoque(status.trimmed()) ? 0 : 1;
}

Decimal PesoItensPV(int pedido, int empresa)
{
    // One statement for the whole order: it runs each time an order is shown.
    return ValorDecimal(RetornaValor(QStringLiteral(R"(select coalesce(sum(pviqtde * (select uvepesob from uve
  where uveestempparcod = pvipvempparcod and uveestprocod = pviprocod and uvessegcod = pviuvessegcod limit 1)), 0)
from pvi where pvipvcod = :0 and pvipvempparcod = :1)"),
                                     QVariantList{pedido, empresa}));
}

void AbreAnaliseCliente(int cliente)
{
    TFormExt analise;
    analise.AbrirAnalise(cliente);
    analise.ShowModal();
}

QString SQLDadosPedidoVarejo(const QString &dataset)
{
    // Any other dataset name yields an empty string.
    if (dataset == QLatin1String("QueryPV"))
        return QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1");
    if (dataset == QLatin1String("QueryPVI"))
        return QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1");
    return QString();
}

CodigoDescricao OperacaoVendaVarejo()
{
    const QVariantList operacao =
        RetornaValor(QStringLiteral("select opnfcod,opnfdes from opnf where opnftopnfcod='VV' limit 1")).toList();
    return {operacao.value(0).toInt(), operacao.value(1).toString()};
}

QString NomeParceiroPV(int codigo)
{
    return RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), codigo).toString();
}

QString StatusGravadoPV(int pedido, int empresa)
{
    return RetornaValor(QStringLiteral("select pvsta from pv where pvcod = :0 and pvempparcod = :1"),
                        QVariantList{pedido, empresa})
        .toString()
        .trimmed();
}

QVariantList LocalidadeCidadeCliente(int cliente)
{
    return RetornaValor(QStringLiteral("select locdes, cast(mundes||'-'||munufsigla as varchar(50)) from par join cli on "
                                       "cliparcod=parcod join loc on loccod=cliloccod left join mun on muncod=parmuncod "
                                       "where parcod=:0"),
                        cliente)
        .toList();
}

QString ObservacaoPedidoVarejo(int pedido, int empresa)
{
    return RetornaValor(QStringLiteral("select pvobs from pv where pvcod = :0 and pvempparcod = :1"),
                        QVariantList{pedido, empresa})
        .toString();
}

QString SQLDescricoesPedidoVarejo(bool aprovacao, bool avalista)
{
    const QString comuns =
        QStringLiteral("Select (select pardes from par where parcod=pvparcod) as rca,(select pardes from par where "
                       "parcod=pvcliparcod) as cli,(select parcnpjcpf from par where parcod=pvcliparcod) as cnpj,");
    const QString fim = QStringLiteral(
        "(select tcdes from tc where tccod=pvtccod) as tcdes,(select ppdes from pp where ppcod=pvppcod) as "
        "ppdes,(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) from opnf where "
        "opnfcod=pvopnfcod)");
    const QString onde = QStringLiteral(" From pv Where pvcod = :0 and pvempparcod = :1");
    if (!aprovacao)
        return comuns + fim + onde;
    // The approval screen adds the credit limit and fantasy name, and with a guarantor, his name
    // as the last column.
    return comuns
           + QStringLiteral("(select clilim from cli where cliparcod=pvcliparcod) as "
                            "clilim,(select parfan from par where parcod=pvcliparcod) as parfan,")
           + fim
           + (avalista ? QStringLiteral(",(select pardes from par where parcod=pvavalparcod) as aval") : QString())
           + onde;
}

int LivroDoClienteVarejo(int cliente)
{
    return RetornaValor(QStringLiteral("select f_livro_do_cliente(:0)"), cliente).toInt();
}

QString TipoOperacaoPV(int operacao)
{
    return RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"), operacao)
        .toString()
        .trimmed();
}

QVariantList ClienteDoVarejo(int cliente)
{
    // The caller receives the columns as a list in select order.
    return RetornaValor(QStringLiteral("Select clibloq,parcnpjcpf,parfan,clibloqauto,length(parcnpjcpf),"
                                       "cli_usa_juros_desc,cli_pv_desc from par join cli on cliparcod = parcod and "
                                       "parcod =:0"),
                        cliente)
        .toList();
}

int LivroRetornadoPV(int representante, int cliente)
{
    return RetornaValor(QStringLiteral("select f_retorna_livro(:0,:1)"), QVariantList{representante, cliente}).toInt();
}

QVariantList ClienteDaAprovacao(int cliente)
{
    // The inner joins require the customer's charge type with sequence 1; a customer without one
    // returns no row.
    return RetornaValor(QStringLiteral("Select clibloq,parcnpjcpf,parfan,clitctccod,tcdes,clibloqauto,length(parcnpjcpf) "
                                       "from par join cli on cliparcod=:0 and cliparcod=parcod join clitc on clitcseq=1 "
                                       "and clitccliparcod=cliparcod join tc on clitctccod=tccod"),
                        cliente)
        .toList();
}

QVariant DescontoPedidoDoCliente(int cliente)
{
    return RetornaValor(QStringLiteral("select cli_pv_desc from cli where cliparcod=:0 "), cliente);
}

} // namespace kv
