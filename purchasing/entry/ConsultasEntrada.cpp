/*
 * Builds the SQL text for the goods entry screen's lookups, product search, entry search, print
 * and data sets, and runs the few small queries those need. Most statements take user input
 * through numbered placeholders such as :0. The values spliced into the text are integers, a
 * status filtered by statusSeguro, a CFOP origin limited to three letters, or a series whose
 * quotes are doubled. The consultasentrada helpers hold the operation description expression and
 * the type filter shared by several statements. ImprimeEntradaTexto sends an entry's rows to a
 * chosen printer, while ParametrosImpressaoEntrada returns parallel name and value lists for a
 * report.
 */
#include "purchasing/entry/ConsultasEntrada.h"

#include "core/ComponentesDiversos.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QHash>

namespace consultasentrada {

// How every statement of the screen names an operation: its name, " - "
// and its status.
const char *const kDescricaoOperacao =
    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))";
// The operation types an entry may take.
const char *const kFiltroTipo =
    "and (opnftopnfcod in ('AI','CO','BO','DC','AJ','CI','MP','SR','DO','AT','BE','TR','AR','PA','EF','IN','DV','TF',"
    "'RM')) ";

// The same expression is used both as a selected column and inside like filters, so searches match
// the exact name-and-status text the list shows.
QString descricao()
{
    return QString::fromLatin1(kDescricaoOperacao);
}

// An operation status goes into the statement as a literal: only its
// capital letters may.
QString statusSeguro(const QString &status)
{
    QString s;
    for (const QChar ch : status.trimmed())
        if (ch >= u'A' && ch <= u'Z')
            s += ch;
    // The result is cut to two letters, so "ABC" gives "AB"; lower-case letters and quotes are
    // dropped, so "G'C" gives "GC" and " gc " gives an empty status.
    return s.left(2);
}

QString ufDoParceiro(int parceiro)
{
    // The state code is read through the partner's municipality and trimmed but keeps its stored
    // case; OrigemCFOP upper-cases it before comparing.
    return RetornaValor(QStringLiteral("select munufsigla from mun join par on parcod=:0 and parmuncod=muncod"),
                        parceiro)
        .toString()
        .trimmed();
}

} // namespace consultasentrada

