/*
 * Answers the order entry screen's database reads. It builds lookup statements as text for each
 * code field, reads company settings and defaults from one conf row, and fetches descriptions and
 * notes by code and totals of stored items and instalments. Settings flags go through ligada, so
 * only an exact "S" counts as on. Multi-column reads take the row as a list and index it with
 * value(), which yields an empty variant past the end, so a company without a conf row gives zeros
 * and false rather than failing.
 */
#include "sales/orders/pv/ConsultasPV.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/RotinasPedido.h"

namespace consultaspv {

// Only the exact text "S" is true: "N", "s", "S " with a space, empty or null are all false, since
// nothing is trimmed here.
bool ligada(const QVariant &v)
{
    return v.toString() == QLatin1String("S");
}

} // namespace consultaspv

namespace kv {

QString SQLBuscaCabecalhoPV(CampoBuscaPV campo, quint8 tipo, const ContextoBuscaCabecalhoPV &x)
{
    // Kind 1 is the typed-code check, returning description columns for ":0"; any other kind is
    // the search list, where ":0" is a like pattern. Customer, representative and company codes
    // are integers formatted into the text.
    const bool codigo = tipo == 1;
    const int cliente = x.cliente;
    const int rca = x.representante;
    const QString c = QString::number(cliente);
    switch (campo) {
    case CampoBuscaPV::Empresa:
        return codigo ? QStringLiteral("select pardes from emp join par on parcod = empparcod where empparcod = :0")
                      : QStringLiteral("select empparcod as Código, pardes as Descrição from emp join par on parcod "
                                       "= empparcod where pardes like :0 order by pardes");
    case CampoBuscaPV::Representante: {
        // With no customer chosen, any active representative may be searched or typed.
        if (cliente <= 0)
            return codigo ? QStringLiteral("select pardes from rca join par on parcod = rcaparcod where parsit = 'A' "
                                           "and rcaparcod = :0")
                          : QStringLiteral("select rcaparcod as Código, pardes as Descrição from rca join par on "
                                           "parcod = rcaparcod where parsit = 'A' and pardes like :0 order by pardes");
        // The chosen customer's main representative plus his alternative ones from clirca, each
        // tagged; the cast gives both union branches the same column type. One that is both main
        // and alternative yields two rows, as the tags differ.
        const QString representantes =
            QStringLiteral("(select clircaparcod as rca, cast('PRINCIPAL' as varchar(20)) as tipo from cli where "
                           "cliparcod = %1 union select clircarcaparcod, cast('ALTERNATIVO' as varchar(20)) from "
                           "clirca where clircacliparcod = %1) r join par on parcod = r.rca and parsit = 'A'")
                .arg(c);
        // The typed-code check is limited to that set too, so a representative outside the
        // customer's list finds no description.
        return codigo ? QStringLiteral("select pardes from ") + representantes + QStringLiteral(" where parcod = :0")
                      : QStringLiteral("select parcod as Código, pardes as Descrição, parcnpjcpf as CNPJCPF, tipo as "
                                       "Tipo from ")
                            + representantes + QStringLiteral(" where pardes like :0 order by pardes");
    }
    case CampoBuscaPV::Cliente: {
        if (rca <= 0)
            return codigo ? QStringLiteral("select pardes from cli join par on parcod = cliparcod where parsit = 'A' "
                                           "and cliparcod = :0")
                          : QStringLiteral(R"(select cliparcod as Código, pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJCPF,
  mundes as Município, parbai as Bairro, parrua as Rua, parfone as Fone1, parcel as Fone2, clibloq
from cli join par on parcod = cliparcod
left join mun on muncod = parmuncod
where parsit = 'A' and pardes like :0
order by pardes)");
        // The portfolio: customers whose main representative is the chosen one, or that list him
        // as an alternative. It is added to both kinds, so typing another representative's
        // customer finds nothing.
        const QString carteira =
            QStringLiteral(" and (clircaparcod = %1 or exists (select 1 from clirca where clircacliparcod = cliparcod "
                           "and clircarcaparcod = %1))")
                .arg(rca);
        return codigo ? QStringLiteral("select pardes from cli join par on parcod = cliparcod where parsit = 'A' and "
                                       "cliparcod = :0")
                            + carteira
                      : QStringLiteral("select cliparcod as Código, pardes as Descrição, parcnpjcpf as CNPJCPF, parfan "
                                       "as Fantasia, clibloq from cli join par on parcod = cliparcod where parsit = 'A' "
                                       "and pardes like :0")
                            + carteira + QStringLiteral(" order by pardes");
    }
    case CampoBuscaPV::EnderecoEntrega: {
        // Only delivery addresses (type 'E') of the order's customer; locality and municipality
        // are left joined, so an address without them still appears.
        const QString de = QStringLiteral(" from cliend left join loc on loccod = cliendloccod left join mun on muncod "
                                          "= cliendmuncod where cliendtipo = 'E' and cliendcliparcod = ")
                           + c;
        // The search matches the code as text, so the pattern "1%" lists 1, 10, 12 and so on,
        // ordered by the numeric code.
        return codigo ? QStringLiteral("select cliendrua, cliendbai, cliendinstituicao, cliendloccod, locdes, "
                                       "cliendmuncod, mundes, munufsigla, cliendcep, cliendfone")
                            + de + QStringLiteral(" and cliendcod = :0")
                      : QStringLiteral("select cliendcod as Código, cliendrua as Rua, cliendbai as Bairro, "
                                       "cliendinstituicao as Instituição, cliendloccod as Localidade, locdes, "
                                       "cliendmuncod as Município, mundes, munufsigla as UF, cliendcep as CEP, "
                                       "cliendfone as Fone")
                            + de + QStringLiteral(" and cast(cliendcod as varchar(20)) like :0 order by cliendcod");
    }
    case CampoBuscaPV::Cobranca: {
        // Collection types linked to the customer with tccom 'S' whose average-term range holds
        // the plan's term, bounds included: a 30-day plan passes a type ranging 0 to 30. The
        // search lists them in the customer's sequence.
        const QString de = QStringLiteral(" from clitc join tc on tccod = clitctccod where clitccliparcod = ") + c
                           + QStringLiteral(" and tccom = 'S' and ") + x.prazoMedio.toString()
                           + QStringLiteral(" between tcpzmediomin and tcpzmediomax");
        return codigo ? QStringLiteral("select tcdes") + de + QStringLiteral(" and tccod = :0")
                      : QStringLiteral("select tccod as Código, tcdes as Descrição") + de
                            + QStringLiteral(" and tcdes like :0 order by clitcseq");
    }
    case CampoBuscaPV::Plano: {
        // A plan is offered when available, not of type 'E' and with an average term at most the
        // customer's clipz (0 when null, leaving only zero-term plans), or when linked to the
        // customer in cliplpg regardless of those. The outer parentheses keep the appended code or
        // search filter applying to both branches.
        const QString de =
            QStringLiteral(" from plpg where ((plpgdisp = 'S' and coalesce(plpgtipo,'') <> 'E' and plpgpzmedio <= "
                           "(select coalesce(clipz,0) from cli where cliparcod = %1)) or plpgcod in (select "
                           "cliplpgplpgcod from cliplpg where cliplpgcliparcod = %1))")
                .arg(c);
        return codigo ? QStringLiteral("select plpgdes, plpgpzmedio") + de + QStringLiteral(" and plpgcod = :0")
                      : QStringLiteral("select plpgcod as Código, plpgdes as Descrição, plpgpzmedio as PrazoMedio") + de
                            + QStringLiteral(" and plpgdes like :0 order by plpgdes");
    }
    case CampoBuscaPV::Operacao: {
        // Active output operations (nature 'S') linked to the company through eol and not of the
        // listed types. statusOperacoes is appended right after "in ", so it must be a
        // parenthesized list; filtroCPF follows as is, so it must be empty or continue the where
        // clause.
        const QString de =
            QStringLiteral(" from opnf join eol on eolopnfcod = opnfcod and eolempparcod = %1 where opnftopnfcod not "
                           "in ('DF','TF','CT','SE','ST') and opnfsit = 'A' and opnfnat='S' and opnfsta in ")
                .arg(x.empresa)
            + x.statusOperacoes + x.filtroCPF;
        // Name and status joined by " - ", as one text of at most 254 characters.
        const QString descricao =
            QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
        return codigo ? QStringLiteral("select ") + descricao + de + QStringLiteral(" and opnfcod = :0")
                      : QStringLiteral("select opnfcod as Código, ") + descricao + QStringLiteral(" as Descrição") + de
                            + QStringLiteral(" and opnfdes like :0 order by opnfdes");
    }
    case CampoBuscaPV::NotaReferenciada: {
        // Invoices of the customer in status 'FT', described as number and series; the search
        // matches the pattern against that joined text and sorts by it.
        const QString descricao =
            QStringLiteral("Cast(nfnum||' '||'-'||' '||Cast(nfserie as varchar(2)) as varchar(254))");
        const QString de = QStringLiteral(" from nf where nfsta = 'FT' and nfparcod = ") + c;
        return codigo ? QStringLiteral("select ") + descricao + de + QStringLiteral(" and nfcod = :0")
                      : QStringLiteral("select nfcod as Código, ") + descricao + QStringLiteral(" as Descrição") + de
                            + QStringLiteral(" and ") + descricao + QStringLiteral(" like :0 order by 2");
    }
    case CampoBuscaPV::CobrancaParcela:
        return codigo ? QStringLiteral("Select tcdes from tc where tccod = :0 ")
                      : QStringLiteral("Select tccod as Código, tcdes as Descrição from tc where tcdes like :0 order by "
                                       "tcdes");
    case CampoBuscaPV::ProdutoHistorico: {
        // Products with a stock row available for sale in the company and a packaging of type 'P';
        // a product with two such packagings gives two rows. The search returns at most 100 rows.
        const QString de = QStringLiteral(" from pro join est on estprocod = procod and estdispven = 'S' and "
                                          "estempparcod = %1 join uve on uveprocod = procod and uvetipo = 'P' left "
                                          "join marcas on marcascod = promarcascod")
                               .arg(x.empresa);
        return codigo ? QStringLiteral("select prodes, uvedes") + de + QStringLiteral(" where procod = :0")
                      : QStringLiteral("select procod as Código, prodes as Descrição, uvedes as Embalagem, proref as "
                                       "Referência")
                            + de + QStringLiteral(" where prodes like :0 order by prodes limit 100");
    }
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString SQLParcelasNegociadasPV()
{
    // All instalment columns plus an empty one-character column named botaoDelete, by instalment
    // number; the inner join drops an instalment whose collection type is missing.
    return QStringLiteral("select  pvplpg.*,tcdes,cast('' as varchar(1)) as botaoDelete from pvplpg "
                          "join tc on tccod = pvplpgtccod where pvplpgpvcod = :0 order by pvplpgparc");
}

QString SQLDescricoesPV()
{
    // The header's six codes are inner joined, so an order missing its operation, plan, collection
    // type, customer, representative or company returns no row; the delivery address and both
    // localities are left joined and come back null. par and loc appear under one alias per role.
    return QStringLiteral(R"(select emp.pardes, rca.pardes, pcli.pardes, pcli.parcnpjcpf, clilim, pcli.parfan,
  tcdes, plpgdes, plpgpzmedio, opnfdes||' - '||opnfsta,
  cliendrua, cliendbai, cliendinstituicao, cliendloccod, locent.locdes, cliendmuncod, mundes, munufsigla,
  cliendcep, cliendfone, pcli.parbai, loccli.locdes
from pv
join opnf on opnfcod = pvopnfcod
join plpg on plpgcod = pvplpgcod
join tc on tccod = pvtccod
join cli on cliparcod = pvcliparcod
join par pcli on pcli.parcod = pvcliparcod
join par rca on rca.parcod = pvrcaparcod
join par emp on emp.parcod = pvempparcod
left join cliend on cliendcod = pvcliendcod
left join mun on muncod = cliendmuncod
left join loc locent on locent.loccod = cliendloccod
left join loc loccli on loccli.loccod = cliloccod
where pvcod = :0 and pvempparcod = :1)");
}

ConfTelaPV LeConfTelaPV(int empresa)
{
    using consultaspv::ligada;
    // One conf row, read as a list in the order the fields below take it: a count first, then six
    // flags.
    const QVariantList conf = RetornaValor(QStringLiteral(R"(select confnumcasadecpreco, conf_altera_pp,
  confusasolicitautorizdesc, conftravaprodutosemestoque, conftravaprodutosemestoquecont, conf_usa_cortes,
  confbloqgrupocliente
from conf where confempparcod = :0)"),
                                           empresa)
                                  .toList();
    ConfTelaPV c;
    c.casasPreco = conf.value(0).toInt();
    c.alteraPlano = ligada(conf.value(1));
    c.autorizacaoDesconto = ligada(conf.value(2));
    c.travaSemEstoque = ligada(conf.value(3));
    c.travaSemEstoqueContabil = ligada(conf.value(4));
    c.usaCortes = ligada(conf.value(5));
    c.bloqueiaGrupoCliente = ligada(conf.value(6));
    return c;
}

bool PermiteEmbalagemRepetidaPV(int empresa)
{
    return consultaspv::ligada(
        RetornaValor(QStringLiteral("select confpvpermiteuverepetida from conf where confempparcod = :0"), empresa));
}

bool UsaBloqueioSeparacaoPV(int empresa)
{
    return consultaspv::ligada(
        RetornaValor(QStringLiteral("select conf_usa_bloq_pv from conf where confempparcod = :0"), empresa));
}

PadroesNovoPV LePadroesNovoPV(int empresa)
{
    // Codes read as 0 when null or absent, which the defaults treat as none.
    const QVariantList conf = RetornaValor(QStringLiteral(R"(select conf_usa_pv_orc, conf_cli_pvvarejo, conf_rca_pvvarejo,
  conf_opnf_pvvarejo, conf_tc_pvvarejo, conf_pp_pvvarejo
from conf where confempparcod = :0)"),
                                           empresa)
                                  .toList();
    PadroesNovoPV p;
    p.orcamento = consultaspv::ligada(conf.value(0));
    p.cliente = conf.value(1).toInt();
    p.representante = conf.value(2).toInt();
    p.operacao = conf.value(3).toInt();
    p.cobranca = conf.value(4).toInt();
    p.plano = conf.value(5).toInt();
    return p;
}

int ClienteVarejoEmpresa(int empresa)
{
    return RetornaValor(QStringLiteral("select conf_cli_pvvarejo from conf where confempparcod = :0"), empresa).toInt();
}

QStringList ObservacoesPV(int pedido, int empresa)
{
    const QVariantList l = RetornaValor(QStringLiteral("select pvobsped,pvobsmapa,pvobsNF from pv where pvcod = :0 "
                                                       "and pvempparcod = :1"),
                                        QVariantList{pedido, empresa})
                               .toList();
    // Always three strings; an order not found gives three empty ones.
    return {l.value(0).toString(), l.value(1).toString(), l.value(2).toString()};
}

QString NomeParceiroPedido(int parceiro)
{
    return RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), parceiro).toString();
}

QString DescricaoOperacaoPedido(int operacao)
{
    return RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), operacao).toString();
}

