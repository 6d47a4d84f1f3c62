/*
 * Holds the statements and single-value reads of the customer register. It returns SQL texts for
 * the register's datasets, inserts, updates and deletes, and for each code/description lookup. It
 * also reads configuration flags and descriptions, checks for duplicate documents and uses that
 * block deletion, and writes a few free columns and texts. Most functions take their values as
 * bound parameters. Company, municipality and principal-RCA codes are formatted into lookup texts
 * as integers, and text columns are formatted in only from a fixed list.
 */
#include "registers/ConsultasCadastroCliente.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QHash>

namespace consultascadastrocliente {

// The employees, promoters and drivers who may manage a customer's supply.
const char *const kResponsaveis =
    "(select parcod,pardes from fun join par on funparcod=parcod and parsit='A'"
    " union select parcod,pardes from prom join par on promparcod=parcod and parsit='A'"
    " union select parcod,pardes from mot join par on motparcod=parcod and parsit='A') r";

// The sale operations a customer may take: those the company uses.
QString operacoes(int empresa)
{
    // The company is formatted in as an integer. The result names the description column
    // "Descrição", which the Operacao lookup filters and selects by.
    return QStringLiteral(
               "select opnfcod, cast(opnfdes||' - '||opnfsta as varchar(254)) as Descrição from opnf join eol on "
               "eolopnfcod ="
               " opnfcod and eolempparcod = %1 where opnftopnfcod not in ('DF','TF','CT','SE','ST') and opnfsit = 'A'"
               " and opnfnat = 'S'")
        .arg(empresa);
}

// Only the books of the row's company for the delivery state; both codes
// are integers.
QString juncaoLivros(int municipio, int empresa)
{
    // Returns a fragment starting at " from". A book is kept only when its state equals the state
    // of the given municipality and it belongs to the given company.
    return QStringLiteral(" from lp join mun on muncod = ") + QString::number(municipio)
           + QStringLiteral(" and munufsigla = lpuf where lpempparcod = ") + QString::number(empresa);
}

bool ligada(const QVariant &v)
{
    // Only the exact text "S" counts as on. NULL, an empty value or "s" give false.
    return v.toString() == QLatin1String("S");
}

} // namespace consultascadastrocliente