namespace kv {

QString SQLLookupEntrada(LookupEntrada campo, quint8 tipo, const ContextoLookupEntrada &c)
{
    using namespace consultasentrada;
    // Type 1 builds a statement that fetches the description of a code bound to :0; type 2 builds
    // one that lists the rows matching a like pattern bound to :0. Any other type builds nothing
    // and returns an empty string.
    const bool codigo = tipo == 1;
    if (tipo != 1 && tipo != 2)
        return QString();
    switch (campo) {
    case LookupEntrada::Operacao:
        // Both forms offer only active entry operations ('A', nature 'E') of the types in
        // kFiltroTipo; the list form filters and sorts on the same name-and-status text it shows.
        return codigo ? QStringLiteral("select ") + descricao()
                            + QStringLiteral(" as Descrição from opnf where opnfsit = 'A' and opnfcod = :0 and "
                                             "opnfnat = 'E' ")
                            + QLatin1String(kFiltroTipo)
                      : QStringLiteral("select opnfcod as Código, ") + descricao()
                            + QStringLiteral(" as Descrição from opnf where opnfsit = 'A' and opnfnat = 'E' ")
                            + QLatin1String(kFiltroTipo) + QStringLiteral("and ") + descricao()
                            + QStringLiteral(" like :0 order by Descrição");
    case LookupEntrada::PedidoCompra: {
        // The supplier code and the operation status are spliced into the text: the code is an
        // integer, and the status passes through statusSeguro, so at most two capital letters
        // reach the literal. Only that supplier's orders with status 'AA' under an operation of
        // that status are offered.
        const QString base =
            QStringLiteral("select pccod as Codigo ,pccadusuparcod as Funcionario ,pcsta as status ,pcvltotal as total "
                           ",cast(to_char(pcdtprog,'dd/mm/yyyy')as varchar(20)) as dt_prog from pc join opnf on "
                           "opnfcod = pcopnfcod where pcsta = 'AA' and pcforparcod = %1 and opnfsta = '%2' ")
                .arg(c.parceiro)
                .arg(statusSeguro(c.statusOperacao));
        // The list form matches the pattern against the order code as text, so a pattern such as
        // "12%" finds orders 12, 120 and 1234.
        return codigo ? base + QStringLiteral("and pccod = :0 ")
                      : base + QStringLiteral("and Cast(pccod as varchar(254)) like :0 order by pccod ");
    }
    case LookupEntrada::Parceiro:
        // The partner has no by-code statement, so type 1 returns an empty string here.
        if (codigo)
            return QString();
        // The label chooses the list: the partner label lists every partner, the customer label
        // lists only customers, and any other label falls to the supplier list.
        if (c.rotuloParceiro == QLatin1String(RotuloParceiro))
            return QStringLiteral("select parcod as Código, pardes as Descrição, parcnpjcpf as CNPJ, parfan as "
                                  "Fantasia from par where cast(pardes as varchar(254)) like :0 order by pardes");
        if (c.rotuloParceiro == QLatin1String(RotuloCliente))
            return QStringLiteral("select cliparcod as Código, pardes as Descrição, parcnpjcpf as CPF_CNPJ, parfan as "
                                  "Fantasia from cli join par on cliparcod = parcod where cast(pardes as "
                                  "varchar(254)) like :0 order by pardes");
        return QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ,parfan as Fantasia "
                              "from forn join par on cast(pardes as varchar(254)) like :0 and forparcod = parcod order "
                              "by pardes");
    case LookupEntrada::Cobranca:
        return codigo ? QStringLiteral("select tcdes from tc where tccod=:0")
                      : QStringLiteral("select tccod,tcdes from tc where cast(tcdes as varchar(254)) like :0 order by "
                                       "tcdes");
    case LookupEntrada::CentroCusto: {
        // The company's cost-centre level is spliced in as a number, so both forms offer only
        // active centres of exactly that level.
        const QString nivel = QString::number(c.nivelCentroCusto);
        return codigo ? QStringLiteral("select cc_descricao from centro_custo where cc_id =:0 and cc_ativo = 'S' and "
                                       "cc_nivel = ")
                            + nivel
                      : QStringLiteral("select cc_id as Codigo, cc_descricao as Descricao from centro_custo where "
                                       "cc_ativo = 'S' and cc_nivel = ")
                            + nivel
                            + QStringLiteral(" and cast(cc_descricao as varchar(254)) like :0 order by cc_descricao");
    }
    case LookupEntrada::Conta:
        // Accounts with status 'I' are left out, and the inner join to grupo_conta means an
        // account without a group is not found either.
        return codigo ? QStringLiteral("select conta_descricao from conta join grupo_conta on conta_gc_id = gc_id "
                                       "where conta_id=:0 and conta_status<>'I' ")
                      : QStringLiteral("select conta_id as ID, conta_descricao as Descricao, conta_codigo as Codigo, "
                                       "gc_descricao as Grupo from conta join grupo_conta on conta_gc_id = gc_id "
                                       "where conta_status<>'I' and cast(conta_descricao as varchar(254)) like :0 "
                                       "order by conta_descricao");
    case LookupEntrada::MotivoDevolucao:
        // The code form returns the description and the penalty together, as two columns.
        return codigo ? QStringLiteral("select tdvnf_descricao,tdvnf_penalidade from tdvnf where tdvnf_id =:0")
                      : QStringLiteral("select tdvnf_id,tdvnf_descricao,tdvnf_penalidade from tdvnf where "
                                       "cast(tdvnf_descricao as varchar(254)) like :0 order by tdvnf_descricao");
    case LookupEntrada::Representante:
        // Only representatives whose partner is not inactive ('I') are found or listed.
        return codigo ? QStringLiteral("select pardes from par join rca on rcaparcod=:0 and parsit<>'I' and "
                                       "rcaparcod=parcod")
                      : QStringLiteral("select rcaparcod as Código, pardes as Descrição from rca join par on "
                                       "rcaparcod=parcod and parsit<>'I' where cast(pardes as varchar(254)) like :0 "
                                       "order by pardes");
    case LookupEntrada::OperacaoDespesa:
        // Expense operations are limited to types SE, CT and ST and exclude inactive ones with
        // opnfsit <> 'I'. The entry operation lookup above instead requires opnfsit = 'A'.
        return codigo ? QStringLiteral("select ") + descricao()
                            + QStringLiteral(" as Descrição from opnf where opnfcod = :0 and opnfsit <> 'I' and "
                                             "opnftopnfcod in ('SE','CT','ST')")
                      : QStringLiteral("select opnfcod as Código, ") + descricao()
                            + QStringLiteral(" as Descrição from opnf where ") + descricao()
                            + QStringLiteral(" like :0 and (opnftopnfcod in ('SE','CT','ST')) and opnfsit <> 'I' "
                                             "order by Descrição");
    case LookupEntrada::FornecedorDespesa:
        return codigo ? QStringLiteral("select pardes,parfan from forn join par on forparcod= :0 and forparcod=parcod")
                      : QStringLiteral("select forparcod as Código, pardes as Descrição, parcnpjcpf as CNPJ, parfan "
                                       "as Fantasia from forn join par on forparcod = parcod where cast(pardes as "
                                       "varchar(254)) like :0 order by pardes");
    case LookupEntrada::CST:
        // The list form applies the pattern to cstorigem and orders the rows by csttributacao.
        return codigo ? QStringLiteral("select cstcod from cst where cstcod=:0")
                      : QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM from cst "
                                       "where cast(cstorigem as varchar(254)) like :0 order by csttributacao");
    case LookupEntrada::CSTPisCofins: {
        // The company code is spliced into the join, so only CSTs of the company's tax regime
        // appear; both forms then keep natures 'E' and 'A'.
        const QString juncao =
            QStringLiteral("from cstpiscofins join regtrib on regtribcod = cstpiscofins_regtribcod join emp on "
                           "empregtribcod = regtribcod and empparcod = %1 ")
                .arg(c.empresa);
        return codigo ? QStringLiteral("select cstpiscofins_descricao ") + juncao
                            + QStringLiteral("where cstpiscofins_cod=:0 and cstpiscofins_nat in ('E','A')")
                      : QStringLiteral("select cstpiscofins_cod as CST, cstpiscofins_descricao as DESCRICAO ") + juncao
                            + QStringLiteral("where cast(cstpiscofins_descricao as varchar(254)) like :0 and "
                                             "cstpiscofins_nat in ('E','A') order by cstpiscofins_descricao");
    }
    case LookupEntrada::CSTIPI:
        // Both forms keep only IPI codes below 50, compared after casting the code to an integer.
        return codigo ? QStringLiteral("select cst_ipides AS DESCRICAO from cst_ipi where cst_ipicod=:0 and "
                                       "cast(cst_ipicod as integer) < 50")
                      : QStringLiteral("select cst_ipicod as CST,cst_ipides AS DESCRICAO  from cst_ipi where "
                                       "cst_ipides like :0 and cast(cst_ipicod as integer) < 50 order by cst_ipides");
    case LookupEntrada::CSOSN:
        return codigo ? QStringLiteral("select cast(csosndes as varchar(254)) as Descricao from csosn where "
                                       "csosncod=:0")
                      : QStringLiteral("select csosncod as csosn,cast(csosndes as varchar(254)) AS Descricao from "
                                       "csosn where csosndes like :0 order by csosncod,csosndes");
    case LookupEntrada::CFOP: {
        // Only 'I' and 'F' pass through as origins; anything else, a null QChar included, becomes
        // 'E', so the spliced literal is always one of three letters.
        const QString origem = QString(c.origemCFOP == u'I' || c.origemCFOP == u'F' ? c.origemCFOP : QChar(u'E'));
        return codigo ? QStringLiteral("select cfopcod as Código from cfop where cfopcod = :0 and cfopnat='E' and "
                                       "cfoporig='")
                            + origem + QLatin1Char('\'')
                      : QStringLiteral("select cfopcod as Código,cast(cfopdes as varchar(200)) as Descrição from cfop "
                                       "where cast(cfopcod as varchar(254)) like :0 and cfopnat='E' and cfoporig='")
                            + origem + QStringLiteral("' order by cfopcod");
    }
    }
    // Reached only for an enum value that has no case above; every case returns, so none falls
    // through into the next.
    return QString();
}