QString DescricaoCobrancaPedido(int cobranca)
{
    return RetornaValor(QStringLiteral("select tcdes from tc where tccod = :0"), cobranca).toString();
}

Decimal LimiteCreditoClientePV(int cliente)
{
    return ValorDecimal(RetornaValor(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente));
}

bool ClienteBloqueadoPV(int cliente)
{
    return consultaspv::ligada(RetornaValor(QStringLiteral("select clibloq from cli where cliparcod = :0"), cliente));
}

bool ClienteTemEnderecoEntregaPV(int cliente)
{
    // No delivery address gives a null that reads as 0, hence false.
    return RetornaValor(QStringLiteral("select cliendcod from cliend where cliendtipo = 'E' and cliendcliparcod = :0"),
                        cliente)
               .toInt()
           > 0;
}

QString MensagemForcaVendasPV(const QString &tabelaPedidos, int pedido, int empresa)
{
    // An empty name skips the database; otherwise PostgreSQL's to_regclass gives null instead of
    // an error for a name that is no existing relation, so a missing table answers empty rather
    // than failing the query below.
    if (tabelaPedidos.isEmpty()
        || !RetornaValor(QStringLiteral("select to_regclass(:0) is not null"), tabelaPedidos).toBool())
        return QString();
    // The table name comes from the setting, checked as a plain identifier.
    return RetornaValor(QStringLiteral("select ped_obsretorno from pv left join ") + tabelaPedidos
                            + QStringLiteral(" on cast(ped_numped as text) = pvfvcodrem where pvcod = :0 and "
                                             "pvempparcod = :1"),
                        QVariantList{pedido, empresa})
        .toString();
}