namespace kv {

QString SQLDadosCadastroCliente(const QString &dataset)
{
    // Built once and shared by every call. A dataset not in the table gives an empty string.
    static const QHash<QString, QString> sql = {
        {QStringLiteral("QueryPar"), QStringLiteral("select * from par where parcod = :0")},
        {QStringLiteral("QueryCli"), QStringLiteral("select * from cli where cliparcod = :0")},
        {QStringLiteral("QueryCliEnd"),
         QStringLiteral("select cliend.*,mundes,munufsigla,locdes from cliend join mun on cliendmuncod = muncod"
                        " join loc on cliendloccod = loccod where cliendcliparcod = :0 order by cliendseq")},
        {QStringLiteral("QueryCliPlPg"), QStringLiteral("select * from cliplpg where cliplpgcliparcod = :0")},
        {QStringLiteral("QueryCliLp"),
         QStringLiteral("select empparcod,parfan,lpcod,lpdes, case when not lpcod is null then 'S' else 'N' end as "
                        "presente from emp"
                        " join par on parcod = empparcod left join clilp on clilpempparcod = empparcod and "
                        "clilpcliparcod = :0 left"
                        " join lp on lpcod = clilplpcod order by empparcod")},
    };
    return sql.value(dataset);
}

QString SQLExclusaoDadosCliente(const QString &dataset)
{
    // The :OLD_ parameters take the row's key as it was before editing. QueryCliPlPg and
    // QueryCliLp have no entry here, so they get an empty string.
    static const QHash<QString, QString> sql = {
        {QStringLiteral("QueryPar"), QStringLiteral("delete from par where parcod = :OLD_parcod")},
        {QStringLiteral("QueryCli"), QStringLiteral("delete from cli where cliparcod = :OLD_cliparcod")},
        {QStringLiteral("QueryCliEnd"), QStringLiteral("delete from cliend where cliendcod = :OLD_cliendcod")},
    };
    return sql.value(dataset);
}

QString SQLInsercaoEnderecoCliente()
{
    // The parameters carry the column names, so the dataset's fields bind by name. cliendcod is
    // not listed and is left to the database.
    return QStringLiteral(
        "insert into cliend (cliendcliparcod, cliendseq, cliendtipo, cliendrua, cliendnro, cliendbai, cliendmuncod,"
        " cliendloccod, cliendcep, cliendfone, cliendinstituicao, cliendinvestidor) values (:cliendcliparcod,"
        " :cliendseq, :cliendtipo, :cliendrua, :cliendnro, :cliendbai, :cliendmuncod, :cliendloccod, :cliendcep,"
        " :cliendfone, :cliendinstituicao, :cliendinvestidor)");
}

QString SQLAlteracaoEnderecoCliente()
{
    // Keyed by the old cliendcod, so the row is found even after its other fields were edited.
    return QStringLiteral(
        "update cliend set cliendcliparcod = :cliendcliparcod, cliendseq = :cliendseq, cliendtipo = :cliendtipo,"
        " cliendrua = :cliendrua, cliendnro = :cliendnro, cliendbai = :cliendbai, cliendmuncod = :cliendmuncod,"
        " cliendloccod = :cliendloccod, cliendcep = :cliendcep, cliendfone = :cliendfone,"
        " cliendinstituicao = :cliendinstituicao, cliendinvestidor = :cliendinvestidor"
        " where cliendcod = :OLD_cliendcod");
}

QString SQLLookupCliente(LookupCliente campo, quint8 tipo, const ContextoLookupCliente &c)
{
    using namespace consultascadastrocliente;
    // Type 1 looks up by code and returns the description columns. Type 2 searches by description
    // with LIKE and returns code and description. Any other type gives an empty string.
    if (tipo != 1 && tipo != 2)
        return QString();
    const bool codigo = tipo == 1;
    switch (campo) {
    case LookupCliente::Municipio:
        return codigo ? QStringLiteral("select mundes,munufsigla from mun where muncod=:0")
                      : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    case LookupCliente::LocalidadeEndereco:
        return codigo ? QStringLiteral("select locdes as Descricao from loc where loccod =:0")
                      : QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes");
    case LookupCliente::Pais:
        return codigo ? QStringLiteral("select paisdes as Descricao from pais where paiscod=:0")
                      : QStringLiteral("select paiscod as Codigo,paisdes as Descricao from pais where paisdes like :0 "
                                       "order by paisdes");
    case LookupCliente::Matriz:
        return codigo ? QStringLiteral("select pardes from cli join par on cliparcod =:0 and clista = 'M' and "
                                       "parcod=cliparcod")
                      : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia "
                                       "from cli join par"
                                       " on pardes like :0 and cliparcod=parcod and clista = 'M' order by pardes");
    case LookupCliente::RamoAtividade:
        return codigo ? QStringLiteral("select rades from ra where racod =:0")
                      : QStringLiteral("select racod,rades from ra where rades like :0 order by rades");
    case LookupCliente::Localidade:
        return codigo ? QStringLiteral("select locdes from loc where loccod =:0")
                      : QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes");
    case LookupCliente::AreaVenda:
        return codigo ? QStringLiteral("select av_descricao from area_venda where av_codigo=:0")
                      : QStringLiteral("select av_codigo,av_descricao from area_venda where av_descricao like :0 order "
                                       "by av_descricao");
    case LookupCliente::Promotor:
        return codigo ? QStringLiteral("select pardes from prom join par on promparcod=parcod and parsit='A' where "
                                       "parcod=:0")
                      : QStringLiteral("select parcod,pardes from prom join par on promparcod=parcod and parsit='A' "
                                       "where pardes like :0"
                                       " order by pardes");
    case LookupCliente::GrupoCliente:
        return codigo ? QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0")
                      : QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                                       "order by cg_descricao");
    case LookupCliente::RCA:
        return codigo ? QStringLiteral("select pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                                       "parcod=:0")
                      : QStringLiteral("select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                                       "pardes like :0"
                                       " order by pardes");
    case LookupCliente::ResponsavelAbastecimento:
        // Partner 272 is excluded in both the code lookup and the search.
        return codigo ? QStringLiteral("select pardes from ") + QLatin1String(kResponsaveis)
                            + QStringLiteral(" where parcod =:0 and parcod <> 272")
                      : QStringLiteral("select parcod,pardes from ") + QLatin1String(kResponsaveis)
                            + QStringLiteral(" where pardes like :0 and parcod <> 272 order by pardes");
    case LookupCliente::PlanoPagamento:
        return codigo ? QStringLiteral("select plpgdes from plpg where plpgcod = :0 and plpgdisp='S' ")
                      : QStringLiteral("select plpgcod,plpgdes from plpg where plpgdes like :0 and plpgdisp='S' order "
                                       "by plpgdes");
    case LookupCliente::Beneficio:
        return codigo ? QStringLiteral("select benefdes from benef where benefcod = :0 ")
                      : QStringLiteral("select benefcod as Codigo,benefdes  as Descricao from benef where benefdes "
                                       "like :0 order by"
                                       " benefdes");
    case LookupCliente::CarteiraCliente:
        return codigo ? QStringLiteral("select clicartdes as Descrição from clicart where clicartcod =:0 ")
                      : QStringLiteral("select clicartcod as Código, clicartdes as Descrição from clicart where "
                                       "cast(clicartdes as"
                                       " varchar(254)) like :0 order by clicartdes");
    case LookupCliente::Operacao:
        // Both forms wrap the company's operations as a subquery, so the code filter and the
        // description search work on its aliased columns.
        return codigo ? QStringLiteral("select Descrição from (") + operacoes(c.empresa)
                            + QStringLiteral(") o where opnfcod = :0")
                      : QStringLiteral("select * from (") + operacoes(c.empresa)
                            + QStringLiteral(") o where Descrição like :0 order by Descrição");
    case LookupCliente::TipoCobranca:
        return codigo ? QStringLiteral("select tcdes from tc where tccod =:0 and tccom = 'S' ;")
                      : QStringLiteral("select tccod,tcdes from tc where tcdes like :0 and tccom = 'S'"
                                       " order by tcdes");
    case LookupCliente::PlanoEspecial:
        return codigo ? QStringLiteral("select plpgdes from plpg where plpgcod = :0       and plpgdisp='S'       and "
                                       "plpgtipo"
                                       " = 'E' ")
                      : QStringLiteral("select plpgcod,plpgdes from plpg where plpgdes like :0       and "
                                       "plpgdisp='S'      "
                                       " and plpgtipo = 'E' order by plpgdes");
    case LookupCliente::Banco:
        return codigo ? QStringLiteral("select bandes from ban where bancod =:0;")
                      : QStringLiteral("select bancod,bandes from ban where bandes like :0 order by bandes");
    case LookupCliente::ProtecaoCredito:
        return codigo ? QStringLiteral("select pcreddes from pcred where pcredcod =:0;")
                      : QStringLiteral("select pcredcod,pcreddes from pcred where pcreddes like :0 order by pcreddes");
    case LookupCliente::RCAAlternativo: {
        QString cabeca = codigo ? QStringLiteral("select pardes from rca join par on rcaparcod=parcod ")
                                : QStringLiteral("select parcod,pardes from rca join par on rcaparcod=parcod ");
        // A principal RCA of 15 adds " and rcaparcod <> 15" to the join, so the principal cannot
        // be picked as alternative. With 0 or less there is no exclusion.
        if (c.rcaPrincipal > 0)
            cabeca += QStringLiteral(" and rcaparcod <> ") + QString::number(c.rcaPrincipal);
        return codigo ? cabeca + QStringLiteral(" and parsit='A' where parcod=:0")
                      : cabeca + QStringLiteral(" and parsit='A' where pardes like :0 order by pardes");
    }
    case LookupCliente::LivroEmpresa: {
        // The delivery municipality and the book's company both come from the context. The search
        // form matches the book code as text, not the description.
        const QString juncao = juncaoLivros(c.municipio, c.empresaLivro);
        return codigo ? QStringLiteral("select lpdes") + juncao + QStringLiteral(" and lpcod = :0")
                      : QStringLiteral("select lpcod as Código,lpdes as Descrição,lpuf as UF") + juncao
                            + QStringLiteral(" and cast(lpcod as varchar(254)) Like :0 order by lpcod");
    }
    }
    // Reached only by an enum value that no case handles.
    return QString();
}