QChar OrigemCFOP(const QString &ufParceiro, const QString &ufEmpresa)
{
    // Both sides are trimmed and upper-cased, so "sp " matches "SP". An empty partner state or
    // "EX" gives 'F', the company's own state gives 'E', and any other state gives 'I'; partner
    // "RJ" against company "SP" gives 'I'.
    const QString parceiro = ufParceiro.trimmed().toUpper();
    if (parceiro.isEmpty() || parceiro == QLatin1String("EX"))
        return QLatin1Char('F');
    return parceiro == ufEmpresa.trimmed().toUpper() ? QLatin1Char('E') : QLatin1Char('I');
}

QChar OrigemCFOPEntrada(int parceiro, int empresa)
{
    using namespace consultasentrada;
    // The company's state is read through the same partner query as the partner's, by passing the
    // company code as a partner code.
    return OrigemCFOP(ufDoParceiro(parceiro), ufDoParceiro(empresa));
}

bool BuscaProdutoDoFornecedor(const QString &tipoOperacao)
{
    // The listed types search all products; every other type, a blank one included, searches only
    // the supplier's products.
    static const QStringList livres = {QStringLiteral("TR"), QStringLiteral("SR"), QStringLiteral("DC"),
                                       QStringLiteral("PA"), QStringLiteral("EF"), QStringLiteral("RM")};
    return !livres.contains(tipoOperacao.trimmed());
}