int LivroClienteEmpresaPV(int cliente, int empresa)
{
    // A null answer from f_livro_do_cliente reads as 0.
    return RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"), QVariantList{cliente, empresa}).toInt();
}

Decimal MinimoBoletoPedido(int cliente, int plano)
{
    // Both values in one round trip through two subselects: a fee of 2.50 and a plan of 3
    // instalments give 7.50. A plan not found gives 0 instalments, so a zero minimum.
    const QVariantList d = RetornaValor(QStringLiteral("select (select clidespbol from cli where cliparcod = :0), "
                                                       "(select plpgnumparc from plpg where plpgcod = :1)"),
                                        QVariantList{cliente, plano})
                               .toList();
    return ValorDecimal(d.value(0)).multiply(Decimal(d.value(1).toInt()));
}

TotaisGravadosPV TotaisItensGravadosPV(int empresa, int pedido)
{
    TotaisGravadosPV t;
    const auto linhas = AbreConsulta(QStringLiteral("select pvivltab, pviqtde, pvivlst, pvivlipi from pvi where "
                                                    "pvipvempparcod = :0 and pvipvcod = :1"),
                                     QVariantList{empresa, pedido});
    for (; !linhas->Eof(); linhas->Next()) {
        // Column i of the current row as a Decimal: 0 table value, 1 quantity, 2 ST, 3 IPI.
        const auto v = [&linhas](int i) { return ValorDecimal(linhas->Fields()[i]->Value()); };
        // Each line is rounded to cents half to even before it is added, so the total sums rounded
        // lines: 2 × 1.0625 is 2.125 and adds 2.12, not 2.13.
        t.tabela += v(0).multiply(v(1), 2, Rounding::HalfEven);
        t.st += v(2).round(2, Rounding::HalfEven);
        t.ipi += v(3).round(2, Rounding::HalfEven);
        ++t.itens;
    }
    return t;
}

Decimal TotalParcelasNegociadasPV(int pedido)
{
    // The sum over no instalments is null; the order is matched on its code alone, without the
    // company.
    return ValorDecimal(RetornaValor(QStringLiteral("select sum(pvplpgv) from pvplpg where pvplpgpvcod =:0"), pedido));
}

} // namespace kv