ConfCadastroCliente LeConfCadastroCliente(int empresa)
{
    using consultascadastrocliente::ligada;
    // The five flags in the order the fields are filled below.
    const QVariantList v =
        RetornaValor(QStringLiteral("select conf_usa_clicabecas_gado, conf_usa_abastecimento, "
                                    "conf_usa_clicodcliimpor, conf_permite_cpf_repetido, conf_clidtnasc_required "
                                    "from conf where confempparcod =:0"),
                     empresa)
            .toList();
    ConfCadastroCliente c;
    // QList::value gives an empty QVariant past the end, so a missing flag reads as off.
    c.cabecasGado = ligada(v.value(0));
    c.abastecimento = ligada(v.value(1));
    c.codigoImportacao = ligada(v.value(2));
    c.cpfRepetido = ligada(v.value(3));
    c.dataNascimentoObrigatoria = ligada(v.value(4));
    return c;
}

QString NomeDoParceiro(int codigo)
{
    return RetornaValor(QStringLiteral("select pardes from par where parcod = :0"), codigo).toString();
}

QString UFDoMunicipioCliente(int municipio)
{
    return RetornaValor(QStringLiteral("select munufsigla from mun where muncod = :0"), municipio).toString();
}

QVariantList MunicipioCliente(int municipio)
{
    return RetornaValor(QStringLiteral("select mundes,munufsigla from mun where muncod=:0"), municipio).toList();
}