bool CodigoProdutoDoFornecedor(const QString &tipoOperacao)
{
    // This list differs from the search list: for AJ this returns false while
    // BuscaProdutoDoFornecedor returns true, and for RM the reverse.
    static const QStringList livres = {QStringLiteral("DC"), QStringLiteral("TR"), QStringLiteral("AJ"),
                                       QStringLiteral("PA"), QStringLiteral("EF"), QStringLiteral("SR")};
    return !livres.contains(tipoOperacao.trimmed());
}

QString JuncaoProdutosFornecedor(int parceiro, int empresa)
{
    // The supplier and company are spliced in as integers. The inner join drops products the
    // supplier has no fpe row for in that company and ties each row to estempparcod, so the outer
    // statement must already join est.
    return QStringLiteral(" join ( select fpeprocod,fpeempparcod,fpecodproforn from fpe where fpeforparcod=%1 and "
                          "fpeempparcod=%2 ) as produto on produto.fpeprocod=procod and produto.fpeempparcod = "
                          "estempparcod ")
        .arg(parceiro)
        .arg(empresa);
}

QString SQLBuscaProdutoEntrada(const QString &tipoOperacao, int parceiro, int empresa)
{
    const QString tipo = tipoOperacao.trimmed();
    // The same supplier decision drives both the extra column and the fpe join below, so the two
    // cannot disagree.
    const bool doFornecedor = BuscaProdutoDoFornecedor(tipo);
    QString sql = QStringLiteral("Select procod as Código,uvecod as Embalagem,cast(prodes||' '||uvedes as "
                                 "varchar(254)) as Descrição, proref as ref,uveun as UN, uvemult as Mult, proncm as "
                                 "NCM");
    // The supplier's own product code is added as a column only when the fpe join is present,
    // because fpecodproforn comes from that join.
    if (doFornecedor)
        sql += QStringLiteral(",fpecodproforn as Cod_Fornecedor");
    sql += QStringLiteral(", uvecodbar as Cod_Barras from pro join uve on uveprocod = procod join est on estprocod = "
                          "procod and estempparcod = %1 ")
               .arg(empresa);
    // Appended after the est join because its condition reads estempparcod.
    if (doFornecedor)
        sql += JuncaoProdutosFornecedor(parceiro, empresa);
    sql += QStringLiteral(" join marcas on marcascod = promarcascod where cast(prodes||' '||uvedes as varchar(254)) "
                          "like :0");
    // Transfers take any packaging; returns and the like the ones sold.
    const bool transferencia = tipo == QLatin1String("TR") || tipo == QLatin1String("SR");
    // Three cases apply. TR and SR add no packaging filter. The other free types (DC, PA, EF, RM)
    // keep packagings available for sale. Supplier searches keep packagings available for entry;
    // for "CO", for instance, the fpe join is added and uvedispentr = 'S' applies.
    if (!transferencia && !doFornecedor)
        sql += QStringLiteral(" and uvedispven = 'S'");
    else if (!transferencia)
        sql += QStringLiteral(" and uvedispentr ='S'");
    return sql + QStringLiteral(" order by Descrição");
}