bool MunicipioExisteCliente(int municipio)
{
    return ExisteRegistro(QStringLiteral("select muncod from mun where muncod = :0"), municipio);
}

bool ClienteEhMatrizDeFilial(int cliente)
{
    // True when some branch ('F') names this customer as its head office.
    return ExisteRegistro(QStringLiteral("select cliparcodm from cli where clista = 'F' and cliparcodm=:0"), cliente);
}

bool DocumentoRepetidoEntrega(const QString &documento, const QString &inscricaoEntrega, int codigo)
{
    // The same document and delivery state registration on another partner. Excluding the
    // partner's own code keeps a record from matching itself while it is edited.
    return ExisteRegistro(QStringLiteral("select parcod from par join cli on cliparcod = parcod where parcnpjcpf =:0"
                                         " and cli_ie_ent = :1 and parcod <> :2"),
                          QVariantList{documento, inscricaoEntrega, codigo});
}

bool DocumentoRepetidoParceiro(const QString &documento, const QString &inscricao, int codigo)
{
    // The same check against the partner's own registration (parierg) instead of the delivery one.
    return ExisteRegistro(QStringLiteral("select parcod from par where parcnpjcpf =:0 and parierg = :1"
                                         " and parcod <> :2"),
                          QVariantList{documento, inscricao, codigo});
}

QVariantList ClienteMesmoDocumento(const QString &documento, const QString &inscricao, int codigo)
{
    // Only customers are searched, and only the first match is read.
    const auto achado = AbreConsulta(
        QStringLiteral("select cliparcod,pardes,parfan from cli join par on parcod = cliparcod and parcnpjcpf = :0"
                       " and parierg =:1 and parcod <> :2 limit 1"),
        QVariantList{documento, inscricao, codigo});
    // No match gives an empty list. Otherwise the result is code, name and trade name, in that
    // order and as text.
    if (achado->IsEmpty())
        return {};
    return {achado->FieldByName(QStringLiteral("cliparcod"))->AsString(),
            achado->FieldByName(QStringLiteral("pardes"))->AsString(),
            achado->FieldByName(QStringLiteral("parfan"))->AsString()};
}

QVariant PlanoSemParcelas()
{
    // A plan with zero or fewer instalments. "limit 1" without an order picks whichever such plan
    // the database returns first.
    return RetornaValor(QStringLiteral("select plpgcod from plpg where plpgnumparc <= 0 limit 1"));
}

QVariant PrazoPlanoSemParcelas()
{
    return RetornaValor(QStringLiteral("select plpgpzmedio from plpg where plpgnumparc <= 0 limit 1"));
}

QVariantList TextosCliente(int cliente)
{
    // The four texts in the order clirefent, clirefcob, clibloqobs, cliobs. These are the same
    // column names GravaTextoCliente accepts.
    return RetornaValor(QStringLiteral("Select clirefent,clirefcob,clibloqobs,cliobs from cli where cliparcod = :0"),
                        cliente)
        .toList();
}

void GravaColunasLivresCliente(int cliente, const QVariant &codigoContabil, const QVariant &latitude,
                               const QVariant &longitude)
{
    // The values bind in the order given: accounting code, latitude, longitude, then the customer.
    ExecutaSQL(QStringLiteral("update cli set clicodcont = :0, clilatitude = :1, clilongitude = :2"
                              " where cliparcod = :3"),
               QVariantList{codigoContabil, latitude, longitude, cliente});
}

void GravaTextoCliente(int cliente, const QString &coluna, const QString &texto)
{
    static const QStringList permitidas{QStringLiteral("clirefent"), QStringLiteral("clirefcob"),
                                        QStringLiteral("cliobs"), QStringLiteral("clibloqobs")};
    // The column names the statement: only the register's own texts.
    if (!permitidas.contains(coluna))
        throw Exception(QStringLiteral("Coluna de texto do cliente desconhecida: ") + coluna);
    // Only a listed column name is formatted into the statement. The text itself is bound as :0.
    ExecutaSQL(QStringLiteral("update cli set %1 = :0 where cliparcod = :1").arg(coluna), QVariantList{texto, cliente});
}

QString InsereClientePadrao(int cliente)
{
    // Returns the fccpmens column of the database function's result for the customer.
    return RetornaValor(QStringLiteral("select fccpmens from f_inserir_cliente_padrao(:0)"), cliente).toString();
}

QString SQLDescricoesGerenciaisCliente()
{
    // One row with four descriptions, each a subquery. A code with no match gives NULL in its
    // place.
    return QStringLiteral("select (select plpgdes from plpg where plpgcod = cli_plano_pagamento),"
                          " (select benefdes from benef where benefcod = clibenefcod),"
                          " (select clicartdes from clicart where clicartcod = cliclicartcod),"
                          " (select opnfdes||' - '||opnfsta from opnf where opnfcod = cliopnfcod)"
                          " from cli where cliparcod = :0");
}

QVariant LimiteDisponivelCliente(int empresa, int cliente)
{
    // The database function takes the company first, then the customer.
    return RetornaValor(QStringLiteral("select f_calc_clilimdisp(:0,:1)"), QVariantList{empresa, cliente});
}

QVariantList DescricoesCliente(int parceiro)
{
    // The left join returns a row for a partner that is not a customer, with the customer-based
    // descriptions NULL. The head-office name is only filled when it is another partner. The
    // fifteen values are: registration, delivery and billing municipality and state, head office,
    // country, branch, locality, sales area, promoter, group, RCA and supply manager.
    return RetornaValor(QStringLiteral("select (select mundes from mun where muncod = parmuncod),"
                                       " (select munufsigla from mun where muncod = parmuncod),"
                                       " (select mundes from mun where muncod = climuncodent),"
                                       " (select munufsigla from mun where muncod = climuncodent),"
                                       " (select mundes from mun where muncod = climuncodcob),"
                                       " (select munufsigla from mun where muncod = climuncodcob),"
                                       " (select m.pardes from par m where m.parcod = cliparcodm and cliparcodm <> "
                                       "cliparcod),"
                                       " (select paisdes from pais where paiscod = parpaiscod),"
                                       " (select rades from ra where racod = cliracod),"
                                       " (select locdes from loc where loccod = cliloccod),"
                                       " (select av_descricao from area_venda where av_codigo = cli_av_codigo),"
                                       " (select p.pardes from par p where p.parcod = clipromparcod),"
                                       " (select cg_descricao from cliente_grupo where cg_codigo = cli_cg_codigo),"
                                       " (select p.pardes from par p where p.parcod = clircaparcod),"
                                       " (select p.pardes from par p where p.parcod = clirespabasfunparcod)"
                                       " from par left join cli on cliparcod = parcod where parcod = :0"),
                        parceiro)
        .toList();
}