QString SQLBuscaEntrada()
{
    // :0 is a like pattern on the invoice number as text and :1 is the company; only non-deleted
    // entries under entry operations are listed, ordered by number.
    return QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,parcnpjcpf as CNPJ, pardes as Razao,nfcadhorario,nfvl,"
                          "nfcadusuparcod from nf join par on cast(nfnum as varchar(254)) like :0 and nfempparcod = "
                          ":1 and parcod = nfparcod join opnf on opnfcod=nfopnfcod and opnfnat='E' and nfsta <> "
                          "'EX' order by nfnum");
}

ContasPagaveisEntrada ContasDosPagaveis(int nfcod)
{
    // distinct collapses payables that share an account and a cost centre; the inner joins mean
    // payables without an account or a centre are not seen.
    const auto q = AbreConsulta(QStringLiteral("select distinct cpr_conta_id,conta_descricao, cpr_cc_id,cc_descricao "
                                               "from nf join cpr on cprnfcod = nfcod join conta on conta_id = "
                                               "cpr_conta_id join centro_custo on cc_id = cpr_cc_id where nfcod = :0"),
                                nfcod);
    // With no payable, every text is empty; when payables differ, only the first row read is used.
    if (q->IsEmpty())
        return {};
    const auto texto = [&q](int i) { return q->Fields()[i]->AsString().trimmed(); };
    // The values are braced in the select's column order: account id, account description, centre
    // id, centre description.
    return {texto(0), texto(1), texto(2), texto(3)};
}

QString SQLImpressaoEntrada(int empresa, int parceiro, const QString &serie, int numero)
{
    // The dispatcher takes a statement: the series goes in as a quoted literal.
    QString literal = serie;
    // Doubling quotes keeps the series inside its literal, so "A'1" becomes "A''1". The four
    // values are then filled by one multi-argument arg call, which substitutes in a single pass,
    // so a "%1" inside the series is not replaced again.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The entry from purchase orders stores its dates and totals in one set
    // of columns, the goods entry in another: the print reads whichever the
    // entry's writer filled, under the names the text layouts read.
    return QStringLiteral("Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,"
                          "coalesce(nfdemi,nfdtemi::date) as nfdemi,coalesce(nfdsai,nfdtsai::date) as nfdsai,nfbcicms,"
                          "coalesce(nfvicms,nfvlicms) as nfvicms,coalesce(nfbcicmssub,nfbcicmsst) as nfbcicmssub,"
                          "coalesce(nfvicmssub,nfvlicmsst) as nfvicmssub,coalesce(nfvp,nfvlpro) as nfvp,"
                          "coalesce(nfvf,nfvlfrete) as nfvf,coalesce(nfvs,nfvlseguro) as nfvs,"
                          "coalesce(nfvodesp,nfvloutrasdesp) as nfvodesp,coalesce(nfvipi,nfvlipi) as nfvipi,"
                          "coalesce(nfvc,nfvl) as nfvc,coalesce(nfpesol,nfpesoliq) as nfpesol,"
                          "coalesce(nfpesob,nfpesobruto) as nfpesob,nfsta,nfpvcarcod,nfppcod,nfnumvol From nf join "
                          "opnf on opnfnat = 'E' and opnfcod = "
                          "nfopnfcod and nfsta <> 'EX' and nfempparcod = %1 and nfparcod = %2 and nfserie = '%3' and "
                          "nfnum = %4")
        .arg(QString::number(empresa), QString::number(parceiro), literal, QString::number(numero));
}

void ImprimeEntradaTexto(int empresa, int parceiro, const QString &serie, int numero)
{
    // The current user's login becomes part of the printer prompt, upper-cased.
    const QString login =
        RetornaValor(QStringLiteral("select usulogin from usu where usufunparcod=:0"), CodigoUsuario).toString().trimmed();
    const QVariant escolha = EscolheImpressora(QString(), login.toUpper() + QStringLiteral(",n prepare a impressora:"));
    // A null result from the printer choice ends the function before any wait is shown or any
    // query runs.
    if (escolha.isNull())
        return;
    // The wait is shown before the queries, and the local Fecha object closes it whenever the
    // function is left, whether by return or by exception.
    Aguarde(1);
    struct Fecha {
        ~Fecha() { FechaAguarde(); }
    } fecha;
    const QString sql = SQLImpressaoEntrada(empresa, parceiro, serie, numero);
    // The existence check runs the same statement with Limit 1, so an entry with no rows gives a
    // message instead of an empty print.
    if (!ExisteRegistro(sql + QStringLiteral(" Limit 1;"))) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    // The ordered statement is printed on the printer named by the first element of the chosen
    // value.
    ImprimeRascunho(sql + QStringLiteral(" Order by nfpvcarcod,nfparcod,nfnum"), escolha.toList().value(0).toString(),
                    true, false, false);
}