QString DescricaoPlanoCliente(const QVariant &plano)
{
    return RetornaValor(QStringLiteral("select plpgdes from plpg where plpgcod=:0"), plano).toString();
}

QString UFDoLivroCliente(const QVariant &livro)
{
    return RetornaValor(QStringLiteral("select lpuf from lp where lpcod =:0"), livro).toString();
}

QList<QPair<QString, QString>> UsosQueImpedemExclusaoCliente()
{
    // Each pair is an existence query on customer :0 and the message shown when it returns a row.
    // "limit 1" is enough, since only whether a row exists matters.
    return {{QStringLiteral("select cliparcodm from cli where clista = 'F' and cliparcodm=:0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. Cliente possui filial (is)!")},
            {QStringLiteral("select pvcod from pv where pvcliparcod=:0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. Cliente está sendo utilizado em Pedidos de Venda!")},
            {QStringLiteral("select cprcod from cpr where cprparcod=:0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. Cliente está sendo utilizado em Contas a Pagar e a "
                            "Receber!")},
            // An invoice issued without an order or a receivable, and a credit
            // balance with its movements, are the customer's too: gone with
            // the customer row, the lists that join it would drop them.
            {QStringLiteral("select nfcod from nf where nfparcod=:0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. Cliente está sendo utilizado em Notas Fiscais!")},
            {QStringLiteral("select clicredcod from clicred where clicredcliparcod=:0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. Cliente possui movimentação de crédito!")}};
}

QStringList SQLExclusaoDependentesCliente()
{
    // Left behind they would come back if the partner became a customer
    // again.
    const char *const filhos[][2] = {
        {"cliend", "cliendcliparcod"}, {"clir", "clircliparcod"},         {"cliban", "clibancliparcod"},
        {"clipcred", "clipcredcliparcod"}, {"clitc", "clitccliparcod"},   {"clisoc", "clisoccliparcod"},
        {"cliplpg", "cliplpgcliparcod"}, {"clilp", "clilpcliparcod"},     {"clirca", "clircacliparcod"},
    };
    QStringList exclusoes;
    // Builds nine statements, e.g. "delete from cliend where cliendcliparcod = :0", all bound to
    // the customer at :0.
    for (const auto &t : filhos)
        exclusoes << QStringLiteral("delete from %1 where %2 = :0").arg(QLatin1String(t[0]), QLatin1String(t[1]));
    return exclusoes;
}

QString SQLBuscaCliente()
{
    // At most 200 customers by name, ordered by name. The left join keeps customers without a
    // delivery municipality, with their municipality and state NULL.
    return QStringLiteral("select cliparcod, cast(clibloq as varchar(1)) as Bloqueado, cast(parsit as varchar(1))"
                          " as Status, parcnpjcpf as CNPJCPF, pardes as Descrição,parfan as Fantasia,mundes as"
                          " Municipio,cliruaent as Logradouro,clibaient as Bairro, munufsigla as UF from cli join"
                          " par on cliparcod=parcod left join mun on climuncodent=muncod where pardes like :0"
                          " order by pardes limit 200");
}

bool RCAAlternativoValido(int rcaPrincipal, int rca)
{
    // True only when the candidate is an active RCA and differs from the principal. For example,
    // principal 15 and candidate 15 give false. A principal of 0 excludes no one.
    return ExisteRegistro(QStringLiteral("select parcod from rca join par on rcaparcod=parcod and rcaparcod <> :0"
                                         " and parsit='A' where parcod=:1"),
                          QVariantList{rcaPrincipal, rca});
}

} // namespace kv