ParametrosRelatorioEntrada ParametrosImpressaoEntrada(int empresa, int parceiroNota, const QString &tipoFrete,
                                                      int operacao, int funcionario)
{
    // The company's details come from its own partner row and municipality; the lambdas below turn
    // a missing row into empty texts.
    const auto empresaQ = AbreConsulta(QStringLiteral("select pardes,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,"
                                                      "parcep,parfone,parfax from par join mun on parcod=:0 and "
                                                      "parmuncod=muncod"),
                                       empresa);
    // A customer contributes its delivery address. The union adds every partner that is not a
    // customer with its own address, so both kinds yield the same columns for the outer join.
    const auto parceiro = AbreConsulta(
        QStringLiteral("Select pardes,parfan,parcnpjcpf,parierg,cliruaent,clibaient,mundesent,munufsiglaent,clicepent,"
                       "clifoneent,clifaxent From par join mun on parmuncod=muncod join (select cliparcod,cliruaent,"
                       "clibaient,clicepent,mundes as mundesent,clifoneent,clifaxent,munufsigla as munufsiglaent from "
                       "cli join mun on climuncodent=muncod union (select p.parcod,p.parrua,p.parbai,p.parcep,mundes,"
                       "p.parfone,p.parfax,munufsigla from par as p join mun on p.parmuncod=muncod join (select parcod "
                       "from par except select cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on "
                       "m.cliparcod=parcod where parcod = :0"),
        parceiroNota);
    // The name is found only when the code belongs to an employee (fun).
    const QString lancou = RetornaValor(QStringLiteral("select pardes from par join fun on funparcod = parcod and parcod "
                                                       "=:0"),
                                        funcionario)
                               .toString()
                               .trimmed();
    const auto e = [&empresaQ](const char *c) {
        return empresaQ->IsEmpty() ? QString() : empresaQ->FieldByName(QString::fromLatin1(c))->AsString().trimmed();
    };
    const auto p = [&parceiro](const char *c) {
        return parceiro->IsEmpty() ? QString() : parceiro->FieldByName(QString::fromLatin1(c))->AsString().trimmed();
    };
    // The mask is chosen by length: eleven digits take the CPF mask and anything else the CNPJ
    // mask. For example, "12345678000190" is cut at 2, 5, 8 and 12 into "12.345.678/0001-90".
    const QString cnpj = SoDigitos(e("parcnpjcpf"));
    const QString cnpjFormatado = cnpj.size() == 11
                                      ? cnpj.left(3) + u'.' + cnpj.mid(3, 3) + u'.' + cnpj.mid(6, 3) + u'-' + cnpj.mid(9)
                                      : cnpj.left(2) + u'.' + cnpj.mid(2, 3) + u'.' + cnpj.mid(5, 3) + u'/'
                                            + cnpj.mid(8, 4) + u'-' + cnpj.mid(12);
    ParametrosRelatorioEntrada r;
    // Names and values are parallel lists of sixteen items each, so a value must sit at the same
    // index as its name.
    r.nomes = QStringList{QStringLiteral("Empresa1"),    QStringLiteral("Empresa2"),  QStringLiteral("Empresa3"),
                          QStringLiteral("Empresa4"),    QStringLiteral("EntRazao"),  QStringLiteral("EntFantasia"),
                          QStringLiteral("EntCNPJ"),     QStringLiteral("EntIE"),     QStringLiteral("EntRua"),
                          QStringLiteral("EntBai"),      QStringLiteral("EntMun"),    QStringLiteral("EntFone"),
                          QStringLiteral("EntFax"),      QStringLiteral("TipoFrete"), QStringLiteral("Operacao"),
                          QStringLiteral("DesFunLancou")};
    // The freight type 'C' prints CIF and any other value, empty included, prints FOB; the
    // operation prints as its code, " - " and its description.
    r.valores = QStringList{
        e("pardes"),
        QStringLiteral("CNPJ:") + cnpjFormatado + QStringLiteral("  Inscr.Est.:") + e("parierg"),
        e("parrua") + QStringLiteral(", ") + e("parbai") + QStringLiteral(", ") + e("mundes") + u'-' + e("munufsigla"),
        e("parcep") + QStringLiteral(" Fone: ") + e("parfone") + QStringLiteral(", Fax: ") + e("parfax"),
        p("pardes"),
        p("parfan"),
        p("parcnpjcpf"),
        p("parierg"),
        p("cliruaent"),
        p("clibaient"),
        p("mundesent") + u'-' + p("munufsiglaent") + QStringLiteral("  CEP:") + p("clicepent"),
        p("clifoneent"),
        p("clifaxent"),
        tipoFrete.trimmed() == QLatin1String("C") ? QStringLiteral("CIF") : QStringLiteral("FOB"),
        QString::number(operacao) + QStringLiteral(" - ")
            + RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod=:0"), operacao).toString().trimmed(),
        lancou};
    return r;
}

int NivelCentroCustoEmpresa(int empresa)
{
    // The company's configured maximum cost-centre level, converted with toInt.
    return RetornaValor(QStringLiteral("select conf_nivel_maximo_cc from conf where confempparcod = :0"), empresa)
        .toInt();
}

QString TipoDaOperacao(int operacao)
{
    // The type is trimmed, matching the trimmed comparisons that BuscaProdutoDoFornecedor and
    // CodigoProdutoDoFornecedor make.
    return RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"), operacao).toString().trimmed();
}

QString ObservacaoEntrada(int nfcod)
{
    // A code of zero or below returns empty text without querying.
    return nfcod > 0 ? RetornaValor(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod).toString()
                     : QString();
}

void GravaObservacaoEntrada(int nfcod, const QString &observacao)
{
    // The note is bound as a value, so any text, quotes included, is stored as typed.
    ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1 "), QVariantList{observacao, nfcod});
}

QString SQLDadosEntrada(const QString &dataset)
{
    // Maps each dataset name to its statement; an unknown name gets an empty string from value.
    // The NFOD and CPR statements are keyed by number, series, partner and company rather than by
    // the entry's code, and both instalment statements leave out status D and X.
    static const QHash<QString, QString> sql = {
        {QStringLiteral("QueryNF"), QStringLiteral("select * from nf where nfcod=:0")},
        {QStringLiteral("QueryNFI"), QStringLiteral("select nfi.* from nfi where  nfinfcod = :0")},
        {QStringLiteral("QueryNFOD"),
         QStringLiteral("select *,cast('' as varchar) as nfodobs from nfod where (nfodnfnum = :0) and (nfodnfserie = "
                        ":1) and (nfodnfparcod =:2) and (nfodnfempparcod = :3)")},
        {QStringLiteral("QueryNFE"), QStringLiteral("select * from nfe where nfenfcod=:0 ")},
        {QStringLiteral("QueryCPR"),
         QStringLiteral("select * from cpr where cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and "
                        "cprempparcod = :3 and cprtipo = 'CPF'")},
        {QStringLiteral("QueryCPRPG"),
         QStringLiteral("select cprpg.*, tcdes from cprpg join tc on tccod = cprpgtccod where cprpgcprcod = :0 and "
                        "cprpgcprempparcod = :1 and cprpgsta not in ('D','X') order by cprpgcod")},
        {QStringLiteral("QueryDoc"), QStringLiteral("select * from doc where doccod=0")},
        {QStringLiteral("QueryCDE"), QStringLiteral("select * from cde where cdedoccod=0")},
        {QStringLiteral("QueryDocs"), QStringLiteral("select * from docs where docsdoccod=0")},
        {QStringLiteral("QueryParcelasNF"),
         QStringLiteral("select cpr.*, cprpg.*, tcdes from cpr join cprpg on cprpgcprempparcod = cprempparcod and "
                        "cprpgcprcod = cprcod join tc on tccod = cprpgtccod where cprnfcod = :0 and cprpgsta not in "
                        "('D','X') order by cprpgcod")},
    };
    return sql.value(dataset);
}

} // namespace kv
